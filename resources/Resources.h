#pragma once
// The program's own pictures, built into the program.

#include <QIcon>
#include <QPixmap>
#include <cstdint>
#include <vector>

namespace tessaly {

// The ERROR picture: the contents of a 354 × 268 bitmap file, 8 bits per pixel.
std::vector<std::uint8_t> ErrorPictureBytes();
// The application icon (32 × 32, 16 colours), for the taskbar entry and the title bars.
QIcon ApplicationIcon();
// The standard glyph of an OK button: 36 × 18, the enabled and the disabled image side by
// side, the bottom-left pixel's colour transparent.
QPixmap OkButtonGlyph();
// The standard glyph of an Ignore button, a walking figure: 36 × 18, the enabled and the
// disabled image side by side, the bottom-left pixel's colour transparent.
QPixmap IgnoreButtonGlyph();

} // namespace tessaly
