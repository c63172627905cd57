#include "FS/FullScreen.h"

#include <QResizeEvent>

using namespace tessaly;

namespace {

// The layout's client area, replaced by the whole screen when the viewer is shown.
constexpr int kDesignWidth = 427;
constexpr int kDesignHeight = 272;

} // namespace

TFullScreen::TFullScreen(const std::string& viewFile, int displayBitsPerPixel, Placement placement,
                         QWidget* owner)
    : TForm(owner), viewFile_(viewFile) {
    SetBorderStyle(bsNone);
    SetColor(clWindow);
    SetWindowState(wsMaximized);
    resize(kDesignWidth, kDesignHeight);
    Image1 = new TImage(this);
    Image1->SetStretch(true);
    Image1->SetPlacement(placement);
    Image1->SetDisplayBitsPerPixel(displayBitsPerPixel);
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->OnClick = [this](QObject* sender) { Image1Click(sender); };
    OnKeyPress = [this](QObject* sender, char16_t& key) { FormKeyPress(sender, key); };
    setFocusPolicy(Qt::StrongFocus);
    RunCreationHandler([this] { FormCreate(this); });
}

void TFullScreen::FormCreate(QObject*) {
    Image1->LoadFromFile(viewFile_);
}

void TFullScreen::FormKeyPress(QObject*, char16_t&) {
    close();
}

void TFullScreen::Image1Click(QObject*) {
    close();
}

void TFullScreen::resizeEvent(QResizeEvent* e) {
    TForm::resizeEvent(e);
    Image1->SetBounds(0, 0, width(), height());
}
