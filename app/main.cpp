#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "app/ToolkitHalf.h"
#include "desktop/Desktop.h"
#include "desktop/PhaseTiming.h"
#include "errors/Exception.h"
#include "texts/Texts.h"

#include <csignal>
#include <iostream>
#include <malloc.h>

using namespace tessaly;

namespace {

int Run(int argc, char** argv) {
    const std::string argument = FirstArgument(argc, argv);

    // The toolkit sees none of the user's arguments: "-platform x" would abort it, and
    // "-style" or "-reverse" would change the windows, before the argument is refused. It is
    // loaded with the windows' half when first needed (ToolkitHalf.h).
    ToolkitOnDemand toolkit(argc > 0 ? argv[0] : nullptr);
    const std::unique_ptr<Desktop> desktop = NewSystemDesktop([&toolkit] { toolkit.Start(); });
    // Without a display the toolkit would end the program; a change at login writes nothing
    // then, so that the next start with a display makes it.
    if (const std::string reason = desktop->NoDisplayReason(); !reason.empty()) {
        std::cerr << "tessaly: no display: " << reason << "\n";
        return 1;
    }
    if (!IsAcceptedArgument(argument)) {
        toolkit.ShowMessage(MessageKind::Error, texts::CommandLineError());
        return 0;
    }

    const bool background = IsBackgroundSwitch(argument);
    if (!background)
        toolkit.Start(); // the window opens in any case
    // The start runs before any window; the toolkit starts only when it has something to show.
    const ChangeHooks hooks = HooksShowingBoxes(toolkit, *desktop);
    const StartOutcome start = StartInCurrentFolder(background, hooks, *desktop);
    // A background run that has finished has nothing to show. One whose wallpaper the desktop
    // refused fails, so that whatever started it can tell; a later start tries again.
    if (start.done) {
        MarkPhase("background run ended");
        return start.refused ? 1 : 0;
    }
    toolkit.RunWindows(start, *desktop);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    MarkPhase("program loaded");
    // Under a file size limit a write that passes it fails ("Stream write error") instead of
    // killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Blocks of a megabyte or more (decoded pictures, a codec's frames, a file's bytes) are
    // mapped of their own and given back when freed. glibc otherwise raises that threshold to the
    // size of each such block freed, up to 32 MB, and serves the next ones from the heap, where
    // freed blocks stay resident: decoding a HEIC photo of 6000 x 4000 peaked 40 MB above what
    // libheif and libde265 held at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    try {
        return Run(argc, argv);
    } catch (const Exception& failure) {
        // What could not even be shown: the windows' half could not be loaded to show it.
        std::cerr << "tessaly: " << failure.what() << "\n";
        return 1;
    }
}
