// Times what a user of the main window waits for, in one process on Qt's offscreen platform:
//
//   list_ms      opening a folder of <files> pictures until the file list holds and shows them;
//   preview_ms   a click on <picture> in the file list until its preview is drawn and the
//                caption holds its path and size;
//   save_ms      the close handler saving a wallpaper list of <entries> paths and the folder,
//                close_ms the whole close of the window, and plain_ms a plain write and flush
//                of the same bytes to a new file, for comparison;
//   remove_ms    removing every other entry of a wallpaper list of <entries> (Удалить with half
//                of the entries selected, scattered).
//
//   mainwindow_bench <picture> [files, default 10000] [entries, default 10000]
//
// Everything is made in a temporary folder that is removed at the end.

#include "MainF/MainForm.h"
#include "app/ProgramStart.h"
#include "app/WindowsHalf.h"
#include "bench/BenchSupport.h"
#include "desktop/Desktop.h"
#include "toolkit/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tessaly;

using bench::Clock;
using bench::MillisecondsSince;

namespace {

// A desktop that changes nothing: the window's events need none of its services.
class QuietDesktop : public Desktop {
public:
    std::string SystemDirectory() override { return {}; }
    QSize ScreenSize() override { return {1920, 1080}; }
    int ScreenBitsPerPixel() override { return 32; }
    std::uint32_t PerformanceCounter() override { return 0; }
    LocalDate Today() override { return {}; }
    bool SetDesktopWallpaper(const std::string&, const std::vector<MonitorBitmap>&) override {
        return true;
    }
    void OpenUrl(const std::string&) override {}
};

void MakeFolderOfPictures(const std::string& folder, int files) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/holiday-%05d.jpg", i);
        std::ofstream(folder + name) << "x";
    }
}

int RowOf(const TListBox& list, const std::string& text) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i) == text)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <picture> [files] [entries]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QFileInfo picture(QString::fromLocal8Bit(argv[1]));
    const int files = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int entries = argc > 3 ? std::atoi(argv[3]) : 10000;
    QApplication toolkit(argc, argv);
    Application().SetTitle("Tessaly 1.1");

    QTemporaryDir temporary;
    const std::string work = temporary.path().toStdString();
    // The close saves the settings, and with them the login entry: into the bench's own folder.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(work + "/config"));
    const std::string many = work + "/many";
    MakeFolderOfPictures(many, files);
    const std::string settings = work + "/ozri.ini";
    std::ofstream(settings, std::ios::binary)
        << bench::SettingsText(picture.absolutePath().toStdString(), entries);
    std::filesystem::current_path(work);

    // Started as the program starts its window.
    QuietDesktop desktop;
    WindowsHalf boxes([]() -> TApplication& { return Application(); });
    const ChangeHooks hooks = HooksShowingBoxes(boxes, desktop);
    TMainForm form(StartInCurrentFolder(false, hooks, desktop), desktop);
    form.ShowByState();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }

    auto start = Clock::now();
    form.DirList->SetDirectory(many);
    const int listed = form.FileList->Count();
    form.FileList->repaint();
    const double list = MillisecondsSince(start);

    form.DirList->SetDirectory(picture.absolutePath().toStdString());
    const int row = RowOf(*form.FileList, picture.fileName().toStdString());
    if (row < 0) {
        std::fprintf(stderr, "%s is not listed\n", argv[1]);
        return 1;
    }
    const QPoint at = form.FileList->ItemRect(row).center();
    start = Clock::now();
    QTest::mouseClick(form.FileList->viewport(), Qt::LeftButton, {}, at);
    form.Image->repaint();
    const double preview = MillisecondsSince(start);

    // The save alone, as the close handler does it, then the whole close (which saves again).
    start = Clock::now();
    TCloseAction action = caFree;
    form.FormClose(&form, action);
    const double save = MillisecondsSince(start);
    form.FL->Delete(form.FL->Count() - 1); // so that the close has something new to write
    start = Clock::now();
    form.close();
    const double close = MillisecondsSince(start);
    const double plain =
        bench::PlainWriteMilliseconds(work + "/plain.ini", bench::TakeFile(settings));

    // Every other entry selected: as many separate ranges as the selection can have.
    form.FL->SetItems(bench::ListEntries("/home/someone/Pictures", entries));
    for (int i = 0; i < form.FL->Count(); i += 2)
        form.FL->SetSelected(i, true);
    start = Clock::now();
    form.DELClick(form.FL);
    const double remove = MillisecondsSince(start);

    std::printf("listed %d files; caption \"%s\"; %d entries left\n", listed,
                form.Caption().c_str(), form.FL->Count());
    std::printf("list_ms %.1f preview_ms %.1f save_ms %.1f close_ms %.1f plain_ms %.1f "
                "remove_ms %.1f\n",
                list, preview, save, close, plain, remove);
    return 0;
}
