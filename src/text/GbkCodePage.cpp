#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unicode/ucnv.h>
#include <vector>

#include "Ascii.h"

namespace codepage {
namespace {

constexpr char16_t kReplacement = kReplacementChar;
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kFirstTrail = 0x40;
constexpr std::size_t kLeadCount = 0xFE - kFirstLead + 1;
constexpr std::size_t kTrailSpan = 0xFE - kFirstTrail + 1;
// The four-byte characters from 81 30 81 30 up to 84 31 A4 39 stand for characters of the BMP.
constexpr std::uint32_t kBmpFourByteCount = 39420;
constexpr std::uint32_t kNoFourByte = 0xFFFFFFFF;

// The bytes of the four-byte character at index (Gbk::FourByteIndex).
std::array<char, 4> FourByteChar(std::uint32_t index) {
    std::array<char, 4> bytes{};
    for (int k = 3; k >= 0; --k) {
        const unsigned span = k % 2 == 1 ? 10 : 126;
        const unsigned first = k % 2 == 1 ? 0x30 : 0x81;
        bytes[static_cast<std::size_t>(k)] = static_cast<char>(first + index % span);
        index /= span;
    }
    return bytes;
}

// Both directions of CP936 as tables, built once from ICU's converter so that no conversion on
// the hot path ever calls it.
class Tables {
public:
    Tables()
        : single_{}, pairs_(kLeadCount * kTrailSpan, kReplacement),
          fourBytes_(kBmpFourByteCount, kReplacement), encode_(0x10000, 0),
          encodeFourBytes_(0x10000, kNoFourByte) {
        Converter converter("windows-936-2000");
        for (unsigned b = 0; b < 0x80; ++b)
            single_[b] = static_cast<char16_t>(b);
        for (unsigned b = 0x80; b <= 0xFF; ++b) {
            const char byte[1] = {static_cast<char>(b)};
            single_[b] = converter.Decode(byte, 1);
        }
        for (unsigned lead = kFirstLead; lead <= 0xFE; ++lead) {
            for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail) {
                if (!Gbk::IsTrailByte(static_cast<unsigned char>(trail)))
                    continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs_[PairIndex(lead, trail)] = converter.Decode(pair, 2);
            }
        }
        Converter gb18030("gb18030");
        for (std::uint32_t index = 0; index < kBmpFourByteCount; ++index)
            fourBytes_[index] = gb18030.Decode(FourByteChar(index).data(), 4);
        BuildEncoding();
    }

    char16_t Single(unsigned char b) const { return single_[b]; }
    char16_t Pair(unsigned char lead, unsigned char trail) const {
        return pairs_[PairIndex(lead, trail)];
    }
    // The BMP character of a four-byte character whose index is below kBmpFourByteCount.
    char16_t FourBytes(std::uint32_t index) const { return fourBytes_[index]; }
    // The CP936 bytes of unit: below 0x100 one byte, otherwise lead * 256 + trail;
    // 0 when CP936 cannot show it (U+0000 itself is handled as ASCII by callers).
    std::uint16_t Encoding(char16_t unit) const { return encode_[unit]; }
    // The index of the four-byte character of a unit CP936 cannot show; kNoFourByte for U+FFFD,
    // surrogates and the units CP936 shows.
    std::uint32_t FourByteEncoding(char16_t unit) const { return encodeFourBytes_[unit]; }
    const std::uint8_t* WrittenLengths() const { return written_.data(); }

private:
    // ICU's "windows-936-2000" is Windows' CP936 exactly: the euro sign on 0x80 and the three
    // user-defined areas on private-use characters, which the C library's CP936 lacks. Its
    // "gb18030" gives the four-byte characters.
    class Converter {
    public:
        explicit Converter(const char* name) {
            UErrorCode status = U_ZERO_ERROR;
            cnv_ = ucnv_open(name, &status);
            if (U_SUCCESS(status))
                ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                    &status);
            if (U_FAILURE(status)) {
                ucnv_close(cnv_);
                throw std::runtime_error(std::string("The code page ") + name +
                                         " is not available");
            }
        }
        ~Converter() { ucnv_close(cnv_); }
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;

