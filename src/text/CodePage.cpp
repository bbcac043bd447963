#include "CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>
#include <unicode/ucnv.h>
#include <vector>

namespace codepage {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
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
                if (!IsTrailByte(static_cast<unsigned char>(trail)))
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
                if (IsTrailByte(static_cast<unsigned char>(trail)))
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

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

// ---- GBK ----------------------------------------------------------------------------------

std::size_t GbkCharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    // A byte below 0x40 is never part of a double-byte character, so one starts right after it:
    // the walk need not begin at the start of the text.
    std::size_t start = pos;
    while (start > 0 && static_cast<unsigned char>(text[start - 1]) >= 0x40)
        --start;
    for (;;) {
        const std::size_t next = start + GbkCharLength(text, start);
        if (next > pos)
            return start;
        start = next;
    }
}

std::u16string GbkToUtf16(std::string_view bytes) {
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

std::string Utf16ToGbk(std::u16string_view text) {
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

// How many ASCII bytes p starts with, looked at eight at a time: a short run between two
// Chinese characters is passed in one step, not byte by byte.
std::size_t AsciiRun(const unsigned char* p, std::size_t available) {
    std::size_t run = 0;
    for (; run + 8 <= available; run += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + run, sizeof word);
        if (const std::uint64_t high = word & 0x8080808080808080u; high != 0)
            return run + static_cast<std::size_t>(std::endian::native == std::endian::little
                                                      ? std::countr_zero(high)
                                                      : std::countl_zero(high)) /
                             8;
    }
    while (run < available && p[run] < 0x80)
        ++run;
    return run;
}

std::size_t GbkUtf16Length(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            const std::size_t run = AsciiRun(p + i, n - i);
            i += run;
            count += run;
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

// ---- UTF-8 --------------------------------------------------------------------------------

// The code point of the character of `length` bytes at text[pos]; U+FFFD for a byte that
// starts no well-formed sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t pos, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length == 1)
        return lead < 0x80 ? lead : kReplacement;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        cp = cp << 6 | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return cp;
}

// Most characters of a Chinese text: three bytes that need no check of their range. Runs of
// them spare the loops over a text the general case.
inline bool IsPlainThreeByteChar(const unsigned char* p, std::size_t available) {
    return available >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF && p[0] != 0xED &&
           IsUtf8Continuation(p[1]) && IsUtf8Continuation(p[2]);
}

// Past the run of such characters that starts at p[i].
std::size_t PastPlainThreeByteRun(const unsigned char* p, std::size_t i, std::size_t n) {
    do
        i += 3;
    while (IsPlainThreeByteChar(p + i, n - i));
    return i;
}

// A sequence starts at a byte that is no continuation byte, or at one that the character before
// it did not take; so only the three bytes before pos need a look.
std::size_t Utf8CharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    std::size_t start = pos;
    while (start > 0 && pos - start < 3 &&
           IsUtf8Continuation(static_cast<unsigned char>(text[start])))
        --start;
    return start < pos && start + Utf8CharLength(text, start) > pos ? start : pos;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = Utf8CharLength(bytes, pos);
        AppendUtf16(result, DecodeUtf8(bytes, pos, length));
        pos += length;
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            result += '?'; // a lone surrogate is no character
        } else {
            AppendUtf8(result, unit);
        }
    }
    return result;
}

std::size_t Utf8Utf16Length(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            const std::size_t run = AsciiRun(p + i, n - i);
            i += run;
            count += run;
        } else if (IsPlainThreeByteChar(p + i, n - i)) {
            const std::size_t end = PastPlainThreeByteRun(p, i, n);
            count += (end - i) / 3;
            i = end;
        } else {
            const std::size_t length = Utf8CharLength(bytes, i);
            count += CharUnits(length);
            i += length;
        }
    }
    return count;
}

#if defined(__SSE2__)
// One bit per byte of a 64-byte block.
struct BlockMasks {
    std::uint64_t high = 0;    // bytes from 0x80 up
    std::uint64_t leads = 0;   // lead bytes of plain three-byte characters (E1-EC, EE, EF)
    std::uint64_t follows = 0; // continuation bytes
};

BlockMasks MasksOf(const unsigned char* block) {
    BlockMasks masks;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const auto bitsOf = [k](__m128i flags) {
            return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(flags)))
                   << (16 * k);
        };
        const auto matching = [&](unsigned char keep, unsigned char value) {
            return bitsOf(_mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(keep))),
                                         _mm_set1_epi8(char(value))));
        };
        // E0 and ED take a narrower second byte: they go the slow way.
        const std::uint64_t narrow = matching(0xFF, 0xE0) | matching(0xFF, 0xED);
        masks.high |= bitsOf(bytes);
        masks.leads |= matching(0xF0, 0xE0) & ~narrow;
        masks.follows |= matching(0xC0, 0x80);
    }
    return masks;
}

// The longest prefix of whole 64-byte blocks that holds only ASCII and plain three-byte
// characters, all well-formed, ended at a character start; sets multiByte when it holds one.
// A block passes when its continuation bytes are exactly the two after each lead byte, so a
// text of Chinese and ASCII is checked without a branch per character. The caller goes on
// byte by byte from where the blocks stop.
std::size_t PlainUtf8Prefix(const unsigned char* p, std::size_t n, bool& multiByte) {
    std::size_t i = 0;
    std::uint64_t owed = 0; // continuation bytes owed to leads at the end of the block before
    for (; i + 64 <= n; i += 64) {
        const BlockMasks block = MasksOf(p + i);
        if ((block.high & ~block.leads & ~block.follows) != 0 ||
            block.follows != (block.leads << 1 | block.leads << 2 | owed))
            break;
        multiByte = multiByte || block.leads != 0;
        owed = block.leads >> 63 | block.leads >> 62;
    }
    // Back to the lead of a character the last block left open.
    return i - (owed & 2 ? 1 : owed & 1 ? 2 : 0);
}
#else
std::size_t PlainUtf8Prefix(const unsigned char*, std::size_t, bool&) {
    return 0;
}
#endif

