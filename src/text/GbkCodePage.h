#pragma once
// Part of CodePage.h, which includes it.

#include <cstdint>
#include <limits>

namespace codepage {

// GBK is CP936 as Windows defines it: 0x80 is the euro sign, and a lead byte (81-FE) followed
// by a trail byte (40-FE but 7F) is one double-byte character. GB18030 systems also write
// four-byte characters (lead, digit, lead, digit), read as GB18030 defines them; characters that
// CP936 lacks are written in that form. A lead byte that starts neither is a character of its
// own.
struct Gbk {
    static constexpr CodePage kCodePage = CodePage::Gbk;
    static constexpr std::string_view kName = "GBK";
    static constexpr std::string_view kByteOrderMark = {};
    static constexpr std::size_t kLongestChar = 4;
    // A run of lead bytes can be read two ways; only its start tells which.
    static constexpr std::size_t kLookBack = std::numeric_limits<std::size_t>::max();
    // DEL counts with the high bytes, as the platform's counter does.
    static constexpr unsigned char kFirstHighByte = 0x7F;

    static bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
    static bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
    // The second and fourth bytes of a four-byte character.
    static bool IsFourByteDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

    static std::size_t CharLength(std::string_view text, std::size_t pos) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        const std::size_t available = text.size() - pos;
        if (!IsLeadByte(p[0]) || available < 2)
            return 1;
        if (IsTrailByte(p[1]))
            return 2;
        return available >= 4 && IsFourByteDigit(p[1]) && IsLeadByte(p[2]) && IsFourByteDigit(p[3])
                   ? 4
                   : 1;
    }
    static std::size_t CharStart(std::string_view text, std::size_t pos);
    // A digit may be the second byte of a four-byte character.
    static bool MayJoinNext(unsigned char b) { return IsLeadByte(b) || IsFourByteDigit(b); }
    // Two for a four-byte character beyond the BMP, one for every other.
    static std::size_t CharUnits(std::string_view text, std::size_t pos, std::size_t length) {
        return length == 4 && IsBeyondBmp(FourByteIndex(text, pos)) ? 2 : 1;
    }
    static DecodedChar Decode(std::string_view text, std::size_t pos, std::size_t length);
    // A single-byte character decodes to ASCII, the euro sign or U+FFFD, all of which go back as
    // one byte; a double-byte one counts when it goes back as two (an undefined pair becomes
    // one "?").
    static bool CountsAsMultiByte(std::string_view text, std::size_t pos, std::size_t length);
    static std::u16string ToUtf16(std::string_view bytes);
    static std::string FromUtf16(std::u16string_view text);
    // ASCII and CP936's own characters, as the platform's ANSI code page holds them: a
    // four-byte character that a file brings stays as it is, but none is made from the user's
    // text.
    static std::size_t HeldLength(std::u16string_view text);
    static std::size_t Utf16Length(std::string_view bytes);

    // The single unit in CP936, the platform's ANSI code page: its length in bytes, 1 or 2.
    static std::size_t EncodedLength(char16_t unit);
    // How many bytes FromUtf16 writes for each character of the BMP, by its unit: 1, 2, 4, or
    // the 1 of "?". Beyond the BMP a character takes 4.
    static const std::uint8_t* WrittenLengths();

    // A four-byte character's place in GB18030's order of them: from 81 30 81 30 up.
    static std::uint32_t FourByteIndex(std::string_view text, std::size_t pos) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        return ((static_cast<std::uint32_t>(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 +
                (p[2] - 0x81)) *
                   10 +
               (p[3] - 0x30);
    }
    // GB18030 gives the code points from U+10000 to U+10FFFF the four-byte characters from
    // 90 30 81 30 on, in order.
    static constexpr std::uint32_t kFirstBeyondBmpIndex = 189000;
    static bool IsBeyondBmp(std::uint32_t index) {
        return index >= kFirstBeyondBmpIndex && index <= kFirstBeyondBmpIndex + 0xFFFFF;
    }
};

} // namespace codepage
