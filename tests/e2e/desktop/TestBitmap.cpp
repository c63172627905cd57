#include "tests/e2e/desktop/TestBitmap.h"

#include <QFile>
#include <QtEndian>
#include <vector>

namespace {

void Put16(std::vector<char>& out, size_t at, quint16 value) {
    qToLittleEndian(value, out.data() + at);
}
void Put32(std::vector<char>& out, size_t at, quint32 value) {
    qToLittleEndian(value, out.data() + at);
}

} // namespace

bool WriteTestBitmap(const QString& path, const QImage& picture, int bitsPerPixel) {
    const int width = picture.width(), height = picture.height();
    const size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    const QList<QRgb> table = bitsPerPixel == 8 ? picture.colorTable() : QList<QRgb>();
    const size_t offset = 54 + 4 * static_cast<size_t>(table.size());
    std::vector<char> out(offset + rowBytes * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<quint32>(out.size()));
    Put32(out, 10, static_cast<quint32>(offset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<quint32>(width));
    Put32(out, 22, static_cast<quint32>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<quint16>(bitsPerPixel));
    Put32(out, 34, static_cast<quint32>(rowBytes * height));
    Put32(out, 46, static_cast<quint32>(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        out[54 + 4 * i] = static_cast<char>(qBlue(table[i]));
        out[55 + 4 * i] = static_cast<char>(qGreen(table[i]));
        out[56 + 4 * i] = static_cast<char>(qRed(table[i]));
    }
    for (int y = 0; y < height; ++y) {
        char* row = out.data() + offset + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 8) {
                row[x] = static_cast<char>(picture.pixelIndex(x, y));
                continue;
            }
            const QRgb rgb = picture.pixel(x, y);
            if (bitsPerPixel == 32) {
                row[4 * x] = static_cast<char>(qBlue(rgb));
                row[4 * x + 1] = static_cast<char>(qGreen(rgb));
                row[4 * x + 2] = static_cast<char>(qRed(rgb));
            } else {
                const quint16 value = static_cast<quint16>(
                    ((qRed(rgb) >> 3) << 10) | ((qGreen(rgb) >> 3) << 5) | (qBlue(rgb) >> 3));
                qToLittleEndian(value, row + 2 * x);
            }
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(out.data(), static_cast<qint64>(out.size())) ==
               static_cast<qint64>(out.size());
}
