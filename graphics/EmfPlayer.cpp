/*
 * Checks the header of an enhanced metafile and replays its records in file order on a
 * TMetafileCanvas. ReadEmfHeader yields the frame, the device sizes and the handle count; PlayEmf
 * takes that result, cuts the bytes into records by their size fields and passes them to one
 * TEmfPlayer. The player turns a record's fields into canvas calls or changes of the canvas's
 * state, and keeps created pens, brushes and fonts in a table from which later records select by
 * index, so order matters. A record too short for its fields ends the replay, while an unknown
 * type or an undecodable bitmap is passed over.
 */
#include "graphics/EmfPlayer.h"

#include "graphics/MetafileDib.h"
#include "graphics/MetafileFields.h"
#include "graphics/MetafileObjects.h"
#include "graphics/MetafileReader.h"

#include <algorithm>
#include <cmath>

using namespace mf;

namespace {

// Compared with a little-endian 32-bit read, so the lowest byte, 0x20, is the one that comes first
// in the file.
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
// The fields that ReadEmfHeader reads, from the record type to the size in millimetres, end
// exactly at byte 88.
constexpr std::size_t kMinHeaderSize = 88;
constexpr std::size_t kMaxHandles = 65536;
// This bit in a SelectObject index marks a stock object; the remaining bits are then its number
// and not a slot of the object table.
constexpr std::uint32_t kStockObject = 0x80000000;

// The numbers are those stored in the file. Poly relies on 85 to 89 following the same order as 2
// to 6, and both Poly and PolyPoly tell 32-bit from 16-bit coordinates by comparing numbers, so
// the values must stay as they are.
enum : std::uint32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetPixelV = 15,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetRop2 = 20,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kOffsetClipRgn = 26,
    kMoveToEx = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDc = 33,
    kRestoreDc = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kAngleArc = 41,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kCreatePalette = 49,
    kLineTo = 54,
    kArcTo = 55,
    kSetArcDirection = 57,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kFlattenPath = 65,
    kWidenPath = 66,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kFillRgn = 71,
    kFrameRgn = 72,
    kPaintRgn = 74,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kSetDiBitsToDevice = 80,
    kStretchDiBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
    kAlphaBlend = 114,
};

// The four reads are declarators of one declaration because those run from left to right; as
// arguments of a call their order would be unspecified and the fields could be swapped. The
// corners are kept as stored, so width or height may be negative.
QRectF ReadRect(TMetafileReader& r) {
    double left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Reads x into a variable before y for the same reason: the order of two reads within one argument
// list is not fixed.
QPointF ReadPoint(TMetafileReader& r) {
    double x = r.I32();
    double y = r.I32();
    return QPointF(x, y);
}

QTransform ReadXform(TMetafileReader& r) {
    double m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

// Region data: a header of 32 bytes, then rectangles in device units.
std::optional<QRegion> ReadRegionData(TMetafileReader& r, std::size_t size) {
    // `size` comes from the record, so it has to cover the 32-byte header and fit in what is left
    // before anything is read.
    if (size < 32 || size > r.Remaining())
        return std::nullopt;
    std::size_t start = r.Position();
    r.U32();
    r.U32();
    std::size_t count = r.U32();
    r.U32();
    r.Skip(16);
    // Dividing avoids the overflow that count * 16 could have. With size 64 there is room for (64
    // - 32) / 16 = 2 rectangles, and a count of 3 is refused.
    if (count > (size - 32) / 16)
        return std::nullopt;
    QRegion region;
    for (std::size_t i = 0; i < count; ++i) {
        // Swapped corners are put in order first, then empty rectangles are dropped. The right and
        // bottom edges are exclusive in the file but inclusive in a QRect built from two points,
        // hence the - 1: left 0 and right 10 become columns 0 to 9.
        QRectF rect = ReadRect(r).normalized();
        if (rect.width() > 0 && rect.height() > 0)
            region += QRect(QPoint(int(rect.left()), int(rect.top())),
                            QPoint(int(rect.right()) - 1, int(rect.bottom()) - 1));
    }
    // Moves to the end of the block as given by its size, even when the rectangles fill less of
    // it.
    r.Seek(start + size);
    return region;
}

// Holds what outlives a single record: the canvas, by reference, so it must live as long as the
// player, and the table of created objects. One instance has to play the whole file, or selections
// would not find earlier objects.
class TEmfPlayer {
public:
    // The table gets at least one slot even when the header states 0 handles, and no more than
    // kMaxHandles.
    TEmfPlayer(TMetafileCanvas& canvas, std::size_t handles)
        : canvas_(canvas), objects_(std::clamp<std::size_t>(handles, 1, kMaxHandles)) {}

    // Expects `r` to span the whole record and to stand just behind its type and size. False tells
    // PlayEmf to stop.
    bool Play(std::uint32_t type, TMetafileReader& r);

private:
    QImage Dib(TMetafileReader& r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
               std::uint32_t cbBits, int usage, bool* bottomUp, bool alpha = false) const;
    // Records of a point (drawn only when the record holds it), of a rectangle, and of a
    // rectangle with a start and an end point.
    void PointRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QPointF));
    bool RectRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF));
    bool ArcRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF, QPointF, QPointF));
    bool Poly(std::uint32_t type, TMetafileReader& r);
    bool PolyPoly(std::uint32_t type, TMetafileReader& r);
    bool Text(std::uint32_t type, TMetafileReader& r);
    bool Blit(std::uint32_t type, TMetafileReader& r);
    void SelectStock(std::uint32_t index);

    TMetafileCanvas& canvas_;
    TObjectTable objects_;
};

