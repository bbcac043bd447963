#pragma once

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

// Word-at-a-time scanning: each byte of a 64-bit word tested at once.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether a byte of word is below limit (limit at most 0x80).
constexpr bool HasByteBelow(std::uint64_t word, unsigned char limit) {
    return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}
// Whether a byte of word is 0x80 or above.
constexpr bool HasHighByte(std::uint64_t word) {
    return (word & kHighBits) != 0;
}

// Where the first byte from text[from] that isStop holds for stands, or length. Eight bytes at a
// time over words for which mayStop is false; mayStop must hold for every word with such a byte.
template <typename WordMayStop, typename IsStop>
inline std::size_t FindStop(const char* text, std::size_t from, std::size_t length,
                            WordMayStop mayStop, IsStop isStop) {
    std::size_t i = from;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if (mayStop(word))
            break;
    }
    while (i < length && !isStop(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// Where the run of ASCII bytes (below 0x80) that starts at text[from] ends: a short run between
// two Chinese characters is passed in one step, not byte by byte.
inline std::size_t AsciiRunEnd(const char* text, std::size_t from, std::size_t length) {
    return FindStop(
        text, from, length, [](std::uint64_t word) { return HasHighByte(word); },
        [](unsigned char b) { return b >= 0x80; });
}

} // namespace ascii
