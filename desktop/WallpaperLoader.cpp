#include "desktop/GSettingsWallpaper.h"
#include "desktop/NullWallpaper.h"
#include "desktop/PlasmaWallpaper.h"
#include "desktop/ProgramWallpaper.h"
#include "desktop/WallpaperBackend.h"
#include "desktop/X11RootWallpaper.h"
#include "desktop/XfceWallpaper.h"

#include <QString>
#include <QStringList>
#include <cstdlib>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The backend for one entry of XDG_CURRENT_DESKTOP, empty when it has none of its own.
std::string BackendOfDesktop(const QString& desktop) {
    static const struct {
        const char* desktop;
        const char* backend;
    } table[] = {
        {"gnome", "gnome"},    {"gnome-classic", "gnome"}, {"gnome-flashback", "gnome"},
        {"unity", "gnome"},    {"budgie", "gnome"},        {"budgie-desktop", "gnome"},
        {"pantheon", "gnome"}, {"x-cinnamon", "cinnamon"}, {"cinnamon", "cinnamon"},
        {"mate", "mate"},      {"xfce", "xfce"},           {"kde", "plasma"},
        {"lxqt", "lxqt"},      {"lxde", "lxde"},           {"sway", "sway"},
    };
    const QString key = desktop.trimmed().toLower();
    for (const auto& row : table)
        if (key == QLatin1String(row.desktop))
            return row.backend;
    return {};
}

const char* const kNames[] = {"x11",  "gnome", "cinnamon", "mate", "xfce", "plasma",
                              "lxqt", "lxde",  "sway",     "none", nullptr};

} // namespace

SessionInfo SessionFromEnvironment() {
    SessionInfo session;
    session.overrideName = Env("TESSALY_WALLPAPER_BACKEND");
    session.currentDesktop = Env("XDG_CURRENT_DESKTOP");
    session.sessionType = Env("XDG_SESSION_TYPE");
    session.hasSwaySocket = !Env("SWAYSOCK").empty();
    session.hasX11Display = !Env("DISPLAY").empty();
    return session;
}

std::string ChooseWallpaperBackend(const SessionInfo& session) {
    const QString override_ = QString::fromStdString(session.overrideName).trimmed().toLower();
    if (!override_.isEmpty())
        return override_.toStdString();
    const QStringList desktops = QString::fromStdString(session.currentDesktop).split(':');
    for (const QString& desktop : desktops) {
        std::string backend = BackendOfDesktop(desktop);
        if (!backend.empty())
            return backend;
    }
    const QString type = QString::fromStdString(session.sessionType).trimmed().toLower();
    if (type == "wayland")
        return session.hasSwaySocket ? "sway" : "none";
    if (session.hasX11Display)
        return "x11";
    return "none";
}

std::unique_ptr<WallpaperBackend> NewWallpaperBackend(const std::string& name) {
    if (name == "x11")
        return std::make_unique<X11RootWallpaper>();
    if (name == "gnome")
        return GSettingsWallpaper::Gnome();
    if (name == "cinnamon")
        return GSettingsWallpaper::Cinnamon();
    if (name == "mate")
        return GSettingsWallpaper::Mate();
    if (name == "xfce")
        return std::make_unique<XfceWallpaper>();
    if (name == "plasma")
        return std::make_unique<PlasmaWallpaper>();
    if (name == "lxqt")
        return ProgramWallpaper::Lxqt();
    if (name == "lxde")
        return ProgramWallpaper::Lxde();
    if (name == "sway")
        return ProgramWallpaper::Sway();
    if (name == "none")
        return std::make_unique<NullWallpaper>(
            "this session has no desktop whose wallpaper the program knows how to set");
    return std::make_unique<NullWallpaper>("there is no wallpaper backend named \"" + name + "\"");
}

const char* const* WallpaperBackendNames() {
    return kNames;
}
