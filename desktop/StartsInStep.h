#pragma once
// What starts the change without the window follows the saved settings: the login entry (see
// LoginEntry.h) and the daily timer (see DailyTimer.h).

#include <cstddef>
#include <string>

namespace tessaly {

// What the saved settings say about starting the change.
struct SavedStartOptions {
    bool automaticChange = false; // automatic change is on
    bool onceADay = false;        // the day rule is "once a day"
    std::size_t listEntries = 0;  // entries of the saved wallpaper list
};

// What the two places that save the settings call afterwards: brings the login entry and the
// daily timer in step with the saved options, for this program in `workDir`. Never throws; the
// first failure of each in the process goes to standard error.
void KeepStartsInStep(const SavedStartOptions& options, const std::string& workDir);

} // namespace tessaly
