#include "desktop/wallpaper/XStripUpload.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>

#ifdef TESSALY_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace tessaly {

namespace {

// The rows of a strip of `bytesPerLine`: about a megabyte.
int StripRows(int bytesPerLine) {
    return std::max(1, (1 << 20) / std::max(1, bytesPerLine));
}

#ifdef TESSALY_HAVE_XSHM
// Whether the server refused a request since the last call: XShmAttach fails only at the
// server, for a client it shares no memory with (another machine, another IPC namespace).
thread_local bool refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}
#endif

} // namespace

#ifdef TESSALY_HAVE_XSHM
struct XStripUpload::Segment {
    XShmSegmentInfo info{};
};
#else
struct XStripUpload::Segment {};
#endif

XStripUpload::XStripUpload(Display* display, int screen, int depth, int width) : display_(display) {
    if (!MakeShared(screen, depth, width))
        MakePlain(screen, depth, width);
}

#ifdef TESSALY_HAVE_XSHM
// The segment is marked for removal as soon as the server has attached it: it goes with the
// last of the two processes, however this one ends.
bool XStripUpload::MakeShared(int screen, int depth, int width) {
    if (!XShmQueryExtension(display_))
        return false;
    auto segment = std::make_unique<Segment>();
    XImage* strip =
        XShmCreateImage(display_, DefaultVisual(display_, screen), static_cast<unsigned>(depth),
                        ZPixmap, nullptr, &segment->info, static_cast<unsigned>(width), 1);
    if (!strip)
        return false;
    const int rows = StripRows(strip->bytes_per_line);
    segment->info.shmid =
        shmget(IPC_PRIVATE,
               static_cast<std::size_t>(strip->bytes_per_line) * static_cast<std::size_t>(rows),
               IPC_CREAT | 0600);
    void* memory = segment->info.shmid < 0 ? nullptr : shmat(segment->info.shmid, nullptr, 0);
    if (memory == nullptr || memory == reinterpret_cast<void*>(-1)) {
        if (segment->info.shmid >= 0)
            shmctl(segment->info.shmid, IPC_RMID, nullptr);
        XDestroyImage(strip);
        return false;
    }
    segment->info.shmaddr = strip->data = static_cast<char*>(memory);
    segment->info.readOnly = False;
    XSync(display_, False);
    refused = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteRefusal);
    const bool attached = XShmAttach(display_, &segment->info) != 0;
    XSync(display_, False);
    XSetErrorHandler(previous);
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!attached || refused) {
        shmdt(segment->info.shmaddr);
        strip->data = nullptr;
        XDestroyImage(strip);
        return false;
    }
    strip->height = rows;
    strip_ = strip;
    rows_ = rows;
    shared_ = std::move(segment);
    return true;
}
#else
bool XStripUpload::MakeShared(int, int, int) {
    return false;
}
#endif

void XStripUpload::MakePlain(int screen, int depth, int width) {
    XImage* strip =
        XCreateImage(display_, DefaultVisual(display_, screen), static_cast<unsigned>(depth),
                     ZPixmap, 0, nullptr, static_cast<unsigned>(width), 1, 32, 0);
    if (!strip)
        return;
    rows_ = StripRows(strip->bytes_per_line);
    plain_ = std::make_unique<char[]>(static_cast<std::size_t>(strip->bytes_per_line) *
                                      static_cast<std::size_t>(rows_));
    strip->data = plain_.get();
    strip->height = rows_;
    strip_ = strip;
}

XStripUpload::~XStripUpload() {
    if (!strip_)
        return;
#ifdef TESSALY_HAVE_XSHM
    if (shared_) {
        XShmDetach(display_, &shared_->info);
        XSync(display_, False);
        shmdt(shared_->info.shmaddr);
    }
#endif
    strip_->data = nullptr;
    XDestroyImage(strip_);
}

void XStripUpload::Put(Drawable drawable, GC gc, int x, int y, int rows) {
    if (!strip_ || rows <= 0)
        return;
    const auto width = static_cast<unsigned>(strip_->width);
#ifdef TESSALY_HAVE_XSHM
    if (shared_) {
        XShmPutImage(display_, drawable, gc, strip_, 0, 0, x, y, width, static_cast<unsigned>(rows),
                     False);
        // The server reads the memory when it carries the request out: it must be done before
        // the strip is filled again.
        XSync(display_, False);
        return;
    }
#endif
    XPutImage(display_, drawable, gc, strip_, 0, 0, x, y, width, static_cast<unsigned>(rows));
}

} // namespace tessaly
