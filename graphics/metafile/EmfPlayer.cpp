#include "graphics/metafile/EmfPlayer.h"

#include "graphics/metafile/MetafileDib.h"
#include "graphics/metafile/MetafilePlayer.h"
#include "graphics/metafile/MetafileRecordTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly {

using namespace mf;

namespace {

constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::size_t kMinHeaderSize = 88;
constexpr std::size_t kMaxHandles = 65536;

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

// An object index with this bit set names a stock object.
constexpr std::uint32_t kStockObjectFlag = 0x80000000;

// The stock objects, by the names the format gives them; 9 names none.
enum StockObject : std::uint32_t {
    kWhiteBrush = kStockObjectFlag | 0,
    kLtGrayBrush = kStockObjectFlag | 1,
    kGrayBrush = kStockObjectFlag | 2,
    kDkGrayBrush = kStockObjectFlag | 3,
    kBlackBrush = kStockObjectFlag | 4,
    kNullBrush = kStockObjectFlag | 5,
    kWhitePen = kStockObjectFlag | 6,
    kBlackPen = kStockObjectFlag | 7,
    kNullPen = kStockObjectFlag | 8,
    kOemFixedFont = kStockObjectFlag | 10,
    kAnsiFixedFont = kStockObjectFlag | 11,
    kAnsiVarFont = kStockObjectFlag | 12,
    kSystemFont = kStockObjectFlag | 13,
    kDeviceDefaultFont = kStockObjectFlag | 14,
    kDefaultPalette = kStockObjectFlag | 15,
    kSystemFixedFont = kStockObjectFlag | 16,
    kDefaultGuiFont = kStockObjectFlag | 17,
    kDcBrush = kStockObjectFlag | 18,
    kDcPen = kStockObjectFlag | 19,
};

// What selecting a stock object does to the state: one brush, pen or font replaced.
template <int Grey> void SelectGreyBrush(DcState& s) {
    s.brush = TBrush{};
    s.brush.color = QColor(Grey, Grey, Grey);
}
void SelectNullBrush(DcState& s) {
    s.brush = TBrush{};
    s.brush.style = kBsNull;
}
template <Qt::GlobalColor Colour> void SelectSolidPen(DcState& s) {
    s.pen = TPen{};
    s.pen.color = Colour;
}
void SelectNullPen(DcState& s) {
    s.pen = TPen{};
    s.pen.style = kPsNull;
}
void SelectDefaultBrush(DcState& s) {
    s.brush = TBrush{};
}
void SelectDefaultPen(DcState& s) {
    s.pen = TPen{};
}
void SelectDefaultFont(DcState& s) {
    s.font = TFont{};
}

struct StockRow {
    std::uint32_t object;
    void (*select)(DcState& s);
};

constexpr StockRow kStockObjects[] = {
    {kWhiteBrush, SelectGreyBrush<255>},
    {kLtGrayBrush, SelectGreyBrush<192>},
    {kGrayBrush, SelectGreyBrush<128>},
    {kDkGrayBrush, SelectGreyBrush<64>},
    {kBlackBrush, SelectGreyBrush<0>},
    {kNullBrush, SelectNullBrush},
    {kWhitePen, SelectSolidPen<Qt::white>},
    {kBlackPen, SelectSolidPen<Qt::black>},
    {kNullPen, SelectNullPen},
    {kOemFixedFont, SelectDefaultFont},
    {kAnsiFixedFont, SelectDefaultFont},
    {kAnsiVarFont, SelectDefaultFont},
    {kSystemFont, SelectDefaultFont},
    {kDeviceDefaultFont, SelectDefaultFont},
    {kDefaultPalette, SelectDefaultFont}, // among the fonts, and taken as one of them
    {kSystemFixedFont, SelectDefaultFont},
    {kDefaultGuiFont, SelectDefaultFont},
    {kDcBrush, SelectDefaultBrush},
    {kDcPen, SelectDefaultPen},
};

QTransform ReadXform(MetafileReader& r) {
    double m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

// Region data: a header of 32 bytes, then rectangles in device units, cut to kRegionLimit.
std::optional<QRegion> ReadRegionData(MetafileReader& r, std::size_t size) {
    if (size < 32 || size > r.Remaining())
        return std::nullopt;
    std::size_t start = r.Position();
    r.U32();
    r.U32();
    std::size_t count = r.U32();
    r.U32();
    r.Skip(16);
    if (count > (size - 32) / 16)
        return std::nullopt;
    const QRectF limit(-kRegionLimit, -kRegionLimit, 2.0 * kRegionLimit, 2.0 * kRegionLimit);
    QRegion region;
    for (std::size_t i = 0; i < count; ++i) {
        QRectF rect = ReadRect(r, kEmfParams).normalized() & limit;
        if (rect.width() > 0 && rect.height() > 0)
            region += QRect(QPoint(int(rect.left()), int(rect.top())),
                            QPoint(int(rect.right()) - 1, int(rect.bottom()) - 1));
    }
    r.Seek(start + size);
    return region;
}

// Where a record keeps a bitmap: offsets (from the record's start) and sizes of its header and
// colour table, and of its bits.
struct DibPlace {
    std::uint32_t offBmi = 0;
    std::uint32_t cbBmi = 0;
    std::uint32_t offBits = 0;
    std::uint32_t cbBits = 0;
};

DibPlace ReadDibPlace(MetafileReader& r) {
    DibPlace place;
    place.offBmi = r.U32();
    place.cbBmi = r.U32();
    place.offBits = r.U32();
    place.cbBits = r.U32();
    return place;
}

// The bitmap a record keeps at `place`; a null image when it does not fit in the record.
QImage ReadDib(const MetafileReader& r, const DibPlace& place, int usage, bool* bottomUp,
               bool alpha = false) {
    std::size_t size = r.Size();
    if (place.cbBmi == 0 || place.offBmi > size || place.cbBmi > size - place.offBmi ||
        place.offBits > size || place.cbBits > size - place.offBits)
        return {};
    return DecodeMetafileDib(r.Data() + place.offBmi, place.cbBmi, r.Data() + place.offBits,
                             place.cbBits, usage == 1, bottomUp, alpha);
}

// What a bitmap record asks for: where it draws, which part of which bitmap it takes (a source
// of no bitmap paints the destination by the raster operation alone), and how.
struct BlitParams {
    QRectF dest;
    std::uint32_t rop = kSrcCopy;
    int xSrc = 0;
    int ySrc = 0;
    int cxSrc = -1;
    int cySrc = -1;
    int usage = 0;
    DibPlace dib;
    bool rowsFromTop = false; // source rows count from the top of the bitmap as it is shown
    bool alpha = false;       // the bitmap's fourth byte is premultiplied alpha
    int constantAlpha = 255;
};

// BitBlt, StretchBlt and AlphaBlend: the destination, the raster operation, then the source
// with its bitmap. With `sourceSize` the record gives the source's size; without, the source
// is as large as the destination.
BlitParams ReadBltParams(MetafileReader& r, bool sourceSize) {
    BlitParams b;
    r.Skip(16); // bounds
    auto [x, y, width, height] = ReadParams<4>(r, kEmfParams);
    b.dest = QRectF(x, y, width, height);
    b.rop = r.U32();
    b.xSrc = r.I32();
    b.ySrc = r.I32();
    r.Skip(24); // source transform
    r.U32();    // source background colour
    b.usage = int(r.U32());
    b.dib = ReadDibPlace(r);
    b.cxSrc = sourceSize ? r.I32() : int(width);
    b.cySrc = sourceSize ? r.I32() : int(height);
    b.rowsFromTop = true;
    return b;
}

// SetDIBitsToDevice and StretchDIBits: the destination's corner, the source and its bitmap,
// then (with `stretch`) the raster operation and the destination's size; without, the
// destination is as large as the source.
BlitParams ReadDibBitsParams(MetafileReader& r, bool stretch) {
    BlitParams b;
    r.Skip(16); // bounds
    auto [x, y] = ReadParams<2>(r, kEmfParams);
    b.xSrc = r.I32();
    b.ySrc = r.I32();
    b.cxSrc = r.I32();
    b.cySrc = r.I32();
    b.dib = ReadDibPlace(r);
    b.usage = int(r.U32());
    double width = b.cxSrc, height = b.cySrc;
    if (stretch) {
        b.rop = r.U32();
        width = r.I32();
        height = r.I32();
    }
    b.dest = QRectF(x, y, width, height);
    return b;
}

// `image` with a constant opacity of `alpha` (of 255).
QImage Faded(const QImage& image, int alpha) {
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage faded(source.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(alpha / 255.0);
    p.drawImage(0, 0, source);
    p.end();
    return faded;
}

// The advances of `chars` characters at `offset`: x advances, or pairs of x and y advances
// with ETO_PDY. Empty when the record has none or does not hold them all.
std::vector<double> ReadAdvances(const MetafileReader& r, std::size_t offset, std::size_t chars,
                                 int options) {
    std::vector<double> dx;
    std::size_t size = r.Size();
    std::size_t step = (options & 0x2000) ? 8 : 4;
    if (offset == 0 || offset > size || chars > (size - offset) / step)
        return dx;
    MetafileReader d(r.Data() + offset, chars * step);
    for (std::size_t i = 0; i < chars; ++i) {
        dx.push_back(d.I32());
        if (step == 8)
            d.I32();
    }
    return dx;
}

class EmfPlayer : public RecordPlayer {
public:
    EmfPlayer(MetafileCanvas& canvas, std::size_t handles)
        : RecordPlayer(canvas, std::clamp<std::size_t>(handles, 1, kMaxHandles), kEmfParams) {}

    bool Play(std::uint32_t type, MetafileReader& r);

private:
    struct RecordHandlers; // the table of the records played, one row a record kind

    bool SetWorldTransform(MetafileReader& r);
    bool ModifyWorldTransform(MetafileReader& r);
    bool SetArcDirection(MetafileReader& r);

    template <FieldWidth Width, void (MetafileCanvas::*Draw)(const QPolygonF&)>
    bool Poly(MetafileReader& r);
    template <FieldWidth Width, void (MetafileCanvas::*Draw)(const std::vector<QPolygonF>&)>
    bool PolyPoly(MetafileReader& r);
    bool AngleArc(MetafileReader& r);
    bool ExtTextOutA(MetafileReader& r) { return Text(r, false); }
    bool ExtTextOutW(MetafileReader& r) { return Text(r, true); }
    bool Text(MetafileReader& r, bool wide);
    std::optional<QString> ReadString(const MetafileReader& r, std::size_t offset,
                                      std::size_t chars, bool wide);

    bool ExtSelectClipRgn(MetafileReader& r);
    bool FillRgn(MetafileReader& r);
    bool FrameRgn(MetafileReader& r);
    bool PaintRgn(MetafileReader& r);

    bool SelectObject(MetafileReader& r);
    // Selects the stock object `object` (kStockObjectFlag set); a number that names none
    // changes nothing.
    void SelectStock(std::uint32_t object);
    bool CreatePen(MetafileReader& r);
    bool ExtCreatePen(MetafileReader& r);
    bool CreateBrushIndirect(MetafileReader& r);
    bool CreateMonoBrush(MetafileReader& r);
    bool CreateDibPatternBrushPt(MetafileReader& r);
    bool ExtCreateFontIndirectW(MetafileReader& r);
    bool CreatePalette(MetafileReader& r);

    bool BitBlt(MetafileReader& r) { return Blit(r, ReadBltParams(r, false)); }
    bool StretchBlt(MetafileReader& r) { return Blit(r, ReadBltParams(r, true)); }
    bool AlphaBlend(MetafileReader& r);
    bool SetDiBitsToDevice(MetafileReader& r) { return Blit(r, ReadDibBitsParams(r, false)); }
    bool StretchDiBits(MetafileReader& r) { return Blit(r, ReadDibBitsParams(r, true)); }
    bool Blit(MetafileReader& r, const BlitParams& blit);
};

// ------------------------------------------------------------------------- mapping, state

bool EmfPlayer::SetWorldTransform(MetafileReader& r) {
    QTransform t = ReadXform(r);
    if (r.Ok())
        Canvas().SetWorld(t);
    return true;
}

bool EmfPlayer::ModifyWorldTransform(MetafileReader& r) {
    QTransform t = ReadXform(r);
    std::uint32_t mode = r.U32();
    if (!r.Ok())
        return false;
    if (mode == 1)
        Canvas().SetWorld(QTransform());
    else if (mode == 2)
        Canvas().SetWorld(t * State().world);
    else if (mode == 3)
        Canvas().SetWorld(State().world * t);
    else if (mode == 4)
        Canvas().SetWorld(t);
    return true;
}

bool EmfPlayer::SetArcDirection(MetafileReader& r) {
    State().clockwiseArcs = r.U32() == 2;
    return true;
}

// ---------------------------------------------------------------------------------- drawing

template <FieldWidth Width, void (MetafileCanvas::*Draw)(const QPolygonF&)>
bool EmfPlayer::Poly(MetafileReader& r) {
    r.Skip(16); // bounds
    std::size_t count = r.U32();
    QPolygonF points;
    if (!r.Ok() || !ReadPoints(r, count, Width, points))
        return false;
    (Canvas().*Draw)(points);
    return true;
}

template <FieldWidth Width, void (MetafileCanvas::*Draw)(const std::vector<QPolygonF>&)>
bool EmfPlayer::PolyPoly(MetafileReader& r) {
    r.Skip(16); // bounds
    std::size_t polys = r.U32();
    std::size_t total = r.U32();
    if (!r.Ok() || polys > r.Remaining() / 4)
        return false;
    std::vector<std::size_t> counts(polys);
    std::size_t sum = 0;
    for (auto& c : counts) {
        c = r.U32();
        if (c > total - sum)
            return false;
        sum += c;
    }
    if (total > r.Remaining() / (Width == FieldWidth::k32 ? 8 : 4))
        return false;
    std::vector<QPolygonF> shapes(polys);
    for (std::size_t i = 0; i < polys; ++i) {
        if (!ReadPoints(r, counts[i], Width, shapes[i]))
            return false;
    }
    (Canvas().*Draw)(shapes);
    return true;
}

bool EmfPlayer::AngleArc(MetafileReader& r) {
    QPointF center = ReadPoint(r, kEmfParams);
    double radius = r.U32();
    double start = r.F32(), sweep = r.F32();
    if (!r.Ok())
        return false;
    Canvas().AngleArc(center, radius, start, sweep);
    return true;
}

bool EmfPlayer::Text(MetafileReader& r, bool wide) {
    r.Skip(16); // bounds
    r.U32();    // graphics mode
    r.F32();    // x and y scales
    r.F32();
    QPointF reference = ReadPoint(r, kEmfParams);
    std::size_t chars = r.U32();
    std::size_t offString = r.U32();
    int options = int(r.U32());
    QRectF rect = ReadRect(r, kEmfParams);
    std::size_t offDx = r.U32();
    if (!r.Ok())
        return false;
    std::optional<QString> text = ReadString(r, offString, chars, wide);
    if (!text)
        return false;
    std::vector<double> dx = ReadAdvances(r, offDx, chars, options);
    if (wide && text->size() != qsizetype(dx.size()))
        dx.clear();
    std::optional<QRectF> clip;
    if (options & (kEtoOpaque | kEtoClipped))
        clip = rect;
    Canvas().Text(reference, *text, dx, options, clip);
    return true;
}

// `chars` characters at `offset`, of 16 bits (`wide`) or bytes in the font's character set;
// nullopt when the record does not hold them.
std::optional<QString> EmfPlayer::ReadString(const MetafileReader& r, std::size_t offset,
                                             std::size_t chars, bool wide) {
    std::size_t size = r.Size();
    std::size_t charSize = wide ? 2 : 1;
    if (offset > size || chars > (size - offset) / charSize)
        return std::nullopt;
    const std::uint8_t* p = r.Data() + offset;
    if (!wide)
        return DecodeAnsi(reinterpret_cast<const char*>(p), chars, State().font.charSet);
    QString text;
    for (std::size_t i = 0; i < chars; ++i)
        text.append(QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8))));
    return text;
}

