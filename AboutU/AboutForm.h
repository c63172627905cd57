#pragma once
// The about dialog: the program's name and version, the maker's label and a link to the
// maker's web site, which opens in the user's browser.

#include "desktop/Desktop.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/Label.h"

class TAboutForm : public TForm {
public:
    // Builds the dialog from its layout; the link is opened through `desktop`, which must
    // outlive the dialog. `owner` is the main window.
    explicit TAboutForm(tessaly::Desktop& desktop, QWidget* owner = nullptr);

    TBitBtn* Exit;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;

    void Label4Click(QObject* sender);

private:
    tessaly::Desktop& desktop_;
};
