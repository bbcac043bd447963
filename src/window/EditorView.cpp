#include "EditorView.h"

#include <QAccessible>
#include <QBasicTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "Ansi.h"
#include "Ascii.h"
#include "CodePage.h"
#include "EditorAccessible.h"

namespace {

constexpr int kMargin = 3;                  // pixels left of the text
constexpr Offset kChunk = 4096;             // bytes read from the model at a time along a line
constexpr Offset kLongPiece = 16 * kChunk;  // longer pieces keep checkpoints of their layout
constexpr std::size_t kCheckpointCache = 8; // long pieces whose checkpoints are kept
constexpr Offset kLayoutSlice = 1 << 20;    // bytes of a long line laid out per idle turn
constexpr int kTabColumns = 8;
constexpr int kAutoScrollMs = 50;
constexpr int kLongestPieceRecheckMs = 500;
constexpr Offset kAnnouncedTextLimit = 1 << 20; // bytes told edit by edit between two flushes

// Widths of what a line is drawn from, cached per font: text advances, tab stops and the
// stand-in boxes for bytes that have no glyph of their own.
class GlyphMetrics {
public:
    explicit GlyphMetrics(const QFont& font)
        : font_(DrawingFont(font)), smallFont_(SmallFont(font_)), fm_(font_), smallFm_(smallFont_),
          advances_(0x10000, -1.0f) {
        standIns_.fill(-1.0f);
        for (int c = 0x20; c < 0x7F; ++c) {
            const qreal advance = fm_.horizontalAdvance(QChar(c));
            ascii_[c - 0x20] = advance;
            ascii64_[c - 0x20] = std::llround(advance * 64);
            exactSums_ = exactSums_ && qreal(ascii64_[c - 0x20]) == advance * 64;
            monospaced_ = monospaced_ && ascii64_[c - 0x20] == ascii64_[0];
        }
        lineHeight_ = std::max(1, int(std::ceil(fm_.height())));
        ascent_ = fm_.ascent();
        unitWidth_ = std::max({fm_.averageCharWidth(), fm_.horizontalAdvance(u'0'),
                               fm_.horizontalAdvance(QChar(0x4E2D)) / 2, 1.0});
        tabWidth_ = unitWidth_ * kTabColumns;
    }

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
    qreal Advance(char16_t unit) {
        float& w = advances_[unit];
        if (w < 0)
            w = float(fm_.horizontalAdvance(QChar(unit)));
        return w;
    }
    qreal StandInWidth(unsigned char byte) {
        float& w = standIns_[byte];
        if (w < 0)
            w = float(smallFm_.horizontalAdvance(StandInLabel(byte)) + 6);
        return w;
    }
    qreal TextWidth(const QString& text) const { return fm_.horizontalAdvance(text); }

    static QString StandInLabel(unsigned char byte) {
        if (byte == '\r')
            return QStringLiteral("CR");
        if (byte == '\n')
            return QStringLiteral("LF");
        return u'x' + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    }

private:
    // Kerning and shaping off: a run then measures the sum of its characters' advances, so
    // positions can be summed character by character without laying out the whole line.
    static QFont DrawingFont(QFont font) {
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }
    static QFont SmallFont(const QFont& font) {
        QFont small(font);
        small.setUnderline(false);
        small.setStrikeOut(false);
        small.setBold(false);
        small.setItalic(false);
        if (font.pixelSize() > 0)
            small.setPixelSize(std::max(6, font.pixelSize() * 2 / 3));
        else
            small.setPointSizeF(std::max(5.0, font.pointSizeF() * 2 / 3));
        return small;
    }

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
    char16_t unit = 0;
    unsigned char bytes[2] = {0, 0};
    qreal x = 0; // from the piece's left edge
    qreal width = 0;
};

// A known position in a piece's layout: a character start and its x.
struct Checkpoint {
    Offset offset = 0;
    qreal x = 0;
};

// How many bytes from the start of text are printable ASCII (0x20-0x7E), eight at a time.
std::size_t PrintableAsciiRun(const char* text, std::size_t length) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        // A byte below 0x20, or at or above 0x7F (adding 1 sets its high bit), stops the run.
        if ((((word - kOnes * 0x20) & ~word) | word | (word + kOnes)) & kHigh)
            break;
    }
    while (i < length && text[i] >= 0x20 && text[i] < 0x7F)
        ++i;
    return i;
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
            g.unit = byte;
            g.width = metrics_.AsciiAdvance(byte);
        } else if (byte == '\t') {
            g.kind = GlyphKind::Tab;
            g.width = metrics_.TabStopAfter(x_) - x_;
        } else if (byte < 0x20 || byte == 0x7F) {
            g.kind = GlyphKind::StandIn;
            g.width = metrics_.StandInWidth(byte);
        } else {
            g.length = int(codepage::CharLength(buffer_, i));
            if (g.length == 2)
                g.bytes[1] = static_cast<unsigned char>(buffer_[i + 1]);
            const codepage::DecodedChar decoded = codepage::DecodeChar(buffer_, i, g.length);
            if (decoded.valid) {
                g.kind = GlyphKind::Text;
                g.unit = decoded.unit;
                g.width = metrics_.Advance(decoded.unit);
            } else {
                g.kind = GlyphKind::StandIn;
                g.width = metrics_.StandInWidth(g.bytes[0]);
                if (g.length == 2)
                    g.width += metrics_.StandInWidth(g.bytes[1]);
            }
        }
        pos_ += g.length;
        x_ += g.width;
        return true;
    }

