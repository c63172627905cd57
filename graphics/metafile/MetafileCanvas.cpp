/*
 * Turns metafile drawing calls into QPainter output, or into a bounding rectangle when there is no
 * painter. Coordinates arrive in logical units and pass through full_, the product of world,
 * window/viewport and device-to-target transforms, which is rebuilt after each mapping change.
 * Shapes are built as logical paths and go through Emit, which fills and strokes them at once or,
 * between BeginPath and the call that ends the path, collects them in path_ in target coordinates.
 * Pens, brushes, clip, mapping and current position live in state_, which Save and Restore copy
 * whole, while path_ stays outside it.
 */
#include "graphics/metafile/MetafileCanvas.h"

#include "graphics/metafile/MetafileText.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace mf {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds the memory that a long run of saves without restores can take; Save drops the oldest
// state at this depth.
constexpr int kMaxSavedStates = 1024;
// In target units, 65536 on either axis; Stroke draws longer paths with a solid pen.
constexpr double kMaxDashedExtent = 1 << 16;
// In target units, 1048576 on either axis; StretchImage skips anything larger before the
// coordinates are rounded to int.
constexpr double kMaxImageExtent = 1 << 20;

// Millimetres per logical unit of the metric mapping modes.
double MmPerUnit(int mode) {
    switch (mode) {
    case kMmLoMetric:
        return 0.1;
    case kMmHiMetric:
        return 0.01;
    case kMmLoEnglish:
        return 0.254;
    case kMmHiEnglish:
        return 0.0254;
    case kMmTwips:
        // A twip is 1/1440 inch and an inch is 25.4 mm.
        return 25.4 / 1440.0;
    default:
        // Zero tells MappingChanged that the mode has no fixed physical scale.
        return 0;
    }
}

Qt::BrushStyle HatchStyle(int hatch) {
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    // Takes in 5 as well as values outside the known range, so a hatched brush still gets a
    // pattern.
    default:
        return Qt::DiagCrossPattern;
    }
}

// The angle of `p` on the ellipse in `r`, degrees counter-clockwise as QPainterPath counts.
double EllipseAngle(const QRectF& r, QPointF p) {
    QPointF c = r.center();
    // The lower limit keeps a flat rectangle from dividing by zero. Dividing by the radii measures
    // the angle as if the ellipse were a unit circle: in a 100 by 50 rectangle at the origin, the
    // point (50, 0) gives atan2(1, 0), which is 90 degrees.
    double rx = std::max(r.width() / 2, 1e-9), ry = std::max(r.height() / 2, 1e-9);
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / kPi;
}

} // namespace

// Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor ColorRef(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// A null painter selects measuring: drawing calls then only grow bounds_. The transform and the
// painter's clip are set up here because both are derived from state_ and must agree with it
// before the first record.
MetafileCanvas::MetafileCanvas(QPainter* painter, const QTransform& deviceToTarget,
                               const QRect& targetRect, QPointF deviceUnitsPerMm)
    : painter_(painter), deviceToTarget_(deviceToTarget), targetRect_(targetRect),
      unitsPerMm_(deviceUnitsPerMm) {
    MappingChanged();
    ApplyClip();
}

// ---------------------------------------------------------------------------------- mapping

void MetafileCanvas::SetMapMode(int mode) {
    if (mode < kMmText || mode > kMmAnisotropic)
        return;
    state_.mapMode = mode;
    MappingChanged();
}

void MetafileCanvas::SetWindowOrg(QPointF p) {
    state_.windowOrg = p;
    MappingChanged();
}

void MetafileCanvas::SetWindowExt(QPointF e) {
    // MappingChanged divides by the window extent, so a zero on either axis is refused and the
    // previous extent stays.
    if (e.x() == 0 || e.y() == 0)
        return;
    state_.windowExt = e;
    MappingChanged();
}

void MetafileCanvas::SetViewportOrg(QPointF p) {
    state_.viewportOrg = p;
    MappingChanged();
}

void MetafileCanvas::SetViewportExt(QPointF e) {
    // A zero here would collapse the page scale, so the previous extent stays in force.
    if (e.x() == 0 || e.y() == 0)
        return;
    state_.viewportExt = e;
    MappingChanged();
}

namespace {
// `ext` scaled by xNum / xDen and yNum / yDen; nothing for a zero denominator.
std::optional<QPointF> Scaled(QPointF ext, double xNum, double xDen, double yNum, double yDen) {
    if (xDen == 0 || yDen == 0)
        return std::nullopt;
    return QPointF(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
}
} // namespace

void MetafileCanvas::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
    // An extent of 1000 scaled by 3/2 becomes 1500. A zero denominator is dropped in Scaled, and a
    // zero numerator gives a zero extent that SetWindowExt refuses.
    if (auto ext = Scaled(state_.windowExt, xNum, xDen, yNum, yDen))
        SetWindowExt(*ext);
}

