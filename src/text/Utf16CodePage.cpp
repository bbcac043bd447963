#include "CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Ascii.h"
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

namespace {

template <bool BigEndian> char16_t FileUnitAt(const unsigned char* p) {
    return static_cast<char16_t>(BigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

template <bool BigEndian> char* PutFileUnit(char* out, char16_t unit) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out[0] = BigEndian ? high : low;
    out[1] = BigEndian ? low : high;
    return out + 2;
}

// Whether the four units at p are all ASCII.
template <bool BigEndian> bool AreAsciiUnits(const unsigned char* p) {
    // The bits, in the file's byte order, that an ASCII unit has clear.
    constexpr std::uint64_t kNotAscii =
        BigEndian
            ? std::bit_cast<std::uint64_t>(
                  std::array<unsigned char, 8>{0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80})
            : std::bit_cast<std::uint64_t>(
                  std::array<unsigned char, 8>{0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF});
    return (ascii::WordAt(p) & kNotAscii) == 0;
}

// Writes the bytes a unit gives at out, or holds a high surrogate back in pendingHigh; past them.
char* PutUnit(char* out, char16_t unit, char16_t& pendingHigh) {
    if (pendingHigh != 0) {
        const char16_t high = std::exchange(pendingHigh, 0);
        if (IsSurrogate(unit) && !IsHighSurrogate(unit))
            return Utf8::Put(out, SurrogatePairCodePoint(high, unit));
        out = Utf8::Put(out, high); // alone
    }
    if (IsHighSurrogate(unit)) {
        pendingHigh = unit;
        return out;
    }
    return Utf8::Put(out, unit);
}

// Bytes a fast step may write past the ones it keeps.
constexpr std::size_t kStepSlack = 16;

#if defined(__x86_64__)

// For four units each giving one byte (ASCII) or three (from U+0800, no surrogate), by which of
// them are ASCII: the shuffle that keeps their bytes out of four 32-bit lanes, and how many.
struct Compaction {
    std::array<std::uint8_t, 16> shuffle;
    std::size_t length;
};
constexpr std::array<Compaction, 16> kCompactions = [] {
    std::array<Compaction, 16> rows{};
    for (std::size_t ascii = 0; ascii < rows.size(); ++ascii) {
        std::size_t k = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const std::size_t bytes = (ascii >> lane & 1) != 0 ? 1 : 3;
            for (std::size_t b = 0; b < bytes; ++b)
                rows[ascii].shuffle[k++] = static_cast<std::uint8_t>(lane * 4 + b);
        }
        rows[ascii].length = k;
        for (; k < 16; ++k)
            rows[ascii].shuffle[k] = 0x80; // a zero byte
    }
    return rows;
}();

// Writes the UTF-8 bytes of units at p, eight or four at a time, while they are ASCII or give
// three bytes each; what comes after that is left to the caller. Past the bytes it read; out
// past the ones it wrote, with up to kStepSlack written beyond them.
template <bool BigEndian>
__attribute__((target("ssse3"))) std::size_t PutPlainUnitsSsse3(char*& out, const unsigned char* p,
                                                                std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if constexpr (BigEndian)
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        if (_mm_movemask_epi8(ascii) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            out += 8;
            continue;
        }
        const __m128i top5 = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800)));
        const __m128i twoBytes = _mm_andnot_si128(ascii, _mm_cmpeq_epi16(top5, zero));
        const __m128i surrogate = _mm_cmpeq_epi16(top5, _mm_set1_epi16(static_cast<short>(0xD800)));
        if (_mm_movemask_epi8(_mm_or_si128(twoBytes, surrogate)) != 0)
            break;
        for (const auto& [lanes, asciiLanes] :
             {std::pair{_mm_unpacklo_epi16(units, zero), _mm_unpacklo_epi16(ascii, ascii)},
              std::pair{_mm_unpackhi_epi16(units, zero), _mm_unpackhi_epi16(ascii, ascii)}}) {
            const __m128i low6 = _mm_set1_epi32(0x3F);
            const __m128i lead = _mm_or_si128(_mm_srli_epi32(lanes, 12), _mm_set1_epi32(0xE0));
            const __m128i middle =
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(lanes, 6), low6), _mm_set1_epi32(0x80));
            const __m128i last = _mm_or_si128(_mm_and_si128(lanes, low6), _mm_set1_epi32(0x80));
            const __m128i three = _mm_or_si128(
                lead, _mm_or_si128(_mm_slli_epi32(middle, 8), _mm_slli_epi32(last, 16)));
            const __m128i bytes =
                _mm_or_si128(_mm_and_si128(asciiLanes, lanes), _mm_andnot_si128(asciiLanes, three));
            const Compaction& row = kCompactions[static_cast<std::size_t>(
                _mm_movemask_ps(_mm_castsi128_ps(asciiLanes)))];
            const __m128i shuffle =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.shuffle.data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
            out += row.length;
        }
    }
    return i;
}

