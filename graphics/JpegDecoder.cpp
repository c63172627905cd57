#include "graphics/JpegDecoder.h"

#include "graphics/ExifOrientation.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace tessaly {

// libjpeg reports errors by calling error_exit, which must not return. Ours longjmps back to the
// function that started the call sequence. To keep that jump well defined:
// - everything libjpeg touches (decompressor, error and source managers) lives in one plain
//   struct owned by the caller of the function that calls setjmp, so none of it is a local
//   variable changed between setjmp and longjmp;
// - the function that calls setjmp holds no object with a destructor, and the row sink it calls
//   is noexcept;
// - the decompressor is destroyed on every way out, and the caller turns a failure into an
//   exception only after that function has returned.

namespace {

// Each refill of the source hands libjpeg this much of the file.
constexpr std::size_t kFillSize = 4096;

// Memory libjpeg may take for one picture. A progressive picture keeps all its coefficients
// (about 2 bytes a sample), so this admits some 170 megapixels at full colour resolution while
// refusing absurd headers that the size rule below lets through (an arithmetic-coded
// progressive 65,500 × 65,500) with JERR_NO_BACKING_STORE instead of exhausting the machine.
constexpr long kMemoryLimit = 1L << 30;

// What a picture's header declares costs, in some decodes, whatever its data holds: a picture
// whose scans must all be read before its first row comes out keeps every 8 × 8 block of every
// component in memory (128 bytes a block), and a dithered decode (every grey-scale picture, and
// any picture quantised for a display of few colours) carries its error from each row to the
// next, so every row must be decoded even after the data has ended. The data of a real picture
// codes each of its blocks at least once: its DC difference, a Huffman code of at least one
// bit, or with arithmetic coding a binary decision, which costs at least 1/32,768 of a bit (the
// coder's smallest probability estimate). In those decodes a file holding fewer bytes than that
// for the blocks its header declares is refused before anything is allocated.
constexpr std::uint64_t kHuffmanBlocksPerByte = 8;
constexpr std::uint64_t kArithmeticBlocksPerByte = 8 * 32768;

// What the source hands out once the data is used up: an end-of-image marker, so that a file
// cut short ends as if it had been complete (libjpeg fills the missing data with zeros).
constexpr JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

struct JpegSource {
    jpeg_source_mgr pub;
    const JOCTET* data; // the whole file in memory, or null to read `fd`
    int fd;
    std::size_t size;
    std::size_t handedOut; // bytes of the data given to libjpeg so far
    bool readFailed;       // reading `fd` failed: the data ended there
    JOCTET buffer[kFillSize];
};

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Set when the Huffman decoder ran into the end-of-image marker before it had the data of
    // every block: from then on it leaves every block zero (mid-grey). `dataEndRow` is the iMCU
    // row it was decoding.
    bool dataEnded;
    JDIMENSION dataEndRow;
};

struct Session {
    jpeg_decompress_struct cinfo;
    Errors errors;
    JpegSource source;
};

JpegSource& SourceOf(j_decompress_ptr cinfo) {
    return *reinterpret_cast<JpegSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr) {}

// The next piece of the open file into the source's buffer: its length, 0 at the end of the
// file (which may come before the size it had when it was opened) or when reading fails.
std::size_t ReadPiece(JpegSource& source, std::size_t count) {
    for (;;) {
        const ssize_t got =
            ::pread(source.fd, source.buffer, count, static_cast<off_t>(source.handedOut));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            source.readFailed = true;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegSource& source = SourceOf(cinfo);
    std::size_t count = std::min(kFillSize, source.size - std::min(source.size, source.handedOut));
    if (count > 0 && !source.data)
        count = ReadPiece(source, count);
    if (count == 0) {
        source.pub.next_input_byte = kFakeEnd;
        source.pub.bytes_in_buffer = sizeof kFakeEnd;
        return TRUE;
    }
    source.pub.next_input_byte = source.data ? source.data + source.handedOut : source.buffer;
    source.pub.bytes_in_buffer = count;
    source.handedOut += count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    JpegSource& source = SourceOf(cinfo);
    auto skip = static_cast<std::size_t>(count);
    if (skip <= source.pub.bytes_in_buffer) {
        source.pub.next_input_byte += skip;
        source.pub.bytes_in_buffer -= skip;
        return;
    }
    // Past what was handed out: drop the rest of the buffer and move on in the data; the next
    // read refills from there (or finds the end).
    skip -= source.pub.bytes_in_buffer;
    source.handedOut += std::min(skip, source.size - source.handedOut);
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
}

void TermSource(j_decompress_ptr) {}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt or missing data that libjpeg works around) and trace messages are ignored,
// except for noting where the data ended: a marker met inside the entropy-coded data that is
// the end of the image (the one the source hands out once the data is used up, or the file's
// own) can never be followed by a restart, so every later block of the scan stays zero.
void EmitMessage(j_common_ptr common, int level) {
    if (level >= 0 || common->err->msg_code != JWRN_HIT_MARKER)
        return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    Errors& errors = *reinterpret_cast<Errors*>(common->err);
    if (cinfo->unread_marker == JPEG_EOI && !errors.dataEnded) {
        errors.dataEnded = true;
        errors.dataEndRow = cinfo->input_iMCU_row;
    }
}

