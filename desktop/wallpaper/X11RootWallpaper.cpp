#include "desktop/wallpaper/X11RootWallpaper.h"

#include "desktop/wallpaper/WallpaperBackend.h"
#include "errors/Exception.h"
#include <QFile>
#include <QImage>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdint>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "desktop/wallpaper/XMonitors.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessaly {

namespace {

bool Fail(const std::string& bmpPath, const std::string& reason) {
    return RefuseWallpaper("x11", bmpPath, reason);
}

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

// The monitors' rectangles on the root window, the primary one last (the first one listed when
// none is marked, as for the screen size), so that where monitors overlap the primary one shows
// its own picture; the whole root window when the server reports none. A monitor that reaches
// past the root window is kept, to be drawn clipped.
std::vector<QRect> Monitors(Display* display, Window root, int rootWidth, int rootHeight) {
    const XMonitors listed = ListMonitors(display, root);
    std::vector<QRect> monitors;
    for (std::size_t i = 0; i < listed.rects.size(); ++i)
        if (static_cast<int>(i) != listed.primary &&
            !(listed.rects[i] & QRect(0, 0, rootWidth, rootHeight)).isEmpty())
            monitors.push_back(listed.rects[i]);
    if (listed.primary >= 0) {
        const QRect primary = listed.rects[static_cast<std::size_t>(listed.primary)];
        if (!(primary & QRect(0, 0, rootWidth, rootHeight)).isEmpty())
            monitors.push_back(primary);
    }
    if (monitors.empty())
        monitors.emplace_back(0, 0, rootWidth, rootHeight);
    return monitors;
}

Pixmap ReadPixmapProperty(Display* display, Window root, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(display, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_PIXMAP && format == 32 && items == 1 && data)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data)
        XFree(data);
    return pixmap;
}

// Turns the bitmap's pixels into pixel values of the root window's visual: through per-channel
// tables on true-colour visuals, through colours allocated in the default colormap otherwise.
class PixelConverter {
public:
    PixelConverter(Display* display, int screen, QImage& image) {
        Visual* visual = DefaultVisual(display, screen);
        trueColour_ = visual->c_class == TrueColor || visual->c_class == DirectColor;
        if (trueColour_) {
            if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_RGB32);
            Table(visual->red_mask, red_);
            Table(visual->green_mask, green_);
            Table(visual->blue_mask, blue_);
            return;
        }
        if (image.format() != QImage::Format_Indexed8)
            image = image.convertToFormat(QImage::Format_Indexed8);
        AllocatePalette(display, DefaultColormap(display, screen),
                        DefaultVisual(display, screen)->map_entries, image.colorTable());
    }

    bool TrueColour() const { return trueColour_; }
    // True when some colour of the picture found no free cell and stands in for the nearest.
    bool Short() const { return !missing_.empty(); }
    // Tries again to allocate the colours that found no free cell; false when none more was
    // allocated.
    bool AllocateMissing(Display* display, Colormap colormap) {
        bool more = false;
        std::vector<int> still;
        for (const int i : missing_) {
            XColor colour = Colour(colours_[i]);
            if (XAllocColor(display, colormap, &colour)) {
                palette_[i] = colour.pixel;
                more = true;
            } else {
                still.push_back(i);
            }
        }
        missing_ = std::move(still);
        return more;
    }
    unsigned long FromRgb(QRgb rgb) const {
        return red_[qRed(rgb)] | green_[qGreen(rgb)] | blue_[qBlue(rgb)];
    }
    unsigned long FromIndex(uchar index) const { return palette_[index]; }

