#pragma once
// The base of every window of the program.
//
// Size: the layouts give a window's outer size, frame included, and place the controls in
// client coordinates. The frame on this desktop belongs to the window manager and differs from
// one desktop to the next, so a form counts with the frame of its layout (a 4-pixel border on
// each side and a 19-pixel caption: 8 pixels of width and 27 of height): Width() and Height()
// are the client size plus that frame, and setting them sets the client size accordingly. A
// 617 × 391 window thus has a 609 × 364 client area, whatever the window manager draws around.
//
// Creation: a derived window builds its controls, then calls RunCreationHandler with its
// creation handler; a failure in it goes to the default error report and the window is still
// created. The program then shows it with ShowByState.

#include "toolkit/Buttons.h"
#include "toolkit/Events.h"

#include <QWidget>
#include <functional>
#include <string>

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// bsSizeable: title bar with system menu, minimize and close box (the program's main window);
// bsDialog: title bar with a close box only, fixed size; bsNone: no frame and no title bar.
enum TFormBorderStyle { bsSizeable, bsDialog, bsNone };
// The background: the system's button-face colour (every form's by default) or its window
// colour.
enum TFormColor { clBtnFace, clWindow };

class TForm : public QWidget {
public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;

    // A form owned by `parent` (another form) stays above it and is destroyed with it.
    explicit TForm(QWidget* parent = nullptr);

    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(const std::string& caption);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    void SetColor(TFormColor color);

    // Outer size, frame of the layout included (none for a form without a frame).
    int Width() const { return width() + FrameWidth(); }
    int Height() const { return height() + FrameHeight(); }
    void SetWidth(int width) { resize(width - FrameWidth(), height()); }
    void SetHeight(int height) { resize(width(), height - FrameHeight()); }
    // Fixes the client size: the user cannot resize the window nor maximize it.
    void LockClientSize(int width, int height);

    // Before the window is first shown, setting the state only records it. A minimized
    // window that the user restores is in state wsNormal from then on; a window the user
    // minimizes keeps its state (the whole application is minimized).
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // The first showing: wsNormal centred on the screen, wsMinimized as a minimized taskbar
    // entry only, wsMaximized maximized.
    void ShowByState();
    // Centres the window on the primary screen.
    void CenterOnScreen();

    // Shows the window modally and returns its modal result once it closes: the result a
    // button gave it, or mrCancel when it was closed otherwise. A window in state wsMaximized
    // covers the whole primary screen; any other is centred on it.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    // A result other than mrNone closes a modally shown window.
    void SetModalResult(TModalResult result);

    TNotifyEvent OnResize;
    // A key press that produces a character (see CharacterOf) and that no control of the form
    // took: the form itself has the focus, or the control that has it leaves the key alone.
    TKeyPressEvent OnKeyPress;
    // Runs when the window is asked to close; a failure in it keeps the window open.
    std::function<void(QObject* sender, TCloseAction& action)> OnClose;

protected:
    void RunCreationHandler(const std::function<void()>& handler);

    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Keys that no control took: Enter clicks the default button, a plain letter clicks the
    // button whose accelerator it is, and a character goes to OnKeyPress.
    void keyPressEvent(QKeyEvent* e) override;

private:
    int FrameWidth() const { return borderStyle_ == bsNone ? 0 : kFrameWidth; }
    int FrameHeight() const { return borderStyle_ == bsNone ? 0 : kFrameHeight; }
    // The enabled, visible button of this form that `matches` accepts; nullptr when none.
    TButton* FindButton(const std::function<bool(const TButton&)>& matches) const;

    TFormBorderStyle borderStyle_ = bsSizeable;
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    bool shownModally_ = false;
    bool minimizedByState_ = false;
};
