#pragma once
// What the WMF and the EMF player share: the canvas they draw on, the table of the objects the
// records create, and handlers for the records both formats have, which read the parameters
// as the player's format stores them (see MetafileFields.h). A player lists these handlers in
// its record table next to its own.

#include "graphics/MetafileCanvas.h"
#include "graphics/MetafileFields.h"
#include "graphics/MetafileObjects.h"
#include "graphics/MetafileReader.h"

#include <cstddef>
#include <variant>

namespace mf {

class TRecordPlayer {
protected:
    TRecordPlayer(TMetafileCanvas& canvas, std::size_t objects, TParamFormat format)
        : canvas_(canvas), objects_(objects), format_(format) {}

    TMetafileCanvas& Canvas() { return canvas_; }
    TDcState& State() { return canvas_.State(); }
    TObjectTable& Objects() { return objects_; }
    TParamFormat Format() const { return format_; }

    // The object in slot `index` when it is a T, else null.
    template <typename T> const T* Object(std::size_t index) const {
        const TObject* object = objects_.Get(index);
        return object ? std::get_if<T>(object) : nullptr;
    }

    // Records that set a number or a colour of the drawing state.
    template <int TDcState::*Field> bool SetNumber(TMetafileReader& r) {
        State().*Field = int(ReadUnsigned(r, format_.width));
        return true;
    }
    template <QColor TDcState::*Field> bool SetColor(TMetafileReader& r) {
        State().*Field = ColorRef(r.U32());
        return true;
    }
    bool SetPolyFillMode(TMetafileReader& r);

    // Records that hand the canvas one number, or nothing.
    template <void (TMetafileCanvas::*Call)(int)> bool NumberRecord(TMetafileReader& r) {
        (canvas_.*Call)(int(ReadUnsigned(r, format_.width)));
        return true;
    }
    template <void (TMetafileCanvas::*Call)()> bool EmptyRecord(TMetafileReader&) {
        (canvas_.*Call)();
        return true;
    }

    // A point of the mapping, taken as read even from a record too short to hold it.
    template <void (TMetafileCanvas::*Set)(QPointF)> bool PointSetting(TMetafileReader& r) {
        (canvas_.*Set)(ReadPoint(r, format_));
        return true;
    }

    // A point to draw to or move to; a record too short to hold it does nothing.
    template <void (TMetafileCanvas::*Draw)(QPointF)> bool PointRecord(TMetafileReader& r) {
        QPointF p = ReadPoint(r, format_);
        if (r.Ok())
            (canvas_.*Draw)(p);
        return true;
    }

    // Records of a rectangle, of an arc and of scale factors. These and the ones below stop
    // playback when the record is too short for its parameters.
    template <void (TMetafileCanvas::*Draw)(QRectF)> bool RectRecord(TMetafileReader& r) {
        QRectF rect = ReadRect(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Draw)(rect);
        return true;
    }
    template <void (TMetafileCanvas::*Draw)(QRectF, QPointF, QPointF)>
    bool ArcRecord(TMetafileReader& r) {
        TArcParams arc = ReadArc(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Draw)(arc.box, arc.start, arc.end);
        return true;
    }
    template <void (TMetafileCanvas::*Scale)(double, double, double, double)>
    bool ScaleExtent(TMetafileReader& r) {
        auto [xNum, xDen, yNum, yDen] = ReadParams<4>(r, format_);
        if (!r.Ok())
            return false;
        (canvas_.*Scale)(xNum, xDen, yNum, yDen);
        return true;
    }
    bool RoundRect(TMetafileReader& r);
    bool SetPixel(TMetafileReader& r);

    bool SaveDc(TMetafileReader& r);
    bool RestoreDc(TMetafileReader& r);
    bool DeleteObject(TMetafileReader& r);

private:
    TMetafileCanvas& canvas_;
    TObjectTable objects_;
    TParamFormat format_;
};

} // namespace mf
