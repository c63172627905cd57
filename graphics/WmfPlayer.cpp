#include "graphics/WmfPlayer.h"

#include "graphics/MetafileDib.h"
#include "graphics/MetafileFields.h"
#include "graphics/MetafileObjects.h"
#include "graphics/MetafileReader.h"

#include <algorithm>

using namespace mf;

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kMinObjects = 32;

// Record functions.
enum : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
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

struct TRecord {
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
        TMetafileReader r(bytes.data() + pos, bytes.size() - pos);
        std::uint32_t words = r.U32();
        std::uint16_t function = r.U16();
        if (words < 3 || words > (bytes.size() - pos) / 2)
            return;
        if (function == kEof)
            return;
        TRecord rec{function, words, bytes.data() + pos + 6, std::size_t(words) * 2 - 6};
        if (!visit(rec))
            return;
        pos += std::size_t(words) * 2;
    }
}

QRectF RectLtrb(TMetafileReader& r) {
    // Stored bottom, right, top, left.
    double bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF PointYx(TMetafileReader& r) {
    double y = r.I16();
    double x = r.I16();
    return QPointF(x, y);
}

std::optional<QRegion> ReadRegion(TMetafileReader& r) {
    r.Skip(2 + 2 + 4 + 2); // next in chain, object type, object count, region size
    std::size_t scans = r.U16();
    r.U16(); // largest scan
    QRect bounds;
    {
        int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
        bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    if (!r.Ok())
        return std::nullopt;
    QRegion region;
    if (scans == 0)
        return bounds.isValid() ? QRegion(bounds) : QRegion();
    for (std::size_t s = 0; s < scans && r.Ok(); ++s) {
        std::size_t count = r.U16();
        int top = r.I16(), bottom = r.I16();
        if (count / 2 > r.Remaining() / 4)
            return std::nullopt;
        for (std::size_t i = 0; i < count / 2; ++i) {
            int left = r.I16(), right = r.I16();
            if (right > left && bottom > top)
                region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        r.U16();
    }
    if (!r.Ok())
        return std::nullopt;
    return region;
}

// A packed DIB at the reader's position, to the end of the record.
QImage ReadPackedDib(TMetafileReader& r, bool paletteIndices, bool* bottomUp) {
    const std::uint8_t* start = r.Data() + r.Position();
    std::size_t available = r.Remaining();
    std::size_t infoSize = MetafileDibInfoSize(start, available, paletteIndices);
    if (infoSize == 0)
        return {};
    return DecodeMetafileDib(start, infoSize, start + infoSize, available - infoSize,
                             paletteIndices, bottomUp);
}

class TWmfPlayer {
public:
    TWmfPlayer(TMetafileCanvas& canvas, std::size_t objects)
        : canvas_(canvas), objects_(std::max(objects, kMinObjects)) {}

    bool Play(const TRecord& rec);

private:
    void Create(TObject object) { objects_.Add(std::move(object)); }
    // Records of a point (drawn only when the record holds it), of a rectangle, and of a
    // rectangle with a start and an end point.
    void PointRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QPointF));
    bool RectRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF));
    bool ArcRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF, QPointF, QPointF));
    bool Bitmap(TMetafileReader& r, std::uint16_t function, std::size_t words);

    TMetafileCanvas& canvas_;
    TObjectTable objects_;
};

