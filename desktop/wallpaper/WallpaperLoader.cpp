#include "desktop/wallpaper/GSettingsWallpaper.h"
#include "desktop/wallpaper/HyprpaperWallpaper.h"
#include "desktop/wallpaper/NullWallpaper.h"
#include "desktop/wallpaper/PlasmaWallpaper.h"
#include "desktop/wallpaper/ProgramWallpaper.h"
#include "desktop/wallpaper/SwaybgWallpaper.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "desktop/wallpaper/WaylandDisplay.h"
#include "desktop/wallpaper/WaylandGlobals.h"
#include "desktop/wallpaper/X11RootWallpaper.h"
#include "desktop/wallpaper/XfceWallpaper.h"

#include <QString>
#include <QStringList>
#include <cstdlib>

namespace tessaly {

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
        {"gnome", "gnome"},
        {"gnome-classic", "gnome"},
        {"gnome-flashback", "gnome"},
        {"unity", "gnome"},
        {"budgie", "gnome"},
        {"budgie-desktop", "gnome"},
        {"pantheon", "gnome"},
        {"x-cinnamon", "cinnamon"},
        {"cinnamon", "cinnamon"},
        {"mate", "mate"},
        {"xfce", "xfce"},
        {"kde", "plasma"},
        {"lxqt", "lxqt"},
        {"lxde", "lxde"},
        {"sway", "sway"},
        {"hyprland", "hyprland"},
        // Compositors with the wlr-layer-shell protocol and no wallpaper of their own; some
        // add "wlroots" to their name (labwc:wlroots).
        {"labwc", "wlroots"},
        {"river", "wlroots"},
        {"wayfire", "wlroots"},
        {"niri", "wlroots"},
        {"wlroots", "wlroots"},
    };
    const QString key = desktop.trimmed().toLower();
    for (const auto& row : table)
        if (key == QLatin1String(row.desktop))
            return row.backend;
    return {};
}

using Backend = std::unique_ptr<WallpaperBackend>;

template <class Kind> Backend Made() {
    return std::make_unique<Kind>();
}

template <auto Factory> Backend MadeBy() {
    return Factory();
}

Backend NoDesktop() {
    return std::make_unique<NullWallpaper>(
        "this session has no desktop whose wallpaper the program knows how to set");
}

// Every backend by its name: the one list of them.
const struct {
    const char* name;
    Backend (*make)();
} kBackends[] = {
    {"x11", Made<X11RootWallpaper>},
    {"gnome", MadeBy<GSettingsWallpaper::Gnome>},
    {"cinnamon", MadeBy<GSettingsWallpaper::Cinnamon>},
    {"mate", MadeBy<GSettingsWallpaper::Mate>},
    {"xfce", Made<XfceWallpaper>},
    {"plasma", Made<PlasmaWallpaper>},
    {"lxqt", MadeBy<ProgramWallpaper::Lxqt>},
    {"lxde", MadeBy<ProgramWallpaper::Lxde>},
    {"sway", MadeBy<ProgramWallpaper::Sway>},
    {"hyprland", Made<HyprpaperWallpaper>},
    {"wlroots", Made<SwaybgWallpaper>},
    {"none", NoDesktop},
};

} // namespace

SessionInfo SessionFromEnvironment() {
    SessionInfo session;
    session.overrideName = Env("TESSALY_WALLPAPER_BACKEND");
    session.currentDesktop = Env("XDG_CURRENT_DESKTOP");
    session.sessionType = Env("XDG_SESSION_TYPE");
    session.hasSwaySocket = !Env("SWAYSOCK").empty();
    session.hasX11Display = !Env("DISPLAY").empty();
    session.offersLayerShell = [] {
        const std::string socket = WaylandSocketPath();
        return !socket.empty() && CompositorOffers(socket, "zwlr_layer_shell_v1", 1000);
    };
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
    if (type == "wayland") {
        if (session.hasSwaySocket)
            return "sway";
        return session.offersLayerShell && session.offersLayerShell() ? "wlroots" : "none";
    }
    if (session.hasX11Display)
        return "x11";
    return "none";
}

std::unique_ptr<WallpaperBackend> NewWallpaperBackend(const std::string& name) {
    for (const auto& backend : kBackends)
        if (name == backend.name)
            return backend.make();
    return std::make_unique<NullWallpaper>("there is no wallpaper backend named \"" + name + "\"");
}

std::vector<std::string> WallpaperBackendNames() {
    std::vector<std::string> names;
    for (const auto& backend : kBackends)
        names.emplace_back(backend.name);
    return names;
}

} // namespace tessaly
