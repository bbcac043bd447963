#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "GapBuffer.h"

// Byte offsets into an editor's text (0-based) and line indexes (0-based).
using Offset = std::int64_t;
using LineIndex = std::int64_t;

// Keeps the largest of a multiset of lengths cheaply: exact while the largest one is not
// removed, recomputed on demand after that.
class MaxTracker {
public:
    void Add(std::int64_t v) {
        // While stale every value left is below the old largest, so a value at or above it
        // is the largest again.
        if (stale_ && v < value_)
            return;
        if (stale_ || v > value_) {
            stale_ = false;
            value_ = v;
            count_ = 1;
        } else if (v == value_) {
            ++count_;
        }
    }
    void Remove(std::int64_t v) {
        if (!stale_ && v == value_ && --count_ == 0)
            stale_ = true;
    }
    void Reset() {
        value_ = 0;
        count_ = 0;
        stale_ = false;
    }
    bool Stale() const { return stale_; }
    std::int64_t Value() const { return value_; }

private:
    std::int64_t value_ = 0;
    std::int64_t count_ = 0;
    bool stale_ = false;
};

// Which pieces an edit replaced: [first, first + removed) by `inserted` new ones.
struct PieceSplice {
    LineIndex first = 0;
    LineIndex removed = 0;
    LineIndex inserted = 0;
};

// The bytes of a text in a gap buffer, cut into pieces at every CR LF (one more piece than
// there are CR LF pairs), each piece knowing its start in bytes and in UTF-16 code units, and
// the longest piece in both. Every query answers the same wherever the gaps stand.
class TextStorage {
public:
    TextStorage() { Reset({}); }

    Offset Length() const { return static_cast<Offset>(text_.size()); }
    LineIndex Pieces() const { return static_cast<LineIndex>(pieces_.size()); }
    // The whole text's length in UTF-16 code units, line breaks counting two.
    std::int64_t Utf16Length() const { return utf16Length_; }
    char At(Offset i) const { return text_[static_cast<std::size_t>(i)]; }

    Offset Start(LineIndex i) const {
        const Piece& p = pieces_[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(i) < pieces_.gapStart() ? p.start : Length() - p.start;
    }
    // End of piece i's bytes, before its CR LF.
    Offset End(LineIndex i) const { return i + 1 < Pieces() ? Start(i + 1) - 2 : Length(); }
    std::int64_t Utf16Start(LineIndex i) const {
        const Piece& p = pieces_[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(i) < pieces_.gapStart() ? p.utf16Start
                                                                : utf16Length_ - p.utf16Start;
    }
    std::int64_t Utf16Of(LineIndex i) const {
        return (i + 1 < Pieces() ? Utf16Start(i + 1) - 2 : utf16Length_) - Utf16Start(i);
    }

    // The piece holding offset p (a line break belongs to the piece before it).
    LineIndex PieceOf(Offset p) const;
    // The piece holding UTF-16 unit index.
    LineIndex PieceOfUtf16(std::int64_t index) const;

    // UTF-16 length of the bytes [from, to), both character starts.
    std::int64_t Utf16Between(Offset from, Offset to) const;
    // UTF-16 length of the bytes [Start(i), p) of piece i, p a character start in it, counted
    // from whichever end of the piece is nearer.
    std::int64_t Utf16Into(LineIndex i, Offset p) const;
    // Same for the bytes [p, End(i)).
    std::int64_t Utf16After(LineIndex i, Offset p) const { return Utf16Of(i) - Utf16Into(i, p); }

    std::string Range(Offset a, Offset b) const;
    // The bytes [a, b) where they stand, valid until the next change or gap move; the byte gap
    // moves out of them the shorter way.
    std::string_view InPlace(Offset a, Offset b);
    // Whether the text is s, without copying it.
    bool Equals(std::string_view s) const;
    // Whether every byte is 0x00-0x20, without copying the text.
    bool IsBlank() const;
    std::int64_t MaxPieceUtf16() const;
    Offset MaxPieceBytes() const;

    // Replaces bytes [a, b) by s and re-cuts the pieces the edit touched.
    PieceSplice Replace(Offset a, Offset b, std::string_view s);
    void Reset(std::string_view s);
    // The code page that cuts the bytes into characters; changing it counts every piece again.
    CodePage Code() const { return codePage_; }
    void SetCode(CodePage cp);
    // Whether a character may go on past byte c in this code page.
    bool MayJoinNext(char c) const {
        return codepage::MayJoinNext(codePage_, static_cast<unsigned char>(c));
    }
    // Stands the byte gap at p, where the next edits are expected. Queries answer the same
    // wherever it stands.
    void MoveGap(Offset p) { text_.moveGap(static_cast<std::size_t>(p)); }
    // Moves the byte gap at most maxBytes and the piece gap at most maxPieces towards p, so
    // that a far move can be spread over idle moments. Returns whether they are still short
    // of p.
    bool StepGapsTowards(Offset p, Offset maxBytes, LineIndex maxPieces);

    // Throws std::logic_error when the pieces disagree with the bytes.
    void Check() const;

private:
    // A piece's start, in bytes and in UTF-16 code units, is stored as an absolute offset
    // before the piece gap and as the distance from the end of the text after it, so edits at
    // the gap never touch the pieces behind it.
    struct Piece {
        Offset start;
        std::int64_t utf16Start;
    };

    bool Holds(LineIndex i, Offset p) const {
        return i >= 0 && i < Pieces() && Start(i) <= p && (i + 1 == Pieces() || p < Start(i + 1));
    }
    auto CrossingPieceGap() const;
    void MovePieceGap(LineIndex pos);
    void RecomputeMax() const;

    CodePage codePage_ = CodePage::Gbk;
    GapBuffer<char> text_;
    GapBuffer<Piece> pieces_;
    std::int64_t utf16Length_ = 0;
    mutable MaxTracker maxUtf16_;
    mutable MaxTracker maxBytes_;
};
