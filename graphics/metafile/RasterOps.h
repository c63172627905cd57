#pragma once
// The raster operations that metafile bitmap and pattern records name, and what the canvas does
// for each: a pattern record paints a rectangle by the operation alone, a bitmap record draws
// its bitmap as the operation combines it with the target (or, for an operation that takes no
// bitmap, paints as a pattern record does). An operation not in the table draws the bitmap
// over the target and paints a rectangle with the brush.

#include <QPainter>
#include <cstdint>

namespace tessaly {

namespace mf {

// Operation codes as the records store them.
enum RasterOpCode : std::uint32_t {
    kBlackness = 0x00000042,
    kNotSrcCopy = 0x00330008,
    kSrcErase = 0x00440328,
    kDstInvert = 0x00550009,
    kPatInvert = 0x005A0049,
    kSrcInvert = 0x00660046,
    kSrcAnd = 0x008800C6,
    kDstCopy = 0x00AA0029,
    kMergePaint = 0x00BB0226,
    kSrcCopy = 0x00CC0020,
    kSrcPaint = 0x00EE0086,
    kPatCopy = 0x00F00021,
    kWhiteness = 0x00FF0062,
};

// What an operation does to the target.
enum class RopEffect {
    kKeep,     // leaves it as it is
    kBlack,    // paints it black
    kWhite,    // paints it white
    kInvert,   // inverts it
    kBrush,    // paints it with the brush
    kBrushXor, // combines the brush with it by exclusive or
    kBitmap,   // combines a bitmap with it by `mode`; without a bitmap, paints with the brush
};

struct RasterOp {
    std::uint32_t code;
    RopEffect effect;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool invertBitmap = false; // the bitmap's colours are inverted before it is drawn
};

inline constexpr RasterOp kRasterOps[] = {
    {kBlackness, RopEffect::kBlack},
    {kNotSrcCopy, RopEffect::kBitmap, QPainter::CompositionMode_SourceOver, true},
    {kSrcErase, RopEffect::kBitmap, QPainter::RasterOp_SourceAndNotDestination},
    {kDstInvert, RopEffect::kInvert},
    {kPatInvert, RopEffect::kBrushXor},
    {kSrcInvert, RopEffect::kBitmap, QPainter::RasterOp_SourceXorDestination},
    {kSrcAnd, RopEffect::kBitmap, QPainter::RasterOp_SourceAndDestination},
    {kDstCopy, RopEffect::kKeep},
    {kMergePaint, RopEffect::kBitmap, QPainter::RasterOp_NotSourceOrDestination},
    {kSrcCopy, RopEffect::kBitmap},
    {kSrcPaint, RopEffect::kBitmap, QPainter::RasterOp_SourceOrDestination},
    {kPatCopy, RopEffect::kBrush},
    {kWhiteness, RopEffect::kWhite},
};

// The row of `code`; for an operation not in the table, one that draws the bitmap.
inline RasterOp RasterOpFor(std::uint32_t code) {
    for (const RasterOp& op : kRasterOps) {
        if (op.code == code)
            return op;
    }
    return {code, RopEffect::kBitmap};
}

} // namespace mf

} // namespace tessaly
