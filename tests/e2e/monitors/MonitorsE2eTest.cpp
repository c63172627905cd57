// The real program on a private X server whose screen is split into monitors of different sizes
// and positions by RandR (xrandr --setmonitor, the server's own output switched off): the
// wallpaper on every monitor, at the primary monitor's size in the bitmap, and the full-screen
// viewer over the primary monitor alone.

#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRootWidth = 2600;
constexpr int kRootHeight = 1300;

struct Monitor {
    const char* name;
    QRect rect;
};

struct Layout {
    const char* name;
    std::vector<Monitor> monitors; // in the order they are defined
    int primary;                   // the index of the one marked primary; -1 for none
    // The monitor the program and Qt take as the primary one: the marked one, else the first
    // that the server lists.
    int expectedPrimary;
};

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    return out << layout.name;
}

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        // Two side by side, the primary on the right and lower, of another size.
        {"TwoPrimaryRight", {{"LEFT", {0, 0, 1024, 768}}, {"MAIN", {1024, 200, 1280, 1024}}}, 1, 1},
        // Three of different sizes with gaps between them, the primary in the middle and not at
        // the top.
        {"ThreePrimaryInTheMiddle",
         {{"LEFT", {0, 100, 800, 600}},
          {"MAIN", {900, 50, 1152, 864}},
          {"RIGHT", {2100, 700, 480, 360}}},
         1,
         1},
        // A projector mirroring the top-left corner of the primary monitor, and a third monitor
        // of the projector's size beside them: the primary shows its own picture whole.
        {"MirrorOverThePrimary",
         {{"PROJ", {0, 0, 800, 600}}, {"MAIN", {0, 0, 1280, 1024}}, {"SIDE", {1300, 0, 800, 600}}},
         1,
         1},
        // Two mirrors of different sizes over one corner, and a monitor of the smaller one's
        // size below them: the server lists them in this order after the primary one, so the
        // larger mirror is drawn over the smaller one before the third is drawn.
        {"TwoMirrorsAndOneOfTheirSize",
         {{"PROJ", {0, 0, 800, 600}},
          {"TV", {0, 0, 1024, 768}},
          {"BELOW", {0, 700, 800, 600}},
          {"MAIN", {1200, 0, 1152, 864}}},
         3,
         3},
        // A monitor that reaches past the root window is drawn as far as the root goes.
        {"OneReachesPastTheRoot",
         {{"MAIN", {0, 0, 1024, 768}}, {"EDGE", {2000, 900, 800, 600}}},
         0,
         0},
        // None marked: the first monitor the server lists counts as the primary one.
        {"NoneMarked", {{"ONE", {0, 0, 1000, 700}}, {"TWO", {1100, 0, 1200, 900}}}, -1, 0},
    };
    return layouts;
}

// A picture whose pixels all differ, so that a pixel shown from the wrong place is seen.
QImage SourcePicture() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 255 - (x + y) * 3));
    return image;
}

// The root window as shown, read back from a 24-bit server.
QImage ReadRoot(const QString& display) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return {};
    XImage* image = XGetImage(connection, DefaultRootWindow(connection), 0, 0, kRootWidth,
                              kRootHeight, AllPlanes, ZPixmap);
    QImage result(kRootWidth, kRootHeight, QImage::Format_RGB32);
    for (int y = 0; y < kRootHeight; ++y)
        for (int x = 0; x < kRootWidth; ++x)
            result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    XCloseDisplay(connection);
    return result;
}

// The source pixels that destination pixel `d` may show under whole-pixel sampling: the one
// under its left (top) edge or the one under its centre.
std::vector<int> Candidates(int d, int source, int destination) {
    const long long edge = static_cast<long long>(d) * source / destination;
    const long long centre = (2LL * d + 1) * source / (2LL * destination);
    return {static_cast<int>(edge), static_cast<int>(centre)};
}

// Whether the root shows at `at` (in root coordinates, inside `monitor`) the bitmap stretched
// over `monitor`.
bool Shows(const QImage& root, const QImage& bitmap, const QRect& monitor, QPoint at) {
    const QRgb shown = root.pixel(at);
    for (const int sx : Candidates(at.x() - monitor.x(), bitmap.width(), monitor.width()))
        for (const int sy : Candidates(at.y() - monitor.y(), bitmap.height(), monitor.height()))
            if (bitmap.pixel(sx, sy) == shown)
                return true;
    return false;
}

