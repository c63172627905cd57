#pragma once
// The start as the program makes it, the one way into the program for main and for the tests
// of its windows: the hooks that show boxes, and the start in the current folder.

#include "app/Start.h"

namespace tessaly {

class ToolkitHalf;

// The program's hooks for the change: message boxes and the default error report through
// `toolkit`, and each picture made the wallpaper by the rendering form on the screen of
// `desktop`, which starts the toolkit when a picture needs its fonts or window colour. Both
// must outlive the hooks.
ChangeHooks HooksShowingBoxes(ToolkitHalf& toolkit, Desktop& desktop);

// The start on the settings file of the current folder (see RunStart). A current folder that
// cannot be read (or a report that fails) ends the start at once, with nothing read: the window
// says so when it asks for the folder again.
StartOutcome StartInCurrentFolder(bool backgroundSwitch, const ChangeHooks& hooks,
                                  Desktop& desktop);

} // namespace tessaly
