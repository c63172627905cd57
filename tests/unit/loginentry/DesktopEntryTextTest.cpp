// The login entry's quoting, proved against real readers of desktop entries: GLib launches
// each entry (its key file reader undoes the string escapes, its command-line parser the
// quotes) and a stand-in program records its working folder and arguments; and
// desktop-file-validate accepts each entry.

// Before Qt, whose "signals" keyword GLib's headers use as a name.
#include <gio/gdesktopappinfo.h>

#include "desktop/DesktopEntryText.h"
#include "desktop/LoginEntry.h"
#include "tests/support/ByteNames.h"
#include "tests/support/Files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace tessaly;

namespace {

struct AwkwardCase {
    const char* name;
    std::string program; // below the test's folder
    std::string folder;
};

void PrintTo(const AwkwardCase& c, std::ostream* out) {
    *out << c.name;
}

const AwkwardCase kCases[] = {
    {"Plain", "bin/tessaly", "Pictures"},
    {"Spaces", "my programs/tessaly", "  My Pictures  "},
    {"BackslashesAndLineEnds", "a\\b\\\\c/tessaly", "back\\slash\nnew line\tand tab\rend\\"},
    {"ShellCharacters", "$x `y` \"q\" 'z' ;|&<>*?#()~/tessaly",
     "it's \"quoted\" $HOME `id` ;|&<>*?#()~ = [x]"},
    {"Percent", "bin/tessaly", "100% done %f %%"},
    {"Cyrillic", "Программы/tessaly", "Фото/Обои"},
};

void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Records its working folder (every character of it, line ends at its end too) and its
// arguments, each ended by a NUL, in $TESSALY_RECORD.
const char* const kStandIn = "#!/bin/sh\n"
                             "d=$(pwd -P; echo .); d=${d%.}; d=${d%?}\n"
                             "printf '%s\\0' \"$d\" \"$@\" >\"$TESSALY_RECORD.part\"\n"
                             "mv \"$TESSALY_RECORD.part\" \"$TESSALY_RECORD\"\n";

class AwkwardPathTest : public ::testing::TestWithParam<AwkwardCase> {
protected:
    void SetUp() override {
        root = std::filesystem::canonical(temporary.path().toStdString()).string();
        program = root + "/" + GetParam().program;
        folder = root + "/" + GetParam().folder;
        Put(program, kStandIn);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder);
        entry = root + "/tessaly.desktop";
        Put(entry, LoginEntryText(program, folder));
    }

    QTemporaryDir temporary;
    std::string root, program, folder, entry;
};

TEST_P(AwkwardPathTest, GLibStartsTheProgramInTheFolder) {
    const std::string record = root + "/record";
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr) << ReadFileBytes(entry);
    GAppLaunchContext* context = g_app_launch_context_new();
    g_app_launch_context_setenv(context, "TESSALY_RECORD", record.c_str());
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, &error);
    g_object_unref(context);
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileBytes(record), folder + '\0' + "/s" + '\0');
    // Our own reading of the entry agrees.
    const auto keys = DesktopEntryKeys(ReadFileBytes(entry));
    EXPECT_EQ(ExecArguments(keys.at("Exec")), (std::vector<std::string>{program, "/s"}));
    EXPECT_EQ(UnescapeStringValue(keys.at("Path")), folder);
}

TEST_P(AwkwardPathTest, IsAValidDesktopEntry) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {QString::fromStdString(entry)});
    ASSERT_TRUE(validate.waitForFinished(20000)) << "desktop-file-validate did not run";
    const QString output = QString::fromUtf8(validate.readAll());
    EXPECT_EQ(validate.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("error:")) << output.toStdString() << ReadFileBytes(entry);
    EXPECT_FALSE(output.contains("warning:")) << output.toStdString() << ReadFileBytes(entry);
}

INSTANTIATE_TEST_SUITE_P(Paths, AwkwardPathTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Starts the entry as GLib does, with the stand-in; what it recorded.
std::string LaunchAndRecord(const std::string& entry, const std::string& record) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (!info)
        return "GLib cannot read the entry";
    GAppLaunchContext* context = g_app_launch_context_new();
    g_app_launch_context_setenv(context, "TESSALY_RECORD", record.c_str());
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, nullptr);
    g_object_unref(context);
    g_object_unref(info);
    if (!launched)
        return "GLib cannot start the entry";
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFileBytes(record);
}

// A working folder whose name is not UTF-8 cannot stand in an entry's Path= (GLib refuses such
// a value, and the program would start in the home folder): the entry names a link to it, and
// GLib starts the program in the folder itself. The entry's own folder may have any name.
TEST(ByteNamedFolderTest, GLibStartsTheProgramInTheFolderThroughTheLink) {
    for (const ByteName& byteName : kByteNames) {
        const std::string name = byteName.bytes;
        QTemporaryDir temporary;
        const std::string root = std::filesystem::canonical(temporary.path().toStdString());
        const std::string program = root + "/bin/tessaly";
        Put(program, kStandIn);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const std::string folder = root + "/" + name;
        const std::string other = root + "/other " + name;
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(other);
        const std::string entry = root + "/config " + name + "/autostart/tessaly.desktop";
        const std::string link = root + "/data/login-folder";
        std::filesystem::create_directories(root + "/data");

        std::ostringstream errors;
        LoginEntryKeeper keeper(errors);
        keeper.KeepInStep(entry, {true, 2, program, folder, link});
        EXPECT_EQ(LaunchAndRecord(entry, root + "/record"), folder + '\0' + "/s" + '\0');
        // Saved from another such folder, the entry stays and the link follows.
        keeper.KeepInStep(entry, {true, 2, program, other, link});
        EXPECT_EQ(LaunchAndRecord(entry, root + "/record 2"), other + '\0' + "/s" + '\0');
        EXPECT_EQ(UnescapeStringValue(DesktopEntryKeys(ReadFileBytes(entry)).at("Path")), link);
        EXPECT_EQ(errors.str(), "");
    }
}

// Quoting alone: what needs quotes gets them, "%" is doubled, and reading gives it back. (A
// program whose path holds "%" is not in the table above: GLib looks for the program before
// it undoes "%%", so it would not start it however the entry wrote it.)
TEST(ExecArgumentTest, QuotesOnlyWhatNeedsIt) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {{"/usr/bin/tessaly", "/usr/bin/tessaly"},
                 {"/opt/a b", "\"/opt/a b\""},
                 {"/opt/$x`y`\"z\"\\", "\"/opt/\\$x\\`y\\`\\\"z\\\"\\\\\""},
                 {"/opt/50%", "/opt/50%%"},
                 {"/opt/50% off", "\"/opt/50%% off\""},
                 {"/opt/~it's", "\"/opt/~it's\""},
                 {"", "\"\""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExecArgument(c.argument), c.quoted);
        EXPECT_EQ(ExecArguments(StringValue(ExecArgument(c.argument))),
                  (std::vector<std::string>{c.argument}));
    }
}

} // namespace
