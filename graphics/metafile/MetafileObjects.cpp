/*
 * Keeps a metafile's numbered objects, puts a chosen one into the canvas state, and decodes text
 * by character set. Add, Put and Remove change which slots are filled. Get finds the object that
 * SelectInto then copies, so removing it later leaves the selected pen, brush or font as it was.
 */
#include "graphics/metafile/MetafileObjects.h"

#include <QStringDecoder>

namespace tessaly {

namespace mf {

int ObjectTable::Add(MetafileObject object) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = std::move(object);
            return int(i);
        }
    }
    if (slots_.size() >= size_)
        return -1;
    slots_.emplace_back(std::move(object));
    return int(slots_.size() - 1);
}

bool ObjectTable::Put(std::size_t index, MetafileObject object) {
    if (index >= size_)
        return false;
    // Slots skipped over stay empty: Put at 5 in an empty table makes six slots, and a following
    // Add fills slot 0.
    if (index >= slots_.size())
        slots_.resize(index + 1);
    slots_[index] = std::move(object);
    return true;
}

// The pointer leads into slots_, so use it before the next Add, Put or Remove.
const MetafileObject* ObjectTable::Get(std::size_t index) const {
    if (index >= slots_.size() || !slots_[index])
        return nullptr;
    return &*slots_[index];
}

// Empties the slot but keeps it in place, so the numbers of the other objects do not move.
void ObjectTable::Remove(std::size_t index) {
    if (index < slots_.size())
        slots_[index].reset();
}

// A placeholder matches no branch and changes nothing.
void SelectInto(MetafileCanvas& canvas, const MetafileObject& object) {
    DcState& s = canvas.State();
    if (auto* pen = std::get_if<TPen>(&object))
        s.pen = *pen;
    else if (auto* brush = std::get_if<TBrush>(&object))
        s.brush = *brush;
    else if (auto* font = std::get_if<TFont>(&object))
        s.font = *font;
    else if (auto* region = std::get_if<QRegion>(&object))
        canvas.SelectClipRegion(*region, kRgnCopy, true);
}

namespace {
const char* EncodingFor(int charSet) {
    switch (charSet) {
    case 204:
        return "windows-1251";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 238:
        return "windows-1250";
    case 128:
        return "Shift_JIS";
    case 134:
        return "GBK";
    default:
        return "windows-1252";
    }
}
} // namespace

QString DecodeAnsi(const char* data, std::size_t size, int charSet) {
    if (charSet == 2) // symbol fonts: the bytes are the glyph codes
        return QString::fromLatin1(data, qsizetype(size));
    QStringDecoder decoder(EncodingFor(charSet));
    if (!decoder.isValid())
        return QString::fromLatin1(data, qsizetype(size));
    // The decoder's call only prepares the work; the conversion to QString runs it, so it must
    // come before hasError() is asked.
    QString text = decoder(QByteArrayView(data, qsizetype(size)));
    return decoder.hasError() ? QString::fromLatin1(data, qsizetype(size)) : text;
}

} // namespace mf

} // namespace tessaly
