#pragma once
// A file replaced as a whole, for the settings file, the wallpaper bitmap and the login entry:
// the new contents go into a temporary file in the target's folder, which then takes the
// target's name in one rename, so that a reader sees the old file or the new one, never a
// mixture, and a failure leaves the old file as it was.
//
// Paths are bytes as the file system takes them; no name is converted on the way, so any name
// the file system allows works, whether or not it is valid UTF-8.
//
// The temporary file is unnamed (O_TMPFILE): a process killed while writing it leaves nothing
// behind. To be renamed over the target it is first linked into the folder as
// "<target>.tmp<pid>-<n>" and renamed at once; a process killed between those two calls leaves
// that name behind. Each replacement therefore first removes such names of the same target
// whose process no longer runs. A file system without unnamed files gets a temporary file of
// the same name from the start, removed on every failure the process lives through and by the
// next replacement when it does not live.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace tessaly {

class ReplacementFile {
public:
    enum class Flush { No, ToDisk };
    // What failed: making the temporary file, writing it (flushing and closing included), or
    // putting it in the target's place.
    enum class Step { None, Create, Write, Replace };

    // Opens the temporary file beside `target`, which is replaced itself: a symbolic link there
    // is replaced by the file (see FollowLinks to write through one). Failure() tells whether
    // that worked.
    explicit ReplacementFile(std::string target);
    // Drops the temporary file unless Commit succeeded.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The errno value of the first failure; 0 while everything has worked. After a failure
    // every further call fails at once.
    int Failure() const { return failure_; }
    Step FailedStep() const { return failedStep_; }

    // Gives the temporary file the permission bits of `old` and its owner and group where the
    // process may (only a privileged process can give a file away).
    bool KeepModeAndOwner(const struct stat& old);
    // Sets aside room for a file of `size` bytes before it is written, where the file system
    // can: ext4 then finds its blocks allocated when the file is renamed over the target and
    // does not write it out first (its guard against empty files after a crash), which made
    // replacing a bitmap of 8 MB take 10 ms. So a file not flushed to the disk may read as zeros
    // after a power cut, until it is written again: for files drawn anew on the next run only.
    // Nothing fails if it cannot.
    void Reserve(std::uint64_t size);
    // Writes `size` bytes at `offset`; the file grows as needed.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Appends after what Append wrote before (small parts are gathered, so that many of them
    // cost few system calls). Not to be mixed with WriteAt.
    bool Append(std::string_view bytes);
    // Flushes the file to the disk first when asked, then puts it in place of the target.
    bool Commit(Flush flush);

private:
    bool Fail(Step step, int error);
    bool WriteGathered();
    void GiveName();

    std::string target_;
    std::string name_; // the temporary file's name; empty while it has none
    int fd_ = -1;
    int failure_ = 0;
    Step failedStep_ = Step::None;
    bool committed_ = false;
    std::uint64_t appended_ = 0;
    std::string gathered_;
};

// The file a path stands for: symbolic links followed to their target, which need not exist.
// Chains longer than the system allows (or loops) end at the link where they were given up.
std::string FollowLinks(const std::string& path);

// The folder that holds `path`: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Removes what a killed replacement of `target` left behind: files and symbolic links named
// "<target>.tmp<pid>-<n>" of processes that no longer run, owned by this user.
void RemoveLeftoverTemporaries(const std::string& target);

// Makes `path` a symbolic link to `target` in one step, as a file is replaced: the link is made
// beside it and renamed over whatever was there (but a folder). Nothing is done when it is
// such a link already. 0, or the errno value of the failure.
int ReplaceSymbolicLink(const std::string& path, const std::string& target);

} // namespace tessaly
