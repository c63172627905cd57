#include "settings/ProfileDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace tessaly {

namespace {

constexpr const char* Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A name's hash without regard to ASCII letter case (FNV-1a over the lowered bytes).
std::uint64_t FoldedHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(AsciiLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

// The number a name spells in decimal as the program writes list keys (no sign, no leading
// zero, at most 18 digits), or nothing.
std::optional<std::uint64_t> ListNumber(std::string_view name) {
    if (name.empty() || name.size() > 18 || (name.size() > 1 && name.front() == '0'))
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Drops one pair of matching quotes around the whole value.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A name or value ends at a line break or NUL byte: beyond it the text would begin a new line.
std::string_view OneLine(std::string_view text) {
    std::size_t end = text.size();
    for (const char stop : {'\r', '\n', '\0'})
        if (const void* found = std::memchr(text.data(), stop, end))
            end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    return text.substr(0, end);
}

// The line of `text` that starts at `pos`, looked for byte by byte: for one line among many,
// where a search for the next CR and the next LF could each run to the end of the text.
void SplitOneLine(std::string_view text, std::size_t pos, std::string_view& line,
                  std::string_view& end) {
    std::size_t stop = pos;
    while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r')
        ++stop;
    const std::size_t endLength =
        stop == text.size()                                                      ? 0
        : text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2
                                                                                 : 1;
    line = text.substr(pos, stop - pos);
    end = text.substr(stop, endLength);
}

// Splits a text into lines. The next CR and the next LF are each searched once and kept, so
// that a text with one kind of line end only is not searched to its end for the other at
// every line.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text) {}

    // The line that starts at `pos` (before the end of the text): its text and its line end.
    void Split(std::size_t pos, std::string_view& line, std::string_view& end) {
        const std::size_t stop = std::min(Next(nextLf_, '\n', pos), Next(nextCr_, '\r', pos));
        const std::size_t endLength =
            stop == text_.size()                                                        ? 0
            : text_[stop] == '\r' && stop + 1 < text_.size() && text_[stop + 1] == '\n' ? 2
                                                                                        : 1;
        line = text_.substr(pos, stop - pos);
        end = text_.substr(stop, endLength);
    }

private:
    std::size_t Next(std::size_t& cached, char c, std::size_t pos) const {
        if (cached == Unknown || cached < pos) {
            const void* found = std::memchr(text_.data() + pos, c, text_.size() - pos);
            cached = found
                         ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                         : text_.size();
        }
        return cached;
    }

    // Lines are split in order, so a kept position before the line is the only one outdated.
    static constexpr std::size_t Unknown = static_cast<std::size_t>(-1);
    std::string_view text_;
    std::size_t nextLf_ = Unknown;
    std::size_t nextCr_ = Unknown;
};

// Adds a key line's text to `line`: the name, "=" and the value as it must stand in the file to
// read back unchanged (between double quotes when it has blanks at its ends, or a matching
// pair of quotes around it).
void AppendKeyLine(std::string& line, std::string_view name, std::string_view value) {
    const std::string_view key = OneLine(name);
    const std::string_view text = OneLine(value);
    const bool quoted = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) ||
                                          Unquote(text).size() != text.size());
    line += key;
    line += '=';
    if (quoted)
        line += '"';
    line += text;
    if (quoted)
        line += '"';
}

std::string KeyLineText(std::string_view name, std::string_view value) {
    std::string line;
    AppendKeyLine(line, name, value);
    return line;
}

// A section line's text.
std::string SectionLineText(std::string_view section) {
    std::string line = "[";
    line += OneLine(section);
    line += ']';
    return line;
}

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

ProfileDocument::ProfileDocument(std::string source) {
    Start(texts_.emplace_back(std::move(source)));
}

ProfileDocument::ProfileDocument(std::string_view text, Borrowed) {
    Start(text);
}

void ProfileDocument::Start(std::string_view text) {
    source_ = text;
    if (text.substr(0, 3) == Utf8Bom) {
        bom_ = text.substr(0, 3);
        text.remove_prefix(3);
    }
    if (!text.empty())
        parts_.push_back(text);
}

