// The real `tessaly /S` on a private X server at 24, 16 and 8 bits: the wallpaper bitmap, the
// root window, the settings file, a picture that has gone missing, and a bitmap that cannot be
// written.

#include "graphics/Picture.h"
#include "graphics/Stretch.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/RootProperty.h"
#include "tests/support/WindowAssertions.h"

#include <QDate>
#include <QImage>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>

using namespace tessaly;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                      static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

// A 7 × 5 picture of pure colours, so every depth can show each pixel exactly.
QImage SourcePicture() {
    const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0),
                            qRgb(0, 255, 255)};
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixel(x, y, colours[(x + 2 * y) % 7]);
    return image;
}

bool Close(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// What the root window shows, read back from the X server.
class ServerRoot {
public:
    explicit ServerRoot(const QString& display)
        : display_(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~ServerRoot() {
        if (display_)
            XCloseDisplay(display_);
    }

    Pixmap Property(const char* name) const { return RootPixmapProperty(display_, name); }

    QImage Read() const {
        const Window root = DefaultRootWindow(display_);
        XImage* image = XGetImage(display_, root, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        QImage result(kWidth, kHeight, QImage::Format_RGB32);
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        const Colormap colormap = DefaultColormap(display_, DefaultScreen(display_));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                XColor colour{};
                colour.pixel = XGetPixel(image, x, y);
                if (visual->c_class == TrueColor) {
                    result.setPixel(x, y,
                                    qRgb(Channel(colour.pixel, visual->red_mask),
                                         Channel(colour.pixel, visual->green_mask),
                                         Channel(colour.pixel, visual->blue_mask)));
                } else {
                    XQueryColor(display_, colormap, &colour);
                    result.setPixel(x, y,
                                    qRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8));
                }
            }
        XDestroyImage(image);
        return result;
    }

private:
    static int Channel(unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (!(mask >> shift & 1))
            ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    }

    Display* display_;
};

class BackgroundChangeOnX : public ::testing::TestWithParam<int> {
protected:
    BackgroundChangeOnX() : run(kWidth, kHeight, GetParam()) {}

    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        picture = run.WorkDir() + "/pure colours.bmp";
        ASSERT_TRUE(SourcePicture().save(QString::fromStdString(picture), "BMP"));
    }

    // Read by the tests' own reader: the program's is not what is under test here.
    std::optional<std::string> Setting(const std::string& section, const std::string& key) {
        return ReadIniValue(run.SettingsPath(), section, key);
    }

    // Starts the program with its phase marks on standard error.
    bool StartTimed() {
        run.Environment().insert("TESSALY_TIMING", "1");
        run.KeepStandardError();
        return run.Start({"/S"});
    }
    // Whether the finished run started the widget toolkit, as its phase marks tell.
    bool StartedTheToolkit() {
        return run.Process().readAllStandardError().contains(" toolkit started\n");
    }

    ::testing::AssertionResult RunToTheEnd() {
        if (!StartTimed())
            return ::testing::AssertionFailure() << "the program did not start";
        return ProgramEnds(run, 30);
    }

    ProgramOnX run;
    std::string picture;
};

TEST_P(BackgroundChangeOnX, StretchesThePictureOntoTheServerRoot) {
    run.WriteSettings(SettingsForAChangeTo(picture));
    ASSERT_TRUE(RunToTheEnd());

    // The wallpaper bitmap: the screen's size and depth, in the exact file layout.
    const int depth = GetParam();
    const int bits = depth == 24 ? 32 : depth;
    const std::string file = ReadFileBytes(run.DataDir() + "/ozri.bmp");
    const std::size_t row = (kWidth * bits + 31) / 32 * 4;
    const std::size_t table = bits <= 8 ? 4u << bits : 0;
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 6), 0u);
    EXPECT_EQ(U32(file, 10), 54 + table);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(U32(file, 22), static_cast<std::uint32_t>(kHeight));
    EXPECT_EQ(U16(file, 26), 1);
    EXPECT_EQ(U16(file, 28), bits);
    EXPECT_EQ(U32(file, 30), 0u);
    EXPECT_EQ(U32(file, 34), row * kHeight);
    EXPECT_EQ(file.size(), 54 + table + row * kHeight);

    // Its pixels are the whole-pixel stretch of the picture, and the root window shows them.
    const QImage written = QImage::fromData(reinterpret_cast<const uchar*>(file.data()),
                                            static_cast<int>(file.size()), "BMP");
    ASSERT_EQ(written.size(), QSize(kWidth, kHeight));
    const QImage source = SourcePicture();
    const QImage root = ServerRoot(run.Server().Display()).Read();
    const std::vector<int> columns = SampleMap(source.width(), kWidth);
    const std::vector<int> rows = SampleMap(source.height(), kHeight);
    int wrongFile = 0, wrongRoot = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QColor expected = source.pixelColor(columns[x], rows[y]);
            wrongFile += !Close(written.pixelColor(x, y), expected, 8);
            wrongRoot += !Close(root.pixelColor(x, y), expected, 8);
        }
    EXPECT_EQ(wrongFile, 0);
    EXPECT_EQ(wrongRoot, 0);

    const ServerRoot x(run.Server().Display());
    EXPECT_NE(x.Property("_XROOTPMAP_ID"), 0u);
    EXPECT_EQ(x.Property("_XROOTPMAP_ID"), x.Property("ESETROOT_PMAP_ID"));

    EXPECT_EQ(Setting("Last File Path", "0"), picture);
    EXPECT_EQ(Setting("Date Last Change", "0"),
              QDate::currentDate().toString("dd.MM.yyyy").toStdString());
}

