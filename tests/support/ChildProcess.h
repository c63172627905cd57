#pragma once
// Processes that a test starts and that must not outlive it, however the test ends.

#include <QProcess>

#include <csignal>

// Makes `process`, once started, get `signal` as soon as this process ends, however it ends: a
// crash, abort(), SIGKILL, or exit() from a broken X connection, where no destructor runs. The
// kernel sends it when the thread that started the process ends, so start it from a thread that
// lives as long as the test (the main thread). Call before start().
void EndWithThisProcess(QProcess& process, int signal = SIGTERM);
