#include "change/WallpaperSelection.h"

#include "errors/Exception.h"
#include "settings/BatchedWrites.h"
#include "settings/IniFile.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

using namespace tessaly;

namespace {

class VectorList : public WallpaperList {
public:
    explicit VectorList(std::vector<std::string> entries) : items(std::move(entries)) {}
    int Count() const override { return static_cast<int>(items.size()); }
    std::string At(int index) const override { return items.at(static_cast<std::size_t>(index)); }
    void Delete(int index) override { items.erase(items.begin() + index); }
    std::vector<std::string> items;
};

// A settings file in a temporary folder, a list, and hooks that record what they are asked.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("ozri.ini").toStdString();
    }

    void WriteSettings(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string ReadSettings() const { return ReadFileBytes(path); }

    // Stores the list under keys "0".."n-1" and returns a selection over it.
    void Store(const std::vector<std::string>& entries, const std::string& lastUsed, int order) {
        TIniFile ini(path);
        for (std::size_t i = 0; i < entries.size(); ++i)
            ini.WriteString("File Path", std::to_string(i), entries[i]);
        if (!lastUsed.empty())
            ini.WriteString("Last File Path", "0", lastUsed);
        ini.WriteString("Set of Change", "Change", std::to_string(order));
        list.items = entries;
    }

    // One step, and its writes made, as the run makes them at its end.
    bool Change() {
        TIniFile ini(path);
        BatchedWrites writes(ini);
        const ChangeHooks recording = hooks();
        WallpaperSelection selection(list, ini, writes, recording);
        const bool again = selection.ChangeWallpaper();
        writes.Write();
        return again;
    }

    ChangeHooks hooks() {
        ChangeHooks recording;
        recording.apply = [this](const std::string& p, Placement placement) {
            attempts.push_back(p);
            placements.push_back(placement);
            if (failures.count(p))
                failures[p]();
        };
        recording.showError = [this](const std::string& text) { messages.push_back(text); };
        recording.clock = [this] {
            const std::uint32_t s = seeds.empty() ? 0 : seeds.front();
            if (!seeds.empty())
                seeds.pop_front();
            return s;
        };
        return recording;
    }

    std::string LastUsed() const { return TIniFile(path).ReadString("Last File Path", "0", ""); }

    QTemporaryDir dir;
    std::string path;
    VectorList list{{}};
    std::vector<std::string> attempts;
    std::vector<Placement> placements; // the placement of each attempt
    std::vector<std::string> messages;
    std::map<std::string, std::function<void()>> failures;
    std::deque<std::uint32_t> seeds;
};

struct SequentialCase {
    const char* lastUsed;
    const char* chosen;
};

class SequentialOrder : public Selection, public ::testing::WithParamInterface<SequentialCase> {};

TEST_P(SequentialOrder, TakesTheEntryAfterTheLastUsedOne) {
    Store({"/p/A.bmp", "/p/B.bmp", "/p/C.bmp"}, GetParam().lastUsed, 1);
    EXPECT_FALSE(Change());
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0], GetParam().chosen);
    EXPECT_EQ(LastUsed(), GetParam().chosen);
    EXPECT_EQ(list.items.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Table, SequentialOrder,
                         ::testing::Values(SequentialCase{"/p/A.bmp", "/p/B.bmp"},
                                           SequentialCase{"/p/B.bmp", "/p/C.bmp"},
                                           SequentialCase{"/p/C.bmp", "/p/A.bmp"},
                                           SequentialCase{"", "/p/B.bmp"},
                                           SequentialCase{"/p/X.bmp", "/p/B.bmp"}));

TEST_F(Selection, SequentialRunsThroughTheListAndWraps) {
    Store({"/p/A.bmp", "/p/B.bmp", "/p/C.bmp"}, "", 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Change());
    EXPECT_EQ(attempts, (std::vector<std::string>{"/p/B.bmp", "/p/C.bmp", "/p/A.bmp", "/p/B.bmp"}));
}

// The picture is applied placed as the settings say; a stored value that names no placement
// stretches it, as a file without one does.
TEST_F(Selection, AppliesThePictureWithTheStoredPlacement) {
    const std::pair<const char*, Placement> cases[] = {
        {nullptr, Placement::Stretch}, {"0", Placement::Stretch},   {"1", Placement::Fill},
        {"2", Placement::Fit},         {"3", Placement::Centre},    {"4", Placement::Stretch},
        {"-1", Placement::Stretch},    {"fit", Placement::Stretch}, {"", Placement::Stretch},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored ? stored : "(none)");
        WriteSettings(stored ? std::string("[Placement]\nMode=") + stored + "\n" : "");
        Store({"/p/A.bmp", "/p/B.bmp"}, "/p/A.bmp", 1);
        placements.clear();
        EXPECT_FALSE(Change());
        EXPECT_EQ(placements, std::vector<Placement>{expected});
    }
}

