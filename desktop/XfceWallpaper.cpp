#include "desktop/XfceWallpaper.h"

#include "desktop/SessionBus.h"
#include "desktop/WallpaperBackend.h"
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>

namespace tessaly {

namespace {

bool Fail(const std::string& bmpPath, const QString& reason) {
    return RefuseWallpaper("xfce", bmpPath, reason.toStdString());
}

const QString kChannel = QStringLiteral("xfce4-desktop");

// The properties for a channel that has none yet: the first workspace of each monitor, named
// as xfdesktop names them (by output name), or monitor0 when the screens are not known.
QStringList NewProperties() {
    QStringList properties;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* screen : QGuiApplication::screens())
            if (!screen->name().isEmpty())
                properties << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image")
                                  .arg(screen->name());
    if (properties.isEmpty())
        properties << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    return properties;
}

} // namespace

bool XfceWallpaper::Set(const std::string& bmpPath) {
    const QString path = QString::fromStdString(bmpPath);
    if (path.toStdString() != bmpPath)
        return Fail(bmpPath, "the path is not valid UTF-8");
    if (!SessionBusKnown())
        return Fail(bmpPath, QStringLiteral("the settings service xfconf is reached over the "
                                            "session bus, and ") +
                                 QString::fromStdString(NoSessionBusReason()));
    QDBusInterface xfconf("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                          QDBusConnection::sessionBus());
    if (!xfconf.isValid())
        return Fail(bmpPath, "the settings service org.xfce.Xfconf cannot be reached: " +
                                 xfconf.lastError().message());

    const QDBusReply<QVariantMap> all = xfconf.call("GetAllProperties", kChannel, "/backdrop");
    QStringList properties;
    static const QRegularExpression lastImage(
        QStringLiteral("^/backdrop/screen[^/]*/monitor[^/]*/workspace[^/]*/last-image$"));
    if (all.isValid())
        for (auto it = all.value().cbegin(); it != all.value().cend(); ++it)
            if (lastImage.match(it.key()).hasMatch())
                properties << it.key();
    if (properties.isEmpty())
        properties = NewProperties();

    for (const QString& property : properties) {
        const QDBusMessage set =
            xfconf.call("SetProperty", kChannel, property, QVariant::fromValue(QDBusVariant(path)));
        if (set.type() == QDBusMessage::ErrorMessage)
            return Fail(bmpPath, property + ": " + set.errorMessage());
        const QDBusReply<QDBusVariant> back = xfconf.call("GetProperty", kChannel, property);
        if (!back.isValid() || back.value().variant().toString() != path)
            return Fail(bmpPath, property + " did not keep the new value");
    }
    return true;
}

} // namespace tessaly
