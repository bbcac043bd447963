/*
 * Paints the visible rows of an editor model inside a clip rectangle. Paint walks the rows the
 * clip touches and hands each piece to PaintPiece. PaintPiece reads glyphs from the checkpoint
 * nearest the clip's left edge and stops past its right edge, shifting later glyphs by the
 * preedit's width once the caret offset is passed. It gathers runs, boxes and the selected span
 * into a LinePicture, and DrawLine then paints the selection background first and the text over
 * it. The painter holds only references, so it lives for a single paint.
 */
#include "EditorPainter.h"

#include <limits>
#include <optional>
#include <vector>

namespace {

const QColor kStandInBack(0x70, 0x70, 0x70);

} // namespace

// What one line draws, gathered first so the selection's background goes under all of it
// (an italic glyph's overhang is not cut by the next glyph's background).
struct EditorPainter::LinePicture {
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
    // Starts inverted (max above lowest) so that a line with nothing selected leaves an empty
    // span, which DrawLine skips.
    qreal selectedFrom = std::numeric_limits<qreal>::max();
    qreal selectedTo = std::numeric_limits<qreal>::lowest();
    // Whether the last run may still take text; anything that moves x out of step with the run's
    // text clears it.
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
                for (int k = 0; k < g.length; ++k) {
                    boxes.push_back({x, g.bytes[k], selected});
                    x += metrics.StandInWidth(g.bytes[k]);
                }
            }
            return;
        }
        if (!runOpen || runs.back().selected != selected)
            runs.push_back({x, QString(), selected});
        QString& text = runs.back().text;
        // Code points above the 16-bit range take two UTF-16 units.
        if (QChar::requiresSurrogates(g.codePoint)) {
            text += QChar(QChar::highSurrogate(g.codePoint));
            text += QChar(QChar::lowSurrogate(g.codePoint));
        } else {
            text += QChar(char16_t(g.codePoint));
        }
        runOpen = true;
    }
};

// Every member is a reference, so the arguments must outlive the painter.
EditorPainter::EditorPainter(const EditorModel& model, EditorLayout& layout,
                             const EditorColors& colors, const QString& preedit)
    : model_(model), layout_(layout), metrics_(layout.Metrics()), colors_(colors),
      preedit_(preedit) {}