// ------------------------------------------------------------------------ clipping, regions

bool EmfPlayer::ExtSelectClipRgn(MetafileReader& r) {
    std::uint32_t size = r.U32();
    int mode = int(r.U32());
    if (!r.Ok())
        return false;
    if (size == 0) {
        Canvas().SelectClipRegion(std::nullopt, mode, false);
        return true;
    }
    std::optional<QRegion> region = ReadRegionData(r, size);
    if (region)
        Canvas().SelectClipRegion(region, mode, false);
    return true;
}

bool EmfPlayer::FillRgn(MetafileReader& r) {
    r.Skip(16); // bounds
    std::uint32_t size = r.U32();
    const TBrush* brush = Object<TBrush>(r.U32());
    std::optional<QRegion> region = ReadRegionData(r, size);
    if (region && brush)
        Canvas().FillDeviceRegion(*region, *brush);
    return true;
}

bool EmfPlayer::FrameRgn(MetafileReader& r) {
    r.Skip(16); // bounds
    std::uint32_t size = r.U32();
    const TBrush* brush = Object<TBrush>(r.U32());
    r.Skip(8); // the frame's width and height: one device pixel here
    std::optional<QRegion> region = ReadRegionData(r, size);
    if (region && brush) {
        QRegion inner;
        for (const QRect& rect : *region)
            inner += rect.adjusted(1, 1, -1, -1);
        Canvas().FillDeviceRegion(*region - inner, *brush);
    }
    return true;
}

