#include "toolkit/Image.h"

#include "graphics/Placement.h"

#include <QPainter>
#include <QTimer>
#include <exception>

using namespace tessaly;

TImage::TImage(QWidget* parent) : TClickControl<QWidget>(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::Changed() {
    drawn_ = false;
    update();
}

void TImage::LoadFromFile(const std::string& path) {
    picture_.LoadFromFile(path);
    Changed();
}

void TImage::Assign(std::unique_ptr<TGraphic> graphic) {
    picture_.Assign(std::move(graphic));
    Changed();
}

void TImage::Clear() {
    picture_.Clear();
    Changed();
}

void TImage::SetDisplayBitsPerPixel(int bits) {
    displayBits_ = bits;
    Changed();
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    Changed();
}

void TImage::SetPlacement(tessaly::Placement placement) {
    placement_ = placement;
    Changed();
}

const QImage& TImage::Drawing() {
    if (!drawn_)
        Draw();
    return drawing_;
}

void TImage::Draw() {
    drawn_ = true;
    drawing_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const QWidget* window = this->window();
    drawing_.fill(window ? window->palette().color(QPalette::Window)
                         : palette().color(QPalette::Window));
    if (picture_.Graphic() == nullptr)
        return;
    const QRect rect = stretch_ ? PictureRect(picture_.Graphic(), size(), placement_)
                                : QRect(0, 0, picture_.Width(), picture_.Height());
    try {
        picture_.Draw(drawing_, rect, displayBits_);
    } catch (...) {
        // Reported after the paint is over: a message box must not run inside a paint.
        QTimer::singleShot(0, [failure = std::current_exception()] {
            Guarded([&] { std::rethrow_exception(failure); });
        });
    }
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Drawing());
}

void TImage::resizeEvent(QResizeEvent* e) {
    TClickControl<QWidget>::resizeEvent(e);
    drawn_ = false;
}
