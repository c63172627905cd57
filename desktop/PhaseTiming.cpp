/*
 * Prints monotonic timestamps for phases, reading the environment variable afresh at each call.
 */
#include "desktop/PhaseTiming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace tessaly {

void MarkPhase(const char* phase) {
    const char* wanted = std::getenv("TESSALY_TIMING");
    if (!wanted || std::strcmp(wanted, "1") != 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts become milliseconds: 2 s and 500,000,000 ns print as 2500.000.
    std::fprintf(stderr, "tessaly timing: %.3f %s\n",
                 static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6,
                 phase);
}

} // namespace tessaly
