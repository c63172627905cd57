#include "change/WallpaperSelection.h"

#include "errors/Exception.h"
#include "settings/BatchedWrites.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"
#include "texts/Texts.h"

namespace tessaly {

WallpaperSelection::WallpaperSelection(WallpaperList& list, const TIniFile& settings,
                                       BatchedWrites& writes, const ChangeHooks& hooks)
    : list_(list), settings_(settings), writes_(writes), hooks_(hooks) {}

int WallpaperSelection::SequentialPick(const WallpaperList& list, const std::string& lastUsed) {
    const int count = list.Count();
    int a = 0;
    for (int i = 0; i < count; ++i)
        if (list.At(i) == lastUsed)
            a = i;
    return a <= count - 2 ? a + 1 : 0;
}

int WallpaperSelection::RandomPick(std::uint32_t seed, int count) {
    seed = seed * 134775813u + 1u;
    return static_cast<int>((static_cast<std::uint64_t>(count) * seed) >> 32);
}

bool WallpaperSelection::EveryEntryEquals(const std::string& path) const {
    for (int i = 0; i < list_.Count(); ++i)
        if (list_.At(i) != path)
            return false;
    return true;
}

// Picks a position whose entry differs from the last-used path; the caller has made sure that
// such an entry exists. A sequential pick that lands on a duplicate of the last-used path would
// land there again every time, so it moves on to the next entry that differs.
int WallpaperSelection::Pick(const std::string& lastUsed) {
    const int count = list_.Count();
    for (;;) {
        const bool sequential = SequentialOrder(ReadOrder(settings_));
        int n = sequential ? SequentialPick(list_, lastUsed) : RandomPick(hooks_.clock(), count);
        if (list_.At(n) != lastUsed)
            return n;
        if (sequential) {
            while (list_.At(n) == lastUsed)
                n = (n + 1) % count;
            return n;
        }
    }
}

void WallpaperSelection::Remove(int index) {
    const std::string path = list_.At(index);
    list_.Delete(index);
    writes_.DeleteListEntry(path);
}

bool WallpaperSelection::ChangeWallpaper() {
    const std::string lastUsed = ReadLastPicture(settings_);
    // A single entry equal to the last-used path needs no change; a list made only of copies of
    // it (a hand-edited file) is the same case.
    if (list_.Count() == 0 || EveryEntryEquals(lastUsed))
        return false;

    const int n = Pick(lastUsed);
    const std::string path = list_.At(n);
    try {
        hooks_.apply(path, PlacementOf(ReadPlacement(settings_)));
    } catch (const EInvalidGraphic&) {
        Remove(n);
        return true;
    } catch (const EFOpenError&) {
        hooks_.showError(texts::FileUnavailable(path));
        Remove(n);
        return true;
    }
    WriteLastPicture(writes_, path);
    return false;
}

} // namespace tessaly
