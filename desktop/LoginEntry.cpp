#include "desktop/LoginEntry.h"

#include "desktop/ConfigFile.h"
#include "desktop/DesktopEntryText.h"
#include "desktop/ScreenInfo.h"
#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "files/ReplacementFile.h"

#include <filesystem>

namespace tessaly {

namespace {

// The key that marks an entry as the one this program writes and keeps in step.
const char* const kManagedKey = "X-Tessaly-Managed";

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Switched off by the user: "Hidden=true" (the autostart rule), or the "enabled" key that
// GNOME, Cinnamon and MATE session settings write as false.
bool DisabledByUser(const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : keys) {
        if (key == "Hidden" && value == "true")
            return true;
        const std::string suffix = "-Autostart-enabled";
        if (key.size() > suffix.size() && key.starts_with("X-") && key.ends_with(suffix) &&
            value == "false")
            return true;
    }
    return false;
}

// Ours and as we left it: our key, not switched off, and a command that starts a program of
// this program's file name (perhaps from where it was installed before) with "/s".
bool IsOurs(const std::string& text, const std::string& programPath) {
    const std::map<std::string, std::string> keys = DesktopEntryKeys(text);
    const auto managed = keys.find(kManagedKey);
    if (managed == keys.end() || managed->second != "true" || DisabledByUser(keys))
        return false;
    const auto exec = keys.find("Exec");
    if (exec == keys.end())
        return false;
    const auto arguments = ExecArguments(exec->second);
    return arguments && arguments->size() == 2 && (*arguments)[1] == "/s" &&
           (*arguments)[0].starts_with('/') && FileName((*arguments)[0]) == FileName(programPath);
}

} // namespace

std::string LoginEntryText(const std::string& programPath, const std::string& workDir) {
    if (!WritableInDesktopEntry(programPath) || !WritableInDesktopEntry(workDir))
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessaly\n"
           "Comment=Changes the desktop wallpaper at login\n"
           "Comment[ru]=Смена фона рабочего стола при входе в систему\n"
           "Exec=" +
           StringValue(ExecArgument(programPath)) +
           " /s\n"
           "Path=" +
           StringValue(workDir) +
           "\n"
           "Icon=tessaly\n"
           "Terminal=false\n"
           "NoDisplay=true\n" +
           kManagedKey + "=true\n";
}

LoginEntryDecision DecideLoginEntry(const LoginEntryFacts& facts,
                                    const std::optional<std::string>& current) {
    const bool wanted = facts.automaticChange && facts.listEntries > 0;
    const bool throughLink = !WritableInDesktopEntry(facts.workDir) && !facts.folderLink.empty();
    const std::string& folder = throughLink ? facts.folderLink : facts.workDir;
    // Without the program's path an entry can be neither written nor recognised as ours.
    if (!facts.programPath.starts_with('/'))
        return {LoginEntryDecision::Leave,
                {},
                wanted || current ? "the program's own path is not known" : ""};
    if (current && !IsOurs(*current, facts.programPath))
        return {LoginEntryDecision::Leave, {}, {}};
    if (!wanted)
        return {current ? LoginEntryDecision::Remove : LoginEntryDecision::Leave, {}, {}};
    const std::string text = LoginEntryText(facts.programPath, folder);
    if (text.empty())
        return {LoginEntryDecision::Leave,
                {},
                "a desktop entry cannot hold the path " + facts.programPath + " or " + folder};
    if (current == text)
        return {LoginEntryDecision::Leave, {}, {}, throughLink};
    return {LoginEntryDecision::Write, text, {}, throughLink};
}

LoginEntryKeeper::LoginEntryKeeper(std::ostream& errors)
    : reporter_(
          errors,
          "the settings are saved; the wallpaper changes at login only with the entry in step") {}

void LoginEntryKeeper::KeepInStep(const std::string& entryPath, const LoginEntryFacts& facts) {
    const ConfigFile file(entryPath);
    std::optional<std::string> current;
    if (std::string failure = file.Read(current); !failure.empty())
        return Report("cannot read the login entry " + entryPath + ": " + failure);
    const LoginEntryDecision decision = DecideLoginEntry(facts, current);
    std::string failure = decision.problem;
    // The link first, so that a new entry never names a link that leads elsewhere.
    if (const int error =
            decision.throughLink ? ReplaceSymbolicLink(facts.folderLink, facts.workDir) : 0)
        return Report("cannot make the link " + facts.folderLink + " to the working folder " +
                      facts.workDir + ": " + SystemErrorText(error));
    if (decision.step == LoginEntryDecision::Write)
        failure = file.Write(decision.text);
    else if (decision.step == LoginEntryDecision::Remove)
        failure = file.Remove();
    if (!failure.empty())
        Report("cannot bring the login entry " + entryPath + " in step: " + failure);
}

std::string LoginEntryPath() {
    const std::string base = ConfigDirectory();
    return base.empty() ? std::string() : base + "/autostart/tessaly.desktop";
}

std::string ThisProgramPath() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return {};
    // A program replaced on disk while it runs (an upgrade) reads as "<path> (deleted)"; the
    // new program is at the old path.
    const std::string deleted = " (deleted)";
    if (path.ends_with(deleted) && !std::filesystem::exists(path, error) &&
        std::filesystem::exists(path.substr(0, path.size() - deleted.size()), error))
        path.resize(path.size() - deleted.size());
    return path;
}

std::string LoginFolderLinkPath() {
    try {
        std::string link = DataDirectory() + "/login-folder";
        return WritableInDesktopEntry(link) ? link : std::string();
    } catch (const EFCreateError&) {
        return {};
    }
}

} // namespace tessaly
