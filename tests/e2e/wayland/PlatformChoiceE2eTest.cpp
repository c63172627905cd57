// The platform the windows open through when the user names none: Wayland where a compositor
// listens, even with an X server beside it (XWayland), and X, without a word from Qt, where
// WAYLAND_DISPLAY names a socket that nothing listens at.

#include "tests/support/ProgramOnWayland.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

const QString kTitle = "Tessaly 1.1";
const QPoint kExitButton(325 + 47, 335 + 12);

TEST(PlatformChoiceE2eTest, ACompositorThatListensWinsOverAnXServer) {
    if (SanitizedBuild())
        GTEST_SKIP() << "clicks through a headless sway are not reliable under the sanitizers";
    ProgramOnWayland run;
    if (!run.Sway().Running())
        GTEST_SKIP() << run.Sway().Problem();
    const XvfbServer x(640, 480, 24);
    ASSERT_TRUE(x.Running());
    run.Environment().insert("DISPLAY", x.Display());
    run.LeaveLeaksOfQtWayland();
    ASSERT_TRUE(run.Start({}));
    const auto main = run.WaitForWindow([](const SwayWindow& w) { return w.name == kTitle; });
    ASSERT_TRUE(main) << "the main window is no Wayland client";
    EXPECT_TRUE(run.ClickInUntil(*main, kExitButton, [&](int milliseconds) {
        return run.Process().waitForFinished(milliseconds);
    })) << "Exit did not end the program";
}

TEST(PlatformChoiceE2eTest, AStaleWaylandDisplayLeavesTheWindowsOnXWithoutAWarning) {
    ProgramOnX run(640, 480, 24);
    ASSERT_TRUE(run.Ready());
    run.Environment().remove("QT_QPA_PLATFORM");
    run.Environment().insert("WAYLAND_DISPLAY",
                             QString::fromStdString(run.WorkDir() + "/wayland-9"));
    run.KeepStandardError();
    const QString window = run.StartToMainWindow();
    ASSERT_FALSE(window.isEmpty()) << "no main window on X";
    run.ClickIn(window, kExitButton.x(), kExitButton.y());
    ASSERT_TRUE(run.Process().waitForFinished(10000));
    const std::string said = run.Process().readAllStandardError().toStdString();
    EXPECT_EQ(said, "");
}

} // namespace
