// Times one write to settings files holding wallpaper lists of several lengths, next to a plain
// write and flush of the same bytes to a new file: a write of the settings file reads it once,
// writes it once and flushes it once.
//
//   settings_bench [runs, default 15]
//
// Prints, per list length, the median time of WriteString on the file and of the plain write.

#include "bench/BenchSupport.h"
#include "settings/IniFile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace tessaly;

using bench::Clock;
using bench::MillisecondsSince;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const std::string settings = folder.path().toStdString() + "/ozri.ini";
    const std::string plain = folder.path().toStdString() + "/plain.ini";
    std::printf("%-10s %14s %14s %8s\n", "entries", "write (ms)", "plain (ms)", "ratio");
    for (const int entries : {10, 1000, 10000}) {
        std::ofstream(settings, std::ios::binary)
            << bench::SettingsText("/home/someone/Pictures", entries);
        std::vector<double> writes;
        std::vector<double> plains;
        for (int run = 0; run < runs; ++run) {
            // A value of its own each time, so that every write changes the file.
            const auto start = Clock::now();
            TIniFile(settings).WriteString("system", "path",
                                           "/home/someone/" + std::to_string(run));
            writes.push_back(MillisecondsSince(start));
            plains.push_back(bench::PlainWriteMilliseconds(plain, bench::TakeFile(settings)));
        }
        const double write = Median(writes);
        const double reference = Median(plains);
        std::printf("%-10d %14.2f %14.2f %8.2f\n", entries, write, reference, write / reference);
    }
    return 0;
}
