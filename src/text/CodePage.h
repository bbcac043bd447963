#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's ANSI code page: CP936 (GBK as Windows defines it, 0x80 is the euro sign), fixed.
// Every conversion and every lead-byte test of the program goes through here.
namespace codepage {

inline bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
inline bool IsTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Byte length (1 or 2) of the character that starts at text[pos]; pos < text.size().
// A lead byte not followed by a trail byte is a character of its own.
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
                   IsTrailByte(static_cast<unsigned char>(text[pos + 1]))
               ? 2
               : 1;
}

// Start of the character that holds byte `pos`, found by walking from the start of `text`
// (which must be a character boundary). pos == text.size() gives pos.
std::size_t CharStart(std::string_view text, std::size_t pos);

// One character decoded: its UTF-16 code unit, and whether the code page defines it.
// Undefined characters decode to U+FFFD.
struct DecodedChar {
    char16_t unit;
    bool valid;
};
DecodedChar DecodeChar(std::string_view text, std::size_t pos, std::size_t length);

// To UTF-16: never fails; each character gives one code unit (U+FFFD where undefined).
std::u16string ToUtf16(std::string_view bytes);
// Back to the code page: a code unit the code page cannot show becomes "?" (one byte).
std::string FromUtf16(std::u16string_view text);
// FromUtf16 of the single unit: its length in bytes, 1 or 2.
std::size_t EncodedLength(char16_t unit);
// ToUtf16(bytes).size() without building the string.
std::size_t Utf16Length(std::string_view bytes);

// For messages: code-page bytes as UTF-8, and UTF-8 back to code-page bytes.
std::string ToUtf8(std::string_view bytes);
std::string FromUtf8(std::string_view utf8);

} // namespace codepage
