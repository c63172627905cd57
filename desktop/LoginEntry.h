#pragma once
// The login entry: the XDG autostart entry $XDG_CONFIG_HOME/autostart/tessaly.desktop that
// starts this program with "/s" in its working folder at every login. It follows the stored
// options each time the settings are saved: it exists while automatic change is on and the
// wallpaper list has entries, and is gone otherwise. An entry the user has disabled or whose
// command is not ours is the user's, and is left alone.

#include "desktop/OnceReporter.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace tessaly {

// What the entry should say, from the stored options and where the program runs.
struct LoginEntryFacts {
    bool automaticChange = false; // the settings turn the automatic change on
    std::size_t listEntries = 0;  // entries of the stored wallpaper list
    std::string programPath;      // this program, absolute
    std::string workDir;          // the folder that holds ozri.ini
    // A desktop entry holds UTF-8 only (launchers refuse any other Path=), so a working folder
    // whose name is not UTF-8 is reached through this symbolic link to it, which the entry's
    // Path= names; empty when there is none.
    std::string folderLink = {};
};

struct LoginEntryDecision {
    enum Step { Write, Remove, Leave };
    Step step = Leave;
    std::string text;    // Write: the whole entry
    std::string problem; // Leave: why an entry that is wanted cannot be written; else empty
    // The entry is wanted and ours, and its Path= is the folder link: the link must lead to
    // the working folder.
    bool throughLink = false;
};

// Decides from the facts and the entry's current text (none when there is no file).
LoginEntryDecision DecideLoginEntry(const LoginEntryFacts& facts,
                                    const std::optional<std::string>& current);

// The entry the program writes for `programPath` started in `workDir`; empty when a path
// cannot be written in a desktop entry (not UTF-8, or a control character other than a tab,
// a line end or a carriage return).
std::string LoginEntryText(const std::string& programPath, const std::string& workDir);

// Applies the decision to the entry at a path (and to the folder link), reporting the first
// failure to `errors` and none after it: the settings are what the user saved, the entry only
// follows them.
class LoginEntryKeeper {
public:
    explicit LoginEntryKeeper(std::ostream& errors);
    void KeepInStep(const std::string& entryPath, const LoginEntryFacts& facts);
    // Reports a failure that came before the entry could be looked at.
    void Report(const std::string& message) { reporter_.Report(message); }

private:
    OnceReporter reporter_;
};

// $XDG_CONFIG_HOME/autostart/tessaly.desktop, ~/.config when XDG_CONFIG_HOME is unset or not
// absolute; empty when the home folder is not known.
std::string LoginEntryPath();
// This program's absolute path (/proc/self/exe); empty when it cannot be read.
std::string ThisProgramPath();

// The folder link: "login-folder" in the data folder; empty when the data folder cannot be made
// or its name cannot stand in a desktop entry.
std::string LoginFolderLinkPath();

} // namespace tessaly
