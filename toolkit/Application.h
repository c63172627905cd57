#pragma once
// The application object: the title, the main window, the message loop and its end request,
// the message boxes, the default error report and the guard every event handler runs in.
//
// How the rest of the program uses it:
//   Application().SetBoxCaptions({"Information", "Error", "OK"});  // once, at the start
//   Application().ShowMessage(MessageKind::Information, text);  // caption "Information"
//   Application().ShowMessage(MessageKind::Error, text);        // caption "Error"
//   Application().ShowException(failure);  // the default error report
//   Application().Terminate();             // ends the program once the loop takes the request
//   TBusyCursor busy;                      // hourglass until the end of the scope
//   Guarded([&] { ... });                  // runs a handler; a failure goes to the report
// Tests install a recorder (tests/support/RecordingMessageBoxes.h) in place of the real boxes:
//   RecordingMessageBoxes boxes;
//   Application().SetMessageBoxes(&boxes);   // and SetMessageBoxes(nullptr) when done

#include "toolkit/MessageBoxes.h"

#include <exception>
#include <memory>
#include <string>

class QWidget;

class TApplication {
public:
    TApplication();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // The captions of the information and error boxes and of their button.
    void SetBoxCaptions(const BoxCaptions& captions);

    // The boxes in use; nullptr puts the real boxes back. The application does not own them.
    void SetMessageBoxes(MessageBoxes* boxes);
    MessageBoxes& Boxes() { return *boxes_; }

    // A message box of kind information or error, captioned as SetBoxCaptions says, with one
    // button; returns when it is closed.
    void ShowMessage(MessageKind kind, const std::string& text);
    // The default error report: the failure's message with the full-stop rule, the title as
    // caption, the stop icon, one OK button.
    void ShowException(const std::exception& failure);
    // Reports the failure being handled now (for use inside a catch block).
    void HandleException();

    // Asks the message loop to end: a queued quit. Returns at once; the program ends when the
    // loop takes the request. Requested before the loop runs, it ends the loop at its start.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Forgets an end request that the loop has not taken (tests that start several windows).
    void ClearTerminated() { terminated_ = false; }

    // Runs the message loop until the end request.
    void Run();

private:
    std::string title_;
    BoxCaptions captions_;
    QtMessageBoxes realBoxes_;
    MessageBoxes* boxes_;
    bool terminated_ = false;
};

// The one application object of the program.
TApplication& Application();

// The default error report's text: the message, with a "." added when the message is not
// empty and its last character's code is above that of ".".
std::string ErrorReportText(const std::string& message);

// Runs an event handler. A failure it raises goes to the default error report, the rest of
// the handler is skipped and the program carries on: no failure ever leaves the guard.
template <class Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        try {
            Application().HandleException();
        } catch (...) {
        }
    }
}

// The mouse pointer shapes the program asks for.
enum TCursor { crDefault, crHourGlass };

// The pointer over every window of the program: crHourGlass shows the busy pointer,
// crDefault gives the pointer back to the windows.
void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();

// Shows the busy pointer while it lives and puts back the pointer that was there before.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TCursor previous_;
};
