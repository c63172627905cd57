#pragma once
// The swaybg that this program started for its bitmap, told apart from every other process: a
// pid kept from an earlier run may by now belong to anything.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaly {

// The arguments that start swaybg on the bitmap, stretched on every output, the name first.
std::vector<std::string> SwaybgArguments(const std::string& bmpPath);

// Whether process `pid` is a swaybg of this program's: it runs as this user (real and effective
// user), its name is swaybg and its arguments give it `bmpPath` as its image, from /proc.
bool IsOurSwaybg(pid_t pid, const std::string& bmpPath);

// Sends SIGTERM to `pid` if it is a swaybg of ours for `bmpPath`, and to no other process: the
// process is held by a descriptor while it is checked, so that a pid freed and given to another
// process meanwhile is not signalled. True when it was signalled.
bool StopOurSwaybg(pid_t pid, const std::string& bmpPath);

} // namespace tessaly