void OutputMessage(j_common_ptr) {}

void Prepare(Session& session, const JpegInput& input) {
    jpeg_std_error(&session.errors.pub);
    session.errors.pub.error_exit = ErrorExit;
    session.errors.pub.emit_message = EmitMessage;
    session.errors.pub.output_message = OutputMessage;
    session.cinfo.err = &session.errors.pub;
    session.errors.dataEnded = false;
    session.errors.dataEndRow = 0;

    session.source.pub.init_source = InitSource;
    session.source.pub.fill_input_buffer = FillInputBuffer;
    session.source.pub.skip_input_data = SkipInputData;
    session.source.pub.resync_to_restart = jpeg_resync_to_restart;
    session.source.pub.term_source = TermSource;
    session.source.pub.next_input_byte = nullptr;
    session.source.pub.bytes_in_buffer = 0;
    session.source.data = input.data;
    session.source.fd = input.fd;
    session.source.size = input.size;
    session.source.handedOut = 0;
    session.source.readFailed = false;
}

// Called after jpeg_create_decompress, inside the setjmp region.
void Attach(Session& session) {
    session.cinfo.mem->max_memory_to_use = kMemoryLimit;
    session.cinfo.src = &session.source.pub;
}

std::uint64_t Blocks(j_decompress_ptr cinfo) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& component = cinfo->comp_info[i];
        blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    return blocks;
}

// Called after jpeg_read_header (and Configure, when decoding): fails with JERR_INPUT_EOF (the
// file ends before the data its header announces) for a picture whose declared blocks cost
// whatever the data holds and whose file is too small for them. A grey-scale picture is always
// dithered.
void RefuseTooLittleData(j_decompress_ptr cinfo, std::size_t size) {
    const bool costsItsBlocks = jpeg_has_multiple_scans(cinfo) || cinfo->quantize_colors ||
                                cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (!costsItsBlocks)
        return;
    const std::uint64_t blocksPerByte =
        cinfo->arith_code ? kArithmeticBlocksPerByte : kHuffmanBlocksPerByte;
    if (Blocks(cinfo) > std::uint64_t{size} * blocksPerByte)
        ERREXIT(cinfo, JERR_INPUT_EOF);
}

// The orientation of the first APP1 segment that holds EXIF data.
Orientation OrientationOf(j_decompress_ptr cinfo) {
    static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > sizeof kExif &&
            std::memcmp(marker->data, kExif, sizeof kExif) == 0)
            return ExifOrientation(marker->data, marker->data_length);
    }
    return Orientation::Normal;
}

JpegResult Failure(Session& session) {
    jpeg_destroy_decompress(&session.cinfo);
    return {true, session.errors.pub.msg_code};
}

JpegResult RunHeader(Session& session, JpegHeader& header) {
    if (setjmp(session.errors.jump))
        return Failure(session);
    jpeg_create_decompress(&session.cinfo);
    Attach(session);
    jpeg_save_markers(&session.cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&session.cinfo, TRUE);
    RefuseTooLittleData(&session.cinfo, session.source.size);
    header.orientation = OrientationOf(&session.cinfo);
    header.width = static_cast<int>(session.cinfo.image_width);
    header.height = static_cast<int>(session.cinfo.image_height);
    header.grey = session.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    header.cmyk =
        session.cinfo.jpeg_color_space == JCS_CMYK || session.cinfo.jpeg_color_space == JCS_YCCK;
    jpeg_destroy_decompress(&session.cinfo);
    return {};
}

void Configure(j_decompress_ptr cinfo, bool quantise, bool asPixels) {
    const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->dct_method = JDCT_ISLOW;
    // libjpeg 62 has no CMYK-to-RGB conversion: CMYK (and YCCK, which it turns into CMYK) comes
    // out as CMYK and is converted by the row consumer.
    cinfo->out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    if (asPixels && cinfo->out_color_space == JCS_RGB && !quantise)
        // The bytes of a QRgb in memory; the fourth is always 255 when decoding.
        cinfo->out_color_space =
            std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    if (grey || quantise) {
        // One pass with a fixed colour map (an even cube for colour, 236 levels for grey) and
        // Floyd-Steinberg dithering: rows can be delivered as they are decoded. Two passes
        // would pick a better map but make libjpeg hold the whole decoded picture.
        cinfo->quantize_colors = TRUE;
        cinfo->desired_number_of_colors = kJpegQuantisedColours;
        cinfo->two_pass_quantize = FALSE;
        cinfo->dither_mode = JDITHER_FS;
    }
}

