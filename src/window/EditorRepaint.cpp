// The editor view following its model: changes noted as they are told, applied once per flush
// or at the end of an edit, and the rows painted.
#include "EditorViewImpl.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QStyleHints>

#include <utility>

#include "EditorPainter.h"

// Repaints the given rows clamped to the visible ones, with one extra row below for a partly shown
// last row. For example, with top 10, first 5 and last 12, rows 10–12 are repainted from y 0,
// three rows high.
void EditorView::Impl::UpdateRows(LineIndex first, LineIndex last) {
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

// The caret shows at once. Each tick toggles it, so the timer runs at half the flash time. Without
// focus, or with a flash time of 0, it stays steady.
void EditorView::Impl::RestartBlink() {
    caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (q.hasFocus() && flash > 0)
        blinkTimer.start(flash / 2, &q);
    else
        blinkTimer.stop();
}

void EditorView::Impl::TextChanged(const TextChange& change) {
    announcements.NoteInserted(change);
    // The layout cache drops what changed before anything can be painted or measured from it.
    layout.Forget(change);
    FollowLongestPiece(change);
    if (change.reset)
        widestSeen = 0;
    pending.any = true;
    pending.reset |= change.reset;
    ScheduleFlush();
}

void EditorView::Impl::SelectionChanged(bool scrollCaret) {
    if (!movingVertically)
        goalX = -1;
    pending.any = true;
    pending.scrollCaret |= scrollCaret;
    ScheduleFlush();
}

void EditorView::Impl::ScheduleFlush() {
    // At most one flush is posted. During an edit nothing is posted, because EditEnded flushes.
    if (flushPosted || model.Editing())
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(
        &q,
        [this] {
            flushPosted = false;
            FollowUnlessEditing();
        },
        Qt::QueuedConnection);
}

void EditorView::Impl::FollowUnlessEditing() {
    if (modelDestroyed)
        return;
    CatchUp();
    if (!model.Editing())
        Flush();
}

void EditorView::Impl::CatchUp() {
    if (!modelDestroyed)
        model.PublishChanges();
}

void EditorView::Impl::ModelDestroyed() {
    // Pending work is cleared and the layout slices are stopped, so nothing reads the model once
    // it is gone.
    pending = Pending{};
    layoutTimer.stop(); // its slices read the model
    modelDestroyed = true;
    q.hide();
}

void EditorView::Impl::Flush() {
    flushPosted = false;
    const bool changed = std::exchange(pending.any, false);
    const bool ending = !model.Editing();
    // A flush made during a transaction leaves untold set. The flush at the transaction's end then
    // still updates the scroll bars and announces, even with no new change.
    if (!changed && !(untold && ending))
        return;
    // Inside a transaction a flush repaints the rows only: the scroll bars, which assistive
    // tools hear as well, move once, and the command is told once, when the transaction ends.
    untold = !ending;
    if (ending) {
        const Pending done = std::exchange(pending, Pending{});
        UpdateScrollBars();
        // A reset returns the view to the top left.
        if (done.reset) {
            q.verticalScrollBar()->setValue(0);
            q.horizontalScrollBar()->setValue(0);
        }
        if (done.scrollCaret)
            EnsureCaretVisible();
    }
    q.viewport()->update();
    layoutTimer.start(0, &q);
    RestartBlink();
    UpdateInputMethod();
    if (ending)
        announcements.Announce();
}

void EditorView::Impl::Paint(QPainter& p, const QRect& clip) {
    // Colours come from the Active or the Inactive palette group. The caret is filled after the
    // text, so it lies on top.
    const bool active = q.hasFocus() || q.isActiveWindow();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    const EditorColors colors{color, q.palette().color(group, QPalette::Highlight),
                              q.palette().color(group, QPalette::HighlightedText)};
    EditorPainter(model, layout, colors, preedit).Paint(p, clip, TopRow(), OriginX());
    if (q.hasFocus() && caretOn)
        p.fillRect(CaretRect(), color);
}
