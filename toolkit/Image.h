#pragma once
// A picture control. It holds a picture and draws it into its own rectangle: placed on it as
// Placement says (stretched to fill it, each axis on its own, unless set) when Stretch is on,
// at its own size at the top-left corner when off; an icon always at its own size. Where the
// picture leaves the rectangle undrawn, the window's background shows. The drawing is kept until
// the picture or the size changes.
//
// After changing Picture() directly, call Changed(); LoadFromFile, Assign and Clear do it.
// A picture that fails while it is drawn (a JPEG whose data turns out bad) is reported once
// through the default error report; the control keeps showing what was drawn before the
// failure.

#include "graphics/Picture.h"
#include "settings/SettingsSchema.h"
#include "toolkit/Control.h"

#include <QImage>

class TImage : public TClickControl<QWidget> {
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }
    void Changed();
    void LoadFromFile(const std::string& path);
    void Assign(std::unique_ptr<TGraphic> graphic);
    void Clear();

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    tessaly::Placement Placement() const { return placement_; }
    void SetPlacement(tessaly::Placement placement);

    // Depth of the display the picture is drawn for, as bits per pixel of a bitmap made for it
    // (32 until set).
    int DisplayBitsPerPixel() const { return displayBits_; }
    void SetDisplayBitsPerPixel(int bits);

    // The control's drawing as it is shown, drawn now if it is not drawn yet.
    const QImage& Drawing();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Draw();

    TPicture picture_;
    QImage drawing_;
    bool drawn_ = false;
    bool stretch_ = false;
    tessaly::Placement placement_ = tessaly::Placement::Stretch;
    int displayBits_ = 32;
};
