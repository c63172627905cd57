// The picture kinds decoded into rows by a library, PNG here, and what every such kind shares:
// the eight orientations drawn upright (and JPEG's EXIF orientation), transparency composed over
// what the target holds, deep pictures reduced to 8 bits, the kind's own failures, and the same
// pixels whether the picture is held or opened, drawn into an image or into bands.

#include "errors/Exception.h"
#include "graphics/Picture.h"
#include "graphics/RasterImage.h"
#include "graphics/RasterSampler.h"
#include "graphics/RowTarget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

using namespace tessaly;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(TESSALY_FIXTURES) + "/" + name;
}

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The picture drawn at its own size over a magenta target.
QImage DrawnAtItsSize(const std::string& file) {
    TPicture picture;
    picture.LoadFromFile(Fixture(file));
    QImage target = Filled(picture.Width(), picture.Height(), qRgb(255, 0, 255));
    picture.Draw(target, target.rect(), 32);
    return target;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Name(QRgb colour) {
    return QColor(colour).name().toStdString();
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// The stored corners picture has red at the top left, green at the top right, blue at the
// bottom left and white at the bottom right. Where each ends up once the picture stands
// upright, worked out for each orientation from what EXIF says of its first row and column.
struct Turned {
    int orientation;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

const Turned kTurnings[] = {
    {1, kRed, kGreen, kBlue, kWhite}, // row 0 at the top, column 0 at the left
    {2, kGreen, kRed, kWhite, kBlue}, // column 0 at the right
    {3, kWhite, kBlue, kGreen, kRed}, // row 0 at the bottom, column 0 at the right
    {4, kBlue, kWhite, kRed, kGreen}, // row 0 at the bottom
    {5, kRed, kBlue, kGreen, kWhite}, // row 0 at the left, column 0 at the top
    {6, kBlue, kRed, kWhite, kGreen}, // row 0 at the right, column 0 at the top
    {7, kWhite, kGreen, kBlue, kRed}, // row 0 at the right, column 0 at the bottom
    {8, kGreen, kWhite, kRed, kBlue}, // row 0 at the left, column 0 at the bottom
};

void PrintTo(const Turned& turned, std::ostream* out) {
    *out << "orientation " << turned.orientation;
}

class Orientations : public testing::TestWithParam<std::tuple<Turned, const char*>> {};

TEST_P(Orientations, AreDrawnUpright) {
    const auto& [turned, kind] = GetParam();
    const std::string file =
        std::string(kind) == "png"
            ? "png/corners-o" + std::to_string(turned.orientation) + ".png"
            : "jpeg/orientation/corners-o" + std::to_string(turned.orientation) + ".jpg";
    const int block = std::string(kind) == "png" ? 1 : 8; // the JPEG's pixels are 8 × 8 blocks
    const bool swapped = turned.orientation >= 5;
    const QImage upright = DrawnAtItsSize(file);
    ASSERT_EQ(upright.size(), swapped ? QSize(2 * block, 4 * block) : QSize(4 * block, 2 * block));
    const int tolerance = block == 1 ? 0 : 6;
    const int right = upright.width() - 1;
    const int bottom = upright.height() - 1;
    EXPECT_PRED3(Near, upright.pixel(0, 0), turned.topLeft, tolerance) << Name(upright.pixel(0, 0));
    EXPECT_PRED3(Near, upright.pixel(right, 0), turned.topRight, tolerance)
        << Name(upright.pixel(right, 0));
    EXPECT_PRED3(Near, upright.pixel(0, bottom), turned.bottomLeft, tolerance)
        << Name(upright.pixel(0, bottom));
    EXPECT_PRED3(Near, upright.pixel(right, bottom), turned.bottomRight, tolerance)
        << Name(upright.pixel(right, bottom));
}

INSTANTIATE_TEST_SUITE_P(Exif, Orientations,
                         testing::Combine(testing::ValuesIn(kTurnings),
                                          testing::Values("png", "jpg")),
                         [](const testing::TestParamInfo<std::tuple<Turned, const char*>>& row) {
                             return std::string(std::get<1>(row.param)) + "_" +
                                    std::to_string(std::get<0>(row.param).orientation);
                         });

// Stretched, a turned picture samples whole pixels of the upright picture: at twice its size
// each upright pixel covers 2 × 2 destination pixels.
TEST(Raster, ATurnedPictureIsStretchedUpright) {
    TPicture picture;
    picture.LoadFromFile(Fixture("png/corners-o6.png"));
    QImage target = Filled(4, 8, qRgb(255, 0, 255));
    picture.Draw(target, target.rect(), 32);
    const QImage upright = DrawnAtItsSize("png/corners-o6.png");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.pixel(x, y), upright.pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(Raster, PngColourKindsGiveTheSamePixels) {
    const QImage plain = DrawnAtItsSize("png/corners.png");
    for (const char* file : {"png/palette.png", "png/interlaced.png"}) {
        const QImage other = DrawnAtItsSize(file);
        ASSERT_EQ(other.size(), plain.size()) << file;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                EXPECT_EQ(other.pixel(x, y), plain.pixel(x, y)) << file << " " << x << "," << y;
    }
    const QImage grey = DrawnAtItsSize("png/grey.png");
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(grey.pixel(3, 1)), 255);
    EXPECT_EQ(qGreen(grey.pixel(3, 1)), 255);
}

// Translucent pixels are mixed with the target's colour by their alpha; transparent ones
// leave it; such a picture does not cover what it is drawn over.
TEST(Raster, TransparencyIsComposedOverTheTarget) {
    TPicture picture;
    picture.LoadFromFile(Fixture("png/translucent.png"));
    EXPECT_FALSE(picture.Graphic()->CoversRect());
    QImage target = Filled(2, 1, qRgb(0, 255, 0));
    picture.Draw(target, target.rect(), 32);
    // (255, 0, 0) at 128/255 over (0, 255, 0).
    EXPECT_EQ(target.pixel(0, 0), qRgb(128, 127, 0));
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 255, 0));

    EXPECT_EQ(ComposeOver(qRgba(10, 20, 30, 255), qRgb(1, 2, 3)), qRgb(10, 20, 30));
    EXPECT_EQ(ComposeOver(qRgba(10, 20, 30, 0), qRgb(1, 2, 3)), qRgb(1, 2, 3));
}

TEST(Raster, SixteenBitsAChannelAreReducedToEight) {
    const QImage deep = DrawnAtItsSize("png/deep.png");
    EXPECT_EQ(deep.pixel(0, 0), qRgb(0x80, 0x01, 0xff));
    EXPECT_EQ(deep.pixel(1, 0), qRgb(0x00, 0xfe, 0x7f));
}

TEST(Raster, BadFilesAreInvalidPicturesOfTheirKind) {
    struct Case {
        const char* file;
        bool failsAtLoading; // else at the first drawing
    };
    for (const Case c : {Case{"png/bitmap.png", true}, Case{"png/damaged.png", false}}) {
        SCOPED_TRACE(c.file);
        TPicture picture;
        try {
            picture.LoadFromFile(Fixture(c.file));
            QImage target = Filled(4, 2, qRgb(255, 0, 255));
            picture.Draw(target, target.rect(), 32);
            FAIL() << "no failure";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "PNG image is not valid");
            EXPECT_EQ(picture.Graphic() == nullptr, c.failsAtLoading);
        }
    }
    // A file that ends inside its image data is drawn as far as it goes.
    EXPECT_NO_THROW(DrawnAtItsSize("png/cut.png"));
}

