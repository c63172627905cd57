#include "MainF/MainForm.h"
#include "desktop/Drives.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"
#include "texts/Texts.h"

#include <cctype>

using namespace tessaly;

namespace {

using Lines = std::vector<std::string>;

class StartUpTest : public WidgetTest {
protected:
    std::unique_ptr<TMainForm> Start(const std::string& argument) {
        return StartMainWindow(argument, desktop);
    }

    TemporaryWorkDir work;
    FakeDesktop desktop;
};

class FirstStartTest : public StartUpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstStartTest, CreatesTheSettingsFileWithItsDateStampAndOpensTheWindow) {
    const auto form = Start(GetParam());
    EXPECT_EQ(form->WorkDir, work.Path());
    EXPECT_EQ(form->SettingsPath(), work / "ozri.ini");
    EXPECT_EQ(ReadFileLines(work / "ozri.ini"), (Lines{"[Date Last Change]", "0=00.00.0000"}));
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->FL->Count(), 0);
    EXPECT_EQ(form->DirList->Directory(), work.Path());
}

INSTANTIATE_TEST_SUITE_P(Arguments, FirstStartTest, ::testing::Values("", "/S", "/s"));

// A settings file that is there but cannot be read (here a folder of its name) is reported
// once, the window opens, and nothing the window does writes it: its list is not the file's.
TEST_F(StartUpTest, AnUnreadableSettingsFileIsReportedAndNeverWritten) {
    work.MakeFolder("ozri.ini");
    work.MakeFolder("pictures");
    for (const char* argument : {"", "/S"}) {
        boxes.shown.clear();
        {
            const auto form = Start(argument);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
            EXPECT_EQ(boxes.shown[0].text, "Cannot read the settings file \"" + work / "ozri.ini" +
                                               "\". Is a directory.");
            EXPECT_EQ(form->WindowState(), wsNormal);
            form->FL->Add(work / "pictures/sea.jpg");
            form->DirList->SetDirectory(work / "pictures");
            form->DirListExit(form->DirList);
            form->close();
            EXPECT_FALSE(form->isVisible()) << "the close is not refused";
        }
        EXPECT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text;
        std::filesystem::current_path(work.Path());
    }
    EXPECT_TRUE(std::filesystem::is_directory(work / "ozri.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(work / "ozri.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(StartUpTest, ExistingSettingsFileIsLeftAsItIs) {
    const std::string contents = "[system]\r\npath=\r\n";
    work.Write("ozri.ini", contents);
    const auto form = Start("");
    EXPECT_EQ(ReadFileBytes(work / "ozri.ini"), contents);
}

struct LanguageCase {
    const char* file; // the settings file's contents
    bool english;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << (c.english ? "English" : "Russian");
}

// "Language=$1" gives "Language_1": test names allow letters, digits and "_" only.
std::string CaseName(const ::testing::TestParamInfo<LanguageCase>& info) {
    std::string line = info.param.file;
    line = line.substr(line.find('\n') + 1);
    line.pop_back();
    for (char& c : line)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return line + "_" + std::to_string(info.index);
}

class LanguageTest : public StartUpTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, EnglishOnlyWhenTheSettingReadsExactlyOne) {
    work.Write("ozri.ini", GetParam().file);
    const auto form = Start("");
    const texts::MainWindow& expected = texts::MainWindowTexts(GetParam().english);
    EXPECT_EQ(form->ADD->Caption(), expected.add);
    EXPECT_EQ(form->DEL->Caption(), expected.del);
    EXPECT_EQ(form->About->Caption(), expected.about);
    EXPECT_EQ(form->Options->Caption(), expected.options);
    EXPECT_EQ(form->OK->Caption(), expected.ok);
    EXPECT_EQ(form->Image->Hint(), expected.imageHint);
    // The same in both languages.
    EXPECT_EQ(form->Caption(), "Tessaly 1.1");
    EXPECT_EQ(form->ADD->Hint(), "Добавить в список");
    EXPECT_EQ(form->DEL->Hint(), "Убрать из списка");
}

INSTANTIATE_TEST_SUITE_P(Values, LanguageTest,
                         ::testing::Values(LanguageCase{"[system]\nLanguage=1\n", true},
                                           LanguageCase{"[system]\nLanguage=01\n", true},
                                           LanguageCase{"[system]\nLanguage=$1\n", true},
                                           LanguageCase{"[SYSTEM]\nlanguage=1\n", true},
                                           LanguageCase{"[system]\nLanguage=0\n", false},
                                           LanguageCase{"[system]\nLanguage=2\n", false},
                                           LanguageCase{"[system]\nLanguage=-1\n", false},
                                           LanguageCase{"[system]\nLanguage=abc\n", false},
                                           LanguageCase{"[system]\nLanguage=\n", false},
                                           LanguageCase{"[system]\npath=\n", false}),
                         CaseName);

TEST_F(StartUpTest, StoredFolderIsRestored) {
    work.MakeFolder("pictures/sea");
    work.Write("ozri.ini", "[system]\npath=" + (work / "pictures/sea") + "\n");
    const auto form = Start("");
    EXPECT_EQ(form->DirList->Directory(), work / "pictures/sea");
    EXPECT_EQ(form->FileList->Directory(), work / "pictures/sea");
    EXPECT_EQ(std::filesystem::current_path(), work / "pictures/sea");
    EXPECT_EQ(form->WorkDir, work.Path()); // taken before the folder moved
    EXPECT_EQ(form->Driver->Drive(), DriveOf(work / "pictures/sea"));
}

class LostFolderTest : public StartUpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LostFolderTest, FolderThatCannotBeRestoredIsPassedOverSilently) {
    work.Write("plain.txt", "x");
    std::string stored = GetParam();
    if (stored.rfind("WORK", 0) == 0)
        stored = work.Path() + stored.substr(4);
    work.Write("ozri.ini", "[system]\npath=" + stored + "\n");
    const auto form = Start("");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->DirList->Directory(), work.Path());
    EXPECT_EQ(std::filesystem::current_path(), work.Path());
    EXPECT_EQ(form->Driver->Drive(), form->DirList->Drive());
}

INSTANTIATE_TEST_SUITE_P(Paths, LostFolderTest,
                         ::testing::Values("", "WORK/deleted", "/no/such/drive/folder",
                                           "WORK/plain.txt"));

TEST_F(StartUpTest, WallpaperListKeepsTheFilesOrderAndWholeValues) {
    work.Write("ozri.ini", "[File Path]\n"
                           "2=/pictures/c.jpg\n"
                           "0=/pictures/a=b.jpg\n"
                           "1=\n"
                           "7=/pictures/c.jpg\n"
                           "[system]\n"
                           "Language=0\n");
    const auto form = Start("");
    EXPECT_EQ(form->FL->Items(),
              (Lines{"/pictures/c.jpg", "/pictures/a=b.jpg", "", "/pictures/c.jpg"}));
}

TEST_F(StartUpTest, SettingsPathAtTheRootHasTwoSeparators) {
    const auto form = Start("");
    form->WorkDir = "/";
    EXPECT_EQ(form->SettingsPath(), "//ozri.ini");
}

// A folder where nothing can be created: the first-start write fails, the report shows it
// and the window is still made, without the later steps.
TEST_F(StartUpTest, SettingsFileThatCannotBeCreatedIsReported) {
    std::filesystem::current_path("/proc");
    const auto form = Start("/S");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
    EXPECT_EQ(boxes.shown[0].caption, "Tessaly 1.1");
    EXPECT_EQ(boxes.shown[0].text, "Unable to write to /proc/ozri.ini.");
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(form->WorkDir, "/proc");
}

} // namespace
