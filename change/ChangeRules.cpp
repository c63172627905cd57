#include "change/ChangeRules.h"

#include "settings/IniFile.h"

#include <cstdio>

namespace tessaly {

std::string DateText(const LocalDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

bool AutomaticChangeOn(const TIniFile& settings) {
    return settings.ReadInteger("Load", "Start", 0) == 0;
}

// The settings are read in this order: the stamp, then "Run" compared with 1 on another day and,
// unless that gave 1, read again and compared with 0; on the same day read once and compared
// with 0.
bool DayRuleAllowsChange(const TIniFile& settings, const std::string& today) {
    const std::string stamp = settings.ReadString("Date Last Change", "0", "00.00.0000");
    if (stamp != today && settings.ReadInteger("RunTime", "Run", 0) == 1)
        return true;
    return settings.ReadInteger("RunTime", "Run", 0) == 0;
}

} // namespace tessaly
