#include "graphics/BmpWriter.h"
#include "TestBytes.h"
#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Halftone.h"
#include "graphics/Picture.h"
#include "graphics/RowTarget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaly;

namespace {

// Top row: red, green, (10, 20, 30); bottom row: white, black, (200, 100, 50).
QImage SixPixels() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(10, 20, 30));
    image.setPixel(0, 1, qRgb(255, 255, 255));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(200, 100, 50));
    return image;
}

Bytes Header(std::uint32_t fileSize, std::uint32_t offset, std::uint16_t bits,
             std::uint32_t imageSize, std::uint32_t colours) {
    Bytes h = {'B', 'M'};
    Put32(h, fileSize);
    Put32(h, 0);
    Put32(h, offset);
    Put32(h, 40);
    Put32(h, 3);
    Put32(h, 2);
    Put16(h, 1);
    Put16(h, bits);
    Put32(h, 0);
    Put32(h, imageSize);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, colours);
    Put32(h, 0);
    return h;
}

Bytes PaletteBytes(int bits) {
    Bytes out;
    for (QRgb c : DisplayPalette(bits))
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                    static_cast<std::uint8_t>(qRed(c)), 0});
    return out;
}

class BmpWriter : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(BmpWriter, WritesTheExactBytesAtEveryDepth) {
    struct Case {
        int bits;
        Bytes header;
        Bytes rows; // bottom row first
    };
    const Case cases[] = {
        {32,
         Header(78, 54, 32, 24, 0),
         {0xff, 0xff, 0xff, 0, 0, 0,    0, 0, 0x32, 0x64, 0xc8, 0,   // white black (200,100,50)
          0,    0,    0xff, 0, 0, 0xff, 0, 0, 0x1e, 0x14, 0x0a, 0}}, // red green (10,20,30)
        {24, Header(78, 54, 24, 24, 0), {0xff, 0xff, 0xff, 0, 0,    0, 0x32, 0x64, 0xc8, 0, 0, 0,
                                         0,    0,    0xff, 0, 0xff, 0, 0x1e, 0x14, 0x0a, 0, 0, 0}},
        // 5-5-5: white 7fff, (200,100,50) 25|12|6 = 6586, red 7c00, green 03e0, 1|2|3 = 0443.
        {16,
         Header(70, 54, 16, 16, 0),
         {0xff, 0x7f, 0, 0, 0x86, 0x65, 0, 0, 0x00, 0x7c, 0xe0, 0x03, 0x43, 0x04, 0, 0}},
        // Cube entries 36r + 6g + b: white 215, (204,102,51) 157, red 180, green 30; the grey
        // 19 of the ramp (entry 218) is nearest to (10, 20, 30).
        {8, Header(1086, 1078, 8, 8, 256), {215, 0, 157, 0, 180, 30, 218, 0}},
        // VGA: white 15, black 0, olive 3 for (200,100,50); red 9, lime 10, black 0.
        {4, Header(126, 118, 4, 8, 16), {0xf0, 0x30, 0, 0, 0x9a, 0x00, 0, 0}},
        {1, Header(70, 62, 1, 8, 2), {0x80, 0, 0, 0, 0x00, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string path = Path("tiny.bmp");
        WriteBitmapFile(path, SixPixels(), c.bits, false);
        Bytes want = c.header;
        if (c.bits <= 8) {
            const Bytes palette = PaletteBytes(c.bits);
            want.insert(want.end(), palette.begin(), palette.end());
        }
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(ReadWholeFile(path), want);
    }
}

TEST(DisplayPalette, HoldsTheDocumentedColours) {
    ASSERT_EQ(DisplayPalette(8).size(), 256u);
    EXPECT_EQ(DisplayPalette(8)[0], qRgb(0, 0, 0));
    EXPECT_EQ(DisplayPalette(8)[36 * 4 + 6 * 2 + 1], qRgb(204, 102, 51));
    EXPECT_EQ(DisplayPalette(8)[215], qRgb(255, 255, 255));
    EXPECT_EQ(DisplayPalette(8)[216], qRgb(6, 6, 6));
    EXPECT_EQ(DisplayPalette(8)[255], qRgb(249, 249, 249));
    ASSERT_EQ(DisplayPalette(4).size(), 16u);
    EXPECT_EQ(DisplayPalette(4)[3], qRgb(128, 128, 0));
    EXPECT_EQ(DisplayPalette(4)[7], qRgb(192, 192, 192));
    EXPECT_EQ(DisplayPalette(4)[8], qRgb(128, 128, 128));
    ASSERT_EQ(DisplayPalette(1).size(), 2u);
}

TEST_F(BmpWriter, PadsRowsTo4Bytes) {
    // 1,366 pixels at 24 bits are 4,098 bytes, stored as 4,100.
    QImage image(1366, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const std::string path = Path("wide.bmp");
    WriteBitmapFile(path, image, 24, false);
    const Bytes bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 54u + 2 * 4100u);
    EXPECT_EQ(Get32(bytes, 2), bytes.size());
    EXPECT_EQ(Get32(bytes, 34), 8200u);
    for (std::size_t row : {0u, 1u}) {
        const std::size_t start = 54 + row * 4100;
        EXPECT_EQ(bytes[start + 4095], 3); // last pixel: B, G, R
        EXPECT_EQ(bytes[start + 4096], 2);
        EXPECT_EQ(bytes[start + 4097], 1);
        EXPECT_EQ(bytes[start + 4098], 0);
        EXPECT_EQ(bytes[start + 4099], 0);
    }
}

TEST_F(BmpWriter, FullHdScreenAt32BitsIs8294454Bytes) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = Path("screen.bmp");
    WriteBitmapFile(path, image, 32, false);
    const Bytes bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), 8294454u);
    EXPECT_EQ(Get32(bytes, 2), 8294454u);
    EXPECT_EQ(Get32(bytes, 34), 7680u * 1080u);
}