private:
    static void Table(unsigned long mask, unsigned long (&table)[256]) {
        const int shift = mask ? std::countr_zero(mask) : 0;
        const int bits = std::popcount(mask);
        for (unsigned value = 0; value < 256; ++value) {
            const unsigned long scaled =
                bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
            table[value] = (scaled << shift) & mask;
        }
    }

    static XColor Colour(QRgb rgb) {
        XColor colour{};
        colour.red = static_cast<unsigned short>(qRed(rgb) * 257);
        colour.green = static_cast<unsigned short>(qGreen(rgb) * 257);
        colour.blue = static_cast<unsigned short>(qBlue(rgb) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        return colour;
    }

    void AllocatePalette(Display* display, Colormap colormap, int entries,
                         const QList<QRgb>& colours) {
        colours_ = colours.mid(0, 256);
        std::vector<XColor> cells; // the colormap's contents, read when an allocation fails
        for (int i = 0; i < colours_.size(); ++i) {
            XColor colour = Colour(colours_[i]);
            if (XAllocColor(display, colormap, &colour)) {
                palette_[i] = colour.pixel;
                continue;
            }
            if (cells.empty() && entries > 0) {
                cells.resize(static_cast<size_t>(entries));
                for (int p = 0; p < entries; ++p)
                    cells[p].pixel = static_cast<unsigned long>(p);
                XQueryColors(display, colormap, cells.data(), entries);
            }
            palette_[i] = Nearest(cells, colours_[i]);
            missing_.push_back(i);
        }
    }

    static unsigned long Nearest(const std::vector<XColor>& cells, QRgb rgb) {
        unsigned long best = 0;
        long long bestDistance = -1;
        for (const XColor& cell : cells) {
            const long long dr = (cell.red >> 8) - qRed(rgb), dg = (cell.green >> 8) - qGreen(rgb),
                            db = (cell.blue >> 8) - qBlue(rgb);
            const long long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = cell.pixel;
            }
        }
        return best;
    }

    bool trueColour_ = true;
    unsigned long red_[256] = {}, green_[256] = {}, blue_[256] = {};
    unsigned long palette_[256] = {};
    QList<QRgb> colours_;      // the picture's colour table
    std::vector<int> missing_; // its entries that got the nearest cell instead of their own
};

bool HostIsLsbFirst() {
    return std::endian::native == std::endian::little;
}

int PixmapBitsPerPixel(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; formats && i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

// True when the server's pixels are those of a 32-bit bitmap row (blue, green, red, unused):
// a true-colour visual with 8 bits per channel in 32-bit little-endian pixels.
bool ServerTakesBitmapPixels(Display* display, int screen) {
    const Visual* visual = DefaultVisual(display, screen);
    return visual->c_class == TrueColor && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
           PixmapBitsPerPixel(display, DefaultDepth(display, screen)) == 32 &&
           ImageByteOrder(display) == LSBFirst && HostIsLsbFirst();
}

// Uploads rows of 32-bit server pixels to `target`, a strip of rows per request; `row` fills
// one row of the strip, false when it cannot.
void PutRows(Display* display, int screen, Pixmap pixmap, GC gc, const QRect& target,
             const std::function<bool(int y, char* out)>& row) {
    const size_t rowBytes = static_cast<size_t>(target.width()) * 4;
    const int rows = std::clamp(static_cast<int>((1 << 20) / rowBytes), 1, target.height());
    std::vector<char> strip(rowBytes * static_cast<size_t>(rows));
    XImage* ximage = XCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                  strip.data(), static_cast<unsigned>(target.width()),
                                  static_cast<unsigned>(rows), 32, static_cast<int>(rowBytes));
    if (!ximage)
        return;
    for (int top = 0; top < target.height(); top += rows) {
        const int count = std::min(rows, target.height() - top);
        for (int r = 0; r < count; ++r)
            if (!row(top + r, strip.data() + rowBytes * static_cast<size_t>(r)))
                std::memset(strip.data() + rowBytes * static_cast<size_t>(r), 0, rowBytes);
        XPutImage(display, pixmap, gc, ximage, 0, 0, target.x(), target.y() + top,
                  static_cast<unsigned>(target.width()), static_cast<unsigned>(count));
    }
    ximage->data = nullptr;
    XDestroyImage(ximage);
}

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
QImage DecodedPicture(QFile& file) {
    return file.seek(0) ? QImage::fromData(file.readAll()) : QImage();
}

