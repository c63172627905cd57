#include "desktop/wallpaper/X11RootWallpaper.h"

#include "desktop/wallpaper/WallpaperBackend.h"
#include "errors/Exception.h"
#include <QFile>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "desktop/wallpaper/X11PixelFormat.h"
#include "desktop/wallpaper/XMonitors.h"
#include "desktop/wallpaper/XStripUpload.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessaly {

namespace {

bool Fail(const std::string& bmpPath, const std::string& reason) {
    return RefuseWallpaper("x11", bmpPath, reason);
}

// What a step of setting the wallpaper came to: done, or failed for a reason, which Set writes
// to stderr.
class [[nodiscard]] Outcome {
public:
    static Outcome Done() { return Outcome(); }
    static Outcome Failure(std::string reason) {
        Outcome outcome;
        outcome.reason_ = std::move(reason);
        return outcome;
    }
    bool Failed() const { return reason_.has_value(); }
    const std::string& Reason() const { return *reason_; }

private:
    std::optional<std::string> reason_;
};

// Collects X protocol errors instead of letting Xlib's default handler end the program.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        code_ = 0;
        previous_ = XSetErrorHandler(&ErrorTrap::Handle);
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    // The first error since the trap was set or last checked; 0 when none.
    int Check() {
        XSync(display_, False);
        const int code = code_;
        code_ = 0;
        return code;
    }

private:
    static int Handle(Display*, XErrorEvent* event) {
        if (code_ == 0)
            code_ = event->error_code;
        return 0;
    }
    static inline thread_local int code_ = 0;
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The monitors' rectangles on the root window `area`, the primary one last (the first one
// listed when none is marked, as for the screen size), so that where monitors overlap the
// primary one shows its own picture; the whole root window when the server reports none. A
// monitor that reaches past the root window is kept, to be drawn clipped.
std::vector<QRect> Monitors(Display* display, Window root, const QRect& area) {
    const XMonitors listed = ListMonitors(display, root);
    std::vector<QRect> monitors;
    for (std::size_t i = 0; i < listed.rects.size(); ++i)
        if (static_cast<int>(i) != listed.primary && !(listed.rects[i] & area).isEmpty())
            monitors.push_back(listed.rects[i]);
    if (listed.primary >= 0) {
        const QRect primary = listed.rects[static_cast<std::size_t>(listed.primary)];
        if (!(primary & area).isEmpty())
            monitors.push_back(primary);
    }
    if (monitors.empty())
        monitors.push_back(area);
    return monitors;
}

// Where the wallpaper goes: the default screen of the connection, its root window and depth,
// and the monitors that show the root window.
struct RootTarget {
    Display* display;
    int screen;
    Window root;
    int depth;
    QRect area;                  // the root window's, from 0,0
    std::vector<QRect> monitors; // in the order they are drawn, the primary one last

    static RootTarget OfDefaultScreen(Display* display) {
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        const QRect area(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
        return {display, screen,
                root,    DefaultDepth(display, screen),
                area,    Monitors(display, root, area)};
    }
};

Pixmap ReadPixmapProperty(const RootTarget& target, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(target.display, target.root, property, 0, 1, False, XA_PIXMAP, &type,
                           &format, &items, &after, &data) == Success &&
        type == XA_PIXMAP && format == 32 && items == 1 && data)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data)
        XFree(data);
    return pixmap;
}

Atom ExistingAtom(Display* display, const char* name) {
    return XInternAtom(display, name, True);
}

// What the root window's two properties named before this change; 0 where one was missing.
struct PreviousWallpaper {
    Pixmap root = 0;    // _XROOTPMAP_ID
    Pixmap setroot = 0; // ESETROOT_PMAP_ID
};

PreviousWallpaper ReadPrevious(const RootTarget& target) {
    PreviousWallpaper previous;
    if (const Atom atom = ExistingAtom(target.display, "_XROOTPMAP_ID"))
        previous.root = ReadPixmapProperty(target, atom);
    if (const Atom atom = ExistingAtom(target.display, "ESETROOT_PMAP_ID"))
        previous.setroot = ReadPixmapProperty(target, atom);
    return previous;
}

