#include "graphics/Bitmap.h"

#include "graphics/Halftone.h"
#include "graphics/Stretch.h"

#include <numeric>

using namespace tessaly;

void TBitmap::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) {
        image_.reset();
        return;
    }
    image_ = BmpImage::Read(std::move(bytes));
}

void TBitmap::OpenFrom(std::shared_ptr<const PictureFile> file) {
    if (file->Size() == 0) {
        image_.reset();
        return;
    }
    image_ = BmpImage::Open(std::move(file));
}

bool TBitmap::DrawRows(RowTarget& target, const QRect& rect, int displayBitsPerPixel) {
    if (!image_)
        return true;
    const BmpImage& image = *image_;
    auto sampleRow = [&image](int y, const int* columns, int count, QRgb* out) {
        image.SampleRow(y, columns, count, out);
    };
    if (displayBitsPerPixel <= 8 && image.BitsPerPixel() > displayBitsPerPixel)
        HalftoneDraw(target, rect, image.Width(), image.Height(), sampleRow, displayBitsPerPixel);
    else
        StretchDraw(target, rect, image.Width(), image.Height(), sampleRow);
    return true;
}

namespace {

// The source span [first, last) that destination pixel d covers: at least one pixel. When the
// axis is enlarged, the one pixel that whole-pixel sampling takes, so both modes agree on where
// the picture's pixels stand.
void Span(int d, int source, int destination, int& first, int& last) {
    if (destination >= source) {
        first = SampleAt(d, source, destination);
        last = first + 1;
        return;
    }
    first = static_cast<int>(std::int64_t{d} * source / destination);
    last = static_cast<int>((std::int64_t{d} + 1) * source / destination);
    if (last <= first)
        last = first + 1;
}

} // namespace

void tessaly::HalftoneDraw(RowTarget& target, const QRect& rect, int sourceWidth, int sourceHeight,
                           const RowSampler& sampleRow, int displayBitsPerPixel) {
    if (rect.width() <= 0 || rect.height() <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const QRect clipped = rect & QRect(QPoint(0, 0), target.Size());
    if (clipped.isEmpty())
        return;
    const std::vector<QRgb>& palette = DisplayPalette(displayBitsPerPixel);

    // Source columns each destination column of the clipped part covers.
    const int count = clipped.width();
    std::vector<int> firstColumn(static_cast<std::size_t>(count));
    std::vector<int> lastColumn(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        Span(clipped.left() - rect.left() + i, sourceWidth, rect.width(),
             firstColumn[static_cast<std::size_t>(i)], lastColumn[static_cast<std::size_t>(i)]);
    const int columnFrom = firstColumn.front();
    const int columnTo = lastColumn.back();
    std::vector<int> columns(static_cast<std::size_t>(columnTo - columnFrom));
    std::iota(columns.begin(), columns.end(), columnFrom);

    std::vector<QRgb> sourceRow(columns.size());
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(count) * 3);
    std::vector<std::uint64_t> pixels(static_cast<std::size_t>(count));
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        int firstRow = 0;
        int lastRow = 0;
        Span(y - rect.top(), sourceHeight, rect.height(), firstRow, lastRow);
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(pixels.begin(), pixels.end(), 0);
        for (int sy = firstRow; sy < lastRow; ++sy) {
            sampleRow(sy, columns.data(), static_cast<int>(columns.size()), sourceRow.data());
            for (int i = 0; i < count; ++i) {
                const std::size_t at = static_cast<std::size_t>(i);
                for (int sx = firstColumn[at]; sx < lastColumn[at]; ++sx) {
                    const QRgb c = sourceRow[static_cast<std::size_t>(sx - columnFrom)];
                    sums[3 * at] += static_cast<std::uint64_t>(qRed(c));
                    sums[3 * at + 1] += static_cast<std::uint64_t>(qGreen(c));
                    sums[3 * at + 2] += static_cast<std::uint64_t>(qBlue(c));
                }
                pixels[at] += static_cast<std::uint64_t>(lastColumn[at] - firstColumn[at]);
            }
        }
        QRgb* out = target.Row(y) + clipped.left();
        for (int i = 0; i < count; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            const std::uint64_t n = pixels[at];
            const QRgb mean = qRgb(static_cast<int>((sums[3 * at] + n / 2) / n),
                                   static_cast<int>((sums[3 * at + 1] + n / 2) / n),
                                   static_cast<int>((sums[3 * at + 2] + n / 2) / n));
            const int index = DitherIndex(mean, clipped.left() + i, y, displayBitsPerPixel);
            out[i] = palette[static_cast<std::size_t>(index)];
        }
    }
}
