#include "CodePage.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Ascii.h"
#include "Utf8Walks.h"

namespace codepage {
namespace {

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
    return Utf8::CharLength(completed, 0) == completed.size();
}

} // namespace

void Utf8::Append(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, Put(bytes, cp));
}

// The code point of the character of `length` bytes at text[pos]; U+FFFD for a byte that
// starts no well-formed sequence.
DecodedChar Utf8::Decode(std::string_view text, std::size_t pos, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length == 1)
        return lead < 0x80 ? DecodedChar{lead, true} : DecodedChar{kReplacementChar, false};
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        cp = cp << 6 | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return {cp, true};
}

std::size_t Utf8::CharStart(std::string_view text, std::size_t pos) {
    return Utf8LikeCharStart<Utf8>(text, pos);
}

std::u16string Utf8::ToUtf16(std::string_view bytes) {
    return Utf8LikeToUtf16<Utf8>(bytes);
}

std::string Utf8::FromUtf16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsSurrogatePairAt(text, i)) {
            Append(result, SurrogatePairCodePoint(unit, text[i + 1]));
            ++i;
        } else if (IsSurrogate(unit)) {
            result += '?'; // a lone surrogate is no character
        } else {
            Append(result, unit);
        }
    }
    return result;
}

std::size_t Utf8::HeldLength(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (IsSurrogatePairAt(text, i) || !IsSurrogate(text[i])))
        i += IsSurrogatePairAt(text, i) ? 2 : 1;
    return i;
}

std::size_t Utf8::Utf16Length(std::string_view bytes) {
    return Utf8LikeUtf16Length<Utf8>(bytes);
}

void Utf8Checker::Feed(std::string_view part) {
    if (malformed_)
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

void Utf8Checker::Check(std::string_view part) {
    const auto* p = reinterpret_cast<const unsigned char*>(part.data());
    const std::size_t n = part.size();
    for (std::size_t i = PlainUtf8Prefix(p, n, multiByte_); i < n && !malformed_;) {
        if (p[i] < 0x80) {
            i = ascii::AsciiRunEnd(part.data(), i, n);
        } else if (IsPlainThreeByteChar(p + i, n - i)) {
            multiByte_ = true;
            i = PastPlainThreeByteRun(p, i, n);
        } else if (const std::size_t length = Utf8::CharLength(part, i); length > 1) {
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

} // namespace codepage