void Describe(j_decompress_ptr cinfo, JpegOutput& output) {
    output.width = static_cast<int>(cinfo->output_width);
    output.height = static_cast<int>(cinfo->output_height);
    const bool inverted = cinfo->saw_Adobe_marker;
    if (cinfo->quantize_colors) {
        output.pixels = JpegPixels::Indexed;
        output.bytesPerPixel = 1;
        output.colours = std::min(cinfo->actual_number_of_colors, 256);
        JSAMPARRAY map = cinfo->colormap;
        for (int i = 0; i < output.colours; ++i) {
            switch (cinfo->out_color_components) {
            case 1:
                output.palette[i] = qRgb(map[0][i], map[0][i], map[0][i]);
                break;
            case 3:
                output.palette[i] = qRgb(map[0][i], map[1][i], map[2][i]);
                break;
            default:
                output.palette[i] =
                    JpegCmykToRgb(map[0][i], map[1][i], map[2][i], map[3][i], inverted);
                break;
            }
        }
        return;
    }
    output.bytesPerPixel = cinfo->output_components;
    if (cinfo->out_color_space == JCS_EXT_BGRA || cinfo->out_color_space == JCS_EXT_ARGB)
        output.pixels = JpegPixels::Argb32;
    else
        output.pixels = cinfo->out_color_space == JCS_RGB ? JpegPixels::Rgb
                        : inverted                        ? JpegPixels::InvertedCmyk
                                                          : JpegPixels::Cmyk;
}

// True when every row below output row `y` of a single-scan picture is a copy of it. Once the
// data has ended, every block from the next iMCU row on is zero; upsampling looks at most one
// row group beyond its own, so from two iMCU rows below the one where the data ended every row
// is made of zero blocks alone.
bool RowsBelowRepeat(const Session& session, JDIMENSION y) {
    if (!session.errors.dataEnded)
        return false;
    const jpeg_decompress_struct& cinfo = session.cinfo;
    const auto rowsPerIMCURow =
        static_cast<JDIMENSION>(cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
    return y >= (session.errors.dataEndRow + 2) * rowsPerIMCURow;
}

// Hands the sink every row, as libjpeg decodes them until the rows still to come are known to
// repeat the last one; the sink gets that row again for each of them instead. Returns true
// when it stopped libjpeg early that way. A dithered row depends on the rows above it, and in
// a picture of several scans a later scan may fill what an earlier one left out: those are
// always decoded to the last row.
bool DeliverRows(Session& session, JpegRowSink& sink, JSAMPROW row) {
    j_decompress_ptr cinfo = &session.cinfo;
    const bool mayRepeat = !cinfo->quantize_colors && !jpeg_has_multiple_scans(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false; // cannot happen with a source that never suspends
        sink.Row(static_cast<int>(y), row);
        if (mayRepeat && RowsBelowRepeat(session, y)) {
            for (JDIMENSION below = y + 1; below < cinfo->output_height; ++below)
                sink.Row(static_cast<int>(below), row);
            return true;
        }
    }
    return false;
}

JpegResult RunDecode(Session& session, bool quantise, bool asPixels, JpegRowSink& sink,
                     JpegOutput& output) {
    if (setjmp(session.errors.jump))
        return Failure(session);
    jpeg_create_decompress(&session.cinfo);
    Attach(session);
    jpeg_read_header(&session.cinfo, TRUE);
    Configure(&session.cinfo, quantise, asPixels);
    RefuseTooLittleData(&session.cinfo, session.source.size);
    jpeg_start_decompress(&session.cinfo);
    Describe(&session.cinfo, output);
    sink.Begin(output);
    JSAMPARRAY row = (*session.cinfo.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&session.cinfo), JPOOL_IMAGE,
        session.cinfo.output_width * static_cast<JDIMENSION>(session.cinfo.output_components), 1);
    // Rows left unread follow an end-of-image marker: there is nothing more to read or check.
    if (!DeliverRows(session, sink, row[0]))
        jpeg_finish_decompress(&session.cinfo);
    jpeg_destroy_decompress(&session.cinfo);
    return {};
}

} // namespace

JpegResult ReadJpegHeader(const JpegInput& input, JpegHeader& header) {
    // Large: the source holds its buffer.
    const auto session = std::make_unique<Session>();
    Prepare(*session, input);
    JpegHeader read;
    JpegResult result = RunHeader(*session, read);
    result.readFailed = session->source.readFailed;
    if (!result.failed)
        header = read;
    return result;
}

JpegResult DecodeJpeg(const JpegInput& input, bool quantise, JpegRowSink& sink, bool asPixels) {
    const auto session = std::make_unique<Session>();
    Prepare(*session, input);
    JpegOutput output;
    JpegResult result = RunDecode(*session, quantise, asPixels, sink, output);
    result.readFailed = session->source.readFailed;
    return result;
}

} // namespace tessaly
