#pragma once
#include <string>
#include <sys/types.h>

namespace tessaly {

// A file that keeps the number of one process, in decimal on one line.
class PidFile {
public:
    explicit PidFile(std::string path);

    // The number the file holds; 0 when there is no file or it holds no number of a process.
    pid_t Read() const;
    // Replaces the file at once (a new file renamed over it); why not, or empty.
    std::string Write(pid_t pid) const;

private:
    std::string path_;
};

} // namespace tessaly
