#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The code page a document's bytes are in. Each has a descriptor of its own (GbkCodePage.h,
// Utf8CodePage.h, Utf16CodePage.h); WithDescriptor below is the one place that maps a code page to
// it, and every conversion, count and step goes through it.
enum class CodePage { Gbk, Utf8, Utf16Le, Utf16Be };

namespace codepage {

// Every code page, in the order of the enumeration; the tests run over each one.
inline constexpr std::array kCodePages{CodePage::Gbk, CodePage::Utf8, CodePage::Utf16Le,
                                       CodePage::Utf16Be};

constexpr char32_t kReplacementChar = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
// Whether text[i] and text[i + 1] are a surrogate pair: one character beyond the BMP.
constexpr bool IsSurrogatePairAt(std::u16string_view text, std::size_t i) {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsSurrogate(text[i + 1]) &&
           !IsHighSurrogate(text[i + 1]);
}
constexpr char32_t SurrogatePairCodePoint(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}
// The two units of a code point beyond the BMP.
constexpr char16_t HighSurrogateOf(char32_t cp) {
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t cp) {
    return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

// One character decoded: its code point, and whether the code page defines it. Undefined
// characters decode to U+FFFD.
struct DecodedChar {
    char32_t codePoint;
    bool valid;
};

// What a code page's descriptor holds: constants and static functions, so that a loop over a
// whole run is compiled once per code page with them inlined. `pos` is a character start
// below text.size(); `length` is CharLength(text, pos).
template <typename D>
concept Descriptor = requires(std::string_view text, std::size_t pos, std::u16string_view units,
                              unsigned char byte) {
    requires std::same_as<decltype(D::kCodePage), const CodePage>;
    // Shown to people and in test names.
    requires std::same_as<decltype(D::kName), const std::string_view>;
    // Marks the code page at the start of a text; empty when it has none.
    requires std::same_as<decltype(D::kByteOrderMark), const std::string_view>;
    // Bytes of the longest character.
    requires std::same_as<decltype(D::kLongestChar), const std::size_t>;
    // How far before a byte its character may start, whatever came before; the text's start
    // where only a byte that cannot go on (MayJoinNext) tells.
    requires std::same_as<decltype(D::kLookBack), const std::size_t>;
    // Byte length of the character at pos: never 0, never past the text.
    { D::CharLength(text, pos) } -> std::same_as<std::size_t>;
    // Start of the character that holds byte pos, text starting at a character start;
    // pos == text.size() gives pos.
    { D::CharStart(text, pos) } -> std::same_as<std::size_t>;
    // Whether a character may go on past this byte. Past every other byte a character has
    // ended, so a walk that looks for character starts may begin right after one.
    { D::MayJoinNext(byte) } -> std::same_as<bool>;
    // UTF-16 code units of the character at pos.
    { D::CharUnits(text, pos, pos) } -> std::same_as<std::size_t>;
    { D::Decode(text, pos, pos) } -> std::same_as<DecodedChar>;
    // To UTF-16: never fails; each character gives its code units (U+FFFD where undefined).
    { D::ToUtf16(text) } -> std::same_as<std::u16string>;
    // Back to the code page: a code unit it cannot hold becomes "?".
    { D::FromUtf16(units) } -> std::same_as<std::string>;
    // How many units from the start are characters the user may put into a document of the
    // code page: FromUtf16 writes them as they are. The unit right after them is refused.
    { D::HeldLength(units) } -> std::same_as<std::size_t>;
    // ToUtf16(text).size() without building the string.
    { D::Utf16Length(text) } -> std::same_as<std::size_t>;
};

} // namespace codepage

// The descriptors: part of this header, included here only.
#include "GbkCodePage.h"
#include "Utf8CodePage.h"
// Holds its text as UTF-8.
#include "Utf16CodePage.h"

namespace codepage {

template <Descriptor D, typename F> constexpr decltype(auto) CallWith(F&& f) {
    return std::forward<F>(f)(D{});
}

// Calls f with the descriptor of cp (an empty object whose members are all static): the one
// switch over the code pages. A code page without its case here does not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
template <typename F> constexpr decltype(auto) WithDescriptor(CodePage cp, F&& f) {
    switch (cp) {
    case CodePage::Gbk:
        return CallWith<Gbk>(std::forward<F>(f));
    case CodePage::Utf8:
        return CallWith<Utf8>(std::forward<F>(f));
    case CodePage::Utf16Le:
        return CallWith<Utf16Le>(std::forward<F>(f));
    case CodePage::Utf16Be:
        return CallWith<Utf16Be>(std::forward<F>(f));
    }
    throw std::invalid_argument("not a code page");
}
#pragma GCC diagnostic pop

// The list holds every code page once, in order, each reaching its own descriptor.
static_assert([] {
    for (std::size_t i = 0; i < kCodePages.size(); ++i)
        if (kCodePages[i] != static_cast<CodePage>(i) ||
            WithDescriptor(kCodePages[i], [](auto page) { return page.kCodePage; }) !=
                kCodePages[i])
            return false;
    return true;
}());

// Bytes of the longest character of any code page.
inline constexpr std::size_t kLongestChar = [] {
    std::size_t longest = 0;
    for (const CodePage cp : kCodePages)
        longest =
            std::max(longest, WithDescriptor(cp, [](auto page) { return page.kLongestChar; }));
    return longest;
}();

constexpr std::string_view Name(CodePage cp) {
    return WithDescriptor(cp, [](auto page) { return page.kName; });
}
constexpr std::string_view ByteOrderMark(CodePage cp) {
    return WithDescriptor(cp, [](auto page) { return page.kByteOrderMark; });
}
constexpr std::size_t LookBack(CodePage cp) {
    return WithDescriptor(cp, [](auto page) { return page.kLookBack; });
}

// Byte length of the character that starts at text[pos]; pos < text.size().
inline std::size_t CharLength(CodePage cp, std::string_view text, std::size_t pos) {
    return WithDescriptor(cp, [&](auto page) { return page.CharLength(text, pos); });
}
// Start of the character that holds byte `pos`, found by walking from the start of `text`
// (which must be a character boundary). pos == text.size() gives pos.
inline std::size_t CharStart(CodePage cp, std::string_view text, std::size_t pos) {
    return WithDescriptor(cp, [&](auto page) { return page.CharStart(text, pos); });
}
inline bool MayJoinNext(CodePage cp, unsigned char b) {
    return WithDescriptor(cp, [b](auto page) { return page.MayJoinNext(b); });
}
inline std::size_t CharUnits(CodePage cp, std::string_view text, std::size_t pos,
                             std::size_t length) {
    return WithDescriptor(cp, [&](auto page) { return page.CharUnits(text, pos, length); });
}
inline DecodedChar DecodeChar(CodePage cp, std::string_view text, std::size_t pos,
                              std::size_t length) {
    return WithDescriptor(cp, [&](auto page) { return page.Decode(text, pos, length); });
}
inline std::u16string ToUtf16(CodePage cp, std::string_view bytes) {
    return WithDescriptor(cp, [&](auto page) { return page.ToUtf16(bytes); });
}
inline std::string FromUtf16(CodePage cp, std::u16string_view text) {
    return WithDescriptor(cp, [&](auto page) { return page.FromUtf16(text); });
}
// The first character of text that the user may not put into a document of cp (a lone
// surrogate as itself), if any.
std::optional<char32_t> FirstCharNotHeld(CodePage cp, std::u16string_view text);
inline std::size_t Utf16Length(CodePage cp, std::string_view bytes) {
    return WithDescriptor(cp, [&](auto page) { return page.Utf16Length(bytes); });
}

// UTF-16 units of front and back joined, without joining them (the two sides of a gap): front
// starts at a character start, back anywhere. Only the character that may be cut where they
// meet is joined and counted on its own.
std::size_t Utf16LengthOfParts(CodePage cp, std::string_view front, std::string_view back);

// For messages: code-page bytes as UTF-8, and UTF-8 back to code-page bytes.
std::string ToUtf8(CodePage cp, std::string_view bytes);
std::string FromUtf8(CodePage cp, std::string_view utf8);

// The platform's ANSI code page is GBK. What the commands take as an ANSI length (the padding,
// the caret's column, the statistics) is the text's GBK length whatever the document's code
// page, so the same text gives the same result in every one. A character CP936 lacks weighs the
// four bytes of its GB18030 form, as a GBK document holds it; what GBK cannot hold (U+FFFD, the
// few characters GB18030 has in two bytes that CP936 lacks, a lone surrogate, an undecodable
// byte) weighs the one byte of "?".
inline constexpr CodePage kAnsiCodePage = CodePage::Gbk;
// The text in the ANSI code page; a GBK document's bytes as they are, not copied.
std::string ToAnsi(CodePage cp, std::string text);
// The sum of its characters' ToAnsi lengths, with no copy: a GBK document's byte length.
std::size_t AnsiLength(CodePage cp, std::string_view text);

// Decides a loaded text's code page from its bytes, fed in parts of any size: the code page of
// the byte-order mark it starts with (UTF-8, UTF-16LE, UTF-16BE); UTF-8 when it is well-formed
// UTF-8 throughout with at least one multi-byte sequence; GBK otherwise. One look at each byte.
class CodePageDetector {
public:
    void Feed(std::string_view part);
    // The code page the bytes so far point to; bytes so far that are all ASCII read the same in
    // both, and are given as GBK.
    CodePage SoFar() const;
    // The code page of the whole text, once every byte has been fed.
    CodePage Result() const;
    // Whether the text starts with a byte-order mark.
    bool StartsWithByteOrderMark() const { return marked_.has_value(); }

private:
    static constexpr std::size_t kLongestMark = [] {
        std::size_t longest = 0;
        for (const CodePage cp : kCodePages)
            longest = std::max(longest, ByteOrderMark(cp).size());
        return longest;
    }();
    std::string head_; // the first bytes, until a byte-order mark can be told
    Utf8Checker utf8_;
    std::optional<CodePage> marked_; // by a byte-order mark
};

CodePage DetectCodePage(std::string_view bytes);

} // namespace codepage
