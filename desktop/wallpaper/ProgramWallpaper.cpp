#include "desktop/wallpaper/ProgramWallpaper.h"

#include "desktop/wallpaper/FileUri.h"
#include "desktop/wallpaper/ProgramRun.h"
#include "desktop/wallpaper/SessionBus.h"

#include "desktop/wallpaper/WallpaperBackend.h"
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>

namespace tessaly {

namespace {

bool Fail(const std::string& name, const std::string& bmpPath, const QString& reason) {
    return RefuseWallpaper(name, bmpPath, reason.toStdString());
}

QString Decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// For pcmanfm-qt and pcmanfm, which use the session bus.
std::string NoSessionBus(const std::string& program) {
    if (SessionBusKnown())
        return {};
    return program + " uses the session bus, and " + NoSessionBusReason();
}

// For swaymsg, which reaches sway through the socket that SWAYSOCK names.
std::string NoSwaySocket() {
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || *socket == '\0')
        return "swaymsg reaches sway through its socket, and SWAYSOCK is not set";
    struct stat status {};
    if (stat(socket, &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::string("SWAYSOCK names no socket: ") + socket;
    return {};
}

} // namespace

ProgramWallpaper::ProgramWallpaper(std::string name, QString program, Runs runs,
                                   Unreachable unreachable)
    : name_(std::move(name)), program_(std::move(program)), runs_(std::move(runs)),
      unreachable_(std::move(unreachable)) {}

std::unique_ptr<ProgramWallpaper> ProgramWallpaper::Lxqt() {
    // pcmanfm-qt keeps the wallpaper when it is given the name it already has, so it is first
    // given another name of the same file.
    return std::make_unique<ProgramWallpaper>(
        "lxqt", "pcmanfm-qt",
        [](const std::string& path) {
            return std::vector<QStringList>{
                {"--set-wallpaper", Decoded(OtherNameOf(path)), "--wallpaper-mode=stretch"},
                {"--set-wallpaper", Decoded(path), "--wallpaper-mode=stretch"}};
        },
        [] { return NoSessionBus("pcmanfm-qt"); });
}

std::unique_ptr<ProgramWallpaper> ProgramWallpaper::Lxde() {
    return std::make_unique<ProgramWallpaper>(
        "lxde", "pcmanfm",
        [](const std::string& path) {
            return std::vector<QStringList>{
                {"--set-wallpaper", Decoded(path), "--wallpaper-mode=stretch"}};
        },
        [] { return NoSessionBus("pcmanfm"); });
}

std::unique_ptr<ProgramWallpaper> ProgramWallpaper::Sway() {
    return std::make_unique<ProgramWallpaper>(
        "sway", "swaymsg",
        [](const std::string& path) {
            const QString word = SwayWord(path);
            if (word.isEmpty())
                return std::vector<QStringList>{};
            return std::vector<QStringList>{{"output", "*", "bg", word, "stretch"}};
        },
        NoSwaySocket);
}

// swaymsg joins its arguments with spaces into one command. sway splits that into words at
// blanks, ';' and ',' outside quotes (a backslash escaping the next character), replaces $name
// by its variables (not after a backslash), strips the quotes of a word that begins with one,
// and expands the background's file name as a shell word, commands and all. So the word begins
// with the path's unquoted "/" and single-quotes the rest, where a quote, a backslash and a
// dollar sign each go outside the quotes behind a backslash: both parsers then agree on where
// every quote begins and ends, and the expansion gives back exactly the path.
QString ProgramWallpaper::SwayWord(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return {};
    for (const unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return {};
    std::string word = "/'";
    for (size_t i = 1; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\' || c == '\'' || c == '$')
            word += std::string("'\\") + c + "'";
        else
            word += c;
    }
    word += '\'';
    return Decoded(word);
}

bool ProgramWallpaper::Set(const std::string& bmpPath) {
    const std::vector<QStringList> runs = runs_(bmpPath);
    if (runs.empty())
        return Fail(name_, bmpPath, program_ + " cannot take this path");
    if (const std::string reason = unreachable_(); !reason.empty())
        return Fail(name_, bmpPath, QString::fromStdString(reason));
    for (const QStringList& arguments : runs)
        if (const ProgramRun run = RunProgram(program_, arguments, false); !run.failure.isEmpty())
            return Fail(name_, bmpPath, run.failure);
    return true;
}

} // namespace tessaly