        // One character's bytes to its single UTF-16 unit; U+FFFD when rejected.
        char16_t Decode(const char* bytes, std::size_t length) {
            UErrorCode status = U_ZERO_ERROR;
            UChar out[2];
            const int32_t units =
                ucnv_toUChars(cnv_, out, 2, bytes, static_cast<int32_t>(length), &status);
            if (U_FAILURE(status) || units != 1)
                return kReplacement;
            return static_cast<char16_t>(out[0]);
        }

    private:
        UConverter* cnv_ = nullptr;
    };

    static std::size_t PairIndex(unsigned lead, unsigned trail) {
        return (lead - kFirstLead) * kTrailSpan + (trail - kFirstTrail);
    }

    // The first byte sequence that decodes to a unit is the one it encodes to.
    void BuildEncoding() {
        for (unsigned b = 0x80; b <= 0xFF; ++b)
            SetEncodingOnce(single_[b], static_cast<std::uint16_t>(b));
        for (unsigned lead = kFirstLead; lead <= 0xFE; ++lead)
            for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail)
                if (Gbk::IsTrailByte(static_cast<unsigned char>(trail)))
                    SetEncodingOnce(pairs_[PairIndex(lead, trail)],
                                    static_cast<std::uint16_t>(lead << 8 | trail));
        for (std::uint32_t index = 0; index < kBmpFourByteCount; ++index) {
            const char16_t unit = fourBytes_[index];
            if (unit != kReplacement && unit >= 0x80 && encode_[unit] == 0 &&
                encodeFourBytes_[unit] == kNoFourByte)
                encodeFourBytes_[unit] = index;
        }
        // As Gbk::FromUtf16 writes each unit that is no half of a surrogate pair.
        for (unsigned unit = 0; unit < 0x10000; ++unit)
            written_[unit] = unit < 0x80          ? 1
                             : encode_[unit] != 0 ? (encode_[unit] < 0x100 ? 1 : 2)
                             : encodeFourBytes_[unit] != kNoFourByte ? 4
                                                                     : 1;
    }
    void SetEncodingOnce(char16_t unit, std::uint16_t bytes) {
        if (unit != kReplacement && unit >= 0x80 && encode_[unit] == 0)
            encode_[unit] = bytes;
    }

    std::array<char16_t, 256> single_;
    std::vector<char16_t> pairs_;
    std::vector<char16_t> fourBytes_;
    std::vector<std::uint16_t> encode_;
    std::vector<std::uint32_t> encodeFourBytes_;
    std::vector<std::uint8_t> written_ = std::vector<std::uint8_t>(0x10000);
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// The code point of the four-byte character at index; U+FFFD where GB18030 defines none.
char32_t FourByteCodePoint(const Tables& tables, std::uint32_t index) {
    if (index < kBmpFourByteCount)
        return tables.FourBytes(index);
    if (Gbk::IsBeyondBmp(index))
        return 0x10000 + (index - Gbk::kFirstBeyondBmpIndex);
    return kReplacementChar;
}

bool IsFourByteChar(const unsigned char* p, const unsigned char* end) {
    return end - p >= 4 && Gbk::IsLeadByte(p[0]) && Gbk::IsFourByteDigit(p[1]) &&
           Gbk::IsLeadByte(p[2]) && Gbk::IsFourByteDigit(p[3]);
}

char* AppendFourByteChar(char* out, std::uint32_t index) {
    const std::array<char, 4> bytes = FourByteChar(index);
    return std::copy(bytes.begin(), bytes.end(), out);
}

} // namespace

std::size_t Gbk::CharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    // A character starts right after every byte that is neither a lead byte nor a digit after
    // one, so the walk need not begin at the start of the text.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t start = pos;
    for (;;) {
        if (start > 0 && IsLeadByte(p[start - 1]))
            --start;
        else if (start > 1 && IsFourByteDigit(p[start - 1]) && IsLeadByte(p[start - 2]))
            start -= 2;
        else
            break;
    }
    for (;;) {
        const std::size_t next = start + CharLength(text, start);
        if (next > pos)
            return start;
        start = next;
    }
}

