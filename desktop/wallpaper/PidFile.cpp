#include "desktop/wallpaper/PidFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace tessaly {

PidFile::PidFile(std::string path) : path_(std::move(path)) {}

pid_t PidFile::Read() const {
    std::ifstream file(path_);
    std::string line;
    if (!std::getline(file, line))
        return 0;
    long pid = 0;
    const char* end = line.data() + line.size();
    const auto [stop, error] = std::from_chars(line.data(), end, pid);
    if (error != std::errc() || stop != end || pid <= 0 || pid != static_cast<pid_t>(pid))
        return 0;
    return static_cast<pid_t>(pid);
}

std::string PidFile::Write(pid_t pid) const {
    const std::string temporary = path_ + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return "cannot write " + temporary + ": " + std::strerror(errno);
    const bool written = std::fprintf(file, "%ld\n", static_cast<long>(pid)) > 0;
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        const int error = written ? errno : writeError;
        std::remove(temporary.c_str());
        return "cannot write " + temporary + ": " + std::strerror(error);
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        return "cannot rename " + temporary + " to " + path_ + ": " + std::strerror(error);
    }
    return {};
}

} // namespace tessaly
