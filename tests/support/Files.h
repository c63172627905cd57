#pragma once
// Files as a test reads them back: whole, as bytes, or as the lines of a settings file.

#include <map>
#include <optional>
#include <string>
#include <vector>

// The whole contents of the file at `path`, byte for byte; throws std::runtime_error naming
// the path when the file cannot be opened or read, so that a missing file is never taken for
// an empty one.
std::string ReadFileBytes(const std::string& path);

// The file's lines without their line ends ("\n" or "\r\n"), blank lines left out; throws as
// ReadFileBytes does.
std::vector<std::string> ReadFileLines(const std::string& path);

// A settings file's lines under their section headers ("" for the lines before the first
// header), blank lines left out; a header without lines stands for an empty section.
std::map<std::string, std::vector<std::string>> ReadIniSections(const std::string& path);

// The value of `key` in `section` of a settings file, names matched as they are written: what
// follows "key=" on the first such line of the section; none when there is none.
std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section,
                                        const std::string& key);
