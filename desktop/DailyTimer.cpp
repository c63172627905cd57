#include "desktop/DailyTimer.h"

#include "desktop/ConfigFile.h"
#include "desktop/DesktopEntryText.h"
#include "desktop/SystemdUnitText.h"
#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "files/ReplacementFile.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace tessaly {

namespace {

// The key, in the [Unit] section, that marks a unit as one this program writes and keeps in
// step (systemd ignores keys that begin with "X-").
const char* const kManagedKey = "X-Tessaly-Managed";
const char* const kService = "tessaly.service";
const char* const kTimer = "tessaly.timer";
// The timer's enabling link, as "systemctl enable" would make it for its [Install] section.
const char* const kWants = "timers.target.wants";
const char* const kWantsTarget = "../tessaly.timer";

const char* const kHeading = "# Written by Tessaly, which keeps it in step with its options.\n"
                             "# Delete the X-Tessaly-Managed line to keep a unit of your own.\n";

bool IsOurs(const std::string& text) {
    const auto keys = GroupKeys(text, "Unit");
    const auto managed = keys.find(kManagedKey);
    return managed != keys.end() && managed->second == "true";
}

bool IsSymbolicLink(const std::string& path) {
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

// Why the service cannot be written for a program and a folder; empty when it can.
std::string Unwritable(const std::string& programPath, const std::string& folder) {
    if (UnitCommandWord(programPath).empty())
        return "systemd cannot start the program " + programPath;
    if (UnitPathValue(folder).empty())
        return "a systemd unit cannot name the folder " + folder;
    return {};
}

} // namespace

std::string DailyServiceText(const std::string& programPath, const std::string& workDir) {
    const std::string program = UnitCommandWord(programPath);
    const std::string folder = UnitPathValue(workDir);
    if (program.empty() || folder.empty())
        return {};
    return std::string(kHeading) +
           "[Unit]\n"
           "Description=Tessaly: the wallpaper change of the day\n" +
           kManagedKey +
           "=true\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           program +
           " /s\n"
           "WorkingDirectory=" +
           folder + "\n";
}

std::string DailyTimerText() {
    return std::string(kHeading) +
           "[Unit]\n"
           "Description=Tessaly: the wallpaper change of the day, just past midnight\n" +
           kManagedKey +
           "=true\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=*-*-* 00:00:05\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

DailyTimerDecision DecideDailyTimer(const DailyTimerFacts& facts, const DailyTimerUnits& current) {
    const bool wanted = facts.automaticChange && facts.onceADay && facts.listEntries > 0;
    const bool present = current.service || current.timer;
    // Without the program's path the service can be neither written nor kept in step.
    if (!facts.programPath.starts_with('/'))
        return {DailyTimerDecision::Leave,
                {},
                {},
                wanted || present ? "the program's own path is not known" : ""};
    if ((current.service && !IsOurs(*current.service)) ||
        (current.timer && !IsOurs(*current.timer)))
        return {};
    if (!wanted)
        return {present ? DailyTimerDecision::Remove : DailyTimerDecision::Leave, {}, {}, {}};
    const bool throughLink = UnitPathValue(facts.workDir).empty() && !facts.folderLink.empty();
    const std::string& folder = throughLink ? facts.folderLink : facts.workDir;
    if (std::string problem = Unwritable(facts.programPath, folder); !problem.empty())
        return {DailyTimerDecision::Leave, {}, {}, std::move(problem)};
    DailyTimerDecision decision{DailyTimerDecision::Write,
                                DailyServiceText(facts.programPath, folder),
                                DailyTimerText(),
                                {},
                                throughLink};
    if (current.service == decision.service)
        decision.service.clear();
    if (current.timer == decision.timer)
        decision.timer.clear();
    if (decision.service.empty() && decision.timer.empty())
        decision.step = DailyTimerDecision::Leave;
    return decision;
}

DailyTimerKeeper::DailyTimerKeeper(std::ostream& errors, UserServiceManager& manager)
    : reporter_(errors, "the settings are saved; the wallpaper changes once a day while you stay "
                        "logged in only with the daily timer in step"),
      manager_(manager) {}

void DailyTimerKeeper::KeepInStep(const std::string& unitFolder, const std::string& systemdFolder,
                                  const DailyTimerFacts& facts) {
    if (!IsFolder(systemdFolder))
        return;
    if (unitFolder.empty())
        return Report("the home folder is not known, so there is no daily timer");
    DailyTimerUnits current;
    for (const auto& [name, text] :
         {std::pair{kService, &current.service}, {kTimer, &current.timer}})
        if (std::string failure = Read(unitFolder + "/" + name, *text); !failure.empty())
            return Report(std::move(failure));
    const DailyTimerDecision decision = DecideDailyTimer(facts, current);
    // The link first, so that a service never names a link that leads elsewhere.
    if (const int error =
            decision.throughLink ? ReplaceSymbolicLink(facts.folderLink, facts.workDir) : 0)
        return Report("cannot make the link " + facts.folderLink + " to the working folder " +
                      facts.workDir + ": " + SystemErrorText(error));
    std::string failure = decision.problem;
    if (decision.step == DailyTimerDecision::Write)
        failure = Write(unitFolder, decision);
    else if (decision.step == DailyTimerDecision::Remove)
        failure = Remove(unitFolder);
    if (!failure.empty())
        Report(failure);
}

// A unit that is a symbolic link is read as the user's: masked (a link to /dev/null), or linked
// in from elsewhere.
std::string DailyTimerKeeper::Read(const std::string& path,
                                   std::optional<std::string>& text) const {
    if (IsSymbolicLink(path)) {
        text = std::string();
        return {};
    }
    const std::string failure = ConfigFile(path).Read(text);
    return failure.empty() ? failure : "cannot read the unit " + path + ": " + failure;
}

// The service before the timer that starts it, and the timer's enabling link before the timer,
// so that a timer that could be written is never left without it.
std::string DailyTimerKeeper::Write(const std::string& unitFolder,
                                    const DailyTimerDecision& decision) {
    const std::string service = unitFolder + "/" + kService;
    const std::string timer = unitFolder + "/" + kTimer;
    const std::string link = unitFolder + "/" + kWants + "/" + kTimer;
    if (!decision.service.empty())
        if (const std::string failure = ConfigFile(service).Write(decision.service);
            !failure.empty())
            return "cannot write the unit " + service + ": " + failure;
    if (!decision.timer.empty()) {
        std::error_code error;
        std::filesystem::create_directories(unitFolder + "/" + kWants, error);
        if (const int linkError = error ? error.value() : ReplaceSymbolicLink(link, kWantsTarget))
            return "cannot make the link " + link +
                   " that enables the timer: " + SystemErrorText(linkError);
        if (const std::string failure = ConfigFile(timer).Write(decision.timer); !failure.empty())
            return "cannot write the unit " + timer + ": " + failure;
    }
    if (std::string failure = manager_.Systemctl({"daemon-reload"}); !failure.empty())
        return failure;
    // A timer the user disabled stays stopped.
    return DirectoryEntryExists(link) ? manager_.Systemctl({"start", kTimer}) : std::string();
}

// Stopped while its unit is still there to load, then the link, the timer and the service gone,
// and the manager told. Every step is tried; the first failure is the one told.
std::string DailyTimerKeeper::Remove(const std::string& unitFolder) {
    const std::string timer = unitFolder + "/" + kTimer;
    // A timer without its file is not loaded, and stopping it would fail.
    std::string first = DirectoryEntryExists(timer) ? manager_.Systemctl({"stop", kTimer}) : "";
    const auto remove = [&](const std::string& path) {
        if (const std::string failure = ConfigFile(path).Remove();
            !failure.empty() && first.empty())
            first = "cannot remove " + path + ": " + failure;
    };
    const std::string link = unitFolder + "/" + kWants + "/" + kTimer;
    if (IsSymbolicLink(link))
        remove(link);
    remove(timer);
    remove(unitFolder + "/" + kService);
    const std::string reload = manager_.Systemctl({"daemon-reload"});
    return first.empty() ? reload : first;
}

std::string DailyTimerFolder() {
    const std::string base = ConfigDirectory();
    return base.empty() ? std::string() : base + "/systemd/user";
}

std::string SystemdRunningFolder() {
    const char* folder = std::getenv("TESSALY_SYSTEMD_DIR");
    return folder && *folder ? folder : "/run/systemd/system";
}

} // namespace tessaly
