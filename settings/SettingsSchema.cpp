/*
 * Turns each setting into a section and key pair and passes it to one of three targets: a
 * TIniFile, a BatchedWrites or a ProfileDocument. Options travel as raw integers from the file to
 * the caller, and separate pure functions give them their meaning. Nothing is cached here, so two
 * readings can differ when the file changes in between.
 */
#include "settings/SettingsSchema.h"

#include "settings/BatchedWrites.h"
#include "settings/IniFile.h"
#include "settings/ProfileDocument.h"

#include <cstdio>

namespace tessaly {

namespace {

// A setting: its section and its key.
struct Key {
    const char* section;
    const char* name;
};

// These strings are the stored format: with a different one, values in existing settings files
// would no longer be found.
constexpr Key kAutomaticChange{"Load", "Start"};
constexpr Key kDayRule{"RunTime", "Run"};
constexpr Key kOrder{"Set of Change", "Change"};
constexpr Key kLanguage{"system", "Language"};
constexpr Key kPlacement{"Placement", "Mode"};
constexpr Key kFolder{"system", "path"};
constexpr Key kLastPicture{"Last File Path", "0"};
constexpr Key kDateStamp{"Date Last Change", "0"};

// The number comes back without a range check; the decoding functions below accept every int.
int ReadOption(const TIniFile& settings, Key key) {
    return settings.ReadInteger(key.section, key.name, 0);
}

// To the file now (TIniFile), or with the run's other writes (BatchedWrites).
template <class Settings> void Write(Settings& settings, Key key, const std::string& value) {
    settings.WriteString(key.section, key.name, value);
}

} // namespace

std::string SettingsPathIn(const std::string& workDir) {
    return workDir + "/" + kSettingsFileName;
}

int ReadAutomaticChange(const TIniFile& settings) {
    return ReadOption(settings, kAutomaticChange);
}

int ReadDayRule(const TIniFile& settings) {
    return ReadOption(settings, kDayRule);
}

int ReadOrder(const TIniFile& settings) {
    return ReadOption(settings, kOrder);
}

int ReadLanguage(const TIniFile& settings) {
    return ReadOption(settings, kLanguage);
}

int ReadPlacement(const TIniFile& settings) {
    return ReadOption(settings, kPlacement);
}

bool AutomaticChangeOn(int automaticChange) {
    return automaticChange == 0;
}

// Negative and large numbers also mean Never: a stored 7 stops the changes, while a missing value
// reads as 0 and gives EveryStart.
DayRule DayRuleOf(int dayRule) {
    switch (dayRule) {
    case 0:
        return DayRule::EveryStart;
    case 1:
        return DayRule::OnceADay;
    default:
        return DayRule::Never;
    }
}

bool SequentialOrder(int order) {
    return order != 0;
}

bool EnglishTexts(int language) {
    return language == 1;
}

// A stored 0 and every unknown number, such as 9, share the default branch, so a raw number is
// never cast to the enum.
Placement PlacementOf(int placement) {
    switch (placement) {
    case 1:
        return Placement::Fill;
    case 2:
        return Placement::Fit;
    case 3:
        return Placement::Centre;
    default:
        return Placement::Stretch;
    }
}

// A missing key takes the same fallback, 0, as ReadOption, so both ways of reading agree that it
// means on.
bool AutomaticChangeOn(const ProfileDocument& settings) {
    const auto value = settings.Value(kAutomaticChange.section, kAutomaticChange.name);
    return AutomaticChangeOn(StrToIntDef(value.value_or(""), 0));
}

DayRule DayRuleOf(const ProfileDocument& settings) {
    const auto value = settings.Value(kDayRule.section, kDayRule.name);
    return DayRuleOf(StrToIntDef(value.value_or(""), 0));
}

// A process that ends between two writes leaves the earlier options new and the later ones old.
void WriteOptions(TIniFile& settings, const StoredOptions& options) {
    Write(settings, kAutomaticChange, std::to_string(options.automaticChange));
    Write(settings, kDayRule, std::to_string(options.dayRule));
    Write(settings, kOrder, std::to_string(options.order));
    Write(settings, kLanguage, std::to_string(options.language));
    Write(settings, kPlacement, std::to_string(options.placement));
}

std::string ReadFolder(const TIniFile& settings) {
    return settings.ReadString(kFolder.section, kFolder.name, "");
}

void WriteFolder(TIniFile& settings, const std::string& folder) {
    Write(settings, kFolder, folder);
}

// Edits only the document in memory; the caller has to write its text to the file.
void SetFolder(ProfileDocument& settings, const std::string& folder) {
    settings.SetValue(kFolder.section, kFolder.name, folder);
}

PackedStrings ReadWallpaperList(const TIniFile& settings) {
    return settings.ReadSectionList(kListSection);
}

// Keys are numbered afresh: when the first of three entries is dropped, the former "1" and "2"
// become "0" and "1".
void SetWallpaperList(ProfileDocument& settings, const std::vector<std::string>& entries) {
    settings.ReplaceSectionWithList(kListSection, entries);
}

std::string ReadLastPicture(const TIniFile& settings) {
    return settings.ReadString(kLastPicture.section, kLastPicture.name, "");
}

void WriteLastPicture(BatchedWrites& settings, const std::string& path) {
    Write(settings, kLastPicture, path);
}

// The day comes first, so compare stamps only for equality: as text, 02.01.2025 sorts before
// 09.03.2006.
std::string DateStampText(int day, int month, int year) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

// The fallback has day 0, so it never equals the stamp of a real date.
std::string ReadDateStamp(const TIniFile& settings) {
    return settings.ReadString(kDateStamp.section, kDateStamp.name, kNoDateStamp);
}

void WriteDateStamp(TIniFile& settings, const std::string& stamp) {
    Write(settings, kDateStamp, stamp);
}

void WriteDateStamp(BatchedWrites& settings, const std::string& stamp) {
    Write(settings, kDateStamp, stamp);
}

} // namespace tessaly
