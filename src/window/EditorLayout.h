#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Ascii.h"
#include "CodePage.h"
#include "EditorModel.h"

// The editor's line layout: the widths a piece is drawn with and where each of its characters
// stands, walked from the model's bytes a chunk at a time, with checkpoints along long pieces so
// a position far into one is found without walking it from its start.

constexpr Offset kChunk = 4096; // bytes read from the model at a time along a line

// Widths of what a line is drawn from, cached per font: text advances, tab stops and the
// stand-in boxes for bytes that have no glyph of their own.
class GlyphMetrics {
public:
    explicit GlyphMetrics(const QFont& font);

    const QFont& Font() const { return font_; }
    const QFont& SmallFont() const { return smallFont_; }
    int LineHeight() const { return lineHeight_; }
    qreal Ascent() const { return ascent_; }
    // A half-width character's width, for estimates.
    qreal UnitWidth() const { return unitWidth_; }
    qreal TabStopAfter(qreal x) const { return (std::floor(x / tabWidth_) + 1) * tabWidth_; }

    qreal AsciiAdvance(unsigned char printable) const { return ascii_[printable - 0x20]; }
    // x + the advances of a run of printable ASCII bytes. Advances in whole 1/64 pixels (as
    // font engines give them) sum exactly in any order, so the run is summed in integers, or
    // multiplied when all are equal: the same x as adding them one by one, many times faster.
    qreal AfterAsciiRun(qreal x, const char* run, std::size_t length) const {
        if (!exactSums_) {
            for (std::size_t i = 0; i < length; ++i)
                x += AsciiAdvance(static_cast<unsigned char>(run[i]));
            return x;
        }
        std::int64_t units = 0;
        if (monospaced_) {
            units = std::int64_t(length) * ascii64_[0];
        } else {
            for (std::size_t i = 0; i < length; ++i)
                units += ascii64_[static_cast<unsigned char>(run[i]) - 0x20];
        }
        return x + qreal(units) / 64;
    }
    // Characters outside the BMP are rare enough to be measured each time.
    qreal Advance(char32_t codePoint) {
        if (codePoint > 0xFFFF)
            return fm_.horizontalAdvance(QString::fromUcs4(&codePoint, 1));
        float& w = advances_[codePoint];
        if (w < 0)
            w = float(fm_.horizontalAdvance(QChar(char16_t(codePoint))));
        return w;
    }
    qreal StandInWidth(unsigned char byte) {
        float& w = standIns_[byte];
        if (w < 0)
            w = float(smallFm_.horizontalAdvance(StandInLabel(byte)) + 6);
        return w;
    }
    qreal TextWidth(const QString& text) const { return fm_.horizontalAdvance(text); }

    // "CR", "LF" or "x" and two hex digits.
    static QString StandInLabel(unsigned char byte);

private:
    QFont font_;
    QFont smallFont_;
    QFontMetricsF fm_;
    QFontMetricsF smallFm_;
    std::vector<float> advances_;
    std::array<float, 256> standIns_;
    std::array<qreal, 0x7F - 0x20> ascii_;
    std::array<std::int64_t, 0x7F - 0x20> ascii64_; // in 1/64 pixels
    bool exactSums_ = true;
    bool monospaced_ = true;
    int lineHeight_ = 1;
    qreal ascent_ = 0;
    qreal unitWidth_ = 1;
    qreal tabWidth_ = 8;
};

enum class GlyphKind { Text, Tab, StandIn };

// One character of a piece as drawn: a decoded character, a tab, or one stand-in box per byte
// for a control byte or an undecodable character.
struct Glyph {
    Offset offset = 0; // in the piece
    int length = 1;    // bytes
    GlyphKind kind = GlyphKind::Text;
    char32_t codePoint = 0;
    unsigned char bytes[codepage::kLongestChar] = {}; // of a stand-in
    qreal x = 0;                                      // from the piece's left edge
    qreal width = 0;
};

// A known position in a piece's layout: a character start and its x.
struct Checkpoint {
    Offset offset = 0;
    qreal x = 0;
};

// How many bytes from the start of text are printable ASCII (0x20-0x7E), eight at a time.
inline std::size_t PrintableAsciiRun(const char* text, std::size_t length) {
    return ascii::FindStop(
        text, 0, length,
        // A byte below 0x20, or at or above 0x7F (adding 1 sets its high bit), stops the run.
        [](std::uint64_t word) {
            return ascii::BytesBelow(word, 0x20) |
                   ascii::HighBytes(word | (word + ascii::kEveryByte));
        },
        [](unsigned char b) { return b < 0x20 || b >= 0x7F; });
}

// Visits the characters of one piece from a checkpoint, reading the model a chunk at a time,
// so a long line is never copied or decoded whole.
class PieceWalker {
public:
    PieceWalker(const EditorModel& model, GlyphMetrics& metrics, LineIndex piece, Checkpoint from)
        : model_(model), metrics_(metrics), pieceStart_(model.LineStartOffset(piece)),
          pieceLength_(model.PieceLength(piece)), pos_(from.offset), x_(from.x) {}

    Offset PieceStart() const { return pieceStart_; }
    Offset PieceLength() const { return pieceLength_; }
    Offset Position() const { return pos_; }
    qreal X() const { return x_; }
    bool AtEnd() const { return pieceStart_ < 0 || pos_ >= pieceLength_; }