// Offsets count from the start of the record, which is where r.Data() points. Each length is
// compared with what remains behind its offset, after the offset itself was checked, so the
// subtraction cannot wrap: in a record of 100 bytes, offset 80 with length 40 fails because 40 >
// 20. A failed check gives a null image, which callers must expect. Usage 1 means that the colour
// table holds palette indices.
QImage TEmfPlayer::Dib(TMetafileReader& r, std::uint32_t offBmi, std::uint32_t cbBmi,
                       std::uint32_t offBits, std::uint32_t cbBits, int usage, bool* bottomUp,
                       bool alpha) const {
    std::size_t size = r.Size();
    if (cbBmi == 0 || offBmi > size || cbBmi > size - offBmi || offBits > size ||
        cbBits > size - offBits)
        return {};
    return DecodeMetafileDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, usage == 1,
                             bottomUp, alpha);
}

// Replaces the current brush, pen or font as a whole, so nothing of the previous object, such as a
// pattern, remains. A number without a branch here leaves the state untouched.
void TEmfPlayer::SelectStock(std::uint32_t index) {
    TDcState& s = canvas_.State();
    static const int kGreys[] = {255, 192, 128, 64, 0};
    if (index <= 4) {
        s.brush = TBrush{};
        s.brush.color = QColor(kGreys[index], kGreys[index], kGreys[index]);
    } else if (index == 5) {
        s.brush = TBrush{};
        s.brush.style = kBsNull;
    } else if (index == 6 || index == 7) {
        s.pen = TPen{};
        s.pen.color = index == 6 ? Qt::white : Qt::black;
    } else if (index == 8) {
        s.pen = TPen{};
        s.pen.style = kPsNull;
    } else if (index >= 10 && index <= 17) {
        s.font = TFont{};
    } else if (index == 18) {
        s.brush = TBrush{};
    } else if (index == 19) {
        s.pen = TPen{};
    }
}

