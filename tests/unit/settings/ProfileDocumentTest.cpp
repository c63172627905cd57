// The document's edits piled up in one document read as the same edits made one at a time, each
// on the text the one before left; and its listing gives each key line the value of the first
// line of its name, whatever the names.

#include "settings/ProfileDocument.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaly;

namespace {

std::string Shown(const std::string& text) {
    std::string shown;
    for (const char c : text)
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n\n")
                             : std::string(1, c);
    return shown;
}

// Small random settings texts and edits, with few names, so that sections and keys meet often.
class RandomProfiles {
public:
    explicit RandomProfiles(unsigned seed) : random_(seed) {}

    std::string Text() {
        const char* const ends[] = {"\n", "\r\n", "\r"};
        const std::string end = ends[Pick(3)];
        std::string text = Pick(8) == 0 ? "\xEF\xBB\xBF" : "";
        const int lines = Pick(12);
        for (int i = 0; i < lines; ++i) {
            switch (Pick(7)) {
            case 0:
                text += "[" + Name() + "]";
                break;
            case 1:
                text += ";" + Name() + "=x";
                break;
            case 2:
                text += Pick(2) ? "" : " \t";
                break;
            case 3:
                text += "stray " + Name();
                break;
            default:
                text += " " + Name() + " = " + Value();
                break;
            }
            if (i + 1 < lines || Pick(3) != 0)
                text += end;
        }
        return text;
    }

    // One edit, and a description of it.
    std::string Edit(ProfileDocument& document) {
        const std::string section = Name();
        const std::string key = Name();
        switch (Pick(5)) {
        case 0:
            document.EraseSection(section);
            return "erase [" + section + "]";
        case 1:
            document.DeleteKey(section, key);
            return "delete " + section + "/" + key;
        case 2: {
            std::vector<std::string> values;
            for (int i = Pick(4); i > 0; --i)
                values.push_back(Value());
            document.ReplaceSectionWithList(section, values);
            return "list [" + section + "] of " + std::to_string(values.size());
        }
        default: {
            const std::string value = Value();
            document.SetValue(section, key, value);
            return "set " + section + "/" + key + "=" + value;
        }
        }
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string Name() {
        const char* const names[] = {"a", "A", "b", "File Path", "0", "1"};
        return names[Pick(6)];
    }
    std::string Value() {
        const char* const values[] = {"1", "", " padded ", "'q'", "/p/x.jpg", "a=b"};
        return values[Pick(6)];
    }

    std::mt19937 random_;
};

// A document holds its edits as parts of the old text and of new texts; what it reads and
// writes must not depend on where those parts meet.
TEST(ProfileDocument, EditsInOneDocumentGiveTheTextOfEditsMadeOneByOne) {
    RandomProfiles random(20260315);
    for (int round = 0; round < 3000; ++round) {
        const std::string start = random.Text();
        ProfileDocument together(start);
        std::string oneByOne = start;
        std::string story = Shown(start);
        for (int edit = 0; edit < 6; ++edit) {
            // The same edit on both: the random source is copied, so that both draw alike.
            RandomProfiles copy = random;
            story += "\n" + random.Edit(together);
            ProfileDocument fresh(oneByOne);
            copy.Edit(fresh);
            oneByOne = fresh.Text();
            ASSERT_EQ(Shown(together.Text()), Shown(oneByOne)) << story;
            for (const char* section : {"a", "b", "File Path"})
                for (const char* key : {"a", "0", "1"})
                    ASSERT_EQ(together.Value(section, key),
                              ProfileDocument(oneByOne).Value(section, key))
                        << story << "\nreading " << section << "/" << key;
        }
        EXPECT_EQ(together.Changed(), together.Text() != start);
    }
}

// The first line of each name, found the plain way.
std::vector<ProfileDocument::Entry>
ListedByHand(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::vector<ProfileDocument::Entry> listed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t first = i;
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(lines[j].first, lines[i].first)) {
                first = j;
                break;
            }
        listed.push_back({lines[i].first, lines[first].second});
    }
    return listed;
}

TEST(ProfileDocument, ListingGivesEachNameItsFirstValue) {
    std::mt19937 random(7);
    const std::vector<std::vector<std::string>> nameSets = {
        {"0", "1", "2", "3", "4", "5", "6", "7"},    // numbers, in any order
        {"0", "00", "1", "01", "10", "x", "X", "k"}, // numbers spelt two ways, and letter case
        {"10", "9", "Path", "path", "PATH", "a b", "A B", "="}};
    for (const auto& names : nameSets) {
        for (int round = 0; round < 400; ++round) {
            std::vector<std::pair<std::string, std::string>> lines;
            std::string text = "[other]\n0=no\n[File Path]\n";
            const int count = std::uniform_int_distribution<int>(0, 12)(random);
            for (int i = 0; i < count; ++i) {
                const std::string name = names[random() % names.size()];
                if (name == "=")
                    continue;
                const std::string value = "/p/" + std::to_string(i);
                lines.emplace_back(name, value);
                text += name + "=" + value + "\n";
                if (random() % 4 == 0)
                    text += "; a note\nno key\n";
            }
            text += "[later]\n1=no\n";
            const ProfileDocument document(text);
            const auto expected = ListedByHand(lines);
            const auto keys = document.Keys("file path");
            ASSERT_EQ(keys.size(), expected.size()) << text;
            const PackedStrings values = document.Values("File Path", 2047);
            ASSERT_EQ(values.Size(), expected.size()) << text;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(keys[i].name, expected[i].name) << text;
                EXPECT_EQ(keys[i].value, expected[i].value) << text;
                EXPECT_EQ(values.At(i), expected[i].value) << text;
            }
        }
    }
}

TEST(ProfileDocument, ValuesAreCutToTheLimit) {
    const ProfileDocument document("[s]\n0=abcdef\n1=ab\n2=\"abcdefgh\"\n");
    EXPECT_EQ(document.Values("s", 3).Strings(), (std::vector<std::string>{"abc", "ab", "abc"}));
}

} // namespace
