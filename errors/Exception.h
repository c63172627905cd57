#pragma once
// The program's failures. Every failure carries the message that the default error report
// shows; handlers catch only the kinds they can deal with and let the rest pass.

#include <cstring>
#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A picture file that cannot be opened: "Cannot open file "<path>". <reason>".
class EFOpenError : public Exception {
public:
    EFOpenError(const std::string& path, const std::string& reason)
        : Exception("Cannot open file \"" + path + "\". " + reason) {}
};

// A file that cannot be created for writing: "Cannot create file "<path>". <reason>".
class EFCreateError : public Exception {
public:
    EFCreateError(const std::string& path, const std::string& reason)
        : Exception("Cannot create file \"" + path + "\". " + reason) {}
};

// Contents that are not a valid picture of their kind, or a kind nobody reads.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A JPEG decoder failure, with libjpeg's message code.
class EJPEG : public EInvalidGraphic {
public:
    explicit EJPEG(int code)
        : EInvalidGraphic("JPEG error #" + std::to_string(code)), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// A file that ends inside the data a reader needs.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

// A write that stopped part-way, for instance on a full disk.
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// A settings file that may not be written: "Unable to write to <path>".
class EIniFileException : public Exception {
public:
    explicit EIniFileException(const std::string& path) : Exception("Unable to write to " + path) {}
};

// The desktop did not take the wallpaper bitmap; why has been written to stderr.
class EWallpaperRefused : public Exception {
public:
    explicit EWallpaperRefused(const std::string& path)
        : Exception("The desktop did not take \"" + path + "\" as its wallpaper") {}
};

// A settings file that is there but cannot be read:
// "Cannot read the settings file "<path>". <reason>".
class ESettingsUnreadable : public Exception {
public:
    ESettingsUnreadable(const std::string& path, const std::string& reason)
        : Exception("Cannot read the settings file \"" + path + "\". " + reason) {}
};

// A folder or drive that cannot be entered.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The system's text for an errno value, as the failure messages quote it (one thread only).
inline std::string SystemErrorText(int error) {
    return std::strerror(error);
}
