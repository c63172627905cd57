#include "desktop/wallpaper/PlasmaWallpaper.h"

#include "desktop/wallpaper/FileUri.h"
#include "desktop/wallpaper/SessionBus.h"

#include "desktop/wallpaper/WallpaperBackend.h"

#include "desktop/wallpaper/GioBus.h"

namespace tessaly {

namespace {

bool Fail(const std::string& bmpPath, const QString& reason) {
    return RefuseWallpaper("plasma", bmpPath, reason.toStdString());
}

// What plasmashell printed for `script`, or, in `failure`, why it could not run it.
QString Evaluate(GDBusConnection* bus, const QString& script, QString& failure) {
    const GLibOwned<GVariant> reply =
        CallMethod(bus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell",
                   "evaluateScript", g_variant_new("(s)", script.toUtf8().constData()), failure);
    if (!reply)
        return {};
    // Some shells answer with the script's output, others with nothing.
    if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(s)")))
        return {};
    const gchar* output = nullptr;
    g_variant_get(reply.get(), "(&s)", &output);
    return QString::fromUtf8(output);
}

} // namespace

QString PlasmaWallpaper::ScriptString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"')
            out += QStringLiteral("\\\"");
        else if (u == '\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString PlasmaWallpaper::Script(const QString& uri) {
    return QStringLiteral("var image = %1;\n"
                          "var all = desktops();\n"
                          "if (all.length == 0)\n"
                          "    throw new Error(\"plasmashell has no desktop to set\");\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "    var d = all[i];\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                          "\"General\"];\n"
                          "    d.writeConfig(\"Image\", image);\n"
                          "}\n")
        .arg(ScriptString(uri));
}

bool PlasmaWallpaper::Set(const std::string& bmpPath) {
    const std::string uri = FileUri(bmpPath);
    const std::string other = FileUri(OtherNameOf(bmpPath));
    if (uri.empty() || other.empty())
        return Fail(bmpPath, "the path cannot be made a file URI");
    if (!SessionBusKnown())
        return Fail(bmpPath, QStringLiteral("plasmashell is reached over the session bus, and ") +
                                 QString::fromStdString(NoSessionBusReason()));
    QString unreachable;
    const GLibOwned<GDBusConnection> bus = SessionBusConnection(unreachable);
    if (!bus)
        return Fail(bmpPath, "plasmashell cannot be reached: " + unreachable);
    for (const std::string& image : {other, uri}) {
        QString failure;
        // The script prints nothing: an answer with text is the script's error, as shells
        // that do not answer errors as such give it.
        const QString output =
            Evaluate(bus.get(), Script(QString::fromStdString(image)), failure).trimmed();
        if (!failure.isEmpty())
            return Fail(bmpPath, "plasmashell cannot run the script: " + failure);
        if (!output.isEmpty())
            return Fail(bmpPath, output);
    }
    return true;
}

} // namespace tessaly
