#pragma once
// What every control of the windows shares, laid over a Qt widget: position and size in the
// window's client coordinates, a hint with its own on/off switch, the exit event and the key
// release event.
//
// Event rules the windows rely on:
// - OnExit fires only when the focus moves from this control to another control of the same
//   window; the focus going to another window (a dialog, a message box, another program) and
//   coming back fires nothing.
// - OnKeyUp fires when a key is released, with its virtual-key code and the modifier keys,
//   provided that the control received the key's press too: a key pressed in a message box or
//   another window, whose release lands here once the focus has come back, fires nothing. The
//   releases of a held key's automatic repeat are not passed on.

#include "toolkit/Application.h"
#include "toolkit/Events.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>
#include <set>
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
    // Moves the control, keeping its size.
    void SetLeftTop(int left, int top) { this->move(left, top); }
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
    // Every key press reaches the control here, whatever its own key handling does with it.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            pressedKeys_.insert(KeyIdentity(*static_cast<QKeyEvent*>(e)));
        return Widget::event(e);
    }

    void focusOutEvent(QFocusEvent* e) override {
        pressedKeys_.clear();
        Widget::focusOutEvent(e);
        if (OnExit && FocusStayedInWindow(this))
            Guarded([&] { OnExit(this); });
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        Widget::keyReleaseEvent(e);
        if (e->isAutoRepeat())
            return;
        const bool pressedHere = pressedKeys_.erase(KeyIdentity(*e)) > 0;
        if (!OnKeyUp || !pressedHere)
            return;
        std::uint16_t key = VirtualKeyOf(*e);
        const TShiftState shift = ShiftStateOf(e->modifiers());
        Guarded([&] { OnKeyUp(this, key, shift); });
    }

private:
    // The physical key where the platform tells it, so that a press and its release match
    // whatever the modifiers do to the key's meaning; the Qt key otherwise.
    static quint64 KeyIdentity(const QKeyEvent& e) {
        return e.nativeScanCode() != 0 ? (quint64{1} << 32) | e.nativeScanCode()
                                       : static_cast<quint32>(e.key());
    }

    // Qt shows a widget's tool tip from several places (a list shows it over its viewport), so
    // the tip holds the hint only while the hint is switched on.
    void UpdateToolTip() {
        this->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
    }

    std::string hint_;
    bool showHint_ = false;
    std::set<quint64> pressedKeys_;
};

// A control that takes clicks: the left button pressed on it and released over it fires
// OnClick; the other buttons do nothing.
template <class Widget> class TClickControl : public TControl<Widget> {
public:
    using TControl<Widget>::TControl;

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool click =
            pressed_ && e->button() == Qt::LeftButton && this->rect().contains(e->pos());
        pressed_ = false;
        if (click && OnClick)
            Guarded([&] { OnClick(this); });
    }

private:
    bool pressed_ = false;
};
