#pragma once
// The Qt platform plugin that the windows open through, chosen before the toolkit starts: on a
// Wayland session the windows are Wayland clients, on an X session X clients, and a platform the
// user names in QT_QPA_PLATFORM is the user's choice. Chosen here rather than by Qt, whose
// choice follows its version and the session's variables (a stale WAYLAND_DISPLAY costs a
// warning on every start, and a missing plugin another).

#include <QString>
#include <QStringList>

#include <string>

namespace tessaly {

struct DisplaySession {
    bool userPlatform = false;      // QT_QPA_PLATFORM is set and not empty
    bool compositorListens = false; // a Wayland compositor listens at WAYLAND_DISPLAY
    bool waylandPlugin = false;     // Qt's Wayland platform plugin is installed
};

// The platforms to hand Qt, in the order to try them: empty where the user named one (Qt takes
// QT_QPA_PLATFORM); "wayland;xcb" where a compositor listens and the plugin is there (X, where
// the compositor turns the client away); "xcb" otherwise.
std::string QtPlatformFor(const DisplaySession& session);

// This process's session: its environment, the compositor's socket, Qt's plugin folders. The
// plugins are looked for only where a compositor listens.
DisplaySession CurrentDisplaySession();

// Whether Qt's Wayland platform plugin is in one of the folders where Qt looks for it.
bool WaylandPluginInstalled();

// Whether one of `folders` holds a Qt platform plugin that offers `key` ("wayland"), told by
// the plugins' metadata, without loading them.
bool PlatformPluginIn(const QStringList& folders, const QString& key);

// Where Qt looks for platform plugins: QT_QPA_PLATFORM_PLUGIN_PATH, then the "platforms"
// folder of each QT_PLUGIN_PATH entry and of Qt's own plugin folder.
QStringList PlatformPluginFolders();

} // namespace tessaly
