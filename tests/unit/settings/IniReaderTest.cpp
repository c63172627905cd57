/*
 * Pins down how TIniFile reads a settings file: which line a section and key lead to, how the
 * value is trimmed and unquoted, and when the caller's default comes back. A table of small
 * hand-edited files covers the rules for single values; the tests after it cover integers, long
 * values, whole sections and files that are missing or change between reads. Where a file is
 * needed, PutFile writes its bytes into a new TempFolder, so nothing here depends on how the
 * writer formats a file.
 */
#include "TempFolder.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

using Lines = std::vector<std::string>;

// Differs from every text that a row's file supplies, so a default cannot be mistaken for a stored
// empty value. It has to stand above HandEditedFiles, whose initialisation copies it.
const std::string Missing = "<default>";

struct HandEdited {
    const char* what;
    // The whole file, byte for byte, with its line ends and any byte-order mark.
    std::string file;
    const char* section;
    const char* key;
    std::string expected; // Missing when the read must give the default
};

// Blanks are trimmed first, then one pair of matching quotes goes: `k = " padded "` keeps the
// blanks inside the quotes, and `""x""` gives `"x"`. Only the first section of a name counts, even
// for a key that stands only in a later copy. In a new row, split the literal after a \x escape if
// a hexadecimal digit follows, or the escape takes that digit too.
const HandEdited HandEditedFiles[] = {
    {"names ignore letter case", "[SyStEm]\nlanguage=1\n", "system", "Language", "1"},
    {"blanks around names and =", "  [ system ]  \n \t Language \t= \t1 \t\n", "system", "Language",
     "1"},
    {"blanks inside a value stay", "[s]\nk=  a  b  \n", "s", "k", "a  b"},
    {"double quotes removed", "[s]\nk=\"a b\"\n", "s", "k", "a b"},
    {"single quotes removed", "[s]\nk='a b'\n", "s", "k", "a b"},
    {"quotes keep inner blanks", "[s]\nk = \" padded \" \n", "s", "k", " padded "},
    {"only one pair of quotes", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
    {"quotes that do not match stay", "[s]\nk=\"x'\n", "s", "k", "\"x'"},
    {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "\""},
    {"an opening quote alone stays", "[s]\nk=\"x\n", "s", "k", "\"x"},
    {"empty quotes give empty text", "[s]\nk=\"\"\n", "s", "k", ""},
    {"empty value is not the default", "[s]\nk=\n", "s", "k", ""},
    {"blank value is empty", "[s]\nk=  \t\n", "s", "k", ""},
    {"value holding =", "[s]\nk=a=b=c\n", "s", "k", "a=b=c"},
    {"comment line", "[s]\n;k=1\n", "s", "k", Missing},
    {"indented comment line", "[s]\n \t;k=1\n", "s", "k", Missing},
    {"no comment after a value", "[s]\nk=1 ; note\n", "s", "k", "1 ; note"},
    {"hash starts no comment", "[s]\n#k=1\n", "s", "#k", "1"},
    {"a commented section header opens nothing", "[a]\nk=1\n;[s]\nk=2\n", "s", "k", Missing},
    {"first of duplicate keys", "[s]\nk=1\nK=2\n", "s", "k", "1"},
    {"first of duplicate sections", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "1"},
    {"later duplicate section is not read", "[s]\nk=1\n[S]\nj=3\n", "s", "j", Missing},
    {"lines before the first section", "k=1\n[s]\nj=2\n", "s", "k", Missing},
    {"section without ]", "[s\nk=1\n", "s", "k", "1"},
    {"text after ] ignored", "[s] trailing ; text\nk=1\n", "s", "k", "1"},
    {"empty section name", "[]\nk=1\n", "", "k", "1"},
    {"key of another section", "[a]\nk=1\n[s]\nj=2\n", "s", "k", Missing},
    {"missing section", "[a]\nk=1\n", "s", "k", Missing},
    {"a line without = is no key", "[s]\nlonely\n", "s", "lonely", Missing},
    {"an empty key name is read with the key \"\"", "[s]\n = v\n", "s", "", "v"},
    {"vertical tab is a blank", "[s]\n\vk\v=\v1\v\n", "s", "k", "1"},
    {"spaces around the section and key arguments", "[s]\nk=1\n", "  s ", " k  ", "1"},
    {"tabs around an argument stay", "[s]\nk=1\n", "s", "\tk", Missing},
    {"CR LF line ends", "[s]\r\nk=1\r\nj=2\r\n", "s", "j", "2"},
    {"CR line ends", "[s]\rk=1\rj=2\r", "s", "j", "2"},
    {"mixed line ends", "[a]\r\nx=0\r[s]\nk=1\r\n", "s", "k", "1"},
    {"last line without an end", "[s]\nk=1", "s", "k", "1"},
    {"CR LF value keeps no CR", "[s]\r\nk=abc\r\n", "s", "k", "abc"},
    {"blank lines between", "\n\n[s]\n\n\nk=1\n\n", "s", "k", "1"},
    {"byte-order mark at the start", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "1"},
    {"UTF-8 text kept as bytes", "[s]\nk=/картинки/море.jpg\n", "s", "k", "/картинки/море.jpg"},
    {"empty file", "", "s", "k", Missing},
};

TEST(IniReader, ReadsHandEditedFilesAsWindowsDoes) {
    for (const HandEdited& row : HandEditedFiles) {
        TempFolder folder;
        const std::string path = folder.Path("ozri.ini");
        PutFile(path, row.file);
        EXPECT_EQ(TIniFile(path).ReadString(row.section, row.key, Missing), row.expected)
            << row.what;
    }
}

TEST(IniReader, MissingFileGivesEveryDefault) {
    TempFolder folder;
    TIniFile ini(folder.Path("ozri.ini"));
    EXPECT_EQ(ini.ReadString("Date Last Change", "0", "00.00.0000"), "00.00.0000");
    EXPECT_EQ(ini.ReadString("system", "path", ""), "");
    EXPECT_EQ(ini.ReadInteger("system", "Language", 0), 0);
    EXPECT_EQ(ini.ReadInteger("Load", "Start", 7), 7);
    // The old content shows that ReadSectionValues clears the list even when there is nothing to
    // read.
    Lines lines{"stale"};
    ini.ReadSectionValues("File Path", lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(folder.Entries().empty()) << "reading must not create the file";
}

TEST(IniReader, FolderInPlaceOfTheFileReadsAsMissing) {
    TempFolder folder;
    // On Linux a folder can be opened for reading and only the read itself fails, so both steps
    // have to lead to the default.
    std::filesystem::create_directory(folder.Path("ozri.ini"));
    TIniFile ini(folder.Path("ozri.ini"));
    EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
    Lines lines;
    ini.ReadSectionValues("s", lines);
    EXPECT_TRUE(lines.empty());
}

TEST(IniReader, ReadIntegerConvertsTheStoredText) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    // The stored 0x1 converts as hexadecimal to 1; a conversion that stopped at the x would give
    // 0.
    PutFile(path, "[system]\nLanguage=0x1\n[Load]\nStart=abc\n[RunTime]\nRun=\n"
                  "[Set of Change]\nChange= 1 \n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("system", "Language", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Load", "Start", 0), 0);
    EXPECT_EQ(ini.ReadInteger("RunTime", "Run", 5), 5) << "an empty value gives the default";
    EXPECT_EQ(ini.ReadInteger("Set of Change", "Change", 9), 1) << "blanks are trimmed first";
    EXPECT_EQ(ini.ReadInteger("system", "missing", -3), -3);
}

