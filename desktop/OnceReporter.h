#pragma once

#include <iosfwd>
#include <string>

namespace tessaly {

// Tells the first failure on a stream, with what it means for the user, and none after it: a
// keeper that follows the saved settings fails the same way each time they are saved, and the
// user hears of it once a run.
class OnceReporter {
public:
    // `consequence`: what any failure means, told in parentheses after its message.
    OnceReporter(std::ostream& errors, std::string consequence);
    // Writes "tessaly: <message> (<consequence>)" and a line end, unless a failure was told.
    void Report(const std::string& message);

private:
    std::ostream& errors_;
    std::string consequence_;
    bool reported_ = false;
};

} // namespace tessaly