std::string_view ProfileDocument::LineEnd() const {
    std::string_view line;
    std::string_view end;
    if (!parts_.empty())
        SplitOneLine(parts_.front(), 0, line, end);
    return end.empty() ? NewFileLineEnd : end;
}

std::string_view ProfileDocument::Keep(std::string text) {
    return texts_.emplace_back(std::move(text));
}

ProfileDocument::Line ProfileDocument::ParseLine(std::string_view text, std::string_view end) {
    Line line;
    line.text = text;
    line.end = end;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty()) {
        line.kind = Kind::Blank;
    } else if (trimmed.front() == ';') {
        line.kind = Kind::Comment;
    } else if (trimmed.front() == '[') {
        line.kind = Kind::Section;
        line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
    } else {
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos) {
            line.kind = Kind::Other;
            return line;
        }
        line.kind = Kind::Key;
        line.name = Trim(trimmed.substr(0, equals));
        line.value = Unquote(Trim(trimmed.substr(equals + 1)));
    }
    return line;
}

template <typename Visit> void ProfileDocument::Walk(Place from, Place to, Visit visit) const {
    for (Place place = from; place.part < parts_.size() && !(place == to);) {
        // Only up to `to`, so that the line end searches stop there.
        const std::string_view part =
            place.part == to.part ? parts_[place.part].substr(0, to.offset) : parts_[place.part];
        LineSplitter splitter(part);
        while (place.offset < part.size() && !(place == to)) {
            std::string_view text;
            std::string_view end;
            splitter.Split(place.offset, text, end);
            if (!visit(place, ParseLine(text, end)))
                return;
            place.offset += text.size() + end.size();
        }
        if (!(place == to))
            place = {place.part + 1, 0};
    }
}

// Section lines are found by their "[" alone, so that the lines between them (the keys of a
// list of millions of entries) are passed at the speed of a byte search.
std::pair<ProfileDocument::Place, ProfileDocument::Line>
ProfileDocument::NextSectionLine(Place from) const {
    for (Place place = from; place.part < parts_.size(); place = {place.part + 1, 0}) {
        const std::string_view part = parts_[place.part];
        for (std::size_t pos = place.offset; pos < part.size();) {
            const void* found = std::memchr(part.data() + pos, '[', part.size() - pos);
            if (!found)
                break;
            const auto bracket =
                static_cast<std::size_t>(static_cast<const char*>(found) - part.data());
            // A section line when only blanks stand between the line's start and the "[".
            std::size_t start = bracket;
            while (start > 0 && IsBlank(part[start - 1]))
                --start;
            if (start == 0 || part[start - 1] == '\n' || part[start - 1] == '\r') {
                std::string_view text;
                std::string_view end;
                SplitOneLine(part, start, text, end);
                return {{place.part, start}, ParseLine(text, end)};
            }
            pos = bracket + 1;
        }
    }
    return {End(), Line{}};
}

std::vector<std::string_view> ProfileDocument::Parts() const {
    std::vector<std::string_view> parts;
    parts.reserve(parts_.size() + 1);
    if (!bom_.empty())
        parts.push_back(bom_);
    parts.insert(parts.end(), parts_.begin(), parts_.end());
    return parts;
}

std::string ProfileDocument::Text() const {
    std::size_t size = bom_.size();
    for (const std::string_view part : parts_)
        size += part.size();
    std::string text;
    text.reserve(size);
    text += bom_;
    for (const std::string_view part : parts_)
        text += part;
    return text;
}

bool ProfileDocument::Changed() const {
    std::string_view source = source_;
    for (const std::string_view part : Parts()) {
        if (source.substr(0, part.size()) != part)
            return true;
        source.remove_prefix(part.size());
    }
    return !source.empty();
}