TEST(IniReader, LongValueReadsAsItsFirst2047Characters) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    std::string value;
    // The letters repeat every 26 characters, so a piece taken from the wrong place differs from
    // the expected one. Key 1 holds exactly 2047 characters, the longest value that comes back
    // whole.
    for (int i = 0; i < 3000; ++i)
        value += static_cast<char>('a' + i % 26);
    PutFile(path, "[File Path]\n0=" + value + "\n1=" + value.substr(0, 2047) + "\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("File Path", "0", ""), value.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("File Path", "1", ""), value.substr(0, 2047));
    Lines lines;
    ini.ReadSectionValues("File Path", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0=" + value.substr(0, 2047));
}

TEST(IniReader, SectionValuesInFileOrder) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    // Listed values follow the same rules as single reads: the section matches in any letter case,
    // `7` loses its blanks and quotes, the = inside a path stays, and the empty value of `1` is
    // still listed.
    PutFile(path, "[system]\npath=/home\n"
                  "[file path]\n"
                  "2=/pics/c.jpg\n"
                  "; a note\n"
                  "0=/pics/a=b/sea.jpg\n"
                  "\n"
                  "1=\n"
                  "  7 = \"/pics/quoted.bmp\" \n"
                  "0=/pics/shadowed.jpg\n"
                  "lonely\n"
                  "[Load]\nStart=0\n");
    Lines lines{"stale"};
    TIniFile(path).ReadSectionValues("File Path", lines);
    // The second "0" is listed with the first one's value; "lonely" is no key.
    EXPECT_EQ(lines, (Lines{"2=/pics/c.jpg", "0=/pics/a=b/sea.jpg", "1=", "7=/pics/quoted.bmp",
                            "0=/pics/a=b/sea.jpg"}));
}

