/*
 * Appends entries' bytes to one shared buffer and records each one's offset and length in a span,
 * through which entries are read.
 */
#include "settings/PackedStrings.h"

#include "settings/LargePages.h"

namespace tessaly {

PackedStrings::PackedStrings(const std::vector<std::string>& strings) {
    std::size_t bytes = 0;
    for (const std::string& text : strings)
        bytes += text.size();
    Reserve(strings.size(), bytes);
    for (const std::string& text : strings)
        Add(text);
}

void PackedStrings::Add(std::string_view text) {
    // Must precede the append, while the buffer's size is still the new entry's offset: "ab" then
    // "cde" give {0, 2} and {2, 3}.
    spans_.push_back({bytes_.size(), text.size()});
    bytes_ += text;
}

void PackedStrings::Erase(std::size_t index) {
    // The bytes stay in the buffer, so the other spans' offsets, aliased ones included, remain
    // right.
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(index));
}

void PackedStrings::Clear() {
    spans_.clear();
    bytes_.clear();
}

void PackedStrings::Reserve(std::size_t entries, std::size_t bytes) {
    spans_.reserve(entries);
    bytes_.reserve(bytes);
    AskForLargePages(spans_.data() + spans_.size(),
                     (spans_.capacity() - spans_.size()) * sizeof(Span));
    AskForLargePages(bytes_.data() + bytes_.size(), bytes_.capacity() - bytes_.size());
}

std::vector<std::string> PackedStrings::Strings() const {
    std::vector<std::string> strings;
    strings.reserve(Size());
    for (std::size_t i = 0; i < Size(); ++i)
        strings.emplace_back(At(i));
    return strings;
}

bool PackedStrings::operator==(const PackedStrings& other) const {
    if (Size() != other.Size())
        return false;
    // Compares texts, not offsets, which erased or aliased entries can make differ between equal
    // lists.
    for (std::size_t i = 0; i < Size(); ++i)
        if (At(i) != other.At(i))
            return false;
    return true;
}

} // namespace tessaly
