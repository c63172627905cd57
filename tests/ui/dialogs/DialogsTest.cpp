// The options dialog, the full-screen viewer and the about dialog, driven by real clicks and
// key presses on the offscreen platform.

#include "AboutU/AboutForm.h"
#include "FS/FullScreen.h"
#include "MainF/MainForm.h"
#include "OptionsF/OptionsForm.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/Modal.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"
#include "texts/Texts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

using namespace tessaly;

namespace {

QRadioButton* ItemOf(TRadioGroup* group, int index) {
    return group->findChildren<QRadioButton*>().at(index);
}

std::vector<std::string> Items(const TRadioGroup& group) {
    std::vector<std::string> items;
    for (int i = 0; i < group.Count(); ++i)
        items.push_back(group.Item(i));
    return items;
}

class DialogsTest : public WidgetTest {
protected:
    std::string Settings() const { return work / "ozri.ini"; }
    std::string Value(const char* section, const char* key) const {
        return TIniFile(Settings()).ReadString(section, key, "<none>");
    }

    TemporaryWorkDir work;
    FakeDesktop desktop;
};

// The options dialog.

struct StoredCase {
    const char* name;
    const char* file;
    int shown[5]; // RGEnabled, RGLoad, RGNum, Language, RGPlacement
    bool english;
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredOptionsTest : public DialogsTest, public ::testing::WithParamInterface<StoredCase> {};

// Stored values pass through the radio group's index rules; OK writes what is shown, with no
// restart message when the language was not touched.
TEST_P(StoredOptionsTest, AreShownClampedAndWrittenBackByOK) {
    const StoredCase& c = GetParam();
    work.Write("ozri.ini", c.file);
    TOptionsForm options(work.Path());
    EXPECT_EQ(options.RGEnabled->ItemIndex(), c.shown[0]);
    EXPECT_EQ(options.RGLoad->ItemIndex(), c.shown[1]);
    EXPECT_EQ(options.RGNum->ItemIndex(), c.shown[2]);
    EXPECT_EQ(options.Language->ItemIndex(), c.shown[3]);
    EXPECT_EQ(options.RGPlacement->ItemIndex(), c.shown[4]);
    EXPECT_FALSE(LangChanged);
    const texts::OptionsDialog& text = texts::OptionsDialogTexts(c.english);
    EXPECT_EQ(options.RGEnabled->Caption(), text.enabledCaption);
    EXPECT_EQ(Items(*options.RGEnabled),
              (std::vector<std::string>{text.enabledItems[0], text.enabledItems[1]}));
    EXPECT_EQ(Items(*options.RGLoad),
              (std::vector<std::string>{text.loadItems[0], text.loadItems[1]}));
    EXPECT_EQ(Items(*options.RGNum),
              (std::vector<std::string>{text.numItems[0], text.numItems[1]}));
    EXPECT_EQ(options.Language->Caption(), text.languageCaption);
    EXPECT_EQ(Items(*options.Language), (std::vector<std::string>{"Русский", "English"}));
    EXPECT_EQ(options.RGPlacement->Caption(), text.placementCaption);
    EXPECT_EQ(Items(*options.RGPlacement),
              (std::vector<std::string>{text.placementItems[0], text.placementItems[1],
                                        text.placementItems[2], text.placementItems[3]}));
    EXPECT_EQ(options.Caption(), "Настройки программы");
    EXPECT_EQ(options.OK->Caption(), "OK");

    EXPECT_EQ(RunModal(options, [&] { QTest::mouseClick(options.OK, Qt::LeftButton); }), mrOk);
    EXPECT_EQ(Value("Load", "Start"), std::to_string(c.shown[0]));
    EXPECT_EQ(Value("RunTime", "Run"), std::to_string(c.shown[1]));
    EXPECT_EQ(Value("Set of Change", "Change"), std::to_string(c.shown[2]));
    EXPECT_EQ(Value("system", "Language"), std::to_string(c.shown[3]));
    EXPECT_EQ(Value("Placement", "Mode"), std::to_string(c.shown[4]));
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredOptionsTest,
    ::testing::Values(
        StoredCase{"none", "", {0, 0, 0, 0, 0}, false},
        StoredCase{"english", "[system]\nLanguage=1\n", {0, 0, 0, 1, 0}, true},
        StoredCase{"language_2", "[system]\nLanguage=2\n", {0, 0, 0, 1, 0}, false},
        StoredCase{"run_5", "[RunTime]\nRun=5\n", {0, 1, 0, 0, 0}, false},
        StoredCase{"start_minus_3", "[Load]\nStart=-3\n", {-1, 0, 0, 0, 0}, false},
        StoredCase{"change_not_a_number", "[Set of Change]\nChange=abc\n", {0, 0, 0, 0, 0}, false},
        StoredCase{"all_set",
                   "[Load]\nStart=1\n[RunTime]\nRun=1\n[Set of Change]\nChange=1\n",
                   {1, 1, 1, 0, 0},
                   false},
        // A stored placement that names none stretches, and is shown as stretch.
        StoredCase{"placement_0", "[Placement]\nMode=0\n", {0, 0, 0, 0, 0}, false},
        StoredCase{"placement_fill_english",
                   "[system]\nLanguage=1\n[Placement]\nMode=1\n",
                   {0, 0, 0, 1, 1},
                   true},
        StoredCase{"placement_fit", "[Placement]\nMode=2\n", {0, 0, 0, 0, 2}, false},
        StoredCase{"placement_centre", "[Placement]\nMode=3\n", {0, 0, 0, 0, 3}, false},
        StoredCase{"placement_7", "[Placement]\nMode=7\n", {0, 0, 0, 0, 0}, false},
        StoredCase{"placement_minus_1", "[Placement]\nMode=-1\n", {0, 0, 0, 0, 0}, false},
        StoredCase{"placement_text", "[Placement]\nMode=fill\n", {0, 0, 0, 0, 0}, false},
        StoredCase{"placement_empty", "[Placement]\nMode=\n", {0, 0, 0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<StoredCase>& row) { return row.param.name; });

struct LanguageChange {
    const char* name;
    const char* file;
    std::vector<int> clicks; // the Language items clicked, in order
    const char* message;     // the restart message, or nullptr for none
};

void PrintTo(const LanguageChange& c, std::ostream* out) {
    *out << c.name;
}

class LanguageChangeTest : public DialogsTest,
                           public ::testing::WithParamInterface<LanguageChange> {};

// Any change of the selection, even back to where it was, asks for a restart, in the language
// now chosen.
TEST_P(LanguageChangeTest, RestartMessageFollowsTheFinalSelection) {
    const LanguageChange& c = GetParam();
    work.Write("ozri.ini", c.file);
    TOptionsForm options(work.Path());
    RunModal(options, [&] {
        for (int item : c.clicks)
            QTest::mouseClick(ItemOf(options.Language, item), Qt::LeftButton);
        QTest::mouseClick(options.OK, Qt::LeftButton);
    });
    if (c.message == nullptr) {
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].text, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LanguageChangeTest,
    ::testing::Values(
        LanguageChange{"to_english", "", {1}, "Please restart application to change language."},
        LanguageChange{"to_russian",
                       "[system]\nLanguage=1\n",
                       {0},
                       "Для смены языка требуется перезапуск программы."},
        LanguageChange{
            "there_and_back", "", {1, 0}, "Для смены языка требуется перезапуск программы."},
        LanguageChange{"already_selected", "", {0}, nullptr}),
    [](const ::testing::TestParamInfo<LanguageChange>& row) { return row.param.name; });

TEST_F(DialogsTest, OptionsClosedWithoutOKWriteNothing) {
    work.Write("ozri.ini", "[Load]\nStart=0\n");
    const std::string stored = ReadFileBytes(Settings());
    TOptionsForm options(work.Path());
    EXPECT_EQ(RunModal(options,
                       [&] {
                           QTest::mouseClick(ItemOf(options.RGEnabled, 1), Qt::LeftButton);
                           QTest::mouseClick(ItemOf(options.Language, 1), Qt::LeftButton);
                           QTest::mouseClick(ItemOf(options.RGPlacement, 2), Qt::LeftButton);
                           QTest::keyClick(ItemOf(options.Language, 1), Qt::Key_Escape);
                           EXPECT_TRUE(options.isVisible()) << "Escape does nothing";
                           options.close(); // the close box
                       }),
              mrCancel);
    EXPECT_EQ(ReadFileBytes(Settings()), stored);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DialogsTest, EnterOnARadioButtonIsOK) {
    TOptionsForm options(work.Path());
    EXPECT_EQ(RunModal(options,
                       [&] {
                           QRadioButton* item = ItemOf(options.RGNum, 1);
                           QTest::mouseClick(item, Qt::LeftButton);
                           QTest::keyClick(item, Qt::Key_Return);
                       }),
              mrOk);
    EXPECT_EQ(Value("Set of Change", "Change"), "1");
}

// The placement group takes the keyboard as the others do: the arrow keys move the selection
// through its four items, and Enter is OK.
TEST_F(DialogsTest, ArrowKeysMoveThePlacementAndEnterWritesIt) {
    TOptionsForm options(work.Path());
    EXPECT_EQ(RunModal(options,
                       [&] {
                           QRadioButton* first = ItemOf(options.RGPlacement, 0);
                           first->setFocus();
                           QTest::keyClick(first, Qt::Key_Down);
                           QTest::keyClick(ItemOf(options.RGPlacement, 1), Qt::Key_Down);
                           QTest::keyClick(ItemOf(options.RGPlacement, 2), Qt::Key_Down);
                           QTest::keyClick(ItemOf(options.RGPlacement, 3), Qt::Key_Up);
                           EXPECT_EQ(options.RGPlacement->ItemIndex(), 2);
                           QTest::keyClick(ItemOf(options.RGPlacement, 2), Qt::Key_Return);
                       }),
              mrOk);
    EXPECT_EQ(Value("Placement", "Mode"), "2");
}

// The report comes after the first refused write; the dialog closes all the same.
TEST_F(DialogsTest, RefusedWriteIsReportedAndTheDialogStillCloses) {
    work.Write("ozri.ini", "[system]\nLanguage=0\n");
    ASSERT_EQ(::chmod(Settings().c_str(), 0444), 0);
    TOptionsForm options(work.Path());
    EXPECT_EQ(RunModal(options,
                       [&] {
                           QTest::mouseClick(ItemOf(options.Language, 1), Qt::LeftButton);
                           QTest::mouseClick(options.OK, Qt::LeftButton);
                       }),
              mrOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
    EXPECT_EQ(boxes.shown[0].text, "Unable to write to " + Settings() + ".");
    EXPECT_EQ(ReadFileBytes(Settings()), "[system]\nLanguage=0\n");
}

// The main window opens the dialog on its settings file and keeps the language of its start.
TEST_F(DialogsTest, MainWindowKeepsItsLanguageAfterTheOptions) {
    work.Write("ozri.ini", "[system]\nLanguage=0\n");
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    form.ShowByState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    bool shown = false;
    WhenShown<TOptionsForm>(form, [&](TOptionsForm& options) {
        shown = true;
        QTest::mouseClick(ItemOf(options.Language, 1), Qt::LeftButton);
        QTest::mouseClick(options.OK, Qt::LeftButton);
    });
    // A click of its own: input simulated inside the modal loop that a simulated click started
    // would wait for that click to end.
    form.Options->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Value("system", "Language"), "1");
    EXPECT_EQ(form.Options->Caption(), "Настройки");
    EXPECT_EQ(OpenedWindow<TOptionsForm>(form), nullptr) << "destroyed when closed";

    TOptionsForm again(form.WorkDir, &form);
    EXPECT_EQ(again.RGEnabled->Caption(), "Tessaly");
}

// The full-screen viewer.

class FullScreenTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        std::filesystem::copy_file(std::string(TESSALY_FIXTURES) + "/bmp/valid/pal8.bmp",
                                   work / "shore.bmp");
    }
};

struct ViewerKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
};

void PrintTo(const ViewerKey& c, std::ostream* out) {
    *out << c.name;
}

class ViewerKeyTest : public FullScreenTest, public ::testing::WithParamInterface<ViewerKey> {};

TEST_P(ViewerKeyTest, ClosesOnKeysThatTypeACharacter) {
    TFullScreen viewer(work / "shore.bmp", 32);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::keyClick(&viewer, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(!viewer.isVisible(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerKeyTest,
    ::testing::Values(
        ViewerKey{"letter", Qt::Key_Q, {}, true},
        ViewerKey{"shifted_letter", Qt::Key_Q, Qt::ShiftModifier, true},
        ViewerKey{"ctrl_letter", Qt::Key_Q, Qt::ControlModifier, true},
        ViewerKey{"digit", Qt::Key_7, {}, true}, ViewerKey{"punctuation", Qt::Key_Period, {}, true},
        ViewerKey{"space", Qt::Key_Space, {}, true}, ViewerKey{"enter", Qt::Key_Return, {}, true},
        ViewerKey{"escape", Qt::Key_Escape, {}, true},
        ViewerKey{"backspace", Qt::Key_Backspace, {}, true},
        ViewerKey{"tab", Qt::Key_Tab, {}, false}, ViewerKey{"delete", Qt::Key_Delete, {}, false},
        ViewerKey{"arrow", Qt::Key_Down, {}, false},
        ViewerKey{"function_key", Qt::Key_F1, {}, false},
        ViewerKey{"page_up", Qt::Key_PageUp, {}, false},
        ViewerKey{"alt_letter", Qt::Key_Q, Qt::AltModifier, false},
        ViewerKey{"ctrl_digit", Qt::Key_7, Qt::ControlModifier, false},
        ViewerKey{"shift_alone", Qt::Key_Shift, {}, false}),
    [](const ::testing::TestParamInfo<ViewerKey>& row) { return row.param.name; });

TEST_F(FullScreenTest, ClosesOnALeftClickOnly) {
    TFullScreen viewer(work / "shore.bmp", 32);
    EXPECT_EQ(RunModal(viewer,
                       [&] {
                           const QPoint centre = viewer.rect().center();
                           QTest::mouseClick(viewer.Image1, Qt::RightButton, {}, centre);
                           QTest::mouseClick(viewer.Image1, Qt::MiddleButton, {}, centre);
                           EXPECT_TRUE(viewer.isVisible());
                           QTest::mouseClick(viewer.Image1, Qt::LeftButton, {}, centre);
                           EXPECT_FALSE(viewer.isVisible());
                       }),
              mrCancel);
}

// The picture is stretched over the whole primary screen, distorted to its shape.
TEST_F(FullScreenTest, CoversTheScreenWithThePictureStretched) {
    TFullScreen viewer(work / "shore.bmp", 32);
    QRect shown;
    QImage drawing;
    RunModal(viewer, [&] {
        shown = viewer.geometry();
        drawing = viewer.Image1->Drawing();
    });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(shown, screen);
    EXPECT_EQ(drawing.size(), screen.size());
    EXPECT_EQ(viewer.Image1->Picture().Width(), 127);
    const QRgb background = QApplication::palette().color(QPalette::Base).rgb();
    EXPECT_NE(drawing.pixel(0, 0), background);
    EXPECT_NE(drawing.pixel(screen.width() - 1, screen.height() - 1), background);
}

// Fit: the picture scaled by one factor to show whole, centred, the window colour beside it;
// fill: scaled to cover the screen, every pixel the picture's.
TEST_F(FullScreenTest, ShowsThePictureAsTheWallpaperPlacesIt) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize picture(127, 64);
    QImage red(picture, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(work / "red.bmp"), "BMP"));
    const QRgb background = QApplication::palette().color(QPalette::Base).rgb();
    for (const Placement placement : {Placement::Fit, Placement::Fill}) {
        SCOPED_TRACE(static_cast<int>(placement));
        TFullScreen viewer(work / "red.bmp", 32, placement);
        QImage drawing;
        RunModal(viewer, [&] {
            drawing = viewer.Image1->Drawing();
            viewer.close();
        });
        ASSERT_EQ(drawing.size(), screen);
        // The screen is relatively taller than the picture: fit takes its width, fill its
        // height.
        ASSERT_LT(screen.width() * picture.height(), screen.height() * picture.width());
        const int pictureHeight =
            (screen.width() * picture.height() * 2 + picture.width()) / (2 * picture.width());
        const int top = (screen.height() - pictureHeight) / 2;
        const int middle = screen.width() / 2;
        if (placement == Placement::Fit) {
            EXPECT_EQ(drawing.pixel(middle, top - 1), background);
            EXPECT_NE(drawing.pixel(middle, top), background);
            EXPECT_NE(drawing.pixel(middle, top + pictureHeight - 1), background);
            EXPECT_EQ(drawing.pixel(middle, top + pictureHeight), background);
        } else {
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(screen.width() - 1, 0), QPoint(0, screen.height() - 1)})
                EXPECT_NE(drawing.pixel(corner), background) << corner.x() << "," << corner.y();
        }
    }
}

