#pragma once
// The start as the program makes it, the one way into the program for main and for the tests
// of its windows: the hooks that show boxes, and the start in the current folder.

#include "app/Start.h"

#include <functional>

class TApplication;

namespace tessaly {

// The program's hooks for the change: message boxes and the default error report through the
// application object that `application` returns, and each picture made the wallpaper by the
// rendering form on the screen of `desktop`. `application` starts the widget toolkit when it
// is not running yet; the rendering form calls it too when a picture needs the toolkit's fonts
// or window colour. `desktop` must outlive the hooks.
ChangeHooks HooksShowingBoxes(std::function<TApplication&()> application, Desktop& desktop);

// The start on the settings file of the current folder (see RunStart). A current folder that
// cannot be read (or a report that fails) ends the start at once, with nothing read: the window
// says so when it asks for the folder again.
StartOutcome StartInCurrentFolder(bool backgroundSwitch, const ChangeHooks& hooks,
                                  Desktop& desktop);

} // namespace tessaly
