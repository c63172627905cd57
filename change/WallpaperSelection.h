#pragma once
// Choosing the next wallpaper of the list: never the one used last, at random or in sequence;
// entries whose files cannot be opened or are no usable pictures are dropped on the way.

#include "change/ChangeHooks.h"

#include <cstdint>
#include <string>

class TIniFile;

namespace tessaly {

class BatchedWrites;

// The wallpaper list as the selection sees it: the items of the main window's list box.
class WallpaperList {
public:
    virtual ~WallpaperList() = default;
    virtual int Count() const = 0;
    virtual std::string At(int index) const = 0;
    virtual void Delete(int index) = 0;
};

class WallpaperSelection {
public:
    // The selection reads the options and the last picture from `settings` and gathers what it
    // writes there in `writes`, which the run writes; it applies pictures, shows errors and
    // reads the clock through `hooks`. All three must outlive it.
    WallpaperSelection(WallpaperList& list, const TIniFile& settings, BatchedWrites& writes,
                       const ChangeHooks& hooks);

    // One step of the background change. true: the chosen entry was unusable and has been
    // removed from the list and (in `writes`) from the settings file; call again while the list
    // is not empty. false: a picture was applied and recorded (in `writes`) as the last-used
    // path, or nothing needed to change. Any other failure passes out unchanged. Its message
    // box goes through `hooks`, which the run makes write what was gathered first.
    bool ChangeWallpaper();

    // The sequential rule: the entry after the last position holding `lastUsed` (position 1
    // when none does), wrapping to 0 after the last entry.
    static int SequentialPick(const WallpaperList& list, const std::string& lastUsed);
    // The random rule: advance the seed once (seed * 134775813 + 1 modulo 2^32) and take the
    // high 32 bits of count * seed.
    static int RandomPick(std::uint32_t seed, int count);

private:
    int Pick(const std::string& lastUsed);
    bool EveryEntryEquals(const std::string& path) const;
    void Remove(int index);

    WallpaperList& list_;
    const TIniFile& settings_;
    BatchedWrites& writes_;
    const ChangeHooks& hooks_;
};

} // namespace tessaly
