// The editor view's geometry and scroll bars: where rows and characters stand, the ranges
// that follow the longest piece, and keeping an offset in view.
#include "EditorViewImpl.h"

#include <QScrollBar>

#include <cmath>
#include <limits>

namespace {

// Interval of the longest-piece recheck.
constexpr int kLongestPieceRecheckMs = 500;

} // namespace

void EditorView::Impl::LayOutInBackground() {
    const LineIndex last = std::min(model.PieceCount(), TopRow() + FullRows() + 1);
    const bool moreLayout = layout.LayOutSlice(TopRow(), last);
    // The timer stops only when neither the model's idle step nor the layout of the visible rows
    // has work left.
    if (!model.IdleStep() && !moreLayout)
        layoutTimer.stop();
}

LineIndex EditorView::Impl::RowAtY(int y) const {
    // Flooring keeps points above the viewport on earlier rows; for example, with line height 20,
    // y −5 gives TopRow − 1 before the clamp to a real piece.
    const LineIndex row = TopRow() + LineIndex(std::floor(qreal(y) / LineHeight()));
    return std::clamp<LineIndex>(row, 0, LastPiece());
}

Offset EditorView::Impl::OffsetAtPoint(QPoint pos) {
    const LineIndex piece = RowAtY(pos.y());
    return model.LineStartOffset(piece) + layout.OffsetAtX(piece, pos.x() - OriginX());
}

QRectF EditorView::Impl::CharBox(Offset offset, qreal width) {
    const LineIndex piece = model.LineFromOffset(offset);
    const qreal x = layout.XAt(piece, offset - model.LineStartOffset(piece));
    // Relative to the top row, so a character outside the view gets a y outside the viewport.
    const int y = int(piece - TopRow()) * LineHeight();
    return QRectF(OriginX() + x, y, width, LineHeight());
}

QRect EditorView::Impl::CaretRect() {
    const QRectF box = CharBox(model.Caret(), 0);
    return QRect(int(std::floor(box.x() + PreeditCursorX())), int(box.y()), 1, LineHeight());
}

void EditorView::Impl::UpdateScrollBars() {
    const int rows = FullRows();
    QScrollBar* vbar = q.verticalScrollBar();
    // The last top row keeps a full page of pieces on screen; the value is capped to fit the
    // scroll bar's int.
    const LineIndex lastTop = std::max<LineIndex>(0, model.PieceCount() - rows);
    vbar->setRange(0, int(std::min<LineIndex>(lastTop, std::numeric_limits<int>::max())));
    vbar->setPageStep(rows);
    vbar->setSingleStep(1);

    const qreal estimate = qreal(longestPiece) * layout.Metrics().UnitWidth();
    // Content width is the larger of the estimate and the widest seen, plus margins on both sides
    // and one pixel for the caret. For example, 100 bytes at unit width 8 with a 500 px viewport
    // gives range 807 − 500 = 307.
    const qreal content = std::max(estimate, widestSeen) + 2 * kMargin + 1;
    const qreal range = std::max(0.0, content - q.viewport()->width());
    QScrollBar* hbar = q.horizontalScrollBar();
    hbar->setRange(0, int(std::min<qreal>(range, std::numeric_limits<int>::max())));
    hbar->setPageStep(std::max(1, q.viewport()->width()));
    hbar->setSingleStep(std::max(1, int(layout.Metrics().UnitWidth() * 2)));
}

void EditorView::Impl::EnsureVisible(Offset offset, qreal extraX) {
    UpdateScrollBars();
    const LineIndex piece = model.LineFromOffset(offset);
    QScrollBar* vbar = q.verticalScrollBar();
    // Scrolls the least needed to bring the piece into the full rows.
    if (piece < TopRow())
        vbar->setValue(int(piece));
    else if (piece >= TopRow() + FullRows())
        vbar->setValue(int(piece - FullRows() + 1));

    const qreal x = layout.XAt(piece, offset - model.LineStartOffset(piece)) + extraX;
    const int textWidth = std::max(1, q.viewport()->width() - 2 * kMargin);
    QScrollBar* hbar = q.horizontalScrollBar();
    int h = hbar->value();
    // Past either edge the view jumps so that a quarter of the text width lies beyond x. For
    // example, width 400, value 0 and x 450 give 450 + 1 − 400 + 100 = 151.
    if (x < h)
        h = std::max(0, int(x) - textWidth / 4);
    else if (x + 1 > h + textWidth)
        h = int(std::ceil(x)) + 1 - textWidth + textWidth / 4;
    // A target beyond the range widens widestSeen and the range, so setValue is not clamped back.
    if (h > hbar->maximum()) {
        widestSeen = std::max(widestSeen, qreal(h + textWidth));
        UpdateScrollBars();
    }
    hbar->setValue(h);
}

void EditorView::Impl::FollowLongestPiece(const TextChange& change) {
    if (change.reset) {
        longestPiece = model.MaxPieceLength();
        return;
    }
    // Only inserted pieces can raise the maximum here; pieces that shrink or are removed wait for
    // the recheck.
    for (LineIndex i = change.firstPiece; i < change.firstPiece + change.piecesInserted; ++i)
        longestPiece = std::max(longestPiece, model.PieceLength(i));
    // Restarting a timer per change would cost more than the change.
    if (!longestPieceTimer.isActive())
        longestPieceTimer.start(kLongestPieceRecheckMs, &q);
}

void EditorView::Impl::RecheckLongestPiece() {
    longestPieceTimer.stop();
    longestPiece = model.MaxPieceLength();
    // During a transaction the scroll bars wait for Flush at its end.
    if (!model.Editing())
        UpdateScrollBars();
}
