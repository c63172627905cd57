#pragma once
// What the file controls know of paths, without any widget: file names as the file system
// gives them (bytes) and as they are shown, joining and cleaning paths, mask matching and the
// order in which the lists show names.

#include "desktop/UserFolders.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// `folder` and `name` joined with one "/" (none added after a folder that ends in one).
std::string JoinPath(const std::string& folder, const std::string& name);
// Makes `folder` the process's current directory, or throws EInOutError saying why not.
void EnterFolder(const std::string& folder);

// `path` made absolute against the current directory and cleaned of ".", ".." and doubled
// separators; the root stays "/".
std::string AbsoluteFolder(const std::string& path);

// Whether `name` matches any of `masks`, separated by ";": "*" any run of characters, "?" one
// character, letters without regard to ASCII case; "*.*" matches every name.
bool MatchesAnyMask(const std::string& name, const std::string& masks);
// Sorts names as the lists show them: letter case ignored, in the locale's order; names that
// differ in case only, by their bytes.
void SortNames(std::vector<std::string>& names);
// The names of the entries of `folder` that `keep` accepts, sorted; hidden entries (names that
// start with ".") are left out. A folder that cannot be read lists what was read of it.
std::vector<std::string>
ListFolder(const std::string& folder,
           const std::function<bool(const std::filesystem::directory_entry&)>& keep);
