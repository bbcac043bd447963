#pragma once
// Part of CodePage.h, which includes it.

namespace codepage {

// A UTF-16 document is held as UTF-8, so that CR, LF and the blanks stay single bytes that no
// character holds; loading and saving convert (Utf16FileReader, Utf16FileWriter). Nothing of the
// file is lost: a lone surrogate is held as the three bytes UTF-8 would give its value
// (ED A0-BF 80-BF), and a last byte that completes no unit as F8-FB 80-BF; well-formed UTF-8
// has neither, and both show as undecodable characters.
template <CodePage Page, bool BigEndian> struct Utf16 {
    static constexpr CodePage kCodePage = Page;
    static constexpr std::string_view kName = BigEndian ? "UTF-16BE" : "UTF-16LE";
    // The file's mark: the document holds UTF-8, which is never written without conversion.
    static constexpr std::string_view kByteOrderMark = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    static constexpr std::size_t kLongestChar = Utf8::kLongestChar;
    static constexpr std::size_t kLookBack = Utf8::kLookBack;

    static bool IsLoneSurrogate(const unsigned char* p, std::size_t available) {
        return available >= 3 && p[0] == 0xED && p[1] >= 0xA0 && Utf8::IsContinuation(p[1]) &&
               Utf8::IsContinuation(p[2]);
    }
    static bool IsOddByte(const unsigned char* p, std::size_t available) {
        return available >= 2 && p[0] >= 0xF8 && p[0] <= 0xFB && Utf8::IsContinuation(p[1]);
    }
    static std::size_t CharLength(std::string_view text, std::size_t pos) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        const std::size_t available = text.size() - pos;
        return IsLoneSurrogate(p, available) ? 3
               : IsOddByte(p, available)     ? 2
                                             : Utf8::CharLength(text, pos);
    }
    static std::size_t CharStart(std::string_view text, std::size_t pos);
    static bool MayJoinNext(unsigned char b) { return Utf8::MayJoinNext(b); }
    static std::size_t CharUnits(std::string_view text, std::size_t pos, std::size_t length) {
        return Utf8::CharUnits(text, pos, length);
    }
    // A lone surrogate decodes to itself and an odd byte to U+FFFD, neither of them valid.
    static DecodedChar Decode(std::string_view text, std::size_t pos, std::size_t length) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        if (IsLoneSurrogate(p, length))
            return {char32_t(0xD000 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), false};
        if (IsOddByte(p, length))
            return {kReplacementChar, false};
        return Utf8::Decode(text, pos, length);
    }
    // Lone surrogates come back as the units they were.
    static std::u16string ToUtf16(std::string_view bytes);
    static std::string FromUtf16(std::u16string_view text);
    // Every character; a lone surrogate that a file brings is kept, but the user's is refused.
    static std::size_t HeldLength(std::u16string_view text) { return Utf8::HeldLength(text); }
    static std::size_t Utf16Length(std::string_view bytes);

    // The byte of the file that an odd byte stands for.
    static unsigned char OddByteValue(const unsigned char* p) {
        return static_cast<unsigned char>((p[0] & 0x03) << 6 | (p[1] & 0x3F));
    }
};

using Utf16Le = Utf16<CodePage::Utf16Le, false>;
using Utf16Be = Utf16<CodePage::Utf16Be, true>;

// Reads a UTF-16 file's bytes after its mark, given in parts of any size, into the bytes its
// document holds.
class Utf16FileReader {
public:
    explicit Utf16FileReader(bool bigEndian) : bigEndian_(bigEndian) {}
    // The document's bytes for the units completed by this part, valid until the next call.
    std::string_view Feed(std::string_view part);
    // The bytes for what is held back at the end of the file: a lone high surrogate, an odd
    // byte.
    std::string Finish();

private:
    // Writes the document's bytes for whole units at out; past them.
    char* PutUnits(char* out, std::string_view units);

    bool bigEndian_;
    std::string carry_;        // a byte of a unit cut between parts
    std::string converted_;    // room for Feed's bytes, kept from part to part
    char16_t pendingHigh_ = 0; // a high surrogate whose partner may follow
};

// Writes a UTF-16 document's bytes, given in parts that end between characters, as its file's
// bytes (after its mark).
class Utf16FileWriter {
public:
    explicit Utf16FileWriter(bool bigEndian) : bigEndian_(bigEndian) {}
    // The file's bytes for a part of the document, valid until the next call.
    std::string_view Convert(std::string_view documentBytes);

private:
    bool bigEndian_;
    std::string converted_; // room for the bytes, kept from part to part
};

} // namespace codepage