// Draws the image stretched over `target` of the pixmap, uploading it in strips of rows.
class PixmapPainter {
public:
    PixmapPainter(Display* display, int screen, Pixmap pixmap, GC gc, const QImage& image,
                  const PixelConverter& converter)
        : display_(display), screen_(screen), pixmap_(pixmap), gc_(gc), image_(image),
          converter_(converter) {}

    void Paint(const QRect& target) {
        Visual* visual = DefaultVisual(display_, screen_);
        const int depth = DefaultDepth(display_, screen_);
        if (target.size() == image_.size() && ServerTakesBitmapPixels(display_, screen_) &&
            converter_.TrueColour()) {
            // The picture's rows already hold the server's pixels: hand them over as they are.
            PutRows(display_, screen_, pixmap_, gc_, target, [this](int y, char* out) {
                std::memcpy(out, image_.constScanLine(y), static_cast<size_t>(image_.width()) * 4);
                return true;
            });
            return;
        }
        PaintConverted(target, visual, depth);
    }

private:
    void PaintConverted(const QRect& target, Visual* visual, int depth) {
        const int width = target.width(), height = target.height();
        XImage* ximage = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                      nullptr, static_cast<unsigned>(width), 1, 32, 0);
        if (!ximage)
            return;
        // About a megabyte per strip: few requests, little memory.
        const int rows = std::clamp(static_cast<int>((1 << 20) / ximage->bytes_per_line), 1,
                                    std::max(1, height));
        std::vector<char> buffer(static_cast<size_t>(ximage->bytes_per_line) * rows);
        ximage->data = buffer.data();
        ximage->height = rows;

        std::vector<int> column(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            column[x] = static_cast<int>(static_cast<long long>(x) * image_.width() / width);
        const bool native =
            (ximage->byte_order == LSBFirst) == HostIsLsbFirst() || ximage->bits_per_pixel <= 8;

        for (int top = 0; top < height; top += rows) {
            const int count = std::min(rows, height - top);
            for (int r = 0; r < count; ++r) {
                const int sourceRow =
                    static_cast<int>(static_cast<long long>(top + r) * image_.height() / height);
                ConvertRow(ximage, r, sourceRow, column, native);
            }
            XPutImage(display_, pixmap_, gc_, ximage, 0, 0, target.x(), target.y() + top,
                      static_cast<unsigned>(width), static_cast<unsigned>(count));
        }
        ximage->data = nullptr;
        XDestroyImage(ximage);
    }

    unsigned long Pixel(const uchar* source, int x) const {
        if (converter_.TrueColour())
            return converter_.FromRgb(reinterpret_cast<const QRgb*>(source)[x]);
        return converter_.FromIndex(source[x]);
    }

    void ConvertRow(XImage* ximage, int row, int sourceRow, const std::vector<int>& column,
                    bool native) const {
        const uchar* source = image_.constScanLine(sourceRow);
        char* line = ximage->data + static_cast<size_t>(row) * ximage->bytes_per_line;
        const int width = static_cast<int>(column.size());
        if (native && ximage->bits_per_pixel == 32) {
            auto* out = reinterpret_cast<std::uint32_t*>(line);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint32_t>(Pixel(source, column[x]));
        } else if (native && ximage->bits_per_pixel == 16) {
            auto* out = reinterpret_cast<std::uint16_t*>(line);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint16_t>(Pixel(source, column[x]));
        } else if (ximage->bits_per_pixel == 8) {
            auto* out = reinterpret_cast<std::uint8_t*>(line);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(Pixel(source, column[x]));
        } else {
            for (int x = 0; x < width; ++x)
                XPutPixel(ximage, x, row, Pixel(source, column[x]));
        }
    }

    Display* display_;
    int screen_;
    Pixmap pixmap_;
    GC gc_;
    const QImage& image_;
    const PixelConverter& converter_;
};