std::u16string Gbk::ToUtf16(std::string_view bytes) {
    const Tables& tables = TheTables();
    std::u16string result(bytes.size(), u'\0');
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        const unsigned char b = *p++;
        if (b < 0x80) {
            *out++ = b;
        } else if (IsLeadByte(b) && p != end && IsTrailByte(*p)) {
            *out++ = tables.Pair(b, *p++);
        } else if (IsFourByteChar(p - 1, end)) {
            const char32_t cp = FourByteCodePoint(
                tables, FourByteIndex({reinterpret_cast<const char*>(p - 1), 4}, 0));
            p += 3;
            if (cp < 0x10000) {
                *out++ = static_cast<char16_t>(cp);
            } else {
                *out++ = HighSurrogateOf(cp);
                *out++ = LowSurrogateOf(cp);
            }
        } else {
            *out++ = tables.Single(b);
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::string Gbk::FromUtf16(std::u16string_view text) {
    const Tables& tables = TheTables();
    std::string result(text.size() * 4, '\0');
    char* out = result.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            continue;
        }
        const std::uint16_t bytes = tables.Encoding(unit);
        if (IsSurrogatePairAt(text, i)) {
            const char32_t cp = SurrogatePairCodePoint(unit, text[++i]);
            out = AppendFourByteChar(out, kFirstBeyondBmpIndex + (cp - 0x10000));
        } else if (bytes == 0 && tables.FourByteEncoding(unit) != kNoFourByte) {
            out = AppendFourByteChar(out, tables.FourByteEncoding(unit));
        } else if (bytes == 0) {
            *out++ = '?';
        } else if (bytes < 0x100) {
            *out++ = static_cast<char>(bytes);
        } else {
            *out++ = static_cast<char>(bytes >> 8);
            *out++ = static_cast<char>(bytes & 0xFF);
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::size_t Gbk::HeldLength(std::u16string_view text) {
    const Tables& tables = TheTables();
    std::size_t i = 0;
    while (i < text.size() && (text[i] < 0x80 || tables.Encoding(text[i]) != 0))
        ++i;
    return i;
}

DecodedChar Gbk::Decode(std::string_view text, std::size_t pos, std::size_t length) {
    const Tables& tables = TheTables();
    const auto first = static_cast<unsigned char>(text[pos]);
    const char32_t cp = length == 4 ? FourByteCodePoint(tables, FourByteIndex(text, pos))
                        : length == 2
                            ? tables.Pair(first, static_cast<unsigned char>(text[pos + 1]))
                            : tables.Single(first);
    return {cp, cp != kReplacementChar};
}

bool Gbk::CountsAsMultiByte(std::string_view text, std::size_t pos, std::size_t length) {
    return length == 2 && EncodedLength(static_cast<char16_t>(Decode(text, pos, 2).codePoint)) > 1;
}

std::size_t Gbk::EncodedLength(char16_t unit) {
    return unit >= 0x80 && TheTables().Encoding(unit) >= 0x100 ? 2 : 1;
}

const std::uint8_t* Gbk::WrittenLengths() {
    return TheTables().WrittenLengths();
}

std::size_t Gbk::Utf16Length(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            const std::size_t end = ascii::AsciiRunEnd(bytes.data(), i, n);
            count += end - i;
            i = end;
            continue;
        }
        if (!IsLeadByte(p[i])) {
            ++i;
            ++count;
            continue;
        }
        // Every byte that can lead can also trail, so a run of them pairs off from its start;
        // an odd last one pairs with the byte after the run when that byte can trail, or starts
        // a four-byte character with it.
        std::size_t end = i;
        while (end < n && IsLeadByte(p[end]))
            ++end;
        const std::size_t run = end - i;
        count += (run + 1) / 2;
        if (run % 2 == 1 && end < n && IsTrailByte(p[end])) {
            ++end;
        } else if (run % 2 == 1 && IsFourByteChar(p + end - 1, p + n)) {
            count += CharUnits(bytes, end - 1, 4) - 1;
            end += 3;
        }
        i = end;
    }
    return count;
}

} // namespace codepage
