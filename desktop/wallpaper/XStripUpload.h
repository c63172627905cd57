#pragma once
// Rows of pixels uploaded into a drawable of the X server a strip at a time, about a megabyte a
// strip: through memory shared with the server (MIT-SHM) where it offers that to this client,
// which spares the copy through the connection, and through the connection (XPutImage)
// otherwise, as for a server on another machine.

#include <X11/Xlib.h>

#include <memory>

namespace tessaly {

class XStripUpload {
public:
    // Strips of `width` pixels in the screen's default visual and `depth`. Throws nothing: a
    // strip that cannot be made leaves Strip() null, and nothing is uploaded.
    XStripUpload(Display* display, int screen, int depth, int width);
    ~XStripUpload();
    XStripUpload(const XStripUpload&) = delete;
    XStripUpload& operator=(const XStripUpload&) = delete;

    // The strip to fill, Rows() rows high, its rows `bytes_per_line` apart; null when none.
    XImage* Strip() const { return strip_; }
    int Rows() const { return rows_; }
    // Whether the strips go through shared memory.
    bool Shared() const { return shared_ != nullptr; }

    // Uploads the strip's first `rows` rows to `drawable` at x, y. The strip may be filled
    // again as soon as this returns.
    void Put(Drawable drawable, GC gc, int x, int y, int rows);

private:
    struct Segment;
    bool MakeShared(int screen, int depth, int width);
    void MakePlain(int screen, int depth, int width);

    Display* display_;
    XImage* strip_ = nullptr;
    int rows_ = 0;
    std::unique_ptr<Segment> shared_;
    std::unique_ptr<char[]> plain_; // the plain strip's pixels
};

} // namespace tessaly
