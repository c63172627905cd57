#include "graphics/kinds/CanvasRows.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

CanvasRows::CanvasRows(const CanvasFrame& frame, RasterRowSink& sink)
    : frame_(frame), sink_(sink),
      clear_(static_cast<std::size_t>(std::max(frame.canvasWidth, 0)) * 4, 0), row_(clear_) {
    visibleLeft_ = std::clamp(frame.left, 0, frame.canvasWidth);
    visibleRight_ = std::clamp(frame.left + frame.width, visibleLeft_, frame.canvasWidth);
}

void CanvasRows::RowsAbove() noexcept {
    if (aboveDone_)
        return;
    aboveDone_ = true;
    for (int y = 0; y < std::min(frame_.top, frame_.canvasHeight); ++y)
        sink_.Row(y, clear_.data());
}

void CanvasRows::FrameRow(int y, const std::uint8_t* rgba) noexcept {
    RowsAbove();
    const int canvasY = frame_.top + y;
    if (y < 0 || y >= frame_.height || canvasY < 0 || canvasY >= frame_.canvasHeight)
        return;
    if (visibleRight_ > visibleLeft_) {
        const std::size_t skipped = static_cast<std::size_t>(visibleLeft_ - frame_.left);
        std::memcpy(row_.data() + static_cast<std::size_t>(visibleLeft_) * 4, rgba + skipped * 4,
                    static_cast<std::size_t>(visibleRight_ - visibleLeft_) * 4);
    }
    sink_.Row(canvasY, row_.data());
}

void CanvasRows::Finish() noexcept {
    RowsAbove();
    for (int y = std::max(frame_.top + frame_.height, 0); y < frame_.canvasHeight; ++y)
        sink_.Row(y, clear_.data());
}

} // namespace tessaly
