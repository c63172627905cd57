#include "settings/ProfileDocument.h"

#include <unordered_set>

namespace {

constexpr const char* Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Trim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string Folded(std::string name) {
    for (char& c : name)
        c = AsciiLower(c);
    return name;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Drops one pair of matching quotes around the whole value.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A name or value ends at a line break or NUL byte: beyond it the text would begin a new line.
std::string OneLine(const std::string& text) {
    return text.substr(0, text.find_first_of(std::string("\r\n\0", 3)));
}

// The value as it must stand in the file to read back unchanged.
std::string StoredValue(const std::string& value) {
    const std::string text = OneLine(value);
    if (text.empty())
        return text;
    const bool blankAtEnd = IsBlank(text.front()) || IsBlank(text.back());
    if (blankAtEnd || Unquote(text) != text)
        return '"' + text + '"';
    return text;
}

} // namespace

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

TProfileDocument::TProfileDocument(const std::string& text) {
    std::size_t pos = 0;
    if (text.compare(0, 3, Utf8Bom) == 0) {
        bom_ = Utf8Bom;
        pos = 3;
    }
    while (pos < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string::npos) {
            lines_.push_back(ParseLine(text.substr(pos), ""));
            break;
        }
        const std::size_t endLength = text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
        lines_.push_back(ParseLine(text.substr(pos, stop - pos), text.substr(stop, endLength)));
        if (lineEnd_.empty())
            lineEnd_ = lines_.back().end;
        pos = stop + endLength;
    }
    if (lineEnd_.empty())
        lineEnd_ = NewFileLineEnd;
}

TProfileDocument::Line TProfileDocument::ParseLine(std::string text, std::string end) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string trimmed = Trim(line.text);
    if (trimmed.empty()) {
        line.kind = Kind::Blank;
    } else if (trimmed.front() == ';') {
        line.kind = Kind::Comment;
    } else if (trimmed.front() == '[') {
        line.kind = Kind::Section;
        line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
    } else {
        line.kind = Kind::Key;
        const std::size_t equals = trimmed.find('=');
        line.name = Trim(trimmed.substr(0, equals));
        if (equals != std::string::npos)
            line.value = Unquote(Trim(trimmed.substr(equals + 1)));
    }
    return line;
}

std::string TProfileDocument::Text() const {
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

std::size_t TProfileDocument::SectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section)
        ++end;
    return end;
}

std::optional<TProfileDocument::Range>
TProfileDocument::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section))
            return Range{i, SectionEnd(i)};
    return std::nullopt;
}

std::optional<std::size_t> TProfileDocument::FindKey(const Range& range,
                                                     const std::string& key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind == Kind::Key && !lines_[i].name.empty() && SameName(lines_[i].name, key))
            return i;
    return std::nullopt;
}

std::optional<std::string> TProfileDocument::Value(const std::string& section,
                                                   const std::string& key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    return lines_[*index].value;
}

std::vector<TProfileDocument::Entry> TProfileDocument::Keys(const std::string& section) const {
    std::vector<Entry> keys;
    const auto range = FindSection(section);
    if (!range)
        return keys;
    std::unordered_set<std::string> seen;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Key && !line.name.empty() && seen.insert(Folded(line.name)).second)
            keys.push_back(Entry{line.name, line.value});
    }
    return keys;
}

void TProfileDocument::EndLastLine() {
    if (!lines_.empty() && lines_.back().end.empty())
        lines_.back().end = lineEnd_;
}

void TProfileDocument::SetValue(const std::string& section, const std::string& key,
                                const std::string& value) {
    const std::string keyName = OneLine(key);
    const std::string stored = StoredValue(value);
    const auto range = FindSection(OneLine(section));
    if (!range) {
        EndLastLine();
        lines_.push_back(ParseLine("[" + OneLine(section) + "]", lineEnd_));
        lines_.push_back(ParseLine(keyName + "=" + stored, lineEnd_));
        return;
    }
    if (const auto index = FindKey(*range, keyName)) {
        Line& line = lines_[*index];
        line = ParseLine(line.name + "=" + stored, line.end);
        return;
    }
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (lines_[i].kind == Kind::Key)
            after = i;
    if (lines_[after].end.empty())
        lines_[after].end = lineEnd_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                  ParseLine(keyName + "=" + stored, lineEnd_));
}

void TProfileDocument::ReplaceSection(const std::string& section, const std::vector<Entry>& keys) {
    EraseSection(section);
    if (keys.empty())
        return;
    // With the section gone, each key is new to it and lands after the one written before.
    EndLastLine();
    lines_.reserve(lines_.size() + keys.size() + 1);
    lines_.push_back(ParseLine("[" + OneLine(section) + "]", lineEnd_));
    for (const Entry& key : keys)
        lines_.push_back(ParseLine(OneLine(key.name) + "=" + StoredValue(key.value), lineEnd_));
}

bool TProfileDocument::EraseSection(const std::string& section) {
    bool changed = false;
    std::vector<Line> kept;
    bool inErased = false;
    for (Line& line : lines_) {
        if (line.kind == Kind::Section)
            inErased = SameName(line.name, section);
        const bool erase = inErased && (line.kind == Kind::Section || line.kind == Kind::Key);
        changed = changed || erase;
        if (!erase)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    return changed;
}

bool TProfileDocument::DeleteKey(const std::string& section, const std::string& key) {
    const auto range = FindSection(section);
    if (!range)
        return false;
    bool changed = false;
    for (std::size_t i = range->end; i-- > range->header + 1;) {
        if (lines_[i].kind == Kind::Key && !lines_[i].name.empty() &&
            SameName(lines_[i].name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return changed;
}