void MetafileCanvas::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
    if (auto ext = Scaled(state_.viewportExt, xNum, xDen, yNum, yDen))
        SetViewportExt(*ext);
}

void MetafileCanvas::SetWorld(const QTransform& t) {
    // A transform with a non-finite or huge entry, or one that cannot be inverted, is ignored as a
    // whole and the previous world transform stays.
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return;
    }
    if (!t.isInvertible())
        return;
    state_.world = t;
    MappingChanged();
}

// Rebuilds page_ and full_ from state_. Each change to the mapping mode, origins, extents or world
// transform must end here, since drawing reads only the cached full_.
void MetafileCanvas::MappingChanged() {
    const DcState& s = state_;
    double sx = 1, sy = 1;
    if (s.mapMode == kMmIsotropic || s.mapMode == kMmAnisotropic) {
        sx = s.viewportExt.x() / s.windowExt.x();
        sy = s.viewportExt.y() / s.windowExt.y();
        if (s.mapMode == kMmIsotropic) {
            // Isotropic mode takes the smaller magnitude for both axes and keeps each sign. A
            // window of 1000 by 500 on a viewport of 200 by 200 gives 0.2 and 0.4, so both become
            // 0.2.
            double m = std::min(std::abs(sx), std::abs(sy));
            sx = sx < 0 ? -m : m;
            sy = sy < 0 ? -m : m;
        }
    } else if (double mm = MmPerUnit(s.mapMode); mm > 0) {
        sx = mm * unitsPerMm_.x();
        // The metric modes have y growing upwards while device y grows downwards, hence the minus.
        // At 4 device units per mm, a mode of 0.1 mm per unit gives scales of 0.4 and -0.4.
        sy = -mm * unitsPerMm_.y();
    }
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
        sx = sy = 1;
    // The translation sends the window origin to the viewport origin: with scale 0.5, window
    // origin 100 and viewport origin 20 the offset is -30, and 100 maps to 50 - 30 = 20.
    page_ = QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                       s.viewportOrg.y() - s.windowOrg.y() * sy);
    // QTransform products apply from left to right: world first, then page, then the step from
    // recording device to target.
    full_ = s.world * page_ * deviceToTarget_;
}

double MetafileCanvas::LogicalScale() const {
    // The determinant is the area scale, so its root is one mean length scale for pen widths: axes
    // scaled by 2 and 8 give 4. Mirroring has no effect because of the absolute value.
    return std::sqrt(std::abs(full_.determinant()));
}

// ---------------------------------------------------------------------------- saved states

int MetafileCanvas::Save() {
    // At the limit the oldest state makes room, so relative restores still count back from the
    // newest one.
    if (saved_.size() >= kMaxSavedStates)
        saved_.erase(saved_.begin());
    saved_.push_back(state_);
    // The result is the depth after the push, which is also the positive number that Restore takes
    // for this state.
    return int(saved_.size());
}

bool MetafileCanvas::Restore(int which) {
    int count = int(saved_.size());
    // Negative values count back from the newest state, positive ones are depths from 1. With
    // three states saved, -1 gives index 2 and 1 gives index 0; 0 or anything out of range fails
    // without touching the state.
    int index = which < 0 ? count + which : which - 1;
    if (which == 0 || index < 0 || index >= count)
        return false;
    state_ = saved_[std::size_t(index)];
    // Drops the restored state together with those saved after it, so a state can be restored
    // once.
    saved_.resize(std::size_t(index));
    // full_ and the painter's clip are derived from state_, so both must be brought in line after
    // it is replaced.
    MappingChanged();
    ApplyClip();
    return true;
}

// ---------------------------------------------------------------------------------- clipping

QRegion MetafileCanvas::ClipOrDefault() const {
    // An unset clip means the whole target rectangle, whereas a set but empty region lets nothing
    // through.
    return state_.clip ? *state_.clip : QRegion(targetRect_);
}

void MetafileCanvas::ApplyClip() {
    if (!painter_)
        return;
    // The clip in state_ may reach slightly past the target, so it is cut to the target each time
    // it is handed to the painter.
    painter_->setClipRegion(ClipOrDefault() & QRegion(targetRect_));
}