TEST(IniReader, DefaultLosesItsTrailingSpaces) {
    TempFolder folder;
    TIniFile ini(folder.Path("ozri.ini"));
    // Only spaces at the end of the default go; leading ones and a trailing tab stay, and a
    // default of spaces alone becomes empty.
    EXPECT_EQ(ini.ReadString("s", "k", "  two words  "), "  two words");
    EXPECT_EQ(ini.ReadString("s", "k", "tab\t"), "tab\t");
    EXPECT_EQ(ini.ReadString("s", "k", "   "), "");
}

TEST(IniReader, MissingSectionLeavesTheListEmpty) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    PutFile(path, "[system]\npath=/home\n[File Path]\n");
    Lines lines{"stale"};
    TIniFile(path).ReadSectionValues("Other", lines);
    EXPECT_TRUE(lines.empty());
    // Filled again because the call above emptied it; otherwise this half would pass without any
    // clearing.
    lines = {"stale"};
    TIniFile(path).ReadSectionValues("File Path", lines);
    EXPECT_TRUE(lines.empty()) << "a section without keys";
}

// Every key is listed, however many there are and however long their names: a list loaded
// only in part would be written back in part at the next save.
TEST(IniReader, SectionValuesListEveryKey) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    std::string text = "[File Path]\n";
    for (int i = 0; i < 12000; ++i)
        text += std::to_string(i) + "=/p/" + std::to_string(i) + ".jpg\n";
    // The limit of 2047 characters holds for values and not for names: this name of 20000 comes
    // back whole.
    const std::string longName(20000, 'k');
    text += "[a]\n" + longName + "=1\nshort=2\n";
    PutFile(path, text);
    TIniFile ini(path);
    Lines lines;
    ini.ReadSectionValues("File Path", lines);
    ASSERT_EQ(lines.size(), 12000u);
    EXPECT_EQ(lines.front(), "0=/p/0.jpg");
    EXPECT_EQ(lines.back(), "11999=/p/11999.jpg");
    ini.ReadSectionValues("a", lines);
    EXPECT_EQ(lines, (Lines{longName + "=1", "short=2"}));
}

TEST(IniReader, EveryReadSeesTheFileAsItIsNow) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    // The object is made before the file exists and is used throughout, so text kept from an
    // earlier read would show up as "none" or 1.
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "k", "none"), "none");
    PutFile(path, "[s]\nk=1\n");
    EXPECT_EQ(ini.ReadString("s", "k", "none"), "1");
    PutFile(path, "[s]\nk=2\n");
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 2);
    EXPECT_EQ(ini.FileName(), path);
}

} // namespace