TEST(Raster, TheExtensionChoosesTheKindWhateverItsCase) {
    for (const char* name : {"a.png", "b.PNG", "c.Png"})
        EXPECT_NE(dynamic_cast<TRasterImage*>(NewGraphicFor(name).get()), nullptr) << name;
}

// The wallpaper opens the file and draws it into bands; the preview loads its bytes and draws
// into an image: the same pixels.
TEST(Raster, OpenedAndBandedDrawingsGiveTheSamePixels) {
    for (const char* file : {"png/corners-o7.png", "png/corners.png", "png/interlaced.png"}) {
        SCOPED_TRACE(file);
        const QRect rect(0, 0, 13, 11);
        TPicture loaded;
        loaded.LoadFromFile(Fixture(file));
        QImage expected = Filled(13, 11, qRgb(255, 0, 255));
        loaded.Draw(expected, rect, 32);

        TPicture opened;
        opened.OpenFile(Fixture(file));
        QImage banded(13, 11, QImage::Format_RGB32);
        BandedRows bands(QSize(13, 11), 3, [&](int top, const PixelBand& band) {
            for (int y = 0; y < band.rows; ++y)
                for (int x = 0; x < 13; ++x)
                    banded.setPixel(x, top + y, band.Row(y)[x]);
        });
        ASSERT_TRUE(opened.Graphic()->DrawRows(bands, rect, 32));
        bands.Finish();
        EXPECT_EQ(banded, expected);
    }
}

} // namespace
