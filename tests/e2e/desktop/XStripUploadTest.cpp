// Strips of pixels uploaded into a pixmap of a private Xvfb, through shared memory where the
// server offers MIT-SHM and through the connection where it is switched off: the pixmap read
// back holds every pixel, at 24 and 16 bits, over several strips and a last short one.

// Qt's headers before Xlib's, whose macros (Bool, Status, CursorShape) they would trip on.
#include "tests/support/XvfbServer.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include "desktop/wallpaper/XStripUpload.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>

using namespace tessaly;

namespace {

struct UploadCase {
    const char* name;
    int depth;
    bool shm; // the server offers MIT-SHM
};

void PrintTo(const UploadCase& c, std::ostream* out) {
    *out << c.name;
}

class XStripUploadTest : public ::testing::TestWithParam<UploadCase> {};

// A pixel value for (x, y) that the depth holds whole.
unsigned long PixelAt(int x, int y, int depth) {
    const unsigned long value = static_cast<unsigned long>(x * 7 + y * 131);
    return depth == 16 ? value & 0xffff : value & 0xffffff;
}

TEST_P(XStripUploadTest, EveryRowReachesThePixmap) {
    const UploadCase& c = GetParam();
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const XvfbServer server(64, 64, c.depth,
                            c.shm ? QStringList{} : QStringList{"-extension", "MIT-SHM"});
    ASSERT_TRUE(server.Running());
    Display* display = XOpenDisplay(server.Display().toLatin1().constData());
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    // Wide enough that a megabyte's strip is a few rows, so that several strips go up.
    constexpr int kWidth = 30000;
    constexpr int kHeight = 40;
    const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), kWidth, kHeight,
                                        static_cast<unsigned>(depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    {
        XStripUpload upload(display, screen, depth, kWidth);
        ASSERT_NE(upload.Strip(), nullptr);
        EXPECT_EQ(upload.Shared(), c.shm);
        ASSERT_LT(upload.Rows(), kHeight) << "the rows must take more than one strip";
        for (int top = 0; top < kHeight; top += upload.Rows()) {
            const int rows = std::min(upload.Rows(), kHeight - top);
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < kWidth; ++x)
                    XPutPixel(upload.Strip(), x, r, PixelAt(x, top + r, depth));
            upload.Put(pixmap, gc, 0, top, rows);
        }
    }
    XImage* back = XGetImage(display, pixmap, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(back, nullptr);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += XGetPixel(back, x, y) != PixelAt(x, y, depth);
    EXPECT_EQ(wrong, 0);
    XDestroyImage(back);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, XStripUploadTest,
    ::testing::Values(UploadCase{"Shared24", 24, true}, UploadCase{"Shared16", 16, true},
                      UploadCase{"Connection24", 24, false}, UploadCase{"Connection16", 16, false}),
    [](const ::testing::TestParamInfo<UploadCase>& row) { return row.param.name; });

} // namespace
