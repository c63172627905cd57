#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessaly;

namespace {

// Empty arguments are skipped, so {"", "/S"} gives "/S". The first one left decides alone: "junk"
// after "/s" does no harm, but "/s" after "junk" is not reached.
struct Case {
    std::vector<const char*> args; // after the program path
    const char* first;
    bool accepted;
    bool background;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, FirstArgumentDecidesTheMode) {
    const Case& c = GetParam();
    // No null pointer ends this vector, so FirstArgument has to stop at the count it is given.
    std::vector<char*> argv{const_cast<char*>("tessaly")};
    for (const char* a : c.args)
        argv.push_back(const_cast<char*>(a));
    const std::string first = FirstArgument(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(IsAcceptedArgument(first), c.accepted);
    EXPECT_EQ(IsBackgroundSwitch(first), c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(Case{{}, "", true, false}, Case{{""}, "", true, false},
                      Case{{"/s"}, "/s", true, true}, Case{{"/S"}, "/S", true, true},
                      Case{{"", "/S"}, "/S", true, true}, Case{{"/s", "junk"}, "/s", true, true},
                      Case{{"-s"}, "-s", false, false}, Case{{"/s/"}, "/s/", false, false},
                      Case{{"/start"}, "/start", false, false}, Case{{"s"}, "s", false, false},
                      Case{{"/ss"}, "/ss", false, false}, Case{{" /s"}, " /s", false, false},
                      Case{{"junk", "/s"}, "junk", false, false}));

// The toolkit is given the program's name and nothing else, terminated by a null pointer, with
// a name even when the system gave none.
TEST(ToolkitCommandLineTest, HoldsOnlyTheProgramsName) {
    const struct {
        const char* argv0;
        const char* name;
    } rows[] = {{"/usr/bin/tessaly", "/usr/bin/tessaly"}, {"", "tessaly"}, {nullptr, "tessaly"}};
    for (const auto& row : rows) {
        ToolkitCommandLine line(row.argv0);
        ASSERT_EQ(line.Argc(), 1);
        EXPECT_STREQ(line.Argv()[0], row.name);
        EXPECT_EQ(line.Argv()[1], nullptr);
    }
}

// The platform the program chose is the one option added, as Qt reads it; none is added for an
// empty choice (the user's QT_QPA_PLATFORM then stands).
TEST(ToolkitCommandLineTest, AddsThePlatformOptionForAChosenPlatformOnly) {
    ToolkitCommandLine chosen("/usr/bin/tessaly", "wayland;xcb");
    ASSERT_EQ(chosen.Argc(), 3);
    EXPECT_STREQ(chosen.Argv()[0], "/usr/bin/tessaly");
    EXPECT_STREQ(chosen.Argv()[1], "-platform");
    EXPECT_STREQ(chosen.Argv()[2], "wayland;xcb");
    EXPECT_EQ(chosen.Argv()[3], nullptr);
    ToolkitCommandLine left("/usr/bin/tessaly", "");
    EXPECT_EQ(left.Argc(), 1);
    EXPECT_EQ(left.Argv()[1], nullptr);
}

} // namespace
