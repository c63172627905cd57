/*
 * Builds a fixed-size dialog of four labels and one button entirely in its constructor. The fourth
 * label serves as the link: a click on it passes its own caption to the desktop, so the text shown
 * and the address opened are one string.
 */
#include "AboutU/AboutForm.h"

#include "resources/Resources.h"
#include "texts/Texts.h"

using namespace tessaly;

namespace {

constexpr int kClientWidth = 172;
constexpr int kClientHeight = 155;

// A label at its place with its own text, font and colour.
TLabel* NewLabel(QWidget* parent, int left, int top, const char* text, int pixelHeight, bool bold,
                 const QColor& colour) {
    auto* label = new TLabel(parent);
    label->SetFont(pixelHeight, bold);
    label->SetColor(colour);
    label->SetCaption(text);
    label->SetLeftTop(left, top);
    return label;
}

} // namespace

TAboutForm::TAboutForm(Desktop& desktop, QWidget* owner) : TForm(owner), desktop_(desktop) {
    SetBorderStyle(bsDialog);
    SetCaption(texts::kAboutCaption);
    LockClientSize(kClientWidth, kClientHeight);

    Exit = new TBitBtn(this);
    Exit->SetBounds(48, 125, 75, 25);
    Exit->SetCaption(texts::kAboutExit);
    Exit->SetGlyph(IgnoreButtonGlyph(), 2);
    // The button has no click handler here; its modal result is what ends ShowModal.
    Exit->SetModalResult(mrIgnore);
    const QColor text = palette().color(QPalette::WindowText);
    Label1 = NewLabel(this, 12, 8, texts::kAboutName, 13, false, text);
    Label2 = NewLabel(this, 36, 32, texts::kAboutVersion, 16, true, text);
    Label3 = NewLabel(this, 44, 64, texts::MakerLabel(), 16, true, Qt::red);
    Label4 = NewLabel(this, 9, 96, texts::MakerAddress(), 13, true, Qt::blue);
    Label4->SetHandPointer(true);
    // The handler captures the form, which outlives the label because it is the label's parent.
    Label4->OnClick = [this](QObject* sender) { Label4Click(sender); };
    Exit->setFocus();
}

void TAboutForm::Label4Click(QObject*) {
    desktop_.OpenUrl(Label4->Caption());
}
