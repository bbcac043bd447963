#include "CodePage.h"

#include <utility>

#include "Utf8Walks.h"

namespace codepage {

template <CodePage Page, bool BigEndian>
std::size_t Utf16<Page, BigEndian>::CharStart(std::string_view text, std::size_t pos) {
    return Utf8LikeCharStart<Utf16>(text, pos);
}

template <CodePage Page, bool BigEndian>
std::u16string Utf16<Page, BigEndian>::ToUtf16(std::string_view bytes) {
    return Utf8LikeToUtf16<Utf16>(bytes);
}

template <CodePage Page, bool BigEndian>
std::string Utf16<Page, BigEndian>::FromUtf16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsSurrogatePairAt(text, i)) {
            Utf8::Append(result, SurrogatePairCodePoint(text[i], text[i + 1]));
            ++i;
        } else {
            Utf8::Append(result, text[i]); // a lone surrogate as its three bytes
        }
    }
    return result;
}

template <CodePage Page, bool BigEndian>
std::size_t Utf16<Page, BigEndian>::Utf16Length(std::string_view bytes) {
    return Utf8LikeUtf16Length<Utf16>(bytes);
}

template struct Utf16<CodePage::Utf16Le, false>;
template struct Utf16<CodePage::Utf16Be, true>;

// ---- Files ----------------------------------------------------------------------------------

char16_t Utf16FileReader::UnitAt(const unsigned char* p) const {
    return static_cast<char16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

void Utf16FileReader::AppendUnit(std::string& out, char16_t unit) {
    if (pendingHigh_ != 0) {
        const char16_t high = std::exchange(pendingHigh_, 0);
        if (IsSurrogate(unit) && !IsHighSurrogate(unit)) {
            Utf8::Append(out, SurrogatePairCodePoint(high, unit));
            return;
        }
        Utf8::Append(out, high); // alone
    }
    if (IsHighSurrogate(unit))
        pendingHigh_ = unit;
    else
        Utf8::Append(out, unit);
}

std::string Utf16FileReader::Feed(std::string_view part) {
    std::string out;
    out.reserve(part.size() * 3 / 2 + 4);
    if (!carry_.empty() && !part.empty()) {
        carry_ += part[0];
        part.remove_prefix(1);
        AppendUnit(out, UnitAt(reinterpret_cast<const unsigned char*>(carry_.data())));
        carry_.clear();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(part.data());
    const std::size_t whole = part.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < whole; i += 2)
        AppendUnit(out, UnitAt(p + i));
    carry_.append(part.substr(whole));
    return out;
}

std::string Utf16FileReader::Finish() {
    std::string out;
    if (pendingHigh_ != 0)
        Utf8::Append(out, std::exchange(pendingHigh_, 0));
    if (!carry_.empty()) {
        const auto b = static_cast<unsigned char>(carry_[0]);
        out += static_cast<char>(0xF8 | b >> 6);
        out += static_cast<char>(0x80 | (b & 0x3F));
        carry_.clear();
    }
    return out;
}

std::string Utf16FileBytes(bool bigEndian, std::string_view documentBytes) {
    using Held = Utf16Le; // both orders hold the same bytes
    std::string out;
    out.reserve(documentBytes.size() * 2);
    const auto put = [&](char16_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(documentBytes.data());
    for (std::size_t pos = 0; pos < documentBytes.size();) {
        const std::size_t length = Held::CharLength(documentBytes, pos);
        if (Held::IsOddByte(p + pos, length)) {
            out += static_cast<char>(Held::OddByteValue(p + pos));
        } else if (const char32_t cp = Held::Decode(documentBytes, pos, length).codePoint;
                   cp < 0x10000) {
            put(static_cast<char16_t>(cp));
        } else {
            put(HighSurrogateOf(cp));
            put(LowSurrogateOf(cp));
        }
        pos += length;
    }
    return out;
}

} // namespace codepage
