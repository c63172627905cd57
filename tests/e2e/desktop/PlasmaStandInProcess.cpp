#include "tests/e2e/desktop/PlasmaStandInProcess.h"

#include "tests/e2e/desktop/PrivateSessionBus.h"
#include "tests/support/ChildProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <gtest/gtest.h>

void StartPlasmaStandIn(QProcess& shell, const QString& folder, int desktops) {
    ASSERT_TRUE(PrivateSessionBus::Ensure()) << PrivateSessionBus::Problem().toStdString();
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithThisProcess(shell);
    shell.start(PLASMA_STAND_IN, {folder, QString::number(desktops)});
    ASSERT_TRUE(shell.waitForStarted(5000));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 100 && !bus->isServiceRegistered("org.kde.plasmashell"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(bus->isServiceRegistered("org.kde.plasmashell"));
}

void StopPlasmaStandIn(QProcess& shell) {
    shell.terminate();
    shell.waitForFinished(3000);
}
