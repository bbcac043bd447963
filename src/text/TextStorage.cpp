#include "TextStorage.h"

#include <algorithm>
#include <stdexcept>

#include "CodePage.h"
#include "HugePages.h"
#include "TextRules.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Room left in the gaps after every edit, so that the first keystroke after a load or a
// large edit finds room and does not move everything behind it into a grown buffer.
constexpr std::size_t kByteRoom = 64 << 10;
constexpr std::size_t kPieceRoom = 4 << 10;

} // namespace

LineIndex TextStorage::PieceOf(Offset p) const {
    // Edits come in runs at nearby lines, and the piece gap stands at the last one.
    const auto gap = static_cast<LineIndex>(pieces_.gapStart());
    for (LineIndex near : {gap, gap - 1, gap + 1})
        if (Holds(near, p))
            return near;
    LineIndex lo = 0, hi = Pieces() - 1;
    while (lo < hi) {
        LineIndex mid = lo + (hi - lo + 1) / 2;
        if (Start(mid) <= p)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

LineIndex TextStorage::PieceOfUtf16(std::int64_t index) const {
    LineIndex lo = 0, hi = Pieces() - 1;
    while (lo < hi) {
        const LineIndex mid = lo + (hi - lo + 1) / 2;
        if (Utf16Start(mid) <= index)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Absolute start <-> distance from the end, for a piece that crosses the piece gap: the
// conversion is its own inverse.
auto TextStorage::CrossingPieceGap() const {
    return [length = Length(), units = utf16Length_](Piece& p) {
        p.start = length - p.start;
        p.utf16Start = units - p.utf16Start;
    };
}

void TextStorage::MovePieceGap(LineIndex pos) {
    pieces_.moveGap(static_cast<std::size_t>(pos), CrossingPieceGap());
}

bool TextStorage::StepGapsTowards(Offset p, Offset maxBytes, LineIndex maxPieces) {
    const LineIndex piece = PieceOf(p);
    const auto pieceGap = static_cast<LineIndex>(pieces_.gapStart());
    MovePieceGap(std::clamp(piece, pieceGap - maxPieces, pieceGap + maxPieces));
    const auto byteGap = static_cast<Offset>(text_.gapStart());
    MoveGap(std::clamp(p, byteGap - maxBytes, byteGap + maxBytes));
    return static_cast<LineIndex>(pieces_.gapStart()) != piece ||
           static_cast<Offset>(text_.gapStart()) != p;
}

std::int64_t TextStorage::Utf16Between(Offset from, Offset to) const {
    const auto gap = static_cast<Offset>(text_.gapStart());
    if (to <= gap || from >= gap) {
        const char* base = to <= gap ? text_.front() + from : text_.back() + (from - gap);
        return static_cast<std::int64_t>(
            codepage::Utf16Length(codePage_, {base, static_cast<std::size_t>(to - from)}));
    }
    const std::string_view front(text_.front() + from, static_cast<std::size_t>(gap - from));
    const std::string_view back(text_.back(), static_cast<std::size_t>(to - gap));
    return static_cast<std::int64_t>(codepage::Utf16LengthOfParts(codePage_, front, back));
}

std::int64_t TextStorage::Utf16Into(LineIndex i, Offset p) const {
    const Offset start = Start(i), end = End(i);
    return p - start <= end - p ? Utf16Between(start, p) : Utf16Of(i) - Utf16Between(p, end);
}

// Appended, not written over a zero-filled string: a long line is written once.
std::string TextStorage::Range(Offset a, Offset b) const {
    std::string out;
    if (b <= a)
        return out;
    hugepages::Reserve(out, static_cast<std::size_t>(b - a));
    const auto gap = static_cast<Offset>(text_.gapStart());
    if (a < gap)
        out.append(text_.front() + a, static_cast<std::size_t>(std::min(b, gap) - a));
    if (b > gap) {
        const Offset from = std::max(a, gap);
        out.append(text_.back() + (from - gap), static_cast<std::size_t>(b - from));
    }
    return out;
}

std::string_view TextStorage::InPlace(Offset a, Offset b) {
    const auto gap = static_cast<Offset>(text_.gapStart());
    if (a < gap && gap < b)
        MoveGap(gap - a < b - gap ? a : b);
    const char* bytes = b <= static_cast<Offset>(text_.gapStart())
                            ? text_.front() + a
                            : text_.back() + (a - static_cast<Offset>(text_.gapStart()));
    return {bytes, static_cast<std::size_t>(b - a)};
}

bool TextStorage::Equals(std::string_view s) const {
    if (static_cast<Offset>(s.size()) != Length())
        return false;
    const std::string_view before(text_.front(), text_.gapStart());
    const std::string_view after(text_.back(), text_.backSize());
    return s.substr(0, before.size()) == before && s.substr(before.size()) == after;
}

bool TextStorage::IsBlank() const {
    return text::IsBlank(std::string_view(text_.front(), text_.gapStart())) &&
           text::IsBlank(std::string_view(text_.back(), text_.backSize()));
}

std::int64_t TextStorage::MaxPieceUtf16() const {
    if (maxUtf16_.Stale())
        RecomputeMax();
    return maxUtf16_.Value();
}

Offset TextStorage::MaxPieceBytes() const {
    if (maxBytes_.Stale())
        RecomputeMax();
    return maxBytes_.Value();
}

void TextStorage::RecomputeMax() const {
    maxUtf16_.Reset();
    maxBytes_.Reset();
    for (LineIndex i = 0; i < Pieces(); ++i) {
        maxUtf16_.Add(Utf16Of(i));
        maxBytes_.Add(End(i) - Start(i));
    }
}

// Only the bytes near the edit are read again: a line break can appear or go only there, and
// past the first byte that cannot lead on either side the characters are cut as before.
PieceSplice TextStorage::Replace(Offset a, Offset b, std::string_view s) {
    LineIndex p0 = PieceOf(a);
    LineIndex p1 = PieceOf(b);
    // An end on the LF of a line break leaves a CR whose pair may change: take the next
    // piece in too, so the region always ends before an untouched line break.
    if (p1 + 1 < Pieces() && b == Start(p1 + 1) - 1)
        ++p1;
    const Offset regionStart = Start(p0);
    const Offset regionEnd = End(p1);
    const std::int64_t regionUtf16Start = Utf16Start(p0);
    std::int64_t removedUtf16 = 2 * (p1 - p0);
    for (LineIndex i = p0; i <= p1; ++i) {
        removedUtf16 += Utf16Of(i);
        maxUtf16_.Remove(Utf16Of(i));
        maxBytes_.Remove(End(i) - Start(i));
    }
    // The window [left, right) holds every byte whose character or line break may change.
    Offset left = std::max(regionStart, a - 1);
    while (left > regionStart && MayJoinNext(At(left - 1)))
        --left;
    Offset right = std::min(b + 1, regionEnd);
    while (right < regionEnd && MayJoinNext(At(right - 1)))
        ++right;
    const std::int64_t prefixUtf16 = Utf16Into(p0, left);
    const std::int64_t suffixUtf16 = Utf16After(p1, right);

    pieces_.erase(static_cast<std::size_t>(p0), static_cast<std::size_t>(p1 + 1),
                  CrossingPieceGap());
    text_.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    text_.insertAtGap(s.data(), s.size());
    text_.reserveGap(kByteRoom);
    const Offset newRight = right + static_cast<Offset>(s.size()) - (b - a);
    text_.moveGap(static_cast<std::size_t>(newRight));

    const std::string_view window(text_.front() + left, static_cast<std::size_t>(newRight - left));
    LineIndex inserted = 0;
    std::int64_t insertedUtf16 = 0;
    std::size_t pieceStart = 0; // in the window; the first piece starts before it
    Offset pieceOffset = regionStart;
    // The first piece begins with the prefix before the window, the last ends with the
    // suffix behind it.
    auto addPiece = [&](std::size_t end, bool last) {
        const std::int64_t utf16 = (inserted == 0 ? prefixUtf16 : 0) + (last ? suffixUtf16 : 0) +
                                   static_cast<std::int64_t>(codepage::Utf16Length(
                                       codePage_, window.substr(pieceStart, end - pieceStart)));
        const Offset bytesEnd = left + static_cast<Offset>(end) + (last ? regionEnd - right : 0);
        pieces_.pushAtGap({pieceOffset, regionUtf16Start + insertedUtf16});
        maxUtf16_.Add(utf16);
        maxBytes_.Add(bytesEnd - pieceOffset);
        insertedUtf16 += utf16 + 2;
        pieceStart = end + 2;
        pieceOffset = bytesEnd + 2;
        ++inserted;
    };
    for (std::size_t i = window.find(CR); i != std::string_view::npos && i + 1 < window.size();
         i = window.find(CR, i + 1)) {
        if (window[i + 1] == LF)
            addPiece(i, false);
    }
    addPiece(window.size(), true);
    pieces_.reserveGap(kPieceRoom);
    utf16Length_ += insertedUtf16 - 2 - removedUtf16;
    return {p0, p1 - p0 + 1, inserted};
}

void TextStorage::Reset(std::string_view s) {
    text_.clear();
    pieces_.clear();
    utf16Length_ = 0;
    maxUtf16_.Reset();
    maxBytes_.Reset();
    pieces_.pushAtGap({0, 0});
    maxUtf16_.Add(0);
    maxBytes_.Add(0);
    Replace(0, 0, s);
}

void TextStorage::SetCode(CodePage cp) {
    if (cp == codePage_)
        return;
    codePage_ = cp;
    Reset(Range(0, Length()));
}

void TextStorage::Check() const {
    auto fail = [](const char* what) { throw std::logic_error(what); };
    if (Pieces() < 1 || Start(0) != 0)
        fail("first piece must start at 0");
    if (Utf16Start(0) != 0)
        fail("first piece must start at UTF-16 unit 0");
    std::int64_t maxUtf16 = 0, maxBytes = 0;
    for (LineIndex i = 0; i < Pieces(); ++i) {
        const Offset start = Start(i), end = End(i);
        if (start > end || end > Length())
            fail("piece bounds out of order");
        if (i + 1 < Pieces() && (At(end) != CR || At(end + 1) != LF))
            fail("piece not ended by CR LF");
        const std::string bytes = Range(start, end);
        if (bytes.find("\r\n") != std::string::npos)
            fail("CR LF inside a piece");
        const auto utf16 = static_cast<std::int64_t>(codepage::Utf16Length(codePage_, bytes));
        if (utf16 != Utf16Of(i))
            fail("cached UTF-16 length is wrong");
        maxUtf16 = std::max(maxUtf16, utf16);
        maxBytes = std::max<std::int64_t>(maxBytes, end - start);
    }
    if (MaxPieceUtf16() != maxUtf16 || MaxPieceBytes() != maxBytes)
        fail("longest piece is wrong");
}
