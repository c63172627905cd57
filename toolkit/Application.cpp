/*
 * Sends message boxes and failure reports through one application object, and keeps the state of
 * the busy pointer. A failure caught by Guarded comes to HandleException, which rethrows it to
 * find its type and hands it to ShowException. Boxes are shown through boxes_, so a replacement
 * that is installed receives them all.
 */
#include "toolkit/Application.h"

#include "errors/Exception.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>

TApplication::TApplication() : boxes_(&realBoxes_) {}

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::SetBoxCaptions(const BoxCaptions& captions) {
    captions_ = captions;
    realBoxes_.SetOkCaption(captions.ok);
}

void TApplication::SetMessageBoxes(MessageBoxes* boxes) {
    boxes_ = boxes ? boxes : &realBoxes_;
}

void TApplication::ShowMessage(MessageKind kind, const std::string& text) {
    switch (kind) {
    case MessageKind::Information:
        boxes_->Show(kind, captions_.information, text);
        break;
    case MessageKind::Error:
        boxes_->Show(kind, captions_.error, text);
        break;
    case MessageKind::ErrorReport:
        boxes_->Show(kind, title_, text);
        break;
    }
}

std::string ErrorReportText(const std::string& message) {
    // "Disk full" gains a stop, "Done!" does not, and "Why?" becomes "Why?." because "?" lies
    // above ".". The cast makes the bytes of non-ASCII letters count as high where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void TApplication::ShowException(const std::exception& failure) {
    // A busy pointer left by the failing handler would sit over the report.
    SetScreenCursor(crDefault);
    boxes_->Show(MessageKind::ErrorReport, title_, ErrorReportText(failure.what()));
}

void TApplication::HandleException() {
    try {
        // Valid only while a failure is being handled; elsewhere a bare throw ends the program.
        throw;
    } catch (const std::exception& failure) {
        ShowException(failure);
    } catch (...) {
        ShowException(Exception("Unknown failure"));
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::Run() {
    QApplication::exec();
}

namespace {
TCursor screenCursor = crDefault;
}

void SetScreenCursor(TCursor cursor) {
    // Qt stacks override cursors, so ignoring a repeated request keeps each restore paired with
    // one push.
    if (cursor == screenCursor)
        return;
    screenCursor = cursor;
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

TCursor ScreenCursor() {
    return screenCursor;
}

// A nested instance finds crHourGlass here, so its end changes nothing and the outermost one
// restores the pointer.
TBusyCursor::TBusyCursor() : previous_(ScreenCursor()) {
    SetScreenCursor(crHourGlass);
}

TBusyCursor::~TBusyCursor() {
    SetScreenCursor(previous_);
}
