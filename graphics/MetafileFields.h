#pragma once
// Fields that WMF and EMF records both carry: points, logical pens, brushes and fonts, and the
// part of a bitmap a source rectangle names. The two formats store them at different widths
// (16-bit values in WMF, 32-bit in EMF) but give them the same meaning.

#include "graphics/MetafileCanvas.h"
#include "graphics/MetafileReader.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <cstddef>
#include <cstdint>

namespace mf {

// `count` points stored as x, y pairs of 16-bit or (`wide`) 32-bit signed values, appended to
// `out`. False, with nothing read, when the record holds fewer.
bool ReadPoints(TMetafileReader& r, std::size_t count, bool wide, QPolygonF& out);

// A pen from a logical pen's style bits, width (logical units, not negative) and colour: one
// pixel wide when the width is at most 1, solid for an unknown style.
TPen LogicalPen(std::uint32_t style, double width, const QColor& color);

// A brush from a logical brush; styles other than solid, null and hatched paint solid.
TBrush LogicalBrush(int style, const QColor& color, int hatch);

// A brush that tiles `pattern`, or plain grey when the pattern could not be read.
TBrush PatternBrush(const QImage& pattern);

// A logical font's fields up to its face name (which the formats store differently). Height,
// width, escapement, orientation and weight are 16-bit or (`wide`) 32-bit values.
TFont ReadFontFields(TMetafileReader& r, bool wide);

// The part of `image` a source rectangle names, with y counted from the bottom row when
// `rowsFromBottom`. A null image when nothing of the rectangle lies inside the image.
QImage SourcePart(const QImage& image, bool rowsFromBottom, int x, int y, int w, int h);

} // namespace mf
