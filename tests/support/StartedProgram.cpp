#include "tests/support/StartedProgram.h"

#include "app/CommandLine.h"
#include "app/WindowsHalf.h"
#include "toolkit/Application.h"

#include <gtest/gtest.h>

using namespace tessaly;

StartedProgram StartProgram(const std::string& argument, Desktop& desktop) {
    WindowsHalf toolkit([]() -> TApplication& { return Application(); });
    const ChangeHooks hooks = HooksShowingBoxes(toolkit, desktop);
    StartedProgram started;
    started.start = StartInCurrentFolder(IsBackgroundSwitch(argument), hooks, desktop);
    if (!started.start.done)
        started.window = std::make_unique<TMainForm>(started.start, desktop);
    return started;
}

std::unique_ptr<TMainForm> StartMainWindow(const std::string& argument, Desktop& desktop) {
    StartedProgram started = StartProgram(argument, desktop);
    EXPECT_NE(started.window, nullptr) << "the start ended the program";
    return std::move(started.window);
}
