#pragma once
// The program's start, before any window: the settings file read (made on the first start)
// and, for a background start, the background run. It needs no widgets: what it shows goes
// through the hooks.

#include "change/ChangeHooks.h"
#include "change/StartUp.h"

#include <string>

namespace tessaly {

class Desktop;

// Reads the settings file of `settingsPath` and, for a background start, runs the background
// run. A failure on the way is reported through `hooks.reportFailure` and ends the start where
// it stood: the window then opens minimized, with what was read, or in the normal state when
// the settings file could not be read at all. A desktop that refuses the wallpaper ends the run
// as done and refused, without a report: the desktop's backend has said why on stderr, and
// neither the last path nor the date is written.
StartOutcome RunStart(bool backgroundSwitch, const std::string& settingsPath, Desktop& desktop,
                      const ChangeHooks& hooks);

} // namespace tessaly
