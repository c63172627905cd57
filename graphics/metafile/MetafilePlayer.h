#pragma once
// What the WMF and the EMF player share: the canvas they draw on, the table of the objects the
// records create, and handlers for the records both formats have, which read the parameters
// as the player's format stores them (see MetafileFields.h). A player lists these handlers in
// its record table next to its own.

#include "graphics/metafile/MetafileCanvas.h"
#include "graphics/metafile/MetafileFields.h"
#include "graphics/metafile/MetafileObjects.h"
#include "graphics/metafile/MetafileReader.h"

#include <cstddef>
#include <variant>

namespace tessaly {

namespace mf {

class RecordPlayer {
protected:
    RecordPlayer(MetafileCanvas& canvas, std::size_t objects, ParamFormat format)
        : canvas_(canvas), objects_(objects), format_(format) {}

    MetafileCanvas& Canvas() { return canvas_; }
    DcState& State() { return canvas_.State(); }
    ObjectTable& Objects() { return objects_; }
    ParamFormat Format() const { return format_; }

    // The object in slot `index` when it is a T, else null.
    template <typename T> const T* Object(std::size_t index) const {
        const MetafileObject* object = objects_.Get(index);
        return object ? std::get_if<T>(object) : nullptr;
    }

    // Records that set a number or a colour of the drawing state.
    template <int DcState::*Field> bool SetNumber(MetafileReader& r) {
        State().*Field = int(ReadUnsigned(r, format_.width));
        return true;
    }
    template <QColor DcState::*Field> bool SetColor(MetafileReader& r) {
        State().*Field = ColorRef(r.U32());
        return true;
    }
    bool SetPolyFillMode(MetafileReader& r);

    // Records that hand the canvas one number, or nothing.
    template <void (MetafileCanvas::*Call)(int)> bool NumberRecord(MetafileReader& r) {
        (canvas_.*Call)(int(ReadUnsigned(r, format_.width)));
        return true;
    }
    template <void (MetafileCanvas::*Call)()> bool EmptyRecord(MetafileReader&) {
        (canvas_.*Call)();
        return true;
    }

    // A point of the mapping, taken as read even from a record too short to hold it.
    template <void (MetafileCanvas::*Set)(QPointF)> bool PointSetting(MetafileReader& r) {
        (canvas_.*Set)(ReadPoint(r, format_));
        return true;
    }

    // A point to draw to or move to; a record too short to hold it does nothing.
    template <void (MetafileCanvas::*Draw)(QPointF)> bool PointRecord(MetafileReader& r) {
        QPointF p = ReadPoint(r, format_);
        if (r.Ok())
            (canvas_.*Draw)(p);
        return true;
    }

    // Records of a rectangle, of an arc and of scale factors. These and the ones below stop
    // playback when the record is too short for its parameters.
    template <void (MetafileCanvas::*Draw)(QRectF)> bool RectRecord(MetafileReader& r) {
        QRectF rect = ReadRect(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Draw)(rect);
        return true;
    }
    template <void (MetafileCanvas::*Draw)(QRectF, QPointF, QPointF)>
    bool ArcRecord(MetafileReader& r) {
        ArcParams arc = ReadArc(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Draw)(arc.box, arc.start, arc.end);
        return true;
    }
    template <void (MetafileCanvas::*Scale)(double, double, double, double)>
    bool ScaleExtent(MetafileReader& r) {
        auto [xNum, xDen, yNum, yDen] = ReadParams<4>(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Scale)(xNum, xDen, yNum, yDen);
        return true;
    }
    bool RoundRect(MetafileReader& r);
    bool SetPixel(MetafileReader& r);

    bool SaveDc(MetafileReader& r);
    bool RestoreDc(MetafileReader& r);
    bool DeleteObject(MetafileReader& r);

private:
    MetafileCanvas& canvas_;
    ObjectTable objects_;
    ParamFormat format_;
};

} // namespace mf

} // namespace tessaly
