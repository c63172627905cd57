// The question whether a compositor offers a protocol, asked on the Wayland socket: of a real
// headless sway, and of sockets where no compositor is or where none answers.

#include "desktop/wallpaper/WaylandGlobals.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "tests/support/HeadlessSway.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessaly;

namespace {

TEST(WaylandGlobalsTest, SwayAnnouncesLayerShell) {
    HeadlessSway sway;
    if (!sway.Running())
        GTEST_SKIP() << sway.Problem();
    const std::string socket = sway.WaylandSocket().toStdString();
    EXPECT_TRUE(CompositorOffers(socket, "zwlr_layer_shell_v1", 5000));
    EXPECT_TRUE(CompositorOffers(socket, "wl_compositor", 5000));
    EXPECT_FALSE(CompositorOffers(socket, "zwlr_layer_shell", 5000)); // a part of a name
    EXPECT_FALSE(CompositorOffers(socket, "tessaly_no_such_protocol_v1", 5000));

    // A Wayland session that names no desktop and has no sway socket: swaybg, since the
    // compositor has the protocol.
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "SWAYSOCK", "TESSALY_WALLPAPER_BACKEND"})
        unsetenv(name);
    EXPECT_EQ(ChooseWallpaperBackend(SessionFromEnvironment()), "wlroots");
}

// A socket at `path`, listening when `listening` (connections then wait, never answered).
int ServerSocket(const std::string& path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listening && listen(fd, 4) != 0))
        ADD_FAILURE() << "cannot make a socket at " << path;
    return fd;
}

TEST(WaylandGlobalsTest, NoCompositorOrNoAnswerIsNo) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    EXPECT_FALSE(CompositorOffers(folder + "/wayland-none", "zwlr_layer_shell_v1", 200));
    const int refusing = ServerSocket(folder + "/wayland-refusing", false);
    EXPECT_FALSE(CompositorOffers(folder + "/wayland-refusing", "zwlr_layer_shell_v1", 200));
    const int silent = ServerSocket(folder + "/wayland-silent", true);
    EXPECT_FALSE(CompositorOffers(folder + "/wayland-silent", "zwlr_layer_shell_v1", 200));
    close(refusing);
    close(silent);
}

} // namespace
