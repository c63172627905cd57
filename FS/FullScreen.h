#pragma once
// The full-screen viewer: the previewed picture placed on the whole primary screen as the
// wallpaper will be (stretched over it unless the user chose otherwise), until a left click or
// a key that types a character.

#include "settings/SettingsSchema.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"

#include <string>

class TFullScreen : public TForm {
public:
    // Builds the viewer and runs FormCreate, which loads the picture at `viewFile` (the main
    // window's ViewFile) to be drawn for a display of `displayBitsPerPixel`, placed as
    // `placement` says. `owner` is the main window.
    TFullScreen(const std::string& viewFile, int displayBitsPerPixel,
                tessaly::Placement placement = tessaly::Placement::Stretch,
                QWidget* owner = nullptr);

    TImage* Image1;

    void FormCreate(QObject* sender);
    void FormKeyPress(QObject* sender, char16_t& key);
    void Image1Click(QObject* sender);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::string viewFile_;
};
