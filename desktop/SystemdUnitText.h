#pragma once
// The text rules of systemd unit files for the two paths the daily timer's service names: the
// program, as the first word of ExecStart=, and the working folder, as WorkingDirectory=.

#include <string>

namespace tessaly {

// The program as the first word of an ExecStart= command line, which systemd unquotes, unescapes
// and then expands specifiers in: "%" doubled, a byte that is not part of UTF-8 written as
// "\xNN", the whole word in double quotes when it holds a space, and ":" in front (no expansion
// of environment variables, which would reach the program's argv[0]) when it holds a "$". Empty
// when systemd cannot start a program of that name: not absolute, or holding a control
// character, a quote or a backslash, which it refuses in the executable's name.
std::string UnitCommandWord(const std::string& program);

// The folder as a WorkingDirectory= value, which systemd takes as it stands but for specifiers:
// "%" doubled. Empty when it cannot stand there: not absolute, not UTF-8 (systemd ignores such an
// assignment, and it has no escapes), a control character, a ".." in it (refused as not
// normalized), or a blank or a backslash at its end (the line's end would drop the blank and
// join the next line for the backslash).
std::string UnitPathValue(const std::string& path);

} // namespace tessaly
