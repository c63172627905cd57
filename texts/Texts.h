#pragma once
// Every text the program shows: the Russian set of the window layouts, the English set that
// replaces part of it when the settings choose English, and the texts common to both.

#include <string>

namespace tessaly::texts {

// The texts of the main window that follow the language.
struct MainWindow {
    const char* add;       // caption of ADD
    const char* del;       // caption of DEL
    const char* about;     // caption of About
    const char* options;   // caption of Options
    const char* ok;        // caption of OK, the exit button
    const char* imageHint; // hint of the preview
    const char* noImages;  // NoImagesText
};

// The texts of the options dialog that follow the language.
struct OptionsDialog {
    const char* enabledCaption;
    const char* enabledItems[2];
    const char* loadCaption;
    const char* loadItems[2];
    const char* numCaption;
    const char* numItems[2];
    const char* languageCaption;
    const char* placementCaption;
    const char* placementItems[4];
};

const MainWindow& MainWindowTexts(bool english);
const OptionsDialog& OptionsDialogTexts(bool english);
// The restart message, in the language of the Language selection at the moment of OK.
const char* RestartMessage(bool english);

// Texts that are the same in both languages.
inline constexpr const char* kAppTitle = "Tessaly 1.1";
inline constexpr const char* kAddHint = "Добавить в список";
inline constexpr const char* kDelHint = "Убрать из списка";
inline constexpr const char* kOptionsCaption = "Настройки программы";
inline constexpr const char* kLanguageItems[2] = {"Русский", "English"};
inline constexpr const char* kOkCaption = "OK";
inline constexpr const char* kInformationCaption = "Information";
inline constexpr const char* kErrorCaption = "Error";

// The about dialog's texts, the same in both languages.
inline constexpr const char* kAboutCaption = "О программе";
inline constexpr const char* kAboutName = "Tessaly";
inline constexpr const char* kAboutVersion = "Version 1.1";
inline constexpr const char* kAboutExit = "&OK";
// The maker's label, and the address of the maker's web site that the about dialog shows and
// opens; both are set when the program is built (TESSALY_MAKER, TESSALY_MAKER_URL).
const char* MakerLabel();
const char* MakerAddress();

// The refusal of a wrong first argument: three lines joined by two carriage returns each.
std::string CommandLineError();
// "Файл <path> недоступен": a wallpaper-list file that cannot be opened.
std::string FileUnavailable(const std::string& path);
// The main window's caption after a preview: the path and "  (<width> x <height>)".
std::string PreviewCaption(const std::string& path, int width, int height);

} // namespace tessaly::texts