TEST_F(BmpWriter, ReadingBackGivesTheSamePixels) {
    // Colours each depth holds exactly: 5-bit steps at 16 bits, palette colours below. Rows
    // wider than the writer's chunks of 64 pixels, and not a multiple of them.
    constexpr int kWidth = 141;
    for (int bits : {32, 24, 16, 8, 4, 1}) {
        SCOPED_TRACE(bits);
        QImage image(kWidth, 5, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int n = x * 7 + y * 31;
                QRgb c = qRgb(n * 37 % 256, n * 91 % 256, n * 13 % 256);
                if (bits == 16)
                    c = qRgb(qRed(c) & 0xf8, qGreen(c) & 0xf8, qBlue(c) & 0xf8);
                if (bits <= 8) {
                    const auto& palette = DisplayPalette(bits);
                    c = palette[static_cast<std::size_t>(n) % palette.size()];
                }
                image.setPixel(x, y, c);
            }
        const std::string path = Path("back.bmp");
        WriteBitmapFile(path, image, bits, true);
        TBitmap bitmap;
        bitmap.LoadFromBytes(ReadWholeFile(path));
        EXPECT_EQ(bitmap.BitsPerPixel(), bits);
        QImage drawn(kWidth, 5, QImage::Format_RGB32);
        bitmap.Draw(drawn, drawn.rect(), 32);
        if (bits == 16) // 5 bits read back as v << 3 | v >> 2
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const QRgb c = drawn.pixel(x, y);
                    drawn.setPixel(x, y, qRgb(qRed(c) & 0xf8, qGreen(c) & 0xf8, qBlue(c) & 0xf8));
                }
        EXPECT_EQ(PixelRows(drawn), PixelRows(image));
    }
}