bool EmfPlayer::PaintRgn(MetafileReader& r) {
    r.Skip(16); // bounds
    std::uint32_t size = r.U32();
    std::optional<QRegion> region = ReadRegionData(r, size);
    if (region)
        Canvas().FillDeviceRegion(*region, State().brush);
    return true;
}

// ---------------------------------------------------------------------------------- objects

bool EmfPlayer::SelectObject(MetafileReader& r) {
    std::uint32_t index = r.U32();
    if (index & kStockObjectFlag)
        SelectStock(index);
    else if (const MetafileObject* object = Objects().Get(index))
        SelectInto(Canvas(), *object);
    return true;
}

void EmfPlayer::SelectStock(std::uint32_t object) {
    for (const StockRow& stock : kStockObjects)
        if (stock.object == object)
            return stock.select(State());
}

bool EmfPlayer::CreatePen(MetafileReader& r) {
    std::uint32_t index = r.U32();
    Objects().Put(index, ReadLogicalPen(r, FieldWidth::k32));
    return true;
}

bool EmfPlayer::ExtCreatePen(MetafileReader& r) {
    std::uint32_t index = r.U32();
    r.Skip(16); // the pattern bitmap of a pattern pen: drawn with the pen's colour
    std::uint32_t style = r.U32();
    double width = r.U32();
    std::uint32_t brushStyle = r.U32();
    TPen pen = LogicalPen(style, width, ColorRef(r.U32()));
    // A cosmetic pen (pen type bits 0) is one pixel wide whatever its width.
    if ((style & 0x000F0000) == 0)
        pen.cosmetic = true;
    if (brushStyle == kBsNull)
        pen.style = kPsNull;
    if (!r.Ok())
        return false;
    Objects().Put(index, pen);
    return true;
}