std::optional<ProfileDocument::Range> ProfileDocument::FindSection(std::string_view section) const {
    for (auto [place, line] = NextSectionLine({}); !(place == End());) {
        const Place next = {place.part, place.offset + line.text.size() + line.end.size()};
        if (SameName(line.name, section))
            return Range{place, NextSectionLine(next).first};
        std::tie(place, line) = NextSectionLine(next);
    }
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::Value(const std::string& section,
                                                  const std::string& key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    std::optional<std::string> value;
    Walk(range->header, range->end, [&](Place, const Line& line) {
        if (line.kind == Kind::Key && SameName(line.name, key))
            value = std::string(line.value);
        return !value;
    });
    return value;
}

namespace {

// Tells, one name after the other, whether the names so far are increasing numbers.
class IncreasingNumbers {
public:
    bool Take(std::string_view name) {
        const auto number = ListNumber(name);
        increasing_ = increasing_ && number && (first_ || *number > previous_);
        previous_ = number.value_or(0);
        first_ = false;
        return increasing_;
    }

private:
    bool increasing_ = true;
    bool first_ = true;
    std::uint64_t previous_ = 0;
};

} // namespace

bool ProfileDocument::IncreasingNames(const Range& range) const {
    IncreasingNumbers names;
    bool increasing = true;
    Walk(range.header, range.end, [&](Place, const Line& line) {
        if (line.kind == Kind::Key && !line.name.empty())
            increasing = names.Take(line.name);
        return increasing;
    });
    return increasing;
}

std::pair<std::size_t, std::size_t> ProfileDocument::RangeSize(const Range& range) const {
    std::size_t lines = 0;
    std::size_t bytes = 0;
    for (std::size_t part = range.header.part; part < parts_.size() && part <= range.end.part;
         ++part) {
        std::string_view text = parts_[part];
        if (part == range.end.part)
            text = text.substr(0, range.end.offset);
        if (part == range.header.part)
            text.remove_prefix(range.header.offset);
        bytes += text.size();
        // Lines end in LF or CR LF but for a file of CR line ends.
        std::size_t ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (ends == 0)
            ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
        lines += ends + 1;
    }
    return {lines, bytes};
}

template <typename Visit>
void ProfileDocument::VisitRangeKeys(const Range& range, bool increasing, Visit visit) const {
    const auto named = [](const Line& line) {
        return line.kind == Kind::Key && !line.name.empty();
    };
    // Names that are increasing numbers, as the program writes the list, never repeat: each
    // line reads as itself.
    if (increasing) {
        Walk(range.header, range.end,
             [&](Place, const Line& line) { return !named(line) || visit(line, line); });
        return;
    }

    // Otherwise the lines of each name are found by sorting the names' hashes: first[i] is the
    // number of the first key line named as line i.
    std::vector<std::string_view> names;
    Walk(range.header, range.end, [&](Place, const Line& line) {
        if (named(line))
            names.push_back(line.name);
        return true;
    });
    std::vector<std::pair<std::uint64_t, std::size_t>> order(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        order[i] = {FoldedHash(names[i]), i};
    std::sort(order.begin(), order.end());
    std::vector<std::size_t> first(names.size());
    std::vector<bool> firstOfOthers(names.size());
    for (std::size_t group = 0; group < order.size();) {
        std::size_t next = group;
        while (next < order.size() && order[next].first == order[group].first)
            ++next;
        // Within a group of one hash (in file order), each line takes the first earlier line
        // of its name.
        std::vector<std::size_t> distinct;
        for (std::size_t member = group; member < next; ++member) {
            const std::size_t i = order[member].second;
            first[i] = i;
            for (const std::size_t earlier : distinct)
                if (SameName(names[earlier], names[i])) {
                    first[i] = earlier;
                    firstOfOthers[earlier] = true;
                    break;
                }
            if (first[i] == i)
                distinct.push_back(i);
        }
        group = next;
    }
    names = {};
    order = {};

    std::unordered_map<std::size_t, Line> firstLines;
    std::size_t i = 0;
    Walk(range.header, range.end, [&](Place, const Line& line) {
        if (!named(line))
            return true;
        const std::size_t index = i++;
        if (firstOfOthers[index])
            firstLines.emplace(index, line);
        return visit(line, first[index] == index ? line : firstLines.at(first[index]));
    });
}

void ProfileDocument::VisitKeys(
    const std::string& section,
    const std::function<bool(std::string_view name, std::string_view value)>& visit) const {
    const auto range = FindSection(section);
    if (!range)
        return;
    VisitRangeKeys(*range, IncreasingNames(*range), [&](const Line& line, const Line& first) {
        return visit(line.name, first.value);
    });
}

std::vector<ProfileDocument::Entry> ProfileDocument::Keys(const std::string& section) const {
    std::vector<Entry> keys;
    VisitKeys(section, [&](std::string_view name, std::string_view value) {
        keys.push_back(Entry{std::string(name), std::string(value)});
        return true;
    });
    return keys;
}

PackedStrings ProfileDocument::Values(const std::string& section, std::size_t limit) const {
    const auto range = FindSection(section);
    if (!range)
        return {};
    // Room for every line of the section, so that the list never moves as it grows.
    const auto [lines, bytes] = RangeSize(*range);
    PackedStrings values;
    values.Reserve(lines, bytes);
    // One pass while the names are increasing numbers, as they usually are; otherwise anew
    // with the names' first values.
    IncreasingNumbers names;
    bool increasing = true;
    Walk(range->header, range->end, [&](Place, const Line& line) {
        if (line.kind != Kind::Key || line.name.empty())
            return true;
        increasing = names.Take(line.name);
        if (increasing)
            values.Add(line.value.substr(0, limit));
        return increasing;
    });
    if (increasing)
        return values;
    values.Clear();
    VisitRangeKeys(*range, false, [&](const Line&, const Line& first) {
        values.Add(first.value.substr(0, limit));
        return true;
    });
    return values;
}

void ProfileDocument::Splice(Place place, std::size_t length, std::string_view text) {
    if (place.part == parts_.size()) {
        if (!text.empty())
            parts_.push_back(text);
        return;
    }
    const std::string_view part = parts_[place.part];
    std::vector<std::string_view> pieces;
    for (const std::string_view piece :
         {part.substr(0, place.offset), text, part.substr(place.offset + length)})
        if (!piece.empty())
            pieces.push_back(piece);
    const auto at = parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(place.part));
    parts_.insert(at, pieces.begin(), pieces.end());
    JoinSplitLineEnds();
}

char ProfileDocument::FirstByteAfter(Place place, std::size_t length) const {
    std::size_t at = place.offset + length;
    for (std::size_t part = place.part; part < parts_.size(); ++part) {
        if (at < parts_[part].size())
            return parts_[part][at];
        at -= parts_[part].size();
    }
    return '\0';
}

// A lone CR ending one part and an LF starting the next read as one CR LF, so the text would
// hold a line fewer than the parts: the parts become one text again, read as the text reads.
// Only files with lone CR line ends get here.
void ProfileDocument::JoinSplitLineEnds() {
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i) {
        if (parts_[i].empty() || parts_[i + 1].empty() || parts_[i].back() != '\r' ||
            parts_[i + 1].front() != '\n')
            continue;
        std::string whole;
        for (const std::string_view part : parts_)
            whole += part;
        parts_ = {Keep(std::move(whole))};
        return;
    }
}

