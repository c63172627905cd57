#include "toolkit/Label.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

void TLabel::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    FitText();
}

void TLabel::SetFont(int pixelHeight, bool bold) {
    QFont own = font();
    own.setPixelSize(pixelHeight);
    own.setBold(bold);
    setFont(own);
    FitText();
}

void TLabel::SetColor(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

void TLabel::SetHandPointer(bool hand) {
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLabel::FitText() {
    resize(sizeHint());
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
    pressed_ = false;
    if (click && OnClick)
        Guarded([&] { OnClick(this); });
}