    // Moves to the first character start at or after `limit` (or the end), summing widths only;
    // printable ASCII, nearly all of a long line, takes a tight loop.
    void SkipTo(Offset limit) {
        limit = std::min(limit, pieceLength_);
        Glyph g;
        while (!AtEnd() && pos_ < limit) {
            Fill();
            const Offset stop = std::min(limit, bufferStart_ + Offset(buffer_.size()));
            const char* run = buffer_.data() + (pos_ - bufferStart_);
            const std::size_t length = PrintableAsciiRun(run, std::size_t(stop - pos_));
            x_ = metrics_.AfterAsciiRun(x_, run, length);
            pos_ += Offset(length);
            if (pos_ < limit)
                Next(g);
        }
    }

    bool Next(Glyph& g) {
        if (AtEnd())
            return false;
        Fill();
        const std::size_t i = std::size_t(pos_ - bufferStart_);
        const unsigned char byte = static_cast<unsigned char>(buffer_[i]);
        g.offset = pos_;
        g.x = x_;
        g.length = 1;
        g.bytes[0] = byte;
        if (byte >= 0x20 && byte < 0x7F) { // most bytes: no table look-up needed
            g.kind = GlyphKind::Text;
            g.codePoint = byte;
            g.width = metrics_.AsciiAdvance(byte);
        } else if (byte == '\t') {
            g.kind = GlyphKind::Tab;
            g.width = metrics_.TabStopAfter(x_) - x_;
        } else if (byte < 0x20 || byte == 0x7F) {
            g.kind = GlyphKind::StandIn;
            g.width = metrics_.StandInWidth(byte);
        } else {
            g.length = int(codepage::CharLength(model_.DocumentCodePage(), buffer_, i));
            for (int k = 1; k < g.length; ++k)
                g.bytes[k] = static_cast<unsigned char>(buffer_[i + std::size_t(k)]);
            const codepage::DecodedChar decoded =
                codepage::DecodeChar(model_.DocumentCodePage(), buffer_, i, g.length);
            if (decoded.valid) {
                g.kind = GlyphKind::Text;
                g.codePoint = decoded.codePoint;
                g.width = metrics_.Advance(decoded.codePoint);
            } else {
                g.kind = GlyphKind::StandIn;
                g.width = 0;
                for (int k = 0; k < g.length; ++k)
                    g.width += metrics_.StandInWidth(g.bytes[k]);
            }
        }
        pos_ += g.length;
        x_ += g.width;
        return true;
    }

private:
    // Makes the buffer hold pos_ and, where the piece has them, the three bytes after it: the
    // longest character.
    void Fill() {
        const Offset bufferEnd = bufferStart_ + Offset(buffer_.size());
        const bool holdsPos = pos_ >= bufferStart_ && pos_ < bufferEnd;
        const bool holdsNext = pos_ + 3 < bufferEnd || bufferEnd == pieceLength_;
        if (holdsPos && holdsNext)
            return;
        bufferStart_ = pos_;
        buffer_ = model_.TextRange(pieceStart_ + pos_,
                                   pieceStart_ + std::min(pieceLength_, pos_ + kChunk));
    }

    const EditorModel& model_;
    GlyphMetrics& metrics_;
    Offset pieceStart_;
    Offset pieceLength_;
    Offset pos_;
    qreal x_;
    std::string buffer_;
    Offset bufferStart_ = 0;
};

// The x of every character of the model's pieces, found by walking from a checkpoint. Long
// pieces keep their checkpoints in a small cache, made lazily and forgotten only where an edit
// reaches.
class EditorLayout {
public:
    EditorLayout(const EditorModel& model, const QFont& font);

    GlyphMetrics& Metrics() const { return *metrics_; }
    // New widths: every checkpoint is forgotten.
    void SetFont(const QFont& font);

    // The last checkpoint at or before a piece-relative offset, and at or left of an x.
    Checkpoint CheckpointAtOffset(LineIndex piece, Offset offset);
    Checkpoint CheckpointAtX(LineIndex piece, qreal x);
    // x of the character holding `offset` (piece-relative); the piece's width at its end.
    qreal XAt(LineIndex piece, Offset offset);
    // Piece-relative offset of the character boundary nearest to x.
    Offset OffsetAtX(LineIndex piece, qreal x);

    // One slice of the layout of the first long piece in [first, last) not yet laid out to its
    // end; false when there is none.
    bool LayOutSlice(LineIndex first, LineIndex last);
    // Only what the edit touched is forgotten: the marks in front of it, and the pieces behind
    // it (under their new numbers), stay, so typing in one long line walks no line again.
    void Forget(const TextChange& change);

private:
    // Checkpoints of one long piece, most recently used last; made lazily from its start.
    struct LongPiece {
        LineIndex piece;
        std::vector<Checkpoint> marks;
        bool complete;
    };

    template <typename Needed>
    const std::vector<Checkpoint>& CheckpointsOf(LineIndex piece, Needed needed);

    const EditorModel& model_;
    std::unique_ptr<GlyphMetrics> metrics_;
    std::vector<LongPiece> checkpoints_;
};
