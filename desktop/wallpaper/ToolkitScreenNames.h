#pragma once
// The names of the screens as the widget toolkit knows them (its outputs' names), for the Xfce
// backend, which names a new channel's monitors after them where the toolkit runs. Offered by the
// windows' half of the program (gui/GuiModule.cpp).

#include <string>
#include <vector>

// Appends the names of the toolkit's screens, none when it does not run.
extern "C" void tessaly_toolkit_screen_names(std::vector<std::string>& names) __attribute__((weak));
