#include "desktop/wallpaper/WaylandGlobals.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tessaly {

namespace {

// The objects of the conversation: the display is always 1; the client names the others.
constexpr std::uint32_t kDisplay = 1, kRegistry = 2, kCallback = 3;
// Requests of wl_display, and events of wl_display, wl_registry and wl_callback.
constexpr std::uint32_t kSync = 0, kGetRegistry = 1;
constexpr std::uint32_t kError = 0, kGlobal = 0, kDone = 0;

// A message's header: the object, then its size in bytes (header included) in the upper 16 bits
// and the opcode in the lower ones, each a 32-bit word in the host's byte order.
void PutRequest(std::vector<std::uint32_t>& out, std::uint32_t object, std::uint32_t opcode,
                std::uint32_t newId) {
    out.insert(out.end(), {object, (12u << 16) | opcode, newId});
}

class Connection {
public:
    explicit Connection(const std::string& path)
        : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof address.sun_path)
            return;
        path.copy(address.sun_path, path.size());
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0)
            close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open() const { return fd_ >= 0; }
    bool Send(const std::vector<std::uint32_t>& words) const {
        const std::size_t size = words.size() * sizeof words[0];
        return send(fd_, words.data(), size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    }
    // Appends what came to `buffer`, waiting until `deadline`; false at the deadline, an error
    // or the end of the connection.
    bool Receive(std::vector<char>& buffer, std::chrono::steady_clock::time_point deadline) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.insert(buffer.end(), chunk, chunk + got);
        return true;
    }

private:
    int fd_;
};

std::uint32_t Word(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The interface of a wl_registry.global event's arguments (name, interface, version): a string
// is its length with the NUL, the bytes and the NUL, padded to a whole word.
std::string GlobalInterface(const char* arguments, std::size_t size) {
    if (size < 8)
        return {};
    const std::uint32_t length = Word(arguments + 4);
    if (length == 0 || length > size - 8)
        return {};
    return std::string(arguments + 8, length - 1);
}

} // namespace

bool CompositorOffers(const std::string& socketPath, const std::string& interface,
                      int milliseconds) {
    const Connection connection(socketPath);
    std::vector<std::uint32_t> requests;
    PutRequest(requests, kDisplay, kGetRegistry, kRegistry);
    PutRequest(requests, kDisplay, kSync, kCallback);
    if (!connection.Open() || !connection.Send(requests))
        return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::vector<char> buffer;
    std::size_t at = 0;
    bool offered = false;
    while (connection.Receive(buffer, deadline)) {
        while (buffer.size() - at >= 8) {
            const std::uint32_t object = Word(&buffer[at]), header = Word(&buffer[at + 4]);
            const std::size_t size = header >> 16;
            const std::uint32_t opcode = header & 0xffff;
            if (size < 8 || size % 4 != 0)
                return false;
            if (buffer.size() - at < size)
                break;
            if (object == kDisplay && opcode == kError)
                return false;
            if (object == kCallback && opcode == kDone)
                return offered;
            if (object == kRegistry && opcode == kGlobal)
                offered = offered || GlobalInterface(&buffer[at + 8], size - 8) == interface;
            at += size;
        }
    }
    return false;
}

} // namespace tessaly