TEST_F(BmpWriter, HalftoneDithersColoursBetweenPaletteEntries) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 30));
    const std::string path = Path("dither.bmp");
    WriteBitmapFile(path, image, 8, true);
    const Bytes dithered = ReadWholeFile(path);
    WriteBitmapFile(path, image, 8, false);
    const Bytes nearest = ReadWholeFile(path);
    const std::size_t pixels = 1078;
    EXPECT_EQ(std::set<std::uint8_t>(nearest.begin() + pixels, nearest.end()).size(), 1u);
    EXPECT_GE(std::set<std::uint8_t>(dithered.begin() + pixels, dithered.end()).size(), 2u);
    long red = 0;
    for (std::size_t i = pixels; i < dithered.size(); ++i)
        red += qRed(DisplayPalette(8)[dithered[i]]);
    EXPECT_NEAR(static_cast<double>(red) / 256, 120, 4);
}

TEST_F(BmpWriter, FileThatCannotBeCreatedGivesTheReason) {
    const std::string file = Path("plain");
    std::ofstream(file) << "x";
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Path("missing/ozri.bmp"), "No such file or directory"},
        {file + "/ozri.bmp", "Not a directory"},
    };
    for (const Case& c : cases) {
        try {
            WriteBitmapFile(c.path, SixPixels(), 32, false);
            ADD_FAILURE() << c.path;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + c.path + "\". " + c.reason);
        }
    }
}

// Runs `write` under a file size limit of 4096 bytes, which plays a full disk: a write that
// passes it fails instead of killing the process.
template <class Write> void WithFullDisk(Write write) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
}

TEST_F(BmpWriter, FailureLeavesThePreviousFileWholeAndNoTemporary) {
    const std::string path = Path("ozri.bmp");
    WriteBitmapFile(path, SixPixels(), 24, false);
    const Bytes previous = ReadWholeFile(path);

    // Writing stops part-way.
    QImage big(200, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    WithFullDisk([&] {
        try {
            WriteBitmapFile(path, big, 32, false);
            ADD_FAILURE() << "written";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    });
    EXPECT_EQ(ReadWholeFile(path), previous);

    // The target is a folder: the rename fails.
    const std::string folder = Path("folder.bmp");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    EXPECT_THROW(WriteBitmapFile(folder, big, 32, false), EFCreateError);

    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{"ozri.bmp"});
}

// Draws `image` row by row into bands of `bandRows` rows that go straight to a bitmap file.
void WriteInBands(const std::string& path, const QImage& image, int bits, bool halftone,
                  int bandRows) {
    BitmapFileWriter writer(path, image.width(), image.height(), bits, halftone);
    BandedRows bands(image.size(), bandRows,
                     [&writer](int top, const PixelBand& band) { writer.WriteRows(top, band); });
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * sizeof(QRgb);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bands.Row(y), image.constScanLine(y), rowBytes);
    bands.Finish();
    writer.Finish();
}

TEST_F(BmpWriter, BandsWrittenAsTheyFillGiveTheBytesOfTheWholeImage) {
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x * y) % 256));
    for (int bits : {32, 24, 16, 8, 4, 1})
        for (bool halftone : {false, true})
            for (int bandRows : {2, 5, 23, 64}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, bands of " + std::to_string(bandRows) +
                             (halftone ? ", halftone" : ""));
                WriteBitmapFile(Path("whole.bmp"), image, bits, halftone);
                WriteInBands(Path("banded.bmp"), image, bits, halftone, bandRows);
                EXPECT_EQ(ReadWholeFile(Path("banded.bmp")), ReadWholeFile(Path("whole.bmp")));
            }
}

