#pragma once
// The rules that decide whether a background start changes the wallpaper.

#include "desktop/Desktop.h"

#include <string>

class TIniFile;

namespace tessaly {

// "dd.mm.yyyy" with leading zeros and literal dots: 09.03.2006.
std::string DateText(const LocalDate& date);

// "Load"/"Start" = 0 turns the automatic change on; any other value turns it off.
bool AutomaticChangeOn(const TIniFile& settings);

// The day rule: "RunTime"/"Run" = 0 changes at every start, 1 at most once per calendar day
// (the stamp in "Date Last Change"/"0" differs from today's date text), anything else never.
bool DayRuleAllowsChange(const TIniFile& settings, const std::string& today);

} // namespace tessaly
