#pragma once
// What a start reads from the settings file, the background run on what it read, and what the
// main window takes from the start.

#include "change/BackgroundChange.h"
#include "change/ChangeHooks.h"
#include "settings/PackedStrings.h"

#include <string>

namespace tessaly {

class Desktop;

// What a start reads from the settings file.
struct StartSettings {
    bool firstStart = false; // there was no settings file: it has been made, the window opens
    bool english = false;    // the English texts are chosen
    std::string folder;      // the folder the browsing controls open
    PackedStrings list;      // the wallpaper list
};

// On the first start (nothing at all at `settingsPath`) makes the settings file with the empty
// date stamp; then reads the language, the folder and every entry of the list. Failures to
// make the file pass out; a settings file that is there but cannot be read throws
// ESettingsUnreadable with the reason.
StartSettings ReadStartSettings(const std::string& settingsPath);

// How a start ended, and what the main window takes from it.
struct StartOutcome {
    StartSettings settings; // as the start read them, the list as the background run left it
    bool minimized = false; // the window's state: minimized for a background start, until the
                            // first start or an empty list asks for the normal state
    bool done = false;      // the background run has done the program's work: it ends now
    bool refused = false;   // with done: the desktop refused the wallpaper, nothing was stamped,
                            // and the program ends with a failure so that a later start retries
    // False when the settings file is there but cannot be read: the start has said so, and the
    // window must not write the file (it would replace a list it could not show).
    bool settingsReadable = true;
};

// The background run on the list the start read (`outcome.settings`): sets `done` and
// `minimized` as it ends. The list is left as the run leaves it, also when the run fails; its
// failures pass out.
void RunInBackground(StartOutcome& outcome, const std::string& settingsPath, Desktop& desktop,
                     const ChangeHooks& hooks);

} // namespace tessaly
