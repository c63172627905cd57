#pragma once
// The settings file on disk: read whole, and replaced whole so that a reader never sees half a
// write and a failed write leaves the old file as it was.

#include <string>

namespace tessaly {

enum class ReadOutcome { Read, Missing, Failed };

// Reads the whole file into `text` (emptied unless the outcome is Read).
ReadOutcome ReadProfileText(const std::string& path, std::string& text);

// The file a path stands for: symbolic links followed to their target, which need not exist.
std::string FollowLinks(const std::string& path);

// Whether the file (or, when missing, its folder) may be written. A file with no write
// permission bit at all counts as read-only even for a user whom the system would let write
// it, as a file marked read-only does on Windows; the folder must allow adding the temporary
// file that a replacement needs.
bool MayWrite(const std::string& path);

// Replaces the file with `text`: an unnamed temporary file beside it is written, flushed to
// disk, given the file's permissions and owner, and put in its place in one step; a killed
// process leaves no temporary behind. A new file gets the permissions the process creates
// files with. False when anything failed; the file is untouched then. `path` must not be a
// symbolic link (see FollowLinks).
bool ReplaceFile(const std::string& path, const std::string& text);

} // namespace tessaly
