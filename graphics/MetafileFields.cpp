#include "graphics/MetafileFields.h"

#include <QRect>
#include <cstdlib>

namespace mf {

bool ReadPoints(TMetafileReader& r, std::size_t count, bool wide, QPolygonF& out) {
    if (count > r.Remaining() / (wide ? 8 : 4))
        return false;
    out.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        double x = wide ? r.I32() : r.I16();
        double y = wide ? r.I32() : r.I16();
        out << QPointF(x, y);
    }
    return true;
}

TPen LogicalPen(std::uint32_t style, double width, const QColor& color) {
    TPen pen;
    pen.style = int(style & 0xF);
    pen.capJoin = int(style & 0xFF00);
    pen.width = width;
    pen.color = color;
    pen.cosmetic = width <= 1;
    if (pen.style > kPsInsideFrame)
        pen.style = kPsSolid;
    return pen;
}

TBrush LogicalBrush(int style, const QColor& color, int hatch) {
    TBrush brush;
    brush.style = style;
    brush.color = color;
    brush.hatch = hatch;
    if (style != kBsSolid && style != kBsNull && style != kBsHatched)
        brush.style = kBsSolid;
    return brush;
}

TBrush PatternBrush(const QImage& pattern) {
    TBrush brush;
    if (pattern.isNull()) {
        brush.color = Qt::gray;
        return brush;
    }
    brush.style = kBsDibPattern;
    brush.pattern = pattern;
    return brush;
}

TFont ReadFontFields(TMetafileReader& r, bool wide) {
    auto value = [&r, wide]() -> int { return wide ? r.I32() : r.I16(); };
    TFont font;
    font.height = value();
    font.width = std::abs(value());
    font.escapement = value();
    value(); // orientation
    font.weight = value();
    font.italic = r.U8();
    font.underline = r.U8();
    font.strikeOut = r.U8();
    font.charSet = r.U8();
    r.Skip(3); // output precision, clip precision, quality
    font.pitchAndFamily = r.U8();
    return font;
}

QImage SourcePart(const QImage& image, bool rowsFromBottom, int x, int y, int w, int h) {
    if (image.isNull() || w <= 0 || h <= 0)
        return {};
    int top = rowsFromBottom ? image.height() - y - h : y;
    QRect part = QRect(x, top, w, h) & image.rect();
    if (part.isEmpty())
        return {};
    return part == image.rect() ? image : image.copy(part);
}

} // namespace mf
