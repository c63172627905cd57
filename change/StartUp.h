#pragma once
// The start of the program as far as it goes without a window: the command line's switch, the
// settings file made on the first start, and what the main window takes from the settings.

#include "change/BackgroundChange.h"
#include "settings/PackedStrings.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaly {

class Desktop;

// "/s" or "/S", exactly: the background run is asked for.
bool IsBackgroundSwitch(const std::string& argument);

// The settings file of a working folder: the folder followed by "/ozri.ini", joined as plain
// text.
std::string SettingsPathIn(const std::string& workDir);

// What a start reads from the settings file.
struct StartSettings {
    bool firstStart = false; // there was no settings file: it has been made, the window opens
    bool english = false;    // "system"/"Language" is 1
    std::string folder;      // "system"/"path": the folder the browsing controls open
    PackedStrings list;      // the wallpaper list: "File Path"'s lines, key names stripped
};

// On the first start (nothing at all at `settingsPath`) makes the settings file with the date
// stamp "00.00.0000"; then reads the language, the folder and every line of the list. Failures
// to make the file pass out; a settings file that is there but cannot be read throws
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

struct StartHooks {
    BackgroundChange::Hooks run; // what the background run does and shows
    // Shows the default error report for the failure being handled (inside a catch block).
    std::function<void()> reportFailure;
};

// The start: reads the settings file of `settingsPath` (making it on the first start) and, for
// a background start, runs the background run. A failure on the way is reported through the
// hooks and ends the start where it stood: the window then opens minimized, with what was read,
// or in the normal state when the settings file could not be read at all.
// A desktop that refuses the wallpaper ends the run as done and refused, without a report: the
// desktop's backend has said why on stderr, and neither the last path nor the date is written.
StartOutcome RunStart(bool backgroundSwitch, const std::string& settingsPath, Desktop& desktop,
                      const StartHooks& hooks);

} // namespace tessaly
