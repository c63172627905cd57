#include "texts/Texts.h"

namespace tessaly::texts {

namespace {

const MainWindow kRussianMain{
    "Добавить >>",
    "Удалить",
    "О программе",
    "Настройки",
    "Выход",
    "Во весь экран",
    "Для загрузки обоев следует выбрать фаилы !!!",
};

const MainWindow kEnglishMain{
    "Add >>",
    "Remove",
    "About",
    "Options",
    "Exit",
    "Full screen",
    "You must choose image files !!!",
};

const OptionsDialog kRussianOptions{
    "Автоматическая смена фона",
    {"Включено", "Выключено"},
    "Изменять фон рабочего стола",
    {"При каждой перезагрузке", "Один раз в день"},
    "Выбор фона рабочего стола",
    {"Случайно", "Последовательно"},
    "Язык",
    "Размещение",
    {"Растянуть", "Заполнить", "Вписать", "По центру"},
};

const OptionsDialog kEnglishOptions{
    "Tessaly",
    {"Enable", "Disable"},
    "Change wallpaper",
    {"Every boot", "Once per day"},
    "Image select",
    {"Random", "Consistently"},
    "Language",
    "Placement",
    {"Stretch", "Fill", "Fit", "Centre"},
};

} // namespace

const char* MakerLabel() {
    return TESSALY_MAKER;
}

const char* MakerAddress() {
    return TESSALY_MAKER_URL;
}

const MainWindow& MainWindowTexts(bool english) {
    return english ? kEnglishMain : kRussianMain;
}

const OptionsDialog& OptionsDialogTexts(bool english) {
    return english ? kEnglishOptions : kRussianOptions;
}

const char* RestartMessage(bool english) {
    return english ? "Please restart application to change language."
                   : "Для смены языка требуется перезапуск программы.";
}

std::string CommandLineError() {
    return "   Указан не верный параметр.\r\r"
           "      Используйте параметр /S\r\r"
           "для запуска в \"фоновом\" режиме !";
}

std::string FileUnavailable(const std::string& path) {
    return "Файл " + path + " недоступен";
}

std::string PreviewCaption(const std::string& path, int width, int height) {
    return path + "  (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

} // namespace tessaly::texts
