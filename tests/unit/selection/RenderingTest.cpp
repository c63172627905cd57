// The rendering of the change at login, without any widget: a picture made the wallpaper bitmap
// of the screen's size and depth in the data folder and handed to the desktop, and failures
// that leave nothing behind.

#include "change/FIS.h"
#include "errors/Exception.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <string>

using namespace tessaly;

namespace {

// A fake desktop whose screen has the size and depth a test gives it.
class ScreenDesktop : public FakeDesktop {
public:
    QSize ScreenSize() override { return screen; }
    QSize screen{1024, 768};
};

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

class Rendering : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        desktop.systemDirectory = Path("data");
        std::filesystem::create_directory(desktop.systemDirectory);
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        ASSERT_TRUE(picture.save(QString::fromStdString(Path("green.bmp")), "BMP"));
    }

    std::string Path(const std::string& name) const {
        return work.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Bitmap() const { return desktop.systemDirectory + "/ozri.bmp"; }
    // No toolkit is there to start: a picture that needs one fails the test.
    void Make(const std::string& picture, Placement placement = Placement::Stretch) {
        MakeWallpaper(picture, placement, desktop,
                      [] { ADD_FAILURE() << "the toolkit was asked for"; });
    }
    bool DataFolderIsEmpty() const { return std::filesystem::is_empty(desktop.systemDirectory); }

    QTemporaryDir work;
    ScreenDesktop desktop;
};

struct Screen {
    int width;
    int height;
    int bitsPerPixel;
};

TEST_F(Rendering, TheBitmapHasTheScreensSizeAndDepthAndBecomesTheWallpaper) {
    const Screen screens[] = {{1024, 768, 32}, {640, 480, 16}, {333, 201, 8}, {17, 5, 4}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + "@" +
                     std::to_string(s.bitsPerPixel));
        desktop.screen = QSize(s.width, s.height);
        desktop.bitsPerPixel = s.bitsPerPixel;
        desktop.wallpapers.clear();
        Make(Path("green.bmp"));

        EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{Bitmap()});
        const std::string bytes = ReadFileBytes(Bitmap());
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(LittleEndian(bytes, 18, 4), static_cast<std::uint32_t>(s.width));
        EXPECT_EQ(LittleEndian(bytes, 22, 4), static_cast<std::uint32_t>(s.height));
        EXPECT_EQ(LittleEndian(bytes, 28, 2), static_cast<std::uint32_t>(s.bitsPerPixel));
        EXPECT_EQ(LittleEndian(bytes, 2, 4), bytes.size()) << "the file's size in its header";
        const QImage written(QString::fromStdString(Bitmap()));
        ASSERT_EQ(written.size(), QSize(s.width, s.height));
        if (s.bitsPerPixel == 32) {
            EXPECT_EQ(written.pixelColor(0, 0), QColor(10, 200, 30));
            EXPECT_EQ(written.pixelColor(s.width - 1, s.height - 1), QColor(10, 200, 30));
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(desktop.systemDirectory),
                                std::filesystem::directory_iterator()),
                  1)
            << "only the bitmap is left in the data folder";
    }
}

// A picture that cannot be opened or decoded fails before the desktop is asked, and leaves no
// bitmap, whole or in part, in the data folder.
TEST_F(Rendering, APictureThatFailsLeavesNoFileAndTheDesktopUntouched) {
    struct Case {
        std::string picture;
        bool openError; // EFOpenError; else an invalid graphic
    };
    const Case cases[] = {
        {Path("gone.bmp"), true},
        {std::string(TESSALY_FIXTURES) + "/jpeg/not_a_jpeg.jpg", false},
        // Its header is sound: it fails while its rows are drawn into the file.
        {std::string(TESSALY_FIXTURES) + "/jpeg/undefined_huffman_table.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        try {
            Make(c.picture);
            ADD_FAILURE() << "no failure";
        } catch (const EFOpenError&) {
            EXPECT_TRUE(c.openError);
        } catch (const EInvalidGraphic&) {
            EXPECT_FALSE(c.openError);
        }
        EXPECT_TRUE(DataFolderIsEmpty());
        EXPECT_TRUE(desktop.wallpapers.empty());
    }
}

// The desktop that refuses the bitmap is told of it after the file is in place, and the
// refusal passes out as its own failure.
TEST_F(Rendering, ARefusedWallpaperFailsAfterTheBitmapIsWritten) {
    desktop.refuseWallpaper = true;
    EXPECT_THROW(Make(Path("green.bmp")), EWallpaperRefused);
    EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{Bitmap()});
    EXPECT_EQ(QImage(QString::fromStdString(Bitmap())).size(), QSize(1024, 768));
}

} // namespace