private:
    // Makes the buffer hold pos_ and, where the piece has it, the byte after it.
    void Fill() {
        const Offset bufferEnd = bufferStart_ + Offset(buffer_.size());
        const bool holdsPos = pos_ >= bufferStart_ && pos_ < bufferEnd;
        const bool holdsNext = pos_ + 1 < bufferEnd || bufferEnd == pieceLength_;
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

// Word classes for double click and Ctrl+Left/Right: blanks, word characters, double-byte
// characters, other signs.
enum class WordClass { Blank, Word, Wide, Sign };

struct CharSpan {
    Offset start;
    WordClass cls;
};

std::vector<CharSpan> CharSpans(std::string_view line) {
    std::vector<CharSpan> spans;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = codepage::CharLength(line, i);
        const unsigned char b = static_cast<unsigned char>(line[i]);
        WordClass cls = WordClass::Sign;
        if (n == 2)
            cls = WordClass::Wide;
        else if (b == ' ' || b == '\t')
            cls = WordClass::Blank;
        else if (ascii::IsDigit(b) || ascii::IsLetter(b) || b == '_' || b >= 0x80)
            cls = WordClass::Word;
        spans.push_back({Offset(i), cls});
        i += n;
    }
    return spans;
}

} // namespace

struct EditorView::Impl : EditorListener {
    EditorView& q;
    EditorModel& model;
    QFont font;
    QColor color = Qt::black;
    std::unique_ptr<GlyphMetrics> metrics;

    // Checkpoints of long pieces, most recently used last; made lazily from the line's start.
    struct LongPiece {
        LineIndex piece;
        std::vector<Checkpoint> marks;
        bool complete;
    };
    std::vector<LongPiece> checkpoints;
    // The longest piece in bytes: grows with each change at once, and is read back from the
    // model (which may have to search for it) at most every half second while changes go on.
    Offset longestPiece = 0;
    QBasicTimer longestPieceTimer;
    // Lays out the shown long pieces to their ends while the event loop is idle, a slice at a
    // time, so that End, a click far right or a scroll there finds their checkpoints made.
    QBasicTimer layoutTimer;
    // Widest text seen when the caret was brought into view, beyond the estimate.
    qreal widestSeen = 0;
    // The x that Up/Down and Page Up/Down keep to; negative: take the caret's.
    qreal goalX = -1;
    bool movingVertically = false;

    struct Pending {
        bool any = false;
        bool reset = false;
        bool scrollCaret = false;
    } pending;
    bool flushPosted = false;
    bool modelDestroyed = false; // the window may delete its document before this view

    QString preedit;
    int preeditCursor = 0;

    QBasicTimer blinkTimer;
    bool caretOn = true;
    QBasicTimer autoScrollTimer;
    QPoint lastMousePos;
    bool selectingWithMouse = false;

    // The edits since the last flush, told to assistive tools at the flush, while one listens.
    // Each is read from the edit itself, so telling costs what the edit costs; a batch too big
    // to tell edit by edit (a pass over the whole text) is told as one change of the value.
    struct Announcement {
        int position;
        QString removed;
        QString inserted;
    };
    std::vector<Announcement> announcements;
    Offset announcedBytes = 0;
    bool valueChanged = false;

    Impl(EditorView& view, EditorModel& m) : q(view), model(m), font(view.font()) {
        metrics = std::make_unique<GlyphMetrics>(font);
    }

    // --- Geometry -------------------------------------------------------------------------

    int LineHeight() const { return metrics->LineHeight(); }
    int FullRows() const { return std::max(1, q.viewport()->height() / LineHeight()); }
    LineIndex TopRow() const { return q.verticalScrollBar()->value(); }
    // Viewport x of a piece's x = 0.
    qreal OriginX() const { return kMargin - q.horizontalScrollBar()->value(); }
    LineIndex LastPiece() const { return std::max<LineIndex>(0, model.PieceCount() - 1); }

    // The checkpoints of a piece, made as far as `needed` says; a short piece has only its start.
    template <typename Needed>
    const std::vector<Checkpoint>& CheckpointsOf(LineIndex piece, Needed needed) {
        static const std::vector<Checkpoint> lineStart{Checkpoint{}};
        if (model.PieceLength(piece) < kLongPiece)
            return lineStart;
        auto found = std::find_if(checkpoints.begin(), checkpoints.end(),
                                  [piece](const LongPiece& entry) { return entry.piece == piece; });
        if (found != checkpoints.end()) {
            std::rotate(found, found + 1, checkpoints.end());
        } else {
            if (checkpoints.size() >= kCheckpointCache)
                checkpoints.erase(checkpoints.begin());
            checkpoints.push_back({piece, {Checkpoint{}}, false});
        }
        LongPiece& entry = checkpoints.back();
        if (!entry.complete && needed(entry.marks.back())) {
            PieceWalker walker(model, *metrics, piece, entry.marks.back());
            while (needed(entry.marks.back())) {
                walker.SkipTo(entry.marks.back().offset + kChunk);
                if (walker.AtEnd()) {
                    entry.complete = true;
                    break;
                }
                entry.marks.push_back({walker.Position(), walker.X()});
            }
        }
        return entry.marks;
    }

    // Only what the edit touched is forgotten: the marks in front of it, and the pieces behind
    // it (under their new numbers), stay, so typing in one long line walks no line again.
    // One slice of the layout of the first shown long piece not yet laid out to its end;
    // false when there is none.
    bool LayOutSlice() {
        const LineIndex last = std::min(model.PieceCount(), TopRow() + FullRows() + 1);
        std::size_t longPieces = 0; // no more than the cache keeps, or they would evict each other
        for (LineIndex piece = TopRow(); piece < last && longPieces < kCheckpointCache; ++piece) {
            if (model.PieceLength(piece) < kLongPiece)
                continue;
            ++longPieces;
            Offset until = -1;
            CheckpointsOf(piece, [&until](const Checkpoint& mark) {
                if (until < 0)
                    until = mark.offset + kLayoutSlice;
                return mark.offset < until;
            });
            if (until >= 0)
                return true;
        }
        return false;
    }

    void LayOutInBackground() {
        const bool moreLayout = LayOutSlice();
        if (!model.MoveGapTowardsCaret() && !moreLayout)
            layoutTimer.stop();
    }

