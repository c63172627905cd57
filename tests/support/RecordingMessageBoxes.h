#pragma once
// A stand-in for the message boxes in tests.

#include "toolkit/MessageBoxes.h"

#include <string>
#include <vector>

// Remembers every box it is asked to show and closes it at once.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        MessageKind kind;
        std::string caption;
        std::string text;
    };

    void Show(MessageKind kind, const std::string& caption, const std::string& text) override {
        shown.push_back({kind, caption, text});
    }

    std::vector<Shown> shown;
};