// Cases that break share the final r.Ok(), so a short record gives false there; cases that return
// have made that check in their helper. Several cases check Ok themselves first, so that half-read
// values don't reach the canvas or the object table.
bool TEmfPlayer::Play(std::uint32_t type, TMetafileReader& r) {
    TDcState& s = canvas_.State();
    switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
        return Poly(type, r);
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16:
        return PolyPoly(type, r);
    case kSetWindowExtEx:
        canvas_.SetWindowExt(ReadPoint(r));
        break;
    case kSetWindowOrgEx:
        canvas_.SetWindowOrg(ReadPoint(r));
        break;
    case kSetViewportExtEx:
        canvas_.SetViewportExt(ReadPoint(r));
        break;
    case kSetViewportOrgEx:
        canvas_.SetViewportOrg(ReadPoint(r));
        break;
    case kScaleViewportExtEx:
    case kScaleWindowExtEx: {
        double xNum = r.I32(), xDen = r.I32(), yNum = r.I32(), yDen = r.I32();
        if (!r.Ok())
            return false;
        if (type == kScaleWindowExtEx)
            canvas_.ScaleWindowExt(xNum, xDen, yNum, yDen);
        else
            canvas_.ScaleViewportExt(xNum, xDen, yNum, yDen);
        break;
    }
    case kSetPixelV: {
        QPointF p = ReadPoint(r);
        QColor c = ColorRef(r.U32());
        if (r.Ok())
            canvas_.SetPixel(p, c);
        break;
    }
    case kSetMapMode:
        canvas_.SetMapMode(int(r.U32()));
        break;
    case kSetBkMode:
        s.bkMode = int(r.U32());
        break;
    case kSetPolyFillMode:
        // Any value other than winding counts as alternate.
        s.fillMode = r.U32() == kWinding ? kWinding : kAlternate;
        break;
    case kSetRop2:
        s.rop2 = int(r.U32());
        break;
    case kSetTextAlign:
        s.textAlign = int(r.U32());
        break;
    case kSetTextColor:
        s.textColor = ColorRef(r.U32());
        break;
    case kSetBkColor:
        s.bkColor = ColorRef(r.U32());
        break;
    // PointRecord returns nothing: when the point is incomplete it skips the call, and the r.Ok()
    // at the end of Play reports the failure.
    case kOffsetClipRgn:
        PointRecord(r, &TMetafileCanvas::OffsetClip);
        break;
    case kMoveToEx:
        PointRecord(r, &TMetafileCanvas::MoveTo);
        break;
    case kLineTo:
        PointRecord(r, &TMetafileCanvas::LineTo);
        break;
    case kExcludeClipRect:
        return RectRecord(r, &TMetafileCanvas::ExcludeClipRect);
    case kIntersectClipRect:
        return RectRecord(r, &TMetafileCanvas::IntersectClipRect);
    case kSaveDc:
        canvas_.Save();
        break;
    case kRestoreDc:
        canvas_.Restore(r.I32());
        break;
    case kSetWorldTransform: {
        QTransform t = ReadXform(r);
        if (r.Ok())
            canvas_.SetWorld(t);
        break;
    }
    case kModifyWorldTransform: {
        QTransform t = ReadXform(r);
        std::uint32_t mode = r.U32();
        if (!r.Ok())
            return false;
        // In Qt's product the left factor is applied first, so mode 2 puts the new transform
        // before the current one and mode 3 after it. With a world that doubles and a t that
        // shifts by 10, x = 0 goes to 20 in mode 2 and to 10 in mode 3. Other modes change
        // nothing.
        if (mode == 1)
            canvas_.SetWorld(QTransform());
        else if (mode == 2)
            canvas_.SetWorld(t * s.world);
        else if (mode == 3)
            canvas_.SetWorld(s.world * t);
        else if (mode == 4)
            canvas_.SetWorld(t);
        break;
    }
    case kSelectObject: {
        std::uint32_t index = r.U32();
        // 0x80000007, for example, selects stock object 7, the black pen. For a table index
        // without an object the current selection stays.
        if (index & kStockObject)
            SelectStock(index & ~kStockObject);
        else if (const TObject* o = objects_.Get(index))
            SelectInto(canvas_, *o);
        break;
    }
    case kDeleteObject:
        objects_.Remove(r.U32());
        break;
    case kCreatePen: {
        std::uint32_t index = r.U32();
        std::uint32_t style = r.U32();
        double width = std::abs(r.I32());
        // The pen width is stored as a point; its y is read just to get to the colour.
        r.I32();
        QColor color = ColorRef(r.U32());
        objects_.Put(index, LogicalPen(style, width, color));
        break;
    }
    case kExtCreatePen: {
        std::uint32_t index = r.U32();
        r.Skip(16); // the pattern bitmap of a pattern pen: drawn with the pen's colour
        std::uint32_t style = r.U32();
        double width = r.U32();
        std::uint32_t brushStyle = r.U32();
        TPen pen = LogicalPen(style, width, ColorRef(r.U32()));
        // A cosmetic pen (pen type bits 0) is one pixel wide whatever its width.
        if ((style & 0x000F0000) == 0)
            pen.cosmetic = true;
        // A pen with a null brush draws nothing, so it becomes a null pen whatever its line style.
        if (brushStyle == kBsNull)
            pen.style = kPsNull;
        if (!r.Ok())
            return false;
        objects_.Put(index, pen);
        break;
    }
    case kCreateBrushIndirect: {
        std::uint32_t index = r.U32();
        int style = int(r.U32());
        QColor color = ColorRef(r.U32());
        int hatch = int(r.U32());
        objects_.Put(index, LogicalBrush(style, color, hatch));
        break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
        std::uint32_t index = r.U32();
        int usage = int(r.U32());
        std::uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        QImage pattern = Dib(r, offBmi, cbBmi, offBits, cbBits, usage, nullptr);
        // A null pattern has no pixels to recolour, but is still passed to PatternBrush, so the
        // index receives an object.
        if (type == kCreateMonoBrush && !pattern.isNull()) {
            // A monochrome brush draws its set bits in the text colour, the rest in the
            // background colour.
            for (int y = 0; y < pattern.height(); ++y) {
                // The cast needs 32 bits per pixel. The colours are written into the pixels here,
                // so the text and background colours must be set before this record; dark pixels,
                // with a grey below 128, take the text colour.
                auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
                for (int x = 0; x < pattern.width(); ++x)
                    line[x] = qGray(line[x]) < 128 ? s.textColor.rgb() : s.bkColor.rgb();
            }
        }
        objects_.Put(index, PatternBrush(pattern));
        break;
    }
    case kExtCreateFontIndirectW: {
        std::uint32_t index = r.U32();
        TFont font = ReadFontFields(r, true);
        // The face name ends at a zero, after 32 UTF-16 units or at the end of the record. Asking
        // Has(2) first lets a name cut off by the record's end pass without a failed read.
        for (int i = 0; i < 32 && r.Has(2); ++i) {
            char16_t c = r.U16();
            if (c == 0)
                break;
            font.face.append(QChar(c));
        }
        // Checked before Put, so a font with missing fields doesn't take the slot.
        if (!r.Ok())
            return false;
        objects_.Put(index, font);
        break;
    }
    // Palettes aren't used for drawing, but a placeholder occupies the index so that it counts as
    // an object like the others.
    case kCreatePalette:
        objects_.Put(r.U32(), TPlaceholder{});
        break;
    case kAngleArc: {
        QPointF center = ReadPoint(r);
        double radius = r.U32();
        double start = r.F32(), sweep = r.F32();
        if (!r.Ok())
            return false;
        canvas_.AngleArc(center, radius, start, sweep);
        break;
    }
    case kEllipse:
        return RectRecord(r, &TMetafileCanvas::Ellipse);
    case kRectangle:
        return RectRecord(r, &TMetafileCanvas::Rectangle);
    case kRoundRect: {
        QRectF rect = ReadRect(r);
        double w = r.I32(), h = r.I32();
        if (!r.Ok())
            return false;
        canvas_.RoundRect(rect, QSizeF(w, h));
        break;
    }
    case kArc:
        return ArcRecord(r, &TMetafileCanvas::Arc);
    case kChord:
        return ArcRecord(r, &TMetafileCanvas::Chord);
    case kPie:
        return ArcRecord(r, &TMetafileCanvas::Pie);
    case kArcTo:
        return ArcRecord(r, &TMetafileCanvas::ArcTo);
    case kSetArcDirection:
        // 2 is the clockwise value of the arc direction; anything else means counterclockwise.
        s.clockwiseArcs = r.U32() == 2;
        break;
    case kBeginPath:
        canvas_.BeginPath();
        break;
    case kEndPath:
        canvas_.EndPath();
        break;
    case kCloseFigure:
        canvas_.CloseFigure();
        break;
    case kFillPath:
        canvas_.FillPath();
        break;
    case kStrokeAndFillPath:
        canvas_.StrokeAndFillPath();
        break;
    case kStrokePath:
        canvas_.StrokePath();
        break;
    case kFlattenPath:
        canvas_.FlattenPath();
        break;
    case kWidenPath:
        canvas_.WidenPath();
        break;
    case kSelectClipPath:
        canvas_.SelectClipPath(int(r.U32()));
        break;
    case kAbortPath:
        canvas_.AbortPath();
        break;
    case kExtSelectClipRgn: {
        std::uint32_t size = r.U32();
        int mode = int(r.U32());
        if (!r.Ok())
            return false;
        // Size 0 means that the record carries no region, which the canvas is told by nullopt
        // together with the mode. This differs from a region that can't be read, where the clip is
        // left as it was.
        if (size == 0) {
            canvas_.SelectClipRegion(std::nullopt, mode, false);
            break;
        }
        std::optional<QRegion> region = ReadRegionData(r, size);
        if (region)
            canvas_.SelectClipRegion(region, mode, false);
        break;
    }
    case kFillRgn:
    case kFrameRgn:
    case kPaintRgn: {
        r.Skip(16);
        std::uint32_t size = r.U32();
        // PaintRgn uses the current brush; FillRgn and FrameRgn name one by index in the next
        // field, which must be read before the region. An index with no object, or with one that
        // isn't a brush, gives null and nothing is drawn.
        const TBrush* brush = &s.brush;
        if (type != kPaintRgn) {
            const TObject* o = objects_.Get(r.U32());
            brush = o ? std::get_if<TBrush>(o) : nullptr;
        }
        // Steps over the frame's width and height; the frame is drawn one device pixel wide.
        if (type == kFrameRgn)
            r.Skip(8);
        std::optional<QRegion> region = ReadRegionData(r, size);
        if (region && brush) {
            if (type == kFrameRgn) {
                // Shrinking by one pixel on each side and subtracting leaves the border: a 10 × 10
                // rectangle loses its inner 8 × 8, so 36 pixels are filled. A rectangle at most 2
                // pixels wide or high has no inner part and is filled whole.
                QRegion inner;
                for (const QRect& rect : *region)
                    inner += rect.adjusted(1, 1, -1, -1);
                canvas_.FillDeviceRegion(*region - inner, *brush);
            } else {
                canvas_.FillDeviceRegion(*region, *brush);
            }
        }
        break;
    }
    case kBitBlt:
    case kStretchBlt:
    case kSetDiBitsToDevice:
    case kStretchDiBits:
    case kAlphaBlend:
        return Blit(type, r);
    case kExtTextOutA:
    case kExtTextOutW:
        return Text(type, r);
    // Types without a case are ignored; as nothing was read from them, playback goes on.
    default:
        break;
    }
    return r.Ok();
}

