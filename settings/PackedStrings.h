#pragma once
// A list of byte strings kept in one buffer: a wallpaper list of millions of paths costs little
// more than its bytes, where one string object each would cost several times as much.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class PackedStrings {
public:
    PackedStrings() = default;
    explicit PackedStrings(const std::vector<std::string>& strings);

    std::size_t Size() const { return spans_.size(); }
    bool Empty() const { return spans_.empty(); }
    // The entry's bytes, valid until the list next grows.
    std::string_view At(std::size_t index) const {
        const Span& span = spans_[index];
        return std::string_view(bytes_).substr(span.offset, span.size);
    }

    void Add(std::string_view text);
    // Makes the entry at `index` read as the one at `from`, without copying its bytes.
    void Alias(std::size_t index, std::size_t from) { spans_[index] = spans_[from]; }
    void Erase(std::size_t index);
    // Empties the list, keeping its room.
    void Clear();
    void Reserve(std::size_t entries, std::size_t bytes);

    std::vector<std::string> Strings() const;
    bool operator==(const PackedStrings& other) const;

private:
    struct Span {
        std::size_t offset;
        std::size_t size;
    };
    std::string bytes_;
    std::vector<Span> spans_;
};

} // namespace tessaly
