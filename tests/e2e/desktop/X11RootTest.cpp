#include "desktop/Desktop.h"
#include "desktop/wallpaper/X11RootWallpaper.h"
#include "tests/e2e/desktop/TestBitmap.h"
#include "tests/support/RootProperty.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace tessaly;

namespace {

constexpr int kWidth = 72, kHeight = 40;

int BitmapBitsOfDepth(int depth) {
    return depth >= 24 ? 32 : depth >= 15 ? 16 : 8;
}

// A picture with a different colour in nearly every pixel; at 8 bits a colour table of 180
// entries laid out in small blocks.
QImage Picture(int seed, int depth) {
    if (depth == 8) {
        QImage picture(kWidth, kHeight, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 180; ++i)
            table << qRgb((i * 37 + seed * 50) % 256, (i * 11) % 256, (255 - i + seed * 90) % 256);
        picture.setColorTable(table);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, static_cast<uint>((x / 3 + (y / 3) * 24 + seed) % 180));
        return picture;
    }
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.setPixel(x, y,
                             qRgb(x * 255 / kWidth, y * 255 / kHeight, (x ^ y) * 3 + seed * 60));
    return picture;
}

int ErrorCode = 0;
int RecordError(Display*, XErrorEvent* event) {
    ErrorCode = event->error_code;
    return 0;
}

class X11RootTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        server_ = std::make_unique<XvfbServer>(kWidth, kHeight, GetParam());
        ASSERT_TRUE(server_->Running()) << "Xvfb did not start at depth " << GetParam();
        setenv("DISPLAY", server_->Display().toLocal8Bit().constData(), 1);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(DefaultDepth(display_, DefaultScreen(display_)), GetParam());
        XSetErrorHandler(&RecordError);
        // A folder whose name has blanks, both quotes, a backslash and letters beyond ASCII.
        folder_ = dir_.path() + "/my 'wall' \"papers\" back\\slash Ünïcødé";
        ASSERT_TRUE(QDir().mkpath(folder_));
    }
    void TearDown() override {
        if (display_)
            XCloseDisplay(display_);
    }

    std::string WriteBitmap(const QImage& picture, const QString& name) {
        const QString path = folder_ + "/" + name;
        EXPECT_TRUE(WriteTestBitmap(path, picture, BitmapBitsOfDepth(GetParam())));
        return QFile::encodeName(path).toStdString();
    }

    Pixmap Property(const char* name) { return RootPixmapProperty(display_, name); }

    // Whether the pixmap exists on the server. Asked from inside the backend's work too, so the
    // error that a freed pixmap gives is caught here and not by the backend's own handler.
    bool Alive(Pixmap pixmap) {
        if (pixmap == 0)
            return false;
        XSync(display_, False);
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(&RecordError);
        ErrorCode = 0;
        Window rootReturn = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        const Status answered =
            XGetGeometry(display_, pixmap, &rootReturn, &x, &y, &width, &height, &border, &depth);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return answered != 0 && ErrorCode == 0;
    }

    // The drawable's pixels as colours, read through the visual's masks or the colormap.
    std::vector<QRgb> Read(Drawable drawable) {
        XImage* image = XGetImage(display_, drawable, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        std::vector<QRgb> out;
        if (!image)
            return out;
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        std::vector<XColor> cells;
        if (visual->c_class != TrueColor) {
            cells.resize(static_cast<size_t>(visual->map_entries));
            for (size_t i = 0; i < cells.size(); ++i)
                cells[i].pixel = i;
            XQueryColors(display_, DefaultColormap(display_, screen), cells.data(),
                         static_cast<int>(cells.size()));
        }
        auto channel = [](unsigned long pixel, unsigned long mask) {
            const unsigned long max = mask >> std::countr_zero(mask);
            return static_cast<int>(((pixel & mask) >> std::countr_zero(mask)) * 255 / max);
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                if (cells.empty())
                    out.push_back(qRgb(channel(pixel, visual->red_mask),
                                       channel(pixel, visual->green_mask),
                                       channel(pixel, visual->blue_mask)));
                else
                    out.push_back(qRgb(cells[pixel].red >> 8, cells[pixel].green >> 8,
                                       cells[pixel].blue >> 8));
            }
        XDestroyImage(image);
        return out;
    }

    // Compares what the screen shows with the picture, allowing for the fewer bits of a 16-bit
    // visual.
    void ExpectShows(Drawable drawable, const QImage& picture) {
        const std::vector<QRgb> shown = Read(drawable);
        ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
        const int tolerance = GetParam() == 16 ? 8 : GetParam() == 8 ? 1 : 0;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb want = picture.pixel(x, y), got = shown[y * kWidth + x];
                if (std::abs(qRed(want) - qRed(got)) > tolerance ||
                    std::abs(qGreen(want) - qGreen(got)) > tolerance ||
                    std::abs(qBlue(want) - qBlue(got)) > tolerance) {
                    if (++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": want " << std::hex << want
                                      << " got " << got;
                }
            }
        EXPECT_EQ(wrong, 0);
    }

    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<XvfbServer> server_;
    Display* display_ = nullptr;
};

