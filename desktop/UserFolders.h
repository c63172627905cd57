#pragma once
// The user's own folders, the process's current folder, and what the file system holds.

#include <QString>

#include <string>

namespace tessaly {

// The user's home folder: $HOME, or the password database's entry when HOME is unset or
// empty; empty when neither knows one.
std::string HomeDirectory();
// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config when it is unset or not
// absolute; empty when the home folder is not known.
std::string ConfigDirectory();

// The process's current directory. Throws EInOutError when it cannot be read.
std::string CurrentDirectory();
// The current directory, or the root when it cannot be read.
std::string CurrentDirectoryOrRoot();

// A name as the file system gives it (bytes), decoded for showing, and back.
QString DecodedName(const std::string& bytes);
std::string EncodedName(const QString& name);

// Whether `path` is a folder (links followed).
bool IsFolder(const std::string& path);

// Whether a directory entry of any kind (file, folder, link, device...) exists at `path`.
bool DirectoryEntryExists(const std::string& path);

} // namespace tessaly
