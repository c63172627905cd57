#pragma once
// The libraries a program loaded, as the dynamic loader tells with LD_DEBUG=files in the
// program's environment: what the tests of the program's two halves look at.

#include <QByteArray>

#include <set>
#include <string>
#include <vector>

// Every library the loader opened, by file name, from its log on standard error: the loader names
// each one it looks for or opens as "file=<name or path> [<namespace>];  ...".
std::set<std::string> LoadedLibraries(const QByteArray& log);

// Those of the windows' half (libtessaly-gui.so) and of what Qt's GUI library brings with it
// (Qt Gui, Widgets and D-Bus, fontconfig, FreeType, HarfBuzz, OpenGL), among `loaded`.
std::vector<std::string> GuiLibrariesAmong(const std::set<std::string>& loaded);

// The names joined by commas; "none" for none.
std::string Joined(const std::vector<std::string>& names);
