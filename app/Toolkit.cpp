#include "app/Toolkit.h"

#include "desktop/PhaseTiming.h"
#include "desktop/QtPlatform.h"
#include "desktop/wallpaper/SessionBus.h"
#include "resources/Resources.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"

namespace tessaly {

Toolkit::Toolkit(const char* argv0) : argv0_(argv0 != nullptr ? argv0 : "") {}

Toolkit::~Toolkit() = default;

TApplication& Toolkit::Start() {
    if (application_)
        return Application();
    commandLine_ = std::make_unique<ToolkitCommandLine>(argv0_.c_str(),
                                                        QtPlatformFor(CurrentDisplaySession()));
    application_ = std::make_unique<QApplication>(commandLine_->Argc(), commandLine_->Argv());
    // Before the first widget: without a session bus, the accessibility bridge would launch one
    // that outlives the program.
    KeepAccessibilityOffUnknownSessionBus();
    QApplication::setApplicationName(QStringLiteral("tessaly"));
    QApplication::setWindowIcon(ApplicationIcon());
    // The Wayland app_id, by which the desktops find the menu entry and its icon: a Wayland
    // client cannot hand the compositor a window icon.
    QApplication::setDesktopFileName(QStringLiteral(TESSALY_APP_ID));
    TApplication& application = Application();
    application.SetTitle(texts::kAppTitle);
    application.SetBoxCaptions(
        {texts::kInformationCaption, texts::kErrorCaption, texts::kOkCaption});
    MarkPhase("toolkit started");
    return application;
}

} // namespace tessaly
