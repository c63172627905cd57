#pragma once
// Fields that WMF and EMF records both carry: the parameters of a drawing call, points, logical
// pens, brushes and fonts, and the part of a bitmap a source rectangle names. The two formats
// give them the same meaning but store them differently: WMF as 16-bit values with a call's
// parameters last first, EMF as 32-bit values in the call's order (and 16-bit points in a few
// records). The readers take that difference as a parameter.

#include "graphics/metafile/MetafileCanvas.h"
#include "graphics/metafile/MetafileReader.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

namespace mf {

// The width of a format's values.
enum class FieldWidth { k16, k32 };

// How a format stores the parameters of a drawing call.
struct ParamFormat {
    FieldWidth width;
    bool lastFirst; // stored from the last parameter to the first
};

inline constexpr ParamFormat kWmfParams{FieldWidth::k16, true};
inline constexpr ParamFormat kEmfParams{FieldWidth::k32, false};

// One signed or unsigned value of the given width.
int ReadInt(MetafileReader& r, FieldWidth width);
std::uint32_t ReadUnsigned(MetafileReader& r, FieldWidth width);

// `N` signed parameters, returned in the order the drawing call takes them.
template <std::size_t N> std::array<double, N> ReadParams(MetafileReader& r, ParamFormat format) {
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[format.lastFirst ? N - 1 - i : i] = ReadInt(r, format.width);
    return values;
}

// A point parameter (x, y), and a rectangle parameter (left, top, right, bottom).
QPointF ReadPoint(MetafileReader& r, ParamFormat format);
QRectF ReadRect(MetafileReader& r, ParamFormat format);

// The parameters of an arc, chord or pie: the ellipse's bounding box, then the points that
// fix where it starts and ends.
struct ArcParams {
    QRectF box;
    QPointF start;
    QPointF end;
};
ArcParams ReadArc(MetafileReader& r, ParamFormat format);

// `count` points stored as x, y pairs of the given width, appended to `out`. False, with
// nothing read, when the record holds fewer.
bool ReadPoints(MetafileReader& r, std::size_t count, FieldWidth width, QPolygonF& out);

// A pen from a logical pen's style bits, width (logical units, not negative) and colour: one
// pixel wide when the width is at most 1, solid for an unknown style.
TPen LogicalPen(std::uint32_t style, double width, const QColor& color);

// A logical pen (style, width as a point of which x counts, colour) and a logical brush (style,
// colour, hatch) stored with values of the given width.
TPen ReadLogicalPen(MetafileReader& r, FieldWidth width);
TBrush ReadLogicalBrush(MetafileReader& r, FieldWidth width);

// A brush that tiles `pattern`, or plain grey when the pattern could not be read.
TBrush PatternBrush(const QImage& pattern);

// A logical font's fields up to its face name (which the formats store differently). Height,
// width, escapement, orientation and weight are values of the given width.
TFont ReadFontFields(MetafileReader& r, FieldWidth width);

// The part of `image` a source rectangle names, with y counted from the bottom row when
// `rowsFromBottom`; the signs of the width and height are ignored. A null image when nothing
// of the rectangle lies inside the image.
QImage SourcePart(const QImage& image, bool rowsFromBottom, int x, int y, int w, int h);

} // namespace mf

} // namespace tessaly
