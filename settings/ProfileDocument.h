#pragma once
// The text of a settings file held as lines, read by the rules of the Windows profile format and
// edited line by line, so that every line an edit does not touch is written back byte for byte.
//
// How a line is read (blanks are spaces, tabs and vertical tabs):
// - a line that is empty or holds only blanks carries nothing;
// - a line whose first non-blank character is ";" is a comment; no other line is, and a ";"
//   later in a line is part of the name or value;
// - a line whose first non-blank character is "[" opens a section; its name is the text up to
//   the first "]" or, when the "]" is missing, up to the end of the line, blanks trimmed;
//   whatever follows the "]" is ignored;
// - a line holding "=" is a key line of the section opened last: the key name is the text
//   before the first "=" and the value the text after it, both with blanks trimmed at their
//   ends; then one pair of matching quotes ("..." or '...') around the whole value is removed.
//   A key line with an empty name is read with the key "" but not listed;
// - any other line (text without "=") is no key: it is kept, neither read nor listed, and goes
//   with its section when the section is erased;
// - lines before the first section belong to no section and are never read.
// Section and key names match without regard to ASCII letter case. Of two sections with the
// same name, the first one is the one that is read and changed; of two keys of one section
// with the same name, the first one is read and changed, and the listing names each line, each
// with the first one's value.
// Line ends may be CR, LF or CR LF, and the last line may have none. A UTF-8 byte-order mark
// at the very start of the file is kept but not read as part of the first line.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class ProfileDocument {
public:
    // The line end of lines added to a file that has none yet, as in any text file of this
    // system; a file that already has line ends gets new lines ending like its first line.
    static constexpr const char* NewFileLineEnd = "\n";

    explicit ProfileDocument(std::string text);
    // The lines look into texts the document holds: it may move but not be copied.
    ProfileDocument(ProfileDocument&&) = default;
    ProfileDocument& operator=(ProfileDocument&&) = default;
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    // The whole text with every edit applied.
    std::string Text() const;

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    struct Entry {
        std::string name; // as the file spells it
        std::string value;
    };
    // The key lines of the section that is read, in file order, each with the value its name
    // reads as; key lines with an empty name are left out.
    std::vector<Entry> Keys(const std::string& section) const;

    // Gives the key the value: an existing key line is rewritten in its place (as the file
    // spells the name, "name=value"), a new key goes right after the last key line of its
    // section, a new section goes at the end of the file as "[section]" and "key=value". A value
    // that would not read back as it is (blanks at its ends, or a matching pair of quotes around
    // it) is written between double quotes. A line break or NUL byte in a name or value would
    // start a line of its own, so the text is cut there.
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    // Erases the section (as EraseSection does) and writes `values` into it anew as the keys
    // "0", "1", ... in order, at the end of the file: the same text as SetValue for each key in
    // turn would give. No section is written for no values.
    void ReplaceSectionWithList(const std::string& section, const std::vector<std::string>& values);
    // Removes the section lines of that name and their other lines but comments and blank lines.
    // Every section of the name goes, so no older copy of it comes to light. True when changed.
    bool EraseSection(const std::string& section);
    // Removes every line of the key in the section that is read. True when changed.
    bool DeleteKey(const std::string& section, const std::string& key);

private:
    enum class Kind { Blank, Comment, Section, Key, Other };
    // A line and its parts, seen in the texts that the document keeps (texts_).
    struct Line {
        std::string_view text; // without its line end
        std::string_view end;  // "\r\n", "\n", "\r", or empty for a last line without one
        Kind kind = Kind::Blank;
        std::string_view name;  // the section or key name
        std::string_view value; // the key's value as read
    };
    struct Range {
        std::size_t header; // index of the section line
        std::size_t end;    // one past the section's last line
    };

    static Line ParseLine(std::string_view text, std::string_view end);
    // Keeps a text that an edit adds for as long as the document lives.
    std::string_view Keep(std::string text);
    std::optional<Range> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindKey(const Range& range, std::string_view key) const;
    // The line end of new lines: the first line's, as a reading of the text would find it.
    std::string_view LineEnd() const;
    // Whether the text would read the two lines as one line end: a lone CR and an empty LF line
    // make one CR LF. A removal that brings such lines together joins them, so that the
    // document is always what its text reads as.
    static bool WouldJoin(const Line& line, const Line& next);
    void EndLastLine();

    // The file's text and every text that edits add; a deque, so that they never move while
    // the lines look into them.
    std::deque<std::string> texts_;
    std::string_view bom_;
    std::vector<Line> lines_;
};

// Names compare equal when they differ in ASCII letter case only.
bool SameName(std::string_view a, std::string_view b);

} // namespace tessaly