    void ForgetCheckpoints(const TextChange& change) {
        const LineIndex firstBehind = change.firstPiece + change.piecesRemoved;
        std::erase_if(checkpoints, [&](LongPiece& entry) {
            if (change.reset)
                return true;
            if (entry.piece >= firstBehind) {
                entry.piece += change.piecesInserted - change.piecesRemoved;
                return false;
            }
            if (entry.piece > change.firstPiece)
                return true;
            if (entry.piece == change.firstPiece) {
                // A line break the edit made may end the piece right before `at`.
                const Offset kept = change.at - model.LineStartOffset(change.firstPiece);
                std::erase_if(entry.marks, [kept](const Checkpoint& mark) {
                    return mark.offset > 0 && mark.offset >= kept;
                });
                entry.complete = false;
            }
            return false;
        });
    }

    Checkpoint CheckpointAtOffset(LineIndex piece, Offset offset) {
        const auto& marks = CheckpointsOf(
            piece, [offset](const Checkpoint& last) { return last.offset + kChunk <= offset; });
        auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                      [](Offset o, const Checkpoint& c) { return o < c.offset; });
        return *std::prev(after);
    }

    Checkpoint CheckpointAtX(LineIndex piece, qreal x) {
        const auto& marks =
            CheckpointsOf(piece, [x](const Checkpoint& last) { return last.x <= x; });
        auto after = std::upper_bound(marks.begin(), marks.end(), x,
                                      [](qreal v, const Checkpoint& c) { return v < c.x; });
        return after == marks.begin() ? marks.front() : *std::prev(after);
    }

    // x of the character holding `offset` (piece-relative); the piece's width at its end.
    qreal XAt(LineIndex piece, Offset offset) {
        PieceWalker walker(model, *metrics, piece, CheckpointAtOffset(piece, offset));
        for (Glyph g; walker.Next(g);)
            if (g.offset + g.length > offset)
                return g.x;
        return walker.X();
    }

    // Piece-relative offset of the character boundary nearest to x.
    Offset OffsetAtX(LineIndex piece, qreal x) {
        PieceWalker walker(model, *metrics, piece, CheckpointAtX(piece, x));
        for (Glyph g; walker.Next(g);)
            if (x < g.x + g.width / 2)
                return g.offset;
        return walker.PieceLength();
    }

    LineIndex RowAtY(int y) const {
        const LineIndex row = TopRow() + LineIndex(std::floor(qreal(y) / LineHeight()));
        return std::clamp<LineIndex>(row, 0, LastPiece());
    }

    Offset OffsetAtPoint(QPoint pos) {
        const LineIndex piece = RowAtY(pos.y());
        return model.LineStartOffset(piece) + OffsetAtX(piece, pos.x() - OriginX());
    }

    qreal PreeditCursorX() const {
        return preedit.isEmpty() ? 0 : metrics->TextWidth(preedit.left(preeditCursor));
    }

    // The box of the character at `offset`, `width` wide, in viewport coordinates.
    QRectF CharBox(Offset offset, qreal width) {
        const LineIndex piece = model.LineFromOffset(offset);
        const qreal x = XAt(piece, offset - model.LineStartOffset(piece));
        const int y = int(piece - TopRow()) * LineHeight();
        return QRectF(OriginX() + x, y, width, LineHeight());
    }

    // The caret's one-pixel bar in viewport coordinates, the preedit cursor included.
    QRect CaretRect() {
        const QRectF box = CharBox(model.Caret(), 0);
        return QRect(int(std::floor(box.x() + PreeditCursorX())), int(box.y()), 1, LineHeight());
    }

    // --- Scrolling ------------------------------------------------------------------------

    void UpdateScrollBars() {
        const int rows = FullRows();
        QScrollBar* vbar = q.verticalScrollBar();
        const LineIndex lastTop = std::max<LineIndex>(0, model.PieceCount() - rows);
        vbar->setRange(0, int(std::min<LineIndex>(lastTop, std::numeric_limits<int>::max())));
        vbar->setPageStep(rows);
        vbar->setSingleStep(1);

        const qreal estimate = qreal(longestPiece) * metrics->UnitWidth();
        const qreal content = std::max(estimate, widestSeen) + 2 * kMargin + 1;
        const qreal range = std::max(0.0, content - q.viewport()->width());
        QScrollBar* hbar = q.horizontalScrollBar();
        hbar->setRange(0, int(std::min<qreal>(range, std::numeric_limits<int>::max())));
        hbar->setPageStep(std::max(1, q.viewport()->width()));
        hbar->setSingleStep(std::max(1, int(metrics->UnitWidth() * 2)));
    }

    void EnsureVisible(Offset offset, qreal extraX) {
        UpdateScrollBars();
        const LineIndex piece = model.LineFromOffset(offset);
        QScrollBar* vbar = q.verticalScrollBar();
        if (piece < TopRow())
            vbar->setValue(int(piece));
        else if (piece >= TopRow() + FullRows())
            vbar->setValue(int(piece - FullRows() + 1));

        const qreal x = XAt(piece, offset - model.LineStartOffset(piece)) + extraX;
        const int textWidth = std::max(1, q.viewport()->width() - 2 * kMargin);
        QScrollBar* hbar = q.horizontalScrollBar();
        int h = hbar->value();
        if (x < h)
            h = std::max(0, int(x) - textWidth / 4);
        else if (x + 1 > h + textWidth)
            h = int(std::ceil(x)) + 1 - textWidth + textWidth / 4;
        if (h > hbar->maximum()) {
            widestSeen = std::max(widestSeen, qreal(h + textWidth));
            UpdateScrollBars();
        }
        hbar->setValue(h);
    }

    void EnsureCaretVisible() { EnsureVisible(model.Caret(), PreeditCursorX()); }

    // --- Repainting -----------------------------------------------------------------------

    void UpdateRows(LineIndex first, LineIndex last) {
        const LineIndex top = TopRow();
        const LineIndex bottom = top + FullRows() + 1;
        first = std::max(first, top);
        last = std::min(last, bottom);
        if (first > last)
            return;
        const int lh = LineHeight();
        q.viewport()->update(0, int(first - top) * lh, q.viewport()->width(),
                             int(last - first + 1) * lh);
    }

    void UpdateCaret() { q.viewport()->update(CaretRect().adjusted(-1, 0, 1, 0)); }

    void RestartBlink() {
        caretOn = true;
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        if (q.hasFocus() && flash > 0)
            blinkTimer.start(flash / 2, &q);
        else
            blinkTimer.stop();
    }

    void UpdateInputMethod() {
        if (q.hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }

    // --- EditorListener -------------------------------------------------------------------

    void FollowLongestPiece(const TextChange& change) {
        if (change.reset) {
            longestPiece = model.MaxPieceLength();
            return;
        }
        for (LineIndex i = change.firstPiece; i < change.firstPiece + change.piecesInserted; ++i)
            longestPiece = std::max(longestPiece, model.PieceLength(i));
        if (!longestPieceTimer
                 .isActive()) // restarting a timer per change would cost more than the change
            longestPieceTimer.start(kLongestPieceRecheckMs, &q);
    }

    void RecheckLongestPiece() {
        longestPieceTimer.stop();
        longestPiece = model.MaxPieceLength();
        if (!model.BufferedPaint())
            UpdateScrollBars();
    }

    // A change is only noted here; the view follows once per turn of the event loop (or at
    // FlushPendingUpdates), so a command that changes a million lines costs the view one
    // update, not a million. While BufferedPaint is set only a flush applies it.
    void TextChanging(Offset start, Offset end) override { NoteRemoved(start, end); }

    void TextChanged(const TextChange& change) override {
        NoteInserted(change);
        ForgetCheckpoints(change);
        FollowLongestPiece(change);
        if (change.reset)
            widestSeen = 0;
        pending.any = true;
        pending.reset |= change.reset;
        ScheduleFlush();
    }

    void SelectionChanged(bool scrollCaret) override {
        if (!movingVertically)
            goalX = -1;
        pending.any = true;
        pending.scrollCaret |= scrollCaret;
        ScheduleFlush();
    }

    void ScheduleFlush() {
        if (flushPosted || model.BufferedPaint())
            return;
        flushPosted = true;
        QMetaObject::invokeMethod(
            &q,
            [this] {
                flushPosted = false;
                FollowUnlessBuffered();
            },
            Qt::QueuedConnection);
    }

    // Before input, queries and painting, the view catches up with the model, unless a
    // command asked for one update at its next flush.
    void FollowUnlessBuffered() {
        if (!modelDestroyed && !model.BufferedPaint())
            Flush();
    }

    void BufferedPaintChanged(bool on) override {
        if (!on)
            Flush();
    }

    // Hidden while the model is still whole, so the events of its window's own end (hiding,
    // focus) no longer reach a view with nothing to show.
    void ModelDestroyed() override {
        pending = Pending{};
        modelDestroyed = true;
        q.hide();
    }

    void Flush() {
        flushPosted = false;
        if (!pending.any)
            return;
        const Pending done = pending;
        pending = Pending{};
        UpdateScrollBars();
        if (done.reset) {
            q.verticalScrollBar()->setValue(0);
            q.horizontalScrollBar()->setValue(0);
        }
        if (done.scrollCaret)
            EnsureCaretVisible();
        q.viewport()->update();
        layoutTimer.start(0, &q);
        RestartBlink();
        UpdateInputMethod();
        AnnounceText();
        AnnounceSelection();
    }

    // --- Accessibility --------------------------------------------------------------------

    void NoteRemoved(Offset start, Offset end) {
        if (!QAccessible::isActive() || valueChanged)
            return;
        announcedBytes += end - start;
        if (announcedBytes > kAnnouncedTextLimit) {
            announcements.clear();
            valueChanged = true;
            return;
        }
        announcements.push_back(
            {int(model.Utf16Offset(start)), FromAnsi(model.TextRange(start, end)), QString()});
    }

    void NoteInserted(const TextChange& change) {
        if (announcements.empty() || valueChanged)
            return;
        announcedBytes += change.insertedBytes;
        if (announcedBytes > kAnnouncedTextLimit) {
            announcements.clear();
            valueChanged = true;
            return;
        }
        announcements.back().inserted =
            FromAnsi(model.TextRange(change.at, change.at + change.insertedBytes));
    }

    void AnnounceText() {
        if (valueChanged && QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(&q, QVariant());
            QAccessible::updateAccessibility(&event);
        }
        if (QAccessible::isActive()) {
            for (const Announcement& a : announcements) {
                QAccessibleTextUpdateEvent event(&q, a.position, a.removed, a.inserted);
                QAccessible::updateAccessibility(&event);
            }
        }
        announcements.clear();
        announcedBytes = 0;
        valueChanged = false;
    }

    void AnnounceSelection() {
        if (!QAccessible::isActive())
            return;
        const int caret = EditorAccessible::CharIndexOf(model, model.Caret());
        if (model.SelectionLength() > 0) {
            const int anchor = EditorAccessible::CharIndexOf(model, model.Anchor());
            QAccessibleTextSelectionEvent selection(&q, std::min(anchor, caret),
                                                    std::max(anchor, caret));
            selection.setCursorPosition(caret);
            QAccessible::updateAccessibility(&selection);
        } else {
            QAccessibleTextCursorEvent cursor(&q, caret);
            QAccessible::updateAccessibility(&cursor);
        }
    }

    // --- Painting -------------------------------------------------------------------------

    struct LineColors {
        QColor text, selectionBack, selectionText, standInBack;
    };

    // What one line draws, gathered first so the selection's background goes under all of it
    // (an italic glyph's overhang is not cut by the next glyph's background).
    struct LinePicture {
        struct Run {
            qreal x;
            QString text;
            bool selected;
        };
        struct Box {
            qreal x;
            unsigned char byte;
            bool selected;
        };
        std::vector<Run> runs;
        std::vector<Box> boxes;
        qreal selectedFrom = std::numeric_limits<qreal>::max();
        qreal selectedTo = std::numeric_limits<qreal>::lowest();
        bool runOpen = false;

        void Select(qreal from, qreal to) {
            selectedFrom = std::min(selectedFrom, from);
            selectedTo = std::max(selectedTo, to);
        }

        void Add(const Glyph& g, qreal x, bool selected, GlyphMetrics& metrics) {
            if (selected)
                Select(x, x + g.width);
            if (g.kind != GlyphKind::Text) {
                runOpen = false;
                if (g.kind == GlyphKind::StandIn) {
                    boxes.push_back({x, g.bytes[0], selected});
                    if (g.length == 2)
                        boxes.push_back(
                            {x + metrics.StandInWidth(g.bytes[0]), g.bytes[1], selected});
                }
                return;
            }
            if (!runOpen || runs.back().selected != selected)
                runs.push_back({x, QString(), selected});
            runs.back().text += QChar(g.unit);
            runOpen = true;
        }
    };

    void DrawStandIn(QPainter& p, const LinePicture::Box& box, int y, const LineColors& colors) {
        const QRectF rect(box.x + 1, y + 2, metrics->StandInWidth(box.byte) - 2, LineHeight() - 4);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(box.selected ? colors.selectionText : colors.standInBack);
        p.drawRoundedRect(rect, 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(metrics->SmallFont());
        p.setPen(box.selected ? colors.selectionBack : QColor(Qt::white));
        p.drawText(rect, Qt::AlignCenter, GlyphMetrics::StandInLabel(box.byte));
    }

    void DrawPreedit(QPainter& p, qreal x, int y, const LineColors& colors) {
        p.setFont(metrics->Font());
        p.setPen(colors.text);
        p.drawText(QPointF(x, y + metrics->Ascent()), preedit);
        const qreal underline = y + LineHeight() - 1.5;
        p.drawLine(QPointF(x, underline), QPointF(x + metrics->TextWidth(preedit), underline));
    }

    void DrawLine(QPainter& p, const LinePicture& picture, int y, const LineColors& colors) {
        if (picture.selectedFrom < picture.selectedTo)
            p.fillRect(QRectF(picture.selectedFrom, y, picture.selectedTo - picture.selectedFrom,
                              LineHeight()),
                       colors.selectionBack);
        p.setFont(metrics->Font());
        for (const LinePicture::Run& run : picture.runs) {
            p.setPen(run.selected ? colors.selectionText : colors.text);
            p.drawText(QPointF(run.x, y + metrics->Ascent()), run.text);
        }
        for (const LinePicture::Box& box : picture.boxes)
            DrawStandIn(p, box, y, colors);
    }

    // Draws the part of a piece inside the clip; the preedit, if any, goes in at `preeditAt`.
    void PaintPiece(QPainter& p, LineIndex piece, int y, const QRect& clip,
                    const LineColors& colors, Offset selStart, Offset selEnd, Offset preeditAt) {
        const qreal originX = OriginX();
        const qreal left = clip.left() - originX;
        const qreal right = clip.right() + 1 - originX;
        const qreal preeditWidth = preeditAt >= 0 ? metrics->TextWidth(preedit) : 0;

        const Checkpoint from = CheckpointAtX(piece, left);
        bool preeditPlaced = preeditAt < 0 || from.offset > preeditAt;
        qreal shift = preeditAt >= 0 && preeditPlaced ? preeditWidth : 0;
        std::optional<qreal> preeditX;
        PieceWalker walker(model, *metrics, piece, from);
        const Offset start = walker.PieceStart();
        const Offset length = walker.PieceLength();
        const Offset sa = std::clamp(selStart - start, Offset(0), length);
        const Offset sb = std::clamp(selEnd - start, Offset(0), length);

        LinePicture picture;
        bool reachedEnd = true;
        for (Glyph g; walker.Next(g);) {
            if (!preeditPlaced && g.offset >= preeditAt) {
                preeditX = originX + g.x;
                preeditPlaced = true;
                shift = preeditWidth;
                picture.runOpen = false;
            }
            if (g.x + shift > right) {
                reachedEnd = false;
                break;
            }
            if (g.x + g.width + shift >= left)
                picture.Add(g, originX + g.x + shift, g.offset >= sa && g.offset < sb, *metrics);
        }
        if (reachedEnd) {
            if (!preeditPlaced) {
                preeditX = originX + walker.X();
                preeditPlaced = true;
                shift = preeditWidth;
            }
            const qreal endX = originX + walker.X() + shift;
            const bool breakSelected =
                piece < LastPiece() && selStart <= start + length && selEnd >= start + length + 2;
            if (breakSelected)
                picture.Select(endX, endX + metrics->UnitWidth());
        }
        DrawLine(p, picture, y, colors);
        if (preeditX)
            DrawPreedit(p, *preeditX, y, colors);
    }

    void Paint(QPainter& p, const QRect& clip) {
        p.fillRect(clip, Qt::white);
        const bool active = q.hasFocus() || q.isActiveWindow();
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        const LineColors colors{color, q.palette().color(group, QPalette::Highlight),
                                q.palette().color(group, QPalette::HighlightedText),
                                QColor(0x70, 0x70, 0x70)};
        const int lh = LineHeight();
        const LineIndex top = TopRow();
        const LineIndex pieces = model.PieceCount();
        const Offset selStart = model.SelectionStart();
        const Offset selEnd = selStart + model.SelectionLength();
        const Offset caret = model.Caret();
        const LineIndex caretPiece = model.LineFromOffset(caret);
        const int firstRow = std::max(0, clip.top() / lh);
        const int lastRow = clip.bottom() / lh;
        for (int row = firstRow; row <= lastRow && top + row < pieces; ++row) {
            const LineIndex piece = top + row;
            const Offset preeditAt = !preedit.isEmpty() && piece == caretPiece
                                         ? caret - model.LineStartOffset(piece)
                                         : -1;
            PaintPiece(p, piece, row * lh, clip, colors, selStart, selEnd, preeditAt);
        }
        if (q.hasFocus() && caretOn)
            p.fillRect(CaretRect(), color);
    }

    // --- Caret movement -------------------------------------------------------------------

    Offset PreviousChar(Offset p) const {
        if (p <= 0)
            return 0;
        const LineIndex piece = model.LineFromOffset(p);
        if (piece > 0 && p == model.LineStartOffset(piece))
            return p - 2;
        return model.CharStartAt(p - 1);
    }

    Offset NextChar(Offset p) const {
        const Offset end = model.TextLength();
        if (p >= end)
            return end;
        const std::string bytes = model.TextRange(p, p + 2);
        if (bytes == "\r\n")
            return p + 2;
        return p + Offset(codepage::CharLength(bytes, 0));
    }

    Offset PieceEnd(LineIndex piece) const {
        return model.LineStartOffset(piece) + model.PieceLength(piece);
    }

    Offset WordRight(Offset p) const {
        const LineIndex piece = model.LineFromOffset(p);
        const Offset start = model.LineStartOffset(piece);
        const std::string line = model.LineAt(piece);
        if (p - start >= Offset(line.size()))
            return piece < LastPiece() ? model.LineStartOffset(piece + 1) : p;
        const auto spans = CharSpans(line);
        std::size_t i = CharIndexAt(spans, p - start, Offset(line.size()));
        const WordClass cls = spans[i].cls;
        if (cls != WordClass::Blank)
            while (i < spans.size() && spans[i].cls == cls)
                ++i;
        while (i < spans.size() && spans[i].cls == WordClass::Blank)
            ++i;
        return start + (i < spans.size() ? spans[i].start : Offset(line.size()));
    }

    Offset WordLeft(Offset p) const {
        const LineIndex piece = model.LineFromOffset(p);
        const Offset start = model.LineStartOffset(piece);
        if (p == start)
            return piece > 0 ? PieceEnd(piece - 1) : p;
        const std::string line = model.LineAt(piece);
        const auto spans = CharSpans(line);
        std::size_t i = CharIndexAt(spans, p - start, Offset(line.size()));
        while (i > 0 && spans[i - 1].cls == WordClass::Blank)
            --i;
        if (i > 0) {
            const WordClass cls = spans[i - 1].cls;
            while (i > 0 && spans[i - 1].cls == cls)
                --i;
        }
        return start + (i < spans.size() ? spans[i].start : 0);
    }

    // Index of the character starting at (or holding) `rel`; spans.size() at the line's end.
    static std::size_t CharIndexAt(const std::vector<CharSpan>& spans, Offset rel,
                                   Offset lineLength) {
        if (rel >= lineLength)
            return spans.size();
        auto after = std::upper_bound(spans.begin(), spans.end(), rel,
                                      [](Offset o, const CharSpan& s) { return o < s.start; });
        return after == spans.begin() ? 0 : std::size_t(after - spans.begin()) - 1;
    }

    // The word (or run of blanks or signs) under offset p.
    std::pair<Offset, Offset> WordAt(Offset p) const {
        const LineIndex piece = model.LineFromOffset(p);
        const Offset start = model.LineStartOffset(piece);
        const std::string line = model.LineAt(piece);
        const auto spans = CharSpans(line);
        if (spans.empty())
            return {p, p};
        const std::size_t i =
            std::min(CharIndexAt(spans, p - start, Offset(line.size())), spans.size() - 1);
        const WordClass cls = spans[i].cls;
        std::size_t first = i, last = i + 1;
        while (first > 0 && spans[first - 1].cls == cls)
            --first;
        while (last < spans.size() && spans[last].cls == cls)
            ++last;
        const Offset end = last < spans.size() ? spans[last].start : Offset(line.size());
        return {start + spans[first].start, start + end};
    }

    Offset RowsAway(Offset caret, LineIndex rows) {
        const LineIndex piece = model.LineFromOffset(caret);
        if (goalX < 0)
            goalX = XAt(piece, caret - model.LineStartOffset(piece));
        const LineIndex target = std::clamp<LineIndex>(piece + rows, 0, LastPiece());
        if (target == piece)
            return caret;
        return model.LineStartOffset(target) + OffsetAtX(target, goalX);
    }

    // Vertical moves keep the goal x that SelectionChanged otherwise forgets.
    void MoveCaret(Offset target, bool extend, bool vertical = false) {
        movingVertically = vertical;
        model.SetAnchorAndCaret(extend ? model.Anchor() : target, target, true);
        movingVertically = false;
    }

    // A movement key: true when it was one.
    bool MoveByKey(QKeyEvent* e) {
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        const Offset caret = model.Caret();
        const Offset selStart = model.SelectionStart();
        const Offset selEnd = selStart + model.SelectionLength();
        const bool collapse = !shift && selEnd > selStart;
        switch (e->key()) {
        case Qt::Key_Left:
            MoveCaret(ctrl ? WordLeft(caret) : collapse ? selStart : PreviousChar(caret), shift);
            return true;
        case Qt::Key_Right:
            MoveCaret(ctrl ? WordRight(caret) : collapse ? selEnd : NextChar(caret), shift);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dir = e->key() == Qt::Key_Up ? -1 : 1;
            if (ctrl)
                q.verticalScrollBar()->setValue(q.verticalScrollBar()->value() + dir);
            else
                MoveCaret(RowsAway(caret, dir), shift, true);
            return true;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int page = std::max(1, FullRows() - 1) * (e->key() == Qt::Key_PageUp ? -1 : 1);
            const Offset target = RowsAway(caret, page);
            q.verticalScrollBar()->setValue(q.verticalScrollBar()->value() + page);
            MoveCaret(target, shift, true);
            return true;
        }
        case Qt::Key_Home:
            MoveCaret(ctrl ? 0 : model.LineStartOffset(model.LineFromOffset(caret)), shift);
            return true;
        case Qt::Key_End:
            MoveCaret(ctrl ? model.TextLength() : PieceEnd(model.LineFromOffset(caret)), shift);
            return true;
        default:
            return false;
        }
    }

    // --- Editing --------------------------------------------------------------------------

    // Selects [from, to) and deletes it as one recorded change.
    void DeleteRange(Offset from, Offset to) {
        if (from == to)
            return;
        model.SetAnchorAndCaret(from, to, false);
        model.DeleteSelection();
    }

    void DeleteBackward(bool word) {
        if (model.SelectionLength() > 0)
            return model.DeleteSelection();
        const Offset caret = model.Caret();
        DeleteRange(word ? WordLeft(caret) : PreviousChar(caret), caret);
    }

    void DeleteForward(bool word) {
        if (model.SelectionLength() > 0)
            return model.DeleteSelection();
        const Offset caret = model.Caret();
        DeleteRange(caret, word ? WordRight(caret) : NextChar(caret));
    }

    static bool IsTypedText(const QKeyEvent* e) {
        const Qt::KeyboardModifiers mods = e->modifiers();
        const bool ctrl = mods & Qt::ControlModifier;
        const bool alt = mods & Qt::AltModifier;
        if ((ctrl != alt) || (mods & Qt::MetaModifier))
            return false; // Ctrl+Alt together is AltGr on some keyboards
        const QString text = e->text();
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isPrint() || c.isSurrogate();
        });
    }

    // An editing key: true when it was one (read-only swallows them).
    bool EditByKey(QKeyEvent* e) {
        const bool readOnly = model.ReadOnly();
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (e->matches(QKeySequence::Undo)) {
            if (!readOnly)
                model.UndoLastChange();
            return true;
        }
        if (e->matches(QKeySequence::Cut)) {
            if (!readOnly)
                model.CutSelection();
            return true;
        }
        if (e->matches(QKeySequence::Paste)) {
            if (!readOnly)
                model.PasteClipboard();
            return true;
        }
        const int key = e->key();
        // Tab and Shift+Tab move the focus along the form before they get here; Ctrl+Tab types a
        // tab, as in the platform's multi-line edit.
        const bool editKey = key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                             key == Qt::Key_Return || key == Qt::Key_Enter ||
                             (key == Qt::Key_Tab && ctrl) || IsTypedText(e);
        if (!editKey)
            return false;
        if (readOnly)
            return true;
        switch (key) {
        case Qt::Key_Backspace:
            DeleteBackward(ctrl);
            break;
        case Qt::Key_Delete:
            DeleteForward(ctrl);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            model.TypeText("\r\n");
            break;
        case Qt::Key_Tab:
            model.TypeText("\t");
            break;
        default:
            model.TypeText(AnsiText(e->text()));
        }
        return true;
    }

    bool HandleKey(QKeyEvent* e) {
        if (e->matches(QKeySequence::SelectAll)) {
            model.SelectWholeText();
            return true;
        }
        if (e->matches(QKeySequence::Copy)) {
            model.CopySelection();
            return true;
        }
        return EditByKey(e) || MoveByKey(e);
    }

    static bool IsOurShortcut(QKeyEvent* e) {
        static const QKeySequence::StandardKey keys[] = {QKeySequence::SelectAll,
                                                         QKeySequence::Copy, QKeySequence::Cut,
                                                         QKeySequence::Paste, QKeySequence::Undo};
        if (std::any_of(std::begin(keys), std::end(keys), [e](auto k) { return e->matches(k); }))
            return true;
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return !(e->modifiers() & Qt::AltModifier);
        default:
            return IsTypedText(e);
        }
    }

    // --- Mouse ----------------------------------------------------------------------------

    void SelectTo(QPoint pos) {
        const Offset caret = OffsetAtPoint(pos);
        model.SetAnchorAndCaret(model.Anchor(), caret, true);
    }

    void AutoScrollStep() {
        const QRect area = q.viewport()->rect();
        if (area.contains(lastMousePos)) {
            autoScrollTimer.stop();
            return;
        }
        const int lh = LineHeight();
        QScrollBar* vbar = q.verticalScrollBar();
        if (lastMousePos.y() < 0)
            vbar->setValue(vbar->value() - 1 - (-lastMousePos.y()) / lh);
        else if (lastMousePos.y() >= area.height())
            vbar->setValue(vbar->value() + 1 + (lastMousePos.y() - area.height()) / lh);
        QScrollBar* hbar = q.horizontalScrollBar();
        if (lastMousePos.x() < 0)
            hbar->setValue(hbar->value() - hbar->singleStep() + lastMousePos.x());
        else if (lastMousePos.x() >= area.width())
            hbar->setValue(hbar->value() + hbar->singleStep() + lastMousePos.x() - area.width());
        SelectTo(lastMousePos);
    }
};

