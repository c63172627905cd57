#pragma once
// The full-screen viewer: the previewed picture stretched over the whole primary screen, until
// a left click or a key that types a character.

#include "toolkit/Form.h"
#include "toolkit/Image.h"

#include <string>

class TFullScreen : public TForm {
public:
    // Builds the viewer and runs FormCreate, which loads the picture at `viewFile` (the main
    // window's ViewFile) to be drawn for a display of `displayBitsPerPixel`. `owner` is the
    // main window.
    TFullScreen(const std::string& viewFile, int displayBitsPerPixel, QWidget* owner = nullptr);

    TImage* Image1;

    void FormCreate(QObject* sender);
    void FormKeyPress(QObject* sender, char16_t& key);
    void Image1Click(QObject* sender);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::string viewFile_;
};