bool TWmfPlayer::Play(const TRecord& rec) {
    TMetafileReader r(rec.params, rec.paramBytes);
    TDcState& s = canvas_.State();
    switch (rec.function) {
    case kSaveDc:
        canvas_.Save();
        break;
    case kRestoreDc:
        canvas_.Restore(r.I16());
        break;
    case kSetBkMode:
        s.bkMode = r.U16();
        break;
    case kSetMapMode:
        canvas_.SetMapMode(r.U16());
        break;
    case kSetRop2:
        s.rop2 = r.U16();
        break;
    case kSetPolyFillMode:
        s.fillMode = r.U16() == kWinding ? kWinding : kAlternate;
        break;
    case kSetTextAlign:
        s.textAlign = r.U16();
        break;
    case kSetBkColor:
        s.bkColor = ColorRef(r.U32());
        break;
    case kSetTextColor:
        s.textColor = ColorRef(r.U32());
        break;
    case kSetWindowOrg:
        canvas_.SetWindowOrg(PointYx(r));
        break;
    case kSetWindowExt:
        canvas_.SetWindowExt(PointYx(r));
        break;
    case kSetViewportOrg:
        canvas_.SetViewportOrg(PointYx(r));
        break;
    case kSetViewportExt:
        canvas_.SetViewportExt(PointYx(r));
        break;
    case kOffsetWindowOrg:
        canvas_.SetWindowOrg(s.windowOrg + PointYx(r));
        break;
    case kOffsetViewportOrg:
        canvas_.SetViewportOrg(s.viewportOrg + PointYx(r));
        break;
    case kScaleWindowExt:
    case kScaleViewportExt: {
        double yDen = r.I16(), yNum = r.I16(), xDen = r.I16(), xNum = r.I16();
        if (!r.Ok())
            return false;
        if (rec.function == kScaleWindowExt)
            canvas_.ScaleWindowExt(xNum, xDen, yNum, yDen);
        else
            canvas_.ScaleViewportExt(xNum, xDen, yNum, yDen);
        break;
    }
    case kMoveTo:
        canvas_.MoveTo(PointYx(r));
        break;
    case kLineTo:
        PointRecord(r, &TMetafileCanvas::LineTo);
        break;
    case kPolygon:
    case kPolyline: {
        QPolygonF points;
        if (!ReadPoints(r, std::size_t(std::max<int>(0, r.I16())), false, points))
            return false;
        if (rec.function == kPolygon)
            canvas_.Polygon(points);
        else
            canvas_.Polyline(points);
        break;
    }
    case kPolyPolygon: {
        std::size_t n = r.U16();
        if (n > r.Remaining() / 2)
            return false;
        std::vector<std::size_t> counts;
        for (std::size_t i = 0; i < n; ++i)
            counts.push_back(r.U16());
        std::vector<QPolygonF> polygons(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (!ReadPoints(r, counts[i], false, polygons[i]))
                return false;
        }
        canvas_.PolyPolygon(polygons);
        break;
    }
    case kRectangle:
        return RectRecord(r, &TMetafileCanvas::Rectangle);
    case kEllipse:
        return RectRecord(r, &TMetafileCanvas::Ellipse);
    case kRoundRect: {
        double h = r.I16(), w = r.I16();
        QRectF rect = RectLtrb(r);
        if (!r.Ok())
            return false;
        canvas_.RoundRect(rect, QSizeF(w, h));
        break;
    }
    case kArc:
        return ArcRecord(r, &TMetafileCanvas::Arc);
    case kPie:
        return ArcRecord(r, &TMetafileCanvas::Pie);
    case kChord:
        return ArcRecord(r, &TMetafileCanvas::Chord);
    case kSetPixel: {
        QColor c = ColorRef(r.U32());
        QPointF p = PointYx(r);
        if (!r.Ok())
            return false;
        canvas_.SetPixel(p, c);
        break;
    }
    case kPatBlt: {
        std::uint32_t rop = r.U32();
        double h = r.I16(), w = r.I16();
        QPointF p = PointYx(r);
        if (!r.Ok())
            return false;
        canvas_.PatBlt(QRectF(p, QSizeF(w, h)), rop);
        break;
    }
    case kTextOut: {
        int count = r.I16();
        if (count < 0 || std::size_t(count) > r.Remaining())
            return false;
        const char* text = reinterpret_cast<const char*>(r.Data() + r.Position());
        r.Skip(std::size_t(count + (count & 1)));
        QPointF p = PointYx(r);
        if (!r.Ok())
            return false;
        canvas_.Text(p, DecodeAnsi(text, std::size_t(count), s.font.charSet), {}, 0, std::nullopt);
        break;
    }
    case kExtTextOut: {
        QPointF p = PointYx(r);
        int count = r.I16();
        int options = r.U16();
        std::optional<QRectF> rect;
        if (options & (kEtoOpaque | kEtoClipped)) {
            double left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
            rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        if (!r.Ok() || count < 0 || std::size_t(count) > r.Remaining())
            return false;
        const char* text = reinterpret_cast<const char*>(r.Data() + r.Position());
        r.Skip(std::size_t(count + (count & 1)));
        std::vector<double> dx;
        if (r.Remaining() >= std::size_t(count) * 2) {
            for (int i = 0; i < count; ++i)
                dx.push_back(r.I16());
        }
        canvas_.Text(p, DecodeAnsi(text, std::size_t(count), s.font.charSet), dx, options, rect);
        break;
    }
    case kIntersectClipRect:
        return RectRecord(r, &TMetafileCanvas::IntersectClipRect);
    case kExcludeClipRect:
        return RectRecord(r, &TMetafileCanvas::ExcludeClipRect);
    case kOffsetClipRgn:
        PointRecord(r, &TMetafileCanvas::OffsetClip);
        break;
    case kSelectClipRegion: {
        const TObject* o = objects_.Get(r.U16());
        if (o && std::holds_alternative<QRegion>(*o))
            canvas_.SelectClipRegion(std::get<QRegion>(*o), kRgnCopy, true);
        else
            canvas_.SelectClipRegion(std::nullopt, kRgnCopy, true);
        break;
    }
    case kFillRegion:
    case kFrameRegion: {
        const TObject* region = objects_.Get(r.U16());
        const TObject* brush = objects_.Get(r.U16());
        double h = r.I16(), w = r.I16();
        if (region && brush && std::holds_alternative<QRegion>(*region) &&
            std::holds_alternative<TBrush>(*brush)) {
            if (rec.function == kFillRegion)
                canvas_.FillRegion(std::get<QRegion>(*region), std::get<TBrush>(*brush));
            else
                canvas_.FrameRegion(std::get<QRegion>(*region), std::get<TBrush>(*brush),
                                    QSizeF(w, h));
        }
        break;
    }
    case kPaintRegion: {
        const TObject* region = objects_.Get(r.U16());
        if (region && std::holds_alternative<QRegion>(*region))
            canvas_.FillRegion(std::get<QRegion>(*region), s.brush);
        break;
    }
    case kSelectObject: {
        if (const TObject* o = objects_.Get(r.U16()))
            SelectInto(canvas_, *o);
        break;
    }
    case kDeleteObject:
        objects_.Remove(r.U16());
        break;
    case kCreatePenIndirect: {
        std::uint16_t style = r.U16();
        double width = std::abs(r.I16());
        r.I16();
        Create(LogicalPen(style, width, ColorRef(r.U32())));
        break;
    }
    case kCreateBrushIndirect: {
        int style = r.U16();
        QColor color = ColorRef(r.U32());
        int hatch = r.U16();
        Create(LogicalBrush(style, color, hatch));
        break;
    }
    case kDibCreatePatternBrush: {
        r.U16(); // brush style
        int usage = r.U16();
        Create(PatternBrush(ReadPackedDib(r, usage == 1, nullptr)));
        break;
    }
    case kCreatePatternBrush: // a device-dependent bitmap, which is not read
        Create(PatternBrush(QImage()));
        break;
    case kCreateFontIndirect: {
        TFont font = ReadFontFields(r, false);
        std::string face;
        while (r.Remaining() > 0 && face.size() < 32) {
            char c = char(r.U8());
            if (c == 0)
                break;
            face.push_back(c);
        }
        font.face = DecodeAnsi(face.data(), face.size(), font.charSet);
        Create(font);
        break;
    }
    case kCreateRegion: {
        std::optional<QRegion> region = ReadRegion(r);
        if (region)
            Create(*region);
        else
            Create(TPlaceholder{});
        break;
    }
    case kCreatePalette:
        Create(TPlaceholder{});
        break;
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kSetDibToDev:
        return Bitmap(r, rec.function, rec.sizeWords);
    default:
        break;
    }
    return true;
}

void TWmfPlayer::PointRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QPointF)) {
    QPointF p = PointYx(r);
    if (r.Ok())
        (canvas_.*draw)(p);
}

