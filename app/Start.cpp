#include "app/Start.h"

#include "desktop/PhaseTiming.h"
#include "errors/Exception.h"

namespace tessaly {

StartOutcome RunStart(bool backgroundSwitch, const std::string& settingsPath, Desktop& desktop,
                      const ChangeHooks& hooks) {
    StartOutcome outcome;
    outcome.minimized = backgroundSwitch;
    try {
        outcome.settings = ReadStartSettings(settingsPath);
        MarkPhase("settings read");
        if (outcome.settings.firstStart)
            outcome.minimized = false;
        if (outcome.minimized)
            RunInBackground(outcome, settingsPath, desktop, hooks);
    } catch (const EWallpaperRefused&) {
        outcome.done = true;
        outcome.refused = true;
    } catch (const ESettingsUnreadable&) {
        outcome.settingsReadable = false;
        outcome.minimized = false;
        hooks.reportFailure();
    } catch (...) {
        hooks.reportFailure();
    }
    return outcome;
}

} // namespace tessaly
