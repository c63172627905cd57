#pragma once
// What the change at login needs from the program that runs it, in one place: how a picture
// becomes the wallpaper, the message boxes, the default error report and the clock. The
// program's come from app/ (boxes through the widget toolkit, started when first needed);
// tests record what they are asked.

#include "settings/SettingsSchema.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessaly {

struct ChangeHooks {
    // Renders the picture at `path` to the screen, placed as `placement` says, writes the
    // wallpaper bitmap and makes it the desktop wallpaper (see MakeWallpaper). Throws
    // EFOpenError, EInvalidGraphic, EWallpaperRefused or other failures.
    std::function<void(const std::string& path, Placement placement)> apply;
    // Modal message boxes that return when the user has closed them.
    std::function<void(const std::string& text)> showError;
    std::function<void(const std::string& text)> showInformation;
    // Shows the default error report for the failure being handled (inside a catch block).
    std::function<void()> reportFailure;
    // The clock that seeds each random pick (low 32 bits).
    std::function<std::uint32_t()> clock;
};

} // namespace tessaly
