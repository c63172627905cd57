#include "tests/support/LoadedLibraries.h"

#include <QList>

#include <filesystem>

std::set<std::string> LoadedLibraries(const QByteArray& log) {
    std::set<std::string> names;
    for (const QByteArray& line : log.split('\n')) {
        const qsizetype at = line.indexOf("file=");
        if (at < 0)
            continue;
        const qsizetype end = line.indexOf(' ', at);
        const QByteArray path = line.mid(at + 5, end < 0 ? -1 : end - at - 5);
        names.insert(std::filesystem::path(path.toStdString()).filename().string());
    }
    return names;
}

std::vector<std::string> GuiLibrariesAmong(const std::set<std::string>& loaded) {
    static const char* const kGuiLibraries[] = {
        "libtessaly-gui.so",  "libQt6Gui.so.6",   "libQt6Widgets.so.6", "libQt6DBus.so.6",
        "libfontconfig.so.1", "libfreetype.so.6", "libharfbuzz.so.0",   "libOpenGL.so.0",
        "libEGL.so.1",        "libGLX.so.0"};
    std::vector<std::string> found;
    for (const char* library : kGuiLibraries)
        if (loaded.count(library))
            found.emplace_back(library);
    return found;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}
