#include "graphics/Metafile.h"

#include "errors/Exception.h"
#include "graphics/metafile/MetafileCanvas.h"

#include <QPainter>
#include <cmath>

using namespace tessaly;

namespace {

constexpr double kScreenDpi = 96;
constexpr double kMmPerInch = 25.4;

int ToPixels(double value) {
    return int(std::clamp(std::lround(value), 0L, 1L << 24));
}

} // namespace

void TMetafile::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    std::optional<EmfHeader> emf = ReadEmfHeader(bytes);
    std::optional<WmfHeader> wmf;
    if (!emf)
        wmf = ReadWmfHeader(bytes);
    if (!emf && !wmf)
        throw EInvalidGraphic("Metafile is not valid");

    QRectF frame;
    QPointF unitsPerMm;
    int width = 0, height = 0;
    if (emf) {
        QSize device = emf->device, mm = emf->millimeters;
        unitsPerMm = QPointF(kScreenDpi / kMmPerInch, kScreenDpi / kMmPerInch);
        if (device.width() > 0 && device.height() > 0 && mm.width() > 0 && mm.height() > 0)
            unitsPerMm =
                QPointF(double(device.width()) / mm.width(), double(device.height()) / mm.height());
        QRectF f(QPointF(emf->frame.left(), emf->frame.top()),
                 QPointF(emf->frame.right(), emf->frame.bottom()));
        f = f.normalized();
        frame = QRectF(f.left() * unitsPerMm.x() / 100, f.top() * unitsPerMm.y() / 100,
                       f.width() * unitsPerMm.x() / 100, f.height() * unitsPerMm.y() / 100);
        width = ToPixels(f.width() * kScreenDpi / 2540);
        height = ToPixels(f.height() * kScreenDpi / 2540);
    } else {
        if (!wmf->placeable)
            wmf->frame = WmfFrameFromRecords(bytes, *wmf, StartGui());
        double inch = wmf->unitsPerInch;
        unitsPerMm = QPointF(inch / kMmPerInch, inch / kMmPerInch);
        frame = QRectF(0, 0, wmf->frame.width(), wmf->frame.height());
        width = ToPixels(wmf->frame.width() * kScreenDpi / inch);
        height = ToPixels(wmf->frame.height() * kScreenDpi / inch);
    }

    bytes_ = std::move(bytes);
    emf_ = emf;
    wmf_ = wmf;
    frame_ = frame;
    unitsPerMm_ = unitsPerMm;
    width_ = width;
    height_ = height;
}

void TMetafile::Paint(QImage& target, const QRect& rect, int) {
    QRect clip = rect.normalized() & target.rect();
    if (rect.isEmpty() || clip.isEmpty() || (!emf_ && !wmf_) || frame_.width() <= 0 ||
        frame_.height() <= 0)
        return;
    QTransform deviceToTarget =
        QTransform::fromTranslate(-frame_.left(), -frame_.top()) *
        QTransform::fromScale(rect.width() / frame_.width(), rect.height() / frame_.height()) *
        QTransform::fromTranslate(rect.left(), rect.top());
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    mf::MetafileCanvas canvas(&painter, deviceToTarget, clip, unitsPerMm_);
    canvas.SetGuiStarter(StartGui());
    if (emf_) {
        PlayEmf(bytes_, *emf_, canvas);
        return;
    }
    // The records' window maps onto the whole frame.
    mf::DcState& s = canvas.State();
    s.mapMode = mf::kMmAnisotropic;
    s.windowOrg = wmf_->frame.topLeft();
    s.windowExt = QPointF(wmf_->frame.width(), wmf_->frame.height());
    s.viewportOrg = QPointF(0, 0);
    s.viewportExt = QPointF(frame_.width(), frame_.height());
    canvas.MappingChanged();
    PlayWmf(bytes_, *wmf_, canvas);
}