// A run that has changed the wallpaper ends without ever mapping a window (no flash of the main
// window, minimized or not), and without starting the widget toolkit at all.
TEST_P(BackgroundChangeOnX, AFinishedRunMapsNoWindow) {
    run.WriteSettings(SettingsForAChangeTo(picture));
    Display* watcher = XOpenDisplay(run.Server().Display().toLocal8Bit().constData());
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    ASSERT_TRUE(RunToTheEnd());
    XSync(watcher, False);
    int maps = 0;
    XEvent event;
    while (XCheckTypedEvent(watcher, MapNotify, &event))
        ++maps;
    XCloseDisplay(watcher);
    EXPECT_EQ(maps, 0);
    EXPECT_EQ(Setting("Last File Path", "0"), picture);
    EXPECT_FALSE(StartedTheToolkit());
}

// The toolkit starts when the box must be shown, in the middle of the run, which then goes on.
TEST_P(BackgroundChangeOnX, AMissingPictureIsReportedAndDropped) {
    const std::string missing = run.WorkDir() + "/gone.jpg";
    run.WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=" + picture + "\n1=" + missing +
                      "\n");
    ASSERT_TRUE(StartTimed());
    const QString box = run.WaitForWindow("^Error$");
    ASSERT_FALSE(box.isEmpty()) << "no error box for the missing picture";
    run.PressReturnIn(box);
    ASSERT_TRUE(ProgramEnds(run, 30));
    EXPECT_EQ(Setting("File Path", "1"), std::nullopt);
    EXPECT_EQ(Setting("File Path", "0"), picture);
    EXPECT_EQ(Setting("Last File Path", "0"), picture);
    EXPECT_TRUE(StartedTheToolkit()) << "the box came from a toolkit started on demand";
}

INSTANTIATE_TEST_SUITE_P(Depths, BackgroundChangeOnX, ::testing::Values(24, 16, 8),
                         [](const auto& row) { return std::to_string(row.param) + "bit"; });

// Failures of the bitmap's writing, reported by the real program, which writes nothing else.
class BackgroundFailureOnX : public BackgroundChangeOnX {
protected:
    // Starts a change of the wallpaper to the picture and waits for the error report.
    void ExpectAReport() {
        const std::string settings = SettingsForAChangeTo(picture);
        run.WriteSettings(settings);
        ASSERT_TRUE(run.Start({"/S"}));
        const QString box = run.WaitForWindow("^Tessaly 1\\.1$");
        EXPECT_FALSE(box.isEmpty()) << "no error report";
        EXPECT_EQ(run.Process().state(), QProcess::Running) << "the program died";
        EXPECT_EQ(ReadFileBytes(run.SettingsPath()), settings);
        EXPECT_EQ(ServerRoot(run.Server().Display()).Property("_XROOTPMAP_ID"), 0u);
    }
};

// Under a file size limit the write fails and is reported, instead of the limit's signal
// killing the program; the previous bitmap stays, and no temporary is left beside it.
TEST_P(BackgroundFailureOnX, AFileSizeLimitIsReported) {
    ASSERT_TRUE(std::filesystem::create_directories(run.DataDir()));
    const std::string previous = "the previous wallpaper";
    std::ofstream(run.DataDir() + "/ozri.bmp", std::ios::binary) << previous;
    run.Process().setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);              // as a login session starts it
        const struct rlimit limit { 65536, 65536 }; // a quarter of the bitmap
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ExpectAReport();
    EXPECT_EQ(ReadFileBytes(run.DataDir() + "/ozri.bmp"), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.DataDir()),
                            std::filesystem::directory_iterator()),
              1);
}