bool EmfPlayer::CreateBrushIndirect(MetafileReader& r) {
    std::uint32_t index = r.U32();
    Objects().Put(index, ReadLogicalBrush(r, FieldWidth::k32));
    return true;
}

bool EmfPlayer::CreateMonoBrush(MetafileReader& r) {
    std::uint32_t index = r.U32();
    int usage = int(r.U32());
    DibPlace place = ReadDibPlace(r);
    QImage pattern = ReadDib(r, place, usage, nullptr);
    // A monochrome brush draws its set bits in the text colour, the rest in the background
    // colour.
    const DcState& s = State();
    for (int y = 0; y < pattern.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
        for (int x = 0; x < pattern.width(); ++x)
            line[x] = qGray(line[x]) < 128 ? s.textColor.rgb() : s.bkColor.rgb();
    }
    Objects().Put(index, PatternBrush(pattern));
    return true;
}

bool EmfPlayer::CreateDibPatternBrushPt(MetafileReader& r) {
    std::uint32_t index = r.U32();
    int usage = int(r.U32());
    DibPlace place = ReadDibPlace(r);
    Objects().Put(index, PatternBrush(ReadDib(r, place, usage, nullptr)));
    return true;
}

bool EmfPlayer::ExtCreateFontIndirectW(MetafileReader& r) {
    std::uint32_t index = r.U32();
    TFont font = ReadFontFields(r, FieldWidth::k32);
    for (int i = 0; i < 32 && r.Has(2); ++i) {
        char16_t c = r.U16();
        if (c == 0)
            break;
        font.face.append(QChar(c));
    }
    if (!r.Ok())
        return false;
    Objects().Put(index, font);
    return true;
}

