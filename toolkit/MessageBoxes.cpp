/*
 * Builds a modal Qt box with a single button, centres it on the primary screen and blocks until it
 * is closed.
 */
#include "toolkit/MessageBoxes.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

std::string BoxText(const std::string& text) {
    std::string shown = text;
    // Replaced one for one, so "a\r\nb" becomes two line breaks, with an empty line between a and
    // b.
    for (char& c : shown)
        if (c == '\r')
            c = '\n';
    return shown;
}

void QtMessageBoxes::Show(MessageKind kind, const std::string& caption, const std::string& text) {
    const QMessageBox::Icon icon =
        kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::Critical;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(BoxText(text)),
                    QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QString::fromStdString(ok_), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Gives the box its size before the frame is measured for centring.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    // A busy pointer set by the program is not the box's: the box shows the ordinary one.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Override cursors stack: the arrow goes on top and is popped afterwards, which brings the
    // busy pointer back.
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
}
