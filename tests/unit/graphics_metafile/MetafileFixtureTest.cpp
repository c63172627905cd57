// Metafiles exported by two drawing programs, played and compared with an independent
// renderer's pictures of them (tests/fixtures/metafile/README.md says how they were made).
//
// Our picture is played at its own size onto a white page and cropped to what differs from
// white, as the references were. Renderers differ in antialiasing, font hinting, bitmap
// smoothing and the exact pixel edges of shapes, so the comparison is coarse: the crops may
// differ by up to 3 pixels in each size (ours is then sampled to the reference's size), both
// are averaged over cells of 8 × 8 pixels, and a cell differs when any colour channel of the
// two averages differs by more than 64 (of 255). At most 3 % of the cells may differ. A wrong
// colour, a missing or misplaced shape, a wrong mapping, or text of the wrong size or place
// changes far more cells than that; a blank page is checked to fail.

#include "MetafileTestSupport.h"
#include "tests/support/Files.h"

#include <cctype>
#include <string>

using namespace tessaly;

using namespace mftest;

namespace {

::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kCell = 8;
constexpr int kChannelTolerance = 64;
constexpr double kMaxDifferingCells = 0.03;
constexpr int kSizeTolerance = 3;
constexpr int kMargin = 4;

const std::string kDir = std::string(TESSALY_FIXTURES) + "/metafile/";

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect ContentBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            if (255 - qRed(p) > 5 || 255 - qGreen(p) > 5 || 255 - qBlue(p) > 5)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The fraction of cells whose average colours differ by more than the tolerance.
double DifferingCells(const QImage& a, const QImage& b) {
    int cellsX = a.width() / kCell, cellsY = a.height() / kCell;
    int differing = 0;
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            int sum[2][3] = {};
            const QImage* images[2] = {&a, &b};
            for (int i = 0; i < 2; ++i) {
                for (int y = cy * kCell; y < (cy + 1) * kCell; ++y) {
                    for (int x = cx * kCell; x < (cx + 1) * kCell; ++x) {
                        QRgb p = images[i]->pixel(x, y);
                        sum[i][0] += qRed(p);
                        sum[i][1] += qGreen(p);
                        sum[i][2] += qBlue(p);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                if (std::abs(sum[0][c] - sum[1][c]) > kChannelTolerance * kCell * kCell) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return cellsX * cellsY > 0 ? double(differing) / (cellsX * cellsY) : 1.0;
}

// The metafile played at its own size onto a white page, cropped to what it drew.
QImage PlayCropped(const std::string& name) {
    TMetafile metafile;
    metafile.LoadFromBytes(ReadFile(kDir + name));
    QImage page(metafile.Width() + 2 * kMargin, metafile.Height() + 2 * kMargin,
                QImage::Format_RGB32);
    page.fill(Qt::white);
    metafile.Draw(page, QRect(kMargin, kMargin, metafile.Width(), metafile.Height()), 32);
    return page.copy(ContentBox(page));
}

class MetafileFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(MetafileFixture, MatchesTheIndependentRendering) {
    const std::string name = GetParam();
    QImage reference(QString::fromStdString(kDir + "references/" + name + ".png"));
    ASSERT_FALSE(reference.isNull()) << name;
    reference = reference.convertToFormat(QImage::Format_RGB32);

    QImage ours = PlayCropped(name);
    EXPECT_NEAR(ours.width(), reference.width(), kSizeTolerance);
    EXPECT_NEAR(ours.height(), reference.height(), kSizeTolerance);
    if (ours.size() != reference.size())
        ours = ours.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);

    double differing = DifferingCells(ours, reference);
    EXPECT_LE(differing, kMaxDifferingCells) << name;
    std::printf("%s: %.4f of cells differ\n", name.c_str(), differing);

    // The comparison can fail: a blank page is far from every reference.
    QImage blank(reference.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(DifferingCells(blank, reference), 4 * kMaxDifferingCells);
}

// drawing-text.office.wmf is left out of both comparisons: the reference renderer draws that
// file 2 % shorter than its frame (its bottom band ends 3 pixels early), and the file's text
// records carry no advances, so its text takes our font engine's widths ("Wallpaper" comes
// out 6 pixels wider than the advances its EMF twin records), which moves text edges across
// cell borders. Text playback itself is covered by the other text fixtures.

// The same drawing exported as WMF and as EMF by the same program plays alike, compared
// as with the references.
TEST(MetafileFixtureTwins, WmfAndEmfExportsAgree) {
    for (const char* stem :
         {"drawing-shapes.vector", "drawing-shapes.office", "drawing-curves.vector",
          "drawing-curves.office", "drawing-text.vector", "drawing-raster.vector",
          "drawing-raster.office"}) {
        SCOPED_TRACE(stem);
        QImage emf = PlayCropped(std::string(stem) + ".emf");
        QImage wmf = PlayCropped(std::string(stem) + ".wmf");
        EXPECT_NEAR(wmf.width(), emf.width(), kSizeTolerance);
        EXPECT_NEAR(wmf.height(), emf.height(), kSizeTolerance);
        wmf = wmf.scaled(emf.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        double differing = DifferingCells(wmf, emf);
        EXPECT_LE(differing, kMaxDifferingCells);
        std::printf("%s twins: %.4f of cells differ\n", stem, differing);
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, MetafileFixture,
                         ::testing::Values("drawing-shapes.vector.emf", "drawing-shapes.vector.wmf",
                                           "drawing-shapes.office.emf", "drawing-shapes.office.wmf",
                                           "drawing-curves.vector.emf", "drawing-curves.vector.wmf",
                                           "drawing-curves.office.emf", "drawing-curves.office.wmf",
                                           "drawing-text.vector.emf", "drawing-text.vector.wmf",
                                           "drawing-text.office.emf", "drawing-raster.vector.emf",
                                           "drawing-raster.vector.wmf", "drawing-raster.office.emf",
                                           "drawing-raster.office.wmf"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             std::string n = row.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