namespace {
bool Finite(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// The region of pixels a mapped rectangle covers, within `limit` (the target rectangle): huge
// or skewed rectangles are cut down before their scan lines are built.
QRegion RegionOf(const QTransform& t, const QRectF& r, const QRect& limit) {
    // The two extra pixels put the edges made by cutting outside the target, where ApplyClip
    // removes them.
    QRectF lim = QRectF(limit).adjusted(-2, -2, 2, 2);
    if (t.type() <= QTransform::TxScale) {
        QRectF m = t.mapRect(r.normalized());
        if (!Finite(m))
            return {};
        m = m & lim;
        if (m.isEmpty())
            return {};
        // QRect corners are inclusive, hence the -1 on the far side. A span from 10.4 to 20.6
        // rounds to 10 and 21 and covers pixels 10 to 20; one from 10.1 to 10.4 gives 10 to 9, an
        // empty region.
        return QRegion(
            QRect(QPoint(int(std::lround(m.left())), int(std::lround(m.top()))),
                  QPoint(int(std::lround(m.right())) - 1, int(std::lround(m.bottom())) - 1)));
    }
    // Rotation or shear makes the rectangle a general quadrilateral, which has to be clipped as a
    // polygon.
    QPolygonF p = t.map(QPolygonF(r.normalized()));
    if (!Finite(p.boundingRect()))
        return {};
    return QRegion(p.intersected(QPolygonF(lim)).toPolygon());
}
} // namespace

// The region must already be in target pixels. It combines with the target rectangle when no clip
// is set, and an unknown mode leaves the clip as it was.
void MetafileCanvas::CombineClip(const QRegion& region, int mode) {
    QRegion current = ClipOrDefault();
    switch (mode) {
    case kRgnAnd:
        state_.clip = current & region;
        break;
    case kRgnOr:
        state_.clip = current | region;
        break;
    case kRgnXor:
        state_.clip = current ^ region;
        break;
    case kRgnDiff:
        state_.clip = current - region;
        break;
    case kRgnCopy:
        state_.clip = region;
        break;
    default:
        return;
    }
    ApplyClip();
}

void MetafileCanvas::IntersectClipRect(QRectF r) {
    state_.clip = ClipOrDefault() & RegionOf(full_, r, targetRect_);
    ApplyClip();
}

void MetafileCanvas::ExcludeClipRect(QRectF r) {
    state_.clip = ClipOrDefault() - RegionOf(full_, r, targetRect_);
    ApplyClip();
}

void MetafileCanvas::SelectClipRegion(const std::optional<QRegion>& region, int mode,
                                      bool logical) {
    if (!region) {
        // No region with the copy mode removes the clip altogether; with the other modes there is
        // nothing to combine, so the call has no effect.
        if (mode == kRgnCopy) {
            state_.clip.reset();
            ApplyClip();
        }
        return;
    }
    QRegion target;
    // Region rectangles come either in logical units or in recording device units; the latter skip
    // the world and page transforms.
    const QTransform& t = logical ? full_ : deviceToTarget_;
    for (const QRect& r : *region)
        target += RegionOf(t, QRectF(r), targetRect_);
    CombineClip(target, mode);
}

void MetafileCanvas::OffsetClip(QPointF logicalOffset) {
    if (!state_.clip)
        return;
    // Subtracting the mapped origin removes the translation of full_, leaving only the scaled or
    // rotated offset.
    const QPointF d = full_.map(logicalOffset) - full_.map(QPointF(0, 0));
    // The clip lies within the target (give or take a pixel), far inside kRegionLimit.
    const QRect bounds = state_.clip->boundingRect();
    const auto within = [](double from, double to) {
        return std::isfinite(from) && std::isfinite(to) && from >= -kRegionLimit &&
               to <= kRegionLimit;
    };
    // The test runs on doubles before rounding, so an extreme offset cannot overflow the integer
    // region. Such an offset leaves a set but empty clip, not an unset one, which would open the
    // whole target again.
    if (within(bounds.left() + d.x(), bounds.right() + d.x()) &&
        within(bounds.top() + d.y(), bounds.bottom() + d.y()))
        state_.clip->translate(int(std::lround(d.x())), int(std::lround(d.y())));
    else
        state_.clip = QRegion();
    ApplyClip();
}

void MetafileCanvas::SelectClipPath(int mode) {
    // path_ is copied and then cleared with both flags, so selecting the path as a clip ends it
    // even when its bounds are not finite. It is already in target coordinates and needs no
    // mapping.
    QPainterPath p = path_;
    p.setFillRule(FillRule());
    path_ = QPainterPath();
    pathOpen_ = figureOpen_ = false;
    QRegion region;
    if (Finite(p.boundingRect())) {
        QPainterPath limit;
        limit.addRect(QRectF(targetRect_).adjusted(-2, -2, 2, 2));
        p = p.intersected(limit);
        for (const QPolygonF& poly : p.toFillPolygons())
            region ^= QRegion(poly.toPolygon(), p.fillRule());
    }
    CombineClip(region, mode);
}

// ---------------------------------------------------------------------------- fill and stroke

Qt::FillRule MetafileCanvas::FillRule() const {
    return state_.fillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

QPainterPath MetafileCanvas::ToTarget(const QPainterPath& logical) const {
    QPainterPath p = full_.map(logical);
    p.setFillRule(FillRule());
    return p;
}

void MetafileCanvas::Include(const QRectF& r) {
    // The first rectangle replaces the null start value.
    bounds_ = bounds_.isNull() ? r : bounds_.united(r);
}

// Expects a path in target coordinates. A null brush, the no-operation mode or non-finite bounds
// leave both the painter and bounds_ untouched.
void MetafileCanvas::Fill(const QPainterPath& target, const TBrush& brush) {
    if (brush.style == kBsNull || state_.rop2 == kR2Nop || !Finite(target.boundingRect()))
        return;
    if (!painter_) {
        Include(target.boundingRect());
        return;
    }
    switch (brush.style) {
    case kBsHatched:
        // Hatch lines leave gaps, so in opaque mode the background colour goes down first; in
        // transparent mode what lies beneath shows through.
        if (state_.bkMode == kOpaque)
            painter_->fillPath(target, state_.bkColor);
        painter_->fillPath(target, QBrush(brush.color, HatchStyle(brush.hatch)));
        break;
    case kBsPattern:
    case kBsDibPattern:
        if (!brush.pattern.isNull()) {
            QBrush b(brush.pattern);
            // Anchors the tiles at the target's top left corner and not at each shape, so
            // neighbouring shapes share one continuous pattern.
            b.setTransform(QTransform::fromTranslate(targetRect_.left(), targetRect_.top()));
            painter_->fillPath(target, b);
        }
        break;
    default:
        painter_->fillPath(target, brush.color);
        break;
    }
}

namespace {
// The cap and the join are separate fields of one value: 0x1200 has 0x200 in the cap mask and
// 0x1000 in the join mask, giving a flat cap with a bevel join. Unlisted values fall back to
// round.
Qt::PenCapStyle CapStyle(int capJoin) {
    if ((capJoin & 0xF00) == 0x100)
        return Qt::SquareCap;
    if ((capJoin & 0xF00) == 0x200)
        return Qt::FlatCap;
    return Qt::RoundCap;
}

Qt::PenJoinStyle JoinStyle(int capJoin) {
    if ((capJoin & 0xF000) == 0x1000)
        return Qt::BevelJoin;
    if ((capJoin & 0xF000) == 0x2000)
        return Qt::MiterJoin;
    return Qt::RoundJoin;
}

// The dashes of a pen style: a hairline's in pixels of our own, a wide pen's in Qt's styles.
void SetDashes(QPen& pen, int style, bool hairline) {
    // Dash lengths count in pen widths, and Qt treats a zero-width pen as one pixel wide for them,
    // so {18, 6} means 18 pixels on and 6 off. Styles not listed stay solid.
    if (hairline) {
        switch (style) {
        case kPsDash:
            pen.setDashPattern({18, 6});
            break;
        case kPsDot:
            pen.setDashPattern({3, 3});
            break;
        case kPsDashDot:
            pen.setDashPattern({9, 6, 3, 6});
            break;
        case kPsDashDotDot:
            pen.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
        }
        return;
    }
    switch (style) {
    case kPsDash:
        pen.setStyle(Qt::DashLine);
        break;
    case kPsDot:
        pen.setStyle(Qt::DotLine);
        break;
    case kPsDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case kPsDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
}
} // namespace

QPen MetafileCanvas::MakePen() const {
    const TPen& p = state_.pen;
    // Paths are stroked in target coordinates, so the logical width has to be scaled here. Results
    // below 1.5 become 0, Qt's one-pixel cosmetic pen: width 10 at scale 0.1 is a hairline, at
    // scale 0.25 it is 2.5 wide.
    double width = p.cosmetic ? 0 : p.width * LogicalScale();
    if (width < 1.5)
        width = 0;
    QColor color = p.color;
    if (state_.rop2 == kR2Black)
        color = Qt::black;
    else if (state_.rop2 == kR2White)
        color = Qt::white;
    QPen pen(color, width);
    pen.setCapStyle(CapStyle(p.capJoin));
    pen.setJoinStyle(JoinStyle(p.capJoin));
    SetDashes(pen, p.style, width == 0);
    return pen;
}

// Expects a path in target coordinates and draws it with the current pen, honouring the raster
// modes for no-op, black, white, xor and not.
void MetafileCanvas::Stroke(const QPainterPath& target) {
    if (state_.pen.style == kPsNull || state_.rop2 == kR2Nop)
        return;
    QPen pen = MakePen();
    QRectF extent = target.boundingRect();
    if (!Finite(extent))
        return;
    // Dashes along a path far larger than the target would be counted in the millions.
    if (extent.width() > kMaxDashedExtent || extent.height() > kMaxDashedExtent)
        pen.setStyle(Qt::SolidLine);
    if (!painter_) {
        // Half the pen lies on each side of the path, plus one unit of margin: a pen 6 wide grows
        // the bounds by 4 on each side, a hairline by 1.
        double w = pen.widthF() / 2 + 1;
        Include(target.boundingRect().adjusted(-w, -w, w, w));
        return;
    }
    // In opaque mode the gaps between dashes show the background colour, so a solid line goes
    // beneath the dashed one. The range test relies on the dashed styles having consecutive
    // values.
    if (state_.bkMode == kOpaque && state_.pen.style >= kPsDash &&
        state_.pen.style <= kPsDashDotDot) {
        QPen gap = pen;
        gap.setStyle(Qt::SolidLine);
        gap.setColor(state_.bkColor);
        painter_->strokePath(target, gap);
    }
    // The painter is shared by later calls, so the mode in force before is put back after the
    // stroke.
    QPainter::CompositionMode old = painter_->compositionMode();
    if (state_.rop2 == kR2XorPen)
        painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else if (state_.rop2 == kR2Not)
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_->strokePath(target, pen);
    painter_->setCompositionMode(old);
}

// Common end of the shape methods; closed tells whether the interior is filled.
void MetafileCanvas::Emit(const QPainterPath& logical, bool closed) {
    QPainterPath target = ToTarget(logical);
    // The path is stored already mapped, so later mapping changes do not move it. Clearing
    // figureOpen_ makes the next continued line start a new figure at the current position instead
    // of at the end of this shape.
    if (pathOpen_) {
        path_.addPath(target);
        figureOpen_ = false;
        return;
    }
    // The fill comes first so that the outline lies on top of it.
    if (closed)
        Fill(target, state_.brush);
    Stroke(target);
}

// --------------------------------------------------------------------------------- shapes

void MetafileCanvas::ContinueFigure() {
    // Starts a figure only when something is drawn from the current position, for example after
    // BeginPath or CloseFigure. Without the moveTo, a line would start wherever path_ last ended.
    if (!figureOpen_) {
        path_.moveTo(Dev(state_.current));
        figureOpen_ = true;
    }
}

void MetafileCanvas::EmitContinued(const QPainterPath& logical) {
    if (pathOpen_) {
        ContinueFigure();
        // The logical path is expected to begin at the current position, so connecting it adds no
        // visible extra line.
        path_.connectPath(ToTarget(logical));
    } else {
        Emit(logical, false);
    }
    // The end of the path becomes the current position whether it was drawn or collected.
    state_.current = logical.currentPosition();
}

void MetafileCanvas::MoveTo(QPointF p) {
    state_.current = p;
    if (pathOpen_) {
        path_.moveTo(Dev(p));
        figureOpen_ = true;
    }
}

void MetafileCanvas::LineTo(QPointF p) {
    if (pathOpen_) {
        ContinueFigure();
        path_.lineTo(Dev(p));
    } else {
        // Outside a path each line is its own stroke, so joins and dashes do not carry on from one
        // call to the next.
        QPainterPath line(state_.current);
        line.lineTo(p);
        Emit(line, false);
    }
    state_.current = p;
}

void MetafileCanvas::Polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath p;
    p.addPolygon(points);
    Emit(p, false);
}

void MetafileCanvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (pathOpen_) {
        ContinueFigure();
        for (const QPointF& pt : points)
            path_.lineTo(Dev(pt));
    } else {
        QPolygonF all;
        // The current position supplies the first point, so a single given point is enough for a
        // line.
        all << state_.current << points;
        Polyline(all);
    }
    state_.current = points.last();
}

void MetafileCanvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath p(points[0]);
    // One start point is followed by groups of three, and an incomplete last group is dropped: 9
    // points give two curves from points 0 to 6.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        p.cubicTo(points[i], points[i + 1], points[i + 2]);
    Emit(p, false);
}

void MetafileCanvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3)
        return;
    // The start is the current position, so the points come in plain threes. With 7 points 6 are
    // used, and the current position becomes point 5.
    qsizetype usable = points.size() - points.size() % 3;
    if (pathOpen_) {
        ContinueFigure();
        for (qsizetype i = 0; i + 2 < usable; i += 3)
            path_.cubicTo(Dev(points[i]), Dev(points[i + 1]), Dev(points[i + 2]));
    } else {
        QPainterPath p(state_.current);
        for (qsizetype i = 0; i + 2 < usable; i += 3)
            p.cubicTo(points[i], points[i + 1], points[i + 2]);
        Emit(p, false);
    }
    state_.current = points[usable - 1];
}

void MetafileCanvas::Polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath p;
    p.addPolygon(points);
    p.closeSubpath();
    Emit(p, true);
}

void MetafileCanvas::PolyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath p;
    for (const QPolygonF& poly : polygons) {
        if (poly.size() < 2)
            continue;
        p.addPolygon(poly);
        p.closeSubpath();
    }
    // All polygons share one path, so the fill rule applies across them and an inner polygon can
    // cut a hole.
    Emit(p, true);
}

void MetafileCanvas::PolyPolyline(const std::vector<QPolygonF>& lines) {
    QPainterPath p;
    for (const QPolygonF& line : lines) {
        if (line.size() >= 2)
            p.addPolygon(line);
    }
    Emit(p, false);
}

