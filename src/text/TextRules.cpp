#include "TextRules.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "AppError.h"
#include "Ascii.h"
#include "CodePage.h"
#include "HugePages.h"

namespace text {
namespace {

bool IsBlankByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Applies change to every single-byte character; double-byte characters are copied untouched.
template <typename Change>
std::string MapSingleBytes(CodePage cp, std::string_view s, Change change) {
    std::string result(s);
    const std::size_t n = result.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(result[i]);
        if (b < 0x80) {
            result[i] = static_cast<char>(change(b));
            ++i;
        } else {
            i += codepage::CharLength(cp, result, i);
        }
    }
    return result;
}

[[noreturn]] void NotAnInteger(std::string_view s) {
    throw AppError("'" + codepage::ToUtf8(CodePage::Gbk, s) + "' is not a valid integer value");
}

// Every byte of digits a digit of base, spelling a value that fits 64 bits; false when a byte is
// no digit or there is no digit. No sign and no prefix are taken.
bool ReadDigits(std::string_view digits, int base, std::uint64_t& value) {
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    return error == std::errc{} && stop == end;
}

// The hexadecimal digits of digits as the 64-bit pattern they spell.
bool ReadHex(std::string_view digits, std::uint64_t& value) {
    return ReadDigits(digits, 16, value);
}

// Decimal digits up to limit; false also when the value passes the limit.
bool ReadDecimal(std::string_view digits, std::uint64_t limit, std::uint64_t& value) {
    return ReadDigits(digits, 10, value) && value <= limit;
}

// Room for s with every match of a non-empty pattern replaced, overlapping ones counted too:
// growing the result as it fills would copy it to fresh memory again.
std::size_t ReplacedSizeAtMost(std::string_view s, std::string_view pattern,
                               std::string_view replacement) {
    if (replacement.size() <= pattern.size())
        return s.size();
    std::size_t hits = 0;
    for (std::size_t at = s.find(pattern); at != std::string_view::npos;
         at = s.find(pattern, at + 1))
        ++hits;
    return s.size() + hits * (replacement.size() - pattern.size());
}

} // namespace

std::string Trim(std::string_view s) {
    return std::string(TrimmedPart(s));
}

std::string_view TrimmedPart(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size() && IsBlankByte(s[begin]))
        ++begin;
    std::size_t end = s.size();
    while (end > begin && IsBlankByte(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

std::string TrimEnd(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 && IsBlankByte(s[end - 1]))
        --end;
    return std::string(s.substr(0, end));
}

bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsBlankByte);
}

std::string UpperCase(CodePage cp, std::string_view s) {
    return MapSingleBytes(cp, s, ascii::ToUpper);
}

std::string LowerCase(CodePage cp, std::string_view s) {
    return MapSingleBytes(cp, s, ascii::ToLower);
}

std::string ReplaceAll(CodePage cp, std::string_view s, std::string_view pattern,
                       std::string_view replacement) {
    if (pattern.empty())
        return std::string(s);
    std::string result;
    hugepages::Reserve(result, ReplacedSizeAtMost(s, pattern, replacement));
    std::size_t copied = 0;   // s before this is in result
    std::size_t from = 0;     // where the search goes on
    std::size_t boundary = 0; // a character start at or after copied, so no walk is repeated
    for (std::size_t hit; (hit = s.find(pattern, from)) != std::string_view::npos;) {
        boundary += codepage::CharStart(cp, s.substr(boundary), hit - boundary);
        if (boundary != hit) { // inside a multi-byte character
            from = hit + 1;
            continue;
        }
        result.append(s, copied, hit - copied);
        result.append(replacement);
        copied = from = boundary = hit + pattern.size();
    }
    result.append(s, copied);
    return result;
}

std::size_t Find(std::string_view sub, std::string_view s) {
    if (sub.empty())
        return 0;
    const std::size_t at = s.find(sub);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string CutOut(std::string_view s, std::int64_t pos, std::int64_t count) {
    const auto start = static_cast<std::uint64_t>(pos < 1 ? 0 : pos - 1);
    if (count <= 0 || start >= s.size())
        return {};
    return std::string(s.substr(start, static_cast<std::uint64_t>(count)));
}

void DeleteRange(std::string& s, std::int64_t pos, std::int64_t count) {
    if (pos < 1 || count <= 0 || static_cast<std::uint64_t>(pos) > s.size())
        return;
    s.erase(static_cast<std::uint64_t>(pos - 1), static_cast<std::uint64_t>(count));
}

std::string NumberToText(std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::int64_t TextToInt64(std::string_view s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos)
        NotAnInteger(s);
    const bool negative = s[i] == '-';
    if (s[i] == '-' || s[i] == '+')
        ++i;
    const std::string_view rest = s.substr(i);
    std::uint64_t value;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
        rest.starts_with("0x") || rest.starts_with("0X")) {
        const std::size_t prefix = rest.starts_with('0') ? 2 : 1;
        if (!ReadHex(rest.substr(prefix), value))
            NotAnInteger(s);
        return static_cast<std::int64_t>(negative ? 0 - value : value);
    }
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (!ReadDecimal(rest, limit, value))
        NotAnInteger(s);
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

} // namespace text
