#include "desktop/wallpaper/XfceWallpaper.h"

#include "desktop/wallpaper/SessionBus.h"
#include "desktop/wallpaper/ToolkitScreenNames.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "files/ProgramModule.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "desktop/wallpaper/GioBus.h"

#include <vector>

namespace tessaly {

namespace {

bool Fail(const std::string& bmpPath, const QString& reason) {
    return RefuseWallpaper("xfce", bmpPath, reason.toStdString());
}

constexpr const char* kChannel = "xfce4-desktop";

// xfdesktop's picture styles: "None" shows the plain colour only.
constexpr int kStyleNone = 0;
constexpr int kStyleStretched = 3;

template <typename T> using Owned = GLibOwned<T>;

// The settings service xfconf on the session bus.
class Xfconf {
public:
    explicit Xfconf(GDBusConnection* bus) : bus_(bus) {}

    // The answer to `method` with `arguments` (floating, taken); null, with `failure` saying
    // why, when the call failed.
    Owned<GVariant> Call(const char* method, GVariant* arguments, QString& failure) const {
        return CallMethod(bus_, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method,
                          arguments, failure);
    }

    // Every property below `base`, by name, with its value (a{sv} as xfconf answers).
    Owned<GVariant> AllProperties(const char* base) const {
        QString failure;
        Owned<GVariant> reply =
            Call("GetAllProperties", g_variant_new("(ss)", kChannel, base), failure);
        if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(a{sv})")))
            return nullptr;
        return Owned<GVariant>(g_variant_get_child_value(reply.get(), 0));
    }

    // Writes one property (`value` floating, taken) and reads it back; the reason when the
    // service did not keep it.
    QString Set(const QString& property, GVariant* value) const {
        const Owned<GVariant> kept(g_variant_ref_sink(value));
        const QByteArray name = property.toUtf8();
        QString failure;
        if (!Call("SetProperty", g_variant_new("(ssv)", kChannel, name.constData(), kept.get()),
                  failure))
            return property + ": " + failure;
        const Owned<GVariant> back =
            Call("GetProperty", g_variant_new("(ss)", kChannel, name.constData()), failure);
        if (!back || !g_variant_is_of_type(back.get(), G_VARIANT_TYPE("(v)")))
            return property + " did not keep the new value";
        GVariant* raw = nullptr;
        g_variant_get(back.get(), "(v)", &raw);
        const Owned<GVariant> read(raw);
        if (!g_variant_equal(read.get(), kept.get()))
            return property + " did not keep the new value";
        return {};
    }

private:
    GDBusConnection* bus_;
};

// The properties for a channel that has none yet: the first workspace of each monitor, named
// as xfdesktop names them (by output name), or monitor0 when the screens are not known. The
// toolkit knows them where it runs, and only the windows' half runs it: asking it then loads
// nothing.
QStringList NewProperties() {
    std::vector<std::string> names;
    if (QCoreApplication::instance())
        TESSALY_GUI_FUNCTION(tessaly_toolkit_screen_names)(names);
    QStringList properties;
    for (const std::string& name : names)
        properties << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image")
                          .arg(QString::fromStdString(name));
    if (properties.isEmpty())
        properties << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    return properties;
}

// Every .../last-image among the channel's /backdrop properties.
QStringList ImageProperties(GVariant* backdrop) {
    static const QRegularExpression lastImage(
        QStringLiteral("^/backdrop/screen[^/]*/monitor[^/]*/workspace[^/]*/last-image$"));
    QStringList properties;
    GVariantIter entries;
    g_variant_iter_init(&entries, backdrop);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&entries, "{&sv}", &key, &value)) {
        g_variant_unref(value);
        if (lastImage.match(QString::fromUtf8(key)).hasMatch())
            properties << QString::fromUtf8(key);
    }
    return properties;
}

// `number` in the integer type of `like` (xfconf's integer types); null for a value of another
// type.
GVariant* IntegerLike(GVariant* like, int number) {
    switch (g_variant_classify(like)) {
    case G_VARIANT_CLASS_INT32:
        return g_variant_new_int32(number);
    case G_VARIANT_CLASS_UINT32:
        return g_variant_new_uint32(static_cast<guint32>(number));
    case G_VARIANT_CLASS_INT64:
        return g_variant_new_int64(number);
    case G_VARIANT_CLASS_UINT64:
        return g_variant_new_uint64(static_cast<guint64>(number));
    case G_VARIANT_CLASS_INT16:
        return g_variant_new_int16(static_cast<gint16>(number));
    case G_VARIANT_CLASS_UINT16:
        return g_variant_new_uint16(static_cast<guint16>(number));
    case G_VARIANT_CLASS_BYTE:
        return g_variant_new_byte(static_cast<guchar>(number));
    default:
        return nullptr;
    }
}

// True for a style held as a number that is "None".
bool IsStyleNone(GVariant* style) {
    GVariant* raw = IntegerLike(style, kStyleNone);
    if (!raw)
        return false;
    const Owned<GVariant> none(g_variant_ref_sink(raw));
    return g_variant_equal(none.get(), style);
}

// A monitor whose picture style is "None" would keep its plain colour: its style becomes
// stretched, the way the bitmap was made, in the type xfconf holds it in. Any other style, and
// a style not set, is the user's and stays. The reason when the service refused.
QString ShowPicture(const Xfconf& xfconf, GVariant* backdrop, const QString& imageProperty) {
    QString property = imageProperty;
    property.replace(QStringLiteral("/last-image"), QStringLiteral("/image-style"));
    const QByteArray name = property.toUtf8();
    const Owned<GVariant> style(g_variant_lookup_value(backdrop, name.constData(), nullptr));
    if (!style || !IsStyleNone(style.get()))
        return {};
    return xfconf.Set(property, IntegerLike(style.get(), kStyleStretched));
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
    QString unreachable;
    const Owned<GDBusConnection> bus = SessionBusConnection(unreachable);
    if (!bus)
        return Fail(bmpPath,
                    "the settings service org.xfce.Xfconf cannot be reached: " + unreachable);
    const Xfconf xfconf(bus.get());

    const Owned<GVariant> backdrop = xfconf.AllProperties("/backdrop");
    const Owned<GVariant> none(g_variant_ref_sink(g_variant_new("a{sv}", nullptr)));
    GVariant* properties = backdrop ? backdrop.get() : none.get();
    QStringList images = ImageProperties(properties);
    if (images.isEmpty())
        images = NewProperties();

    for (const QString& image : images) {
        QString refusal = ShowPicture(xfconf, properties, image);
        if (refusal.isEmpty())
            refusal = xfconf.Set(image, g_variant_new_string(path.toUtf8().constData()));
        if (!refusal.isEmpty())
            return Fail(bmpPath, refusal);
    }
    return true;
}

} // namespace tessaly