void MetafileCanvas::Rectangle(QRectF r) {
    QPainterPath p;
    p.addRect(r.normalized());
    Emit(p, true);
}

void MetafileCanvas::RoundRect(QRectF r, QSizeF corner) {
    QPainterPath p;
    // The corner size is the full width and height of the corner ellipse, while Qt takes radii.
    p.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    Emit(p, true);
}

void MetafileCanvas::Ellipse(QRectF r) {
    QPainterPath p;
    p.addEllipse(r.normalized());
    Emit(p, true);
}

// kind: 0 arc, 1 chord, 2 pie, 3 arc continuing from the current position.
QPainterPath MetafileCanvas::ArcPath(QRectF r, QPointF start, QPointF end, int kind) const {
    r = r.normalized();
    double a0 = EllipseAngle(r, start);
    double a1 = EllipseAngle(r, end);
    // Arcs run counter-clockwise as seen on the device unless the arc direction says
    // otherwise; a mapping that mirrors one axis turns the logical direction round.
    bool counterClockwise = !state_.clockwiseArcs;
    if (full_.determinant() < 0)
        counterClockwise = !counterClockwise;
    // The sweep is brought into the range above 0 up to 360, then given its sign. From 0 to 90
    // degrees it is 90 counter-clockwise, and clockwise -90 + 360 = 270, passed as -270. Equal
    // start and end points give 360, the full ellipse.
    double sweep = counterClockwise ? a1 - a0 : a0 - a1;
    while (sweep <= 0)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    if (!counterClockwise)
        sweep = -sweep;
    QPainterPath p;
    if (kind == 2)
        p.moveTo(r.center());
    else if (kind == 3)
        p.moveTo(state_.current);
    else
        p.arcMoveTo(r, a0);
    // arcTo first draws a line from the path's position to the start of the arc: the first edge of
    // a pie, or the link from the current position for kind 3. After arcMoveTo that line has no
    // length.
    p.arcTo(r, a0, sweep);
    if (kind == 1 || kind == 2)
        p.closeSubpath();
    return p;
}

