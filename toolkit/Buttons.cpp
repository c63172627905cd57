/*
 * Brings mouse clicks and Enter to one place, Clicked(), which hands the modal result to the form
 * before it runs OnClick, and cuts glyph sheets into icons. The handler runs under Guarded, so its
 * failure is reported and does not reach Qt.
 */
#include "toolkit/Buttons.h"

#include "toolkit/Form.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent) {
    // Keeps Qt from making the button a default one by itself; the Default property decides that.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Clicked(); });
}

void TButton::Clicked() {
    Guarded([&] {
        if (modalResult_ != mrNone)
            if (auto* form = dynamic_cast<TForm*>(window()))
                form->SetModalResult(modalResult_);
        if (OnClick)
            OnClick(this);
    });
}

char TButton::Accelerator() const {
    const QString caption = text();
    // A final "&" marks nothing, and "&&" is skipped as a pair: "A&&B &Go" gives G. A marked
    // letter outside ASCII gives 0.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        const QChar next = caption[i + 1];
        if (next == QLatin1Char('&')) {
            ++i;
            continue;
        }
        const char16_t letter = next.toUpper().unicode();
        return letter < 128 ? static_cast<char>(letter) : 0;
    }
    return 0;
}

void TButton::keyPressEvent(QKeyEvent* e) {
    // Repeats of a held key are left out, or one long press would click many times.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        return;
    }
    TControl<QPushButton>::keyPressEvent(e);
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetGlyph(const QPixmap& glyph, int count) {
    if (glyph.isNull() || count < 1)
        return;
    QImage sheet = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    // Copied before the loop, which clears this very pixel too.
    const QRgb transparent = sheet.pixel(0, sheet.height() - 1);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (sheet.pixel(x, y) == transparent)
                sheet.setPixel(x, y, qRgba(0, 0, 0, 0));
    // A sheet 36 wide with two images gives 18 each; count is at least 1 here, so the division is
    // defined.
    const int width = sheet.width() / count;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(sheet.copy(0, 0, width, sheet.height())), QIcon::Normal);
    if (count > 1)
        icon.addPixmap(QPixmap::fromImage(sheet.copy(width, 0, width, sheet.height())),
                       QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(width, sheet.height()));
}
