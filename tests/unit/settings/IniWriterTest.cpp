#include "TempFolder.h"
#include "errors/Exception.h"
#include "settings/IniFile.h"
#include "settings/ProfileDocument.h"
#include "tests/support/ByteNames.h"
#include "tests/support/Files.h"

#include <cctype>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaly;

namespace {

using Lines = std::vector<std::string>;

std::string Described(const std::string& text) {
    std::string shown;
    for (char c : text)
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n\n")
                             : std::string(1, c);
    return shown;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The edits of a settings file, each by its TIniFile method.
enum Operation { WriteString, EraseSection, DeleteKey, DeleteListEntry };

struct Edit {
    const char* what;
    Operation operation;
    std::optional<std::string> before; // std::nullopt: there is no file
    std::string section;
    std::string key;
    std::string value;                // for DeleteListEntry, the path whose entry goes
    std::optional<std::string> after; // std::nullopt: there is still no file
    // For EraseSection, the spelling the erased section is read back by; the row's own if empty.
    std::string readBackAs = "";
};

const std::string kList =
    "[Last File Path]\n0=/p/b.jpg\n"
    "[File Path]\n0=/p/a.jpg\n1=/p/b.jpg\n2=/p/c.jpg\n3=/p/d.jpg\n4=/p/e.jpg\n";
const std::string kListWithoutB =
    "[Last File Path]\n0=/p/b.jpg\n[File Path]\n0=/p/a.jpg\n2=/p/c.jpg\n3=/p/d.jpg\n4=/p/e.jpg\n";
const std::string kListWithABlank =
    "[File Path]\r\n0=/p/a.jpg\r\n1= /p/b.jpg\r\n[x]\r\n0=/p/other.jpg";

// Every line an edit does not change stays byte for byte.
const Edit Edits[] = {
    {"changed key keeps its place, the user's spelling and the line end", WriteString,
     "; my settings\r\n\r\n[SYSTEM]\r\n  LANGUAGE = 0 \r\npath=/home\r\n[Other]\r\nx=1\r\n",
     "system", "Language", "1",
     "; my settings\r\n\r\n[SYSTEM]\r\nLANGUAGE=1\r\npath=/home\r\n[Other]\r\nx=1\r\n"},
    {"new key after the last key line of its section", WriteString,
     "[a]\nx=1\n; note\n\n[b]\ny=2\n", "a", "z", "3", "[a]\nx=1\nz=3\n; note\n\n[b]\ny=2\n"},
    {"new key in a section without keys", WriteString, "[a]\n; only a note\n[b]\n", "a", "k", "v",
     "[a]\nk=v\n; only a note\n[b]\n"},
    {"new key in a last section without a final line end", WriteString, "[a]\nx=1", "a", "k", "v",
     "[a]\nx=1\nk=v\n"},
    {"new section at the end, in the file's line end style", WriteString, "[a]\r\nx=1\r\n", "b",
     "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"new section after a last line without its end", WriteString, "[a]\r\nx=1", "b", "k", "v",
     "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"CR line ends are kept and used", WriteString, "[a]\rx=1\r", "a", "y", "2", "[a]\rx=1\ry=2\r"},
    {"a new CR line before an empty LF line ends in CR LF, so that the empty line stays",
     WriteString, "[a]\rx=1\n\n[b]\r", "a", "y", "2", "[a]\rx=1\ny=2\r\n\n[b]\r"},
    {"first of duplicate sections is changed", WriteString, "[s]\nk=1\n[S]\nk=2\n", "s", "k", "3",
     "[s]\nk=3\n[S]\nk=2\n"},
    {"first of duplicate keys is changed", WriteString, "[s]\nk=1\nk=2\n", "s", "K", "3",
     "[s]\nk=3\nk=2\n"},
    {"lines before the first section stay", WriteString, "stray\n;c\n[s]\nk=1\n", "s", "k", "2",
     "stray\n;c\n[s]\nk=2\n"},
    {"byte-order mark stays", WriteString, "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "2",
     "\xEF\xBB\xBF[s]\nk=2\n"},
    {"section header without ] stays", WriteString, "[s\nk=1\n", "s", "j", "2", "[s\nk=1\nj=2\n"},
    {"value holding = is written whole", WriteString, "[File Path]\n", "File Path", "0",
     "/a=b/c.jpg", "[File Path]\n0=/a=b/c.jpg\n"},
    {"empty value", WriteString, "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
    {"a line without = is no key", WriteString, "[s]\nlonely\n", "s", "lonely", "1",
     "[s]\nlonely=1\nlonely\n"},
    {"a rewritten last line gets a line end", WriteString, "[s]\nk=1", "s", "k", "2", "[s]\nk=2\n"},
    {"spaces around the arguments are dropped", WriteString, "[s]\nk=1\n", " s ", " k  ", "2",
     "[s]\nk=2\n"},
    {"an empty key name is rewritten", WriteString, "[s]\n=1\n", "s", "", "2", "[s]\n=2\n"},
    {"a comment line is not a key", WriteString, "[s]\n;k=1\n", "s", "k", "2", "[s]\nk=2\n;k=1\n"},
    {"erase drops every copy of the section, in any case, and keeps only its comments and blank "
     "lines",
     EraseSection,
     "[system]\npath=/x\n"
     "[File Path]\n0=/a.jpg\n; hand-written note\n\n1=/b.jpg\nstray text\n"
     "[Load]\nStart=1\n"
     "[file path]\n0=/old.jpg\n",
     "FILE PATH", "", "", "[system]\npath=/x\n; hand-written note\n\n[Load]\nStart=1\n",
     "File Path"},
    {"erase of a missing section changes nothing", EraseSection, "[system]\r\npath=/x", "File Path",
     "", "", "[system]\r\npath=/x"},
    {"erase on a missing file creates none", EraseSection, std::nullopt, "File Path", "", "",
     std::nullopt},
    {"delete removes every line of the key in its section, in any case", DeleteKey,
     "[s]\nk=1\nj=2\nK=3\n[t]\nk=4\n", "S", "k", "", "[s]\nj=2\n[t]\nk=4\n"},
    {"delete of a missing key changes nothing", DeleteKey, "[s]\nj=2\n[t]\nk=4\n", "s", "missing",
     "", "[s]\nj=2\n[t]\nk=4\n"},
    {"delete in a missing section changes nothing", DeleteKey, "[s]\nj=2\n[t]\nk=4\n", "missing",
     "k", "", "[s]\nj=2\n[t]\nk=4\n"},
    {"delete on a missing file creates none", DeleteKey, std::nullopt, "s", "k", "", std::nullopt},
    {"list entry: its key goes, the others keep their numbers, other sections stay",
     DeleteListEntry, kList, "", "", "/p/b.jpg", kListWithoutB},
    {"list entry: the next call removes one more key", DeleteListEntry, kListWithoutB, "", "",
     "/p/c.jpg", "[Last File Path]\n0=/p/b.jpg\n[File Path]\n0=/p/a.jpg\n3=/p/d.jpg\n4=/p/e.jpg\n"},
    {"list entry held twice: the first goes only", DeleteListEntry,
     "[File Path]\n5=/p/a.jpg\n2=/p/x.jpg\n0=/p/a.jpg\n", "", "", "/p/a.jpg",
     "[File Path]\n2=/p/x.jpg\n0=/p/a.jpg\n"},
    {"list entry in another case is no match", DeleteListEntry, kListWithABlank, "", "", "/p/A.jpg",
     kListWithABlank},
    {"list entry with a trailing blank is no match", DeleteListEntry, kListWithABlank, "", "",
     "/p/a.jpg ", kListWithABlank},
    {"list entry that starts an entry is no match", DeleteListEntry, kListWithABlank, "", "",
     "/p/a", kListWithABlank},
    {"empty list entry is no match", DeleteListEntry, kListWithABlank, "", "", "", kListWithABlank},
    {"list entry of another section is no match", DeleteListEntry, kListWithABlank, "", "",
     "/p/other.jpg", kListWithABlank},
    {"list entry compares as the value reads, blanks trimmed", DeleteListEntry, kListWithABlank, "",
     "", "/p/b.jpg", "[File Path]\r\n0=/p/a.jpg\r\n[x]\r\n0=/p/other.jpg"},
};

void Apply(TIniFile& ini, const Edit& row) {
    switch (row.operation) {
    case WriteString:
        ini.WriteString(row.section, row.key, row.value);
        return;
    case EraseSection:
        ini.EraseSection(row.section);
        return;
    case DeleteKey:
        ini.DeleteKey(row.section, row.key);
        return;
    case DeleteListEntry:
        ini.DeleteListEntry(row.value);
        return;
    }
}

void PrintTo(const Edit& row, std::ostream* out) {
    *out << row.what;
}

// The row's description as a test name: its words capitalised and joined.
std::string NameOf(const char* what) {
    std::string name;
    bool wordStart = true;
    for (const char* c = what; *c != '\0'; ++c) {
        const auto letter = static_cast<unsigned char>(*c);
        if (letter == '\'')
            continue; // "user's" gives "Users"
        if (std::isalnum(letter))
            name += wordStart ? static_cast<char>(std::toupper(letter)) : *c;
        wordStart = !std::isalnum(letter);
    }
    return name;
}

class IniEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(IniEdit, EditsTheFileAsText) {
    const Edit& row = GetParam();
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    if (row.before)
        PutFile(path, *row.before);
    TIniFile ini(path);
    EXPECT_NO_THROW(Apply(ini, row));
    if (row.after) {
        EXPECT_EQ(Described(ReadFileBytes(path)), Described(*row.after));
    } else {
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    if (row.operation == WriteString) {
        EXPECT_EQ(TIniFile(path).ReadString(row.section, row.key, "<none>"), row.value);
    }
    if (row.operation == EraseSection) {
        // Read through the object that erased it.
        Lines lines{"stale"};
        ini.ReadSectionValues(row.readBackAs.empty() ? row.section : row.readBackAs, lines);
        EXPECT_TRUE(lines.empty()) << "no older copy of the section may come to light";
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, IniEdit, ::testing::ValuesIn(Edits),
                         [](const ::testing::TestParamInfo<Edit>& row) {
                             return NameOf(row.param.what);
                         });

TEST(IniWriter, FirstStartCreatesTheFileWithOneKey) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    TIniFile(path).WriteString("Date Last Change", "0", "00.00.0000");
    EXPECT_EQ(ReadFileBytes(path), "[Date Last Change]\n0=00.00.0000\n");
    EXPECT_EQ(ModeOf(path), 0666 & ~CurrentUmask());
    EXPECT_EQ(folder.Entries(), Lines{"ozri.ini"}) << "no temporary file is left behind";
}

TEST(IniWriter, OptionsAndListBuildTheUsualFile) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    TIniFile ini(path);
    ini.WriteString("Date Last Change", "0", "00.00.0000");
    ini.WriteString("system", "path", "/pictures/sea");
    ini.WriteString("Load", "Start", "0");
    ini.WriteString("system", "Language", "1");
    ini.WriteString("Date Last Change", "0", "14.03.2006");
    ini.EraseSection("File Path");
    ini.WriteString("File Path", "0", "/pictures/sea/wave.jpg");
    ini.WriteString("File Path", "1", "/pictures/sea/shore.bmp");
    EXPECT_EQ(ReadFileBytes(path),
              "[Date Last Change]\n0=14.03.2006\n"
              "[system]\npath=/pictures/sea\nLanguage=1\n"
              "[Load]\nStart=0\n"
              "[File Path]\n0=/pictures/sea/wave.jpg\n1=/pictures/sea/shore.bmp\n");
}

TEST(IniWriter, ValuesReadBackAsWritten) {
    const std::string values[] = {" leading blank",
                                  "trailing blank ",
                                  "\ttab\t",
                                  "'single'",
                                  "\"double\"",
                                  "\"",
                                  "'",
                                  "a \"b\" c",
                                  "",
                                  "=",
                                  ";semi",
                                  "[not a section]"};
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    TIniFile ini(path);
    for (const std::string& value : values) {
        ini.WriteString("s", "k", value);
        EXPECT_EQ(ini.ReadString("s", "k", "<none>"), value) << '"' << value << '"';
    }
    Lines lines;
    ini.ReadSectionValues("s", lines);
    EXPECT_EQ(lines, Lines{"k=[not a section]"});
}

TEST(IniWriter, LineBreakInAValueCannotAddLines) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    TIniFile ini(path);
    ini.WriteString("File Path", "0", "/pics/x.jpg\n[Load]\nStart=1");
    ini.WriteString("File Path", "1", "/pics/y.jpg\rz=1");
    EXPECT_EQ(ReadFileBytes(path), "[File Path]\n0=/pics/x.jpg\n1=/pics/y.jpg\n");
    EXPECT_EQ(ini.ReadString("Load", "Start", "none"), "none");
}

// Saving the wallpaper list and the folder in one replacement writes the very bytes that
// erasing the section and writing key by key would.
TEST(IniWriter, OneUpdateGivesTheBytesOfTheWritesOneByOne) {
    const std::string befores[] = {
        "",
        "[Date Last Change]\n0=00.00.0000\n",
        "[File Path]\r\n0=/p/old.jpg\r\n; kept note\r\n1=/p/old2.jpg\r\n[system]\r\npath=/x",
        "\xEF\xBB\xBF[system]\rpath=/old\r[file path]\r0=/a\r[File Path]\r7=/b\r",
        "stray\n[system]\nLanguage=1\n[Load]\nStart=0",
    };
    const std::vector<std::string> lists[] = {
        {}, {"/p/a.jpg"}, {"/p/a.jpg", " blank at the start", "\"quoted\"", "", "/p/a=b.jpg"}};
    for (const std::string& before : befores) {
        for (const std::vector<std::string>& list : lists) {
            TempFolder folder;
            const std::string byOne = folder.Path("one.ini");
            const std::string together = folder.Path("together.ini");
            if (!before.empty()) {
                PutFile(byOne, before);
                PutFile(together, before);
            }
            TIniFile one(byOne);
            one.EraseSection("File Path");
            for (std::size_t i = 0; i < list.size(); ++i)
                one.WriteString("File Path", std::to_string(i), list[i]);
            one.WriteString("system", "path", "/pictures");

            TIniFile(together).Update([&](ProfileDocument& file) {
                file.ReplaceSectionWithList("File Path", list);
                file.SetValue("system", "path", "/pictures");
            });
            EXPECT_EQ(Described(ReadFileBytes(together)), Described(ReadFileBytes(byOne)))
                << Described(before) << " with " << list.size() << " entries";
        }
    }
}

// The same holds for any edits of a file whose line ends are mixed: a removal that brings a
// lone CR and an empty LF line together, or that makes another line the first, whose line end
// new lines take.
TEST(IniWriter, OneUpdateOfMixedLineEndsGivesTheBytesOfTheEditsOneByOne) {
    struct Step {
        Operation operation;
        std::string section, key, value;
    };
    const struct {
        const char* what;
        std::string before;
        std::vector<Step> steps;
    } rows[] = {
        {"a key removed between a lone CR and an empty line, then one added",
         "[s]\rk=1\n\n[t]\r",
         {{DeleteKey, "s", "k", ""}, {WriteString, "s", "n", "v"}}},
        {"a section removed between a lone CR and an empty line, then a key added",
         "[s]\rx=1\r[t]\nk=1\n\n[u]\r",
         {{EraseSection, "t", "", ""}, {WriteString, "s", "n", "v"}}},
        {"a key added before an empty line, then removed",
         "[s]\rk=1\n\n[t]\r",
         {{WriteString, "s", "n", "v"}, {DeleteKey, "s", "n", ""}}},
        {"the first section removed, then a section added",
         "[a]\r\nk=1\r\n[b]\nx=1\n",
         {{EraseSection, "a", "", ""}, {WriteString, "c", "k", "v"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        const std::string byOne = folder.Path("one.ini");
        const std::string together = folder.Path("together.ini");
        PutFile(byOne, row.before);
        PutFile(together, row.before);
        TIniFile one(byOne);
        for (const Step& step : row.steps)
            Apply(one, Edit{"", step.operation, "", step.section, step.key, step.value, ""});
        TIniFile(together).Update([&](ProfileDocument& file) {
            for (const Step& step : row.steps) {
                if (step.operation == WriteString)
                    file.SetValue(step.section, step.key, step.value);
                else if (step.operation == EraseSection)
                    file.EraseSection(step.section);
                else
                    file.DeleteKey(step.section, step.key);
            }
        });
        EXPECT_EQ(Described(ReadFileBytes(together)), Described(ReadFileBytes(byOne)));
    }
}

TEST(IniWriter, SymbolicLinkIsFollowedAndKept) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path("real"));
    const std::string target = folder.Path("real/settings.ini");
    const std::string link = folder.Path("ozri.ini");
    PutFile(target, "[s]\nk=1\n");
    std::filesystem::create_symlink("real/settings.ini", link);

    TIniFile(link).WriteString("s", "k", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "[s]\nk=2\n");
    EXPECT_EQ(folder.Entries(), (Lines{"ozri.ini", "real"}));
}

TEST(IniWriter, FolderNamesThatAreNotUtf8) {
    for (const ByteName& byteName : kByteNames) {
        const std::string name = byteName.bytes;
        TempFolder folder;
        ASSERT_EQ(::mkdir(folder.Path(name).c_str(), 0700), 0);
        const std::string path = folder.Path(name) + "/ozri.ini";
        TIniFile ini(path);
        ini.WriteString("Date Last Change", "0", "00.00.0000");
        ini.Update([&](ProfileDocument& file) {
            file.ReplaceSectionWithList("File Path", {folder.Path(name) + "/a.jpg"});
            file.SetValue("system", "path", folder.Path(name));
        });
        ini.WriteString("Last File Path", "0", folder.Path(name) + "/a.jpg");
        EXPECT_EQ(ReadFileBytes(path),
                  "[Date Last Change]\n0=00.00.0000\n[File Path]\n0=" + folder.Path(name) +
                      "/a.jpg\n[system]\npath=" + folder.Path(name) +
                      "\n[Last File Path]\n0=" + folder.Path(name) + "/a.jpg\n");
        EXPECT_EQ(ini.ReadSectionList("File Path").Strings(), Lines{folder.Path(name) + "/a.jpg"});
        ini.EraseSection("File Path");
        EXPECT_EQ(ini.ReadString("File Path", "0", "none"), "none");
        EXPECT_EQ(folder.Entries(), Lines{name});
        EXPECT_EQ(EntriesOf(folder.Path(name)), Lines{"ozri.ini"});
    }
}

// What is at the settings file's path but cannot be read: the reason is told, reads give the
// defaults, and nothing is ever written there or through it.
struct Unreadable {
    const char* what;
    std::function<void(const TempFolder&, const std::string& path)> make;
    std::string reason; // "<folder>" stands for the temporary folder
};

const Unreadable kUnreadable[] = {
    {"no permission to read",
     [](const TempFolder&, const std::string& path) {
         PutFile(path, "[s]\nk=1\n");
         ::chmod(path.c_str(), 0200);
     },
     "Permission denied"},
    {"a link to a folder",
     [](const TempFolder& folder, const std::string& path) {
         std::filesystem::create_directory(folder.Path("real"));
         std::filesystem::create_symlink("real", path);
     },
     "Is a directory"},
    {"a link to nothing",
     [](const TempFolder& folder, const std::string& path) {
         std::filesystem::create_directory(folder.Path("real"));
         std::filesystem::create_symlink("real/settings.ini", path);
     },
     "A symbolic link to \"<folder>/real/settings.ini\", which does not exist"},
    {"a link to a link to nothing",
     [](const TempFolder& folder, const std::string& path) {
         std::filesystem::create_symlink("second", path);
         std::filesystem::create_symlink(folder.Path("gone.ini"), folder.Path("second"));
     },
     "A symbolic link to \"<folder>/gone.ini\", which does not exist"},
    {"a loop of links",
     [](const TempFolder& folder, const std::string& path) {
         std::filesystem::create_symlink("other", path);
         std::filesystem::create_symlink("ozri.ini", folder.Path("other"));
     },
     "Too many levels of symbolic links"},
    {"a device",
     [](const TempFolder&, const std::string& path) {
         std::filesystem::create_symlink("/dev/null", path);
     },
     "Not a regular file but a device"},
    {"a named pipe",
     [](const TempFolder&, const std::string& path) { ::mkfifo(path.c_str(), 0600); },
     "Not a regular file but a named pipe"},
};

void PrintTo(const Unreadable& row, std::ostream* out) {
    *out << row.what;
}

// What went wrong with the unreadable file at `path`, one line each; empty when nothing did.
std::string Misbehaviour(const TempFolder& folder, const std::string& path,
                         const std::string& reason) {
    std::ostringstream wrong;
    const Lines before = folder.Entries();
    TIniFile ini(path);
    if (ini.UnreadableReason() != reason)
        wrong << "reason \"" << ini.UnreadableReason() << "\", not \"" << reason << "\"\n";
    if (ini.ReadString("s", "k", "default") != "default" || !ini.ReadSectionList("s").Empty())
        wrong << "it reads as more than empty\n";
    const std::function<void()> writes[] = {
        [&] { ini.WriteString("s", "k", "2"); },
        [&] { ini.Update([](ProfileDocument& file) { file.SetValue("s", "k", "3"); }); },
        [&] { ini.EraseSection("s"); },
    };
    for (const auto& write : writes) {
        try {
            write();
            wrong << "a write was not refused\n";
        } catch (const EIniFileException&) {
        }
    }
    ini.DeleteKey("s", "k");
    if (folder.Entries() != before)
        wrong << "something was made, replaced or removed beside it\n";
    if (std::filesystem::is_directory(folder.Path("real")) &&
        !std::filesystem::is_empty(folder.Path("real")))
        wrong << "something was written through it\n";
    return wrong.str();
}

// Runs Misbehaviour in a child process that is no longer root: the folder goes to "nobody".
std::string MisbehaviourAsNobody(const TempFolder& folder, const std::string& path,
                                 const std::string& reason) {
    constexpr uid_t Nobody = 65534;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string wrong = "cannot become nobody\n";
        if (::chown(folder.Path().c_str(), Nobody, Nobody) == 0 &&
            ::lchown(path.c_str(), Nobody, Nobody) == 0 && ::setgid(Nobody) == 0 &&
            ::setuid(Nobody) == 0)
            wrong = Misbehaviour(folder, path, reason);
        (void)::write(pipe[1], wrong.data(), wrong.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string wrong;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        wrong.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    ::chown(folder.Path().c_str(), ::getuid(), ::getgid());
    return wrong;
}

class UnreadableSettings : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableSettings, TellWhyAndAreNeverWritten) {
    const Unreadable& row = GetParam();
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    row.make(folder, path);
    std::string reason = row.reason;
    if (const std::size_t at = reason.find("<folder>"); at != std::string::npos)
        reason.replace(at, 8, folder.Path());
    // Root reads a file whatever its permissions say: that row runs as another user.
    const bool permissionsIgnored =
        std::string(row.what) == "no permission to read" && ::access(path.c_str(), R_OK) == 0;
    EXPECT_EQ(permissionsIgnored ? MisbehaviourAsNobody(folder, path, reason)
                                 : Misbehaviour(folder, path, reason),
              "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableSettings, ::testing::ValuesIn(kUnreadable),
                         [](const ::testing::TestParamInfo<Unreadable>& row) {
                             return NameOf(row.param.what);
                         });

TEST(IniWriter, ReadableOrMissingFilesHaveNoReasonAgainstThem) {
    TempFolder folder;
    EXPECT_EQ(TIniFile(folder.Path("ozri.ini")).UnreadableReason(), "");
    PutFile(folder.Path("ozri.ini"), "");
    EXPECT_EQ(TIniFile(folder.Path("ozri.ini")).UnreadableReason(), "");
    std::filesystem::create_symlink("ozri.ini", folder.Path("link.ini"));
    EXPECT_EQ(TIniFile(folder.Path("link.ini")).UnreadableReason(), "");
    EXPECT_EQ(TIniFile(folder.Path("gone/ozri.ini")).UnreadableReason(), "");
}

TEST(IniWriter, PermissionsAreKept) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    PutFile(path, "[s]\nk=1\n");
    for (mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0604}, mode_t{0664}}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        TIniFile(path).WriteString("s", "k", std::to_string(mode));
        EXPECT_EQ(ModeOf(path), mode);
    }
}

class ReadOnlyFile : public ::testing::Test {
protected:
    void SetUp() override {
        PutFile(path, text);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    const std::string text = "[system]\nLanguage=1\n[File Path]\n0=/p/a.jpg\n1=/p/b.jpg\n";
};

TEST_F(ReadOnlyFile, ReadsWork) {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("system", "Language", 0), 1);
    Lines lines;
    ini.ReadSectionValues("File Path", lines);
    EXPECT_EQ(lines, (Lines{"0=/p/a.jpg", "1=/p/b.jpg"}));
}

TEST_F(ReadOnlyFile, WritesAreRefusedWithThePath) {
    TIniFile ini(path);
    const std::function<void()> writes[] = {
        [&] { ini.WriteString("system", "Language", "0"); },
        [&] { ini.WriteString("system", "Language", "1"); },
        [&] { ini.WriteString("new", "key", "value"); },
        [&] { ini.EraseSection("File Path"); },
        [&] { ini.EraseSection("missing"); },
        [&] {
            ini.Update([](ProfileDocument& file) { file.ReplaceSectionWithList("File Path", {}); });
        },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a write to a read-only file succeeded";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), "Unable to write to " + path);
        }
    }
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(folder.Entries(), Lines{"ozri.ini"});
}

TEST_F(ReadOnlyFile, DeletionsFailSilently) {
    TIniFile ini(path);
    EXPECT_NO_THROW(ini.DeleteKey("File Path", "0"));
    EXPECT_NO_THROW(ini.DeleteListEntry("/p/b.jpg"));
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(ModeOf(path), 0444);
}

TEST(IniWriter, MissingFolderRefusesWrites) {
    TempFolder folder;
    const std::string path = folder.Path("gone/ozri.ini");
    TIniFile ini(path);
    try {
        ini.WriteString("Date Last Change", "0", "00.00.0000");
        ADD_FAILURE() << "a write into a missing folder succeeded";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    EXPECT_THROW(ini.EraseSection("File Path"), EIniFileException);
    EXPECT_NO_THROW(ini.DeleteKey("File Path", "0"));
    EXPECT_NO_THROW(ini.DeleteListEntry("/p/a.jpg"));
    EXPECT_EQ(ini.ReadString("Date Last Change", "0", "00.00.0000"), "00.00.0000");
    EXPECT_TRUE(folder.Entries().empty());
}

// A file size limit makes the write of the temporary stop part-way, as a full disk does.
TEST(IniWriter, WriteThatStopsPartWayLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    const std::string text = "[File Path]\n0=/p/a.jpg\n";
    PutFile(path, text);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = text.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        TIniFile(path).WriteString("File Path", "1", std::string(100, 'x'));
    } catch (const EIniFileException& e) {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Unable to write to " + path);
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(folder.Entries(), Lines{"ozri.ini"}) << "the temporary file is removed";
}

// A process killed while it replaces the file leaves the old file or the new one, and no
// temporary file beside it. The writer is killed at several moments of its work.
TEST(IniWriter, KilledWriterLeavesNothingBehind) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    const std::string old = "[File Path]\n0=/p/a.jpg\n";
    PutFile(path, old);
    const std::vector<std::string> list(100000, std::string(200, 'p'));
    for (const int delayMs : {40, 90, 140, 190, 240}) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)::write(ready[1], "r", 1);
            for (;;)
                TIniFile(path).Update(
                    [&](ProfileDocument& file) { file.ReplaceSectionWithList("File Path", list); });
        }
        ::close(ready[1]);
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(folder.Entries(), Lines{"ozri.ini"}) << "killed after " << delayMs << " ms";
        const std::string now = ReadFileBytes(path);
        EXPECT_TRUE(now == old || now.size() > 20000000u) << "old or whole: " << now.size();
    }
}

