#include "MainF/MainForm.h"
#include "app/CommandLine.h"
#include "desktop/Desktop.h"
#include "resources/Resources.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/PhaseTiming.h"

#include <QApplication>

int main(int argc, char** argv) {
    MarkPhase("program loaded");
    // Taken before Qt removes the options it knows from the command line.
    const std::string argument = FirstArgument(argc, argv);

    QApplication toolkit(argc, argv);
    MarkPhase("toolkit started");
    QApplication::setApplicationName(QStringLiteral("tessaly"));
    TApplication& application = Application();

    if (!IsAcceptedArgument(argument)) {
        application.ShowMessage(MessageKind::Error, texts::CommandLineError());
        return 0;
    }

    application.SetTitle(texts::kAppTitle);
    QApplication::setWindowIcon(ApplicationIcon());
    const std::unique_ptr<Desktop> desktop = NewSystemDesktop();
    MarkPhase("icon and desktop set up");
    TMainForm mainForm(argument, *desktop);
    // A background run that has finished has nothing to show: the window would only flash on
    // the screen, and showing it costs fonts, styles and a native window for nothing.
    if (application.Terminated()) {
        MarkPhase("background run ended");
        return 0;
    }
    mainForm.ShowByState();
    application.Run();
    return 0;
}
