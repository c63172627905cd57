#include "MainF/MainForm.h"
#include "app/CommandLine.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "resources/Resources.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/PhaseTiming.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    MarkPhase("program loaded");
    // Under a file size limit a write that passes it fails ("Stream write error") instead of
    // killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string argument = FirstArgument(argc, argv);

    // The toolkit sees none of the user's arguments: "-platform x" would abort it, and
    // "-style" or "-reverse" would change the windows, before the argument is refused.
    ToolkitCommandLine toolkitCommandLine(argc > 0 ? argv[0] : nullptr);
    QApplication toolkit(toolkitCommandLine.Argc(), toolkitCommandLine.Argv());
    // Before the first widget: without a session bus, the accessibility bridge would launch one
    // that outlives the program.
    KeepAccessibilityOffUnknownSessionBus();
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