// Fills the pixmap: the bitmap stretched to each monitor's own size, in the order given (the
// primary monitor last), clipped to the root window, black where no monitor shows. A monitor of the
// bitmap's size on a server that takes the bitmap's pixels gets the file's rows as they are;
// the others get the decoded picture, stretched and converted.
const char* Draw(Display* display, int screen, Pixmap pixmap, GC gc, QFile& file, QImage& image,
                 std::unique_ptr<PixelConverter>& converter, const std::vector<QRect>& monitors,
                 int rootWidth, int rootHeight) {
    const bool covered = monitors.size() == 1 && monitors[0] == QRect(0, 0, rootWidth, rootHeight);
    if (!covered) {
        XSetForeground(display, gc, BlackPixel(display, screen));
        XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(rootWidth),
                       static_cast<unsigned>(rootHeight));
    }
    const BitmapRows rows(file);
    const bool direct = ServerTakesBitmapPixels(display, screen);
    const QRect whole(0, 0, rootWidth, rootHeight);
    for (auto monitor = monitors.begin(); monitor != monitors.end(); ++monitor) {
        // A monitor of a size already drawn gets a copy made by the server, from one that lies
        // wholly on the root window and that no monitor drawn since has drawn over.
        const auto same = std::find_if(monitors.begin(), monitor, [&](const QRect& m) {
            return m.size() == monitor->size() && whole.contains(m) &&
                   std::none_of(&m + 1, &*monitor,
                                [&](const QRect& later) { return later.intersects(m); });
        });
        if (same != monitor) {
            XCopyArea(display, pixmap, pixmap, gc, same->x(), same->y(),
                      static_cast<unsigned>(monitor->width()),
                      static_cast<unsigned>(monitor->height()), monitor->x(), monitor->y());
            continue;
        }
        if (direct && rows.Size() == monitor->size()) {
            PutRows(display, screen, pixmap, gc, *monitor,
                    [&](int y, char* out) { return rows.Read(y, out); });
            continue;
        }
        if (image.isNull())
            image = DecodedPicture(file);
        if (image.isNull())
            return "the file cannot be read as a picture";
        if (!converter)
            converter = std::make_unique<PixelConverter>(display, screen, image);
        PixmapPainter(display, screen, pixmap, gc, image, *converter).Paint(*monitor);
    }
    return nullptr;
}

Atom ExistingAtom(Display* display, const char* name) {
    return XInternAtom(display, name, True);
}

// What the root window's two properties named before this change; 0 where one was missing.
struct PreviousWallpaper {
    Pixmap root = 0;    // _XROOTPMAP_ID
    Pixmap setroot = 0; // ESETROOT_PMAP_ID
};

PreviousWallpaper ReadPrevious(Display* display, Window root) {
    PreviousWallpaper previous;
    if (const Atom atom = ExistingAtom(display, "_XROOTPMAP_ID"))
        previous.root = ReadPixmapProperty(display, root, atom);
    if (const Atom atom = ExistingAtom(display, "ESETROOT_PMAP_ID"))
        previous.setroot = ReadPixmapProperty(display, root, atom);
    return previous;
}

