/*
 * Checks how the settings decide whether the wallpaper changes by itself, and the date text that
 * the once-a-day rule relies on. Each row is written to a temporary settings file, replacing the
 * row before it, and read through a new TIniFile, so missing keys and odd values take the same way
 * as in a real file.
 */
#include "change/ChangeRules.h"

#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace tessaly;

namespace {

TEST(DateText, TwoDigitDayAndMonthFourDigitYear) {
    EXPECT_EQ(DateText({9, 3, 2006}), "09.03.2006");
    EXPECT_EQ(DateText({31, 12, 999}), "31.12.0999");
}

class Rules : public ::testing::Test {
protected:
    void Write(const std::string& text) {
        path = dir.filePath("ozri.ini").toStdString();
        std::ofstream(path, std::ios::binary) << text;
    }
    QTemporaryDir dir;
    std::string path;
};

// A missing key and text that is not a number both count as 0, hence on; every other number, -1
// included, is off.
TEST_F(Rules, AutomaticChangeIsOnOnlyForZero) {
    const std::pair<const char*, bool> rows[] = {{"", true},
                                                 {"[Load]\nStart=0\n", true},
                                                 {"[Load]\nStart=1\n", false},
                                                 {"[Load]\nStart=-1\n", false},
                                                 {"[Load]\nStart=2\n", false},
                                                 {"[Load]\nStart=abc\n", true}};
    for (const auto& [text, on] : rows) {
        Write(text);
        EXPECT_EQ(AutomaticChangeOn(TIniFile(path)), on) << text;
    }
}

TEST_F(Rules, DayRule) {
    struct Row {
        const char* run; // nullptr: no key
        const char* stamp;
        bool change;
    };
    // Run=0 or no Run allows every change, 1 compares the stamp with today as plain text, and 2 or
    // -1 allow none. So with Run=1 the stamp "15.12.26" counts as another day.
    const std::string today = "15.12.2026";
    const Row rows[] = {
        {"0", "15.12.2026", true},   {"0", "14.12.2026", true},     {"1", "15.12.2026", false},
        {"1", "14.12.2026", true},   {"1", nullptr, true},          {"1", "15.12.26", true},
        {"1", "15/12/2026", true},   {"1", "5.12.2026", true},      {"2", "14.12.2026", false},
        {"-1", "14.12.2026", false}, {nullptr, "15.12.2026", true}, {"$1", "15.12.2026", false},
    };
    for (const Row& r : rows) {
        std::string text;
        if (r.run)
            text += std::string("[RunTime]\nRun=") + r.run + "\n";
        if (r.stamp)
            text += std::string("[Date Last Change]\n0=") + r.stamp + "\n";
        Write(text);
        EXPECT_EQ(DayRuleAllowsChange(TIniFile(path), today), r.change) << text;
    }
}

} // namespace