void TEmfPlayer::PointRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QPointF)) {
    QPointF p = ReadPoint(r);
    if (r.Ok())
        (canvas_.*draw)(p);
}

bool TEmfPlayer::RectRecord(TMetafileReader& r, void (TMetafileCanvas::*draw)(QRectF)) {
    QRectF rect = ReadRect(r);
    if (!r.Ok())
        return false;
    (canvas_.*draw)(rect);
    return true;
}

bool TEmfPlayer::ArcRecord(TMetafileReader& r,
                           void (TMetafileCanvas::*draw)(QRectF, QPointF, QPointF)) {
    QRectF rect = ReadRect(r);
    // Start and end are read in this order because declarators are evaluated from left to right.
    QPointF start = ReadPoint(r), end = ReadPoint(r);
    if (!r.Ok())
        return false;
    (canvas_.*draw)(rect, start, end);
    return true;
}

bool TEmfPlayer::Poly(std::uint32_t type, TMetafileReader& r) {
    r.Skip(16);
    std::size_t count = r.U32();
    // The 32-bit forms that Play sends here are numbered below kPolyBezier16 and the 16-bit forms
    // start at it.
    bool wide = type < kPolyBezier16;
    QPolygonF points;
    if (!r.Ok() || !ReadPoints(r, count, wide, points))
        return false;
    // Maps a 16-bit type to its 32-bit twin so that one switch serves both: kPolyline16 is 87, and
    // 87 - 85 + 2 = 4, which is kPolyline. The default is left with the PolylineTo pair.
    switch (wide ? type : type - kPolyBezier16 + kPolyBezier) {
    case kPolyBezier:
        canvas_.PolyBezier(points);
        break;
    case kPolygon:
        canvas_.Polygon(points);
        break;
    case kPolyline:
        canvas_.Polyline(points);
        break;
    case kPolyBezierTo:
        canvas_.PolyBezierTo(points);
        break;
    default:
        canvas_.PolylineTo(points);
        break;
    }
    return true;
}