void SetPixmapProperty(Display* display, Window root, const char* name, Pixmap pixmap) {
    const Atom atom = XInternAtom(display, name, False);
    if (pixmap == 0)
        XDeleteProperty(display, root, atom);
    else
        XChangeProperty(display, root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
}

// Makes the pixmap the root window's background and publishes it under both names.
const char* Publish(Display* display, Window root, Pixmap pixmap, ErrorTrap& trap) {
    SetPixmapProperty(display, root, "_XROOTPMAP_ID", pixmap);
    SetPixmapProperty(display, root, "ESETROOT_PMAP_ID", pixmap);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XSetCloseDownMode(display, RetainPermanent);
    return trap.Check() == 0 ? nullptr : "the X server refused to show the pixmap";
}

// Undoes a publication that failed: both names and the background as they were, and nothing
// of this connection kept after it closes.
void PutBack(Display* display, Window root, const PreviousWallpaper& previous, ErrorTrap& trap) {
    XSetCloseDownMode(display, DestroyAll);
    SetPixmapProperty(display, root, "_XROOTPMAP_ID", previous.root);
    SetPixmapProperty(display, root, "ESETROOT_PMAP_ID", previous.setroot);
    if (previous.root != 0) {
        XSetWindowBackgroundPixmap(display, root, previous.root);
        XClearWindow(display, root);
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

// A pixmap of the root window's size and depth with a GC to draw on it; freed with the object
// unless kept.
class NewPixmap {
public:
    NewPixmap(Display* display, Window root, int width, int height, int depth)
        : display_(display),
          id_(XCreatePixmap(display, root, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), static_cast<unsigned>(depth))),
          gc_(XCreateGC(display, id_, 0, nullptr)) {}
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

// The new pixmap is made, drawn and published while the previous one still stands, and only
// then is the previous one freed: whatever fails on the way, the root window and both names
// keep a pixmap that exists.
const char* Show(Display* display, QFile& file, QImage& image,
                 const X11RootWallpaper::Checkpoint& checkpoint) {
    using Step = X11RootWallpaper::Step;
    const auto reached = [&](Step step) {
        if (!checkpoint)
            return true;
        XSync(display, False); // so that a look from another connection sees it all
        return checkpoint(step);
    };
    ErrorTrap trap(display);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const std::vector<QRect> monitors = Monitors(display, root, width, height);
    const PreviousWallpaper previous = ReadPrevious(display, root);

    NewPixmap pixmap(display, root, width, height, DefaultDepth(display, screen));
    if (trap.Check() != 0)
        return "the X server cannot make a pixmap of the screen's size";
    std::unique_ptr<PixelConverter> converter;
    const auto draw = [&] {
        return Draw(display, screen, pixmap.Id(), pixmap.Gc(), file, image, converter, monitors,
                    width, height);
    };
    if (const char* failure = draw())
        return failure;
    if (!reached(Step::Drawn))
        return "stopped before the pixmap was shown";

    const char* failure = Publish(display, root, pixmap.Id(), trap);
    if (!failure && !reached(Step::Published))
        failure = "stopped before the previous pixmap was freed";
    if (failure) {
        PutBack(display, root, previous, trap);
        return failure;
    }
    pixmap.Keep();
    FreePrevious(display, previous, trap);

    // On a screen with a colour table the previous wallpaper may have held the cells this one
    // wanted; they are free now, so it is drawn again in its own colours.
    if (converter && converter->Short() &&
        converter->AllocateMissing(display, DefaultColormap(display, screen))) {
        draw();
        XSetWindowBackgroundPixmap(display, root, pixmap.Id());
        XClearWindow(display, root);
        trap.Check(); // what is shown stays, in the nearest colours
    }
    return nullptr;
}

} // namespace

X11RootWallpaper::X11RootWallpaper(Checkpoint checkpoint) : checkpoint_(std::move(checkpoint)) {}

bool X11RootWallpaper::Set(const std::string& bmpPath) {
    // Opened by its name's bytes: a name that is not UTF-8 would not survive a QString.
    const int fd = ::open(bmpPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(bmpPath, "the file cannot be opened: " + SystemErrorText(errno));
    QFile input;
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(bmpPath, "the file cannot be opened: " + input.errorString().toStdString());
    }
    // Anything but a whole 32-bit bitmap is decoded now, so that a file that is no picture
    // leaves the current wallpaper alone; a 32-bit bitmap is read a row at a time as it is
    // drawn.
    QImage image;
    if (BitmapRows(input).Size().isEmpty()) {
        image = DecodedPicture(input);
        if (image.isNull())
            return Fail(bmpPath, "the file cannot be read as a picture");
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail(bmpPath, "no X display can be opened");
    const char* failure = Show(display, input, image, checkpoint_);
    XCloseDisplay(display);
    return failure ? Fail(bmpPath, failure) : true;
}

} // namespace tessaly
