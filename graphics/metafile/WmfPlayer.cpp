/*
 * Reads a WMF's header, finds its frame and plays its records on a canvas. ReadWmfHeader has to
 * run first, since its result tells where the records start and how many object slots to provide.
 * PlayWmf walks the records, and WmfPlayer looks up the handler of each, which reads the
 * parameters and acts on the canvas, its drawing state or the object table. Create records fill
 * slots that later records name by number, so order matters. WmfFrameFromRecords makes the same
 * walk and plays the records only when it finds no usable window extent.
 */
#include "graphics/metafile/WmfPlayer.h"

#include "graphics/metafile/MetafileDib.h"
#include "graphics/metafile/MetafilePlayer.h"
#include "graphics/metafile/MetafileRecordTable.h"

#include <algorithm>
#include <array>
#include <string>

namespace tessaly {

using namespace mf;

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
// The object table gets at least this many slots, even when the header announces fewer.
constexpr std::size_t kMinObjects = 32;

// Record functions.
enum : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    // This and kSelectPalette have no row in the table, so Play passes over them. kCreatePalette
    // has one, because it must take up an object slot.
    kRealizePalette = 0x0035,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRgn = 0x0220,
    kFillRegion = 0x0228,
    kSelectPalette = 0x0234,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kFrameRegion = 0x0429,
    kPaintRegion = 0x012B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

// One record as ForEachRecord finds it. sizeWords counts the whole record, paramBytes only what
// follows its six-byte head. params points into the file's bytes and is valid only as long as they
// are.
struct MetafileRecord {
    std::uint16_t function = 0;
    std::size_t sizeWords = 0;
    const std::uint8_t* params = nullptr;
    std::size_t paramBytes = 0;
};

// Walks the records; stops at the end record or one whose size does not fit.
template <typename Visit>
void ForEachRecord(const std::vector<std::uint8_t>& bytes, std::size_t offset, Visit visit) {
    std::size_t pos = offset;
    while (pos + 6 <= bytes.size()) {
        MetafileReader r(bytes.data() + pos, bytes.size() - pos);
        std::uint32_t words = r.U32();
        std::uint16_t function = r.U16();
        // The size includes the record's own head, so 3 words is the least. A smaller one would
        // wrap paramBytes below zero, and a size of 0 would keep pos on the same record for good.
        // Comparing with half the bytes left keeps the record inside the file.
        if (words < 3 || words > (bytes.size() - pos) / 2)
            return;
        if (function == kEof)
            return;
        // With words = 5 the record takes 10 bytes: 6 of head and 4 of parameters.
        MetafileRecord rec{function, words, bytes.data() + pos + 6, std::size_t(words) * 2 - 6};
        if (!visit(rec))
            return;
        pos += std::size_t(words) * 2;
    }
}

// A region is stored as a bounding box and then scans, each a band of rows with the left and right
// ends of its spans. Nullopt means the record is too short; a region without area comes back as an
// empty QRegion instead.
std::optional<QRegion> ReadRegion(MetafileReader& r) {
    r.Skip(2 + 2 + 4 + 2); // next in chain, object type, object count, region size
    std::size_t scans = r.U16();
    r.U16(); // largest scan
    QRect bounds;
    {
        // The variables of one declaration are initialised in order, which these reads rely on.
        // Arguments of a single call would have no such order.
        int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
        // The stored right and bottom lie just outside the box, while a QRect made of two corners
        // includes both. Left 10 and right 20 thus become columns 10 to 19, a width of 10.
        bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    if (!r.Ok())
        return std::nullopt;
    QRegion region;
    // Without scans the box itself is the region, unless it is empty or turned round.
    if (scans == 0)
        return bounds.isValid() ? QRegion(bounds) : QRegion();
    for (std::size_t s = 0; s < scans && r.Ok(); ++s) {
        std::size_t count = r.U16();
        int top = r.I16(), bottom = r.I16();
        // count is the number of span ends, two to a span, and a span takes 4 bytes: a count of 6
        // means 3 spans in 12 bytes. Testing this first keeps a bad count from running the loop
        // over zeros.
        if (count / 2 > r.Remaining() / 4)
            return std::nullopt;
        for (std::size_t i = 0; i < count / 2; ++i) {
            int left = r.I16(), right = r.I16();
            if (right > left && bottom > top)
                region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        // The count is stored again after the spans and has to be passed to reach the next scan.
        r.U16();
    }
    if (!r.Ok())
        return std::nullopt;
    return region;
}

// A packed DIB at the reader's position, to the end of the record.
QImage ReadPackedDib(MetafileReader& r, bool paletteIndices, bool* bottomUp) {
    // The header and colour table come first and the pixels follow directly, so the size of the
    // one is the offset of the other. The reader itself is not moved, so a caller has to read its
    // other parameters before this.
    const std::uint8_t* start = r.Data() + r.Position();
    std::size_t available = r.Remaining();
    std::size_t infoSize = MetafileDibInfoSize(start, available, paletteIndices);
    if (infoSize == 0)
        return {};
    return DecodeMetafileDib(start, infoSize, start + infoSize, available - infoSize,
                             paletteIndices, bottomUp);
}

// `count` bytes of text, padded to whole 16-bit words; null when the record holds fewer.
const char* ReadText(MetafileReader& r, int count) {
    // The sign is tested first, as the cast would turn a negative count into a huge one.
    if (count < 0 || std::size_t(count) > r.Remaining())
        return nullptr;
    const char* text = reinterpret_cast<const char*>(r.Data() + r.Position());
    // Three bytes of text take up 4. When only the padding byte is missing, the text is still
    // returned but the reader is marked as failed.
    r.Skip(std::size_t(count + (count & 1)));
    return text;
}

// The high byte of a function number is the size of its parameters in words. A bitmap record
// of just that size names a source device in place of carrying a bitmap.
bool HoldsBitmap(const MetafileReader& r, std::uint16_t function) {
    // For kDibBitBlt, 0x0940, the high byte is 9, so exactly 18 bytes of parameters mean that
    // there is no bitmap.
    return r.Size() != std::size_t(function >> 8) * 2;
}

// What a bitmap record asks for: the raster operation, the part of the bitmap it takes (of
// negative size: all of it) and where that goes.
struct BitmapParams {
    // Stays as it is for kSetDibToDev, whose record has no operation.
    std::uint32_t rop = kSrcCopy;
    // 1 when the bitmap's colour table holds palette indices; DrawBitmap passes that on to the
    // decoder.
    int usage = 0;
    bool hasBitmap = true;
    QRectF source{0, 0, -1, -1};
    QRectF dest;
};

// The x, y, width and height of a bitmap record's source or destination.
QRectF ReadBox(MetafileReader& r) {
    auto [x, y, width, height] = ReadParams<4>(r, kWmfParams);
    return QRectF(QPointF(x, y), QSizeF(width, height));
}

class WmfPlayer : public RecordPlayer {
public:
    WmfPlayer(MetafileCanvas& canvas, std::size_t objects)
        : RecordPlayer(canvas, std::max(objects, kMinObjects), kWmfParams) {}

    bool Play(const MetafileRecord& rec);

private:
    struct RecordHandlers; // the table of the records played, one row a record kind

    // New objects take the lowest free slot.
    void Create(MetafileObject object) { Objects().Add(std::move(object)); }

    bool OffsetWindowOrg(MetafileReader& r);
    bool OffsetViewportOrg(MetafileReader& r);

    template <void (MetafileCanvas::*Draw)(const QPolygonF&)> bool Poly(MetafileReader& r);
    bool PolyPolygon(MetafileReader& r);
    bool PatBlt(MetafileReader& r);
    bool TextOut(MetafileReader& r);
    bool ExtTextOut(MetafileReader& r);

    bool SelectClipRegion(MetafileReader& r);
    bool FillRegion(MetafileReader& r);
    bool FrameRegion(MetafileReader& r);
    bool PaintRegion(MetafileReader& r);

    bool SelectObject(MetafileReader& r);
    bool CreatePenIndirect(MetafileReader& r);
    bool CreateBrushIndirect(MetafileReader& r);
    bool DibCreatePatternBrush(MetafileReader& r);
    bool CreatePatternBrush(MetafileReader& r);
    bool CreateFontIndirect(MetafileReader& r);
    bool CreateRegion(MetafileReader& r);
    bool CreatePalette(MetafileReader& r);

    bool DibBitBlt(MetafileReader& r);
    bool DibStretchBlt(MetafileReader& r);
    bool StretchDib(MetafileReader& r);
    bool SetDibToDev(MetafileReader& r);
    bool DrawBitmap(MetafileReader& r, const BitmapParams& bitmap);
};

// ---------------------------------------------------------------------------------- mapping

bool WmfPlayer::OffsetWindowOrg(MetafileReader& r) {
    // The record holds a distance, so it is added to the origin in force. Ok() is not asked: a
    // coordinate missing from the record counts as zero and playback goes on.
    Canvas().SetWindowOrg(State().windowOrg + ReadPoint(r, kWmfParams));
    return true;
}

bool WmfPlayer::OffsetViewportOrg(MetafileReader& r) {
    Canvas().SetViewportOrg(State().viewportOrg + ReadPoint(r, kWmfParams));
    return true;
}

// ---------------------------------------------------------------------------------- drawing

template <void (MetafileCanvas::*Draw)(const QPolygonF&)> bool WmfPlayer::Poly(MetafileReader& r) {
    QPolygonF points;
    // A negative count becomes 0 before the cast to an unsigned type could make it huge.
    if (!ReadPoints(r, std::size_t(std::max<int>(0, r.I16())), FieldWidth::k16, points))
        return false;
    (Canvas().*Draw)(points);
    return true;
}

bool WmfPlayer::PolyPolygon(MetafileReader& r) {
    std::size_t n = r.U16();
    // Each count takes 2 bytes, so this bounds n by the record's size before anything is allocated
    // for it.
    if (n > r.Remaining() / 2)
        return false;
    std::vector<std::size_t> counts;
    // The counts of all the polygons stand before the first point, so they are collected before
    // any points are read.
    for (std::size_t i = 0; i < n; ++i)
        counts.push_back(r.U16());
    std::vector<QPolygonF> polygons(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!ReadPoints(r, counts[i], FieldWidth::k16, polygons[i]))
            return false;
    }
    Canvas().PolyPolygon(polygons);
    return true;
}

bool WmfPlayer::PatBlt(MetafileReader& r) {
    std::uint32_t rop = r.U32();
    QRectF rect = ReadBox(r);
    if (!r.Ok())
        return false;
    Canvas().PatBlt(rect, rop);
    return true;
}

bool WmfPlayer::TextOut(MetafileReader& r) {
    int count = r.I16();
    const char* text = ReadText(r, count);
    if (!text)
        return false;
    // The point follows the text, so it is read correctly only because ReadText has also stepped
    // over the padding byte.
    QPointF p = ReadPoint(r, kWmfParams);
    if (!r.Ok())
        return false;
    // The bytes are decoded by the character set of the font in the drawing state at this moment,
    // so a font record played earlier changes what the same bytes say.
    Canvas().Text(p, DecodeAnsi(text, std::size_t(count), State().font.charSet), {}, 0,
                  std::nullopt);
    return true;
}

bool WmfPlayer::ExtTextOut(MetafileReader& r) {
    QPointF p = ReadPoint(r, kWmfParams);
    int count = r.I16();
    int options = r.U16();
    std::optional<QRectF> rect;
    // The record holds a rectangle only when one of these options is set. Reading it regardless
    // would take the start of the text for coordinates.
    if (options & (kEtoOpaque | kEtoClipped))
        rect = ReadRect(r, {FieldWidth::k16, false}); // a rectangle structure, left first
    if (!r.Ok())
        return false;
    const char* text = ReadText(r, count);
    if (!text)
        return false;
    std::vector<double> dx;
    // The advances are optional: one 16-bit number for each byte of text. A count of 5 takes 6
    // bytes of text with its padding, then 10 bytes of advances. With fewer left, dx stays empty
    // and the font's own advances apply.
    if (r.Remaining() >= std::size_t(count) * 2) {
        for (int i = 0; i < count; ++i)
            dx.push_back(r.I16());
    }
    Canvas().Text(p, DecodeAnsi(text, std::size_t(count), State().font.charSet), dx, options, rect);
    return true;
}

// ------------------------------------------------------------------------ clipping, regions

bool WmfPlayer::SelectClipRegion(MetafileReader& r) {
    const QRegion* region = Object<QRegion>(r.U16());
    // A slot that holds no region is passed on as nullopt; the record is not ignored.
    Canvas().SelectClipRegion(region ? std::optional<QRegion>(*region) : std::nullopt, kRgnCopy,
                              true);
    return true;
}

bool WmfPlayer::FillRegion(MetafileReader& r) {
    const QRegion* region = Object<QRegion>(r.U16());
    const TBrush* brush = Object<TBrush>(r.U16());
    // Object() gives null for an empty slot or one of another kind. The record then draws nothing,
    // but playback goes on.
    if (region && brush)
        Canvas().FillRegion(*region, *brush);
    return true;
}

bool WmfPlayer::FrameRegion(MetafileReader& r) {
    const QRegion* region = Object<QRegion>(r.U16());
    const TBrush* brush = Object<TBrush>(r.U16());
    auto [width, height] = ReadParams<2>(r, kWmfParams);
    if (region && brush)
        Canvas().FrameRegion(*region, *brush, QSizeF(width, height));
    return true;
}

bool WmfPlayer::PaintRegion(MetafileReader& r) {
    // The record names only the region; the brush is the one in the drawing state.
    if (const QRegion* region = Object<QRegion>(r.U16()))
        Canvas().FillRegion(*region, State().brush);
    return true;
}

// ---------------------------------------------------------------------------------- objects

bool WmfPlayer::SelectObject(MetafileReader& r) {
    // A slot number without an object leaves the current selection alone.
    if (const MetafileObject* object = Objects().Get(r.U16()))
        SelectInto(Canvas(), *object);
    return true;
}

// Like the other create handlers, this adds exactly one object, whatever the record holds. Objects
// are known by slot number alone, so a create record that added nothing would shift the ones after
// it into the wrong slots.
bool WmfPlayer::CreatePenIndirect(MetafileReader& r) {
    Create(ReadLogicalPen(r, FieldWidth::k16));
    return true;
}

bool WmfPlayer::CreateBrushIndirect(MetafileReader& r) {
    Create(ReadLogicalBrush(r, FieldWidth::k16));
    return true;
}

bool WmfPlayer::DibCreatePatternBrush(MetafileReader& r) {
    r.U16(); // brush style
    int usage = r.U16();
    // A bitmap that cannot be decoded arrives here as a null image, and the brush still takes its
    // slot.
    Create(PatternBrush(ReadPackedDib(r, usage == 1, nullptr)));
    return true;
}

bool WmfPlayer::CreatePatternBrush(MetafileReader&) {
    Create(PatternBrush(QImage())); // a device-dependent bitmap, which is not read
    return true;
}

bool WmfPlayer::CreateFontIndirect(MetafileReader& r) {
    // The fixed fields come before the face name and supply the character set it is decoded with.
    TFont font = ReadFontFields(r, FieldWidth::k16);
    std::string face;
    // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first.
    while (r.Remaining() > 0 && face.size() < 32) {
        char c = char(r.U8());
        if (c == 0)
            break;
        face.push_back(c);
    }
    font.face = DecodeAnsi(face.data(), face.size(), font.charSet);
    Create(font);
    return true;
}

bool WmfPlayer::CreateRegion(MetafileReader& r) {
    std::optional<QRegion> region = ReadRegion(r);
    // A region that could not be read still takes a slot, so that later objects keep their
    // numbers. Object<QRegion>() gives null for the placeholder, and region records naming it find
    // no region.
    if (region)
        Create(*region);
    else
        Create(Placeholder{});
    return true;
}

bool WmfPlayer::CreatePalette(MetafileReader&) {
    // Nothing of the palette is kept; the placeholder only holds its slot.
    Create(Placeholder{});
    return true;
}

// ---------------------------------------------------------------------------------- bitmaps

bool WmfPlayer::DibBitBlt(MetafileReader& r) {
    BitmapParams b;
    // Has to be known before the fields are read, because a record without a bitmap has one more
    // word between source and destination.
    b.hasBitmap = HoldsBitmap(r, kDibBitBlt);
    b.rop = r.U32();
    QPointF source = ReadPoint(r, kWmfParams);
    if (!b.hasBitmap)
        r.I16(); // reserved
    b.dest = ReadBox(r);
    // The record gives only the source's corner; its size is the destination's, so the bitmap is
    // copied unscaled.
    b.source = QRectF(source, b.dest.size());
    return DrawBitmap(r, b);
}

bool WmfPlayer::DibStretchBlt(MetafileReader& r) {
    BitmapParams b;
    // Here the function's high byte is 11: 2 words of operation, 4 of source, 1 reserved and 4 of
    // destination make the 22 bytes of a record without a bitmap.
    b.hasBitmap = HoldsBitmap(r, kDibStretchBlt);
    b.rop = r.U32();
    b.source = ReadBox(r);
    if (!b.hasBitmap)
        r.I16(); // reserved
    b.dest = ReadBox(r);
    return DrawBitmap(r, b);
}

bool WmfPlayer::StretchDib(MetafileReader& r) {
    BitmapParams b;
    b.rop = r.U32();
    b.usage = r.U16();
    b.source = ReadBox(r);
    b.dest = ReadBox(r);
    return DrawBitmap(r, b);
}

// The scan count and start scan are read only to get past them. As with DibBitBlt, the source
// takes the destination's size.
bool WmfPlayer::SetDibToDev(MetafileReader& r) {
    BitmapParams b;
    b.usage = r.U16();
    r.U16(); // scan count
    r.U16(); // start scan
    QPointF source = ReadPoint(r, kWmfParams);
    b.dest = ReadBox(r);
    b.source = QRectF(source, b.dest.size());
    return DrawBitmap(r, b);
}

// The common end of the four bitmap handlers. They read their fields without checking, so a record
// too short for them is caught here, and the reader has to stand at the start of the bitmap when
// there is one.
bool WmfPlayer::DrawBitmap(MetafileReader& r, const BitmapParams& b) {
    if (!r.Ok())
        return false;
    if (!b.hasBitmap) {
        // Without a bitmap the operation is carried out as a pattern record on the destination.
        Canvas().PatBlt(b.dest, b.rop);
        return true;
    }
    bool bottomUp = true;
    QImage image = ReadPackedDib(r, b.usage == 1, &bottomUp);
    // A bitmap that cannot be decoded is left out, and the rest of the picture still plays.
    if (image.isNull())
        return true;
    int width = int(b.source.width()), height = int(b.source.height());
    // Either size being negative takes the full width and height. The source's x and y still
    // apply.
    if (width < 0 || height < 0) {
        width = image.width();
        height = image.height();
    }
    // The row order the decoder reported goes along, since the source's y has to be matched to the
    // image's rows.
    QImage part = SourcePart(image, bottomUp, int(b.source.x()), int(b.source.y()), width, height);
    Canvas().StretchImage(b.dest, part, b.rop);
    return true;
}

// ------------------------------------------------------------------------------ the records

struct WmfPlayer::RecordHandlers {
    using P = WmfPlayer;
    using C = MetafileCanvas;
    // A nested struct, so that it may name the player's private handlers. The shared ones are
    // protected in RecordPlayer and have to be named through P, not through the base class. The
    // rows may stand in any order, because the table sorts them while compiling.
    static constexpr RecordTable kTable{std::to_array<RecordRow<P>>({
        // drawing state
        {kSaveDc, &P::SaveDc},
        {kRestoreDc, &P::RestoreDc},
        {kSetBkMode, &P::SetNumber<&DcState::bkMode>},
        {kSetRop2, &P::SetNumber<&DcState::rop2>},
        {kSetTextAlign, &P::SetNumber<&DcState::textAlign>},
        {kSetPolyFillMode, &P::SetPolyFillMode},
        {kSetBkColor, &P::SetColor<&DcState::bkColor>},
        {kSetTextColor, &P::SetColor<&DcState::textColor>},
        // mapping
        {kSetMapMode, &P::NumberRecord<&C::SetMapMode>},
        {kSetWindowOrg, &P::PointSetting<&C::SetWindowOrg>},
        {kSetWindowExt, &P::PointSetting<&C::SetWindowExt>},
        {kSetViewportOrg, &P::PointSetting<&C::SetViewportOrg>},
        {kSetViewportExt, &P::PointSetting<&C::SetViewportExt>},
        {kOffsetWindowOrg, &P::OffsetWindowOrg},
        {kOffsetViewportOrg, &P::OffsetViewportOrg},
        {kScaleWindowExt, &P::ScaleExtent<&C::ScaleWindowExt>},
        {kScaleViewportExt, &P::ScaleExtent<&C::ScaleViewportExt>},
        // drawing
        {kMoveTo, &P::PointSetting<&C::MoveTo>},
        {kLineTo, &P::PointRecord<&C::LineTo>},
        {kPolygon, &P::Poly<&C::Polygon>},
        {kPolyline, &P::Poly<&C::Polyline>},
        {kPolyPolygon, &P::PolyPolygon},
        {kRectangle, &P::RectRecord<&C::Rectangle>},
        {kEllipse, &P::RectRecord<&C::Ellipse>},
        {kRoundRect, &P::RoundRect},
        {kArc, &P::ArcRecord<&C::Arc>},
        {kPie, &P::ArcRecord<&C::Pie>},
        {kChord, &P::ArcRecord<&C::Chord>},
        {kSetPixel, &P::SetPixel},
        {kPatBlt, &P::PatBlt},
        {kTextOut, &P::TextOut},
        {kExtTextOut, &P::ExtTextOut},
        // clipping and regions
        {kIntersectClipRect, &P::RectRecord<&C::IntersectClipRect>},
        {kExcludeClipRect, &P::RectRecord<&C::ExcludeClipRect>},
        {kOffsetClipRgn, &P::PointRecord<&C::OffsetClip>},
        {kSelectClipRegion, &P::SelectClipRegion},
        {kFillRegion, &P::FillRegion},
        {kFrameRegion, &P::FrameRegion},
        {kPaintRegion, &P::PaintRegion},
        // objects
        {kSelectObject, &P::SelectObject},
        {kDeleteObject, &P::DeleteObject},
        {kCreatePenIndirect, &P::CreatePenIndirect},
        {kCreateBrushIndirect, &P::CreateBrushIndirect},
        {kDibCreatePatternBrush, &P::DibCreatePatternBrush},
        {kCreatePatternBrush, &P::CreatePatternBrush},
        {kCreateFontIndirect, &P::CreateFontIndirect},
        {kCreateRegion, &P::CreateRegion},
        {kCreatePalette, &P::CreatePalette},
        // bitmaps
        {kDibBitBlt, &P::DibBitBlt},
        {kDibStretchBlt, &P::DibStretchBlt},
        {kStretchDib, &P::StretchDib},
        {kSetDibToDev, &P::SetDibToDev},
    })};
};

// Returns false only when a handler asks to stop, which ends the walk in ForEachRecord. A function
// without a row counts as played.
bool WmfPlayer::Play(const MetafileRecord& rec) {
    const RecordRow<WmfPlayer>* row = RecordHandlers::kTable.Find(rec.function);
    if (!row)
        return true;
    // The reader covers this record's parameters alone, so a handler that reads too far gets zeros
    // and not bytes of the next record.
    MetafileReader r(rec.params, rec.paramBytes);
    return (this->*row->play)(r);
}

} // namespace

// Nullopt when the bytes are too few or do not start like a WMF. Reads are not checked one by one:
// past the end they give zeros, and the test at the end covers them all.
std::optional<WmfHeader> ReadWmfHeader(const std::vector<std::uint8_t>& bytes) {
    MetafileReader r(bytes.data(), bytes.size());
    WmfHeader header;
    if (r.U32() == kPlaceableKey) {
        header.placeable = true;
        r.U16(); // handle
        int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
        // The corners may be stored in either order: left 100 and right 20 give a frame that
        // starts at 20 and is 80 wide.
        header.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                             QSize(std::abs(right - left), std::abs(bottom - top)));
        header.unitsPerInch = r.U16();
        // A stored 0 is replaced, so a placeable file never reports 0 units an inch.
        if (header.unitsPerInch == 0)
            header.unitsPerInch = 1440;
        header.recordsOffset = kPlaceableSize;
    }
    // Goes back over the four bytes tried as a key or, in a placeable file, on from byte 16 to 22,
    // past fields that are not used.
    r.Seek(header.recordsOffset);
    std::uint16_t type = r.U16();
    std::uint16_t headerWords = r.U16();
    std::uint16_t version = r.U16();
    r.U32(); // size in words
    header.objectCount = r.U16();
    r.U32(); // largest record
    r.U16();
    // The header's length is stored in words, so 18 bytes must read as 9.
    if (!r.Ok() || (type != 1 && type != 2) || headerWords != kHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300))
        return std::nullopt;
    // From here on the offset points at the first record, which is what ForEachRecord expects.
    header.recordsOffset += kHeaderSize;
    return header;
}