EditorView::EditorView(EditorModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Impl>(*this, model)) {
    EditorAccessible::InstallFactory();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette white = viewport()->palette();
    white.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(white);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    model.AddListener(d.get());
    d->longestPiece = model.MaxPieceLength();
    d->UpdateScrollBars();
}

EditorView::~EditorView() {
    if (!d->modelDestroyed)
        d->model.RemoveListener(d.get());
}

EditorModel& EditorView::Model() const {
    return d->model;
}

void EditorView::SetEditorFont(const QFont& font, const QColor& color) {
    d->font = font;
    d->color = color;
    d->metrics = std::make_unique<GlyphMetrics>(font);
    d->checkpoints.clear();
    d->widestSeen = 0;
    d->goalX = -1;
    d->UpdateScrollBars();
    viewport()->update();
    d->UpdateInputMethod();
}

QFont EditorView::EditorFont() const {
    return d->font;
}
QColor EditorView::EditorColor() const {
    return d->color;
}

void EditorView::FlushPendingUpdates() {
    d->Flush();
}

QRect EditorView::CharacterRect(Offset offset) const {
    const Offset next = d->NextChar(offset);
    const LineIndex piece = d->model.LineFromOffset(offset);
    const Offset start = d->model.LineStartOffset(piece);
    const bool sameLine = next > offset && next <= d->PieceEnd(piece);
    const qreal width = sameLine ? d->XAt(piece, next - start) - d->XAt(piece, offset - start) : 0;
    return d->CharBox(offset, width).toAlignedRect();
}

