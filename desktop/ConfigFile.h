#pragma once
// A small file of the user's configuration that the program keeps in step with its settings
// (the login entry, the daily timer's units): read whole, replaced in one step, removed.

#include <optional>
#include <string>
#include <utility>

namespace tessaly {

// Reads, writes (in one step, creating its folder, following a symbolic link and keeping the
// permissions, see files/ReplacementFile.h) and removes one file. The path is bytes, any the
// file system allows. Each operation returns an empty text on success, or the reason it failed.
class ConfigFile {
public:
    explicit ConfigFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // `text` is left empty (no value) when there is no file.
    std::string Read(std::optional<std::string>& text) const;
    std::string Write(const std::string& text) const;
    std::string Remove() const;

private:
    std::string path_;
};

} // namespace tessaly
