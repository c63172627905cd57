#include "graphics/Stretch.h"

#include <cstdint>

// Provisional mapping, to be settled against the reference tables: destination pixel d takes
// source pixel floor(d * source / destination).
std::vector<int> SampleMap(int source, int destination) {
    std::vector<int> map;
    if (source <= 0 || destination <= 0)
        return map;
    map.resize(static_cast<std::size_t>(destination));
    for (int d = 0; d < destination; ++d)
        map[static_cast<std::size_t>(d)] =
            static_cast<int>(static_cast<std::int64_t>(d) * source / destination);
    return map;
}
