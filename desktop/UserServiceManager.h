#pragma once
// The user's systemd service manager, told of changed unit files through "systemctl --user".

#include <string>
#include <vector>

namespace tessaly {

class UserServiceManager {
public:
    virtual ~UserServiceManager() = default;
    // Runs "systemctl --user <arguments>". An empty text when it was done or there is no one to
    // tell (no user manager runs, no systemctl is installed); otherwise what failed.
    virtual std::string Systemctl(const std::vector<std::string>& arguments) = 0;
};

// The real manager: systemctl found on PATH and started with an argument list, its output
// thrown away and its error output kept for the failure's text. A user manager runs where its
// socket $XDG_RUNTIME_DIR/systemd/private is (looked up at each call); elsewhere systemctl is
// not started, as the unit files take effect when the manager starts.
class SystemctlUserManager : public UserServiceManager {
public:
    std::string Systemctl(const std::vector<std::string>& arguments) override;
};

} // namespace tessaly