// Whether this processor has the instructions PutPlainUnitsSsse3 uses.
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif

template <bool BigEndian>
char* PutUnitsInOrder(char* out, std::string_view units, char16_t& pendingHigh) {
    const auto* p = reinterpret_cast<const unsigned char*>(units.data());
    const std::size_t n = units.size();
    char16_t pending = pendingHigh; // kept apart from what out may point to
    std::size_t unitByUnitTo = 0;   // after a fast step stopped, the units it stopped at
    for (std::size_t i = 0; i < n;) {
#if defined(__x86_64__)
        if (pending == 0 && i >= unitByUnitTo && HasSsse3()) {
            i += PutPlainUnitsSsse3<BigEndian>(out, p + i, n - i);
            unitByUnitTo = i + 16;
            if (i >= n)
                break;
        }
#endif
        const char16_t unit = FileUnitAt<BigEndian>(p + i);
        if (unit < 0x80 && pending == 0 && i + 8 <= n && AreAsciiUnits<BigEndian>(p + i)) {
            for (std::size_t k = BigEndian ? 1 : 0; k < 8; k += 2)
                *out++ = static_cast<char>(p[i + k]);
            i += 8;
        } else {
            out = PutUnit(out, unit, pending);
            i += 2;
        }
    }
    pendingHigh = pending;
    return out;
}

template <bool BigEndian> char* PutFileBytes(char* end, std::string_view documentBytes) {
    using Held = Utf16Le; // both orders hold the same bytes
    const auto* p = reinterpret_cast<const unsigned char*>(documentBytes.data());
    const std::size_t n = documentBytes.size();
    for (std::size_t pos = 0; pos < n;) {
        // ASCII and plain three-byte characters, without a branch on which of them comes.
        if (const bool isAscii = p[pos] < 0x80;
            pos + 3 <= n && (isAscii || IsPlainThreeByteChar(p + pos, 3))) {
            end = PutFileUnit<BigEndian>(end, isAscii ? p[pos] : PlainThreeByteUnit(p + pos));
            pos += isAscii ? 1 : 3;
        } else {
            const std::size_t length = Held::CharLength(documentBytes, pos);
            if (Held::IsOddByte(p + pos, length)) {
                *end++ = static_cast<char>(Held::OddByteValue(p + pos));
            } else if (const char32_t cp = Held::Decode(documentBytes, pos, length).codePoint;
                       cp < 0x10000) {
                end = PutFileUnit<BigEndian>(end, static_cast<char16_t>(cp));
            } else {
                end = PutFileUnit<BigEndian>(end, HighSurrogateOf(cp));
                end = PutFileUnit<BigEndian>(end, LowSurrogateOf(cp));
            }
            pos += length;
        }
    }
    return end;
}

} // namespace

char* Utf16FileReader::PutUnits(char* out, std::string_view units) {
    return bigEndian_ ? PutUnitsInOrder<true>(out, units, pendingHigh_)
                      : PutUnitsInOrder<false>(out, units, pendingHigh_);
}

std::string_view Utf16FileReader::Feed(std::string_view part) {
    // A unit gives at most three bytes, and a high surrogate held back from before three more.
    converted_.resize(std::max(converted_.size(), (part.size() / 2 + 1) * 3 + 3 + kStepSlack));
    char* const out = converted_.data();
    char* end = out;
    if (!carry_.empty() && !part.empty()) {
        carry_ += part[0];
        part.remove_prefix(1);
        end = PutUnits(end, carry_);
        carry_.clear();
    }
    const std::size_t whole = part.size() & ~std::size_t(1);
    end = PutUnits(end, part.substr(0, whole));
    carry_.append(part.substr(whole));
    return {out, static_cast<std::size_t>(end - out)};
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

std::string_view Utf16FileWriter::Convert(std::string_view documentBytes) {
    // No character of the document gives more than twice its bytes.
    converted_.resize(std::max(converted_.size(), documentBytes.size() * 2));
    char* const out = converted_.data();
    char* const end = bigEndian_ ? PutFileBytes<true>(out, documentBytes)
                                 : PutFileBytes<false>(out, documentBytes);
    return {out, static_cast<std::size_t>(end - out)};
}

} // namespace codepage
