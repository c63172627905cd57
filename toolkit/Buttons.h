#pragma once
// Push buttons. A click (mouse, Space, or Enter while the button has the focus) first gives
// the button's modal result to its form, then runs OnClick.

#include "toolkit/Control.h"

#include <QPixmap>
#include <QPushButton>

// Modal results of a form and of the buttons that close it.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrIgnore = 5 };

class TButton : public TControl<QPushButton> {
public:
    explicit TButton(QWidget* parent = nullptr);

    // The caption as given: "&" marks the next letter as the button's accelerator, shown
    // underlined ("&&" is a plain "&").
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    // The accelerator's letter in capitals, or 0 when the caption marks none.
    char Accelerator() const;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }

    // The default button of its form: Enter pressed without Shift, Ctrl or Alt while no
    // other button has the focus clicks it (see TForm).
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Clicked();

    TModalResult modalResult_ = mrNone;
    bool default_ = false;
};

// A button with a glyph beside its caption.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    // `glyph` holds `count` images of equal width side by side: the first for the enabled
    // button, the second (when there is one) for the disabled button. The colour of the
    // bottom-left pixel is transparent.
    void SetGlyph(const QPixmap& glyph, int count = 2);
};