TEST_F(BmpWriter, ABandThatCannotBeWrittenFailsTheWholeFile) {
    const std::string path = Path("ozri.bmp");
    QImage big(200, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    WithFullDisk([&] { EXPECT_THROW(WriteInBands(path, big, 32, false, 8), EWriteError); });
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// The open files of process `pid` that lie in `folder`, with their sizes.
std::map<std::string, off_t> OpenFilesIn(pid_t pid, const std::string& folder) {
    std::map<std::string, off_t> files;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat info {};
        if (!error && target.rfind(folder + "/", 0) == 0 &&
            ::stat(entry.path().c_str(), &info) == 0)
            files[target] = info.st_size;
    }
    return files;
}

// Stops the process where it stands: a write has just passed the file size limit.
void StopHere(int) {
    ::raise(SIGSTOP);
}

TEST_F(BmpWriter, AProcessKilledWhileWritingLeavesNothingBehind) {
    const std::string path = Path("ozri.bmp");
    WriteBitmapFile(path, SixPixels(), 24, false);
    const Bytes previous = ReadWholeFile(path);
    QImage screen(1024, 1024, QImage::Format_RGB32); // 4 MiB of bitmap
    screen.fill(Qt::blue);
    constexpr rlim_t kWrittenWhenStopped = 1 << 20;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stopped once 1 MiB is written, for the test to kill.
        ::alarm(60);
        std::signal(SIGXFSZ, StopHere);
        const struct rlimit limit { kWrittenWhenStopped, kWrittenWhenStopped };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteBitmapFile(path, screen, 32, false);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the write ran to its end";
    // It is stopped in the middle of writing: it holds a file in the folder, 1 MiB long.
    const auto open = OpenFilesIn(child, dir_.path().toStdString());
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.begin()->second, static_cast<off_t>(kWrittenWhenStopped));

    EXPECT_EQ(QDir(dir_.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(" ")
                  .toStdString(),
              "ozri.bmp");
    EXPECT_EQ(ReadWholeFile(path), previous);
}

// The number of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process killed between giving its temporary file a name and renaming it leaves that name
// behind; the next write removes what processes that no longer run left, and nothing else.
TEST_F(BmpWriter, TheNextWriteRemovesWhatAKilledWriteLeftBehind) {
    const std::string path = Path("ozri.bmp");
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    for (const std::string& name :
         {".tmp" + ended + "-0", ".tmp" + ended + "-12", ".tmp" + running + "-0", ".tmp" + ended,
          ".tmp" + ended + "-1x", std::string(".tmpx-0")})
        std::ofstream(path + name) << "a whole bitmap";
    std::filesystem::create_symlink("ozri.bmp", path + ".tmp" + ended + "-3");
    std::ofstream(Path("other.bmp.tmp") + ended + "-0") << "another file's";

    WriteBitmapFile(path, SixPixels(), 24, false);
    const std::set<std::string> expected = {"ozri.bmp",
                                            "ozri.bmp.tmp" + running + "-0",
                                            "ozri.bmp.tmp" + ended,
                                            "ozri.bmp.tmp" + ended + "-1x",
                                            "ozri.bmp.tmpx-0",
                                            "other.bmp.tmp" + ended + "-0"};
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path().toStdString()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, expected);
}

// The data folder may be named with any bytes, UTF-8 or not.
TEST_F(BmpWriter, WritesIntoFoldersWhoseNamesAreNotUtf8) {
    for (const std::string folder : {"\xf0\xd2\xc9\xd7\xc5\xd4", "data \xff\xfe"}) {
        const std::string inside = dir_.path().toStdString() + "/" + folder;
        ASSERT_EQ(::mkdir(inside.c_str(), 0700), 0);
        const std::string path = inside + "/ozri.bmp";
        WriteBitmapFile(path, SixPixels(), 24, false);
        WriteBitmapFile(path, SixPixels(), 32, false);
        EXPECT_EQ(ReadWholeFile(path).size(), 78u);
    }
}

TEST_F(BmpWriter, ReplacesAnExistingFile) {
    const std::string path = Path("ozri.bmp");
    std::ofstream(path) << "an older wallpaper, much longer than the new one will be, "
                           "so that a rewrite in place would leave a tail behind it .......";
    WriteBitmapFile(path, SixPixels(), 32, false);
    EXPECT_EQ(ReadWholeFile(path).size(), 78u);
}

} // namespace
