// Laying out metafile text without playing a metafile: where the text goes against its
// reference point, the size its font comes out, where characters with advances go, and how
// the mapping and the logical font turn and stretch it.

#include "graphics/metafile/MetafileText.h"
#include "MetafileTestSupport.h"

#include <QFontMetricsF>
#include <limits>
#include <optional>

using namespace tessaly;

using namespace mftest;
using mf::LayOutText;
using mf::TextLayout;
using mf::TextRequest;

namespace {

::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Layout goes through matrices of doubles, so exact equality is not expected; checks that depend
// on whole-pixel font sizes or glyph widths use looser bounds of their own.
constexpr double kEps = 1e-6;

// The reference point is in logical units. With the default identity mapping it is also the target
// point (30, 40), but under a scale of 2 the advance test still expects the next position to count
// from 30 and stay at y 40.
TextRequest Request(const QString& text, int height, int align = 0,
                    QTransform mapping = QTransform()) {
    TextRequest q;
    q.text = text;
    q.font.height = height;
    q.align = align;
    q.reference = QPointF(30, 40);
    q.logicalToTarget = mapping;
    return q;
}

// Failures are reported at these two lines, not at the caller, so callers that loop over a table
// set a SCOPED_TRACE to tell which row failed.
void ExpectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kEps);
    EXPECT_NEAR(actual.y(), expected.y(), kEps);
}

TEST(MetafileText, AlignmentPutsTheReferencePointOnTheCell) {
    // The point of the text's box that lands on the reference point (30, 40) of the target.
    enum Across { kLeft, kMiddle, kRight };
    // Top and bottom are edges of the cell, while the baseline is the y of the first run, so the
    // expected point is worked out from two different parts of the layout.
    enum Along { kTop, kBaseline, kBottom };
    const struct {
        const char* name;
        int align;
        Across x;
        Along y;
    } cases[] = {
        {"left top (the default)", 0, kLeft, kTop},
        {"centre", mf::kTaCenter, kMiddle, kTop},
        {"right", mf::kTaRight, kRight, kTop},
        {"baseline", mf::kTaBaseline, kLeft, kBaseline},
        {"bottom", mf::kTaBottom, kLeft, kBottom},
        {"right bottom", mf::kTaRight | mf::kTaBottom, kRight, kBottom},
        {"centre baseline, updating the position", mf::kTaCenter | mf::kTaBaseline | 1, kMiddle,
         kBaseline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TextLayout> layout = LayOutText(Request("Wallpaper", -20, c.align));
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->runs.size(), 1u);
        const QRectF& cell = layout->cell;
        const QPointF start = layout->runs[0].at;
        // The run starts at the cell's left edge under all these alignments. The alignment shows
        // only in which point of the cell toTarget carries to the reference point.
        EXPECT_NEAR(start.x(), cell.left(), kEps);
        EXPECT_GT(cell.width(), 0);
        // These coordinates are in the layout's own space, before toTarget. For right bottom they
        // give the cell's lower right corner, which must then map to (30, 40).
        double x = c.x == kLeft ? cell.left() : c.x == kMiddle ? cell.center().x() : cell.right();
        double y = c.y == kTop ? cell.top() : c.y == kBaseline ? start.y() : cell.bottom();
        ExpectNear(layout->toTarget.map(QPointF(x, y)), QPointF(30, 40));
        // The baseline lies inside the cell, an ascent below its top.
        EXPECT_NEAR(start.y() - cell.top(), QFontMetricsF(layout->font).ascent(), kEps);
    }
}