bool EmfPlayer::CreatePalette(MetafileReader& r) {
    Objects().Put(r.U32(), Placeholder{});
    return true;
}

// ---------------------------------------------------------------------------------- bitmaps

bool EmfPlayer::AlphaBlend(MetafileReader& r) {
    BlitParams b = ReadBltParams(r, true);
    // The raster operation field holds the blend function here.
    b.constantAlpha = int((b.rop >> 16) & 0xFF);
    b.alpha = (b.rop >> 24) & 1;
    b.rop = kSrcCopy;
    return Blit(r, b);
}

bool EmfPlayer::Blit(MetafileReader& r, const BlitParams& b) {
    if (!r.Ok())
        return false;
    if (b.dib.cbBmi == 0) {
        Canvas().PatBlt(b.dest, b.rop);
        return true;
    }
    bool bottomUp = true;
    QImage image = ReadDib(r, b.dib, b.usage, &bottomUp, b.alpha);
    if (image.isNull())
        return true;
    QImage source = SourcePart(image, bottomUp && !b.rowsFromTop, b.xSrc, b.ySrc, b.cxSrc, b.cySrc);
    if (source.isNull())
        return true;
    if (b.constantAlpha < 255)
        source = Faded(source, b.constantAlpha);
    Canvas().StretchImage(b.dest, source, b.rop);
    return true;
}

