#include "CodePage.h"

#include <array>
#include <cstdint>
#include <stdexcept>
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

// Both directions of CP936 as tables, built once from ICU's converter so that no conversion on
// the hot path ever calls it.
class Tables {
public:
    Tables() : single_{}, pairs_(kLeadCount * kTrailSpan, kReplacement), encode_(0x10000, 0) {
        Converter converter;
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
        BuildEncoding();
    }

    char16_t Single(unsigned char b) const { return single_[b]; }
    char16_t Pair(unsigned char lead, unsigned char trail) const {
        return pairs_[PairIndex(lead, trail)];
    }
    // The code-page bytes of unit: below 0x100 one byte, otherwise lead * 256 + trail;
    // 0 when the code page cannot show it (U+0000 itself is handled as ASCII by callers).
    std::uint16_t Encoding(char16_t unit) const { return encode_[unit]; }

private:
    // ICU's "windows-936-2000" is Windows' CP936 exactly: the euro sign on 0x80 and the three
    // user-defined areas on private-use characters, which the C library's CP936 lacks.
    class Converter {
    public:
        Converter() {
            UErrorCode status = U_ZERO_ERROR;
            cnv_ = ucnv_open("windows-936-2000", &status);
            if (U_SUCCESS(status))
                ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                    &status);
            if (U_FAILURE(status)) {
                ucnv_close(cnv_);
                throw std::runtime_error("The CP936 code page is not available");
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
    }
    void SetEncodingOnce(char16_t unit, std::uint16_t bytes) {
        if (unit != kReplacement && unit >= 0x80 && encode_[unit] == 0)
            encode_[unit] = bytes;
    }

    std::array<char16_t, 256> single_;
    std::vector<char16_t> pairs_;
    std::vector<std::uint16_t> encode_;
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

} // namespace

std::size_t Gbk::CharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    // A character starts right after every byte that cannot lead, so the walk need not begin
    // at the start of the text.
    std::size_t start = pos;
    while (start > 0 && IsLeadByte(static_cast<unsigned char>(text[start - 1])))
        --start;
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
        } else {
            *out++ = tables.Single(b);
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::string Gbk::FromUtf16(std::u16string_view text) {
    const Tables& tables = TheTables();
    std::string result(text.size() * 2, '\0');
    char* out = result.data();
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
            continue;
        }
        const std::uint16_t bytes = tables.Encoding(unit);
        if (bytes == 0) {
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

DecodedChar Gbk::Decode(std::string_view text, std::size_t pos, std::size_t length) {
    const Tables& tables = TheTables();
    const auto first = static_cast<unsigned char>(text[pos]);
    const char16_t unit = length == 2
                              ? tables.Pair(first, static_cast<unsigned char>(text[pos + 1]))
                              : tables.Single(first);
    return {unit, unit != kReplacement};
}

bool Gbk::CountsAsMultiByte(std::string_view text, std::size_t pos, std::size_t length) {
    return length == 2 && EncodedLength(static_cast<char16_t>(Decode(text, pos, 2).codePoint)) > 1;
}

std::size_t Gbk::EncodedLength(char16_t unit) {
    return unit >= 0x80 && TheTables().Encoding(unit) >= 0x100 ? 2 : 1;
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
        // an odd last one pairs with the byte after the run when that byte can trail.
        std::size_t end = i;
        while (end < n && IsLeadByte(p[end]))
            ++end;
        const std::size_t run = end - i;
        count += (run + 1) / 2;
        if (run % 2 == 1 && end < n && IsTrailByte(p[end]))
            ++end;
        i = end;
    }
    return count;
}

} // namespace codepage
