// The backends that go over the session bus, where no session bus is known (no
// DBUS_SESSION_BUS_ADDRESS, no bus socket in XDG_RUNTIME_DIR) but an X display is: there the
// D-Bus libraries would launch a bus of their own, which would outlive the program. Each
// backend must refuse with its reason and launch nothing. Each runs in a fresh process that
// adopts the orphans of what it starts, so a daemon left behind is found below it.

#include "desktop/wallpaper/WallpaperBackend.h"
#include "tests/e2e/desktop/ProcessTree.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tessaly;

namespace {

class NoSessionBusTest : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer(64, 48, 24); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_->Running());
        // Without it nothing could be launched, and the test would show nothing.
        ASSERT_FALSE(QStandardPaths::findExecutable("dbus-launch").isEmpty())
            << "dbus-launch (dbus-x11) is not installed";
        ASSERT_TRUE(home_.isValid());
    }

    static XvfbServer* server_;
    QTemporaryDir home_;
};

XvfbServer* NoSessionBusTest::server_ = nullptr;

TEST_P(NoSessionBusTest, RefusesWithItsReasonAndLaunchesNoBus) {
    // Forked as it is: a re-run of the test in the child would start a server of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString home = home_.path();
    const QString display = server_->Display();
    EXPECT_EXIT(
        {
            setenv("DISPLAY", qPrintable(display), 1);
            setenv("HOME", qPrintable(home), 1);
            setenv("XDG_CONFIG_HOME", qPrintable(home + "/config"), 1);
            setenv("XDG_RUNTIME_DIR", qPrintable(home), 1); // no bus socket there
            setenv("GSETTINGS_BACKEND", "dconf", 1);
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            OrphanAdopter adopter;
            const bool set = NewWallpaperBackend(GetParam())->Set("/tmp/ozri.bmp");
            // GLib ends its process when its bus goes away: this one must live to report.
            std::signal(SIGTERM, SIG_IGN);
            std::vector<pid_t> left = adopter.EndAdopted("dbus-daemon");
            for (const pid_t pid : adopter.EndAdopted("dbus-launch"))
                left.push_back(pid);
            if (!adopter.Active() || !left.empty())
                std::fprintf(stderr, "%zu D-Bus processes left behind\n", left.size());
            std::exit(!adopter.Active() ? 4 : set ? 3 : left.empty() ? 0 : 2);
        },
        testing::ExitedWithCode(0), "DBUS_SESSION_BUS_ADDRESS is not set");
}

INSTANTIATE_TEST_SUITE_P(Backends, NoSessionBusTest,
                         testing::Values("gnome", "cinnamon", "mate", "plasma", "xfce", "lxqt",
                                         "lxde"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param);
                         });

} // namespace
