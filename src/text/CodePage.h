#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code page a document's bytes are in. GBK is CP936 as Windows defines it (0x80 is the euro
// sign); UTF-8 documents are decoded without loss, each byte that starts no well-formed
// sequence being a character of its own. Every conversion, count and step takes the document's.
enum class CodePage { Gbk, Utf8 };

namespace codepage {

// Marks a UTF-8 text when it stands at its start.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// GBK's byte classes.
inline bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
inline bool IsTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

inline bool IsUtf8Continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Byte length of the well-formed UTF-8 sequence that starts at text[pos], or 1 for an ASCII byte
// and for a byte that starts none (an overlong form, a surrogate, beyond U+10FFFF, cut short).
inline std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t available = text.size() - pos;
    const unsigned char lead = p[0];
    if (lead < 0xC2 || lead > 0xF4)
        return 1;
    if (available < 2)
        return 1;
    if (lead < 0xE0)
        return IsUtf8Continuation(p[1]) ? 2 : 1;
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high || available < 3 || !IsUtf8Continuation(p[2]))
        return 1;
    if (lead < 0xF0)
        return 3;
    return available >= 4 && IsUtf8Continuation(p[3]) ? 4 : 1;
}

// GBK: a lead byte not followed by a trail byte is a character of its own.
inline std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
                   IsTrailByte(static_cast<unsigned char>(text[pos + 1]))
               ? 2
               : 1;
}

// Byte length of the character that starts at text[pos]; pos < text.size().
inline std::size_t CharLength(CodePage cp, std::string_view text, std::size_t pos) {
    return cp == CodePage::Utf8 ? Utf8CharLength(text, pos) : GbkCharLength(text, pos);
}

// UTF-16 code units of a character of `length` bytes: two for a four-byte UTF-8 character
// (outside the BMP), one for every other.
inline std::size_t CharUnits(std::size_t length) {
    return length == 4 ? 2 : 1;
}

// Whether a character may go on past byte b. Past every other byte a character has ended, so a
// walk that looks for character starts may begin right after one.
inline bool MayJoinNext(CodePage cp, unsigned char b) {
    return cp == CodePage::Utf8 ? b >= 0x80 : IsLeadByte(b);
}

// Start of the character that holds byte `pos`, found by walking from the start of `text`
// (which must be a character boundary). pos == text.size() gives pos.
std::size_t CharStart(CodePage cp, std::string_view text, std::size_t pos);

// One character decoded: its code point, and whether the code page defines it. Undefined
// characters decode to U+FFFD.
struct DecodedChar {
    char32_t codePoint;
    bool valid;
};
DecodedChar DecodeChar(CodePage cp, std::string_view text, std::size_t pos, std::size_t length);

// To UTF-16: never fails; each character gives its code units (U+FFFD where undefined).
std::u16string ToUtf16(CodePage cp, std::string_view bytes);
// Back to the code page: a code unit the code page cannot show becomes "?" (one byte).
std::string FromUtf16(CodePage cp, std::u16string_view text);
// ToUtf16(cp, bytes).size() without building the string.
std::size_t Utf16Length(CodePage cp, std::string_view bytes);
// GBK's FromUtf16 of the single unit: its length in bytes, 1 or 2.
std::size_t GbkEncodedLength(char16_t unit);

// For messages: code-page bytes as UTF-8, and UTF-8 back to code-page bytes.
std::string ToUtf8(CodePage cp, std::string_view bytes);
std::string FromUtf8(CodePage cp, std::string_view utf8);

// Decides a loaded text's code page from its bytes, fed in parts of any size: UTF-8 when it
// starts with a byte-order mark, or when it is well-formed UTF-8 throughout with at least one
// multi-byte sequence; GBK otherwise. One look at each byte.
class CodePageDetector {
public:
    void Feed(std::string_view part);
    // The code page the bytes so far point to; bytes so far that are all ASCII read the same in
    // both, and are given as GBK.
    CodePage SoFar() const;
    // The code page of the whole text, once every byte has been fed.
    CodePage Result() const;
    // Whether the text starts with the UTF-8 byte-order mark.
    bool StartsWithByteOrderMark() const { return bom_; }

private:
    void Check(std::string_view part);

    std::string head_;  // the first bytes, until a byte-order mark can be told
    std::string carry_; // a sequence cut at the end of the last part
    bool bom_ = false;
    bool multiByte_ = false;
    bool malformed_ = false;
};

CodePage DetectCodePage(std::string_view bytes);

} // namespace codepage
