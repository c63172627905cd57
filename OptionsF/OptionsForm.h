#pragma once
// The options dialog: five radio groups for the five options of the settings file, and OK,
// which writes all five and asks for a restart when the language was changed.

#include "settings/SettingsSchema.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/RadioGroup.h"

#include <string>

class TOptionsForm : public TForm {
public:
    // Builds the dialog from its layout and runs FormCreate, which reads the options from the
    // settings file in `workDir` (the main window's working folder). `owner` is the main
    // window.
    TOptionsForm(const std::string& workDir, QWidget* owner = nullptr);

    TRadioGroup* RGLoad;
    TBitBtn* OK;
    TRadioGroup* RGEnabled;
    TRadioGroup* RGNum;
    TRadioGroup* Language;
    TRadioGroup* RGPlacement; // how the wallpaper is placed on the screen

    void FormCreate(QObject* sender);
    void LanguageClick(QObject* sender);
    void OKClick(QObject* sender);

private:
    void BuildLayout();
    void ApplyEnglishTexts();
    std::string SettingsPath() const { return tessaly::SettingsPathIn(workDir_); }

    std::string workDir_;
};

// Whether the user has changed the Language selection since the options dialog was created.
extern bool LangChanged;