TEST_P(X11RootTest, ShowsTheBitmapOnTheRootAndPublishesItsPixmap) {
    const QImage picture = Picture(1, GetParam());
    const std::string path = WriteBitmap(picture, "ozri.bmp");
    X11RootWallpaper backend;
    ASSERT_TRUE(backend.Set(path));

    const Pixmap root = Property("_XROOTPMAP_ID");
    EXPECT_NE(root, 0u);
    EXPECT_EQ(Property("ESETROOT_PMAP_ID"), root);
    ExpectShows(DefaultRootWindow(display_), picture);
    ExpectShows(root, picture); // kept after our connection closed
}

// Rows handed on as they are drawn are what the monitor shows: rows of another picture than the
// file's show, so the file was not read back for them. A server that does not take the bitmap's
// pixels as they are (16 and 8 bits) takes no rows and shows the file; so does a backend handed
// only some of the rows.
TEST_P(X11RootTest, RowsHandedOnAsTheyAreDrawnAreShownInPlaceOfTheFilesRows) {
    const QImage file = Picture(1, GetParam());
    const QImage drawn = Picture(2, 24).convertToFormat(QImage::Format_RGB32);
    const std::string path = WriteBitmap(file, "ozri.bmp");
    const auto pixels = reinterpret_cast<const std::uint32_t*>(drawn.constBits());
    const std::size_t stride = static_cast<std::size_t>(drawn.bytesPerLine()) / 4;
    const int bits = BitmapBitsOfDepth(GetParam());

    X11RootWallpaper backend;
    const bool takes = backend.BeginRows(QSize(kWidth, kHeight), bits);
    EXPECT_EQ(takes, GetParam() == 24);
    for (int top = 0; takes && top < kHeight; top += 16)
        backend.RowsDrawn(top, pixels + static_cast<std::size_t>(top) * stride,
                          std::min(16, kHeight - top), stride);
    ASSERT_TRUE(backend.Set(path));
    ExpectShows(DefaultRootWindow(display_), takes ? drawn : file);

    X11RootWallpaper halfway;
    if (halfway.BeginRows(QSize(kWidth, kHeight), bits))
        halfway.RowsDrawn(0, pixels, kHeight / 2, stride);
    ASSERT_TRUE(halfway.Set(path));
    ExpectShows(DefaultRootWindow(display_), file);
    EXPECT_NE(Property("_XROOTPMAP_ID"), 0u);
}

TEST_P(X11RootTest, ASecondWallpaperReplacesAndFreesTheFirstPixmap) {
    X11RootWallpaper backend;
    ASSERT_TRUE(backend.Set(WriteBitmap(Picture(1, GetParam()), "first.bmp")));
    const Pixmap first = Property("_XROOTPMAP_ID");
    const QImage second = Picture(2, GetParam());
    ASSERT_TRUE(backend.Set(WriteBitmap(second, "ozri.bmp")));
    const Pixmap current = Property("_XROOTPMAP_ID");

    EXPECT_NE(current, first);
    EXPECT_EQ(Property("ESETROOT_PMAP_ID"), current);
    ExpectShows(DefaultRootWindow(display_), second);
    Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ErrorCode = 0;
    XGetGeometry(display_, first, &rootReturn, &x, &y, &width, &height, &border, &depth);
    XSync(display_, False);
    EXPECT_EQ(ErrorCode, BadDrawable) << "the first pixmap is still alive";
}