void MetafileCanvas::Arc(QRectF r, QPointF start, QPointF end) {
    Emit(ArcPath(r, start, end, 0), false);
}

void MetafileCanvas::ArcTo(QRectF r, QPointF start, QPointF end) {
    QPainterPath p = ArcPath(r, start, end, 3);
    EmitContinued(p);
}

void MetafileCanvas::Chord(QRectF r, QPointF start, QPointF end) {
    Emit(ArcPath(r, start, end, 1), true);
}

void MetafileCanvas::Pie(QRectF r, QPointF start, QPointF end) {
    Emit(ArcPath(r, start, end, 2), true);
}

void MetafileCanvas::AngleArc(QPointF center, double radius, double startDeg, double sweepDeg) {
    if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg))
        return;
    QRectF r(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Angles count counter-clockwise on the device; with y growing downwards in logical
    // space that matches QPainterPath's convention.
    double sign = full_.determinant() < 0 ? -1 : 1;
    QPainterPath p(state_.current);
    QPainterPath arc;
    arc.arcMoveTo(r, sign * startDeg);
    // Joins the current position to the start of the arc; the arc then continues from there and
    // its end becomes the new current position.
    p.lineTo(arc.currentPosition());
    p.arcTo(r, sign * startDeg, sign * std::clamp(sweepDeg, -3600.0, 3600.0));
    EmitContinued(p);
}

void MetafileCanvas::SetPixel(QPointF p, const QColor& color) {
    QPointF d = Dev(p);
    // Marks the one target pixel that holds the mapped point, whatever the mapping scale.
    QRectF px(std::floor(d.x()), std::floor(d.y()), 1, 1);
    if (!painter_) {
        Include(px);
        return;
    }
    painter_->fillRect(px, color);
}

