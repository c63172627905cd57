#pragma once
// The graphics objects a metafile creates and selects by number: pens, brushes, fonts, regions,
// and placeholders for the kinds that take a slot but draw nothing here (palettes).

#include "graphics/metafile/MetafileCanvas.h"

#include <QRegion>
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace tessaly {

namespace mf {

struct Placeholder {};
using MetafileObject = std::variant<Placeholder, TPen, TBrush, TFont, QRegion>;

// A table of numbered slots. WMF puts a new object into the lowest free slot; EMF names the
// slot itself. Slots past the table's size are refused. The header's size may be up to 65,535
// slots while a file uses a few: slots are made as they are first filled.
class ObjectTable {
public:
    explicit ObjectTable(std::size_t size) : size_(size) {}

    // WMF: the lowest free slot, or -1 when the table is full.
    int Add(MetafileObject object);
    // EMF: the named slot, replacing what it held. False when out of range.
    bool Put(std::size_t index, MetafileObject object);
    const MetafileObject* Get(std::size_t index) const;
    void Remove(std::size_t index);

private:
    std::size_t size_;
    std::vector<std::optional<MetafileObject>> slots_; // the slots up to the highest one filled
};

// Makes `object` the canvas's pen, brush or font (a region becomes the clip region).
void SelectInto(MetafileCanvas& canvas, const MetafileObject& object);

// Decodes a text in the character set a font names (0 and 1 as Windows-1252).
QString DecodeAnsi(const char* data, std::size_t size, int charSet);

} // namespace mf

} // namespace tessaly
