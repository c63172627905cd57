// systemctl as the program runs it, a stand-in on PATH: started with "--user" and the
// arguments where a user manager runs, not at all elsewhere or when there is none to start, and
// its failure told with the first line it wrote.

#include "desktop/UserServiceManager.h"
#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tessaly;

namespace {

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name), had_(std::getenv(name) != nullptr), old_(had_ ? std::getenv(name) : "") {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    std::string old_;
};

struct SystemctlRow {
    const char* name;
    const char* body; // the stand-in's shell commands after it records its arguments; none:
                      // there is no systemctl
    bool managerRuns; // $XDG_RUNTIME_DIR/systemd/private is there
    std::string told; // what Systemctl returns
    bool ran;
};

void PrintTo(const SystemctlRow& row, std::ostream* out) {
    *out << row.name;
}

class SystemctlTest : public ::testing::TestWithParam<SystemctlRow> {};

TEST_P(SystemctlTest, RunsWhereAManagerRunsAndTellsWhatFailed) {
    const SystemctlRow& row = GetParam();
    QTemporaryDir temporary;
    const std::string root = temporary.path().toStdString();
    const std::string record = root + "/record";
    std::filesystem::create_directories(root + "/bin");
    if (row.body) {
        std::ofstream(root + "/bin/systemctl")
            << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" << record << "'\n"
            << row.body << "\n";
        std::filesystem::permissions(root + "/bin/systemctl", std::filesystem::perms::owner_all);
    }
    if (row.managerRuns) {
        std::filesystem::create_directories(root + "/runtime/systemd");
        std::ofstream(root + "/runtime/systemd/private");
    }
    // Only the stand-in: no other systemctl is ever reached.
    const ScopedVariable path("PATH", root + "/bin");
    const ScopedVariable runtime("XDG_RUNTIME_DIR", root + "/runtime");
    SystemctlUserManager manager;
    EXPECT_EQ(manager.Systemctl({"start", "tessaly.timer"}), row.told);
    EXPECT_EQ(std::filesystem::exists(record), row.ran);
    if (row.ran) {
        EXPECT_EQ(ReadFileBytes(record), "--user start tessaly.timer\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SystemctlTest,
    ::testing::Values(
        SystemctlRow{"Done", "echo started; echo 'a warning' >&2", true, "", true},
        SystemctlRow{"FailedWithAReason",
                     "echo 'Failed to start tessaly.timer: Unit tessaly.timer not found.' >&2; "
                     "echo 'See the log.' >&2; exit 5",
                     true,
                     "systemctl --user start tessaly.timer failed: Failed to start "
                     "tessaly.timer: Unit tessaly.timer not found.",
                     true},
        SystemctlRow{"FailedSilently", "exit 3", true,
                     "systemctl --user start tessaly.timer failed: it ended with status 3", true},
        SystemctlRow{"NoUserManager", "exit 0", false, "", false},
        SystemctlRow{"NoSystemctl", nullptr, true, "", false}),
    [](const ::testing::TestParamInfo<SystemctlRow>& row) { return std::string(row.param.name); });

} // namespace
