#pragma once
// Laying out a line of metafile text: the font a logical font asks for, at the size it comes out
// on the target; where the text starts against its reference point as the alignment says;
// where each character goes when the record gives advances; and the box behind the text. The
// canvas draws what this returns; nothing here draws.

#include "graphics/metafile/MetafileCanvas.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>
#include <vector>

namespace tessaly {

namespace mf {

// What a text record asks for.
struct TextRequest {
    QString text;
    TFont font;
    int align = 0;              // kTaRight, kTaCenter, kTaBottom, kTaBaseline (kTaUpdateCp aside)
    QPointF reference;          // logical units
    std::vector<double> dx;     // advance after each character, logical units; empty: the font's
    QTransform logicalToTarget; // the canvas's mapping onto target pixels
};

// A piece of the text and the point on the baseline where it starts.
struct GlyphRun {
    QPointF at;
    QString text;
};

// Where the text goes. Runs and cell are in the text's own units: pixels of the font along the
// baseline (x) and across it (y, downwards), with the reference point at the origin;
// `toTarget` turns them and maps them onto the target.
struct TextLayout {
    QFont font;
    QTransform toTarget;
    std::vector<GlyphRun> runs; // the whole text, or each character at its advance
    QRectF cell;                // from the ascent to the descent over the text's advance
    QPointF next;               // where the current position goes after the text (logical)
};

// Whether fonts can be measured: the toolkit's application object runs (without it, Qt ends
// the process at the first font it is asked about).
bool FontsAvailable();

// Nullopt when the text cannot be drawn: a mapping that flattens an axis, a font under half
// a pixel or over 4096 pixels, a reference point far off any target.
std::optional<TextLayout> LayOutText(const TextRequest& request);

} // namespace mf

} // namespace tessaly
