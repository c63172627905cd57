#pragma once
// What every control of the windows shares, laid over a Qt widget: position and size in the
// window's client coordinates, a hint with its own on/off switch, the exit event and the key
// release event.
//
// Event rules the windows rely on:
// - OnExit fires only when the focus moves from this control to another control of the same
//   window; the focus going to another window (a dialog, a message box, another program) and
//   coming back fires nothing.
// - OnKeyUp fires when a key is released, with its virtual-key code and the modifier keys;
//   the releases of a held key's automatic repeat are not passed on.

#include "toolkit/Application.h"
#include "toolkit/Events.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>
#include <string>

// Whether the focus, just taken from `control`, went to another widget of its window.
inline bool FocusStayedInWindow(const QWidget* control) {
    const QWidget* now = QApplication::focusWidget();
    return now != nullptr && now != control && now->window() == control->window();
}

template <class Widget> class TControl : public Widget {
public:
    template <class... Args> explicit TControl(Args&&... args) : Widget(args...) {}

    void SetBounds(int left, int top, int width, int height) {
        this->setGeometry(left, top, width, height);
    }
    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) {
        hint_ = hint;
        UpdateToolTip();
    }
    // Whether the hint pops up while the mouse rests on the control (off at creation).
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) {
        showHint_ = show;
        UpdateToolTip();
        if (!show && QToolTip::isVisible())
            QToolTip::hideText();
    }

    TNotifyEvent OnExit;
    TKeyEvent OnKeyUp;

protected:
    void focusOutEvent(QFocusEvent* e) override {
        Widget::focusOutEvent(e);
        if (OnExit && FocusStayedInWindow(this))
            Guarded([&] { OnExit(this); });
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        Widget::keyReleaseEvent(e);
        if (!OnKeyUp || e->isAutoRepeat())
            return;
        std::uint16_t key = VirtualKeyOf(*e);
        const TShiftState shift = ShiftStateOf(e->modifiers());
        Guarded([&] { OnKeyUp(this, key, shift); });
    }

private:
    // Qt shows a widget's tool tip from several places (a list shows it over its viewport), so
    // the tip holds the hint only while the hint is switched on.
    void UpdateToolTip() {
        this->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
    }

    std::string hint_;
    bool showHint_ = false;
};