void SetPixmapProperty(const RootTarget& target, const char* name, Pixmap pixmap) {
    const Atom atom = XInternAtom(target.display, name, False);
    if (pixmap == 0)
        XDeleteProperty(target.display, target.root, atom);
    else
        XChangeProperty(target.display, target.root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
}

// A pixmap of the root window's size and depth with a GC to draw on it; freed with the object
// unless kept.
class NewPixmap {
public:
    explicit NewPixmap(const RootTarget& target)
        : display_(target.display),
          id_(XCreatePixmap(display_, target.root, static_cast<unsigned>(target.area.width()),
                            static_cast<unsigned>(target.area.height()),
                            static_cast<unsigned>(target.depth))),
          gc_(XCreateGC(display_, id_, 0, nullptr)) {}
    ~NewPixmap() {
        XFreeGC(display_, gc_);
        if (!kept_)
            XFreePixmap(display_, id_);
    }
    NewPixmap(const NewPixmap&) = delete;
    NewPixmap& operator=(const NewPixmap&) = delete;

    Pixmap Id() const { return id_; }
    GC Gc() const { return gc_; }
    void Keep() { kept_ = true; }

private:
    Display* display_;
    Pixmap id_;
    GC gc_;
    bool kept_ = false;
};

// The pixel rows of an uncompressed 32-bit bitmap file, read from the file a row at a time
// where it holds them: the screen-sized bitmap is never held in memory.
class BitmapRows {
public:
    explicit BitmapRows(QFile& file) : file_(file) {
        uchar bytes[54];
        if (file.size() < 54 || !file.seek(0) ||
            file.read(reinterpret_cast<char*>(bytes), 54) != 54 || bytes[0] != 'B' ||
            bytes[1] != 'M')
            return;
        const quint32 offset = qFromLittleEndian<quint32>(bytes + 10);
        const quint32 headerSize = qFromLittleEndian<quint32>(bytes + 14);
        const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
        const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
        const quint16 bits = qFromLittleEndian<quint16>(bytes + 28);
        const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
        if (headerSize < 40 || bits != 32 || compression != 0 || width <= 0 || width > 65535 ||
            height == 0 || height < -65535 || height > 65535 || offset < 14 + headerSize)
            return;
        const qint64 rowBytes = static_cast<qint64>(width) * 4;
        const int rows = height < 0 ? -height : height;
        if (offset + rowBytes * rows > file.size())
            return;
        offset_ = offset;
        rowBytes_ = rowBytes;
        size_ = QSize(width, rows);
        bottomUp_ = height > 0;
    }
    // Empty unless the file is an uncompressed 32-bit bitmap with all its rows.
    QSize Size() const { return size_; }
    // Reads row `y` (0 is the top row) into `out`; false when the file no longer holds it.
    bool Read(int y, char* out) const {
        const int stored = bottomUp_ ? size_.height() - 1 - y : y;
        qint64 at = offset_ + rowBytes_ * stored;
        for (qint64 done = 0; done < rowBytes_;) {
            const ssize_t got = ::pread(file_.handle(), out + done,
                                        static_cast<size_t>(rowBytes_ - done), at + done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

private:
    QFile& file_;
    qint64 offset_ = 0, rowBytes_ = 0;
    QSize size_;
    bool bottomUp_ = true;
};

// The whole file decoded as a picture: null when it is none.
DecodedBitmap DecodedPicture(QFile& file) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
    if (!file.seek(0) ||
        file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)) != std::ssize(bytes))
        return {};
    return DecodeBitmap(std::move(bytes));
}

// Fills row `row` of the strip with row `y` of the rectangle being uploaded, in the strip's
// format.
using StripRowFiller = std::function<void(XImage* strip, int row, int y)>;

char* StripRow(XImage* strip, int row) {
    return strip->data + static_cast<size_t>(row) * strip->bytes_per_line;
}

// Uploads `rect` of the pixmap in strips of rows (see XStripUpload): few requests, little
// memory, and no copy through the connection where the server shares memory with us.
void UploadStrips(const RootTarget& target, const NewPixmap& pixmap, const QRect& rect,
                  const StripRowFiller& fill) {
    XStripUpload upload(target.display, target.screen, target.depth, rect.width());
    XImage* strip = upload.Strip();
    if (!strip)
        return;
    const int rows = upload.Rows();
    for (int top = 0; top < rect.height(); top += rows) {
        const int count = std::min(rows, rect.height() - top);
        for (int r = 0; r < count; ++r)
            fill(strip, r, top + r);
        upload.Put(pixmap.Id(), pixmap.Gc(), rect.x(), rect.y() + top, count);
    }
}

// What is drawn: the file, whose rows go up as they are where they are the server's pixels at
// a monitor's size, and otherwise the picture decoded from it, converted by a converter made
// when first needed (and kept, for drawing again once more colours are free).
struct Picture {
    QFile& file;
    DecodedBitmap& image; // null until decoded
    std::unique_ptr<PixelConverter> converter;

    // Decodes the picture and makes its converter, unless done before.
    Outcome Prepare(const RootTarget& target) {
        if (image.Null())
            image = DecodedPicture(file);
        if (image.Null())
            return Outcome::Failure("the file cannot be read as a picture");
        if (!converter)
            converter = std::make_unique<PixelConverter>(target.display, target.screen, image);
        return Outcome::Done();
    }
};

// The file's rows, which hold the server's pixels, over `rect`, which has the bitmap's size;
// black for a row that the file no longer holds.
void PaintFileRows(const RootTarget& target, const NewPixmap& pixmap, const QRect& rect,
                   const BitmapRows& rows) {
    UploadStrips(target, pixmap, rect, [&](XImage* strip, int row, int y) {
        char* out = StripRow(strip, row);
        if (!rows.Read(y, out))
            std::memset(out, 0, static_cast<size_t>(strip->bytes_per_line));
    });
}

// The decoded picture stretched over `rect` by whole-pixel sampling: its rows handed over as
// they are when they already hold the server's pixels at that size, converted otherwise.
void PaintPicture(const RootTarget& target, const NewPixmap& pixmap, const QRect& rect,
                  const Picture& picture) {
    const DecodedBitmap& image = picture.image;
    const PixelConverter& converter = *picture.converter;
    if (rect.size() == QSize(image.width, image.height) &&
        ServerTakesBitmapPixels(target.display, target.screen) && converter.TrueColour()) {
        UploadStrips(target, pixmap, rect, [&](XImage* strip, int row, int y) {
            std::memcpy(StripRow(strip, row), image.Row(y), static_cast<size_t>(image.width) * 4);
        });
        return;
    }
    const int width = rect.width(), height = rect.height();
    std::vector<int> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        column[x] = static_cast<int>(static_cast<long long>(x) * image.width / width);
    UploadStrips(target, pixmap, rect, [&](XImage* strip, int row, int y) {
        const int sourceRow = static_cast<int>(static_cast<long long>(y) * image.height / height);
        converter.ConvertRow(image.Row(sourceRow), column, strip, row);
    });
}

using MonitorAt = std::vector<QRect>::const_iterator;

// A monitor drawn before `monitor` that has its size, lies wholly on the root window and that
// no monitor drawn since has drawn over, for the server to copy from; `monitor` when none is.
MonitorAt DrawnOfTheSameSize(const RootTarget& target, MonitorAt monitor) {
    return std::find_if(target.monitors.begin(), monitor, [&](const QRect& m) {
        return m.size() == monitor->size() && target.area.contains(m) &&
               std::none_of(&m + 1, &*monitor,
                            [&](const QRect& later) { return later.intersects(m); });
    });
}

// A bitmap drawn for the monitors of one size, opened.
struct SizedPicture {
    QSize size;
    QFile file;
    DecodedBitmap image;
    Picture picture{file, image, nullptr};
};
using SizedPictures = std::vector<std::unique_ptr<SizedPicture>>;

// What a monitor of `size` shows: the bitmap drawn for its size, or else the bitmap.
Picture& PictureFor(QSize size, Picture& picture, const SizedPictures& sized) {
    for (const auto& other : sized)
        if (other->size == size)
            return other->picture;
    return picture;
}

// Fills the pixmap: the bitmap (or the one drawn for a monitor's size) stretched to each
// monitor's own size, in the order given (the primary monitor last), clipped to the root
// window, black where no monitor shows. A monitor of the bitmap's size on a server that takes
// the bitmap's pixels gets the file's rows as they are; one of a size already drawn gets a copy
// made by the server; the others get the decoded picture, stretched and converted.
// Black where no monitor shows.
void FillBlackAroundMonitors(const RootTarget& target, const NewPixmap& pixmap) {
    Display* display = target.display;
    const bool covered = target.monitors.size() == 1 && target.monitors[0] == target.area;
    if (covered)
        return;
    XSetForeground(display, pixmap.Gc(), BlackPixel(display, target.screen));
    XFillRectangle(display, pixmap.Id(), pixmap.Gc(), 0, 0,
                   static_cast<unsigned>(target.area.width()),
                   static_cast<unsigned>(target.area.height()));
}

// `primaryDrawn`: the pixmap holds the black around the monitors and the primary monitor's
// picture already (see X11RootWallpaper::BeginRows), and only the others are drawn.
Outcome Draw(const RootTarget& target, const NewPixmap& pixmap, Picture& main,
             const SizedPictures& sized, bool primaryDrawn = false) {
    Display* display = target.display;
    if (!primaryDrawn)
        FillBlackAroundMonitors(target, pixmap);
    const bool direct = ServerTakesBitmapPixels(display, target.screen);
    const auto last = primaryDrawn ? std::prev(target.monitors.end()) : target.monitors.end();
    for (auto monitor = target.monitors.begin(); monitor != last; ++monitor) {
        if (const MonitorAt same = DrawnOfTheSameSize(target, monitor); same != monitor) {
            XCopyArea(display, pixmap.Id(), pixmap.Id(), pixmap.Gc(), same->x(), same->y(),
                      static_cast<unsigned>(monitor->width()),
                      static_cast<unsigned>(monitor->height()), monitor->x(), monitor->y());
            continue;
        }
        Picture& picture = PictureFor(monitor->size(), main, sized);
        const BitmapRows rows(picture.file);
        if (direct && rows.Size() == monitor->size()) {
            PaintFileRows(target, pixmap, *monitor, rows);
            continue;
        }
        if (Outcome prepared = picture.Prepare(target); prepared.Failed())
            return prepared;
        PaintPicture(target, pixmap, *monitor, picture);
    }
    return Outcome::Done();
}

// Makes the pixmap the root window's background and publishes it under both names.
Outcome Publish(const RootTarget& target, Pixmap pixmap, ErrorTrap& trap) {
    SetPixmapProperty(target, "_XROOTPMAP_ID", pixmap);
    SetPixmapProperty(target, "ESETROOT_PMAP_ID", pixmap);
    XSetWindowBackgroundPixmap(target.display, target.root, pixmap);
    XClearWindow(target.display, target.root);
    XSetCloseDownMode(target.display, RetainPermanent);
    return trap.Check() == 0 ? Outcome::Done()
                             : Outcome::Failure("the X server refused to show the pixmap");
}

// Undoes a publication that failed: both names and the background as they were, and nothing
// of this connection kept after it closes.
void PutBack(const RootTarget& target, const PreviousWallpaper& previous, ErrorTrap& trap) {
    XSetCloseDownMode(target.display, DestroyAll);
    SetPixmapProperty(target, "_XROOTPMAP_ID", previous.root);
    SetPixmapProperty(target, "ESETROOT_PMAP_ID", previous.setroot);
    if (previous.root != 0) {
        XSetWindowBackgroundPixmap(target.display, target.root, previous.root);
        XClearWindow(target.display, target.root);
    }
    trap.Check(); // a previous pixmap that is gone cannot be shown again
}

// Frees the pixmap that the previous setter kept alive, with the colours it allocated, once
// the new one is shown and named in its place.
void FreePrevious(Display* display, const PreviousWallpaper& previous, ErrorTrap& trap) {
    if (previous.root != 0 && previous.root == previous.setroot) {
        // Both names on one pixmap: its owner kept it alive for the next setter to free.
        XKillClient(display, previous.setroot);
        trap.Check(); // an owner already gone is fine
    }
}

// On a screen with a colour table the previous wallpaper may have held the cells this one
// wanted; once it is freed they are free, so the shown pixmap is drawn again in its own
// colours.
void RedrawInOwnColours(const RootTarget& target, const NewPixmap& pixmap, Picture& picture,
                        const SizedPictures& sized, ErrorTrap& trap) {
    if (!picture.converter || !picture.converter->Short() || !picture.converter->AllocateMissing())
        return;
    // The picture is decoded and its converter made: drawing it again cannot fail.
    static_cast<void>(Draw(target, pixmap, picture, sized));
    XSetWindowBackgroundPixmap(target.display, target.root, pixmap.Id());
    XClearWindow(target.display, target.root);
    trap.Check(); // what is shown stays, in the nearest colours
}

// Whether the test's checkpoint, if any, lets Set go on past `step`, once the server has done
// everything asked of it so far.
bool Reached(Display* display, const X11RootWallpaper::Checkpoint& checkpoint,
             X11RootWallpaper::Step step) {
    if (!checkpoint)
        return true;
    XSync(display, False); // so that a look from another connection sees it all
    return checkpoint(step);
}

// The new pixmap is made, drawn and published while the previous one still stands, and only
// then is the previous one freed: whatever fails on the way, the root window and both names
// keep a pixmap that exists.
// The new pixmap on a connection, with the trap that collects the server's errors meanwhile.
struct RootCanvas {
    explicit RootCanvas(Display* display)
        : RootCanvas(display, RootTarget::OfDefaultScreen(display)) {}
    RootCanvas(Display* display, RootTarget screen)
        : trap(display), target(std::move(screen)), pixmap(target) {}
    ErrorTrap trap;
    const RootTarget target;
    NewPixmap pixmap;
    bool primaryDrawn = false; // the black around the monitors and the primary monitor
};

Outcome Show(Display* display, Picture& picture, const SizedPictures& sized,
             const X11RootWallpaper::Checkpoint& checkpoint, RootCanvas* drawn = nullptr) {
    using Step = X11RootWallpaper::Step;
    std::unique_ptr<RootCanvas> own = drawn ? nullptr : std::make_unique<RootCanvas>(display);
    RootCanvas& canvas = drawn ? *drawn : *own;
    ErrorTrap& trap = canvas.trap;
    const RootTarget& target = canvas.target;
    NewPixmap& pixmap = canvas.pixmap;
    const PreviousWallpaper previous = ReadPrevious(target);
    if (trap.Check() != 0)
        return Outcome::Failure("the X server cannot make a pixmap of the screen's size");
    if (Outcome done = Draw(target, pixmap, picture, sized, canvas.primaryDrawn); done.Failed())
        return done;
    if (!Reached(display, checkpoint, Step::Drawn))
        return Outcome::Failure("stopped before the pixmap was shown");

    Outcome published = Publish(target, pixmap.Id(), trap);
    if (!published.Failed() && !Reached(display, checkpoint, Step::Published))
        published = Outcome::Failure("stopped before the previous pixmap was freed");
    if (published.Failed()) {
        PutBack(target, previous, trap);
        return published;
    }
    pixmap.Keep();
    FreePrevious(display, previous, trap);
    RedrawInOwnColours(target, pixmap, picture, sized, trap);
    return Outcome::Done();
}

// Opens the file by its name's bytes: a name that is not UTF-8 would not survive a QString.
Outcome OpenByName(const std::string& bmpPath, QFile& input) {
    const int fd = ::open(bmpPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Failure("the file cannot be opened: " + SystemErrorText(errno));
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Failure("the file cannot be opened: " + input.errorString().toStdString());
    }
    return Outcome::Done();
}

// Anything but a whole 32-bit bitmap is decoded now, so that a file that is no picture leaves
// the current wallpaper alone; a 32-bit bitmap is read a row at a time as it is drawn.
Outcome DecodeUnlessRows(QFile& input, DecodedBitmap& image) {
    if (BitmapRows(input).Size().isEmpty()) {
        image = DecodedPicture(input);
        if (image.Null())
            return Outcome::Failure("the file cannot be read as a picture");
    }
    return Outcome::Done();
}

Outcome ShowOnDisplay(QFile& input, DecodedBitmap& image, const SizedPictures& sized,
                      const X11RootWallpaper::Checkpoint& checkpoint) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Outcome::Failure("no X display can be opened");
    Picture picture{input, image, nullptr};
    Outcome shown = Show(display, picture, sized, checkpoint);
    XCloseDisplay(display);
    return shown;
}

