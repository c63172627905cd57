#include "graphics/Picture.h"
#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Icon.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly;

namespace {

const std::string kBmp = std::string(TESSALY_FIXTURES) + "/bmp/";

TEST(Picture, KindComesFromTheExtension) {
    struct Case {
        const char* path;
        bool (*is)(TGraphic*);
    };
    auto bitmap = [](TGraphic* g) { return dynamic_cast<TBitmap*>(g) != nullptr; };
    auto metafile = [](TGraphic* g) { return dynamic_cast<TMetafile*>(g) != nullptr; };
    auto icon = [](TGraphic* g) { return dynamic_cast<TIcon*>(g) != nullptr; };
    auto jpeg = [](TGraphic* g) { return dynamic_cast<TJPEGImage*>(g) != nullptr; };
    const Case cases[] = {
        {"/a/b.bmp", bitmap},  {"/a/B.BMP", bitmap},
        {"x.tar.Bmp", bitmap}, {"/a.jpg/b.wmf", metafile},
        {"b.EMF", metafile},   {"c.ico", icon},
        {"d.jpg", jpeg},       {"d.JPEG", jpeg},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.is(NewGraphicFor(c.path).get())) << c.path;
}

TEST(Picture, UnknownExtensionsAreInvalidGraphics) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"/a/b.pcx", "Unknown picture file extension (.pcx)"},
        {"/a/b.Tga", "Unknown picture file extension (.Tga)"},
        {"/a.bmp/readme", "Unknown picture file extension (.)"},
        {"/a/b.bmp.", "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases) {
        try {
            NewGraphicFor(c.path);
            ADD_FAILURE() << c.path;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Picture, MissingFileIsAnOpenError) {
    TPicture picture;
    const std::string path = "/nonexistent-folder/picture.bmp";
    try {
        picture.LoadFromFile(path);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". No such file or directory");
    }
}

TEST(Picture, FailedLoadKeepsThePreviousPicture) {
    QTemporaryDir dir;
    const std::string broken = dir.filePath("broken.bmp").toStdString();
    std::ofstream(broken) << "BMnot a bitmap at all, but long enough for the headers..........";
    const std::string cut = dir.filePath("cut.bmp").toStdString();
    std::ofstream(cut) << "BM1234";

    TPicture picture;
    picture.LoadFromFile(kBmp + "valid/pal8.bmp");
    EXPECT_EQ(picture.Width(), 127);
    EXPECT_THROW(picture.LoadFromFile(broken), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(cut), EReadError);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath("none.bmp").toStdString()), EFOpenError);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath("x.txt").toStdString()), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 127);
    EXPECT_EQ(picture.Height(), 64);
}

TEST(Picture, EmptyBitmapFileLoadsAndDrawsNothing) {
    QTemporaryDir dir;
    const std::string empty = dir.filePath("empty.bmp").toStdString();
    std::ofstream{empty};
    TPicture picture;
    picture.LoadFromFile(empty);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    QImage target(3, 3, QImage::Format_RGB32);
    target.fill(Qt::green);
    picture.Draw(target, target.rect(), 32);
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 255, 0));
}

// Named pipes and devices are refused when opened: a pipe held open by another program would
// block the read for ever, a device such as /dev/zero would be read to the size limit.
TEST(Picture, OnlyARegularFileOpens) {
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("pipe.bmp").toStdString();
    const std::string heldPipe = dir.filePath("held pipe.bmp").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(heldPipe.c_str(), 0600), 0);
    // Another program holds it open without writing.
    const int writer = ::open(heldPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string device = dir.filePath("zero.jpg").toStdString();
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    const std::string folder = dir.filePath("folder.ico").toStdString();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {pipe, "Not a regular file but a named pipe"},
        {heldPipe, "Not a regular file but a named pipe"},
        {device, "Not a regular file but a device"},
        {folder, "Is a directory"},
    };

    // Run aside, so that a read that blocks fails the test instead of hanging it.
    auto loads = std::async(std::launch::async, [&] {
        std::vector<std::string> messages;
        for (const bool opened : {false, true})
            for (const Case& c : cases) {
                TPicture picture;
                try {
                    opened ? picture.OpenFile(c.path) : picture.LoadFromFile(c.path);
                    messages.push_back("loaded");
                } catch (const EFOpenError& e) {
                    messages.push_back(e.Message());
                } catch (const Exception& e) {
                    messages.push_back("not an open error: " + e.Message());
                }
            }
        return messages;
    });
    if (loads.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "opening or reading blocked";
        for (const std::string& path : {pipe, heldPipe}) // a writer that comes and goes ends both
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    ::close(writer);
    const std::vector<std::string> messages = loads.get();
    ASSERT_EQ(messages.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        EXPECT_EQ(messages[i], "Cannot open file \"" + c.path + "\". " + c.reason);
    }
}