class MonitorsE2eTest : public ::testing::TestWithParam<Layout> {
protected:
    MonitorsE2eTest() : run(kRootWidth, kRootHeight, 24) {}

    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        const Layout& layout = GetParam();
        for (std::size_t i = 0; i < layout.monitors.size(); ++i) {
            const Monitor& m = layout.monitors[i];
            // About 96 dots per inch, for whoever reads the physical size.
            const QString geometry = QString("%1/%2x%3/%4+%5+%6")
                                         .arg(m.rect.width())
                                         .arg(m.rect.width() * 254 / 960)
                                         .arg(m.rect.height())
                                         .arg(m.rect.height() * 254 / 960)
                                         .arg(m.rect.x())
                                         .arg(m.rect.y());
            const QString name =
                (static_cast<int>(i) == layout.primary ? "*" : "") + QString::fromLatin1(m.name);
            ASSERT_EQ(Xrandr({"--setmonitor", name, geometry, "none"}), 0) << m.name;
        }
        // The server's own output would stay a monitor over the whole screen.
        ASSERT_EQ(Xrandr({"--output", "screen", "--off", "--fb",
                          QString("%1x%2").arg(kRootWidth).arg(kRootHeight)}),
                  0);
        const QString listed = XrandrOutput({"--listmonitors"});
        ASSERT_TRUE(listed.startsWith(QString("Monitors: %1\n").arg(layout.monitors.size())))
            << listed.toStdString();
        // The first monitor listed, as the server gives them to the program and to Qt.
        QString first = listed.section('\n', 1, 1).section(' ', 2, 2);
        ASSERT_EQ(first.remove('*').remove('+'), QString::fromLatin1(Primary().name))
            << listed.toStdString();

        pictures = run.WorkDir() + "/pictures";
        std::filesystem::create_directory(pictures);
        picture = pictures + "/distinct.bmp";
        ASSERT_TRUE(SourcePicture().save(QString::fromStdString(picture), "BMP"));
    }

    const Monitor& Primary() const { return GetParam().monitors[GetParam().expectedPrimary]; }

    int Xrandr(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(run.Environment());
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start("xrandr", arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
            return -1;
        output = QString::fromUtf8(tool.readAllStandardOutput());
        return tool.exitCode();
    }
    QString XrandrOutput(const QStringList& arguments) {
        return Xrandr(arguments) == 0 ? output : QString();
    }

    ProgramOnX run;
    std::string pictures;
    std::string picture;
    QString output;
};

// Each monitor shows the bitmap stretched to its own size; the bitmap has the primary monitor's
// size and the primary monitor shows it pixel for pixel, also where another monitor overlaps
// it; no monitor shows black where the root has room for the picture, and what no monitor
// shows is black.
TEST_P(MonitorsE2eTest, EveryMonitorShowsTheWallpaperAtItsOwnSize) {
    run.WriteSettings(SettingsForAChangeTo(picture));
    ASSERT_TRUE(run.Start({"/S"}));
    ASSERT_TRUE(ProgramEnds(run, 30));

    const std::string file = ReadFileBytes(run.DataDir() + "/ozri.bmp");
    const QImage bitmap = QImage::fromData(reinterpret_cast<const uchar*>(file.data()),
                                           static_cast<int>(file.size()), "BMP")
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bitmap.size(), Primary().rect.size());
    const QImage root = ReadRoot(run.Server().Display());
    ASSERT_EQ(root.size(), QSize(kRootWidth, kRootHeight));
    const QRect whole(0, 0, kRootWidth, kRootHeight);

    // The primary monitor: the bitmap exactly.
    const QRect primary = Primary().rect & whole;
    int differ = 0;
    for (int y = primary.top(); y <= primary.bottom(); ++y)
        for (int x = primary.left(); x <= primary.right(); ++x)
            differ +=
                root.pixel(x, y) != bitmap.pixel(x - Primary().rect.x(), y - Primary().rect.y());
    EXPECT_EQ(differ, 0) << "on the primary monitor " << Primary().name;

    // The others, where no other monitor shows: the bitmap at their size.
    for (const Monitor& monitor : GetParam().monitors) {
        if (&monitor == &Primary())
            continue;
        const auto coveredElsewhere = [&](int x, int y) {
            for (const Monitor& another : GetParam().monitors)
                if (&another != &monitor && another.rect.contains(x, y))
                    return true;
            return false;
        };
        const QRect shown = monitor.rect & whole;
        int wrong = 0, checked = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x) {
                if (coveredElsewhere(x, y))
                    continue;
                ++checked;
                wrong += !Shows(root, bitmap, monitor.rect, {x, y});
            }
        bool mirror = false; // wholly inside another monitor, so nothing of its own is seen
        for (const Monitor& another : GetParam().monitors)
            mirror = mirror || (&another != &monitor && another.rect.contains(monitor.rect));
        EXPECT_TRUE(mirror || checked > 0) << monitor.name;
        EXPECT_EQ(wrong, 0) << "on " << monitor.name << ", of " << checked;
    }

    // Black where no monitor shows.
    int lit = 0, dark = 0;
    for (int y = 0; y < kRootHeight; y += 3)
        for (int x = 0; x < kRootWidth; x += 3) {
            bool onAMonitor = false;
            for (const Monitor& monitor : GetParam().monitors)
                onAMonitor = onAMonitor || monitor.rect.contains(x, y);
            if (!onAMonitor) {
                ++dark;
                lit += root.pixel(x, y) != qRgb(0, 0, 0);
            }
        }
    EXPECT_GT(dark, 0);
    EXPECT_EQ(lit, 0);
}