Offset EditorView::OffsetAtPoint(QPoint viewportPos) const {
    return d->OffsetAtPoint(viewportPos);
}

void EditorView::ScrollToOffset(Offset offset) {
    d->EnsureVisible(offset, 0);
}

bool EditorView::event(QEvent* event) {
    d->FollowUnlessBuffered();
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Impl::IsOurShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool EditorView::viewportEvent(QEvent* event) {
    d->FollowUnlessBuffered();
    return QAbstractScrollArea::viewportEvent(event);
}

void EditorView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    d->Paint(painter, event->rect());
}

void EditorView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    d->UpdateScrollBars();
}

void EditorView::scrollContentsBy(int, int) {
    viewport()->update();
    d->layoutTimer.start(0, this);
    d->UpdateInputMethod();
}

void EditorView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == d->blinkTimer.timerId()) {
        d->caretOn = !d->caretOn;
        d->UpdateCaret();
    } else if (event->timerId() == d->autoScrollTimer.timerId()) {
        d->AutoScrollStep();
    } else if (event->timerId() == d->longestPieceTimer.timerId()) {
        d->RecheckLongestPiece();
    } else if (event->timerId() == d->layoutTimer.timerId()) {
        d->LayOutInBackground();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void EditorView::keyPressEvent(QKeyEvent* event) {
    if (d->HandleKey(event))
        event->accept();
    else
        event->ignore();
}

void EditorView::mousePressEvent(QMouseEvent* event) {
    QPointer<EditorView> alive(this);
    emit MousePressed(event->button(), event->modifiers(), event->position().toPoint());
    if (!alive || event->button() != Qt::LeftButton)
        return;
    const Offset offset = d->OffsetAtPoint(event->position().toPoint());
    const Offset anchor = event->modifiers() & Qt::ShiftModifier ? d->model.Anchor() : offset;
    d->model.SetAnchorAndCaret(anchor, offset, true);
    d->selectingWithMouse = true;
}

void EditorView::mouseMoveEvent(QMouseEvent* event) {
    if (!d->selectingWithMouse || !(event->buttons() & Qt::LeftButton))
        return;
    d->lastMousePos = event->position().toPoint();
    if (viewport()->rect().contains(d->lastMousePos))
        d->SelectTo(d->lastMousePos);
    else if (!d->autoScrollTimer.isActive())
        d->autoScrollTimer.start(kAutoScrollMs, this);
}

void EditorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        d->selectingWithMouse = false;
        d->autoScrollTimer.stop();
    }
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event) {
    QPointer<EditorView> alive(this);
    emit MousePressed(event->button(), event->modifiers(), event->position().toPoint());
    if (!alive || event->button() != Qt::LeftButton)
        return;
    const auto [start, end] = d->WordAt(d->OffsetAtPoint(event->position().toPoint()));
    d->model.SetAnchorAndCaret(start, end, true);
    d->selectingWithMouse = false;
    emit DoubleClicked();
}

