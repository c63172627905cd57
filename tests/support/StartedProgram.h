#pragma once
// The program's start as main makes it, for the tests and benchmarks of its windows: the same
// hooks and the same start in the current folder, with the boxes through the application object
// of the test program (where a test records them), then the main window built from the start's
// outcome unless the start has done the program's work.

#include "MainF/MainForm.h"
#include "app/ProgramStart.h"

#include <memory>
#include <string>

struct StartedProgram {
    tessaly::StartOutcome start;
    // The main window; none when the start has done the program's work and the program ends.
    std::unique_ptr<TMainForm> window;
};

// `argument` is the first command-line argument: "" or "/s" / "/S" for the background run.
StartedProgram StartProgram(const std::string& argument, tessaly::Desktop& desktop);

// The main window of a start that must open it; a test fails when the start has ended the
// program instead.
std::unique_ptr<TMainForm> StartMainWindow(const std::string& argument, tessaly::Desktop& desktop);