// The record lists the number of shapes, the total of points, one count per shape and then all the
// points in one run, so the counts must be read completely before the first point.
bool TEmfPlayer::PolyPoly(std::uint32_t type, TMetafileReader& r) {
    r.Skip(16);
    std::size_t polys = r.U32();
    std::size_t total = r.U32();
    bool wide = type < kPolyPolyline16;
    // Every count takes 4 bytes, so this bounds the vector by the record's real length before
    // memory is allocated for it.
    if (!r.Ok() || polys > r.Remaining() / 4)
        return false;
    std::vector<std::size_t> counts(polys);
    std::size_t sum = 0;
    for (auto& c : counts) {
        c = r.U32();
        // Comparing with the rest keeps sum <= total, so total - sum cannot wrap. With a total of
        // 10, counts 4 and 6 pass, while 4 and 7 fail because 7 > 6. A sum below the total is
        // accepted.
        if (c > total - sum)
            return false;
        sum += c;
    }
    // A point takes 8 bytes in the 32-bit form and 4 in the 16-bit form.
    if (total > r.Remaining() / (wide ? 8 : 4))
        return false;
    std::vector<QPolygonF> shapes(polys);
    for (std::size_t i = 0; i < polys; ++i) {
        if (!ReadPoints(r, counts[i], wide, shapes[i]))
            return false;
    }
    if (type == kPolyPolygon || type == kPolyPolygon16)
        canvas_.PolyPolygon(shapes);
    else
        canvas_.PolyPolyline(shapes);
    return true;
}

