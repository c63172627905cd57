#pragma once
// A line of text on a form. It sizes itself to its text, keeps its top-left corner, shows the
// form's background, and has a font and a colour of its own. OnClick fires on a left click.

#include "toolkit/Control.h"

#include <QColor>
#include <QLabel>
#include <string>

class TLabel : public TClickControl<QLabel> {
public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption);

    // The forms' font family at `pixelHeight` pixels, bold or regular.
    void SetFont(int pixelHeight, bool bold);
    // The colour of the text (the window-text colour by default).
    void SetColor(const QColor& colour);
    // The hand pointer while the mouse is over the label, as over a link.
    void SetHandPointer(bool hand);

private:
    void FitText();
};
