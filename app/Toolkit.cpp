#include "app/Toolkit.h"

#include "desktop/PhaseTiming.h"
#include "desktop/wallpaper/SessionBus.h"
#include "resources/Resources.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"

namespace tessaly {

Toolkit::Toolkit(const char* argv0) : commandLine_(argv0) {}

Toolkit::~Toolkit() = default;

TApplication& Toolkit::Start() {
    if (application_)
        return Application();
    application_ = std::make_unique<QApplication>(commandLine_.Argc(), commandLine_.Argv());
    // Before the first widget: without a session bus, the accessibility bridge would launch one
    // that outlives the program.
    KeepAccessibilityOffUnknownSessionBus();
    QApplication::setApplicationName(QStringLiteral("tessaly"));
    QApplication::setWindowIcon(ApplicationIcon());
    TApplication& application = Application();
    application.SetTitle(texts::kAppTitle);
    application.SetBoxCaptions(
        {texts::kInformationCaption, texts::kErrorCaption, texts::kOkCaption});
    MarkPhase("toolkit started");
    return application;
}

} // namespace tessaly
