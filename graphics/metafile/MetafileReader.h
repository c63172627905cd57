/*
 * Keeps a cursor over bytes it does not own, which have to outlive it. Each read checks the bytes
 * left, takes the value and moves on. A failure leaves the cursor at the end, so later reads fail
 * too unless Seek() moves it back, and Ok() stays false even then.
 */
#pragma once
// Little-endian reading from a bounded byte range. Reads past the end return zero and mark the
// reader as failed, so a record parser reads all its fields and checks Ok() once.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessaly {

class MetafileReader {
public:
    MetafileReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return size_; }
    std::size_t Remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    // Compares with what is left instead of adding to the position, so a huge count cannot wrap
    // round.
    bool Has(std::size_t count) const { return count <= Remaining(); }
    const std::uint8_t* Data() const { return data_; }

    void Seek(std::size_t pos) {
        if (pos > size_) {
            ok_ = false;
            pos_ = size_;
        } else {
            pos_ = pos;
        }
    }
    void Skip(std::size_t count) {
        if (!Has(count)) {
            ok_ = false;
            pos_ = size_;
        } else {
            pos_ += count;
        }
    }

    std::uint8_t U8() {
        if (!Has(1)) {
            // pos_ is never past size_, so a missing byte means the cursor is at the end already.
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    std::uint16_t U16() {
        if (!Has(2)) {
            Fail();
            return 0;
        }
        // The bytes 34 12 give 0x1234.
        std::uint16_t v = std::uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32() {
        if (!Has(4)) {
            // With 1 to 3 bytes left, they are given up and not returned as part of a value.
            Fail();
            return 0;
        }
        std::uint32_t v = std::uint32_t(data_[pos_]) | (std::uint32_t(data_[pos_ + 1]) << 8) |
                          (std::uint32_t(data_[pos_ + 2]) << 16) |
                          (std::uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() {
        std::uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    void Fail() {
        ok_ = false;
        pos_ = size_;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace tessaly
