/*
 * Assembles metafiles in memory as little-endian byte vectors. Each builder class appends records
 * to its own buffer through calls that return the builder, so they chain; Rec turns a value list
 * into bytes and Raw pads them and writes the record header. The const finishing methods wrap the
 * buffered records in a file header and an end record, working out the total size at that moment,
 * so a builder can be finished more than once or extended afterwards.
 */
#pragma once
// Writers of small metafiles record by record, for tests that check single records.

#include <QRect>
#include <QSize>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mftest {

// Keeps the low 16 bits, low byte first: -2 is written as FE FF, and 65536 as 00 00.
inline void Put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}

// Red sits in the low byte, so Rgb(255, 0, 0) is 0x000000FF, the reverse of the colour table order
// in Dib. Components must be 0 to 255, since a larger one spills into its neighbour.
inline std::uint32_t Rgb(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

// A packed DIB of `width` × `height` (bottom-up) with the given pixel bytes and colour table.
inline std::vector<std::uint8_t> Dib(int width, int height, int bpp,
                                     const std::vector<std::uint32_t>& table,
                                     const std::vector<std::uint8_t>& rows) {
    // The rows are copied as given: the caller puts the bottom row first and pads each to a
    // multiple of 4 bytes, so two 24-bit pixels take 6 bytes plus 2.
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));
    Put16(out, 1);
    Put16(out, bpp);
    Put32(out, 0);
    Put32(out, std::uint32_t(rows.size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, std::uint32_t(table.size()));
    Put32(out, 0);
    for (std::uint32_t c : table)
        Put32(out, c); // 0x00RRGGBB as RGBQUAD bytes B, G, R, 0
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// Windows metafile records: parameters as 16-bit words, or raw bytes.
class WmfBuilder {
public:
    WmfBuilder& Rec(std::uint16_t function, std::initializer_list<int> words) {
        std::vector<std::uint8_t> params;
        for (int w : words)
            Put16(params, w);
        return Raw(function, params);
    }
    WmfBuilder& Raw(std::uint16_t function, std::vector<std::uint8_t> params) {
        if (params.size() % 2)
            params.push_back(0);
        // The size counts 16-bit words including the 3 of the header, hence the padding above; a
        // Rectangle with four parameters gives 7.
        Put32(records_, std::uint32_t(3 + params.size() / 2));
        Put16(records_, function);
        records_.insert(records_.end(), params.begin(), params.end());
        return *this;
    }
    // Helpers for common records (coordinates in the order a program passes them).
    WmfBuilder& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
    // The width is stored as a point whose y is unused, and the colour goes low word first.
    WmfBuilder& Pen(int style, int width, std::uint32_t color) {
        return Rec(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder& Brush(int style, std::uint32_t color, int hatch = 0) {
        return Rec(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
    }
    // Create records carry no index: a player gives each new object the lowest free slot, so
    // indices follow from the order of creates and deletes.
    WmfBuilder& Select(int index) { return Rec(0x012D, {index}); }
    WmfBuilder& Delete(int index) { return Rec(0x01F0, {index}); }
    // Creates the pen and takes a slot, but a Select must still follow.
    WmfBuilder& NullPen() { return Pen(5, 0, 0); }

    std::vector<std::uint8_t> Placeable(QRect box, int unitsPerInch, int objects = 16) const {
        std::vector<std::uint8_t> out;
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        Put16(out, box.left());
        Put16(out, box.top());
        // QRect::right() is left + width - 1, so the exclusive edge is computed instead.
        Put16(out, box.left() + box.width());
        Put16(out, box.top() + box.height());
        Put16(out, unitsPerInch);
        Put32(out, 0);
        Put16(out, 0);
        auto body = Standard(objects);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    std::vector<std::uint8_t> Standard(int objects = 16) const {
        std::vector<std::uint8_t> out;
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        // In words: 18 header bytes, the records and a 6-byte end record. One Rectangle of 14
        // bytes gives 19.
        Put32(out, std::uint32_t((18 + records_.size() + 6) / 2));
        Put16(out, objects);
        Put32(out, 0);
        Put16(out, 0);
        out.insert(out.end(), records_.begin(), records_.end());
        Put32(out, 3);
        Put16(out, 0);
        return out;
    }

private:
    std::vector<std::uint8_t> records_;
};

// Enhanced metafile records: parameters as 32-bit values, or raw bytes.
class EmfBuilder {
public:
    // The 64-bit values let negative coordinates and full unsigned values share one list without
    // narrowing; -1 becomes 0xFFFFFFFF.
    EmfBuilder& Rec(std::uint32_t type, std::initializer_list<std::int64_t> values) {
        std::vector<std::uint8_t> params;
        for (auto v : values)
            Put32(params, std::uint32_t(v));
        return Raw(type, params);
    }
    EmfBuilder& Raw(std::uint32_t type, std::vector<std::uint8_t> params) {
        while (params.size() % 4)
            params.push_back(0);
        Put32(records_, type);
        // Counted in bytes, with the 8-byte header and the padding: a Rectangle gives 24.
        Put32(records_, std::uint32_t(8 + params.size()));
        records_.insert(records_.end(), params.begin(), params.end());
        return *this;
    }
    // Here the caller picks the slot; slot 0 is reserved for the metafile itself.
    EmfBuilder& Brush(int slot, int style, std::uint32_t color, int hatch = 0) {
        return Rec(39, {slot, style, color, hatch});
    }
    EmfBuilder& Select(std::uint32_t index) { return Rec(37, {index}); }
    // The high bit marks a stock object, so no create record or slot is needed.
    EmfBuilder& NullPen() { return Select(0x80000008); }
    EmfBuilder& Rectangle(int l, int t, int r, int b) { return Rec(43, {l, t, r, b}); }

    // A header for a device of 1 pixel per millimetre: frame in 0.01 mm.
    std::vector<std::uint8_t> Bytes(QRect frame = QRect(0, 0, 10000, 10000), int handles = 16,
                                    QSize device = QSize(100, 100),
                                    QSize mm = QSize(100, 100)) const {
        std::vector<std::uint8_t> out;
        Put32(out, 1);
        Put32(out, 88);
        for (int v : {0, 0, 100, 100})
            Put32(out, std::uint32_t(v));
        for (int v : {frame.left(), frame.top(), frame.left() + frame.width(),
                      frame.top() + frame.height()})
            Put32(out, std::uint32_t(v));
        Put32(out, 0x464D4520);
        Put32(out, 0x10000);
        Put32(out, std::uint32_t(88 + records_.size() + 20));
        Put32(out, 0);
        Put16(out, handles);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, std::uint32_t(device.width()));
        Put32(out, std::uint32_t(device.height()));
        Put32(out, std::uint32_t(mm.width()));
        Put32(out, std::uint32_t(mm.height()));
        out.insert(out.end(), records_.begin(), records_.end());
        // The last value repeats the record's size of 20 bytes, so a reader can locate the record
        // from the end of the file.
        for (std::uint32_t v : {14u, 20u, 0u, 0u, 20u})
            Put32(out, v);
        return out;
    }

private:
    std::vector<std::uint8_t> records_;
};

} // namespace mftest
