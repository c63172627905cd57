#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessaly;

namespace {

struct Case {
    std::vector<const char*> args; // after the program path
    const char* first;
    bool accepted;
    bool background;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, FirstArgumentDecidesTheMode) {
    const Case& c = GetParam();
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

} // namespace
