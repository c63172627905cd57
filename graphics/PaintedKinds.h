#pragma once
// The picture kinds painted with Qt's GUI library (metafiles, whose text needs its fonts, and
// icons) are made by the windows' half of the program (libtessaly-gui.so), which a change at
// login opens only when its picture is one of them.

#include "graphics/Graphic.h"

#include <memory>

// A new, empty picture of the painted `kind` ("metafile" or "icon"), made with new; nullptr for
// a kind the windows' half does not know. Defined by that half (gui/GuiModule.cpp).
extern "C" TGraphic* tessaly_new_painted_graphic(const char* kind) __attribute__((weak));

namespace tessaly {

inline constexpr char kMetafileKind[] = "metafile";
inline constexpr char kIconKind[] = "icon";

// The picture of `kind` from the windows' half. Throws Exception "Cannot load the program's
// windows: <reason>" when that half cannot be loaded.
std::unique_ptr<TGraphic> NewPaintedGraphic(const char* kind);

} // namespace tessaly
