#pragma once
// What the settings file holds: its name, its sections and keys, and each setting read and
// written with its type and meaning. No other file spells a section or key name, or decodes a
// stored value.
//
// Every read goes to the file as it is now (see TIniFile): a function that reads twice reads
// the file twice.

#include "settings/PackedStrings.h"

#include <optional>
#include <string>
#include <vector>

class TIniFile;

namespace tessaly {

class BatchedWrites;
class ProfileDocument;

// The settings file's name in the working folder.
inline constexpr const char* kSettingsFileName = "ozri.ini";

// The settings file of a working folder: the folder, "/" and the file's name, joined as plain
// text.
std::string SettingsPathIn(const std::string& workDir);

// The section of the wallpaper list: one key a picture ("0", "1", ...), its value the path.
inline constexpr const char* kListSection = "File Path";

// The five options, stored as the options dialog's radio groups number their items. A missing
// or unreadable value reads as 0, the first item.
struct StoredOptions {
    int automaticChange = 0; // 0 on; anything else off
    int dayRule = 0;         // 0 at every start, 1 at most once a day, anything else never
    int order = 0;           // 0 at random; anything else in sequence
    int language = 0;        // 1 English; anything else Russian
    int placement = 0;       // 0 stretch, 1 fill, 2 fit, 3 centre; anything else stretch
};

int ReadAutomaticChange(const TIniFile& settings);
int ReadDayRule(const TIniFile& settings);
int ReadOrder(const TIniFile& settings);
int ReadLanguage(const TIniFile& settings);
int ReadPlacement(const TIniFile& settings);

// What the stored values mean.
bool AutomaticChangeOn(int automaticChange);
enum class DayRule { EveryStart, OnceADay, Never };
DayRule DayRuleOf(int dayRule);
bool SequentialOrder(int order);
bool EnglishTexts(int language);
// How a picture is placed on the screen: stretched over it, each axis on its own (what the
// program always did); scaled by one factor to cover it, the overflow cut off; scaled by one
// factor to show whole; or unscaled. Numbered as stored.
enum class Placement { Stretch = 0, Fill = 1, Fit = 2, Centre = 3 };
Placement PlacementOf(int placement);

// Automatic change and the day rule as the file's text holds them, for edits that read them in
// passing.
bool AutomaticChangeOn(const ProfileDocument& settings);
DayRule DayRuleOf(const ProfileDocument& settings);

// Writes the five options, one replacement of the file each, in the order of the struct.
void WriteOptions(TIniFile& settings, const StoredOptions& options);

// The folder the browsing controls open; empty when none is stored.
std::string ReadFolder(const TIniFile& settings);
void WriteFolder(TIniFile& settings, const std::string& folder);
void SetFolder(ProfileDocument& settings, const std::string& folder);

// The wallpaper list, in file order, every entry however many.
PackedStrings ReadWallpaperList(const TIniFile& settings);
// The list replaced by `entries`, keyed "0", "1", ... in order.
void SetWallpaperList(ProfileDocument& settings, const std::vector<std::string>& entries);

// The path of the wallpaper applied last; empty when none is stored.
std::string ReadLastPicture(const TIniFile& settings);
void WriteLastPicture(BatchedWrites& settings, const std::string& path);

// The date stamp of the last change, "dd.mm.yyyy" with leading zeros (09.03.2006); "00.00.0000"
// when none is stored, which the first start also writes.
inline constexpr const char* kNoDateStamp = "00.00.0000";
std::string DateStampText(int day, int month, int year);
std::string ReadDateStamp(const TIniFile& settings);
void WriteDateStamp(TIniFile& settings, const std::string& stamp);
void WriteDateStamp(BatchedWrites& settings, const std::string& stamp);

} // namespace tessaly
