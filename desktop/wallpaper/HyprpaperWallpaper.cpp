#include "desktop/wallpaper/HyprpaperWallpaper.h"

#include "desktop/wallpaper/ProgramRun.h"
#include "desktop/wallpaper/SwaybgWallpaper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr const char* kName = "hyprland";

// One request to hyprpaper through hyprctl, which prints hyprpaper's answer: "ok", or what went
// wrong (hyprpaper not running, a file it cannot load). True for "ok".
bool Request(const QStringList& request) {
    const ProgramRun run = RunProgram("hyprctl", QStringList{"hyprpaper"} + request, true);
    return run.failure.isEmpty() && run.output.trimmed() == "ok";
}

// A request is one line, and hyprpaper expands a path that begins with "~": a path it takes
// is absolute and holds no control characters.
bool HyprpaperTakes(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    for (const unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// This run's bitmap under a name that no earlier run gave hyprpaper, beside it; empty, with the
// reason in `failure`, when it cannot be made. The bitmap is written anew and renamed over
// ozri.bmp at each change, so a hard link keeps this run's picture whatever the next run does.
QString HandedName(const QString& bmp, QString& failure) {
    const QString folder = QFileInfo(bmp).canonicalPath();
    if (folder.isEmpty()) {
        failure = "the bitmap's folder is not there";
        return {};
    }
    for (qint64 stamp = QDateTime::currentMSecsSinceEpoch();; ++stamp) {
        // In one pass: a "%1" in the folder's name stays as it is.
        const QString name =
            QStringLiteral("%1/hyprpaper-%2.bmp").arg(folder, QString::number(stamp));
        if (QFileInfo::exists(name))
            continue;
        if (link(QFile::encodeName(bmp).constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        const int error = errno;
        if (QFile::copy(bmp, name)) // a file system without hard links
            return name;
        failure = "cannot make " + name + " for hyprpaper: " + std::strerror(error);
        return {};
    }
}

} // namespace

HyprpaperWallpaper::HyprpaperWallpaper() : withoutHyprpaper_(std::make_unique<SwaybgWallpaper>()) {}

HyprpaperWallpaper::~HyprpaperWallpaper() = default;

bool HyprpaperWallpaper::IsHandedName(const QString& fileName) {
    static const QRegularExpression handed(QStringLiteral("^hyprpaper-[0-9]+\\.bmp$"));
    return handed.match(fileName).hasMatch();
}

bool HyprpaperWallpaper::Set(const std::string& bmpPath) {
    const char* signature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE");
    if (!signature || *signature == '\0')
        return RefuseWallpaper(kName, bmpPath,
                               "hyprctl reaches Hyprland through HYPRLAND_INSTANCE_SIGNATURE, "
                               "and it is not set");
    if (!HyprpaperTakes(bmpPath))
        return withoutHyprpaper_->Set(bmpPath);
    QString failure;
    const QString handed =
        HandedName(QFile::decodeName(QByteArray::fromStdString(bmpPath)), failure);
    if (handed.isEmpty())
        return RefuseWallpaper(kName, bmpPath, failure.toStdString());
    if (!Show(handed)) {
        QFile::remove(handed);
        return withoutHyprpaper_->Set(bmpPath);
    }
    LetGoOfOthers(QFileInfo(handed).path(), handed);
    // A swaybg left from a change while hyprpaper was not running would cover hyprpaper's.
    SwaybgWallpaper::StopEarlier(bmpPath);
    return true;
}

bool HyprpaperWallpaper::Show(const QString& file) {
    if (!Request({"preload", file}))
        return false;
    // An empty monitor name: every monitor.
    if (Request({"wallpaper", "," + file}))
        return true;
    Request({"unload", file});
    return false;
}

void HyprpaperWallpaper::LetGoOfOthers(const QString& folder, const QString& kept) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"hyprpaper-*.bmp"}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (!IsHandedName(name) || path == kept)
            continue;
        // Not loaded any more when hyprpaper was restarted since: then the answer is no "ok".
        Request({"unload", path});
        QFile::remove(path);
    }
}

} // namespace tessaly