bool TEmfPlayer::Text(std::uint32_t type, TMetafileReader& r) {
    r.Skip(16); // bounds
    r.U32();    // graphics mode
    r.F32();
    r.F32();
    QPointF reference = ReadPoint(r);
    std::size_t chars = r.U32();
    std::size_t offString = r.U32();
    int options = int(r.U32());
    QRectF rect = ReadRect(r);
    std::size_t offDx = r.U32();
    if (!r.Ok())
        return false;
    std::size_t size = r.Size();
    std::size_t charSize = type == kExtTextOutW ? 2 : 1;
    // offString counts from the start of the record. The division rounds down, so a string that
    // would end in half a UTF-16 unit is refused.
    if (offString > size || chars > (size - offString) / charSize)
        return false;
    QString text;
    const std::uint8_t* p = r.Data() + offString;
    if (type == kExtTextOutW) {
        // Units are put together from bytes because offString need not be aligned for 16-bit
        // access.
        for (std::size_t i = 0; i < chars; ++i)
            text.append(QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8))));
    } else {
        // The bytes are decoded by the character set of the font selected at this moment, so the
        // font's selection has to come earlier in the file.
        text = DecodeAnsi(reinterpret_cast<const char*>(p), chars, canvas_.State().font.charSet);
    }
    std::vector<double> dx;
    std::size_t step = (options & 0x2000) ? 8 : 4; // ETO_PDY: pairs of x and y advances
    // The advances are optional: with offset 0, or when they don't fit in the record, dx stays
    // empty and the text is still drawn.
    if (offDx != 0 && offDx <= size && chars <= (size - offDx) / step) {
        // A second reader over just the advances leaves `r` where it is. For pairs, the y advance
        // is read and dropped to reach the next x.
        TMetafileReader d(r.Data() + offDx, chars * step);
        for (std::size_t i = 0; i < chars; ++i) {
            dx.push_back(d.I32());
            if (step == 8)
                d.I32();
        }
        if (type == kExtTextOutW && text.size() != qsizetype(dx.size()))
            dx.clear();
    }
    std::optional<QRectF> clip;
    // The rectangle is present in the record in any case but has a meaning only with one of these
    // options; otherwise the canvas gets none.
    if (options & (kEtoOpaque | kEtoClipped))
        clip = rect;
    canvas_.Text(reference, text, dx, options, clip);
    return true;
}