// Where a picture of `picture` goes on a monitor of `area` by each placement: fill scales it by
// the larger of the two ratios of the sides, fit by the smaller, centre not at all; each side
// rounded to the nearest pixel and the result centred, rounded left and up.
QRect Placed(QSize picture, QSize area, int mode) {
    const double wide = static_cast<double>(area.width()) / picture.width();
    const double high = static_cast<double>(area.height()) / picture.height();
    const double scale = mode == 1 ? std::max(wide, high) : mode == 2 ? std::min(wide, high) : 1;
    const int width = mode == 3       ? picture.width()
                      : scale == wide ? area.width()
                                      : static_cast<int>(std::floor(picture.width() * scale + 0.5));
    const int height = mode == 3 ? picture.height()
                       : scale == high
                           ? area.height()
                           : static_cast<int>(std::floor(picture.height() * scale + 0.5));
    return {static_cast<int>(std::floor((area.width() - width) / 2.0)),
            static_cast<int>(std::floor((area.height() - height) / 2.0)), width, height};
}

// In fill, fit and centre, every monitor shows the picture placed at its own shape (not the
// primary's bitmap stretched), the window colour around it; each other size of monitor has its
// own bitmap beside ozri.bmp.
TEST_P(MonitorsE2eTest, EveryMonitorShowsThePicturePlacedAtItsOwnShape) {
    for (const Monitor& a : GetParam().monitors)
        for (const Monitor& b : GetParam().monitors)
            if (&a != &b && a.rect.intersects(b.rect))
                GTEST_SKIP() << "monitors overlap: which one shows is the stretch test's";
    const QImage source = SourcePicture();
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE("placement " + std::to_string(mode));
        run.WriteSettings(SettingsForAChangeTo(picture) +
                          "[Placement]\nMode=" + std::to_string(mode) + "\n");
        ASSERT_TRUE(run.Start({"/S"}));
        ASSERT_TRUE(ProgramEnds(run, 30));
        const QImage root = ReadRoot(run.Server().Display());
        const QRect whole(0, 0, kRootWidth, kRootHeight);
        std::optional<QRgb> window; // the colour around the picture, the same everywhere
        for (const Monitor& monitor : GetParam().monitors) {
            const QRect placed =
                Placed(source.size(), monitor.rect.size(), mode).translated(monitor.rect.topLeft());
            const QRect shown = monitor.rect & whole;
            int wrong = 0;
            for (int y = shown.top(); y <= shown.bottom(); ++y)
                for (int x = shown.left(); x <= shown.right(); ++x) {
                    const QRgb pixel = root.pixel(x, y);
                    if (!placed.contains(x, y)) {
                        if (!window)
                            window = pixel;
                        wrong += pixel != *window;
                        continue;
                    }
                    const int sx = static_cast<int>((2LL * (x - placed.x()) + 1) * source.width() /
                                                    (2LL * placed.width()));
                    const int sy = static_cast<int>((2LL * (y - placed.y()) + 1) * source.height() /
                                                    (2LL * placed.height()));
                    wrong += pixel != source.pixel(sx, sy);
                }
            EXPECT_EQ(wrong, 0) << "on " << monitor.name;
            if (monitor.rect.size() != Primary().rect.size()) {
                EXPECT_TRUE(std::filesystem::exists(run.DataDir() + "/ozri-" +
                                                    std::to_string(monitor.rect.width()) + "x" +
                                                    std::to_string(monitor.rect.height()) + ".bmp"))
                    << monitor.name;
            }
        }
        if (window) {
            EXPECT_NE(*window, qRgb(0, 0, 0)) << "the window colour, not the root's black";
        }
    }
}

// The full-screen viewer covers the primary monitor's rectangle exactly, wherever the main
// window is.
TEST_P(MonitorsE2eTest, TheViewerCoversThePrimaryMonitor) {
    run.WriteSettings("[system]\npath=" + pictures + "\n");
    ASSERT_TRUE(run.Start({}));
    const QString window = run.WaitForMainWindow();
    ASSERT_FALSE(window.isEmpty()) << "no main window";
    // On another monitor than the primary one.
    const Monitor& other = GetParam().monitors[GetParam().expectedPrimary == 0 ? 1 : 0];
    run.Xdotool({"windowmove", "--sync", window, QString::number(other.rect.x() + 10),
                 QString::number(other.rect.y() + 10)});
    ASSERT_TRUE(other.rect.contains(run.Geometry(window).topLeft()));

    // The picture, the only entry of the file list, then the preview.
    run.Xdotool({"mousemove", "--window", window, "174", "10", "click", "1"});
    for (int i = 0; i < 100 && !run.Xdotool({"getwindowname", window}).startsWith('/'); ++i)
        QThread::msleep(100);
    run.Xdotool({"mousemove", "--window", window, "370", "82", "click", "1"});

    const QString viewer = WaitForWindowAt(run, Primary().rect, window);
    ASSERT_FALSE(viewer.isEmpty()) << "no window over the primary monitor";

    // A left click closes it, and the program ends with its exit button.
    run.Xdotool({"mousemove", "--window", viewer, "20", "20", "click", "1"});
    run.Xdotool({"mousemove", "--window", window, "372", "347", "click", "1"});
    EXPECT_TRUE(run.Process().waitForFinished(10000));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MonitorsE2eTest, ::testing::ValuesIn(Layouts()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
