// Reading a text as a signed 64-bit integer, against a reference that reads it with a wider type.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "AppError.h"
#include "TextRules.h"

namespace {

// A hex digit's value, or -1; Reference also uses it for decimal and refuses any digit at or above
// the base.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading spaces, one optional sign, an optional hex prefix ($, x, X or 0x), then digits to the
// very end; any other byte, trailing spaces included, refuses the text.
std::optional<std::int64_t> Reference(std::string_view s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+')
        negative = s[i++] == '-';
    const bool hex =
        i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X' ||
                         (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')));
    if (hex)
        i += s[i] == '0' ? 2 : 1;
    const int base = hex ? 16 : 10;
    std::size_t digits = 0, significant = 0;
    unsigned __int128 value = 0;
    for (; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0 || d >= base)
            return std::nullopt;
        ++digits;
        // Leading zeros are not significant, so any number of them passes, while a 21st
        // significant digit refuses the text before the 128-bit value could overflow.
        if (value != 0 || d != 0)
            ++significant;
        if (significant > 20)
            return std::nullopt;
        value = value * base + d;
    }
    if (digits == 0)
        return std::nullopt;
    // Up to 16 hex digits are taken as raw 64-bit bits: $FFFFFFFFFFFFFFFF reads as -1, and a minus
    // sign negates modulo 2^64.
    if (hex) {
        if (significant > 16)
            return std::nullopt;
        const auto bits = static_cast<std::uint64_t>(value);
        return static_cast<std::int64_t>(negative ? 0 - bits : bits);
    }
    // The negative side allows one more: -9223372036854775808 is accepted, 9223372036854775808
    // refused.
    const unsigned __int128 limit =
        negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
    if (value > limit)
        return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value))
                    : static_cast<std::int64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::int64_t> got;
    try {
        // A thrown AppError leaves got empty, which must match an empty Reference result.
        got = text::TextToInt64(text);
    } catch (const AppError&) {
    }
    if (got != Reference(text)) {
        std::fprintf(stderr, "integer reading and reference disagree\n");
        std::abort();
    }
    return 0;
}
