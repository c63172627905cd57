/*
 * Reads the fields the two metafile formats share and turns them into points, pens, brushes, fonts
 * and bitmap parts for the canvas. ReadInt and ReadUnsigned settle the value width and ReadParams
 * undoes the parameter order, so the readers built on them need no separate code per format. Apart
 * from ReadPoints, they do not test for a record that ends early; that is left to the caller.
 */
#include "graphics/metafile/MetafileFields.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tessaly {

namespace mf {

int ReadInt(MetafileReader& r, FieldWidth width) {
    return width == FieldWidth::k32 ? r.I32() : r.I16();
}

std::uint32_t ReadUnsigned(MetafileReader& r, FieldWidth width) {
    return width == FieldWidth::k32 ? r.U32() : r.U16();
}

QPointF ReadPoint(MetafileReader& r, ParamFormat format) {
    auto [x, y] = ReadParams<2>(r, format);
    return QPointF(x, y);
}

QRectF ReadRect(MetafileReader& r, ParamFormat format) {
    auto [left, top, right, bottom] = ReadParams<4>(r, format);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// In the last-first format the first value read is yEnd and the eighth is left: ReadParams fills
// its array from index 7 down to 0.
ArcParams ReadArc(MetafileReader& r, ParamFormat format) {
    auto [left, top, right, bottom, xStart, yStart, xEnd, yEnd] = ReadParams<8>(r, format);
    return {QRectF(QPointF(left, top), QPointF(right, bottom)), QPointF(xStart, yStart),
            QPointF(xEnd, yEnd)};
}

bool ReadPoints(MetafileReader& r, std::size_t count, FieldWidth width, QPolygonF& out) {
    std::size_t pointBytes = width == FieldWidth::k32 ? 8 : 4;
    // Dividing the bytes left avoids a product that a huge count could overflow, and keeps the
    // reserve below within what the record can hold. With 10 bytes left, 16-bit fields allow 2
    // points.
    if (count > r.Remaining() / pointBytes)
        return false;
    out.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        double x = ReadInt(r, width);
        double y = ReadInt(r, width);
        out << QPointF(x, y);
    }
    return true;
}

TPen LogicalPen(std::uint32_t style, double width, const QColor& color) {
    TPen pen;
    // A style of 0x10201 splits into pen style 1 and cap and join bits 0x200; the other bits are
    // dropped.
    pen.style = int(style & 0xF);
    pen.capJoin = int(style & 0xFF00);
    pen.width = width;
    pen.color = color;
    pen.cosmetic = width <= 1;
    if (pen.style > kPsInsideFrame)
        pen.style = kPsSolid;
    return pen;
}

TPen ReadLogicalPen(MetafileReader& r, FieldWidth width) {
    std::uint32_t style = ReadUnsigned(r, width);
    // The sign is removed after widening to double, as the lowest 32-bit value has no positive
    // int.
    double penWidth = std::abs(double(ReadInt(r, width)));
    ReadInt(r, width); // the width point's y, which pens do not use
    QColor color = ColorRef(r.U32());
    return LogicalPen(style, penWidth, color);
}

TBrush ReadLogicalBrush(MetafileReader& r, FieldWidth width) {
    TBrush brush;
    brush.style = int(ReadUnsigned(r, width));
    brush.color = ColorRef(r.U32());
    brush.hatch = int(ReadUnsigned(r, width));
    // Styles other than solid, null and hatched paint solid.
    if (brush.style != kBsSolid && brush.style != kBsNull && brush.style != kBsHatched)
        brush.style = kBsSolid;
    return brush;
}

TBrush PatternBrush(const QImage& pattern) {
    TBrush brush;
    if (pattern.isNull()) {
        // The brush starts out solid, so setting its colour is enough for the fallback.
        brush.color = Qt::gray;
        return brush;
    }
    brush.style = kBsDibPattern;
    brush.pattern = pattern;
    return brush;
}

TFont ReadFontFields(MetafileReader& r, FieldWidth width) {
    TFont font;
    font.height = ReadInt(r, width);
    font.width = std::abs(double(ReadInt(r, width)));
    font.escapement = ReadInt(r, width);
    ReadInt(r, width); // orientation
    font.weight = ReadInt(r, width);
    font.italic = r.U8();
    font.underline = r.U8();
    font.strikeOut = r.U8();
    font.charSet = r.U8();
    r.Skip(3); // output precision, clip precision, quality
    font.pitchAndFamily = r.U8();
    return font;
}

QImage SourcePart(const QImage& image, bool rowsFromBottom, int x, int y, int w, int h) {
    // Records give any 32-bit values: the rectangle is clipped in 64 bits, where neither its
    // far edges nor a row counted from the bottom can overflow, and only the part inside the
    // image comes back to int.
    std::int64_t width = std::abs(std::int64_t{w}), height = std::abs(std::int64_t{h});
    // In an image 100 rows high, y = 10 and height 20 counted from the bottom give top = 100 - 20
    // - 10 = 70.
    std::int64_t left = x, top = rowsFromBottom ? image.height() - height - y : y;
    std::int64_t right = std::min(left + width, std::int64_t{image.width()});
    std::int64_t bottom = std::min(top + height, std::int64_t{image.height()});
    // The near edges are clamped only after the far ones are worked out from them: x = -5 with
    // width 20 must end at 15, not 20.
    left = std::max(left, std::int64_t{0});
    top = std::max(top, std::int64_t{0});
    if (image.isNull() || left >= right || top >= bottom)
        return {};
    QRect part(int(left), int(top), int(right - left), int(bottom - top));
    return part == image.rect() ? image : image.copy(part);
}

} // namespace mf

} // namespace tessaly
