// Stands in for plasmashell on a test's private session bus: owns org.kde.plasmashell, answers
// evaluateScript on /PlasmaShell and writes each script it is given to <folder>/call-<n>.js.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <cstdio>

class PlasmaShell : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    explicit PlasmaShell(QString folder) : folder_(std::move(folder)) {}

public slots:
    void evaluateScript(const QString& script) {
        QFile file(QStringLiteral("%1/call-%2.js").arg(folder_).arg(++calls_));
        if (file.open(QIODevice::WriteOnly))
            file.write(script.toUtf8());
    }

private:
    QString folder_;
    int calls_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plasma_stand_in FOLDER\n");
        return 2;
    }
    PlasmaShell shell(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/PlasmaShell", &shell, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.kde.plasmashell")) {
        std::fprintf(stderr, "plasma_stand_in: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}

#include "PlasmaStandIn.moc"
