#pragma once
// The daily timer: the systemd user units tessaly.timer and tessaly.service in
// $XDG_CONFIG_HOME/systemd/user, which start this program with "/s" in its working folder a few
// seconds past every midnight, and when the timer starts again (at boot or login) after a
// midnight it missed. A computer that sleeps through midnight gets the change as it wakes. Like
// the login entry beside them they follow the stored options each time the settings are saved:
// they exist while automatic change is on, the day rule is "once a day" and the wallpaper list
// has entries, and are gone otherwise. Only units that carry our key are ours: a unit without it,
// or one that is a symbolic link (a masked unit), is the user's, and neither unit is touched then.

#include "desktop/OnceReporter.h"
#include "desktop/UserServiceManager.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace tessaly {

// What the units should say, from the stored options and where the program runs.
struct DailyTimerFacts {
    bool automaticChange = false; // the settings turn the automatic change on
    bool onceADay = false;        // the day rule is "once a day"
    std::size_t listEntries = 0;  // entries of the stored wallpaper list
    std::string programPath;      // this program, absolute
    std::string workDir;          // the folder that holds ozri.ini
    // A working folder that WorkingDirectory= cannot name (not UTF-8, a line end in it) is
    // reached through this symbolic link to it, the login entry's folder link; empty when there
    // is none.
    std::string folderLink = {};
};

// The units' current texts; none for a unit that has no file.
struct DailyTimerUnits {
    std::optional<std::string> service;
    std::optional<std::string> timer;
};

struct DailyTimerDecision {
    enum Step { Write, Remove, Leave };
    Step step = Leave;
    // Write: the text of each unit that must be written, empty for one that is as it should be.
    // A timer written anew is enabled; one that is as it should be stays as the user left it
    // (`systemctl --user disable` holds until the timer is removed and written again).
    std::string service;
    std::string timer;
    std::string problem; // Leave: why units that are wanted cannot be written; else empty
    // The units are wanted and ours, and the service's WorkingDirectory= is the folder link:
    // the link must lead to the working folder.
    bool throughLink = false;
};

// Decides from the facts and the units' current texts.
DailyTimerDecision DecideDailyTimer(const DailyTimerFacts& facts, const DailyTimerUnits& current);

// The service the program writes for `programPath` started in `workDir`; empty when systemd
// cannot start that program or name that folder (see desktop/SystemdUnitText.h).
std::string DailyServiceText(const std::string& programPath, const std::string& workDir);
// The timer the program writes.
std::string DailyTimerText();

// Applies the decision to the units in a folder, then tells the user's service manager:
// written units are loaded ("daemon-reload") and an enabled timer started; removed ones are
// stopped first and unloaded. The first failure goes to `errors` and none after it: the
// settings are what the user saved, the units only follow them. Nothing at all is done where
// systemd does not run.
class DailyTimerKeeper {
public:
    DailyTimerKeeper(std::ostream& errors, UserServiceManager& manager);
    // `unitFolder` holds the units (empty when the home folder is not known); `systemdFolder` is
    // /run/systemd/system, which exists where systemd runs.
    void KeepInStep(const std::string& unitFolder, const std::string& systemdFolder,
                    const DailyTimerFacts& facts);
    // Reports a failure that came before the units could be looked at.
    void Report(const std::string& message) { reporter_.Report(message); }

private:
    std::string Read(const std::string& path, std::optional<std::string>& text) const;
    std::string Write(const std::string& unitFolder, const DailyTimerDecision& decision);
    std::string Remove(const std::string& unitFolder);

    OnceReporter reporter_;
    UserServiceManager& manager_;
};

// $XDG_CONFIG_HOME/systemd/user, ~/.config when XDG_CONFIG_HOME is unset or not absolute;
// empty when the home folder is not known.
std::string DailyTimerFolder();
// The folder whose presence tells that systemd runs: /run/systemd/system, or what
// TESSALY_SYSTEMD_DIR names (for tests).
std::string SystemdRunningFolder();

} // namespace tessaly