// ------------------------------------------------------------------------------ the records

struct EmfPlayer::RecordHandlers {
    using P = EmfPlayer;
    using C = MetafileCanvas;
    static constexpr FieldWidth k16 = FieldWidth::k16, k32 = FieldWidth::k32;
    static constexpr RecordTable kTable{std::to_array<RecordRow<P>>({
        // drawing state
        {kSaveDc, &P::SaveDc},
        {kRestoreDc, &P::RestoreDc},
        {kSetBkMode, &P::SetNumber<&DcState::bkMode>},
        {kSetRop2, &P::SetNumber<&DcState::rop2>},
        {kSetTextAlign, &P::SetNumber<&DcState::textAlign>},
        {kSetPolyFillMode, &P::SetPolyFillMode},
        {kSetTextColor, &P::SetColor<&DcState::textColor>},
        {kSetBkColor, &P::SetColor<&DcState::bkColor>},
        {kSetArcDirection, &P::SetArcDirection},
        // mapping
        {kSetMapMode, &P::NumberRecord<&C::SetMapMode>},
        {kSetWindowExtEx, &P::PointSetting<&C::SetWindowExt>},
        {kSetWindowOrgEx, &P::PointSetting<&C::SetWindowOrg>},
        {kSetViewportExtEx, &P::PointSetting<&C::SetViewportExt>},
        {kSetViewportOrgEx, &P::PointSetting<&C::SetViewportOrg>},
        {kScaleViewportExtEx, &P::ScaleExtent<&C::ScaleViewportExt>},
        {kScaleWindowExtEx, &P::ScaleExtent<&C::ScaleWindowExt>},
        {kSetWorldTransform, &P::SetWorldTransform},
        {kModifyWorldTransform, &P::ModifyWorldTransform},
        // drawing
        {kMoveToEx, &P::PointRecord<&C::MoveTo>},
        {kLineTo, &P::PointRecord<&C::LineTo>},
        {kPolyBezier, &P::Poly<k32, &C::PolyBezier>},
        {kPolygon, &P::Poly<k32, &C::Polygon>},
        {kPolyline, &P::Poly<k32, &C::Polyline>},
        {kPolyBezierTo, &P::Poly<k32, &C::PolyBezierTo>},
        {kPolylineTo, &P::Poly<k32, &C::PolylineTo>},
        {kPolyBezier16, &P::Poly<k16, &C::PolyBezier>},
        {kPolygon16, &P::Poly<k16, &C::Polygon>},
        {kPolyline16, &P::Poly<k16, &C::Polyline>},
        {kPolyBezierTo16, &P::Poly<k16, &C::PolyBezierTo>},
        {kPolylineTo16, &P::Poly<k16, &C::PolylineTo>},
        {kPolyPolyline, &P::PolyPoly<k32, &C::PolyPolyline>},
        {kPolyPolygon, &P::PolyPoly<k32, &C::PolyPolygon>},
        {kPolyPolyline16, &P::PolyPoly<k16, &C::PolyPolyline>},
        {kPolyPolygon16, &P::PolyPoly<k16, &C::PolyPolygon>},
        {kSetPixelV, &P::SetPixel},
        {kRectangle, &P::RectRecord<&C::Rectangle>},
        {kEllipse, &P::RectRecord<&C::Ellipse>},
        {kRoundRect, &P::RoundRect},
        {kArc, &P::ArcRecord<&C::Arc>},
        {kChord, &P::ArcRecord<&C::Chord>},
        {kPie, &P::ArcRecord<&C::Pie>},
        {kArcTo, &P::ArcRecord<&C::ArcTo>},
        {kAngleArc, &P::AngleArc},
        {kExtTextOutA, &P::ExtTextOutA},
        {kExtTextOutW, &P::ExtTextOutW},
        // paths
        {kBeginPath, &P::EmptyRecord<&C::BeginPath>},
        {kEndPath, &P::EmptyRecord<&C::EndPath>},
        {kCloseFigure, &P::EmptyRecord<&C::CloseFigure>},
        {kFillPath, &P::EmptyRecord<&C::FillPath>},
        {kStrokeAndFillPath, &P::EmptyRecord<&C::StrokeAndFillPath>},
        {kStrokePath, &P::EmptyRecord<&C::StrokePath>},
        {kFlattenPath, &P::EmptyRecord<&C::FlattenPath>},
        {kWidenPath, &P::EmptyRecord<&C::WidenPath>},
        {kAbortPath, &P::EmptyRecord<&C::AbortPath>},
        {kSelectClipPath, &P::NumberRecord<&C::SelectClipPath>},
        // clipping and regions
        {kIntersectClipRect, &P::RectRecord<&C::IntersectClipRect>},
        {kExcludeClipRect, &P::RectRecord<&C::ExcludeClipRect>},
        {kOffsetClipRgn, &P::PointRecord<&C::OffsetClip>},
        {kExtSelectClipRgn, &P::ExtSelectClipRgn},
        {kFillRgn, &P::FillRgn},
        {kFrameRgn, &P::FrameRgn},
        {kPaintRgn, &P::PaintRgn},
        // objects
        {kSelectObject, &P::SelectObject},
        {kDeleteObject, &P::DeleteObject},
        {kCreatePen, &P::CreatePen},
        {kExtCreatePen, &P::ExtCreatePen},
        {kCreateBrushIndirect, &P::CreateBrushIndirect},
        {kCreateMonoBrush, &P::CreateMonoBrush},
        {kCreateDibPatternBrushPt, &P::CreateDibPatternBrushPt},
        {kExtCreateFontIndirectW, &P::ExtCreateFontIndirectW},
        {kCreatePalette, &P::CreatePalette},
        // bitmaps
        {kBitBlt, &P::BitBlt},
        {kStretchBlt, &P::StretchBlt},
        {kAlphaBlend, &P::AlphaBlend},
        {kSetDiBitsToDevice, &P::SetDiBitsToDevice},
        {kStretchDiBits, &P::StretchDiBits},
    })};
};