bool TWmfPlayer::RectRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF)) {
    QRectF rect = RectLtrb(r);
    if (!r.Ok())
        return false;
    (canvas_.*draw)(rect);
    return true;
}

bool TWmfPlayer::ArcRecord(TMetafileReader& r,
                           void (TMetafileCanvas::*draw)(QRectF, QPointF, QPointF)) {
    // Stored end point, start point, then the rectangle.
    QPointF end = PointYx(r);
    QPointF start = PointYx(r);
    QRectF rect = RectLtrb(r);
    if (!r.Ok())
        return false;
    (canvas_.*draw)(rect, start, end);
    return true;
}

bool TWmfPlayer::Bitmap(TMetafileReader& r, std::uint16_t function, std::size_t words) {
    std::uint32_t rop = kSrcCopy;
    int usage = 0;
    int srcW = -1, srcH = -1, srcX = 0, srcY = 0;
    double dstW = 0, dstH = 0;
    QPointF dst;
    bool hasBitmap = words != std::size_t(function >> 8) + 3;
    switch (function) {
    case kStretchDib:
        rop = r.U32();
        usage = r.U16();
        srcH = r.I16();
        srcW = r.I16();
        srcY = r.I16();
        srcX = r.I16();
        dstH = r.I16();
        dstW = r.I16();
        dst = PointYx(r);
        hasBitmap = true;
        break;
    case kDibStretchBlt:
        rop = r.U32();
        srcH = r.I16();
        srcW = r.I16();
        srcY = r.I16();
        srcX = r.I16();
        if (!hasBitmap)
            r.I16();
        dstH = r.I16();
        dstW = r.I16();
        dst = PointYx(r);
        break;
    case kDibBitBlt:
        rop = r.U32();
        srcY = r.I16();
        srcX = r.I16();
        if (!hasBitmap)
            r.I16();
        dstH = r.I16();
        dstW = r.I16();
        dst = PointYx(r);
        srcW = int(dstW);
        srcH = int(dstH);
        break;
    default: { // SetDIBitsToDevice
        usage = r.U16();
        r.U16(); // scan count
        r.U16(); // start scan
        srcY = r.I16();
        srcX = r.I16();
        dstH = r.I16();
        dstW = r.I16();
        dst = PointYx(r);
        srcW = int(dstW);
        srcH = int(dstH);
        hasBitmap = true;
        break;
    }
    }
    if (!r.Ok())
        return false;
    QRectF dest(dst, QSizeF(dstW, dstH));
    if (!hasBitmap) {
        canvas_.PatBlt(dest, rop);
        return true;
    }
    bool bottomUp = true;
    QImage image = ReadPackedDib(r, usage == 1, &bottomUp);
    if (image.isNull())
        return true;
    if (srcW < 0 || srcH < 0) {
        srcW = image.width();
        srcH = image.height();
    }
    QImage part = SourcePart(image, bottomUp, srcX, srcY, std::abs(srcW), std::abs(srcH));
    canvas_.StretchImage(dest, part, rop);
    return true;
}

} // namespace

