// Stands in for plasmashell on a test's private session bus: owns org.kde.plasmashell and
// answers evaluateScript on /PlasmaShell by running the script against stand-in desktops (two
// unless a second argument says how many; 0 is a shell that has not loaded its desktops yet).
// Each script goes to <folder>/call-<n>.js and what it wrote to the desktops' configuration to
// <folder>/call-<n>.json; a script that does not run is answered with a D-Bus error.

#include "tests/e2e/desktop/PlasmaScripting.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QJsonDocument>
#include <QObject>
#include <cstdio>
#include <cstdlib>

class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    PlasmaShell(QString folder, int desktops) : folder_(std::move(folder)), desktops_(desktops) {}

public slots:
    void evaluateScript(const QString& script) {
        const QString call = QStringLiteral("%1/call-%2").arg(folder_).arg(++calls_);
        Write(call + ".js", script.toUtf8());
        const PlasmaScriptRun run = RunPlasmaScript(script, desktops_);
        Write(call + ".json", QJsonDocument(run.written).toJson());
        if (!run.error.isEmpty())
            sendErrorReply(QDBusError::Failed, run.error);
    }

private:
    static void Write(const QString& path, const QByteArray& contents) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    QString folder_;
    int desktops_;
    int calls_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: plasma_stand_in FOLDER [DESKTOPS]\n");
        return 2;
    }
    PlasmaShell shell(QString::fromLocal8Bit(argv[1]), argc == 3 ? std::atoi(argv[2]) : 2);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/PlasmaShell", &shell, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.kde.plasmashell")) {
        std::fprintf(stderr, "plasma_stand_in: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}

#include "PlasmaStandIn.moc"
