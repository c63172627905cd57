#include "desktop/QtPlatform.h"

#include "desktop/DisplayCheck.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace tessaly {

std::string QtPlatformFor(const DisplaySession& session) {
    if (session.userPlatform)
        return {};
    if (session.compositorListens && session.waylandPlugin)
        return "wayland;xcb";
    return "xcb";
}

DisplaySession CurrentDisplaySession() {
    DisplaySession session;
    session.userPlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    session.compositorListens = WaylandCompositorListens();
    session.waylandPlugin = session.compositorListens && WaylandPluginInstalled();
    return session;
}

bool WaylandPluginInstalled() {
    return PlatformPluginIn(PlatformPluginFolders(), QStringLiteral("wayland"));
}

namespace {

bool OffersKey(const QString& file, const QString& key) {
    const QJsonObject metadata = QPluginLoader(file).metaData();
    const QJsonArray keys = metadata.value(QStringLiteral("MetaData"))
                                .toObject()
                                .value(QStringLiteral("Keys"))
                                .toArray();
    for (const QJsonValue& offered : keys)
        if (offered.toString().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool PlatformPluginIn(const QStringList& folders, const QString& key) {
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Readable)) {
            const QString file = dir.filePath(name);
            if (QLibrary::isLibrary(file) && OffersKey(file, key))
                return true;
        }
    }
    return false;
}

QStringList PlatformPluginFolders() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    const QStringList pluginPath =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& entry : pluginPath)
        folders << entry + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

} // namespace tessaly
