#include "desktop/wallpaper/SessionBus.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessaly;

namespace {

// Sets or clears an environment variable for one test, and puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A listening Unix socket at `path`, as a bus daemon leaves it.
int Listen(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "cannot make a socket at " << path;
    return fd;
}

// The bus is known from its address, or from the user's bus socket that the D-Bus libraries
// try before they would launch one; anything else there is no bus.
TEST(SessionBusTest, KnownFromTheAddressOrTheUsersBusSocket) {
    QTemporaryDir withSocket, withFile, empty;
    const std::string runtime = withSocket.path().toStdString();
    const int fd = Listen(runtime + "/bus");
    std::ofstream(withFile.path().toStdString() + "/bus") << "not a socket";

    const struct {
        std::optional<std::string> address, runtime;
        bool known;
    } rows[] = {
        {"unix:path=/run/user/1000/bus", empty.path().toStdString(), true},
        {std::nullopt, runtime, true},
        {std::nullopt, withFile.path().toStdString(), false},
        {std::nullopt, empty.path().toStdString(), false},
        {"", std::nullopt, false},
        {std::nullopt, "", false},
    };
    for (const auto& row : rows) {
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", row.address);
        ScopedVariable runtimeDir("XDG_RUNTIME_DIR", row.runtime);
        EXPECT_EQ(SessionBusKnown(), row.known)
            << row.address.value_or("(unset)") << " / " << row.runtime.value_or("(unset)");
    }
    close(fd);
    EXPECT_NE(NoSessionBusReason().find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos);
}

} // namespace