// The byte length a sequence with this lead byte has when it is well-formed.
std::size_t ExpectedUtf8Length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// Whether tail is the beginning of a well-formed sequence that the end of the text cut short.
bool IsCutUtf8Sequence(std::string_view tail) {
    const auto lead = static_cast<unsigned char>(tail[0]);
    if (lead < 0xC2 || lead > 0xF4 || tail.size() >= ExpectedUtf8Length(lead))
        return false;
    // Completed with the smallest bytes that may follow, it must be well-formed.
    std::string completed(tail);
    if (completed.size() == 1)
        completed += static_cast<char>(lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80);
    completed.resize(ExpectedUtf8Length(lead), static_cast<char>(0x80));
    return Utf8CharLength(completed, 0) == completed.size();
}

} // namespace

std::size_t CharStart(CodePage cp, std::string_view text, std::size_t pos) {
    return cp == CodePage::Utf8 ? Utf8CharStart(text, pos) : GbkCharStart(text, pos);
}

DecodedChar DecodeChar(CodePage cp, std::string_view text, std::size_t pos, std::size_t length) {
    if (cp == CodePage::Utf8) {
        const char32_t codePoint = DecodeUtf8(text, pos, length);
        return {codePoint, length > 1 || static_cast<unsigned char>(text[pos]) < 0x80};
    }
    const Tables& tables = TheTables();
    const auto first = static_cast<unsigned char>(text[pos]);
    const char16_t unit = length == 2
                              ? tables.Pair(first, static_cast<unsigned char>(text[pos + 1]))
                              : tables.Single(first);
    return {unit, unit != kReplacement};
}

std::u16string ToUtf16(CodePage cp, std::string_view bytes) {
    return cp == CodePage::Utf8 ? Utf8ToUtf16(bytes) : GbkToUtf16(bytes);
}

std::string FromUtf16(CodePage cp, std::u16string_view text) {
    return cp == CodePage::Utf8 ? Utf16ToUtf8(text) : Utf16ToGbk(text);
}

std::size_t GbkEncodedLength(char16_t unit) {
    return unit >= 0x80 && TheTables().Encoding(unit) >= 0x100 ? 2 : 1;
}

std::size_t Utf16Length(CodePage cp, std::string_view bytes) {
    return cp == CodePage::Utf8 ? Utf8Utf16Length(bytes) : GbkUtf16Length(bytes);
}

std::string ToUtf8(CodePage cp, std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size() * 3 / 2);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = CharLength(cp, bytes, pos);
        AppendUtf8(result, DecodeChar(cp, bytes, pos, length).codePoint);
        pos += length;
    }
    return result;
}

std::string FromUtf8(CodePage cp, std::string_view utf8) {
    return FromUtf16(cp, Utf8ToUtf16(utf8));
}

// ---- Detection ----------------------------------------------------------------------------

void CodePageDetector::Feed(std::string_view part) {
    if (head_.size() < kUtf8ByteOrderMark.size()) {
        const std::size_t taken = std::min(part.size(), kUtf8ByteOrderMark.size() - head_.size());
        head_.append(part.substr(0, taken));
        bom_ = head_ == kUtf8ByteOrderMark;
    }
    if (bom_ || malformed_)
        return;
    if (!carry_.empty()) {
        // The cut sequence takes its missing bytes from this part.
        const std::size_t wanted = ExpectedUtf8Length(static_cast<unsigned char>(carry_[0]));
        const std::size_t taken = std::min(part.size(), wanted - carry_.size());
        std::string sequence = carry_ + std::string(part.substr(0, taken));
        part.remove_prefix(taken);
        carry_.clear();
        if (sequence.size() < wanted) {
            carry_ = std::move(sequence);
            return;
        }
        Check(sequence);
    }
    Check(part);
}

void CodePageDetector::Check(std::string_view part) {
    const auto* p = reinterpret_cast<const unsigned char*>(part.data());
    const std::size_t n = part.size();
    for (std::size_t i = PlainUtf8Prefix(p, n, multiByte_); i < n && !malformed_;) {
        if (p[i] < 0x80) {
            i += AsciiRun(p + i, n - i);
        } else if (IsPlainThreeByteChar(p + i, n - i)) {
            multiByte_ = true;
            i = PastPlainThreeByteRun(p, i, n);
        } else if (const std::size_t length = Utf8CharLength(part, i); length > 1) {
            multiByte_ = true;
            i += length;
        } else if (IsCutUtf8Sequence(part.substr(i))) {
            carry_ = std::string(part.substr(i));
            return;
        } else {
            malformed_ = true;
        }
    }
}

CodePage CodePageDetector::SoFar() const {
    return bom_ || (multiByte_ && !malformed_) ? CodePage::Utf8 : CodePage::Gbk;
}

CodePage CodePageDetector::Result() const {
    return bom_ || (multiByte_ && !malformed_ && carry_.empty()) ? CodePage::Utf8 : CodePage::Gbk;
}

CodePage DetectCodePage(std::string_view bytes) {
    CodePageDetector detector;
    detector.Feed(bytes);
    return detector.Result();
}

} // namespace codepage
