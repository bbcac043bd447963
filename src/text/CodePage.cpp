/*
 * Implements the code-page operations that need more than one descriptor call, each dispatching
 * once through WithDescriptor so that its per-character loop runs with one code page's static
 * functions. Utf16LengthOfParts counts UTF-16 units across a gap by reading only the character
 * that may straddle the joint. ToAnsi and AnsiLength measure text as GBK. CodePageDetector keeps
 * the first bytes until a byte-order mark can be told, and while none is found hands each part to
 * a UTF-8 checker, so SoFar can be asked during loading and Result at its end.
 */
#include "CodePage.h"

#include "Utf8Walks.h"

namespace codepage {

std::size_t Utf16LengthOfParts(CodePage cp, std::string_view front, std::string_view back) {
    return WithDescriptor(cp, [&](auto page) {
        if (front.empty() || back.empty())
            return page.Utf16Length(front) + page.Utf16Length(back);
        // Characters that start before the front's last kLongestChar - 1 bytes have all their
        // bytes in it, so the one that holds the first of those starts where the front would be
        // cut the same whatever follows. From there the characters are read across the joint.
        const std::size_t tail = std::min(front.size(), page.kLongestChar - 1);
        // Example: UTF-8 with kLongestChar 4 gives tail 3, so for a 10-byte front the walk starts
        // at the character holding byte 7.
        const std::size_t start = page.CharStart(front, front.size() - tail);
        std::string joint(front.substr(start));
        const std::size_t inFront = joint.size();
        // kLongestChar - 1 bytes of back are enough to finish any character begun in the front's
        // tail.
        joint.append(back.substr(0, std::min(back.size(), page.kLongestChar - 1)));
        std::size_t units = 0;
        std::size_t pos = 0;
        // The last character may run past inFront into back's bytes, so pos can end beyond it;
        // those bytes of back are skipped below, as they are already counted.
        while (pos < inFront) {
            const std::size_t length = page.CharLength(joint, pos);
            units += page.CharUnits(joint, pos, length);
            pos += length;
        }
        return page.Utf16Length(front.substr(0, start)) + units +
               page.Utf16Length(back.substr(pos - inFront));
    });
}

std::optional<char32_t> FirstCharNotHeld(CodePage cp, std::u16string_view text) {
    const std::size_t held =
        WithDescriptor(cp, [text](auto page) { return page.HeldLength(text); });
    if (held == text.size())
        return std::nullopt;
    // A lone surrogate is returned as its own unit.
    return IsSurrogatePairAt(text, held) ? SurrogatePairCodePoint(text[held], text[held + 1])
                                         : char32_t(text[held]);
}

std::string ToUtf8(CodePage cp, std::string_view bytes) {
    return WithDescriptor(cp, [bytes](auto page) {
        std::string result;
        result.reserve(bytes.size() * 3 / 2);
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t length = page.CharLength(bytes, pos);
            Utf8::Append(result, page.Decode(bytes, pos, length).codePoint);
            pos += length;
        }
        return result;
    });
}

std::string FromUtf8(CodePage cp, std::string_view utf8) {
    return FromUtf16(cp, Utf8::ToUtf16(utf8));
}

std::string ToAnsi(CodePage cp, std::string text) {
    return cp == kAnsiCodePage ? std::move(text) : FromUtf16(kAnsiCodePage, ToUtf16(cp, text));
}

std::size_t AnsiLength(CodePage cp, std::string_view text) {
    return WithDescriptor(cp, [&](auto page) {
        // For the GBK document itself the ANSI length is its byte count.
        if constexpr (decltype(page)::kCodePage == kAnsiCodePage) {
            return text.size();
        } else {
            // The other code pages hold UTF-8 forms; most Chinese characters are plain
            // three-byte ones.
            const std::uint8_t* const lengths = Gbk::WrittenLengths();
            // BMP characters weigh what the GBK table gives, and a code point beyond the BMP
            // weighs 4.
            return Utf8LikeSum<decltype(page)>(
                text, [lengths](char16_t unit) { return std::size_t(lengths[unit]); },
                [&](std::size_t pos, std::size_t length) {
                    const char32_t c = page.Decode(text, pos, length).codePoint;
                    return c < 0x10000 ? std::size_t(lengths[c]) : std::size_t(4);
                });
        }
    });
}

// ---- Detection ----------------------------------------------------------------------------

void CodePageDetector::Feed(std::string_view part) {
    // Only the first kLongestMark bytes are gathered, and none after a mark is found; when several
    // marks match, the later code page in kCodePages wins.
    if (head_.size() < kLongestMark && !marked_) {
        head_.append(part.substr(0, std::min(part.size(), kLongestMark - head_.size())));
        for (const CodePage cp : kCodePages)
            if (!ByteOrderMark(cp).empty() && head_.starts_with(ByteOrderMark(cp)))
                marked_ = cp;
    }
    if (!marked_)
        utf8_.Feed(part);
}

CodePage CodePageDetector::SoFar() const {
    if (marked_)
        return *marked_;
    // Unlike Result, this ignores a sequence cut at the end, since more bytes may still come.
    return utf8_.MultiByte() && !utf8_.Malformed() ? CodePage::Utf8 : CodePage::Gbk;
}

CodePage CodePageDetector::Result() const {
    if (marked_)
        return *marked_;
    return utf8_.MultiByte() && !utf8_.Malformed() && !utf8_.Cut() ? CodePage::Utf8 : CodePage::Gbk;
}

CodePage DetectCodePage(std::string_view bytes) {
    CodePageDetector detector;
    detector.Feed(bytes);
    return detector.Result();
}

} // namespace codepage
