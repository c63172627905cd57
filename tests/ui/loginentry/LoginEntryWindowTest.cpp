// The login entry follows the settings that the windows save: the options dialog's OK and the
// main window's close, driven by real clicks on the offscreen platform.

#include "MainF/MainForm.h"
#include "OptionsF/OptionsForm.h"
#include "desktop/DesktopEntryText.h"
#include "desktop/LoginEntry.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/Modal.h"
#include "tests/support/WidgetTest.h"

#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

using namespace tessaly;

namespace {

class LoginEntryWindowTest : public WidgetTest {
protected:
    // WidgetTest points XDG_CONFIG_HOME at a folder of the test's own.
    std::string Entry() const { return LoginEntryPath(); }
    std::string Settings() const { return work / "ozri.ini"; }

    void PressOK(int enabledItem) {
        TOptionsForm options(work.Path());
        RunModal(options, [&] {
            QTest::mouseClick(options.RGEnabled->findChildren<QRadioButton*>().at(enabledItem),
                              Qt::LeftButton);
            QTest::mouseClick(options.OK, Qt::LeftButton);
        });
    }

    // The entry runs this program with "/s" in the working folder.
    void ExpectEntryForTheWorkingFolder() const {
        const auto keys = DesktopEntryKeys(ReadFileBytes(Entry()));
        ASSERT_TRUE(keys.contains("Exec")) << ReadFileBytes(Entry());
        EXPECT_EQ(ExecArguments(keys.at("Exec")),
                  (std::vector<std::string>{ThisProgramPath(), "/s"}));
        EXPECT_EQ(UnescapeStringValue(keys.at("Path")), work.Path());
    }

    TemporaryWorkDir work;
};

TEST_F(LoginEntryWindowTest, OptionsOKWritesTheEntryAndSwitchingOffRemovesIt) {
    work.Write("ozri.ini", "[File Path]\n0=/pictures/a.jpg\n1=/pictures/b.jpg\n");
    ASSERT_FALSE(Entry().empty());
    PressOK(0);
    ExpectEntryForTheWorkingFolder();

    PressOK(1);
    EXPECT_EQ(TIniFile(Settings()).ReadString("Load", "Start", ""), "1");
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_TRUE(boxes.shown.empty());
}

// With no list yet, switching automatic change on writes no entry: the first close with a
// list does.
TEST_F(LoginEntryWindowTest, MainWindowCloseFollowsTheList) {
    work.MakeFolder("pictures");
    work.Write("ozri.ini", "[system]\npath=" + work / "pictures" + "\n");
    PressOK(0);
    EXPECT_FALSE(std::filesystem::exists(Entry()));

    FakeDesktop desktop;
    {
        TMainForm form("", desktop);
        form.ShowByState();
        form.FL->Add(work / "pictures/sea.jpg");
        form.close();
    }
    ExpectEntryForTheWorkingFolder();
    std::filesystem::current_path(work.Path()); // the folder list moved it
    {
        TMainForm form("", desktop);
        form.ShowByState();
        ASSERT_EQ(form.FL->Count(), 1);
        form.FL->Delete(0);
        form.close();
    }
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
