#pragma once
// The text rules of desktop entry files: quoting an argument of an Exec value, escaping a
// value of type string, and reading both back as a launcher does, and the keys of the
// "[Desktop Entry]" group.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// One argument of an Exec value, before string escaping: quoted when it holds a reserved
// character (inside the quotes '"', '`', '$' and '\' take a backslash), and "%" doubled so
// that it is no field code.
std::string ExecArgument(const std::string& argument);
// A value of type string: backslash, line end, tab, carriage return and every space escaped
// (a space as "\s", so that none is lost at either end of the value).
std::string StringValue(const std::string& value);

// The reverse of StringValue; an unknown escape stays as it is.
std::string UnescapeStringValue(const std::string& value);
// The arguments of an Exec value as the file holds it (string escapes undone first, then the
// quotes, then "%%"); nothing when a quote does not close.
std::optional<std::vector<std::string>> ExecArguments(const std::string& value);

// The keys of the group "[<group>]" of a file in the desktop entry syntax (which systemd's unit
// files share) and their values as the file holds them (blanks around "=" dropped); a key given
// twice keeps its last value.
std::map<std::string, std::string> GroupKeys(const std::string& text, const std::string& group);
// The keys of the "[Desktop Entry]" group.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& text);

// Whether a path can stand in a desktop entry at all: UTF-8, and no control character other
// than tab, line end and carriage return (which have escapes).
bool WritableInDesktopEntry(const std::string& path);

} // namespace tessaly