TEST(RandomPick, HighWordOfCountTimesAdvancedSeed) {
    struct Row {
        std::uint32_t seed;
        int count;
        int n;
    };
    // seed' = seed * 134775813 + 1 (mod 2^32); n = (count * seed') >> 32, worked out by hand.
    for (const Row& r : {Row{0, 10, 0}, Row{0xFFFFFFFFu, 2, 1}, Row{0xFFFFFFFFu, 3, 2},
                         Row{0xFFFFFFFFu, 10, 9}, Row{123456789u, 5, 2}, Row{0x80000000u, 10, 5}})
        EXPECT_EQ(WallpaperSelection::RandomPick(r.seed, r.count), r.n) << r.seed << " " << r.count;
}

TEST_F(Selection, RandomReseedsAndDrawsAgainWhenItHitsTheLastUsedPath) {
    Store({"/p/A.bmp", "/p/B.bmp"}, "/p/A.bmp", 0);
    seeds = {0, 0, 0xFFFFFFFFu}; // positions 0, 0 (the last-used path), then 1
    EXPECT_FALSE(Change());
    EXPECT_EQ(attempts, std::vector<std::string>{"/p/B.bmp"});
    EXPECT_TRUE(seeds.empty());
}

TEST_F(Selection, ShortLists) {
    Store({}, "/p/A.bmp", 0);
    EXPECT_FALSE(Change());

    Store({"/p/A.bmp"}, "/p/A.bmp", 1);
    const std::string before = ReadSettings();
    EXPECT_FALSE(Change());
    EXPECT_EQ(ReadSettings(), before);
    EXPECT_TRUE(attempts.empty());

    for (int order : {0, 1}) {
        Store({"/p/X.bmp"}, "/p/A.bmp", order);
        attempts.clear();
        EXPECT_FALSE(Change());
        EXPECT_EQ(attempts, std::vector<std::string>{"/p/X.bmp"});
        EXPECT_EQ(LastUsed(), "/p/X.bmp");
    }
}

TEST_F(Selection, DuplicatesOfTheLastUsedPathNeverLoop) {
    // Sequential: A last wraps to position 0, which holds A again; the pick moves past every
    // copy of A in a row, not just one.
    const std::vector<std::string> entryLists[] = {
        {"/p/A.bmp", "/p/B.bmp", "/p/A.bmp"}, {"/p/A.bmp", "/p/A.bmp", "/p/B.bmp", "/p/A.bmp"}};
    for (const std::vector<std::string>& entries : entryLists) {
        attempts.clear();
        Store(entries, "/p/A.bmp", 1);
        EXPECT_FALSE(Change());
        EXPECT_EQ(attempts, std::vector<std::string>{"/p/B.bmp"}) << entries.size() << " entries";
    }

    // Every entry equal to the last-used path: nothing to change.
    attempts.clear();
    for (int order : {0, 1}) {
        Store({"/p/A.bmp", "/p/A.bmp"}, "/p/A.bmp", order);
        EXPECT_FALSE(Change());
    }
    EXPECT_TRUE(attempts.empty());
}

TEST_F(Selection, FailedEntriesLeaveTheListAndTheirOwnLines) {
    const std::vector<std::string> entries{"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg",
                                           "/p/4.jpg"};
    Store(entries, "/p/0.jpg", 1); // sequential from position 0: position 1, twice
    failures["/p/1.jpg"] = [] { throw EFOpenError("/p/1.jpg", "No such file or directory"); };
    failures["/p/2.jpg"] = [] { throw EInvalidGraphic("Bitmap image is not valid"); };

    EXPECT_TRUE(Change());
    EXPECT_TRUE(Change());
    EXPECT_FALSE(Change());

    EXPECT_EQ(attempts, (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}));
    EXPECT_EQ(messages, std::vector<std::string>{"Файл /p/1.jpg недоступен"});
    EXPECT_EQ(list.items, (std::vector<std::string>{"/p/0.jpg", "/p/3.jpg", "/p/4.jpg"}));
    std::vector<std::string> lines;
    TIniFile(path).ReadSectionValues("File Path", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"0=/p/0.jpg", "3=/p/3.jpg", "4=/p/4.jpg"}));
    EXPECT_EQ(LastUsed(), "/p/3.jpg");
}

TEST_F(Selection, OtherFailuresPassOutAndChangeNothing) {
    Store({"/p/A.bmp", "/p/B.bmp"}, "/p/A.bmp", 1);
    failures["/p/B.bmp"] = [] { throw EFCreateError("/data/ozri.bmp", "Permission denied"); };
    EXPECT_THROW(Change(), EFCreateError);
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(LastUsed(), "/p/A.bmp");
    std::vector<std::string> lines;
    TIniFile(path).ReadSectionValues("File Path", lines);
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
