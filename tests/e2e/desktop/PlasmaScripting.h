#pragma once
// Runs a desktop script the way plasmashell's scripting does, as far as the wallpaper goes: a
// JavaScript engine with desktops() returning desktop objects that keep their wallpaperPlugin
// and currentConfigGroup and record every writeConfig(key, value). A script that does not parse
// or throws ends with an error.

#include <QJsonArray>
#include <QString>

struct PlasmaScriptRun {
    QString error; // the exception the script ended with; empty when it ran to its end
    // One object per writeConfig call, in order: {desktop, plugin, group, key, value}, with the
    // desktop's index and its plugin and configuration group at the time of the call.
    QJsonArray written;
};

// Needs a QCoreApplication.
PlasmaScriptRun RunPlasmaScript(const QString& script, int desktopCount = 2);
