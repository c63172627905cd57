#pragma once
// Large buffers in large pages.

#include <cstddef>

namespace tessaly {

// Asks the system to back [data, data + size), not yet written, with large pages (2 MiB)
// where it can. Memory is otherwise backed a page of 4 KiB at a time, one page fault each, at
// its first write; on some virtual machines a fault costs some microseconds, so that the
// 50 MB of a very long settings file took a quarter of a second to fill, against a fiftieth
// in large pages. Where the system has no large pages nothing changes.
void AskForLargePages(void* data, std::size_t size);

} // namespace tessaly
