#include "graphics/kinds/RowAssembler.h"

#include <cstring>
#include <new>

namespace tessaly {

RowAssembler::RowAssembler(int width, int height, RasterRowSink& sink)
    : width_(static_cast<std::size_t>(width)), height_(static_cast<std::size_t>(height)),
      sink_(sink) {}

void RowAssembler::Put(std::size_t x, std::size_t y, std::size_t count,
                       const std::uint8_t* rgba) noexcept {
    if (outOfMemory_ || count == 0 || y < next_ || y >= height_ || x >= width_ ||
        count > width_ - x)
        return;
    try {
        while (waiting_.size() <= y - next_)
            waiting_.push_back(NewRow());
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return;
    }
    Row& row = waiting_[y - next_];
    std::memcpy(row.pixels.data() + x * 4, rgba, count * 4);
    row.filled += count;
    PassOnComplete();
}

RowAssembler::Row RowAssembler::NewRow() {
    Row row;
    if (spare_.empty()) {
        row.pixels.resize(width_ * 4);
    } else {
        row.pixels = std::move(spare_.back());
        spare_.pop_back();
    }
    return row;
}

void RowAssembler::PassOnComplete() noexcept {
    while (!waiting_.empty() && waiting_.front().filled >= width_) {
        sink_.Row(static_cast<int>(next_++), waiting_.front().pixels.data());
        try {
            spare_.push_back(std::move(waiting_.front().pixels));
        } catch (const std::bad_alloc&) {
            // Not kept for later, then: the row's memory goes with it.
        }
        waiting_.pop_front();
    }
}

} // namespace tessaly
