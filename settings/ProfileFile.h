#pragma once
// The settings file on disk: read whole, and replaced whole so that a reader never sees half a
// write and a failed write leaves the old file as it was. Paths are bytes, used as they are.

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

enum class ReadOutcome { Read, Missing, Failed };

// Reads the whole file into `text` (emptied unless the outcome is Read; its memory is used
// again, see TIniFile). What is no regular
// file is not read at all (a named pipe would wait for a writer, a device can be endless).
ReadOutcome ReadProfileText(const std::string& path, std::string& text);

// Why the file at `path` cannot be read although something is there: no permission, a folder,
// a device, named pipe or socket, a symbolic link to nothing or a loop of links. Empty when it
// can be read and when nothing is there.
std::string UnreadableReason(const std::string& path);

// Whether the file (or, when missing, its folder) may be written. A file with no write
// permission bit at all counts as read-only even for a user whom the system would let write
// it, as a file marked read-only does on Windows; the folder must allow adding the temporary
// file that a replacement needs.
bool MayWrite(const std::string& path);

// Replaces the file with `parts`, one after the other: a temporary file beside it is written,
// flushed to disk, given the file's permissions and owner, and put in its place in one step
// (files/ReplacementFile.h tells what a killed process can leave). A new file gets the
// permissions the process creates files with. False when anything failed; the file is
// untouched then. `path` must not be a symbolic link (see FollowLinks).
bool ReplaceFile(const std::string& path, const std::vector<std::string_view>& parts);

} // namespace tessaly
