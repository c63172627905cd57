#pragma once
// A private D-Bus session bus for the test process, with its own home and configuration
// folders, so that the settings services it starts (dconf, xfconfd) never touch the user's.

#include <QString>

class PrivateSessionBus {
public:
    // Starts the bus on first use and points this process at it; false when dbus-daemon is
    // missing or did not start (`Problem()` says why). The bus lives until the process ends.
    static bool Ensure();
    static const QString& Problem();
    // The private home folder.
    static const QString& Home();
};

// Runs a program with an argument list, returns its standard output; `ok` tells whether it
// ended with status 0.
QString RunProgram(const QString& program, const QStringList& arguments, bool* ok = nullptr);
