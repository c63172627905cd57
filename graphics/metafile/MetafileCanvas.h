#pragma once
// The drawing state a metafile's records act on (mapping, selected pen, brush and font, colours,
// clipping, current position, path) and the drawing operations, in logical coordinates, done
// with a QPainter without antialiasing. Both the WMF and the EMF player drive one canvas.
//
// Coordinates pass three stages: logical -> (world transform, EMF only) -> page ->
// (window/viewport mapping) -> device units of the recording device -> (`deviceToTarget`) ->
// pixels of the target image. Shapes are mapped to target pixels before they are filled or
// stroked, so paths and immediate drawing share one code path.

#include "graphics/metafile/RasterOps.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly {

namespace mf {

// Values the records use.
enum MapMode {
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8
};
enum BkMode { kTransparent = 1, kOpaque = 2 };
enum FillMode { kAlternate = 1, kWinding = 2 };
enum PenStyle { kPsSolid = 0, kPsDash, kPsDot, kPsDashDot, kPsDashDotDot, kPsNull, kPsInsideFrame };
enum BrushStyle { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5 };
enum RegionMode { kRgnAnd = 1, kRgnOr, kRgnXor, kRgnDiff, kRgnCopy };
enum TextAlign { kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24 };
enum TextOptions { kEtoOpaque = 2, kEtoClipped = 4, kEtoGlyphIndex = 0x10 };
enum Rop2 { kR2Black = 1, kR2Not = 6, kR2XorPen = 7, kR2Nop = 11, kR2CopyPen = 13, kR2White = 16 };

// A COLORREF (0x00BBGGRR) as a colour.
QColor ColorRef(std::uint32_t value);

// Regions hold coordinates within ±kRegionLimit, so that QRegion's and QRect's int arithmetic
// (widths, unions, translations) cannot overflow. No picture's device reaches that far.
inline constexpr int kRegionLimit = 1 << 29;

struct TPen {
    int style = kPsSolid; // low 4 bits of the pen style
    int capJoin = 0;      // end cap and join bits of the pen style
    double width = 0;     // logical units; 0 draws one pixel wide
    bool cosmetic = true; // one device pixel wide whatever the width
    QColor color = Qt::black;
};

struct TBrush {
    int style = kBsSolid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct TFont {
    int height = 0;
    double width = 0;   // average character width, not negative; 0 for the face's own
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int pitchAndFamily = 0;
    QString face;
};

struct DcState {
    int mapMode = kMmText;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    QTransform world;
    TPen pen;
    TBrush brush;
    TFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = kOpaque;
    int fillMode = kAlternate;
    int textAlign = 0;
    int rop2 = kR2CopyPen;
    bool clockwiseArcs = false;
    QPointF current{0, 0};
    std::optional<QRegion> clip; // target pixels; none: the whole target rectangle
};

struct TextLayout;

class MetafileCanvas {
public:
    // `painter` may be null: then nothing is drawn and Bounds() collects the device-unit box
    // of everything that would have been. `deviceUnitsPerMm` sizes the metric mapping modes.
    MetafileCanvas(QPainter* painter, const QTransform& deviceToTarget, const QRect& targetRect,
                   QPointF deviceUnitsPerMm);

    DcState& State() { return state_; }
    const QRectF& Bounds() const { return bounds_; }

    // Text needs the toolkit's fonts: `startGui` starts the toolkit when text first needs it.
    // Without a running toolkit, text is left out.
    void SetGuiStarter(std::function<void()> startGui) { startGui_ = std::move(startGui); }

    // Mapping. Call MappingChanged() after changing mapping fields of State() directly.
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p);
    void SetWindowExt(QPointF e);
    void SetViewportOrg(QPointF p);
    void SetViewportExt(QPointF e);
    // Scale the extent by xNum / xDen and yNum / yDen; a zero denominator changes nothing.
    void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void SetWorld(const QTransform& t);
    void MappingChanged();
    const QTransform& LogicalToTarget() const { return full_; }
    const QTransform& DeviceToTarget() const { return deviceToTarget_; }