bool TEmfPlayer::Blit(std::uint32_t type, TMetafileReader& r) {
    r.Skip(16); // bounds
    double xDest = r.I32(), yDest = r.I32();
    double cxDest = 0, cyDest = 0;
    int xSrc = 0, ySrc = 0, cxSrc = -1, cySrc = -1, usage = 0;
    std::uint32_t rop = kSrcCopy, offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
    bool alpha = false;
    int constantAlpha = 255;
    // The two groups of records store the same things in a different order. These two give the
    // source rectangle first, and StretchDiBits has its destination size at the very end.
    if (type == kStretchDiBits || type == kSetDiBitsToDevice) {
        xSrc = r.I32();
        ySrc = r.I32();
        cxSrc = r.I32();
        cySrc = r.I32();
        offBmi = r.U32();
        cbBmi = r.U32();
        offBits = r.U32();
        cbBits = r.U32();
        usage = int(r.U32());
        if (type == kStretchDiBits) {
            rop = r.U32();
            cxDest = r.I32();
            cyDest = r.I32();
        } else {
            // SetDiBitsToDevice has no destination size, as it copies one to one.
            cxDest = cxSrc;
            cyDest = cySrc;
        }
    } else {
        cxDest = r.I32();
        cyDest = r.I32();
        rop = r.U32();
        xSrc = r.I32();
        ySrc = r.I32();
        r.Skip(24); // source transform
        r.U32();    // source background colour
        usage = int(r.U32());
        offBmi = r.U32();
        cbBmi = r.U32();
        offBits = r.U32();
        cbBits = r.U32();
        // StretchBlt and AlphaBlend carry the source size behind the bitmap's offsets; BitBlt has
        // none and takes that of the destination.
        if (type == kStretchBlt || type == kAlphaBlend) {
            cxSrc = r.I32();
            cySrc = r.I32();
        } else {
            cxSrc = int(cxDest);
            cySrc = int(cyDest);
        }
        if (type == kAlphaBlend) {
            // The raster operation field holds the blend function here.
            constantAlpha = int((rop >> 16) & 0xFF);
            // A field of 0x01800000 gives a constant alpha of 0x80 = 128 and, from the lowest bit
            // of the top byte, per-pixel alpha. `rop` is then reset, since its bits were no raster
            // operation.
            alpha = (rop >> 24) & 1;
            rop = kSrcCopy;
        }
    }
    if (!r.Ok())
        return false;
    QRectF dest(xDest, yDest, cxDest, cyDest);
    // Without a bitmap there is no source, so the rectangle is filled by the raster operation
    // alone.
    if (cbBmi == 0) {
        canvas_.PatBlt(dest, rop);
        return true;
    }
    bool bottomUp = true;
    QImage image = Dib(r, offBmi, cbBmi, offBits, cbBits, usage, &bottomUp, alpha);
    // A bitmap that can't be decoded costs just this record: true lets the replay go on.
    if (image.isNull())
        return true;
    // BitBlt, StretchBlt and AlphaBlend count source rows from the top of the bitmap as it
    // is shown.
    bool rowsFromBottom = bottomUp && type != kBitBlt && type != kStretchBlt && type != kAlphaBlend;
    // The source size is passed without its sign, while `dest` keeps the signs of its own width
    // and height.
    QImage source = SourcePart(image, rowsFromBottom, xSrc, ySrc, std::abs(cxSrc), std::abs(cySrc));
    if (source.isNull())
        return true;
    // Applies the constant alpha by painting the source at reduced opacity onto a transparent
    // image, about half for 128. The fill is needed because a new QImage starts with undefined
    // pixels, and the painter ends before its image is used further.
    if (constantAlpha < 255) {
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage faded(source.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(constantAlpha / 255.0);
        p.drawImage(0, 0, source);
        p.end();
        source = faded;
    }
    canvas_.StretchImage(dest, source, rop);
    return true;
}

} // namespace

