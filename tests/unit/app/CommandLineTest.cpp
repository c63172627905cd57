#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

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

} // namespace
