#pragma once
// Rows of 8-bit RGBA pixels that a library hands on in pieces (a part of a row at a time, group
// by group, in any order), gathered and passed on to a RasterRowSink once a row and every row
// above it are complete. Only the rows between the first incomplete one and the lowest one
// begun are held: a band of one group's height when the groups come row by row; the whole
// picture, at worst, when the last piece of the first row comes last.

#include "graphics/RasterDecoder.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tessaly {

class RowAssembler {
public:
    RowAssembler(int width, int height, RasterRowSink& sink);

    // `count` pixels of row `y` from column `x` on, each pixel given once. Pieces outside the
    // picture, or of rows passed on already, are ignored. Never throws: memory that cannot be
    // had stops the gathering (OutOfMemory).
    void Put(std::size_t x, std::size_t y, std::size_t count, const std::uint8_t* rgba) noexcept;

    // The rows passed on so far: 0 to Delivered() - 1.
    std::size_t Delivered() const { return next_; }
    // The number of rows held now.
    std::size_t Held() const { return waiting_.size(); }
    bool OutOfMemory() const { return outOfMemory_; }

private:
    struct Row {
        std::vector<std::uint8_t> pixels;
        std::size_t filled = 0;
    };

    Row NewRow();
    void PassOnComplete() noexcept;

    std::size_t width_;
    std::size_t height_;
    RasterRowSink& sink_;
    std::size_t next_ = 0;                         // the first row not passed on yet
    std::deque<Row> waiting_;                      // rows next_ and below, as far as begun
    std::vector<std::vector<std::uint8_t>> spare_; // rows passed on, to be used again
    bool outOfMemory_ = false;
};

} // namespace tessaly
