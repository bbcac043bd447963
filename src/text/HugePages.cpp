#include "HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace hugepages {

// The whole block: advice on a part of a mapping would split it, and a gap buffer grows its
// mapping by remapping it whole.
void Ask(void* block, std::size_t bytes) {
    if (bytes < kHugePage)
        return;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void Reserve(std::string& s, std::size_t bytes) {
    s.reserve(bytes);
    Ask(s.data(), s.capacity());
}

} // namespace hugepages
