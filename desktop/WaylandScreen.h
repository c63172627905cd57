#pragma once
// The screen of a Wayland session, asked of the compositor itself, without the toolkit.

#include <QSize>

namespace tessaly {

// The size in pixels of the first output that the compositor at $WAYLAND_DISPLAY announces (the
// one Qt takes for its primary screen): its current mode, turned by the output's transform.
// Scaling does not enter it: at any scale the output shows that many pixels, where Qt's screen
// size times its device pixel ratio misses them at a fractional scale (a 1280 × 720 output at
// 1.5 is 853 × 480 at a ratio of 2 there). Empty when no compositor answers within a few
// seconds or it announces no output.
QSize WaylandOutputSize();

} // namespace tessaly
