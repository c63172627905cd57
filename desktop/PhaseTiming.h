#pragma once

namespace tessaly {

// Where the time of a run goes: with TESSALY_TIMING=1 in the environment, each call writes
// "tessaly timing: <ms> <phase>" to stderr, <ms> being the monotonic clock when the phase ended.
// The difference to the line before is the phase's time. Without the variable it does nothing.

void MarkPhase(const char* phase);

} // namespace tessaly