// The bitmaps drawn for other monitors' sizes, opened and checked as the bitmap is.
Outcome OpenSized(const std::vector<MonitorBitmap>& bitmaps, SizedPictures& sized) {
    for (const MonitorBitmap& bitmap : bitmaps) {
        auto opened = std::make_unique<SizedPicture>();
        opened->size = bitmap.size;
        if (Outcome outcome = OpenByName(bitmap.path, opened->file); outcome.Failed())
            return Outcome::Failure(bitmap.path + ": " + outcome.Reason());
        if (Outcome outcome = DecodeUnlessRows(opened->file, opened->image); outcome.Failed())
            return Outcome::Failure(bitmap.path + ": " + outcome.Reason());
        sized.push_back(std::move(opened));
    }
    return Outcome::Done();
}

// The files to draw from: the bitmap (decoded unless its rows can be read as they are) and those
// drawn for other monitors' sizes.
struct Sources {
    QFile input;
    DecodedBitmap image;
    SizedPictures sized;

    Outcome Open(const std::string& bmpPath, const std::vector<MonitorBitmap>& bitmaps) {
        if (Outcome opened = OpenByName(bmpPath, input); opened.Failed())
            return opened;
        if (Outcome decoded = DecodeUnlessRows(input, image); decoded.Failed())
            return decoded;
        return OpenSized(bitmaps, sized);
    }
};