void EditorPainter::DrawStandIn(QPainter& p, qreal x, unsigned char byte, bool selected, int y) {
    // Inset 1 px on each side and 2 px top and bottom within the row. A selected box swaps to the
    // selection's text fill and background label, so it still stands out on the selection.
    const QRectF rect(x + 1, y + 2, metrics_.StandInWidth(byte) - 2, LineHeight() - 4);
    // Antialiasing is on only for the rounded rectangle and switched off again, because the
    // painter keeps this state for the drawing that follows.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? colors_.selectionText : kStandInBack);
    p.drawRoundedRect(rect, 2, 2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(metrics_.SmallFont());
    p.setPen(selected ? colors_.selectionBack : QColor(Qt::white));
    p.drawText(rect, Qt::AlignCenter, GlyphMetrics::StandInLabel(byte));
}

void EditorPainter::DrawPreedit(QPainter& p, qreal x, int y) {
    p.setFont(metrics_.Font());
    p.setPen(colors_.text);
    p.drawText(QPointF(x, y + metrics_.Ascent()), preedit_);
    // Underline 1.5 px above the row's bottom, as wide as the preedit text.
    const qreal underline = y + LineHeight() - 1.5;
    p.drawLine(QPointF(x, underline), QPointF(x + metrics_.TextWidth(preedit_), underline));
}

void EditorPainter::DrawLine(QPainter& p, const LinePicture& picture, int y) {
    // One rectangle from the leftmost to the rightmost selected glyph; the selection is a single
    // range, so nothing between them is unselected.
    if (picture.selectedFrom < picture.selectedTo)
        p.fillRect(QRectF(picture.selectedFrom, y, picture.selectedTo - picture.selectedFrom,
                          LineHeight()),
                   colors_.selectionBack);
    // Set again on every line because DrawStandIn leaves the small font behind.
    p.setFont(metrics_.Font());
    for (const LinePicture::Run& run : picture.runs) {
        p.setPen(run.selected ? colors_.selectionText : colors_.text);
        p.drawText(QPointF(run.x, y + metrics_.Ascent()), run.text);
    }
    for (const LinePicture::Box& box : picture.boxes)
        DrawStandIn(p, box.x, box.byte, box.selected, y);
}

// Draws the part of a piece inside the clip; the preedit, if any, goes in at `preeditAt`.
void EditorPainter::PaintPiece(QPainter& p, LineIndex piece, int y, const QRect& clip,
                               qreal originX, Offset selStart, Offset selEnd, Offset preeditAt) {
    // Clip edges in piece coordinates. For example, a clip spanning x 0–99 with originX 3 gives
    // left −3 and right 97.
    const qreal left = clip.left() - originX;
    const qreal right = clip.right() + 1 - originX;
    const qreal preeditWidth = preeditAt >= 0 ? metrics_.TextWidth(preedit_) : 0;

    const Checkpoint from = layout_.CheckpointAtX(piece, left);
    // A checkpoint past the preedit means the preedit lies left of the clip, so every glyph drawn
    // here is already shifted by its width.
    bool preeditPlaced = preeditAt < 0 || from.offset > preeditAt;
    qreal shift = preeditAt >= 0 && preeditPlaced ? preeditWidth : 0;
    std::optional<qreal> preeditX;
    PieceWalker walker(model_, metrics_, piece, from);
    const Offset start = walker.PieceStart();
    const Offset length = walker.PieceLength();
    // Selection bounds relative to the piece. For example, a piece starting at 100 with length 20
    // and selection 90–110 gives sa 0 and sb 10, so glyphs at offsets 0–9 are selected.
    const Offset sa = std::clamp(selStart - start, Offset(0), length);
    const Offset sb = std::clamp(selEnd - start, Offset(0), length);

    LinePicture picture;
    bool reachedEnd = true;
    for (Glyph g; walker.Next(g);) {
        if (!preeditPlaced && g.offset >= preeditAt) {
            preeditX = originX + g.x;
            preeditPlaced = true;
            shift = preeditWidth;
            // The preedit's position is the glyph's unshifted x; the glyphs after it move right by
            // its width, so the open run must not continue across the gap.
            picture.runOpen = false;
        }
        // A glyph starting past the right edge ends the walk; the piece's end and its break then
        // lie outside the clip.
        if (g.x + shift > right) {
            reachedEnd = false;
            break;
        }
        if (g.x + g.width + shift >= left)
            picture.Add(g, originX + g.x + shift, g.offset >= sa && g.offset < sb, metrics_);
    }
    // Only when the whole piece was walked can the preedit fall at its end and its line break show
    // as selected.
    if (reachedEnd) {
        if (!preeditPlaced) {
            preeditX = originX + walker.X();
            preeditPlaced = true;
            shift = preeditWidth;
        }
        const qreal endX = originX + walker.X() + shift;
        const LineIndex lastPiece = model_.PieceCount() - 1;
        const bool breakSelected =
            piece < lastPiece && selStart <= start + length && selEnd >= start + length + 2;
        if (breakSelected)
            picture.Select(endX, endX + metrics_.UnitWidth());
    }
    DrawLine(p, picture, y);
    if (preeditX)
        DrawPreedit(p, *preeditX, y);
}

void EditorPainter::Paint(QPainter& p, const QRect& clip, LineIndex topRow, qreal originX) {
    p.fillRect(clip, Qt::white);
    const int lh = LineHeight();
    const LineIndex pieces = model_.PieceCount();
    const Offset selStart = model_.SelectionStart();
    const Offset selEnd = selStart + model_.SelectionLength();
    const Offset caret = model_.Caret();
    const LineIndex caretPiece = model_.LineFromOffset(caret);
    // Rows that the clip touches. For example, with line height 20 and clip top 35, bottom 84,
    // rows 1 to 4 are painted.
    const int firstRow = std::max(0, clip.top() / lh);
    const int lastRow = clip.bottom() / lh;
    for (int row = firstRow; row <= lastRow && topRow + row < pieces; ++row) {
        const LineIndex piece = topRow + row;
        // The preedit is offered only to the caret's piece, as an offset within it; −1 means none.
        const Offset preeditAt =
            !preedit_.isEmpty() && piece == caretPiece ? caret - model_.LineStartOffset(piece) : -1;
        PaintPiece(p, piece, row * lh, clip, originX, selStart, selEnd, preeditAt);
    }
}
