// Every kind of picture the program reads, as the main window offers it: the file list of a
// folder holding one file of each kind lists them all, in order, whatever the case of their
// extensions, and a click on each previews it with its upright size in the caption.

#include "MainF/MainForm.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"
#include "texts/Texts.h"

#include <QTest>

#include <filesystem>

using namespace tessaly;

namespace {

struct Kind {
    const char* fixture; // below tests/fixtures
    const char* name;    // the file's name in the folder
    int width;           // its upright size
    int height;
};

// In the order the file list sorts them.
const Kind kKinds[] = {
    {"bmp/valid/pal8.bmp", "a.bmp", 127, 64},
    {"png/corners-o6.png", "b.PNG", 2, 4},
    {"jpeg/orientation/corners-o8.jpg", "c.jpeg", 16, 32},
    {"jpeg/baseline_420.jpg", "d.jfif", 64, 48},
    {"metafile/drawing-shapes.office.wmf", "e.wmf", 0, 0}, // any size: its frame's
    {"png/corners.png", "f.png", 4, 2},
    {"gif/pattern.gif", "g.gif", 16, 16},
    {"tiff/orientation6.tif", "h.TIF", 6, 9},
    {"tiff/pattern.tif", "i.tiff", 6, 9},
    {"webp/orientation8.webp", "j.webp", 6, 9},
    {"avif/irot1.avif", "k.avif", 5, 7},
    {"heif/orientation6.heic", "l.HEIC", 5, 7},
    {"heif/plain.heif", "m.heif", 7, 5},
    {"jxl/orientation8.jxl", "n.jxl", 5, 7},
};

class PictureKinds : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        work.MakeFolder("pictures");
        for (const Kind& kind : kKinds)
            std::filesystem::copy_file(std::string(TESSALY_FIXTURES) + "/" + kind.fixture,
                                       work / (std::string("pictures/") + kind.name));
        work.Write("pictures/notes.txt", "not a picture");
        work.Write("ozri.ini", "[system]\npath=" + work / "pictures" + "\n");
        form = StartMainWindow("", desktop);
        form->ShowByState();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TemporaryWorkDir work;
    FakeDesktop desktop;
    std::unique_ptr<TMainForm> form;
};

TEST_F(PictureKinds, TheFileListShowsEveryKindAndEachPreviewsUpright) {
    std::vector<std::string> expected;
    for (const Kind& kind : kKinds)
        expected.push_back(kind.name);
    ASSERT_EQ(form->FileList->Items(), expected);

    for (int row = 0; row < form->FileList->Count(); ++row) {
        const Kind& kind = kKinds[row];
        SCOPED_TRACE(kind.name);
        QTest::mouseClick(form->FileList->viewport(), Qt::LeftButton, {},
                          form->FileList->ItemRect(row).center());
        const std::string path = work / (std::string("pictures/") + kind.name);
        EXPECT_EQ(form->ViewFile, path);
        if (kind.width > 0)
            EXPECT_EQ(form->Caption(), texts::PreviewCaption(path, kind.width, kind.height));
        else
            EXPECT_EQ(form->Caption().rfind(path + "  (", 0), 0u) << form->Caption();
    }
}

} // namespace