// The new wallpaper is shown and named before the previous one is freed: at every step the
// names point at a pixmap that exists, and a failure at any step leaves the previous wallpaper
// shown and named. On a bare root window a failure leaves no name behind.
TEST_P(X11RootTest, AFailureOnTheWayLeavesTheNamesOnALivePixmap) {
    using Step = X11RootWallpaper::Step;
    const std::string second = WriteBitmap(Picture(2, GetParam()), "ozri.bmp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(X11RootWallpaper([](Step step) { return step != Step::Published; }).Set(second));
    EXPECT_EQ(Property("_XROOTPMAP_ID"), 0u);
    EXPECT_EQ(Property("ESETROOT_PMAP_ID"), 0u);

    const QImage first = Picture(1, GetParam());
    ASSERT_TRUE(X11RootWallpaper().Set(WriteBitmap(first, "first.bmp")));
    const Pixmap previous = Property("_XROOTPMAP_ID");
    ASSERT_TRUE(Alive(previous));
    for (const Step failing : {Step::Drawn, Step::Published}) {
        std::vector<Step> steps;
        X11RootWallpaper backend([&](Step step) {
            steps.push_back(step);
            const Pixmap named = Property("_XROOTPMAP_ID");
            EXPECT_TRUE(Alive(named)) << "step " << static_cast<int>(step);
            EXPECT_EQ(Property("ESETROOT_PMAP_ID"), named);
            EXPECT_TRUE(Alive(previous)) << "freed before step " << static_cast<int>(step);
            return step != failing;
        });
        EXPECT_FALSE(backend.Set(second));
        EXPECT_EQ(steps.back(), failing);
        EXPECT_EQ(Property("_XROOTPMAP_ID"), previous);
        EXPECT_EQ(Property("ESETROOT_PMAP_ID"), previous);
        EXPECT_TRUE(Alive(previous));
        ExpectShows(DefaultRootWindow(display_), first);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("stopped before"), std::string::npos) << messages;

    std::vector<Step> steps;
    X11RootWallpaper backend([&](Step step) {
        steps.push_back(step);
        EXPECT_TRUE(Alive(previous)) << "freed before step " << static_cast<int>(step);
        return true;
    });
    ASSERT_TRUE(backend.Set(second));
    EXPECT_EQ(steps, (std::vector<Step>{Step::Drawn, Step::Published}));
    EXPECT_FALSE(Alive(previous));
    EXPECT_TRUE(Alive(Property("_XROOTPMAP_ID")));
    ExpectShows(DefaultRootWindow(display_), Picture(2, GetParam()));
}

// True-colour screens only: an 8-bit screen dithers a true-colour bitmap.
class X11TrueColourTest : public X11RootTest {};

TEST_P(X11TrueColourTest, ShowsA24BitBitmapTheSame) {
    const QImage picture = Picture(4, GetParam());
    const QString path = folder_ + "/ozri.bmp";
    ASSERT_TRUE(picture.save(path, "BMP")); // Qt writes true colour as 24 bits per pixel
    ASSERT_TRUE(X11RootWallpaper().Set(QFile::encodeName(path).toStdString()));
    ExpectShows(DefaultRootWindow(display_), picture);
}

TEST_P(X11RootTest, StretchesABitmapOfAnotherSizeByWholePixels) {
    QImage half = Picture(3, GetParam()).copy(0, 0, kWidth / 2, kHeight / 2);
    X11RootWallpaper backend;
    ASSERT_TRUE(backend.Set(WriteBitmap(half, "ozri.bmp")));
    QImage doubled(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            doubled.setPixel(x, y, half.pixel(x / 2, y / 2));
    ExpectShows(DefaultRootWindow(display_), doubled);
}

TEST_P(X11RootTest, ScreenServicesReportTheServersScreen) {
    auto desktop = NewSystemDesktop();
    EXPECT_EQ(desktop->ScreenSize(), QSize(kWidth, kHeight));
    EXPECT_EQ(desktop->ScreenBitsPerPixel(), BitmapBitsOfDepth(GetParam()));
}

TEST_P(X11RootTest, RefusesWhatItCannotShow) {
    X11RootWallpaper backend;
    const QString notAPicture = folder_ + "/ozri.bmp";
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM not really");
    file.close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.Set(QFile::encodeName(notAPicture).toStdString()));
    EXPECT_FALSE(backend.Set(QFile::encodeName(folder_ + "/missing.bmp").toStdString()));
    setenv("DISPLAY", ":9999", 1); // no server there
    EXPECT_FALSE(backend.Set(WriteBitmap(Picture(1, GetParam()), "good.bmp")));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("cannot be read"), std::string::npos) << messages;
    EXPECT_NE(messages.find("no X display"), std::string::npos) << messages;
    EXPECT_EQ(Property("_XROOTPMAP_ID"), 0u);
}

std::string DepthName(const testing::TestParamInfo<int>& info) {
    return "depth" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Depths, X11RootTest, testing::Values(24, 16, 8), DepthName);
INSTANTIATE_TEST_SUITE_P(Depths, X11TrueColourTest, testing::Values(24, 16), DepthName);

} // namespace
