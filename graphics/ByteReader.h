#pragma once
// Reads little-endian fields one by one from a span of bytes; a read past the end throws
// EReadError, so a file that ends inside the data a reader needs fails as "Stream read error".

#include "errors/Exception.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size, std::size_t position = 0)
        : data_(data), size_(size), position_(position) {}

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return position_ < size_ ? size_ - position_ : 0; }

    void Seek(std::size_t position) { position_ = position; }
    void Skip(std::size_t count) {
        Need(count);
        position_ += count;
    }

    std::uint8_t U8() {
        Need(1);
        return data_[position_++];
    }
    std::uint16_t U16() {
        Need(2);
        const std::uint16_t value =
            static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
        position_ += 2;
        return value;
    }
    std::uint32_t U32() {
        Need(4);
        const std::uint32_t value = static_cast<std::uint32_t>(data_[position_]) |
                                    (static_cast<std::uint32_t>(data_[position_ + 1]) << 8) |
                                    (static_cast<std::uint32_t>(data_[position_ + 2]) << 16) |
                                    (static_cast<std::uint32_t>(data_[position_ + 3]) << 24);
        position_ += 4;
        return value;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

private:
    void Need(std::size_t count) const {
        if (position_ > size_ || size_ - position_ < count)
            throw EReadError();
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_;
};

} // namespace tessaly