// A picture that cannot be loaded is reported once; the empty viewer opens and closes.
TEST_F(FullScreenTest, MissingPictureIsReportedAndTheViewerStillOpens) {
    TFullScreen viewer(work / "gone.bmp", 32);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Cannot open file \"" + work / "gone.bmp", 0), 0u);
    QImage drawing;
    EXPECT_EQ(RunModal(viewer,
                       [&] {
                           drawing = viewer.Image1->Drawing();
                           QTest::keyClick(&viewer, Qt::Key_Space);
                       }),
              mrCancel);
    EXPECT_EQ(drawing.pixel(10, 10), QApplication::palette().color(QPalette::Base).rgb())
        << "the window colour";
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// The preview opens the viewer only while it shows a picture.
TEST_F(FullScreenTest, PreviewClickOpensTheViewerOnlyWithAPicture) {
    desktop.bitsPerPixel = 8; // the preview and the viewer draw for the desktop's depth
    work.Write("ozri.ini", "[Placement]\nMode=3\n");
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    EXPECT_EQ(form.Image->DisplayBitsPerPixel(), 8);
    form.ShowByState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    bool opened = false;
    const auto watch = [&] {
        WhenShown<TFullScreen>(form, [&](TFullScreen& viewer) {
            opened = true;
            EXPECT_EQ(viewer.Image1->DisplayBitsPerPixel(), 8);
            EXPECT_EQ(viewer.Image1->Placement(), Placement::Centre) << "as the settings say";
            viewer.close();
        });
    };
    QTest::mouseClick(form.Image, Qt::LeftButton);
    EXPECT_EQ(OpenedWindow<TFullScreen>(form), nullptr) << "an empty preview opens nothing";

    form.DirList->SetDirectory(work.Path());
    const std::vector<std::string>& names = form.FileList->Items();
    const int row =
        static_cast<int>(std::find(names.begin(), names.end(), "shore.bmp") - names.begin());
    QTest::mouseClick(form.FileList->viewport(), Qt::LeftButton, {},
                      form.FileList->ItemRect(row).center());
    ASSERT_EQ(form.ViewFile, work / "shore.bmp");
    watch();
    QTest::mouseClick(form.Image, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.ViewFile, work / "shore.bmp") << "the preview stays";
    EXPECT_EQ(OpenedWindow<TFullScreen>(form), nullptr) << "destroyed when closed";
}

