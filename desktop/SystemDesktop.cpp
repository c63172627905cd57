#include "desktop/Desktop.h"

#include "desktop/DisplayCheck.h"
#include "desktop/ScreenInfo.h"
#include "desktop/ToolkitDesktop.h"
#include "desktop/UserFolders.h"
#include "desktop/WaylandScreen.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "errors/Exception.h"
#include "files/ProgramModule.h"

#include <QDate>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tessaly {

namespace {

class SystemDesktop : public Desktop {
public:
    explicit SystemDesktop(std::function<void()> startToolkit)
        : startToolkit_(std::move(startToolkit)) {}

    std::string SystemDirectory() override { return DataDirectory(); }
    // The X server's screen; without one the Wayland compositor's first output, then Qt's.
    QSize ScreenSize() override {
        if (const QSize size = Screen().size; !size.isEmpty())
            return size;
        if (const QSize size = WaylandSize(); !size.isEmpty())
            return size;
        return ToolkitScreen().size;
    }
    int ScreenBitsPerPixel() override {
        int depth = Screen().depth;
        if (depth == 0 && !WaylandSize().isEmpty())
            depth = 24; // every Wayland compositor takes 32-bit pixels (xrgb8888)
        if (depth == 0)
            depth = ToolkitScreen().depth;
        return BitsPerPixelOfDepth(depth);
    }

    std::uint32_t PerformanceCounter() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // The cast keeps the low 32 bits, so the value wraps about every 4.29 seconds:
        // 5,000,000,000 ns gives 705,032,704.
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }

    LocalDate Today() override {
        const QDate today = QDate::currentDate();
        return {today.day(), today.month(), today.year()};
    }

    bool SetDesktopWallpaper(const std::string& path,
                             const std::vector<MonitorBitmap>& monitorBitmaps) override {
        // The backend that took the rows, if one did.
        const std::unique_ptr<WallpaperBackend> backend =
            drawing_ ? std::move(drawing_) : SessionBackend();
        backend->UseMonitorBitmaps(monitorBitmaps);
        return backend->Set(path);
    }

    bool BeginWallpaperRows(QSize size, int bitsPerPixel) override {
        drawing_ = SessionBackend();
        return drawing_->BeginRows(size, bitsPerPixel);
    }
    void WallpaperRowsDrawn(int top, const std::uint32_t* pixels, int count,
                            std::size_t stride) override {
        if (drawing_)
            drawing_->RowsDrawn(top, pixels, count, stride);
    }

    // Asked of the X server when it was first asked for the screen: each connection costs.
    std::vector<QSize> OtherMonitorSizes() override {
        return SessionBackend()->DrawsEveryMonitor() ? Screen().otherMonitorSizes
                                                     : std::vector<QSize>{};
    }

    // The qualified name is needed: unqualified, it would find this member, which hides the free
    // function.
    std::string NoDisplayReason() override { return tessaly::NoDisplayReason(Screen().depth != 0); }

    void OpenUrl(const std::string& url) override {
        TESSALY_GUI_FUNCTION(tessaly_open_url)(url.c_str());
    }

private:
    // The X server is asked once: the preview and the wallpaper need the screen, and each
    // question costs a connection to the display.
    const XScreen& Screen() {
        // A failed query is stored too, as an empty XScreen, so a display that appears later is
        // not noticed.
        if (!screen_)
            screen_ = XServerScreen();
        return *screen_;
    }

    // Asked of the compositor once, and only where no X server answers.
    QSize WaylandSize() {
        if (!waylandSize_)
            waylandSize_ = WaylandOutputSize();
        return *waylandSize_;
    }

    // The screen as the toolkit knows it, started for it.
    struct QtScreen {
        QSize size;
        int depth = 24;
    };
    QtScreen ToolkitScreen() {
        StartToolkit();
        int width = 0, height = 0, depth = 0;
        TESSALY_GUI_FUNCTION(tessaly_toolkit_screen)(&width, &height, &depth);
        return {QSize(width, height), depth};
    }

    // The session's backend is chosen once: on a Wayland session the choice can ask the
    // compositor what it offers.
    std::unique_ptr<WallpaperBackend> SessionBackend() {
        if (!backendName_)
            backendName_ = ChooseWallpaperBackend(SessionFromEnvironment());
        return NewWallpaperBackend(*backendName_);
    }

    void StartToolkit() {
        // The callback may be empty, and it can run more than once for one object, so it must bear
        // repeated calls.
        if (startToolkit_)
            startToolkit_();
    }

    std::function<void()> startToolkit_;
    std::optional<XScreen> screen_;
    std::unique_ptr<WallpaperBackend> drawing_; // the backend given the rows being drawn
    std::optional<QSize> waylandSize_;
    std::optional<std::string> backendName_;
};

} // namespace

std::string DataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome && *dataHome == '/')
        base = dataHome;
    else {
        const std::string home = HomeDirectory();
        if (home.empty())
            throw EFCreateError("~/.local/share/tessaly", "The home folder is not known");
        base = std::filesystem::path(home) / ".local" / "share";
    }
    const std::filesystem::path directory = base / "tessaly";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    std::error_code unused;
    // Whether the folder is there decides, not the error from creating it. A symbolic link to an
    // existing folder passes as well.
    if (std::filesystem::is_directory(directory, unused))
        return directory.string();
    // A file, or a symbolic link to nowhere, where a folder should be is "File exists".
    const int reason = !error || error.value() == EEXIST ? ENOTDIR : error.value();
    throw EFCreateError(directory.string(), SystemErrorText(reason));
}

std::unique_ptr<Desktop> NewSystemDesktop(std::function<void()> startToolkit) {
    return std::make_unique<SystemDesktop>(std::move(startToolkit));
}

} // namespace tessaly
