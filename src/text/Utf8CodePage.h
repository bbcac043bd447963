#pragma once
// Part of CodePage.h, which includes it.

namespace codepage {

// UTF-8 documents are decoded without loss, each byte that starts no well-formed sequence
// being a character of its own.
struct Utf8 {
    static constexpr CodePage kCodePage = CodePage::Utf8;
    static constexpr std::string_view kName = "UTF-8";
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    static constexpr std::size_t kLongestChar = 4;
    static constexpr std::size_t kLookBack = kLongestChar - 1;

    static bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

    // The well-formed sequence's length, or 1 for an ASCII byte and for a byte that starts none
    // (an overlong form, a surrogate, beyond U+10FFFF, cut short).
    static std::size_t CharLength(std::string_view text, std::size_t pos) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        const std::size_t available = text.size() - pos;
        const unsigned char lead = p[0];
        if (lead < 0xC2 || lead > 0xF4)
            return 1;
        if (available < 2)
            return 1;
        if (lead < 0xE0)
            return IsContinuation(p[1]) ? 2 : 1;
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (p[1] < low || p[1] > high || available < 3 || !IsContinuation(p[2]))
            return 1;
        if (lead < 0xF0)
            return 3;
        return available >= 4 && IsContinuation(p[3]) ? 4 : 1;
    }
    static std::size_t CharStart(std::string_view text, std::size_t pos);
    static bool MayJoinNext(unsigned char b) { return b >= 0x80; }
    // Two for a four-byte character (outside the BMP), one for every other.
    static std::size_t CharUnits(std::string_view, std::size_t, std::size_t length) {
        return length == 4 ? 2 : 1;
    }
    static DecodedChar Decode(std::string_view text, std::size_t pos, std::size_t length);
    static std::u16string ToUtf16(std::string_view bytes);
    // A lone surrogate is no character: it becomes "?".
    static std::string FromUtf16(std::u16string_view text);
    static std::size_t HeldLength(std::u16string_view text);
    static std::size_t Utf16Length(std::string_view bytes);

    static void Append(std::string& out, char32_t codePoint);
    // Writes the code point's bytes (one to four) at out; past them.
    static char* Put(char* out, char32_t codePoint) {
        const auto put = [&out](char32_t byte) { *out++ = static_cast<char>(byte); };
        if (codePoint < 0x80) {
            put(codePoint);
        } else if (codePoint < 0x800) {
            put(0xC0 | codePoint >> 6);
            put(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            put(0xE0 | codePoint >> 12);
            put(0x80 | (codePoint >> 6 & 0x3F));
            put(0x80 | (codePoint & 0x3F));
        } else {
            put(0xF0 | codePoint >> 18);
            put(0x80 | (codePoint >> 12 & 0x3F));
            put(0x80 | (codePoint >> 6 & 0x3F));
            put(0x80 | (codePoint & 0x3F));
        }
        return out;
    }
};

// Whether bytes fed in parts of any size are well-formed UTF-8, and whether they hold a
// multi-byte sequence.
class Utf8Checker {
public:
    void Feed(std::string_view part);
    bool MultiByte() const { return multiByte_; }
    bool Malformed() const { return malformed_; }
    // Whether the bytes so far end inside a sequence that may still be completed.
    bool Cut() const { return !carry_.empty(); }

private:
    void Check(std::string_view part);

    std::string carry_; // a sequence cut at the end of the last part
    bool multiByte_ = false;
    bool malformed_ = false;
};

} // namespace codepage