// Paints straight onto the target without going through Emit, so it draws no outline and is not
// collected into an open path.
void MetafileCanvas::PatBlt(QRectF r, std::uint32_t rop) {
    QPainterPath p;
    p.addRect(r.normalized());
    QPainterPath target = ToTarget(p);
    if (!painter_) {
        Include(target.boundingRect());
        return;
    }
    switch (RasterOpFor(rop).effect) {
    case RopEffect::kBlack:
        painter_->fillPath(target, Qt::black);
        break;
    case RopEffect::kWhite:
        painter_->fillPath(target, Qt::white);
        break;
    case RopEffect::kInvert: {
        QPainter::CompositionMode old = painter_->compositionMode();
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_->fillPath(target, Qt::black);
        painter_->setCompositionMode(old);
        break;
    }
    case RopEffect::kBrushXor: {
        QPainter::CompositionMode old = painter_->compositionMode();
        painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Fill leaves the composition mode alone, so the xor set here applies to hatched and
        // pattern brushes as well.
        Fill(target, state_.brush);
        painter_->setCompositionMode(old);
        break;
    }
    case RopEffect::kKeep:
        break;
    case RopEffect::kBrush:
    // There is no bitmap in this call, so an operation that wants one is painted with the brush.
    case RopEffect::kBitmap:
        Fill(target, state_.brush);
        break;
    }
}

namespace {
QPainterPath PathOf(const QRegion& region) {
    QPainterPath p;
    for (const QRect& r : region)
        p.addRect(QRectF(r));
    return p;
}
} // namespace

void MetafileCanvas::FillRegion(const QRegion& logical, const TBrush& brush) {
    Fill(ToTarget(PathOf(logical)), brush);
}

void MetafileCanvas::FrameRegion(const QRegion& logical, const TBrush& brush, QSizeF frame) {
    QRegion inner;
    // The frame is at least one unit thick. A rectangle of 100 by 50 with a frame of 2 by 3 leaves
    // an inner part of 96 by 44, and the rest is filled; a rectangle too thin for the frame has no
    // inner part and is filled whole.
    int fw = std::max(1, int(std::abs(frame.width()))),
        fh = std::max(1, int(std::abs(frame.height())));
    for (const QRect& r : logical)
        inner += r.adjusted(fw, fh, -fw, -fh);
    FillRegion(logical - inner, brush);
}

void MetafileCanvas::FillDeviceRegion(const QRegion& device, const TBrush& brush) {
    // The region is in recording device units, so the world and page transforms must not be
    // applied.
    Fill(deviceToTarget_.map(PathOf(device)), brush);
}

// ---------------------------------------------------------------------------------- text

void MetafileCanvas::Text(QPointF reference, const QString& text, const std::vector<double>& dx,
                          int options, const std::optional<QRectF>& rect) {
    // Comes before the early returns because the background rectangle is painted even when the
    // text is empty or left out.
    if (rect && (options & kEtoOpaque)) {
        QPainterPath p;
        p.addRect(rect->normalized());
        TBrush bk;
        bk.color = state_.bkColor;
        Fill(ToTarget(p), bk);
    }
    // Glyph indices name glyphs of the recording system's font file, which is not ours:
    // such text is left out rather than drawn as wrong characters.
    if (text.isEmpty() || (options & kEtoGlyphIndex))
        return;
    // The hook, when set, runs before the font check and only for text that is not empty or given
    // as glyph indices.
    if (startGui_)
        startGui_();
    if (!FontsAvailable())
        return;
    // With this alignment flag the text starts at the current position and not at the given
    // reference, and the current position then moves on. That also happens while measuring, so
    // both kinds of run place later text alike.
    bool updateCp = state_.textAlign & kTaUpdateCp;
    std::optional<TextLayout> layout = LayOutText(
        {text, state_.font, state_.textAlign, updateCp ? state_.current : reference, dx, full_});
    if (!layout)
        return;
    if (updateCp)
        state_.current = layout->next;
    if (!painter_) {
        Include(layout->toTarget.mapRect(layout->cell));
        return;
    }
    DrawText(*layout, options, rect);
}

void MetafileCanvas::DrawText(const TextLayout& layout, int options,
                              const std::optional<QRectF>& rect) {
    painter_->save();
    if (rect && (options & kEtoClipped)) {
        QPainterPath clip;
        clip.addRect(rect->normalized());
        // The clip path is in target coordinates, so it has to be set before the painter takes on
        // the layout's transform. It narrows the existing clip, and restore brings that back.
        painter_->setClipPath(ToTarget(clip), Qt::IntersectClip);
    }
    painter_->setTransform(layout.toTarget);
    if (state_.bkMode == kOpaque)
        painter_->fillRect(layout.cell, state_.bkColor);
    painter_->setFont(layout.font);
    painter_->setPen(state_.textColor);
    for (const GlyphRun& run : layout.runs)
        painter_->drawText(run.at, run.text);
    painter_->restore();
}

// ---------------------------------------------------------------------------------- bitmaps