// Returns nullopt unless the first record is a header of at least 88 bytes that lies within the
// file and carries the signature. The fields are taken in file order, so the reads whose values
// are dropped must stay.
std::optional<TEmfHeader> ReadEmfHeader(const std::vector<std::uint8_t>& bytes) {
    TMetafileReader r(bytes.data(), bytes.size());
    std::uint32_t type = r.U32();
    std::uint32_t size = r.U32();
    if (!r.Ok() || type != kHeader || size < kMinHeaderSize || size > bytes.size())
        return std::nullopt;
    r.Skip(16); // bounds
    TEmfHeader header;
    {
        int left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
        // A QRect built from two points includes both, so its width() is right - left + 1: edges 0
        // and 1000 give 1001.
        header.frame = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    if (r.U32() != kSignature)
        return std::nullopt;
    r.U32(); // version
    r.U32(); // total size
    r.U32(); // record count
    header.handles = r.U16();
    r.U16();
    r.U32(); // description length
    r.U32(); // description offset
    r.U32(); // palette entries
    int cx = r.I32(), cy = r.I32();
    int mx = r.I32(), my = r.I32();
    if (!r.Ok())
        return std::nullopt;
    header.device = QSize(cx, cy);
    header.millimeters = QSize(mx, my);
    return header;
}

// Takes just the handle count from `header`. It returns nothing, so a caller can't tell an early
// stop from a complete replay.
void PlayEmf(const std::vector<std::uint8_t>& bytes, const TEmfHeader& header,
             TMetafileCanvas& canvas) {
    TEmfPlayer player(canvas, header.handles);
    std::size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        TMetafileReader head(bytes.data() + pos, 8);
        std::uint32_t type = head.U32();
        std::uint32_t size = head.U32();
        // A size below 8 couldn't even cover the type and size fields, and 0 would keep the loop
        // at the same place for ever. The upper limit keeps `pos` within the file when the size is
        // added.
        if (size < 8 || size > bytes.size() - pos)
            return;
        if (type == kEof)
            return;
        // The reader spans the record from its type field on, because the offsets in text and
        // bitmap records count from there; Skip then moves to the first field after the size.
        TMetafileReader r(bytes.data() + pos, size);
        r.Skip(8);
        if (type != kHeader && !player.Play(type, r))
            return;
        pos += size;
    }
}
