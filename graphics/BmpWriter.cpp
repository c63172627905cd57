#include "graphics/BmpWriter.h"

#include "errors/Exception.h"
#include "files/ReplacementFile.h"
#include "graphics/Halftone.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include <vector>

namespace tessaly {

std::size_t BitmapRowSize(int width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

void ConvertRow32(const QRgb* row, int width, std::uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        // A QRgb held in memory is already B, G, R, A: only the fourth byte becomes 0. Whole
        // chunks of a fixed size, which the compiler turns into vector instructions.
        constexpr int kChunk = 64;
        std::uint32_t chunk[kChunk];
        int x = 0;
        for (; x + kChunk <= width; x += kChunk) {
            for (int i = 0; i < kChunk; ++i)
                chunk[i] = row[x + i] & 0x00ffffffu;
            std::memcpy(out + 4 * static_cast<std::size_t>(x), chunk, sizeof chunk);
        }
        for (; x < width; ++x) {
            const std::uint32_t pixel = row[x] & 0x00ffffffu;
            std::memcpy(out + 4 * static_cast<std::size_t>(x), &pixel, 4);
        }
        return;
    }
    for (int x = 0; x < width; ++x, out += 4) {
        out[0] = static_cast<std::uint8_t>(qBlue(row[x]));
        out[1] = static_cast<std::uint8_t>(qGreen(row[x]));
        out[2] = static_cast<std::uint8_t>(qRed(row[x]));
        out[3] = 0;
    }
}

void ConvertRow24(const QRgb* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 3) {
        out[0] = static_cast<std::uint8_t>(qBlue(row[x]));
        out[1] = static_cast<std::uint8_t>(qGreen(row[x]));
        out[2] = static_cast<std::uint8_t>(qRed(row[x]));
    }
}

void ConvertRow16(const QRgb* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 2) {
        const unsigned pixel = (static_cast<unsigned>(qRed(row[x]) >> 3) << 10) |
                               (static_cast<unsigned>(qGreen(row[x]) >> 3) << 5) |
                               static_cast<unsigned>(qBlue(row[x]) >> 3);
        out[0] = static_cast<std::uint8_t>(pixel);
        out[1] = static_cast<std::uint8_t>(pixel >> 8);
    }
}

void ConvertRowIndexed(const QRgb* row, int width, int y, int bitsPerPixel, bool halftone,
                       std::uint8_t* out) {
    const int perByte = 8 / bitsPerPixel;
    std::memset(out, 0, (static_cast<std::size_t>(width) + perByte - 1) / perByte);
    for (int x = 0; x < width; ++x) {
        const int index =
            halftone ? DitherIndex(row[x], x, y, bitsPerPixel) : NearestIndex(row[x], bitsPerPixel);
        const int shift = 8 - bitsPerPixel * (x % perByte + 1);
        out[x / perByte] = static_cast<std::uint8_t>(out[x / perByte] | (index << shift));
    }
}

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffffu);
    Put16(out, v >> 16);
}

// The system's reason without trailing blanks and full stops.
std::string Reason(int error) {
    std::string text = SystemErrorText(error);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The bitmap file being written: the replacement of the target, its failures as exceptions.
//
// It is not flushed to the disk: a full disk has already failed a write, so the old file is
// never replaced by a short one, and after a power cut the bitmap is drawn anew on the next
// change; waiting for the disk would be most of the time the write takes.
class BitmapReplacement {
public:
    explicit BitmapReplacement(const std::string& target) : target_(target), file_(target) {
        Check();
    }

    // Sets aside room for the whole file (see ReplacementFile::Reserve).
    void Reserve(std::uint64_t size) { file_.Reserve(size); }

    // Writes `size` bytes at `offset` of the file; the file grows as needed.
    void WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
        file_.WriteAt(offset, data, size);
        Check();
    }

    // Puts the file in place of the target.
    void Replace() {
        file_.Commit(ReplacementFile::Flush::No);
        Check();
    }

private:
    // Throws EWriteError for a write that failed, EFCreateError with the reason for a file
    // that could not be made or put in place.
    void Check() const {
        switch (file_.FailedStep()) {
        case ReplacementFile::Step::None:
            return;
        case ReplacementFile::Step::Write:
            throw EWriteError();
        case ReplacementFile::Step::Create:
        case ReplacementFile::Step::Replace:
            throw EFCreateError(target_, Reason(file_.Failure()));
        }
    }

    std::string target_;
    ReplacementFile file_;
};

} // namespace

