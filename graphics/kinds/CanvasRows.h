#pragma once
// The rows of a canvas that shows one frame of an animation (a GIF's logical screen, an animated
// WebP's canvas): the frame's pixels where the frame lies, transparent around it, handed on to a
// sink top to bottom as the frame's rows come. The frame is clipped to the canvas.

#include "graphics/RasterDecoder.h"

#include <cstdint>
#include <vector>

namespace tessaly {

struct CanvasFrame {
    int canvasWidth = 0;
    int canvasHeight = 0;
    int left = 0; // the frame's place and size on the canvas
    int top = 0;
    int width = 0;
    int height = 0;

    // True when the frame covers the whole canvas.
    bool Covers() const {
        return left <= 0 && top <= 0 && left + width >= canvasWidth && top + height >= canvasHeight;
    }
};

class CanvasRows {
public:
    CanvasRows(const CanvasFrame& frame, RasterRowSink& sink);

    // The frame's row `y` (0 for its first), `width` pixels of red, green, blue and alpha.
    // Rows come in increasing order; a row left out is not handed on. The canvas rows above
    // the frame are handed on before its first row.
    void FrameRow(int y, const std::uint8_t* rgba) noexcept;
    // Hands on what is left of the canvas, below a frame that came whole.
    void Finish() noexcept;

private:
    void RowsAbove() noexcept;

    CanvasFrame frame_;
    RasterRowSink& sink_;
    int visibleLeft_ = 0;  // the canvas columns the frame covers
    int visibleRight_ = 0; // one past the last
    bool aboveDone_ = false;
    std::vector<std::uint8_t> clear_; // a transparent canvas row
    std::vector<std::uint8_t> row_;   // the canvas row being made
};

} // namespace tessaly
