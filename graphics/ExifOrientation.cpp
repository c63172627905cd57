#include "graphics/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tessaly {

namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// EXIF data larger than this is not looked at: a JPEG segment holds at most 64 KiB, and the
// orientation tag comes first in any real file.
constexpr std::size_t kMaxExifSize = std::size_t{1} << 20;

struct ExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

} // namespace

Orientation ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8 || size > kMaxExifSize)
        return Orientation::Normal;
    // libexif reads a block that starts with the header, so a bare TIFF structure gets one.
    std::vector<std::uint8_t> block;
    if (std::memcmp(data, kExifHeader, sizeof kExifHeader) != 0) {
        block.assign(std::begin(kExifHeader), std::end(kExifHeader));
        block.insert(block.end(), data, data + size);
        data = block.data();
        size = block.size();
    }
    const std::unique_ptr<ExifData, ExifDataFree> exif(exif_data_new());
    if (!exif)
        return Orientation::Normal;
    // Only the tags as they are: no fixing up, no thumbnails' worth of work.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), data, static_cast<unsigned int>(size));
    ExifEntry* entry = exif_data_get_entry(exif.get(), EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->data == nullptr || entry->size < 2)
        return Orientation::Normal;
    const ExifByteOrder order = exif_data_get_byte_order(exif.get());
    return OrientationFromExif(exif_get_short(entry->data, order));
}

} // namespace tessaly
