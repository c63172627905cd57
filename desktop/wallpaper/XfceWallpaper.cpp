#include "desktop/wallpaper/XfceWallpaper.h"

#include "desktop/wallpaper/SessionBus.h"
#include "desktop/wallpaper/WallpaperBackend.h"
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

// xfdesktop's picture styles: "None" shows the plain colour only.
constexpr int kStyleNone = 0;
constexpr int kStyleStretched = 3;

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

// Every .../last-image of the channel's /backdrop properties.
QStringList ImageProperties(const QVariantMap& backdrop) {
    static const QRegularExpression lastImage(
        QStringLiteral("^/backdrop/screen[^/]*/monitor[^/]*/workspace[^/]*/last-image$"));
    QStringList properties;
    for (auto it = backdrop.cbegin(); it != backdrop.cend(); ++it)
        if (lastImage.match(it.key()).hasMatch())
            properties << it.key();
    return properties;
}

// True for a style held as a number (xfconf's integer types) that is "None".
bool IsStyleNone(const QVariant& style) {
    switch (style.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return style.toLongLong() == kStyleNone;
    default:
        return false;
    }
}

// Writes one property and reads it back; the reason when the service did not keep it.
QString SetProperty(QDBusInterface& xfconf, const QString& property, const QVariant& value) {
    const QDBusMessage set =
        xfconf.call("SetProperty", kChannel, property, QVariant::fromValue(QDBusVariant(value)));
    if (set.type() == QDBusMessage::ErrorMessage)
        return property + ": " + set.errorMessage();
    const QDBusReply<QDBusVariant> back = xfconf.call("GetProperty", kChannel, property);
    if (!back.isValid() || back.value().variant() != value)
        return property + " did not keep the new value";
    return {};
}

// A monitor whose picture style is "None" would keep its plain colour: its style becomes
// stretched, the way the bitmap was made, in the type xfconf holds it in. Any other style, and
// a style not set, is the user's and stays. The reason when the service refused.
QString ShowPicture(QDBusInterface& xfconf, const QVariantMap& backdrop,
                    const QString& imageProperty) {
    QString property = imageProperty;
    property.replace(QStringLiteral("/last-image"), QStringLiteral("/image-style"));
    const QVariant style = backdrop.value(property);
    if (!IsStyleNone(style))
        return {};
    QVariant stretched(kStyleStretched);
    stretched.convert(style.metaType());
    return SetProperty(xfconf, property, stretched);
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
    const QVariantMap backdrop = all.isValid() ? all.value() : QVariantMap();
    QStringList properties = ImageProperties(backdrop);
    if (properties.isEmpty())
        properties = NewProperties();

    for (const QString& property : properties) {
        QString refusal = ShowPicture(xfconf, backdrop, property);
        if (refusal.isEmpty())
            refusal = SetProperty(xfconf, property, path);
        if (!refusal.isEmpty())
            return Fail(bmpPath, refusal);
    }
    return true;
}

} // namespace tessaly
