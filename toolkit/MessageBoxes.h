#pragma once
// The one way the program shows a message box. The program installs the real boxes; tests
// install a recorder that answers at once (tests/ui/support/RecordingMessageBoxes.h), so no
// test ever waits for a user.

#include <string>

enum class MessageKind {
    Information, // caption "Information", information icon
    Error,       // caption "Error", error icon
    ErrorReport, // the default error report: the application title, stop icon
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box with one "OK" button (default and escape button) and returns when it
    // is closed. Each carriage return in `text` starts a new line.
    virtual void Show(MessageKind kind, const std::string& caption, const std::string& text) = 0;
};

// Real QMessageBoxes, centred on the screen.
class QtMessageBoxes : public MessageBoxes {
public:
    void Show(MessageKind kind, const std::string& caption, const std::string& text) override;
};

// The text as a box shows it: each carriage return becomes a line break.
std::string BoxText(const std::string& text);
