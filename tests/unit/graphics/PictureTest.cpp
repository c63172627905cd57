#include "graphics/Picture.h"
#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Icon.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sys/stat.h>

namespace {

const std::string kBmp = std::string(TESSALY_FIXTURES) + "/bmp/";

TEST(Picture, KindComesFromTheExtension) {
    struct TCase {
        const char* path;
        bool (*is)(TGraphic*);
    };
    auto bitmap = [](TGraphic* g) { return dynamic_cast<TBitmap*>(g) != nullptr; };
    auto metafile = [](TGraphic* g) { return dynamic_cast<TMetafile*>(g) != nullptr; };
    auto icon = [](TGraphic* g) { return dynamic_cast<TIcon*>(g) != nullptr; };
    auto jpeg = [](TGraphic* g) { return dynamic_cast<TJPEGImage*>(g) != nullptr; };
    const TCase cases[] = {
        {"/a/b.bmp", bitmap},  {"/a/B.BMP", bitmap},
        {"x.tar.Bmp", bitmap}, {"/a.jpg/b.wmf", metafile},
        {"b.EMF", metafile},   {"c.ico", icon},
        {"d.jpg", jpeg},       {"d.JPEG", jpeg},
    };
    for (const TCase& c : cases)
        EXPECT_TRUE(c.is(NewGraphicFor(c.path).get())) << c.path;
}

TEST(Picture, UnknownExtensionsAreInvalidGraphics) {
    struct TCase {
        const char* path;
        const char* message;
    };
    const TCase cases[] = {
        {"/a/b.png", "Unknown picture file extension (.png)"},
        {"/a/b.Gif", "Unknown picture file extension (.Gif)"},
        {"/a.bmp/readme", "Unknown picture file extension (.)"},
        {"/a/b.bmp.", "Unknown picture file extension (.)"},
    };
    for (const TCase& c : cases) {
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

TEST(Picture, NamedPipeWithoutWriterReadsAsEmptyWithoutWaiting) {
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("pipe.bmp").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    TPicture picture;
    picture.LoadFromFile(pipe);
    EXPECT_EQ(picture.Width(), 0);
}

} // namespace
