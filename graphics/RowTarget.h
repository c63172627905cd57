#pragma once
// Where pictures that are drawn a row at a time (bitmaps and JPEGs) put their rows: a whole
// image, or bands of rows that are passed on as soon as they are full, so that a picture drawn
// straight into a file never needs an image of the whole target.

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class JobThread;

class RowTarget {
public:
    virtual ~RowTarget() = default;
    // The whole target's size; drawing is clipped to it.
    virtual QSize Size() const = 0;
    // Row `y` (0 .. height - 1) as 32-bit pixels, to be written. A drawing asks for rows in
    // increasing order, and reads back only the row it was handed last. Never throws: drawings
    // call it from inside decoders that must not be left by an exception.
    virtual QRgb* Row(int y) noexcept = 0;
};

// Rows of 32-bit pixels in memory, as a band hands them on: `rows` rows of `width` pixels, each
// `stride` pixels after the one before.
struct PixelBand {
    const QRgb* pixels;
    std::size_t stride;
    int width;
    int rows;

    const QRgb* Row(int r) const { return pixels + static_cast<std::size_t>(r) * stride; }
};

// The rows of an image of 32-bit pixels (RGB32, ARGB32 or ARGB32_Premultiplied), in any order.
// Inline, as every use of QImage here: only the windows' half draws into images.
class ImageRows final : public RowTarget {
public:
    explicit ImageRows(QImage& image) : image_(image) {}
    QSize Size() const override { return image_.size(); }
    QRgb* Row(int y) noexcept override { return reinterpret_cast<QRgb*>(image_.scanLine(y)); }

private:
    QImage& image_;
};

// A target of `size` held a band of rows at a time. Asking for a row past the band passes the
// band on to `full`, with its first row's number and the rows it holds, and starts the next band
// there; Finish passes on the last one. The band's memory is used again for each band: a row
// never asked for holds what the memory held (black in the first band). A failure of `full`
// stops the passing on, and Finish throws it.
//
// Passed on `InBackground`, each band goes to `full` on a thread of its own while the next one
// is drawn, in two memories used in turn (a row never asked for holds what its memory held two
// bands before, black in the first two): `full` must then use nothing that the drawing uses.
// Where no thread can be had, the bands are passed on inline.
class BandedRows final : public RowTarget {
public:
    using Full = std::function<void(int top, const PixelBand& band)>;
    enum class Passing { Inline, InBackground };

    // `bandRows` is at least 2.
    BandedRows(QSize size, int bandRows, Full full, Passing passing = Passing::Inline);
    ~BandedRows() override;
    QSize Size() const override { return size_; }
    QRgb* Row(int y) noexcept override;
    // Passes on every row not passed on yet, down to the last row of the target, and waits until
    // `full` has taken them; throws the first failure of `full`, or std::logic_error for a row
    // asked for out of order.
    void Finish();

private:
    void PassOn(int rows) noexcept;
    QRgb* Band() { return bands_[current_].data(); }

    QSize size_;
    int bandRows_;
    std::vector<QRgb> bands_[2]; // bandRows_ rows of the target's width; the second in background
    int current_ = 0;            // the one being drawn
    Full full_;
    int top_ = 0; // the band's first row in the target
    std::exception_ptr failure_;
    std::unique_ptr<JobThread> passer_; // in background only
};

// Another target's rows, each filled with one colour when it is first handed out (and every row
// before it that was not), for a drawing that covers only part of the target: what it leaves
// undrawn shows the colour. FillRest fills the rows after the last one asked for.
class FilledRows final : public RowTarget {
public:
    FilledRows(RowTarget& target, QRgb colour) : target_(target), colour_(colour) {}
    QSize Size() const override { return target_.Size(); }
    QRgb* Row(int y) noexcept override;
    void FillRest() noexcept;

private:
    RowTarget& target_;
    QRgb colour_;
    int filled_ = 0; // the rows above this one have been filled
};

} // namespace tessaly