bool ProfileDocument::Filter(Place from, Place to, const std::function<bool(const Line&)>& keep) {
    std::vector<std::string_view> parts(parts_.begin(),
                                        parts_.begin() + static_cast<std::ptrdiff_t>(from.part));
    if (from.offset > 0)
        parts.push_back(parts_[from.part].substr(0, from.offset));
    bool dropped = false;
    // A run of kept lines of one part becomes one part.
    Place runStart = from;
    std::size_t runLength = 0;
    const auto endRun = [&] {
        if (runLength > 0)
            parts.push_back(parts_[runStart.part].substr(runStart.offset, runLength));
        runLength = 0;
    };
    Walk(from, to, [&](Place place, const Line& line) {
        const std::size_t length = line.text.size() + line.end.size();
        if (!keep(line)) {
            dropped = true;
            endRun();
        } else if (runLength > 0 && place.part == runStart.part &&
                   place.offset == runStart.offset + runLength) {
            runLength += length;
        } else {
            endRun();
            runStart = place;
            runLength = length;
        }
        return true;
    });
    endRun();
    if (!dropped)
        return false;
    if (to.part < parts_.size()) {
        if (to.offset > 0)
            parts.push_back(parts_[to.part].substr(to.offset));
        else
            parts.push_back(parts_[to.part]);
        parts.insert(parts.end(), parts_.begin() + static_cast<std::ptrdiff_t>(to.part) + 1,
                     parts_.end());
    }
    parts_ = std::move(parts);
    JoinSplitLineEnds();
    return true;
}

