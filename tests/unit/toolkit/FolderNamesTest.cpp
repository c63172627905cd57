// Mask matching, the lists' order of names and path joining, without any widget.

#include "toolkit/FolderNames.h"

#include <gtest/gtest.h>

namespace {

// One row of the mask table: `masks` is a list parted by semicolons, and `matches` is the answer
// expected for `name`.
struct MaskCase {
    const char* name;
    const char* masks;
    bool matches;
};

const MaskCase MaskCases[] = {
    {"sea.jpg", "*.jpg;*.bmp;*.wmf", true},
    {"SEA.JPG", "*.jpg;*.bmp;*.wmf", true},
    {"shore.Bmp", "*.jpg;*.bmp;*.wmf", true},
    {"wave.wmf", "*.jpg;*.bmp;*.wmf", true},
    {"sea.jpeg", "*.jpg;*.bmp;*.wmf", false},
    {"sea.jpg.txt", "*.jpg;*.bmp;*.wmf", false},
    {"jpg", "*.jpg", false},
    {".jpg", "*.jpg", true},
    {"a.b.jpg", "*.jpg", true},
    {"noext", "*.*", true},
    {"noext", "*", true},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abbbc", "a*c", true},
    {"abcd", "a*c", false},
    {"x", ";;*.jpg;", false},
    {"x.jpg", ";;*.jpg;", true},
    {"x", "", false},
    {"кот.JPG", "*.jpg", true},
};

TEST(FolderNames, MasksMatchWithoutRegardToLetterCase) {
    for (const MaskCase& c : MaskCases)
        EXPECT_EQ(MatchesAnyMask(c.name, c.masks), c.matches) << c.name << " / " << c.masks;
}

TEST(FolderNames, NamesSortAsTheListsShowThem) {
    std::vector<std::string> names{"b.jpg",     "Sea.jpg",   "a_start.bmp", "sea.jpg", "B.jpg",
                                   "shore.bmp", "short.bmp", "10.jpg",      "2.jpg"};
    SortNames(names);
    // Digits compare one by one, so 10.jpg precedes 2.jpg. Names that differ only in case put the
    // capital first: B.jpg precedes b.jpg although the input has them the other way round, so a
    // stable sort that ignores case would not be enough.
    EXPECT_EQ(names, (std::vector<std::string>{"10.jpg", "2.jpg", "a_start.bmp", "B.jpg", "b.jpg",
                                               "Sea.jpg", "sea.jpg", "shore.bmp", "short.bmp"}));
}

TEST(FolderNames, PathsJoinWithOneSeparator) {
    EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinPath("/pictures", "a.jpg"), "/pictures/a.jpg");
    EXPECT_EQ(JoinPath("/pictures/", "a.jpg"), "/pictures/a.jpg");
}

} // namespace