    // SaveDC / RestoreDC: `which` < 0 is relative to the newest saved state, > 0 is the number
    // a save returned. Returns false when there is no such state.
    int Save();
    bool Restore(int which);

    // Drawing, in logical coordinates.
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points);
    void PolyBezierTo(const QPolygonF& points);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const std::vector<QPolygonF>& polygons);
    void PolyPolyline(const std::vector<QPolygonF>& lines);
    void Rectangle(QRectF r);
    void RoundRect(QRectF r, QSizeF corner);
    void Ellipse(QRectF r);
    void Arc(QRectF r, QPointF start, QPointF end);
    void ArcTo(QRectF r, QPointF start, QPointF end);
    void Chord(QRectF r, QPointF start, QPointF end);
    void Pie(QRectF r, QPointF start, QPointF end);
    void AngleArc(QPointF center, double radius, double startDeg, double sweepDeg);
    void SetPixel(QPointF p, const QColor& color);
    void PatBlt(QRectF r, std::uint32_t rop);
    void FillRegion(const QRegion& logical, const TBrush& brush);
    void FrameRegion(const QRegion& logical, const TBrush& brush, QSizeF frame);
    void FillDeviceRegion(const QRegion& device, const TBrush& brush);

    // Text at `reference` (laid out by LayOutText), with optional advances per character in
    // logical units.
    void Text(QPointF reference, const QString& text, const std::vector<double>& dx, int options,
              const std::optional<QRectF>& rect);

    // A bitmap stretched onto `dest` (logical; negative extents mirror), combined with the
    // target by the raster operation `rop` (see RasterOps.h).
    void StretchImage(QRectF dest, const QImage& image, std::uint32_t rop);

    // Clipping.
    void IntersectClipRect(QRectF r);
    void ExcludeClipRect(QRectF r);
    void SelectClipRegion(const std::optional<QRegion>& region, int mode, bool logical);
    // Moves the clip region; moved beyond kRegionLimit, none of it can come back into view and
    // it becomes empty.
    void OffsetClip(QPointF logicalOffset);
    void SelectClipPath(int mode);

    // Path bracket.
    void BeginPath();
    void EndPath() { pathOpen_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void FlattenPath();
    void WidenPath();

private:
    Qt::FillRule FillRule() const;
    QPainterPath ToTarget(const QPainterPath& logical) const;
    void Emit(const QPainterPath& logical, bool closed);
    // Emits an open figure that starts at the current position and moves it to its end.
    void EmitContinued(const QPainterPath& logical);
    void Fill(const QPainterPath& target, const TBrush& brush);
    void Stroke(const QPainterPath& target);
    QPen MakePen() const;
    void DrawText(const TextLayout& layout, int options, const std::optional<QRectF>& rect);
    void DrawImage(QRectF dest, const QRectF& box, const QImage& image, const RasterOp& op);
    QRegion ClipOrDefault() const;
    void ApplyClip();
    void CombineClip(const QRegion& region, int mode);
    void Include(const QRectF& targetRect);
    QPainterPath ArcPath(QRectF r, QPointF start, QPointF end, int kind) const;
    QPointF Dev(QPointF logical) const { return full_.map(logical); }
    void ContinueFigure();
    double LogicalScale() const;

    QPainter* painter_;
    std::function<void()> startGui_;
    QTransform deviceToTarget_;
    QRect targetRect_;
    QPointF unitsPerMm_;
    DcState state_;
    std::vector<DcState> saved_;
    QTransform page_;
    QTransform full_;
    QRectF bounds_;
    QPainterPath path_; // target pixels
    bool pathOpen_ = false;
    bool figureOpen_ = false;
};

} // namespace mf

} // namespace tessaly
