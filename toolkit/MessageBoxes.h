#pragma once
// The one way the program shows a message box. The program installs the real boxes; tests
// install a recorder that answers at once (tests/support/RecordingMessageBoxes.h), so no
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

// The texts of the boxes that the program gives the toolkit.
struct BoxCaptions {
    std::string information; // caption of an information box
    std::string error;       // caption of an error box
    std::string ok;          // the one button's caption
};

// Real QMessageBoxes, centred on the screen.
class QtMessageBoxes : public MessageBoxes {
public:
    void SetOkCaption(const std::string& ok) { ok_ = ok; }
    void Show(MessageKind kind, const std::string& caption, const std::string& text) override;

private:
    std::string ok_ = "OK";
};

// The text as a box shows it: each carriage return becomes a line break.
std::string BoxText(const std::string& text);