void ProfileDocument::EndLastLine() {
    if (parts_.empty())
        return;
    const std::string_view last = parts_.back();
    if (last.back() == '\n' || last.back() == '\r')
        return;
    const std::size_t lineEnd = last.find_last_of("\r\n");
    const std::size_t start = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    std::string line(last.substr(start));
    line += LineEnd();
    Splice({parts_.size() - 1, start}, last.size() - start, Keep(std::move(line)));
}

void ProfileDocument::SetValue(const std::string& section, const std::string& key,
                               const std::string& value) {
    const std::string_view keyName = OneLine(key);
    const auto range = FindSection(OneLine(section));
    const std::string_view lineEnd = LineEnd();
    if (!range) {
        EndLastLine();
        std::string lines = SectionLineText(section);
        lines += lineEnd;
        AppendKeyLine(lines, keyName, value);
        lines += lineEnd;
        Splice(End(), 0, Keep(std::move(lines)));
        return;
    }
    // The key's line, or else the last key line of the section (its section line when it has
    // none), after which the key goes.
    std::optional<std::pair<Place, Line>> found;
    std::pair<Place, Line> after;
    Walk(range->header, range->end, [&](Place place, const Line& line) {
        if (line.kind == Kind::Key && SameName(line.name, keyName)) {
            found.emplace(place, line);
            return false;
        }
        if (line.kind == Kind::Key || place == range->header)
            after = {place, line};
        return true;
    });
    if (found) {
        const auto& [place, line] = *found;
        std::string text = KeyLineText(line.name, value);
        text += line.end.empty() ? lineEnd : line.end;
        Splice(place, line.text.size() + line.end.size(), Keep(std::move(text)));
        return;
    }
    const auto& [place, line] = after;
    // A last line without a line end gets one before the new line.
    std::string text(line.text);
    text += line.end.empty() ? lineEnd : line.end;
    AppendKeyLine(text, keyName, value);
    // A lone CR before an empty LF line would read as one CR LF, and the empty line would go.
    const std::size_t length = line.text.size() + line.end.size();
    text += lineEnd == "\r" && FirstByteAfter(place, length) == '\n' ? "\r\n" : lineEnd;
    Splice(place, length, Keep(std::move(text)));
}

void ProfileDocument::ReplaceSectionWithList(const std::string& section,
                                             const std::vector<std::string>& values) {
    EraseSection(section);
    if (values.empty())
        return;
    // With the section gone, each key is new to it and lands after the one written before.
    EndLastLine();
    const std::string_view lineEnd = LineEnd();
    std::string lines = SectionLineText(section);
    lines += lineEnd;
    for (std::size_t i = 0; i < values.size(); ++i) {
        AppendKeyLine(lines, std::to_string(i), values[i]);
        lines += lineEnd;
    }
    Splice(End(), 0, Keep(std::move(lines)));
}

bool ProfileDocument::EraseSection(const std::string& section) {
    bool inErased = false;
    return Filter({}, End(), [&](const Line& line) {
        if (line.kind == Kind::Section)
            inErased = SameName(line.name, section);
        return !inErased || line.kind == Kind::Blank || line.kind == Kind::Comment;
    });
}

bool ProfileDocument::DeleteKey(const std::string& section, const std::string& key) {
    const auto range = FindSection(section);
    if (!range)
        return false;
    return Filter(range->header, range->end, [&](const Line& line) {
        return line.kind != Kind::Key || !SameName(line.name, key);
    });
}

} // namespace tessaly