// The size in pixels is the logical height times the mapping's y scale: 10 at a y scale of 3 gives
// 30, whatever the x scale. The most negative height has no positive counterpart in int, so its
// size must be taken in a wider type: 2147483648 × 1e-6 is 2147.48, which comes out as 2147.
TEST(MetafileText, FontSizeFollowsTheHeightAndTheMapping) {
    const struct {
        const char* name;
        int height;
        QTransform mapping;
        std::optional<int> pixelSize; // nullopt: the text is not laid out
    } cases[] = {
        {"a negative height is the character height", -20, QTransform(), 20},
        {"the mapping scales it", -10, QTransform::fromScale(2, 2), 20},
        {"the y axis sets the size", -10, QTransform::fromScale(1, 3), 30},
        {"height 0 is 16 pixels", 0, QTransform(), 16},
        {"height 0 is 16 pixels whatever the mapping", 0, QTransform::fromScale(5, 5), 16},
        {"under half a pixel is not drawn", -1, QTransform::fromScale(0.4, 0.4), std::nullopt},
        {"over 4096 pixels is not drawn", -5000, QTransform(), std::nullopt},
        {"a flattened axis draws nothing", -20, QTransform::fromScale(1, 0), std::nullopt},
        {"the most negative height, mapped small", std::numeric_limits<int>::min(),
         QTransform::fromScale(1e-6, 1e-6), 2147},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TextLayout> layout = LayOutText(Request("Tx", c.height, 0, c.mapping));
        // Both sides must agree on whether there is a layout before either optional is read; a
        // mismatch ends the whole test, later rows included.
        ASSERT_EQ(layout.has_value(), c.pixelSize.has_value());
        if (layout) {
            EXPECT_EQ(layout->font.pixelSize(), *c.pixelSize);
        }
    }

    // A positive height is the cell height: ascent and descent together.
    std::optional<TextLayout> cell = LayOutText(Request("Tx", 40));
    ASSERT_TRUE(cell);
    QFontMetricsF m(cell->font);
    // The font size is a whole number of pixels, so ascent plus descent can only come close to 40.
    EXPECT_NEAR(m.ascent() + m.descent(), 40, 1.5);
    // This tells the two readings of the height apart: taken as a character height, 40 would give
    // a pixel size of 40.
    EXPECT_LT(cell->font.pixelSize(), 40);

    // A height of -20 under the identity mapping is laid out in the first row above, so here only
    // the distant reference point can cause the refusal.
    TextRequest farOff = Request("Tx", -20);
    farOff.reference = QPointF(3e6, 0);
    EXPECT_FALSE(LayOutText(farOff)) << "a reference point far off the target";
}

// Advances are counted per UTF-16 code unit and add up from the reference x. For 10, 20, 30 the
// runs start at 0, 10 and 30, and the next position is 30 + 60 = 90. The emoji takes two advances,
// 6 + 7, so b starts at 5 + 13 = 18 and the next position is 30 + 26 = 56.
TEST(MetafileText, AdvancesPlaceEachCharacter) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 code units
    const struct {
        const char* name;
        QString text;
        std::vector<double> dx;
        QTransform mapping;
        std::vector<std::pair<QString, double>> runs; // each run's text and x from the first
        double next;                                  // logical x after left-aligned text
    } cases[] = {
        {"logical advances",
         "abc",
         {10, 20, 30},
         QTransform(),
         {{"a", 0}, {"b", 10}, {"c", 30}},
         90},
        {"scaled by the mapping",
         "abc",
         {10, 20, 30},
         QTransform::fromScale(2, 2),
         {{"a", 0}, {"b", 20}, {"c", 60}},
         90},
        {"missing advances count 0",
         "abc",
         {10},
         QTransform(),
         {{"a", 0}, {"b", 10}, {"c", 10}},
         40},
        {"a surrogate pair stays whole",
         "a" + emoji + "b",
         {5, 6, 7, 8},
         QTransform(),
         {{"a", 0}, {emoji, 5}, {"b", 18}},
         56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest q = Request(c.text, -20, 0, c.mapping);
        q.dx = c.dx;
        std::optional<TextLayout> layout = LayOutText(q);
        ASSERT_TRUE(layout);
        // The loop below indexes the layout's runs by the expected count, so a shorter list has to
        // stop the test here.
        ASSERT_EQ(layout->runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(layout->runs[i].text, c.runs[i].first);
            // Run positions are scaled by the mapping while the next position stays logical: at a
            // scale of 2 the second run is 20 along, yet the next position is still 90.
            EXPECT_NEAR(layout->runs[i].at.x() - layout->runs[0].at.x(), c.runs[i].second, kEps);
            EXPECT_EQ(layout->runs[i].at.y(), layout->runs[0].at.y());
        }
        ExpectNear(layout->next, QPointF(c.next, 40));
    }

    // Without advances the text is one run, and right-aligned text leaves the position.
    std::optional<TextLayout> plain = LayOutText(Request("abc", -20, mf::kTaRight));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->runs.size(), 1u);
    EXPECT_EQ(plain->runs[0].text, "abc");
    ExpectNear(plain->next, QPointF(30, 40));
}

