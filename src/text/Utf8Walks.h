#pragma once
// The walks over UTF-8 bytes that the descriptors holding their text as UTF-8 share, each
// instantiated with the descriptor's own CharLength and Decode.

#include "Ascii.h"
#include "CodePage.h"

namespace codepage {

inline void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        out += HighSurrogateOf(cp);
        out += LowSurrogateOf(cp);
    }
}

// Most characters of a Chinese text: three bytes that need no check of their range. Runs of
// them spare the loops over a text the general case.
inline bool IsPlainThreeByteChar(const unsigned char* p, std::size_t available) {
    return available >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF && p[0] != 0xED &&
           Utf8::IsContinuation(p[1]) && Utf8::IsContinuation(p[2]);
}

inline char16_t PlainThreeByteUnit(const unsigned char* p) {
    return static_cast<char16_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
}

// Past the run of such characters that starts at p[i].
inline std::size_t PastPlainThreeByteRun(const unsigned char* p, std::size_t i, std::size_t n) {
    do
        i += 3;
    while (IsPlainThreeByteChar(p + i, n - i));
    return i;
}

// A sequence starts at a byte that is no continuation byte, or at one that the character before
// it did not take; so only the three bytes before pos need a look.
template <typename D> std::size_t Utf8LikeCharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    std::size_t start = pos;
    while (start > 0 && pos - start < 3 &&
           Utf8::IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    return start < pos && start + D::CharLength(text, start) > pos ? start : pos;
}

template <typename D> std::u16string Utf8LikeToUtf16(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = D::CharLength(bytes, pos);
        AppendUtf16(result, D::Decode(bytes, pos, length).codePoint);
        pos += length;
    }
    return result;
}

// The sum of a weight over the characters of UTF-8-like bytes: an ASCII byte weighs 1, a plain
// three-byte character plain(its unit), any other other(pos, length). ASCII runs pass in words.
template <typename D, typename Plain, typename Other>
std::size_t Utf8LikeSum(std::string_view bytes, Plain plain, Other other) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            const std::size_t end = ascii::AsciiRunEnd(bytes.data(), i, n);
            sum += end - i;
            i = end;
        } else if (IsPlainThreeByteChar(p + i, n - i)) {
            sum += plain(PlainThreeByteUnit(p + i));
            i += 3;
        } else {
            const std::size_t length = D::CharLength(bytes, i);
            sum += other(i, length);
            i += length;
        }
    }
    return sum;
}

template <typename D> std::size_t Utf8LikeUtf16Length(std::string_view bytes) {
    return Utf8LikeSum<D>(
        bytes, [](char16_t) { return std::size_t(1); },
        [bytes](std::size_t pos, std::size_t length) { return D::CharUnits(bytes, pos, length); });
}

} // namespace codepage
