/*
 * Measures and positions the characters of the model's pieces. GlyphMetrics caches per-font
 * widths, with whole-1/64-pixel sums for printable ASCII. PieceWalker reads a piece a chunk at a
 * time from a checkpoint, either glyph by glyph or skipping ASCII runs. EditorLayout keeps
 * checkpoints only for pieces of at least kLongPiece bytes, in a most-recently-used cache of
 * kCheckpointCache entries, and extends them only as far as each query needs. LayOutSlice extends
 * them a bounded amount per call. SetFont drops all checkpoints, while Forget drops or renumbers
 * only those an edit reaches.
 */
#include "EditorLayout.h"

namespace {

// 16 × 4096 = 65536 bytes.
constexpr Offset kLongPiece = 16 * kChunk;  // longer pieces keep checkpoints of their layout
constexpr std::size_t kCheckpointCache = 8; // long pieces whose checkpoints are kept
// 1 << 20 = 1048576 bytes, about 256 checkpoints of kChunk each.
constexpr Offset kLayoutSlice = 1 << 20;    // bytes of a long line laid out per idle turn
constexpr int kTabColumns = 8;

// Kerning and shaping off: a run then measures the sum of its characters' advances, so
// positions can be summed character by character without laying out the whole line.
QFont DrawingFont(QFont font) {
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Two thirds of the font's size, plain: the labels of the stand-in boxes.
QFont StandInFont(const QFont& font) {
    QFont small(font);
    small.setUnderline(false);
    small.setStrikeOut(false);
    small.setBold(false);
    small.setItalic(false);
    // A pixel-sized font is scaled in pixels with a floor of 6; otherwise it is scaled in points
    // with a floor of 5. An 18 px font gives 12 px, and a 6 pt font gives 5 pt.
    if (font.pixelSize() > 0)
        small.setPixelSize(std::max(6, font.pixelSize() * 2 / 3));
    else
        small.setPointSizeF(std::max(5.0, font.pointSizeF() * 2 / 3));
    return small;
}

} // namespace

GlyphMetrics::GlyphMetrics(const QFont& font)
    : font_(DrawingFont(font)), smallFont_(StandInFont(font_)), fm_(font_), smallFm_(smallFont_),
      advances_(0x10000, -1.0f) {
    standIns_.fill(-1.0f);
    for (int c = 0x20; c < 0x7F; ++c) {
        const qreal advance = fm_.horizontalAdvance(QChar(c));
        ascii_[c - 0x20] = advance;
        ascii64_[c - 0x20] = std::llround(advance * 64);
        // exactSums_ stays true only if every printable ASCII advance is a whole number of 1/64
        // pixels. monospaced_ stays true only if all equal the space's.
        exactSums_ = exactSums_ && qreal(ascii64_[c - 0x20]) == advance * 64;
        monospaced_ = monospaced_ && ascii64_[c - 0x20] == ascii64_[0];
    }
    // Rounded up, and at least one pixel.
    lineHeight_ = std::max(1, int(std::ceil(fm_.height())));
    ascent_ = fm_.ascent();
    // The largest of the average width, the width of '0' and half the advance of 0x4E2D, and at
    // least 1.
    unitWidth_ = std::max({fm_.averageCharWidth(), fm_.horizontalAdvance(u'0'),
                           fm_.horizontalAdvance(QChar(0x4E2D)) / 2, 1.0});
    tabWidth_ = unitWidth_ * kTabColumns;
}

QString GlyphMetrics::StandInLabel(unsigned char byte) {
    if (byte == '\r')
        return QStringLiteral("CR");
    if (byte == '\n')
        return QStringLiteral("LF");
    // Any other byte gives "x" and two uppercase hex digits: 0x1B gives "x1B", 0x05 gives "x05".
    return u'x' + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

EditorLayout::EditorLayout(const EditorModel& model, const QFont& font)
    : model_(model), metrics_(std::make_unique<GlyphMetrics>(font)) {}

void EditorLayout::SetFont(const QFont& font) {
    metrics_ = std::make_unique<GlyphMetrics>(font);
    // Checkpoints hold x values measured with the old widths, so none can be kept.
    checkpoints_.clear();
}

// The checkpoints of a piece, made as far as `needed` says; a short piece has only its start.
template <typename Needed>
const std::vector<Checkpoint>& EditorLayout::CheckpointsOf(LineIndex piece, Needed needed) {
    // A short piece is always walked from its start: one shared mark at offset 0, x 0.
    static const std::vector<Checkpoint> lineStart{Checkpoint{}};
    if (model_.PieceLength(piece) < kLongPiece)
        return lineStart;
    auto found = std::find_if(checkpoints_.begin(), checkpoints_.end(),
                              [piece](const LongPiece& entry) { return entry.piece == piece; });
    if (found != checkpoints_.end()) {
        // The entry found moves to the back, so the front is always the least recently used. That
        // front entry is the one evicted when eight are kept.
        std::rotate(found, found + 1, checkpoints_.end());
    } else {
        if (checkpoints_.size() >= kCheckpointCache)
            checkpoints_.erase(checkpoints_.begin());
        checkpoints_.push_back({piece, {Checkpoint{}}, false});
    }
    LongPiece& entry = checkpoints_.back();
    // Marks are added from the last one in steps of kChunk: each is the first character start at
    // or after the previous offset + 4096. Reaching the end sets complete and adds no mark there.
    if (!entry.complete && needed(entry.marks.back())) {
        PieceWalker walker(model_, *metrics_, piece, entry.marks.back());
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

bool EditorLayout::LayOutSlice(LineIndex first, LineIndex last) {
    // Long pieces beyond the cache's size are not visited in one call, since each would evict one
    // laid out before it.
    std::size_t longPieces = 0; // no more than the cache keeps, or they would evict each other
    for (LineIndex piece = first; piece < last && longPieces < kCheckpointCache; ++piece) {
        if (model_.PieceLength(piece) < kLongPiece)
            continue;
        ++longPieces;
        Offset until = -1;
        // until is fixed on the first call from the last existing mark, so one call adds about
        // kLayoutSlice bytes of marks. A complete piece never calls the lambda, so until stays -1
        // and the loop goes on to the next piece.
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

void EditorLayout::Forget(const TextChange& change) {
    // The first old piece index after the removed ones.
    const LineIndex firstBehind = change.firstPiece + change.piecesRemoved;
    std::erase_if(checkpoints_, [&](LongPiece& entry) {
        if (change.reset)
            return true;
        if (entry.piece >= firstBehind) {
            // Pieces behind the edit are renumbered. Removing 2 and inserting 5 at piece 10 turns
            // piece 15 into 18.
            entry.piece += change.piecesInserted - change.piecesRemoved;
            return false;
        }
        // Pieces after firstPiece but before firstBehind were removed by the edit.
        if (entry.piece > change.firstPiece)
            return true;
        if (entry.piece == change.firstPiece) {
            // A line break the edit made may end the piece right before `at`.
            const Offset kept = change.at - model_.LineStartOffset(change.firstPiece);
            // The start mark is always kept, so every list keeps a mark at offset 0. complete is
            // cleared because the piece's end has moved.
            std::erase_if(entry.marks, [kept](const Checkpoint& mark) {
                return mark.offset > 0 && mark.offset >= kept;
            });
            entry.complete = false;
        }
        return false;
    });
}

Checkpoint EditorLayout::CheckpointAtOffset(LineIndex piece, Offset offset) {
    const auto& marks = CheckpointsOf(
        piece, [offset](const Checkpoint& last) { return last.offset + kChunk <= offset; });
    auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                  [](Offset o, const Checkpoint& c) { return o < c.offset; });
    return *std::prev(after);
}

Checkpoint EditorLayout::CheckpointAtX(LineIndex piece, qreal x) {
    // The walk goes on while the last mark is at or left of x. An x left of every mark, such as a
    // negative one, gets the first mark.
    const auto& marks = CheckpointsOf(piece, [x](const Checkpoint& last) { return last.x <= x; });
    auto after = std::upper_bound(marks.begin(), marks.end(), x,
                                  [](qreal v, const Checkpoint& c) { return v < c.x; });
    return after == marks.begin() ? marks.front() : *std::prev(after);
}

qreal EditorLayout::XAt(LineIndex piece, Offset offset) {
    PieceWalker walker(model_, *metrics_, piece, CheckpointAtOffset(piece, offset));
    // The first glyph whose bytes reach past offset is the one holding it, so an offset inside a
    // multibyte character gives that character's left edge. Past the last glyph, the piece's full
    // width is returned.
    for (Glyph g; walker.Next(g);)
        if (g.offset + g.length > offset)
            return g.x;
    return walker.X();
}

Offset EditorLayout::OffsetAtX(LineIndex piece, qreal x) {
    PieceWalker walker(model_, *metrics_, piece, CheckpointAtX(piece, x));
    // A point left of a glyph's middle goes before that glyph. For a glyph at x 10 with width 8, x
    // 13 gives its offset and x 14 falls through to the next glyph. Past every glyph, the piece's
    // length is returned.
    for (Glyph g; walker.Next(g);)
        if (x < g.x + g.width / 2)
            return g.offset;
    return walker.PieceLength();
}
