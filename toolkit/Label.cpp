/*
 * A plain-text label that resizes itself whenever its caption or font changes.
 */
#include "toolkit/Label.h"

TLabel::TLabel(QWidget* parent) : TClickControl<QLabel>(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

void TLabel::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    FitText();
}

void TLabel::SetFont(int pixelHeight, bool bold) {
    // Starts from the current font, so the family is kept.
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
    // Resizing leaves the position alone, so the text grows or shrinks from the top-left corner.
    resize(sizeHint());
}