// The frame is the first window the records set, and an origin that never comes counts as (0, 0).
// Without a usable extent it is the area the records draw on.
QRect WmfFrameFromRecords(const std::vector<std::uint8_t>& bytes, const WmfHeader& header,
                          const std::function<void()>& startGui) {
    std::optional<QPoint> org, ext;
    ForEachRecord(bytes, header.recordsOffset, [&](const MetafileRecord& rec) {
        MetafileReader r(rec.params, rec.paramBytes);
        if (rec.function == kSetWindowOrg && !org) {
            QPointF p = ReadPoint(r, kWmfParams);
            if (r.Ok())
                org = p.toPoint();
        } else if (rec.function == kSetWindowExt && !ext) {
            QPointF p = ReadPoint(r, kWmfParams);
            // An extent that is zero in either direction would give a frame without area, so a
            // later one is looked for.
            if (r.Ok() && p.x() != 0 && p.y() != 0)
                ext = p.toPoint();
        }
        // Origin and extent may come in either order, so the walk ends only when both are known.
        return !(org && ext);
    });
    if (ext) {
        QPoint o = org.value_or(QPoint(0, 0));
        // A negative extent runs left or up from the origin. Origin (100, 50) with extent (-200,
        // 300) gives a frame from (-100, 50), 200 wide and 300 high.
        return QRect(QPoint(std::min(o.x(), o.x() + ext->x()), std::min(o.y(), o.y() + ext->y())),
                     QSize(std::abs(ext->x()), std::abs(ext->y())));
    }
    // No window: measure what the records draw with one logical unit a device unit.
    MetafileCanvas measure(nullptr, QTransform(), QRect(0, 0, 1, 1), QPointF(96 / 25.4, 96 / 25.4));
    // Has to be set before playing, as the records may include text.
    measure.SetGuiStarter(startGui);
    PlayWmf(bytes, header, measure);
    // Rounds outwards to whole units, so that nothing drawn falls outside the frame.
    return measure.Bounds().toAlignedRect();
}

void PlayWmf(const std::vector<std::uint8_t>& bytes, const WmfHeader& header,
             MetafileCanvas& canvas) {
    // The player and its object table last for this one call, so each playing starts with no
    // objects.
    WmfPlayer player(canvas, header.objectCount);
    ForEachRecord(bytes, header.recordsOffset,
                  [&](const MetafileRecord& rec) { return player.Play(rec); });
}

} // namespace tessaly
