#pragma once
// The memory a decoder writes a picture's rows into, top to bottom, when the rows are handed on
// as they come: an anonymous private mapping as large as the whole picture, of which only the
// rows not yet handed on cost memory. Once every row on a page has been handed on, the page is
// given back to the system (madvise MADV_DONTNEED), so a picture of 6000 × 4000 holds a few rows
// at a time instead of 96 MB. A page given back reads as zeros if it is ever read again: this is
// only for a decoder that writes each row once, in order, and never reads it back (libwebp's
// incremental decoder in a mode without premultiplied alpha, see WebPDecoder.cpp).

#include <cstddef>
#include <cstdint>

namespace tessaly {

class HandedOnRows {
public:
    // Maps room for `height` rows of `rowBytes` bytes each (both above 0). Throws std::bad_alloc
    // when the mapping cannot be made.
    HandedOnRows(std::size_t rowBytes, std::size_t height);
    ~HandedOnRows();
    HandedOnRows(const HandedOnRows&) = delete;
    HandedOnRows& operator=(const HandedOnRows&) = delete;

    std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    std::size_t RowBytes() const { return rowBytes_; }

    // Gives back the pages that lie wholly within the first `rows` rows, the rows handed on.
    // The pages stay mapped: writing to them again costs memory again. Rows only ever grow.
    void HandedOn(std::size_t rows) noexcept;

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t rowBytes_ = 0;
    std::size_t released_ = 0; // the bytes from the start already given back, whole pages
};

} // namespace tessaly