// A FIFO or a device in place of the file reads as a missing file at once and is never
// written through.
TEST(IniWriter, FileThatIsNoRegularFileReadsAsMissingAndRefusesWrites) {
    TempFolder folder;
    const std::string fifo = folder.Path("ozri.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = folder.Path("device.ini");
    std::filesystem::create_symlink("/dev/zero", device);
    for (const std::string& path : {fifo, device}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10); // a read that blocks ends the child with SIGALRM
            TIniFile ini(path);
            Lines lines{"stale"};
            ini.ReadSectionValues("File Path", lines);
            bool refused = false;
            try {
                ini.WriteString("s", "k", "v");
            } catch (const EIniFileException&) {
                refused = true;
            }
            ::_exit(ini.ReadString("s", "k", "default") == "default" && lines.empty() && refused
                        ? 0
                        : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << " status " << status;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(IniWriter, FolderInPlaceOfTheFileRefusesWrites) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    std::filesystem::create_directory(path);
    EXPECT_THROW(TIniFile(path).WriteString("s", "k", "v"), EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(folder.Entries(), Lines{"ozri.ini"});
}

TEST(IniWriter, EveryWriteWorksOnTheFileAsItIsNow) {
    TempFolder folder;
    const std::string path = folder.Path("ozri.ini");
    TIniFile ini(path);
    ini.WriteString("s", "a", "1");
    PutFile(path, "[s]\na=1\n; added by hand\n[t]\nb=2\n");
    ini.WriteString("t", "c", "3");
    EXPECT_EQ(ReadFileBytes(path), "[s]\na=1\n; added by hand\n[t]\nb=2\nc=3\n");
}

} // namespace
