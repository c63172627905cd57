#pragma once
// The one place that talks to libjpeg: reads a JPEG held in memory, either its header alone or
// its whole image row by row, and reports decoder errors as libjpeg's message codes rather than
// as exceptions, so that no C++ object ever lives across the decoder's longjmp.

#include "graphics/Orientation.h"

#include <QRgb>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

// What the header of a JPEG says about its image.
struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false; // one component: always decoded to at most 236 grey levels
    bool cmyk = false; // four components (CMYK or YCCK): decoded to CMYK, turned into RGB by us
    // How the stored picture is turned to stand upright, as its EXIF segment (APP1) says.
    Orientation orientation = Orientation::Normal;
};

// How the rows handed to a row sink are laid out.
enum class JpegPixels {
    Indexed,     // 1 byte a pixel: an index into the palette
    Rgb,         // 3 bytes a pixel: red, green, blue
    Argb32,      // 4 bytes a pixel: an opaque QRgb each, as it lies in memory
    Cmyk,        // 4 bytes a pixel: cyan, magenta, yellow, black as ink amounts (0 = no ink)
    InvertedCmyk // 4 bytes a pixel, each byte 255 minus the ink amount (files with an Adobe marker)
};

// The decoded image as the decoder is about to deliver it.
struct JpegOutput {
    int width = 0;
    int height = 0;
    JpegPixels pixels = JpegPixels::Rgb;
    int bytesPerPixel = 3;
    int colours = 0;                 // palette entries in use (Indexed only)
    std::array<QRgb, 256> palette{}; // opaque colours (Indexed only)
};

// Receives the decoded rows, top to bottom. Called from inside the decoding loop, so it must
// not throw: a failure would skip the decoder's clean-up.
class JpegRowSink {
public:
    virtual void Begin(const JpegOutput& output) noexcept = 0;
    virtual void Row(int y, const std::uint8_t* row) noexcept = 0;

protected:
    ~JpegRowSink() = default;
};

// The number of colours (or grey levels) a quantised decode uses at most.
inline constexpr int kJpegQuantisedColours = 236;

// The outcome of a libjpeg call sequence: `code` is libjpeg's message code when it failed.
struct JpegResult {
    bool failed = false;
    int code = 0;
    bool readFailed = false; // reading the open file failed; the data was taken to end there
};

// Where the decoder reads a JPEG from: the whole file in memory (`data`), or an open file
// (`fd`) read a piece at a time from its start, so that its bytes are never held. `size` is the
// file's size either way; an open file that turns out shorter ends where it ends.
struct JpegInput {
    const std::uint8_t* data = nullptr;
    int fd = -1;
    std::size_t size = 0;
};

// Reads the markers up to the first scan. Fails for anything that is not a JPEG with a sound
// header, including empty data, and with JERR_INPUT_EOF for a file too small for the picture
// it declares when every declared block costs whatever the data holds: a picture read whole
// before its first row (progressive, or several scans) or a grey-scale one (always dithered)
// needs at least one byte for every 8 blocks of 8 × 8 samples, all components counted, or one
// for every 262,144 blocks when arithmetic-coded.
JpegResult ReadJpegHeader(const JpegInput& input, JpegHeader& header);
inline JpegResult ReadJpegHeader(const std::uint8_t* data, std::size_t size, JpegHeader& header) {
    return ReadJpegHeader(JpegInput{data, -1, size}, header);
}

// Decodes the whole image at full size with smooth upsampling and delivers every row to the
// sink: RGB for colour pictures, CMYK for four-component ones, and palette indices (at most 236
// colours, one-pass quantiser with Floyd-Steinberg dithering) for grey-scale pictures or when
// `quantise` is set. Rows delivered before a failure stay valid. Fails like ReadJpegHeader
// for a file too small for its picture, and with `quantise` for a colour one as well. Where the
// Huffman-coded data of a single scan ends early, the rest is mid-grey: in a full-colour decode
// the first row two MCU rows below the end is decoded and delivered again for every later row.
// `asPixels` delivers colour pictures (not quantised) as Argb32 instead of RGB: rows that are
// the target's pixels already.
JpegResult DecodeJpeg(const JpegInput& input, bool quantise, JpegRowSink& sink,
                      bool asPixels = false);
inline JpegResult DecodeJpeg(const std::uint8_t* data, std::size_t size, bool quantise,
                             JpegRowSink& sink) {
    return DecodeJpeg(JpegInput{data, -1, size}, quantise, sink);
}

// The RGB colour of one CMYK pixel as the decoder delivers it.
inline QRgb JpegCmykToRgb(int c, int m, int y, int k, bool inverted) {
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Now each value is the share of light the ink lets through: multiply them.
    auto channel = [k](int v) { return (v * k + 127) / 255; };
    return qRgb(channel(c), channel(m), channel(y));
}

} // namespace tessaly
