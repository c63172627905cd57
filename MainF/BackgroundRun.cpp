#include "MainF/MainForm.h"

#include "toolkit/Application.h"

// Stand-ins until the background run and the wallpaper change are written; this file is
// replaced by them.

void TMainForm::BackgroundRun() {
    Application().Terminate();
}

bool TMainForm::ChangeWallpaper() {
    return false;
}
