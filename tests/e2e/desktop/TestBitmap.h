#pragma once
// Writes the uncompressed bitmaps the program makes (40-byte header, bottom-up rows padded to 4
// bytes, a colour table at 8 bits per pixel) from a picture, so that the backends get files of
// the real kind.

#include <QImage>
#include <QString>

// 32 bits: blue, green, red, 0; 16 bits: 5-5-5; 8 bits: the picture's own colour table (the
// picture must then be Format_Indexed8).
bool WriteTestBitmap(const QString& path, const QImage& picture, int bitsPerPixel);