// The about dialog.

TEST_F(DialogsTest, AboutShowsItsLabelsInTheirFontsAndColours) {
    TAboutForm about(desktop);
    EXPECT_EQ(about.Caption(), "О программе");
    struct Expected {
        TLabel* label;
        QPoint at;
        std::string text;
        int pixels;
        bool bold;
        QColor colour;
    };
    const QColor windowText = about.palette().color(QPalette::WindowText);
    for (const Expected& e :
         {Expected{about.Label1, {12, 8}, "Tessaly", 13, false, windowText},
          Expected{about.Label2, {36, 32}, "Version 1.1", 16, true, windowText},
          Expected{about.Label3, {44, 64}, texts::MakerLabel(), 16, true, Qt::red},
          Expected{about.Label4, {9, 96}, texts::MakerAddress(), 13, true, Qt::blue}}) {
        EXPECT_EQ(e.label->pos(), e.at) << e.text;
        EXPECT_EQ(e.label->Caption(), e.text);
        EXPECT_EQ(e.label->font().pixelSize(), e.pixels) << e.text;
        EXPECT_EQ(e.label->font().bold(), e.bold) << e.text;
        EXPECT_EQ(e.label->palette().color(QPalette::WindowText), e.colour) << e.text;
        EXPECT_EQ(e.label->focusPolicy(), Qt::NoFocus) << e.text;
    }
    EXPECT_EQ(about.Label4->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.Exit->Caption(), "&OK");
    EXPECT_EQ(about.Exit->geometry(), QRect(48, 125, 75, 25));
    EXPECT_FALSE(about.Exit->icon().isNull());
}

