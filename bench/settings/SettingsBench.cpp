// Times one write to settings files holding wallpaper lists of several lengths, next to a plain
// write and flush of the same bytes to a new file: a write of the settings file reads it once,
// writes it once and flushes it once.
//
//   settings_bench [runs, default 15]
//
// Prints, per list length, the median time of WriteString on the file and of the plain write.

#include "settings/IniFile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string SettingsText(int entries) {
    std::ostringstream text;
    text << "[Date Last Change]\n0=00.00.0000\n[system]\npath=/home/someone/Pictures\n"
         << "[File Path]\n";
    for (int i = 0; i < entries; ++i)
        text << i << "=/home/someone/Pictures/Holidays 2026/holiday-" << i << ".jpg\n";
    return text.str();
}

double PlainWrite(const std::string& path, const std::string& text) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0)
        std::fprintf(stderr, "plain write to %s failed\n", path.c_str());
    if (fd >= 0)
        ::close(fd);
    return MillisecondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const std::string settings = folder.path().toStdString() + "/ozri.ini";
    const std::string plain = folder.path().toStdString() + "/plain.ini";
    std::printf("%-10s %14s %14s %8s\n", "entries", "write (ms)", "plain (ms)", "ratio");
    for (const int entries : {10, 1000, 10000}) {
        std::ofstream(settings, std::ios::binary) << SettingsText(entries);
        std::vector<double> writes;
        std::vector<double> plains;
        for (int run = 0; run < runs; ++run) {
            // A value of its own each time, so that every write changes the file.
            const auto start = Clock::now();
            TIniFile(settings).WriteString("system", "path",
                                           "/home/someone/" + std::to_string(run));
            writes.push_back(MillisecondsSince(start));
            std::ifstream file(settings, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(file), {}};
            plains.push_back(PlainWrite(plain, text));
        }
        const double write = Median(writes);
        const double reference = Median(plains);
        std::printf("%-10d %14.2f %14.2f %8.2f\n", entries, write, reference, write / reference);
    }
    return 0;
}
