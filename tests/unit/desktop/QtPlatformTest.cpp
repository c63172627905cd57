// The platform the windows open through, and whether there is a display for them at all.

#include "desktop/QtPlatform.h"
#include "desktop/DisplayCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessaly;

namespace {

// Sets (or, with nullptr, unsets) environment variables for one test and puts them back after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved_;
};

TEST(QtPlatformTest, WaylandWhereACompositorListensAndThePluginIsThereXcbOtherwise) {
    const struct {
        DisplaySession session;
        const char* platform;
    } rows[] = {
        {{false, true, true}, "wayland;xcb"},
        {{false, true, false}, "xcb"}, // the plugin missing: X, through XWayland
        {{false, false, true}, "xcb"}, // a stale WAYLAND_DISPLAY, or none
        {{false, false, false}, "xcb"},
        {{true, true, true}, ""}, // the user's QT_QPA_PLATFORM stands
        {{true, false, false}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QtPlatformFor(row.session), row.platform)
            << row.session.userPlatform << row.session.compositorListens
            << row.session.waylandPlugin;
}

// The folder of Qt's own platform plugins, where the test takes real plugins from.
QString SystemPlatformFolder() {
    return PlatformPluginFolders().last();
}

TEST(QtPlatformTest, APluginCountsByTheKeyOfItsMetadataNotByItsFileName) {
    const QDir system(SystemPlatformFolder());
    const QString wayland = system.filePath("libqwayland-generic.so");
    const QString xcb = system.filePath("libqxcb.so");
    if (!QFile::exists(wayland) || !QFile::exists(xcb))
        GTEST_SKIP() << "Qt's Wayland or xcb plugin is not installed (qt6-wayland)";
    QTemporaryDir withWayland, withXcbOnly, withImpostor;
    ASSERT_TRUE(QFile::link(wayland, withWayland.filePath("libplatform-a.so")));
    ASSERT_TRUE(QFile::link(xcb, withXcbOnly.filePath("libqxcb.so")));
    QFile impostor(withImpostor.filePath("libqwayland-generic.so"));
    ASSERT_TRUE(impostor.open(QIODevice::WriteOnly));
    impostor.write("not a plugin\n");
    impostor.close();

    EXPECT_TRUE(PlatformPluginIn({withWayland.path()}, "wayland"));
    EXPECT_TRUE(PlatformPluginIn({withXcbOnly.path(), withWayland.path()}, "wayland"));
    EXPECT_FALSE(PlatformPluginIn({withXcbOnly.path()}, "wayland"));
    EXPECT_FALSE(PlatformPluginIn({withImpostor.path()}, "wayland"));
    EXPECT_FALSE(PlatformPluginIn({withWayland.path() + "/missing"}, "wayland"));
    EXPECT_TRUE(PlatformPluginIn({withXcbOnly.path()}, "xcb"));
}

TEST(QtPlatformTest, QtsFoldersComeAfterTheUsersInTheOrderQtSearchesThem) {
    ScopedEnvironment environment;
    environment.Set("QT_QPA_PLATFORM_PLUGIN_PATH", "/own/platforms");
    environment.Set("QT_PLUGIN_PATH", "/first:/second");
    const QStringList folders = PlatformPluginFolders();
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders.mid(0, 3),
              (QStringList{"/own/platforms", "/first/platforms", "/second/platforms"}));
    EXPECT_TRUE(folders[3].endsWith("/platforms")) << folders[3].toStdString();
}

// A Unix socket that listens, as a compositor's does, in a folder of its own.
class ListeningSocket {
public:
    ListeningSocket() : path_(dir_.filePath("wayland-7").toStdString()) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd_ < 0 ||
            bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen at " << path_;
    }
    ~ListeningSocket() {
        if (fd_ >= 0)
            close(fd_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    std::string Folder() const { return dir_.path().toStdString(); }
    const std::string& Path() const { return path_; }

private:
    QTemporaryDir dir_;
    std::string path_;
    int fd_ = -1;
};

bool PluginThere() {
    return true;
}
bool PluginMissing() {
    return false;
}

TEST(DisplayCheckTest, ACompositorCountsOnlyWithThePluginToReachIt) {
    const ListeningSocket compositor;
    const struct {
        const char* name;
        std::string waylandDisplay; // empty: unset
        std::string runtimeDir;
        bool xAnswers;
        bool (*plugin)();
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
        const char* reason;   // a part of the reason; nullptr: there is a display
    } rows[] = {
        {"socket path", compositor.Path(), "", false, PluginThere, nullptr, nullptr},
        {"name in the runtime folder", "wayland-7", compositor.Folder(), false, PluginThere,
         nullptr, nullptr},
        {"plugin missing", compositor.Path(), "", false, PluginMissing, nullptr,
         "needs Qt's Wayland platform plugin, which is not installed (package qt6-wayland)"},
        {"plugin missing, X answers", compositor.Path(), "", true, PluginMissing, nullptr, nullptr},
        {"nothing listens", compositor.Path() + "x", "", false, PluginThere, nullptr,
         "no Wayland compositor listens at WAYLAND_DISPLAY="},
        {"name without a runtime folder", "wayland-7", "", false, PluginThere, nullptr,
         "no Wayland compositor listens"},
        {"no Wayland at all", "", "", false, PluginThere, nullptr, "WAYLAND_DISPLAY is not set"},
        {"offscreen", "", "", false, PluginMissing, "offscreen", nullptr},
    };
    for (const auto& row : rows) {
        ScopedEnvironment environment;
        environment.Set("DISPLAY", nullptr);
        environment.Set("WAYLAND_DISPLAY",
                        row.waylandDisplay.empty() ? nullptr : row.waylandDisplay.c_str());
        environment.Set("XDG_RUNTIME_DIR",
                        row.runtimeDir.empty() ? nullptr : row.runtimeDir.c_str());
        environment.Set("QT_QPA_PLATFORM", row.platform);
        const std::string reason = NoDisplayReason(row.xAnswers, row.plugin);
        if (row.reason == nullptr)
            EXPECT_EQ(reason, "") << row.name;
        else
            EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
    }
}

} // namespace
