#pragma once
// The background run of a start with /s: the on/off and day rules, then the wallpaper list's
// pictures tried in the selection's order until one becomes the wallpaper, and the date stamp.
// It needs no window: what it shows and how a picture becomes the wallpaper come as hooks.

#include "change/WallpaperSelection.h"
#include "settings/PackedStrings.h"

#include <string>
#include <vector>

namespace tessaly {

class Desktop;

// The wallpaper list as plain data, for a run that has no window; packed, as a list of millions
// of entries read from the settings file comes.
class WallpaperEntries : public WallpaperList {
public:
    explicit WallpaperEntries(PackedStrings entries) : entries_(std::move(entries)) {}
    explicit WallpaperEntries(const std::vector<std::string>& entries) : entries_(entries) {}
    int Count() const override { return static_cast<int>(entries_.Size()); }
    std::string At(int index) const override {
        return std::string(entries_.At(static_cast<std::size_t>(index)));
    }
    void Delete(int index) override { entries_.Erase(static_cast<std::size_t>(index)); }
    const PackedStrings& Entries() const { return entries_; }
    PackedStrings TakeEntries() { return std::move(entries_); }

private:
    PackedStrings entries_;
};

class BackgroundChange {
public:
    // `list` is the wallpaper list the run works on and shortens; `desktop` gives the date;
    // `hooks` (which must outlive the run) apply the pictures and show what the run shows.
    BackgroundChange(std::string settingsPath, WallpaperList& list, Desktop& desktop,
                     const ChangeHooks& hooks);

    // The whole run. true: the program's work is done (nothing needed to change, or a picture
    // became the wallpaper and the date was stamped). false: the list is empty; the user has
    // been told `noImagesText` and the window must open. Other failures pass out unchanged.
    // The entries dropped, the picture and the date go into the settings file in one
    // replacement at the end (and before a message box), with the bytes that writing them one
    // by one would give; a run that fails on the way writes what it had gathered.
    bool Run(const std::string& noImagesText);

private:
    bool Changes(TIniFile& settings, BatchedWrites& writes, const std::string& noImagesText);

    std::string settingsPath_;
    WallpaperList& list_;
    Desktop& desktop_;
    const ChangeHooks& hooks_;
};

} // namespace tessaly
