#pragma once
// The rules that decide whether a background start changes the wallpaper.

#include "desktop/Desktop.h"

#include <string>

class TIniFile;

namespace tessaly {

// The date stamp of a calendar date (see DateStampText).
std::string DateText(const LocalDate& date);

// Whether the stored option turns the automatic change on.
bool AutomaticChangeOn(const TIniFile& settings);

// The day rule: a change at every start, at most once per calendar day (when the date stamp
// differs from `today`, the stamp of today's date), or never.
bool DayRuleAllowsChange(const TIniFile& settings, const std::string& today);

} // namespace tessaly
