/*
 * Plays a metafile's bytes through TMetafile into an image prefilled with one known colour, then
 * reads pixels back as opaque values that tests can compare directly. QtEnvironment, once
 * registered with gtest, makes sure a Qt application exists before the tests run.
 */
#pragma once
// Playing test metafiles into images and looking at the result.

#include "graphics/Metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace mftest {

constexpr QRgb kBackground = 0xFF808080; // the target's own colour before drawing

// Text needs a GUI application for its fonts.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            // Static because QGuiApplication keeps references to argc and argv, which must live as
            // long as the application object.
            static int argc = 1;
            static char name[] = "graphics_metafile_test";
            static char* argv[] = {name, nullptr};
            app_ = new QGuiApplication(argc, argv);
        }
    }

private:
    QGuiApplication* app_ = nullptr;
};

inline QImage Play(const std::vector<std::uint8_t>& bytes, QSize size = QSize(100, 100),
                   QRect rect = QRect()) {
    TMetafile metafile;
    metafile.LoadFromBytes(bytes);
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    metafile.Draw(image, rect.isNull() ? image.rect() : rect, 32);
    return image;
}

inline QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000;
}

inline int CountColour(const QImage& image, QRgb colour, QRect area = QRect()) {
    // A null rectangle means the whole image. QRect's bottom() and right() lie inside the area, so
    // the loops include them.
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += At(image, x, y) == (colour | 0xFF000000);
    return count;
}

} // namespace mftest
