// GLib first: its headers use the word that Qt defines as a macro.
#include <gio/gio.h>

#include "tests/e2e/desktop/PrivateSessionBus.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

struct Bus {
    QTemporaryDir home;
    std::unique_ptr<QProcess> daemon;
    QString problem;
    bool running = false;

    Bus() {
        static int argc = 1;
        static char name[] = "desktop-bus-test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // QtDBus wants an application object
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
            problem = "dbus-daemon is not installed";
            return;
        }
        const QString root = home.path();
        for (const char* sub : {"config", "data", "cache", "runtime"})
            QDir().mkpath(root + "/" + sub);
        QFile::setPermissions(root + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("HOME", qPrintable(root), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(root + "/config"), 1);
        setenv("XDG_DATA_HOME", qPrintable(root + "/data"), 1);
        setenv("XDG_CACHE_HOME", qPrintable(root + "/cache"), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(root + "/runtime"), 1);
        setenv("GSETTINGS_BACKEND", "dconf", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");

        daemon = std::make_unique<QProcess>();
        daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndWithThisProcess(*daemon); // the services it started end with it
        daemon->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon->waitForStarted(5000)) {
            problem = "dbus-daemon did not start";
            return;
        }
        QByteArray address;
        while (!address.contains('\n') && daemon->waitForReadyRead(5000))
            address += daemon->readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty()) {
            problem = "dbus-daemon printed no address";
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        // GLib's shared connection ends the process when the bus goes away, which it does
        // when this process ends.
        if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
            g_dbus_connection_set_exit_on_close(connection, FALSE); // kept for the process
        running = true;
    }
    ~Bus() {
        if (daemon && daemon->state() != QProcess::NotRunning) {
            daemon->terminate();
            daemon->waitForFinished(3000);
        }
    }
};

Bus& TheBus() {
    static Bus bus;
    return bus;
}

} // namespace

bool PrivateSessionBus::Ensure() {
    return TheBus().running;
}

const QString& PrivateSessionBus::Problem() {
    return TheBus().problem;
}

const QString& PrivateSessionBus::Home() {
    static const QString home = TheBus().home.path();
    return home;
}

QString RunProgram(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    const bool finished = process.waitForStarted(5000) && process.waitForFinished(20000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}