std::optional<TWmfHeader> ReadWmfHeader(const std::vector<std::uint8_t>& bytes) {
    TMetafileReader r(bytes.data(), bytes.size());
    TWmfHeader header;
    if (r.U32() == kPlaceableKey) {
        header.placeable = true;
        r.U16(); // handle
        int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
        header.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                             QSize(std::abs(right - left), std::abs(bottom - top)));
        header.unitsPerInch = r.U16();
        if (header.unitsPerInch == 0)
            header.unitsPerInch = 1440;
        header.recordsOffset = kPlaceableSize;
    }
    r.Seek(header.recordsOffset);
    std::uint16_t type = r.U16();
    std::uint16_t headerWords = r.U16();
    std::uint16_t version = r.U16();
    r.U32(); // size in words
    header.objectCount = r.U16();
    r.U32(); // largest record
    r.U16();
    if (!r.Ok() || (type != 1 && type != 2) || headerWords != kHeaderSize / 2 ||
        (version != 0x0100 && version != 0x0300))
        return std::nullopt;
    header.recordsOffset += kHeaderSize;
    return header;
}

QRect WmfFrameFromRecords(const std::vector<std::uint8_t>& bytes, const TWmfHeader& header) {
    std::optional<QPoint> org, ext;
    ForEachRecord(bytes, header.recordsOffset, [&](const TRecord& rec) {
        TMetafileReader r(rec.params, rec.paramBytes);
        if (rec.function == kSetWindowOrg && !org) {
            QPointF p = PointYx(r);
            if (r.Ok())
                org = p.toPoint();
        } else if (rec.function == kSetWindowExt && !ext) {
            QPointF p = PointYx(r);
            if (r.Ok() && p.x() != 0 && p.y() != 0)
                ext = p.toPoint();
        }
        return !(org && ext);
    });
    if (ext) {
        QPoint o = org.value_or(QPoint(0, 0));
        return QRect(QPoint(std::min(o.x(), o.x() + ext->x()), std::min(o.y(), o.y() + ext->y())),
                     QSize(std::abs(ext->x()), std::abs(ext->y())));
    }
    // No window: measure what the records draw with one logical unit a device unit.
    TMetafileCanvas measure(nullptr, QTransform(), QRect(0, 0, 1, 1),
                            QPointF(96 / 25.4, 96 / 25.4));
    PlayWmf(bytes, header, measure);
    return measure.Bounds().toAlignedRect();
}

void PlayWmf(const std::vector<std::uint8_t>& bytes, const TWmfHeader& header,
             TMetafileCanvas& canvas) {
    TWmfPlayer player(canvas, header.objectCount);
    ForEachRecord(bytes, header.recordsOffset,
                  [&](const TRecord& rec) { return player.Play(rec); });
}