// The font's size comes from the y axis alone, so turning and any extra x scale must show up in
// toTarget. An escapement is in tenths of a degree: 900 is a quarter turn, and as y grows
// downwards on the target, the text then runs towards (0, -1).
TEST(MetafileText, EscapementAndWidthTurnAndStretchTheText) {
    const struct {
        const char* name;
        int escapement;
        int width;
        QTransform mapping;
        QPointF baseline;        // where the text's x direction (1, 0) points on the target
        QPointF down;            // and its y direction (0, 1), towards the glyphs' feet
        double averageCharWidth; // 0: as the font draws it
    } cases[] = {
        {"upright", 0, 0, QTransform(), QPointF(1, 0), QPointF(0, 1), 0},
        {"escapement turns it counter-clockwise", 900, 0, QTransform(), QPointF(0, -1),
         QPointF(1, 0), 0},
        {"y up keeps it upright", 0, 0, QTransform::fromScale(1, -1), QPointF(1, 0), QPointF(0, 1),
         0},
        {"a wider x axis stretches it", 0, 0, QTransform::fromScale(2, 1), QPointF(2, 0),
         QPointF(0, 1), 0},
        {"a width narrows the glyphs", 0, 5, QTransform(), QPointF(), QPointF(), 5},
        {"a width beyond the height is not followed", 0, 40, QTransform(), QPointF(1, 0),
         QPointF(0, 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest q = Request("Wallpaper", -20, 0, c.mapping);
        q.font.escapement = c.escapement;
        q.font.width = c.width;
        std::optional<TextLayout> layout = LayOutText(q);
        ASSERT_TRUE(layout);
        const QTransform& t = layout->toTarget;
        // A row with a width checks only the glyph width on the target, the font's own average
        // times the x scale m11. Its two direction points are left at zero and must not be
        // compared, hence the continue.
        if (c.averageCharWidth > 0) {
            EXPECT_NEAR(QFontMetricsF(layout->font).averageCharWidth() * t.m11(),
                        c.averageCharWidth, 0.01);
            continue;
        }
        // Subtracting the mapped origin removes the translation to the reference point and leaves
        // only turn and stretch.
        ExpectNear(t.map(QPointF(1, 0)) - t.map(QPointF(0, 0)), c.baseline);
        ExpectNear(t.map(QPointF(0, 1)) - t.map(QPointF(0, 0)), c.down);
    }
}

TEST(MetafileText, LogicalFontPicksTheFace) {
    // The family bits matter only when the face is empty or blank, as the single space in the
    // third row shows. Weight 0 means normal, and 1000, the top of the logical font's scale, gives
    // the heaviest named weight used here.
    const struct {
        const char* name;
        QString face;
        int pitchAndFamily;
        int weight;
        QString family;
        int qtWeight;
    } cases[] = {
        {"named face", "DejaVu Serif", 0, 700, "DejaVu Serif", QFont::Bold},
        {"roman family without a face", "", 0x10, 0, "Serif", QFont::Normal},
        {"modern family without a face", " ", 0x30, 400, "Monospace", QFont::Normal},
        {"other families are sans serif", "", 0x40, 1000, "Sans Serif", QFont::Black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest q = Request("Tx", -20);
        q.font.face = c.face;
        q.font.pitchAndFamily = c.pitchAndFamily;
        q.font.weight = c.weight;
        std::optional<TextLayout> layout = LayOutText(q);
        ASSERT_TRUE(layout);
        // QFont::family() returns the name that was asked for, not the font found for it, so these
        // rows pass whether or not the named fonts are installed.
        EXPECT_EQ(layout->font.family(), c.family);
        EXPECT_EQ(layout->font.weight(), c.qtWeight);
    }
}

} // namespace
