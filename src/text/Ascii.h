#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Classification and case of single ASCII bytes; bytes of 0x80 and above are neither letters
// nor digits.
namespace ascii {

constexpr bool IsDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}
constexpr bool IsLower(unsigned char b) {
    return b >= 'a' && b <= 'z';
}
constexpr bool IsUpper(unsigned char b) {
    return b >= 'A' && b <= 'Z';
}
constexpr bool IsLetter(unsigned char b) {
    return IsLower(b) || IsUpper(b);
}
constexpr unsigned char ToUpper(unsigned char b) {
    return IsLower(b) ? static_cast<unsigned char>(b - 0x20) : b;
}
constexpr unsigned char ToLower(unsigned char b) {
    return IsUpper(b) ? static_cast<unsigned char>(b + 0x20) : b;
}

// Word-at-a-time scanning: each byte of a 64-bit word tested at once. A mask has the high bit
// of each byte a test flags set; a flag may be false only after a true one (in memory order on
// a little-endian machine), so the first flag is the first byte the test holds for.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The eight bytes at p as a word.
inline std::uint64_t WordAt(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The bytes of word below limit (limit at most 0x80).
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char limit) {
    return (word - kEveryByte * limit) & ~word & kHighBits;
}
// The bytes of word from 0x80 up.
constexpr std::uint64_t HighBytes(std::uint64_t word) {
    return word & kHighBits;
}

// Where the first byte from text[from] that isStop holds for stands, or length. Eight bytes at a
// time: words whose stopMask is 0 are passed at once; stopMask must flag every stop byte, and
// may flag others (a word with a flagged byte is looked at byte by byte from its first flag).
template <typename StopMask, typename IsStop>
inline std::size_t FindStop(const char* text, std::size_t from, std::size_t length,
                            StopMask stopMask, IsStop isStop) {
    std::size_t i = from;
    for (; i + 8 <= length; i += 8) {
        const std::uint64_t mask = stopMask(WordAt(text + i));
        if (mask == 0)
            continue;
        std::size_t j = i;
        if constexpr (std::endian::native == std::endian::little)
            j += static_cast<std::size_t>(std::countr_zero(mask)) / 8;
        for (; j < i + 8; ++j)
            if (isStop(static_cast<unsigned char>(text[j])))
                return j;
    }
    while (i < length && !isStop(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// Where the run of ASCII bytes (below 0x80) that starts at text[from] ends: a short run between
// two Chinese characters is passed in one step, not byte by byte.
inline std::size_t AsciiRunEnd(const char* text, std::size_t from, std::size_t length) {
    return FindStop(
        text, from, length, [](std::uint64_t word) { return HighBytes(word); },
        [](unsigned char b) { return b >= 0x80; });
}

} // namespace ascii