bool EmfPlayer::Play(std::uint32_t type, MetafileReader& r) {
    const RecordRow<EmfPlayer>* row = RecordHandlers::kTable.Find(type);
    bool played = !row || (this->*row->play)(r);
    // A record too short for what it names stops playback too.
    return played && r.Ok();
}

} // namespace

std::optional<EmfHeader> ReadEmfHeader(const std::vector<std::uint8_t>& bytes) {
    MetafileReader r(bytes.data(), bytes.size());
    std::uint32_t type = r.U32();
    std::uint32_t size = r.U32();
    if (!r.Ok() || type != kHeader || size < kMinHeaderSize || size > bytes.size())
        return std::nullopt;
    r.Skip(16); // bounds
    EmfHeader header;
    {
        int left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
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

void PlayEmf(const std::vector<std::uint8_t>& bytes, const EmfHeader& header,
             MetafileCanvas& canvas) {
    EmfPlayer player(canvas, header.handles);
    std::size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        MetafileReader head(bytes.data() + pos, 8);
        std::uint32_t type = head.U32();
        std::uint32_t size = head.U32();
        if (size < 8 || size > bytes.size() - pos)
            return;
        if (type == kEof)
            return;
        MetafileReader r(bytes.data() + pos, size);
        r.Skip(8);
        if (type != kHeader && !player.Play(type, r))
            return;
        pos += size;
    }
}

} // namespace tessaly
