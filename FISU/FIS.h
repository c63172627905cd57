#pragma once
// The rendering form: makes the desktop wallpaper out of one picture file. It is never shown;
// everything it draws goes into a bitmap of the screen's size and depth.

#include "desktop/Desktop.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"

#include <string>

class TFIS : public TForm {
public:
    // The form's window has no border, so its size is its client area. `desktop` gives the
    // screen's depth, the data folder and the desktop's wallpaper setting.
    TFIS(QWidget* owner, Desktop& desktop);

    // The caller sizes the form to the screen, height first; ImSav fills the client area.
    void SetClientHeight(int height);
    void SetClientWidth(int width);

    // Loads the picture at `path` into ImSav, captures the client area as a bitmap of the
    // display's depth with the picture stretched over it, writes it as ozri.bmp in the data
    // folder and makes that the desktop wallpaper. Loading, drawing and writing failures pass
    // out, and so does a data folder that cannot be made (nothing is written then); the
    // desktop's answer to the wallpaper setting is not looked at.
    void SetWallpaper(const std::string& path);

    TImage* ImSav;

private:
    QImage CaptureClientArea(int bitsPerPixel);

    Desktop& desktop_;
};
