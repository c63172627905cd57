#pragma once
// The stand-in plasmashell (PlasmaStandIn.cpp) run on the private session bus, for the tests of
// the Plasma backend and of the program on Plasma.

#include <QProcess>
#include <QString>

// Starts the stand-in with `desktops` desktops, writing its calls into `folder`, and waits until
// it owns its name on the bus; a test failure when it does not.
void StartPlasmaStandIn(QProcess& shell, const QString& folder, int desktops);
void StopPlasmaStandIn(QProcess& shell);
