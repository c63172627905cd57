#include "toolkit/Form.h"

#include "toolkit/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    SetBorderStyle(bsSizeable);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels, as the layouts are, so the text does not grow with the screen's resolution
    // setting.
    font.setPixelSize(11);
    setFont(font);
    SetColor(clBtnFace);
    setAutoFillBackground(true);
}

void TForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    // CustomizeWindowHint switches off Qt's default title bar buttons, leaving those named here.
    // Changing the flags of a window already shown hides it, so it must be shown again afterwards.
    const Qt::WindowFlags title = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (style) {
    case bsSizeable:
        setWindowFlags(Qt::Window | title | Qt::WindowMinimizeButtonHint);
        break;
    case bsDialog:
        setWindowFlags(Qt::Window | title);
        break;
    case bsNone:
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        break;
    }
}

void TForm::SetColor(TFormColor color) {
    QPalette colours = palette();
    // Colours come from the application's palette, not the form's own, so an earlier SetColor has
    // no influence.
    const QPalette standard = QApplication::palette();
    colours.setColor(QPalette::Window,
                     standard.color(color == clWindow ? QPalette::Base : QPalette::Button));
    setPalette(colours);
}

void TForm::LockClientSize(int width, int height) {
    setFixedSize(width, height);
}

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (!isVisible())
        return;
    switch (state) {
    case wsNormal:
        showNormal();
        break;
    case wsMinimized:
        showMinimized();
        break;
    case wsMaximized:
        showMaximized();
        break;
    }
}

void TForm::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out taskbars and panels. In one of 1920 × 1040 at 0, 0, a window
    // of 617 × 391 goes to 651, 324.
    const QRect available = screen->availableGeometry();
    // A window's position is that of its outer top-left corner, frame included.
    move(available.x() + (available.width() - Width()) / 2,
         available.y() + (available.height() - Height()) / 2);
}

void TForm::ShowByState() {
    CenterOnScreen();
    switch (windowState_) {
    case wsNormal:
        show();
        break;
    case wsMinimized:
        // Set before the call, since the change of state may be reported while it runs;
        // changeEvent uses it to recognise the later restoring.
        minimizedByState_ = true;
        showMinimized();
        break;
    case wsMaximized:
        showMaximized();
        break;
    }
}

TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    shownModally_ = true;
    setWindowModality(Qt::ApplicationModal);
    QPointer<TForm> self(this);
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (windowState_ == wsMaximized && screen) {
        // The whole screen, also where no window manager makes a maximized window so. On
        // Wayland, where a client cannot place itself, the full screen is asked for on the
        // window's screen's output: the primary one, not the one its owner stands on.
        setScreen(screen);
        setGeometry(screen->geometry());
        showFullScreen();
    } else {
        CenterOnScreen();
        show();
    }
    while (self && isVisible() && modalResult_ == mrNone)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::EventLoopExec);
    if (!self)
        return mrCancel;
    shownModally_ = false;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
}

void TForm::RunCreationHandler(const std::function<void()>& handler) {
    Guarded(handler);
}

void TForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (OnResize)
        Guarded([&] { OnResize(this); });
}

void TForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Only a window minimized by ShowByState turns to wsNormal when restored. Clearing the flag
    // keeps later minimizing by the user from changing the recorded state.
    if (!(QWidget::windowState() & Qt::WindowMinimized) && minimizedByState_) {
        minimizedByState_ = false;
        windowState_ = wsNormal;
    }
}

TButton* TForm::FindButton(const std::function<bool(const TButton&)>& matches) const {
    // TButton declares no meta object of its own, so it is told from other push buttons here.
    for (QPushButton* child : findChildren<QPushButton*>()) {
        auto* button = dynamic_cast<TButton*>(child);
        // findChildren also goes into forms owned by this one; comparing window() leaves their
        // buttons out. The first match wins.
        if (button && button->window() == this && button->isVisible() && button->isEnabled() &&
            matches(*button))
            return button;
    }
    return nullptr;
}

void TForm::keyPressEvent(QKeyEvent* e) {
    const bool plain =
        !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const std::uint16_t key = VirtualKeyOf(*e);
    TButton* button = nullptr;
    // Buttons come before OnKeyPress: a plain S clicks the button whose accelerator is 83, and
    // only without such a button does the character reach the handler. Shift+S always goes to the
    // character step.
    if (plain && key == VK_RETURN)
        button = FindButton([](const TButton& b) { return b.Default(); });
    else if (plain && key >= 'A' && key <= 'Z')
        button = FindButton([&](const TButton& b) { return b.Accelerator() == key; });
    if (button != nullptr) {
        button->click();
        return;
    }
    char16_t character = CharacterOf(*e);
    if (character != 0 && OnKeyPress) {
        Guarded([&] { OnKeyPress(this, character); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void TForm::closeEvent(QCloseEvent* e) {
    TCloseAction action = shownModally_ ? caHide : caFree;
    bool completed = true;
    if (OnClose) {
        // Becomes true only if OnClose returns normally; after a failure caught by Guarded it is
        // still false, and the window stays open.
        completed = false;
        Guarded([&] {
            OnClose(this, action);
            completed = true;
        });
    }
    if (!completed || action == caNone) {
        e->ignore();
        return;
    }
    // A result already given by a button is kept; mrCancel only fills the gap.
    if (shownModally_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    e->accept();
}
