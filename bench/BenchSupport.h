#pragma once
// What the benchmark programs share: a stopwatch, a settings file holding a wallpaper list of a
// given length, and the plain write that a settings write is measured against.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A settings file as the program writes it, with `folder` stored and a list of `entries`
// paths of a usual length.
inline std::string SettingsText(const std::string& folder, int entries) {
    std::ostringstream text;
    text << "[Date Last Change]\n0=00.00.0000\n[system]\npath=" << folder << "\n[File Path]\n";
    for (int i = 0; i < entries; ++i)
        text << i << "=/home/someone/Pictures/Holidays 2026/holiday-" << i << ".jpg\n";
    return text.str();
}

// The paths of SettingsText's list, as the window's list holds them.
inline std::vector<std::string> ListEntries(const std::string& folder, int entries) {
    std::vector<std::string> paths;
    for (int i = 0; i < entries; ++i)
        paths.push_back(folder + "/Holidays 2026/holiday-" + std::to_string(i) + ".jpg");
    return paths;
}

inline std::string TakeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    return read.str();
}

// Writes `text` to a new file and flushes it to the disk; how long that took.
inline double PlainWriteMilliseconds(const std::string& path, const std::string& text) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0)
        std::fprintf(stderr, "plain write to %s failed\n", path.c_str());
    if (fd >= 0)
        ::close(fd);
    return MillisecondsSince(start);
}

} // namespace bench
