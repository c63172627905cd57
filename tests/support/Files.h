#pragma once
// Files as a test reads them back: whole, as bytes.

#include <string>

// The whole contents of the file at `path`, byte for byte; throws std::runtime_error naming
// the path when the file cannot be opened or read, so that a missing file is never taken for
// an empty one.
std::string ReadFileBytes(const std::string& path);
