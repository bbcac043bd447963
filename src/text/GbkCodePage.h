#pragma once
// Part of CodePage.h, which includes it.

#include <cstdint>
#include <limits>

namespace codepage {

// GBK is CP936 as Windows defines it: 0x80 is the euro sign, and a lead byte (81-FE) followed
// by a trail byte (40-FE but 7F) is one double-byte character. A lead byte not followed by a
// trail byte is a character of its own.
struct Gbk {
    static constexpr CodePage kCodePage = CodePage::Gbk;
    static constexpr std::string_view kName = "GBK";
    static constexpr std::string_view kByteOrderMark = {};
    static constexpr std::size_t kLongestChar = 2;
    // A run of lead bytes can be read two ways; only its start tells which.
    static constexpr std::size_t kLookBack = std::numeric_limits<std::size_t>::max();
    // DEL counts with the high bytes, as the platform's counter does.
    static constexpr unsigned char kFirstHighByte = 0x7F;

    static bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
    static bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

    static std::size_t CharLength(std::string_view text, std::size_t pos) {
        return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
                       IsTrailByte(static_cast<unsigned char>(text[pos + 1]))
                   ? 2
                   : 1;
    }
    static std::size_t CharStart(std::string_view text, std::size_t pos);
    static bool MayJoinNext(unsigned char b) { return IsLeadByte(b); }
    static std::size_t CharUnits(std::string_view, std::size_t, std::size_t) { return 1; }
    static DecodedChar Decode(std::string_view text, std::size_t pos, std::size_t length);
    // A single-byte character decodes to ASCII, the euro sign or U+FFFD, all of which go back as
    // one byte; a double-byte one counts when it goes back as two (an undefined pair becomes
    // one "?").
    static bool CountsAsMultiByte(std::string_view text, std::size_t pos, std::size_t length);
    static std::u16string ToUtf16(std::string_view bytes);
    static std::string FromUtf16(std::u16string_view text);
    static std::size_t Utf16Length(std::string_view bytes);

    // FromUtf16 of the single unit: its length in bytes, 1 or 2.
    static std::size_t EncodedLength(char16_t unit);
};

} // namespace codepage
