#include "graphics/kinds/HandedOnRows.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace tessaly {

namespace {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

HandedOnRows::HandedOnRows(std::size_t rowBytes, std::size_t height)
    : size_(rowBytes * height), rowBytes_(rowBytes) {
    // No swap is reserved for it: most of its pages are never touched at once.
    void* data = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(data);
}

HandedOnRows::~HandedOnRows() {
    ::munmap(data_, size_);
}

void HandedOnRows::HandedOn(std::size_t rows) noexcept {
    const std::size_t end = std::min(rows * rowBytes_, size_) / PageSize() * PageSize();
    if (end <= released_)
        return;
    // Should the system refuse, the pages merely stay until the mapping goes.
    ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

} // namespace tessaly