// A data folder that cannot be made, with a file in its way, is reported; nothing is written at
// the root instead (this program may run as root, who could write there).
TEST_P(BackgroundFailureOnX, ADataFolderThatCannotBeMadeIsReported) {
    const bool rootHadABitmap = std::filesystem::exists("/ozri.bmp");
    std::ofstream(run.WorkDir() + "/plain") << "a file";
    run.Environment().insert("XDG_DATA_HOME", QString::fromStdString(run.WorkDir() + "/plain"));
    ExpectAReport();
    if (!rootHadABitmap && std::filesystem::exists("/ozri.bmp")) {
        std::filesystem::remove("/ozri.bmp"); // ours: it was not there before
        ADD_FAILURE() << "/ozri.bmp written";
    }
}

INSTANTIATE_TEST_SUITE_P(Depth, BackgroundFailureOnX, ::testing::Values(24),
                         [](const auto& row) { return std::to_string(row.param) + "bit"; });

} // namespace

namespace {

// Every kind read by its own library, made the wallpaper by the real program: the root window
// shows the pixels that the program's own drawing of the picture gives (the preview's), which
// for the turned pictures are worked out from how the fixture was made.
class KindsOnX : public ::testing::TestWithParam<const char*> {
protected:
    KindsOnX() : run(kWidth, kHeight, 24) {}
    ProgramOnX run;
};

TEST_P(KindsOnX, EachKindBecomesTheWallpaperAsThePreviewDrawsIt) {
    ASSERT_TRUE(run.Ready());
    const std::string picture = std::string(TESSALY_FIXTURES) + "/" + GetParam();
    run.WriteSettings(SettingsForAChangeTo(picture));
    ASSERT_TRUE(run.Start({"/S"}));
    ASSERT_TRUE(ProgramEnds(run, 30));

    TPicture preview;
    preview.LoadFromFile(picture);
    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.fill(Qt::magenta);
    preview.Draw(expected, expected.rect(), 32);
    const QImage root = ServerRoot(run.Server().Display()).Read();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += !Close(root.pixelColor(x, y), expected.pixelColor(x, y), 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadIniValue(run.SettingsPath(), "Last File Path", "0"), picture);
}

class TurnedOnX : public ::testing::Test {
protected:
    TurnedOnX() : run(kWidth, kHeight, 24) {}
    ProgramOnX run;
};

// The corners picture turned by orientation 6 stands upright: its stored bottom-left corner
// (blue) is at the top left of the screen, its stored top-left corner (red) at the top right.
TEST_F(TurnedOnX, ATurnedPhotoStandsUpright) {
    ASSERT_TRUE(run.Ready());
    for (const char* file : {"png/corners-o6.png", "jpeg/orientation/corners-o6.jpg"}) {
        SCOPED_TRACE(file);
        run.WriteSettings(SettingsForAChangeTo(std::string(TESSALY_FIXTURES) + "/" + file));
        ASSERT_TRUE(run.Start({"/S"}));
        ASSERT_TRUE(ProgramEnds(run, 30));
        const QImage root = ServerRoot(run.Server().Display()).Read();
        EXPECT_TRUE(Close(root.pixelColor(0, 0), QColor(0, 0, 255), 8))
            << root.pixelColor(0, 0).name().toStdString();
        EXPECT_TRUE(Close(root.pixelColor(kWidth - 1, 0), QColor(255, 0, 0), 8));
        EXPECT_TRUE(Close(root.pixelColor(0, kHeight - 1), QColor(255, 255, 255), 8));
        EXPECT_TRUE(Close(root.pixelColor(kWidth - 1, kHeight - 1), QColor(0, 255, 0), 8));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, KindsOnX,
    ::testing::Values("png/corners.png", "png/interlaced.png", "jpeg/orientation/corners-o7.jpg",
                      "gif/pattern.gif", "gif/interlaced.gif", "tiff/pattern.tif",
                      "tiff/tiled_orientation6.tif", "webp/pattern.webp", "webp/lossy.webp",
                      "webp/orientation6.webp", "avif/plain.avif", "avif/irot3-imir1.avif",
                      "heif/plain.heic", "heif/orientation7.heic", "jxl/plain.jxl",
                      "jxl/orientation5.jxl", "jxl/lossy.jxl"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        std::string name = row.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