void MetafileCanvas::StretchImage(QRectF dest, const QImage& image, std::uint32_t rop) {
    RasterOp op = RasterOpFor(rop);
    if (image.isNull() || op.effect == RopEffect::kKeep)
        return;
    QPainterPath p;
    p.addRect(dest.normalized());
    // The bounding box on the target serves for the size check, for measuring and for axis-aligned
    // drawing.
    QRectF box = ToTarget(p).boundingRect();
    if (!Finite(box) || box.width() > kMaxImageExtent || box.height() > kMaxImageExtent)
        return;
    if (!painter_) {
        Include(box);
        return;
    }
    // An operation that takes no bitmap paints as a pattern record does.
    if (op.effect != RopEffect::kBitmap) {
        PatBlt(dest, rop);
        return;
    }
    DrawImage(dest, box, image, op);
}

// `image` stretched onto `dest` (logical), whose pixels on the target are `box`.
void MetafileCanvas::DrawImage(QRectF dest, const QRectF& box, const QImage& image,
                               const RasterOp& op) {
    // A negative extent asks for a mirrored image, and a mirroring axis of the mapping turns it
    // round again, so two negatives cancel out. Axis-aligned drawing goes into a normalized
    // rectangle, which cannot express this itself.
    bool mirrorX = dest.width() < 0, mirrorY = dest.height() < 0;
    // The mapping may mirror too.
    if (full_.m11() < 0)
        mirrorX = !mirrorX;
    if (full_.m22() < 0)
        mirrorY = !mirrorY;
    QImage source = (mirrorX || mirrorY) ? image.mirrored(mirrorX, mirrorY) : image;
    if (op.invertBitmap)
        source.invertPixels();
    painter_->save();
    painter_->setCompositionMode(op.mode);
    if (full_.type() <= QTransform::TxScale) {
        // Both edges are rounded the same way, so images that share an edge meet without gap or
        // overlap: 0.4 to 10.6 covers pixels 0 to 10. A box that rounds to no pixels is not drawn.
        QRect pixels(QPoint(int(std::lround(box.left())), int(std::lround(box.top()))),
                     QPoint(int(std::lround(box.right())) - 1, int(std::lround(box.bottom())) - 1));
        if (pixels.isValid())
            painter_->drawImage(pixels, source);
    } else {
        // Maps image pixels to the logical rectangle and then to the target: an image 50 pixels
        // wide on a width of 200 is scaled by 4, moved to the rectangle's corner and passed
        // through full_.
        QTransform t =
            QTransform::fromScale(dest.normalized().width() / source.width(),
                                  dest.normalized().height() / source.height()) *
            QTransform::fromTranslate(dest.normalized().left(), dest.normalized().top()) * full_;
        painter_->setTransform(t);
        painter_->drawImage(QPointF(0, 0), image);
    }
    painter_->restore();
}

// ---------------------------------------------------------------------------------- paths

void MetafileCanvas::BeginPath() {
    // Discards a path that is still open or was finished but not used.
    path_ = QPainterPath();
    pathOpen_ = true;
    figureOpen_ = false;
}

void MetafileCanvas::AbortPath() {
    path_ = QPainterPath();
    pathOpen_ = figureOpen_ = false;
}

void MetafileCanvas::CloseFigure() {
    if (pathOpen_ && !path_.isEmpty()) {
        path_.closeSubpath();
        // The next line or curve then starts a new figure at state_.current, which closing does
        // not move.
        figureOpen_ = false;
    }
}

void MetafileCanvas::FillPath() {
    // The copy is needed because AbortPath clears path_; ending the path first means it is used up
    // even if Fill returns early. The fill rule is the one in force now, not the one at the time
    // the shapes were added.
    QPainterPath p = path_;
    p.setFillRule(FillRule());
    AbortPath();
    Fill(p, state_.brush);
}

void MetafileCanvas::StrokePath() {
    QPainterPath p = path_;
    AbortPath();
    Stroke(p);
}

void MetafileCanvas::StrokeAndFillPath() {
    QPainterPath p = path_;
    p.setFillRule(FillRule());
    AbortPath();
    Fill(p, state_.brush);
    Stroke(p);
}

void MetafileCanvas::FlattenPath() {
    QPainterPath flat;
    // Replaces curves by line segments. path_ is in target coordinates, so their fineness suits
    // the target and not the logical units.
    for (const QPolygonF& poly : path_.toSubpathPolygons())
        flat.addPolygon(poly);
    path_ = flat;
}

void MetafileCanvas::WidenPath() {
    QPainterPathStroker stroker(MakePen());
    // MakePen gives 0 for hairlines, which has no area to outline, so they widen to one unit.
    // Other pens are at least 1.5 wide and keep their width.
    if (stroker.width() < 1)
        stroker.setWidth(1);
    path_ = stroker.createStroke(path_);
}

} // namespace mf

} // namespace tessaly
