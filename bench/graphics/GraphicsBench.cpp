// Loads a picture file into the picture holder and draws it once into a new image of the given
// size, the way the wallpaper is rendered: the image is made, filled with the background colour,
// and the picture drawn stretched over all of it. Prints how long each step took; the caller
// measures the whole process (wall time, peak memory) from outside.
//
//   graphics_bench <picture file | -> <width> <height> [display bits per pixel, default 32]
//
// "-" loads no picture: the run then shows what the process and the target image alone cost.

#include "errors/Exception.h"
#include "graphics/Picture.h"

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tessaly;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s <picture file | -> <width> <height> [display bits]\n",
                     argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int bits = argc == 5 ? std::atoi(argv[4]) : 32;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "width and height must be positive\n");
        return 2;
    }

    try {
        auto start = Clock::now();
        TPicture picture;
        if (path != "-")
            picture.LoadFromFile(path);
        const double load = MillisecondsSince(start);

        start = Clock::now();
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(Qt::white);
        const double make = MillisecondsSince(start);

        start = Clock::now();
        picture.Draw(target, target.rect(), bits);
        const double draw = MillisecondsSince(start);

        // Read the result back so that no step can be left out as unused.
        std::printf("picture %dx%d load_ms %.1f target_ms %.1f draw_ms %.1f centre %08x\n",
                    picture.Width(), picture.Height(), load, make, draw,
                    target.pixel(width / 2, height / 2));
        if (path != "-" && picture.Width() == 0) {
            std::fprintf(stderr, "the picture loaded empty\n");
            return 1;
        }
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