// A file longer than any picture is not a valid picture, refused by its size alone: a sparse
// file costs no disk, and reading it would cost a gigabyte of memory.
TEST(Picture, FileOverTheSizeLimitIsAnInvalidGraphic) {
    QTemporaryDir dir;
    const std::string huge = dir.filePath("huge.bmp").toStdString();
    const std::string size = std::to_string(kMaxPictureFileSize + 1);
    { std::ofstream(huge) << "BM"; }
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxPictureFileSize + 1)), 0);

    for (const bool opened : {false, true}) {
        TPicture picture;
        picture.LoadFromFile(kBmp + "valid/pal8.bmp");
        try {
            opened ? picture.OpenFile(huge) : picture.LoadFromFile(huge);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Picture file \"" + huge + "\" is too large (" + size +
                                       " bytes; the limit is 1074790400)");
        }
        EXPECT_EQ(picture.Width(), 127);
    }
}

// What a picture draws, into a 97 × 61 image for a display of `bits` bits per pixel, and the
// failure it reports while drawing, if any.
std::pair<QImage, std::string> Drawing(const TPicture& picture, int bits) {
    QImage image(97, 61, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    try {
        picture.Draw(image, image.rect(), bits);
    } catch (const Exception& e) {
        return {image, e.Message()};
    }
    return {image, ""};
}

// A picture opened to be drawn once reads its pixels from the file (large uncompressed bitmaps
// and JPEGs) or reads the file whole (the rest), and draws exactly what the loaded one draws.
TEST(Picture, AnOpenedFileDrawsWhatTheLoadedOneDraws) {
    QTemporaryDir dir;
    const std::string jpeg = std::string(TESSALY_FIXTURES) + "/jpeg/";
    QImage big(700, 500, QImage::Format_RGB32); // larger than the start read of a bitmap
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    const std::string bmp24 = dir.filePath("big24.bmp").toStdString();
    ASSERT_TRUE(big.save(QString::fromStdString(bmp24), "BMP"));
    const std::string bmp8 = dir.filePath("big8.bmp").toStdString();
    ASSERT_TRUE(big.convertToFormat(QImage::Format_Indexed8).save(QString::fromStdString(bmp8)));
    const std::string cut = dir.filePath("cut.bmp").toStdString();
    const std::string bytes = ReadFileBytes(bmp24);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);

    for (const std::string& path :
         {bmp24, bmp8, cut, kBmp + "valid/pal8rle.bmp", kBmp + "valid/pal8topdown.bmp",
          jpeg + "baseline_420.jpg", jpeg + "cmyk_adobe.jpg", jpeg + "grey.jpg",
          jpeg + "huge_truncated.jpg"})
        for (int bits : {32, 8}) {
            SCOPED_TRACE(path + " at " + std::to_string(bits) + " bits");
            TPicture loaded, opened;
            loaded.LoadFromFile(path);
            opened.OpenFile(path);
            EXPECT_EQ(Drawing(opened, bits), Drawing(loaded, bits));
        }
}

// The open file is read when the picture is drawn: a file cut short meanwhile draws as far as
// it goes, as a file cut short before would.
TEST(Picture, AJpegCutShortAfterOpeningDrawsWhatIsLeft) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("cut.jpg").toStdString();
    const std::string bytes =
        ReadFileBytes(std::string(TESSALY_FIXTURES) + "/jpeg/baseline_420.jpg");
    std::ofstream(path, std::ios::binary) << bytes;

    TPicture opened;
    opened.OpenFile(path);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
    TPicture loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Drawing(opened, 32), Drawing(loaded, 32));
}

} // namespace
