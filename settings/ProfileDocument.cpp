#include "settings/ProfileDocument.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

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

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = AsciiLower(c);
    return folded;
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

// Where the line that starts at `pos` ends: its first CR or LF, or the end of the text.
std::size_t LineBreak(std::string_view text, std::size_t pos) {
    const char* start = text.data() + pos;
    const void* lf = std::memchr(start, '\n', text.size() - pos);
    const std::size_t length =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : text.size() - pos;
    const void* cr = std::memchr(start, '\r', length);
    return pos + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : length);
}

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
    const std::string_view text = texts_.emplace_back(std::move(source));
    std::size_t pos = 0;
    if (text.substr(0, 3) == Utf8Bom) {
        bom_ = text.substr(0, 3);
        pos = 3;
    }
    lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (pos < text.size()) {
        const std::size_t stop = LineBreak(text, pos);
        const std::size_t endLength = stop == text.size()              ? 0
                                      : text.substr(stop, 2) == "\r\n" ? 2
                                                                       : 1;
        lines_.push_back(ParseLine(text.substr(pos, stop - pos), text.substr(stop, endLength)));
        pos = stop + endLength;
    }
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

std::string ProfileDocument::Text() const {
    std::size_t size = bom_.size();
    for (const Line& line : lines_)
        size += line.text.size() + line.end.size();
    std::string text;
    text.reserve(size);
    text += bom_;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.end;
    }
    return text;
}

std::size_t ProfileDocument::SectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section)
        ++end;
    return end;
}

std::optional<ProfileDocument::Range> ProfileDocument::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section))
            return Range{i, SectionEnd(i)};
    return std::nullopt;
}

std::optional<std::size_t> ProfileDocument::FindKey(const Range& range,
                                                    std::string_view key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key))
            return i;
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::Value(const std::string& section,
                                                  const std::string& key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    return std::string(lines_[*index].value);
}

std::vector<ProfileDocument::Entry> ProfileDocument::Keys(const std::string& section) const {
    std::vector<Entry> keys;
    const auto range = FindSection(section);
    if (!range)
        return keys;
    std::unordered_map<std::string, std::string_view> firstValues;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Key || line.name.empty())
            continue;
        const std::string_view value =
            firstValues.try_emplace(Folded(line.name), line.value).first->second;
        keys.push_back(Entry{std::string(line.name), std::string(value)});
    }
    return keys;
}

std::string_view ProfileDocument::LineEnd() const {
    // Only a last line has no line end, so a first line without one is the only line.
    return lines_.empty() || lines_.front().end.empty() ? NewFileLineEnd : lines_.front().end;
}

bool ProfileDocument::WouldJoin(const Line& line, const Line& next) {
    return line.end == "\r" && next.text.empty() && next.end == "\n";
}

void ProfileDocument::EndLastLine() {
    if (!lines_.empty() && lines_.back().end.empty())
        lines_.back().end = LineEnd();
}

void ProfileDocument::SetValue(const std::string& section, const std::string& key,
                               const std::string& value) {
    const std::string_view keyName = OneLine(key);
    const auto range = FindSection(OneLine(section));
    if (!range) {
        EndLastLine();
        lines_.push_back(ParseLine(Keep(SectionLineText(section)), LineEnd()));
        lines_.push_back(ParseLine(Keep(KeyLineText(keyName, value)), LineEnd()));
        return;
    }
    if (const auto index = FindKey(*range, keyName)) {
        Line& line = lines_[*index];
        line =
            ParseLine(Keep(KeyLineText(line.name, value)), line.end.empty() ? LineEnd() : line.end);
        return;
    }
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (lines_[i].kind == Kind::Key)
            after = i;
    if (lines_[after].end.empty())
        lines_[after].end = LineEnd();
    const auto added = lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                                     ParseLine(Keep(KeyLineText(keyName, value)), LineEnd()));
    // Before an empty LF line, a lone CR would join it: the new line ends in CR LF there.
    if (added + 1 != lines_.end() && WouldJoin(*added, *(added + 1)))
        added->end = "\r\n";
}

void ProfileDocument::ReplaceSectionWithList(const std::string& section,
                                             const std::vector<std::string>& values) {
    EraseSection(section);
    if (values.empty())
        return;
    // With the section gone, each key is new to it and lands after the one written before.
    // The key lines are made in one text, which the lines then share.
    EndLastLine();
    std::string block;
    std::vector<std::size_t> ends;
    ends.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        AppendKeyLine(block, std::to_string(i), values[i]);
        ends.push_back(block.size());
    }
    const std::string_view keyLines = Keep(std::move(block));
    lines_.reserve(lines_.size() + values.size() + 1);
    const std::string_view lineEnd = LineEnd();
    lines_.push_back(ParseLine(Keep(SectionLineText(section)), lineEnd));
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        lines_.push_back(ParseLine(keyLines.substr(start, end - start), lineEnd));
        start = end;
    }
}

bool ProfileDocument::EraseSection(const std::string& section) {
    std::size_t kept = 0;
    bool inErased = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::Section)
            inErased = SameName(line.name, section);
        if (inErased && line.kind != Kind::Blank && line.kind != Kind::Comment)
            continue;
        if (kept != i && kept > 0 && WouldJoin(lines_[kept - 1], line)) {
            lines_[kept - 1].end = "\r\n";
            continue;
        }
        if (kept != i)
            lines_[kept] = std::move(line);
        ++kept;
    }
    const bool changed = kept != lines_.size();
    lines_.resize(kept);
    return changed;
}

bool ProfileDocument::DeleteKey(const std::string& section, const std::string& key) {
    const auto range = FindSection(section);
    if (!range)
        return false;
    std::size_t kept = range->header + 1;
    for (std::size_t i = range->header + 1; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (i < range->end && line.kind == Kind::Key && SameName(line.name, key))
            continue;
        if (kept != i && WouldJoin(lines_[kept - 1], line)) {
            lines_[kept - 1].end = "\r\n";
            continue;
        }
        if (kept != i)
            lines_[kept] = std::move(line);
        ++kept;
    }
    const bool changed = kept != lines_.size();
    lines_.resize(kept);
    return changed;
}

} // namespace tessaly
