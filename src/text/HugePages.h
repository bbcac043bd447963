#pragma once

#include <cstddef>
#include <string>

// Fresh memory costs a page fault per 4 KB it is first written; on some machines that is most
// of the cost of copying a large text. Huge pages cost one per 2 MB.
namespace hugepages {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Asks for huge pages under the whole pages of [block, block + bytes) when it is large; only
// advice: ordinary pages do as well.
void Ask(void* block, std::size_t bytes);
// s with room for `bytes`, the room of a large one on huge pages.
void Reserve(std::string& s, std::size_t bytes);

} // namespace hugepages
