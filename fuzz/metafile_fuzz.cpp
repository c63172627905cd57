// Loads arbitrary bytes as a metafile and plays whatever loads into a small image.

#include "errors/Exception.h"
#include "graphics/Metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tessaly;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs a GUI application for its fonts; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMetafile metafile;
    try {
        metafile.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    metafile.Draw(image, image.rect(), 32);
    return 0;
}
