// The login entry follows the settings that the windows save: the options dialog's OK and the
// main window's close, driven by real clicks on the offscreen platform.

#include "MainF/MainForm.h"
#include "OptionsF/OptionsForm.h"
#include "desktop/DailyTimer.h"
#include "desktop/DesktopEntryText.h"
#include "desktop/LoginEntry.h"
#include "settings/IniFile.h"
#include "tests/support/ByteNames.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/Modal.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"

#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

using namespace tessaly;

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedVariable() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class LoginEntryWindowTest : public WidgetTest {
protected:
    // WidgetTest points XDG_CONFIG_HOME at a folder of the test's own.
    std::string Entry() const { return LoginEntryPath(); }
    std::string Settings() const { return work / "ozri.ini"; }

    // Chooses automatic change on (0) or off (1) and, unless -1, the day rule: at every start
    // (0) or once a day (1); then OK.
    void PressOK(int enabledItem, int dayRuleItem = -1) {
        TOptionsForm options(work.Path());
        RunModal(options, [&] {
            QTest::mouseClick(options.RGEnabled->findChildren<QRadioButton*>().at(enabledItem),
                              Qt::LeftButton);
            if (dayRuleItem >= 0)
                QTest::mouseClick(options.RGLoad->findChildren<QRadioButton*>().at(dayRuleItem),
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
        const auto window = StartMainWindow("", desktop);
        TMainForm& form = *window;
        form.ShowByState();
        form.FL->Add(work / "pictures/sea.jpg");
        form.close();
    }
    ExpectEntryForTheWorkingFolder();
    std::filesystem::current_path(work.Path()); // the folder list moved it
    {
        const auto window = StartMainWindow("", desktop);
        TMainForm& form = *window;
        form.ShowByState();
        ASSERT_EQ(form.FL->Count(), 1);
        form.FL->Delete(0);
        form.close();
    }
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_TRUE(boxes.shown.empty());
}

// The day rule decides the daily timer beside the login entry: "once a day" writes its units,
// "at every start" removes them, and the main window's close follows the rule that the file
// holds. A folder of the test's own stands for /run/systemd/system; no user manager runs, so no
// systemctl is started.
TEST_F(LoginEntryWindowTest, TheDayRuleDecidesTheDailyTimer) {
    work.MakeFolder("run-systemd");
    const ScopedVariable systemd("TESSALY_SYSTEMD_DIR", work / "run-systemd");
    const ScopedVariable runtime("XDG_RUNTIME_DIR", work / "runtime");
    work.Write("ozri.ini", "[File Path]\n0=/pictures/a.jpg\n");
    const std::string units = DailyTimerFolder();
    ASSERT_FALSE(units.empty());
    const auto expectTimer = [&] {
        EXPECT_EQ(ReadFileBytes(units + "/tessaly.service"),
                  DailyServiceText(ThisProgramPath(), work.Path()));
        EXPECT_EQ(ReadFileBytes(units + "/tessaly.timer"), DailyTimerText());
        EXPECT_EQ(std::filesystem::read_symlink(units + "/timers.target.wants/tessaly.timer"),
                  "../tessaly.timer");
    };

    PressOK(0, 1);
    expectTimer();
    ExpectEntryForTheWorkingFolder();
    PressOK(0, 0);
    EXPECT_FALSE(std::filesystem::exists(units + "/tessaly.service"));
    EXPECT_FALSE(std::filesystem::exists(units + "/tessaly.timer"));
    ExpectEntryForTheWorkingFolder();

    TIniFile(Settings()).WriteString("RunTime", "Run", "1");
    FakeDesktop desktop;
    {
        const auto window = StartMainWindow("", desktop);
        TMainForm& form = *window;
        form.ShowByState();
        form.close();
    }
    expectTimer();
    EXPECT_TRUE(boxes.shown.empty());
}

// A working folder, and a configuration folder, whose names are not UTF-8: the close saves the
// list, and the login entry (in its folder of any name) starts the program there through a
// link in the data folder, since an entry holds UTF-8 only.
TEST_F(LoginEntryWindowTest, MainWindowCloseInFoldersNamedInBytes) {
    for (const ByteName& byteName : kByteNames) {
        const std::string name = byteName.bytes;
        work.MakeFolder(name);
        work.MakeFolder("config " + name);
        const ScopedVariable config("XDG_CONFIG_HOME", work / ("config " + name));
        const ScopedVariable data("XDG_DATA_HOME", work / "data");
        std::filesystem::current_path(work / name);
        std::ofstream("ozri.ini", std::ios::binary) << "[Load]\nStart=0\n";
        FakeDesktop desktop;
        {
            const auto window = StartMainWindow("", desktop);
            TMainForm& form = *window;
            form.ShowByState();
            form.FL->Add(work / name + "/sea.jpg");
            form.close();
        }
        std::filesystem::current_path(work.Path());
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
        EXPECT_EQ(TIniFile(work / name + "/ozri.ini").ReadString("File Path", "0", ""),
                  work / name + "/sea.jpg");
        const std::string link = work / "data/tessaly/login-folder";
        const auto keys = DesktopEntryKeys(ReadFileBytes(Entry()));
        EXPECT_EQ(Entry(), work / ("config " + name) + "/autostart/tessaly.desktop");
        EXPECT_EQ(UnescapeStringValue(keys.at("Path")), link);
        EXPECT_EQ(std::filesystem::canonical(link).native(), work / name);
    }
}

} // namespace