TEST_F(DialogsTest, AboutLinkOpensTheAddressEveryTime) {
    TAboutForm about(desktop);
    RunModal(about, [&] {
        QTest::mouseClick(about.Label4, Qt::LeftButton);
        QTest::mouseClick(about.Label4, Qt::LeftButton);
        QTest::mouseClick(about.Label4, Qt::RightButton);
        EXPECT_TRUE(about.isVisible());
    });
    EXPECT_EQ(desktop.urls,
              (std::vector<std::string>{texts::MakerAddress(), texts::MakerAddress()}));
    EXPECT_TRUE(boxes.shown.empty());
}

struct AboutKey {
    const char* name;
    Qt::Key key;
    TModalResult result;
};

void PrintTo(const AboutKey& c, std::ostream* out) {
    *out << c.name;
}

class AboutKeyTest : public DialogsTest, public ::testing::WithParamInterface<AboutKey> {};

TEST_P(AboutKeyTest, ExitClosesOnEnterSpaceAndItsLetterOnly) {
    TAboutForm about(desktop);
    const TModalResult result = RunModal(about, [&] {
        ASSERT_TRUE(about.Exit->hasFocus());
        QTest::keyClick(about.Exit, GetParam().key);
    });
    EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutKeyTest,
                         ::testing::Values(AboutKey{"enter", Qt::Key_Return, mrIgnore},
                                           AboutKey{"space", Qt::Key_Space, mrIgnore},
                                           AboutKey{"o", Qt::Key_O, mrIgnore},
                                           AboutKey{"escape", Qt::Key_Escape, mrCancel},
                                           AboutKey{"x", Qt::Key_X, mrCancel}),
                         [](const ::testing::TestParamInfo<AboutKey>& row) {
                             return row.param.name;
                         });

} // namespace
