#include "desktop/wallpaper/NullWallpaper.h"
#include "desktop/wallpaper/WallpaperBackend.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;

namespace {

struct Choice {
    const char* desktop;
    const char* sessionType;
    bool swaySocket;
    bool display;
    const char* override_;
    const char* expected;
    bool layerShell = false; // what the compositor answers, if it is asked
};

class WallpaperChoiceTest : public testing::TestWithParam<Choice> {};

TEST_P(WallpaperChoiceTest, PicksTheBackendOfTheSession) {
    const Choice& row = GetParam();
    SessionInfo session;
    session.currentDesktop = row.desktop;
    session.sessionType = row.sessionType;
    session.hasSwaySocket = row.swaySocket;
    session.hasX11Display = row.display;
    session.overrideName = row.override_;
    session.offersLayerShell = [&row] { return row.layerShell; };
    EXPECT_EQ(ChooseWallpaperBackend(session), row.expected)
        << "XDG_CURRENT_DESKTOP=" << row.desktop << " XDG_SESSION_TYPE=" << row.sessionType
        << " override=" << row.override_;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WallpaperChoiceTest,
    testing::Values(Choice{"GNOME", "wayland", false, true, "", "gnome"},
                    Choice{"ubuntu:GNOME", "x11", false, true, "", "gnome"},
                    Choice{"Budgie:GNOME", "x11", false, true, "", "gnome"},
                    Choice{"Pantheon", "x11", false, true, "", "gnome"},
                    Choice{"Unity", "x11", false, true, "", "gnome"},
                    Choice{"gnome-flashback:GNOME", "x11", false, true, "", "gnome"},
                    Choice{"X-Cinnamon", "x11", false, true, "", "cinnamon"},
                    Choice{"MATE", "x11", false, true, "", "mate"},
                    Choice{"XFCE", "x11", false, true, "", "xfce"},
                    Choice{"KDE", "wayland", false, true, "", "plasma"},
                    Choice{"LXQt", "x11", false, true, "", "lxqt"},
                    Choice{"LXDE", "x11", false, true, "", "lxde"},
                    Choice{"sway", "wayland", true, false, "", "sway"},
                    Choice{"Hyprland", "wayland", false, false, "", "hyprland"},
                    Choice{"labwc:wlroots", "wayland", false, false, "", "wlroots"},
                    Choice{"river", "wayland", false, false, "", "wlroots"},
                    Choice{"Wayfire", "wayland", false, false, "", "wlroots"},
                    Choice{"niri", "wayland", false, false, "", "wlroots"},
                    Choice{"sway:wlroots", "wayland", true, false, "", "sway"}, // the first wins
                    Choice{"gnome", "x11", false, true, "", "gnome"},           // any case
                    Choice{" kde ", "x11", false, true, "", "plasma"}, // blanks around an entry
                    Choice{"i3", "x11", false, true, "", "x11"},       // plain window manager
                    Choice{"", "x11", false, true, "", "x11"},
                    Choice{"", "", false, true, "", "x11"},         // a display, nothing more known
                    Choice{"", "wayland", true, false, "", "sway"}, // sway found by its socket
                    Choice{"", "wayland", false, true, "", "none"}, // unknown compositor: no root
                    Choice{"", "wayland", false, false, "", "wlroots", true}, // with layer shell
                    Choice{"COSMIC", "wayland", false, true, "", "wlroots", true},
                    Choice{"", "wayland", true, false, "", "sway", true}, // sway's own bg first
                    Choice{"GNOME", "wayland", false, false, "", "gnome", true},
                    Choice{"", "x11", false, true, "", "x11", true},     // not asked on X11
                    Choice{"i3", "tty", false, false, "", "none"},       // no display at all
                    Choice{"GNOME", "x11", false, true, "xfce", "xfce"}, // the override wins
                    Choice{"GNOME", "x11", false, true, " X11 ", "x11"}, // override in any case
                    Choice{"", "", false, false, "none", "none"},
                    Choice{"KDE", "wayland", false, false, "Hyprland", "hyprland"},
                    Choice{"GNOME", "wayland", false, false, "wlroots", "wlroots"},
                    Choice{"GNOME", "x11", false, true, "bogus",
                           "bogus"}), // left for the loader to refuse
    [](const testing::TestParamInfo<Choice>& row) {
        return "row" + std::to_string(row.index) + "_" + row.param.expected;
    });

TEST(WallpaperLoaderTest, EveryNameButNoneGivesARealBackend) {
    const std::vector<std::string> names = WallpaperBackendNames();
    EXPECT_EQ(names.size(), 12u);
    for (const std::string& name : names) {
        const bool null = dynamic_cast<NullWallpaper*>(NewWallpaperBackend(name).get()) != nullptr;
        EXPECT_EQ(null, name == "none") << name;
    }
}

TEST(WallpaperLoaderTest, AnUnknownNameGivesTheNullBackendWhichRefuses) {
    auto backend = NewWallpaperBackend("bogus");
    EXPECT_NE(dynamic_cast<NullWallpaper*>(backend.get()), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend->Set("/tmp/wallpaper.bmp"));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("bogus"), std::string::npos) << message;
}

} // namespace