namespace {

// The file header, the info header and the colour table of a bitmap.
std::vector<std::uint8_t> BitmapHeaders(int width, int height, int bitsPerPixel) {
    const std::size_t entries = bitsPerPixel <= 8 ? std::size_t{1} << bitsPerPixel : 0;
    const std::uint64_t offset = 54 + 4 * entries;
    const std::uint64_t imageSize =
        std::uint64_t{BitmapRowSize(width, bitsPerPixel)} * static_cast<std::uint64_t>(height);
    if (offset + imageSize > 0xffffffffu)
        throw EWriteError();

    std::vector<std::uint8_t> header;
    header.reserve(static_cast<std::size_t>(offset));
    header.push_back('B');
    header.push_back('M');
    Put32(header, static_cast<std::uint32_t>(offset + imageSize));
    Put16(header, 0);
    Put16(header, 0);
    Put32(header, static_cast<std::uint32_t>(offset));
    Put32(header, 40);
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    Put16(header, 1);
    Put16(header, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(header, 0); // no compression
    Put32(header, static_cast<std::uint32_t>(imageSize));
    Put32(header, 0); // resolutions
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(entries));
    Put32(header, 0); // important colours
    if (entries > 0) {
        for (QRgb colour : DisplayPalette(bitsPerPixel)) {
            header.push_back(static_cast<std::uint8_t>(qBlue(colour)));
            header.push_back(static_cast<std::uint8_t>(qGreen(colour)));
            header.push_back(static_cast<std::uint8_t>(qRed(colour)));
            header.push_back(0);
        }
    }
    return header;
}

} // namespace

struct BitmapFileWriter::WriterFile {
    explicit WriterFile(const std::string& path) : replacement(path) {}
    BitmapReplacement replacement;
};

BitmapFileWriter::BitmapFileWriter(const std::string& path, int width, int height, int bitsPerPixel,
                                   bool halftone)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel), halftone_(halftone),
      rowSize_(BitmapRowSize(width, bitsPerPixel)) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        throw std::invalid_argument("bits per pixel must be 1, 4, 8, 16, 24 or 32");
    const std::vector<std::uint8_t> headers = BitmapHeaders(width, height, bitsPerPixel);
    dataOffset_ = headers.size();
    file_ = std::make_unique<WriterFile>(path);
    file_->replacement.Reserve(dataOffset_ + rowSize_ * static_cast<std::uint64_t>(height));
    file_->replacement.WriteAt(0, headers.data(), headers.size());
    // A few rows at a time are converted into this buffer and written with one call.
    rowsPerWrite_ = std::max<std::size_t>(1, (256 * 1024) / std::max<std::size_t>(rowSize_, 1));
    buffer_.resize(rowSize_ * rowsPerWrite_);
}

BitmapFileWriter::~BitmapFileWriter() = default;

void BitmapFileWriter::ConvertRow(const QRgb* row, int y, std::uint8_t* out) const {
    // Every byte of the pixels is written below; the padding after them is zero.
    const std::size_t pixelBytes =
        bitsPerPixel_ >= 8
            ? static_cast<std::size_t>(width_) * static_cast<std::size_t>(bitsPerPixel_ / 8)
            : 0;
    std::memset(out + pixelBytes, 0, rowSize_ - pixelBytes);
    switch (bitsPerPixel_) {
    case 32:
        ConvertRow32(row, width_, out);
        break;
    case 24:
        ConvertRow24(row, width_, out);
        break;
    case 16:
        ConvertRow16(row, width_, out);
        break;
    default:
        ConvertRowIndexed(row, width_, y, bitsPerPixel_, halftone_, out);
        break;
    }
}

// The file keeps the bottom row first: the band's rows are converted from its last up, a
// bufferful at a time, each bufferful going to one place in the file.
void BitmapFileWriter::WriteRows(int top, const PixelBand& band) {
    for (int end = band.rows; end > 0;) {
        const int count = std::min(end, static_cast<int>(rowsPerWrite_));
        for (int i = 0; i < count; ++i) {
            const int r = end - 1 - i;
            ConvertRow(band.Row(r), top + r,
                       buffer_.data() + static_cast<std::size_t>(i) * rowSize_);
        }
        const int bottom = top + end - 1; // the lowest row of this bufferful
        const std::uint64_t offset =
            dataOffset_ +
            std::uint64_t{rowSize_} * static_cast<std::uint64_t>(height_ - 1 - bottom);
        file_->replacement.WriteAt(offset, buffer_.data(),
                                   static_cast<std::size_t>(count) * rowSize_);
        end -= count;
    }
}

void BitmapFileWriter::Finish() {
    file_->replacement.Replace();
}

} // namespace tessaly
