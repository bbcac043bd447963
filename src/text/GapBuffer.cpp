/*
 * Maps, grows and frees the anonymous memory behind a gap buffer, asking for huge pages on each
 * block it maps or remaps.
 */
#include "GapBuffer.h"

#include <sys/mman.h>

#include "HugePages.h"

namespace gapbuffer {

using hugepages::kHugePage;

void* Remap(void* block, std::size_t oldBytes, std::size_t newBytes) {
    // A null block has no mapping yet, so a fresh one is made; otherwise the mapping may move,
    // keeping its contents.
    void* grown = block ? ::mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, newBytes, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    hugepages::Ask(grown, newBytes);
    return grown;
}

std::size_t BlockBytes(std::size_t bytes) {
    // Sizes below one huge page stay as asked; larger ones round up to whole huge pages, so 2.5
    // huge pages' worth becomes 3.
    return bytes < kHugePage ? bytes : (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void Unmap(void* block, std::size_t bytes) {
    if (block)
        ::munmap(block, bytes);
}

} // namespace gapbuffer
