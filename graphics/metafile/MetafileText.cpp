#include "graphics/metafile/MetafileText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tessaly {

namespace mf {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultPixels = 16;  // a logical font of height 0
constexpr double kMaxOrigin = 1 << 20; // target pixels: text starting further off is not shown

QString FamilyFor(const TFont& font) {
    QString face = font.face.trimmed();
    if (!face.isEmpty())
        return face;
    switch (font.pitchAndFamily & 0xF0) {
    case 0x10:
        return QStringLiteral("Serif");
    case 0x30:
        return QStringLiteral("Monospace");
    default:
        return QStringLiteral("Sans Serif");
    }
}

QFont::StyleHint StyleHintFor(const TFont& font) {
    switch (font.pitchAndFamily & 0xF0) {
    case 0x10:
        return QFont::Serif;
    case 0x30:
        return QFont::Monospace;
    case 0x40:
        return QFont::Cursive;
    case 0x50:
        return QFont::Decorative;
    default:
        return QFont::SansSerif;
    }
}

// The font a logical font asks for, as yet without a size.
QFont UnsizedFont(const TFont& f) {
    QFont font(FamilyFor(f));
    font.setStyleHint(StyleHintFor(f));
    font.setWeight(QFont::Weight(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setKerning(false);
    return font;
}

// The pixel size of `font` for text `height` logical units high on a y axis that comes out `ys`
// times larger. A logical font of positive height asks for that cell height (ascent plus
// descent), of negative height for that character height. Nullopt for a size not drawn.
std::optional<int> PixelSize(const TFont& f, const QFont& font, double height, double ys) {
    double pixels = height * ys;
    if (f.height > 0) {
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        if (m.height() > 0)
            pixels = pixels * 100 / (m.ascent() + m.descent());
    }
    if (!std::isfinite(pixels) || pixels < 0.5 || pixels > 4096)
        return std::nullopt;
    return std::max(1, int(std::lround(pixels)));
}

// How much wider the glyphs come out than the font draws them: as much as the x axis comes out
// larger than the y axis, or as the logical font's width asks against the face's own average.
// Some writers store widths as large as the height for ordinary text, so widths beyond the
// height are not followed.
double Stretch(const TFont& f, double height, double xs, double ys, const QFontMetricsF& metrics) {
    double stretch = xs / ys;
    if (f.width > 0 && f.width <= std::abs(height) && metrics.averageCharWidth() > 0)
        stretch = f.width * xs / metrics.averageCharWidth();
    if (!std::isfinite(stretch) || stretch <= 0.01 || stretch > 100)
        stretch = 1;
    return stretch;
}

// The text's advance, in the text's units; with the record's advances (`unit` text units a
// logical unit), also each character's offset along the baseline.
double Advance(const TextRequest& q, double unit, const QFontMetricsF& metrics,
               std::vector<double>& positions) {
    if (q.dx.empty())
        return metrics.horizontalAdvance(q.text);
    double advance = 0;
    for (qsizetype i = 0; i < q.text.size(); ++i) {
        positions.push_back(advance);
        advance += (std::size_t(i) < q.dx.size() ? q.dx[std::size_t(i)] : 0) * unit;
    }
    return advance;
}

// Where the baseline starts from the reference point, which is at the text's left, centre or
// right, and at its top, baseline or bottom.
QPointF AlignedStart(int align, double advance, const QFontMetricsF& metrics) {
    double x = 0;
    if ((align & kTaCenter) == kTaCenter)
        x = -advance / 2;
    else if (align & kTaRight)
        x = -advance;
    double y = 0;
    if ((align & kTaBaseline) == kTaBaseline)
        y = 0;
    else if (align & kTaBottom)
        y = -metrics.descent();
    else
        y = metrics.ascent();
    return QPointF(x, y);
}

std::vector<GlyphRun> Runs(const QString& text, const std::vector<double>& positions,
                           QPointF start) {
    if (positions.empty())
        return {{start, text}};
    std::vector<GlyphRun> runs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QPointF at(start.x() + positions[std::size_t(i)], start.y());
        // A character outside the basic plane: two code units, drawn as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            runs.push_back({at, text.mid(i, 2)});
            ++i;
        } else {
            runs.push_back({at, QString(text[i])});
        }
    }
    return runs;
}

} // namespace

bool FontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::optional<TextLayout> LayOutText(const TextRequest& q) {
    const QTransform& t = q.logicalToTarget;
    // Scales of the logical axes on the target, and the direction of the logical x axis.
    double xs = std::hypot(t.m11(), t.m12());
    double ys = std::hypot(t.m21(), t.m22());
    if (xs <= 0 || ys <= 0 || !std::isfinite(xs) || !std::isfinite(ys))
        return std::nullopt;
    double axisAngle = std::atan2(t.m12(), std::abs(t.m11())) * 180 / kPi;

    TextLayout layout;
    layout.font = UnsizedFont(q.font);
    double height = q.font.height == 0 ? kDefaultPixels / ys : std::abs(double(q.font.height));
    std::optional<int> pixels = PixelSize(q.font, layout.font, height, ys);
    if (!pixels)
        return std::nullopt;
    layout.font.setPixelSize(*pixels);
    QFontMetricsF metrics(layout.font);
    double stretch = Stretch(q.font, height, xs, ys, metrics);

    std::vector<double> positions;
    double advance = Advance(q, xs / stretch, metrics, positions);
    QPointF start = AlignedStart(q.align, advance, metrics);
    QPointF origin = t.map(q.reference);
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) ||
        std::abs(origin.x()) > kMaxOrigin || std::abs(origin.y()) > kMaxOrigin)
        return std::nullopt;
    layout.toTarget.translate(origin.x(), origin.y());
    layout.toTarget.rotate(axisAngle - q.font.escapement / 10.0);
    layout.toTarget.scale(stretch, 1);
    layout.runs = Runs(q.text, positions, start);
    layout.cell = QRectF(start.x(), start.y() - metrics.ascent(), advance,
                         metrics.ascent() + metrics.descent());
    // Text aligned at its left or centre moves the current position past its advance.
    bool moves = !(q.align & kTaRight) || (q.align & kTaCenter) == kTaCenter;
    layout.next = moves ? q.reference + QPointF(advance * stretch / xs, 0) : q.reference;
    return layout;
}

} // namespace mf

} // namespace tessaly
