/*
 * Carries out records that both formats share, reading their parameters through format_ and
 * passing them to the canvas or the object table. The handlers that draw read all their fields
 * first and return false for a record that ends early, so nothing is drawn from partial values.
 */
#include "graphics/metafile/MetafilePlayer.h"

namespace tessaly {

namespace mf {

bool RecordPlayer::SetPolyFillMode(MetafileReader& r) {
    State().fillMode = ReadUnsigned(r, format_.width) == kWinding ? kWinding : kAlternate;
    return true;
}

bool RecordPlayer::RoundRect(MetafileReader& r) {
    auto [left, top, right, bottom, width, height] = ReadParams<6>(r, format_);
    if (!r.Ok())
        return false;
    canvas_.RoundRect(QRectF(QPointF(left, top), QPointF(right, bottom)), QSizeF(width, height));
    return true;
}

bool RecordPlayer::SetPixel(MetafileReader& r) {
    // The colour is the last parameter: a format that stores parameters last first has it
    // before the point.
    QPointF p;
    QColor color;
    if (format_.lastFirst)
        color = ColorRef(r.U32());
    p = ReadPoint(r, format_);
    if (!format_.lastFirst)
        color = ColorRef(r.U32());
    if (!r.Ok())
        return false;
    canvas_.SetPixel(p, color);
    return true;
}

bool RecordPlayer::SaveDc(MetafileReader&) {
    canvas_.Save();
    return true;
}

bool RecordPlayer::RestoreDc(MetafileReader& r) {
    // The result of Restore is dropped: a number with no saved state still counts as a played
    // record.
    canvas_.Restore(ReadInt(r, format_.width));
    return true;
}

bool RecordPlayer::DeleteObject(MetafileReader& r) {
    objects_.Remove(ReadUnsigned(r, format_.width));
    return true;
}

} // namespace mf

} // namespace tessaly
