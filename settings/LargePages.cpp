#include "settings/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace tessaly {

namespace {

constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;

} // namespace

void AskForLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer can be large pages.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + LargePage - 1) / LargePage * LargePage;
    const std::uintptr_t end = (start + size) / LargePage * LargePage;
    if (end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace tessaly
