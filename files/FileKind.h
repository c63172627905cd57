#pragma once
// What a file is, in words for a message.

#include <string>
#include <sys/types.h>

namespace tessaly {

// Why what is at a path is not read as a file: "Is a directory", "Not a regular file but a
// named pipe", "... a device", "... a socket".
std::string NotRegularFileReason(mode_t mode);

} // namespace tessaly
