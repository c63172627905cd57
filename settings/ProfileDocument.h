#pragma once
// The text of a settings file, read by the rules of the Windows profile format and edited line
// by line, so that every line an edit does not touch is written back byte for byte.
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
//
// Cost: the text is kept as the file gave it and read where a question or an edit needs it:
// the document is a list of parts, each a run of whole lines of the file or of a text an edit
// added, and nothing is held per line. Section lines are found by a byte search for "[", so
// that a question costs a pass over the text at the speed of that search, and a pass over the
// lines of its section; a listing costs two passes over its section (and a sort of its names'
// hashes when they are not increasing numbers, as the program writes them).

#include "settings/PackedStrings.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

class ProfileDocument {
public:
    // The line end of lines added to a file that has none yet, as in any text file of this
    // system; a file that already has line ends gets new lines ending like its first line (as
    // the text is at the time of the edit).
    static constexpr const char* NewFileLineEnd = "\n";

    explicit ProfileDocument(std::string text);
    // A document that looks into `text`, which must outlive it unchanged.
    struct Borrowed {};
    ProfileDocument(std::string_view text, Borrowed);
    // The parts look into texts the document holds: it may move but not be copied.
    ProfileDocument(ProfileDocument&&) = default;
    ProfileDocument& operator=(ProfileDocument&&) = default;
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    // The whole text with every edit applied.
    std::string Text() const;
    // The same text as consecutive parts, valid until the next edit.
    std::vector<std::string_view> Parts() const;
    // Whether the text differs from the one the document was made from.
    bool Changed() const;

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    struct Entry {
        std::string name; // as the file spells it
        std::string value;
    };
    // The key lines of the section that is read, in file order, each with the value its name
    // reads as; key lines with an empty name are left out.
    std::vector<Entry> Keys(const std::string& section) const;
    // Keys without copies: calls `visit` with each name and value as Keys would give them,
    // until it returns false. The views are valid during the call.
    void VisitKeys(
        const std::string& section,
        const std::function<bool(std::string_view name, std::string_view value)>& visit) const;
    // The values of Keys, each cut to at most `limit` bytes.
    PackedStrings Values(const std::string& section, std::size_t limit) const;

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
    struct Line {
        std::string_view text; // without its line end
        std::string_view end;  // "\r\n", "\n", "\r", or empty for a last line without one
        Kind kind = Kind::Blank;
        std::string_view name;  // the section or key name
        std::string_view value; // the key's value as read
    };
    // Where a line starts: the part that holds it and the offset in that part. The end of the
    // document is {parts_.size(), 0}.
    struct Place {
        std::size_t part = 0;
        std::size_t offset = 0;
        bool operator==(const Place&) const = default;
    };
    // The lines of the section that is read: from its section line up to the next one.
    struct Range {
        Place header;
        Place end;
    };

    static Line ParseLine(std::string_view text, std::string_view end);
    void Start(std::string_view text);
    // Calls visit(place, line) for each line from `from` until `to` or until it returns false.
    template <typename Visit> void Walk(Place from, Place to, Visit visit) const;
    Place End() const { return {parts_.size(), 0}; }
    // The first section line at or after `from` and its line; End() when there is none.
    std::pair<Place, Line> NextSectionLine(Place from) const;
    std::optional<Range> FindSection(std::string_view section) const;
    // The key lines of a range with a name, in file order, each with the line whose value it
    // reads as; `increasing` tells that the names are increasing numbers (none repeats).
    template <typename Visit>
    void VisitRangeKeys(const Range& range, bool increasing, Visit visit) const;
    // Whether the names of the range's key lines are increasing numbers.
    bool IncreasingNames(const Range& range) const;
    // About as many as the range's lines (more for a mixture of CR and LF line ends, fewer for a
    // mixture of CR and CR LF ones), and its bytes.
    std::pair<std::size_t, std::size_t> RangeSize(const Range& range) const;
    // Keeps a text that an edit adds for as long as the document lives.
    std::string_view Keep(std::string text);
    // Puts `text` (whole lines) in place of `length` bytes at `place`.
    void Splice(Place place, std::size_t length, std::string_view text);
    // Keeps the lines of [from, to) for which `keep` is true; true when any was dropped.
    bool Filter(Place from, Place to, const std::function<bool(const Line&)>& keep);
    // Gives the last line its line end when it has none.
    void EndLastLine();
    void JoinSplitLineEnds();
    // The byte that follows `length` bytes from `place`; NUL at the end of the text.
    char FirstByteAfter(Place place, std::size_t length) const;
    // The line end of new lines: the text's first one, or NewFileLineEnd.
    std::string_view LineEnd() const;

    // The text the document was made from, and every text that edits add (a deque, so that
    // they never move while the parts look into them).
    std::string_view source_;
    std::deque<std::string> texts_;
    std::string_view bom_;
    std::vector<std::string_view> parts_; // runs of whole lines, none empty
};

// Names compare equal when they differ in ASCII letter case only.
bool SameName(std::string_view a, std::string_view b);

} // namespace tessaly