void EditorView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    d->RestartBlink();
    viewport()->update();
}

void EditorView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    d->blinkTimer.stop();
    d->caretOn = false;
    viewport()->update();
}

void EditorView::inputMethodEvent(QInputMethodEvent* event) {
    if (d->model.ReadOnly()) {
        event->ignore();
        return;
    }
    const bool hadPreedit = !d->preedit.isEmpty();
    d->preedit = event->preeditString();
    d->preeditCursor = int(d->preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            d->preeditCursor = std::clamp(a.start, 0, int(d->preedit.size()));
    if (!event->commitString().isEmpty())
        d->model.TypeText(AnsiText(event->commitString()));
    if (hadPreedit || !d->preedit.isEmpty()) {
        d->UpdateRows(d->model.LineFromOffset(d->model.Caret()),
                      d->model.LineFromOffset(d->model.Caret()));
        d->EnsureCaretVisible();
    }
    event->accept();
}

QVariant EditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
    EditorModel& model = d->model;
    switch (query) {
    case Qt::ImEnabled:
        return !model.ReadOnly();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return d->metrics->Font();
    case Qt::ImCursorRectangle:
        return d->CaretRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return d->CharBox(model.Anchor(), 1).toAlignedRect().translated(viewport()->pos());
    case Qt::ImCurrentSelection:
        return FromAnsi(model.SelectedText());
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: {
        // The caret's line, cut to a window around the caret so a long line stays cheap.
        constexpr Offset kAround = 512;
        const Offset caret = model.Caret();
        const LineIndex piece = model.LineFromOffset(caret);
        const Offset start =
            model.CharStartAt(std::max(model.LineStartOffset(piece), caret - kAround));
        const Offset end = model.CharStartAt(std::min(d->PieceEnd(piece), caret + kAround));
        const int cursor = int(codepage::Utf16Length(model.TextRange(start, caret)));
        if (query == Qt::ImCursorPosition)
            return cursor;
        const Offset anchor = std::clamp(model.Anchor(), start, end);
        if (query == Qt::ImAnchorPosition)
            return int(codepage::Utf16Length(model.TextRange(start, anchor)));
        const QString text = FromAnsi(model.TextRange(start, end));
        if (query == Qt::ImTextBeforeCursor)
            return text.left(cursor);
        if (query == Qt::ImTextAfterCursor)
            return text.mid(cursor);
        return text;
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
