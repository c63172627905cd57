#include "change/ChangeRules.h"

#include "settings/SettingsSchema.h"

namespace tessaly {

std::string DateText(const LocalDate& date) {
    return DateStampText(date.day, date.month, date.year);
}

bool AutomaticChangeOn(const TIniFile& settings) {
    return AutomaticChangeOn(ReadAutomaticChange(settings));
}

// The settings are read in this order: the stamp, then the day rule checked for "once a day" on
// another day and, unless that allowed the change, read again and checked for "every start"; on
// the same day read once and checked for "every start".
bool DayRuleAllowsChange(const TIniFile& settings, const std::string& today) {
    const std::string stamp = ReadDateStamp(settings);
    if (stamp != today && DayRuleOf(ReadDayRule(settings)) == DayRule::OnceADay)
        return true;
    return DayRuleOf(ReadDayRule(settings)) == DayRule::EveryStart;
}

} // namespace tessaly