Outcome SetWallpaper(const std::string& bmpPath, const std::vector<MonitorBitmap>& bitmaps,
                     const X11RootWallpaper::Checkpoint& checkpoint) {
    Sources sources;
    if (Outcome opened = sources.Open(bmpPath, bitmaps); opened.Failed())
        return opened;
    return ShowOnDisplay(sources.input, sources.image, sources.sized, checkpoint);
}

// The primary monitor, when its rows can go up as the bitmap's rows are drawn: on a server that
// takes the bitmap's pixels, for a bitmap of 32 bits of its size, where no other monitor
// overlaps it (the others are drawn after it, and would draw over it).
std::optional<QRect> PrimaryTakingRows(const RootTarget& target, QSize size, int bitsPerPixel) {
    const QRect primary = target.monitors.back();
    if (bitsPerPixel != 32 || primary.size() != size || !target.area.contains(primary) ||
        !ServerTakesBitmapPixels(target.display, target.screen))
        return std::nullopt;
    for (auto other = target.monitors.begin(); other + 1 != target.monitors.end(); ++other)
        if (other->intersects(primary))
            return std::nullopt;
    return primary;
}

} // namespace

// The pixmap begun by BeginRows, its connection and the primary monitor's rows as they come.
struct X11RootWallpaper::Rows {
    Display* display;
    std::unique_ptr<RootCanvas> canvas;
    std::unique_ptr<XStripUpload> upload;
    QRect primary;
    int next = 0; // the first row not handed on yet

