#pragma once

// The editor view's parts, each defined in the file named in its heading; only the view's own
// files include this.

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QScrollBar>
#include <QString>

#include <algorithm>

#include "EditorAnnouncements.h"
#include "EditorKeys.h"
#include "EditorLayout.h"
#include "EditorView.h"

class QKeyEvent;
class QPainter;

struct EditorView::Impl : EditorListener {
    static constexpr int kMargin = 3; // pixels left of the text

    EditorView& q;
    EditorModel& model;
    QFont font;
    QColor color = Qt::black;
    EditorLayout layout;
    EditorAnnouncements announcements;
    // A flush in an open transaction repainted changes whose scroll bars and notices wait.
    bool untold = false;

    Impl(EditorView& view, EditorModel& m)
        : q(view), model(m), font(view.font()), layout(m, font), announcements(view, m) {}

    // --- Geometry and scrolling (EditorScrolling.cpp) ----------------------------------------

    // The longest piece in bytes: grows with each change at once, and is read back from the
    // model (which may have to search for it) at most every half second while changes go on.
    Offset longestPiece = 0;
    QBasicTimer longestPieceTimer;
    // Lays out the shown long pieces to their ends while the event loop is idle, a slice at a
    // time, so that End, a click far right or a scroll there finds their checkpoints made.
    QBasicTimer layoutTimer;
    // Widest text seen when the caret was brought into view, beyond the estimate.
    qreal widestSeen = 0;

    int LineHeight() const { return layout.Metrics().LineHeight(); }
    int FullRows() const { return std::max(1, q.viewport()->height() / LineHeight()); }
    LineIndex TopRow() const { return q.verticalScrollBar()->value(); }
    // Viewport x of a piece's x = 0.
    qreal OriginX() const { return kMargin - q.horizontalScrollBar()->value(); }
    LineIndex LastPiece() const { return std::max<LineIndex>(0, model.PieceCount() - 1); }
    Offset PieceEnd(LineIndex piece) const {
        return model.LineStartOffset(piece) + model.PieceLength(piece);
    }
    LineIndex RowAtY(int y) const;
    Offset OffsetAtPoint(QPoint pos);
    // The box of the character at `offset`, `width` wide, in viewport coordinates.
    QRectF CharBox(Offset offset, qreal width);
    // The caret's one-pixel bar in viewport coordinates, the preedit cursor included.
    QRect CaretRect();
    void UpdateScrollBars();
    void EnsureVisible(Offset offset, qreal extraX);
    void EnsureCaretVisible() { EnsureVisible(model.Caret(), PreeditCursorX()); }
    void FollowLongestPiece(const TextChange& change);
    void RecheckLongestPiece();
    void LayOutInBackground();

    // --- Following the model and repainting (EditorRepaint.cpp) ------------------------------

    struct Pending {
        bool any = false;
        bool reset = false;
        bool scrollCaret = false;
    } pending;
    bool flushPosted = false;
    bool modelDestroyed = false; // the window may delete its document before this view
    QBasicTimer blinkTimer;
    bool caretOn = true;

    // A change is only noted here; the view follows once per turn of the event loop (or at
    // FlushPendingUpdates), so a command that changes a million lines costs the view one
    // update, not a million. Inside an edit transaction only a flush or its end applies it.
    void TextChanging(Offset start, Offset end) override { announcements.NoteRemoved(start, end); }
    void TextChanged(const TextChange& change) override;
    void SelectionChanged(bool scrollCaret) override;
    void EditEnded() override { Flush(); }
    // Hidden while the model is still whole, so the events of its window's own end (hiding,
    // focus) no longer reach a view with nothing to show.
    void ModelDestroyed() override;
    void ScheduleFlush();
    // Before input, queries and painting, the view catches up with the model, unless an
    // edit transaction is open: then it follows at the next flush. Its caches always hear of
    // what changed, so that nothing is painted or measured from stale ones meanwhile.
    void FollowUnlessEditing();
    void CatchUp();
    void Flush();
    void UpdateRows(LineIndex first, LineIndex last);
    void UpdateCaret() { q.viewport()->update(CaretRect().adjusted(-1, 0, 1, 0)); }
    void RestartBlink();
    void Paint(QPainter& p, const QRect& clip);

    // --- Keys and caret movement (EditorKeyActions.cpp) --------------------------------------

    // The x that Up/Down and Page Up/Down keep to; negative: take the caret's.
    qreal goalX = -1;
    bool movingVertically = false;

    // Runs what the key table says a key does; false for a key it does not list.
    bool HandleKey(const QKeyEvent& e);
    // Read-only swallows editing keys.
    void Edit(EditorAction action, const QString& typed);
    // Selecting, copying, moving the caret and scrolling.
    void MoveOrCopy(EditorAction action, bool extend);
    // The view scrolls by the page, and the caret goes as many rows at its goal x.
    void MovePage(int rows, bool extend);
    Offset RowsAway(Offset caret, LineIndex rows);
    // Vertical moves keep the goal x that SelectionChanged otherwise forgets.
    void MoveCaret(Offset target, bool extend, bool vertical = false);

    // --- Mouse and auto-scroll (EditorMouse.cpp) ---------------------------------------------

    QBasicTimer autoScrollTimer;
    QPoint lastMousePos;
    bool selectingWithMouse = false;

    void SelectTo(QPoint pos);
    void AutoScrollStep();

    // --- Input method (EditorInputMethod.cpp) ------------------------------------------------

    QString preedit;
    int preeditCursor = 0;

    qreal PreeditCursorX() const;
    void UpdateInputMethod();
};