    ~Rows() {
        upload.reset();
        canvas.reset();
        XCloseDisplay(display);
    }
};

X11RootWallpaper::X11RootWallpaper(Checkpoint checkpoint) : checkpoint_(std::move(checkpoint)) {}

X11RootWallpaper::~X11RootWallpaper() = default;

bool X11RootWallpaper::Set(const std::string& bmpPath) {
    std::unique_ptr<Rows> rows = std::move(rows_);
    Outcome outcome = Outcome::Done();
    if (rows && rows->next == rows->primary.height()) {
        Sources sources;
        outcome = sources.Open(bmpPath, monitorBitmaps_);
        if (!outcome.Failed()) {
            Picture picture{sources.input, sources.image, nullptr};
            outcome = Show(rows->display, picture, sources.sized, checkpoint_, rows->canvas.get());
        }
    } else {
        rows.reset(); // a bitmap not handed on whole is drawn from its file
        outcome = SetWallpaper(bmpPath, monitorBitmaps_, checkpoint_);
    }
    return outcome.Failed() ? Fail(bmpPath, outcome.Reason()) : true;
}

bool X11RootWallpaper::BeginRows(QSize size, int bitsPerPixel) {
    rows_.reset();
    if (bitsPerPixel != 32) // no other bitmap's rows are the server's pixels
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto rows = std::make_unique<Rows>();
    rows->display = display; // closed with `rows`
    // The screen is looked at before any pixmap is made for it.
    RootTarget target = RootTarget::OfDefaultScreen(display);
    const std::optional<QRect> primary = PrimaryTakingRows(target, size, bitsPerPixel);
    if (!primary)
        return false;
    rows->canvas = std::make_unique<RootCanvas>(display, std::move(target));
    if (rows->canvas->trap.Check() != 0)
        return false;
    rows->primary = *primary;
    const RootTarget& screen = rows->canvas->target;
    rows->upload =
        std::make_unique<XStripUpload>(display, screen.screen, screen.depth, primary->width());
    if (!rows->upload->Strip())
        return false;
    FillBlackAroundMonitors(screen, rows->canvas->pixmap);
    rows->canvas->primaryDrawn = true;
    rows_ = std::move(rows);
    return true;
}

void X11RootWallpaper::RowsDrawn(int top, const std::uint32_t* pixels, int count,
                                 std::size_t stride) {
    if (!rows_ || top != rows_->next || count <= 0 || top + count > rows_->primary.height())
        return void(rows_.reset()); // out of order: drawn from the file instead
    XImage* strip = rows_->upload->Strip();
    const std::size_t rowBytes = static_cast<std::size_t>(rows_->primary.width()) * 4;
    for (int done = 0; done < count;) {
        const int now = std::min(rows_->upload->Rows(), count - done);
        for (int r = 0; r < now; ++r)
            std::memcpy(strip->data + static_cast<std::size_t>(r) * strip->bytes_per_line,
                        pixels + static_cast<std::size_t>(done + r) * stride, rowBytes);
        rows_->upload->Put(rows_->canvas->pixmap.Id(), rows_->canvas->pixmap.Gc(),
                           rows_->primary.x(), rows_->primary.y() + top + done, now);
        done += now;
    }
    rows_->next = top + count;
}

void X11RootWallpaper::UseMonitorBitmaps(std::vector<MonitorBitmap> bitmaps) {
    monitorBitmaps_ = std::move(bitmaps);
}

} // namespace tessaly
