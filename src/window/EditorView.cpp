#include "EditorView.h"

#include <QBasicTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Ansi.h"
#include "CharSteps.h"
#include "CodePage.h"
#include "EditorAccessible.h"
#include "EditorAnnouncements.h"
#include "EditorKeys.h"
#include "EditorLayout.h"
#include "EditorPainter.h"

namespace {

constexpr int kMargin = 3; // pixels left of the text
constexpr int kAutoScrollMs = 50;
constexpr int kLongestPieceRecheckMs = 500;

} // namespace

struct EditorView::Impl : EditorListener {
    EditorView& q;
    EditorModel& model;
    QFont font;
    QColor color = Qt::black;
    EditorLayout layout;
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

    EditorAnnouncements announcements;

    Impl(EditorView& view, EditorModel& m)
        : q(view), model(m), font(view.font()), layout(m, font), announcements(view, m) {}

    // --- Geometry -------------------------------------------------------------------------

    int LineHeight() const { return layout.Metrics().LineHeight(); }
    int FullRows() const { return std::max(1, q.viewport()->height() / LineHeight()); }
    LineIndex TopRow() const { return q.verticalScrollBar()->value(); }
    // Viewport x of a piece's x = 0.
    qreal OriginX() const { return kMargin - q.horizontalScrollBar()->value(); }
    LineIndex LastPiece() const { return std::max<LineIndex>(0, model.PieceCount() - 1); }

    void LayOutInBackground() {
        const LineIndex last = std::min(model.PieceCount(), TopRow() + FullRows() + 1);
        const bool moreLayout = layout.LayOutSlice(TopRow(), last);
        if (!model.MoveGapTowardsCaret() && !moreLayout)
            layoutTimer.stop();
    }

    LineIndex RowAtY(int y) const {
        const LineIndex row = TopRow() + LineIndex(std::floor(qreal(y) / LineHeight()));
        return std::clamp<LineIndex>(row, 0, LastPiece());
    }

    Offset OffsetAtPoint(QPoint pos) {
        const LineIndex piece = RowAtY(pos.y());
        return model.LineStartOffset(piece) + layout.OffsetAtX(piece, pos.x() - OriginX());
    }

    qreal PreeditCursorX() const {
        return preedit.isEmpty() ? 0 : layout.Metrics().TextWidth(preedit.left(preeditCursor));
    }

    // The box of the character at `offset`, `width` wide, in viewport coordinates.
    QRectF CharBox(Offset offset, qreal width) {
        const LineIndex piece = model.LineFromOffset(offset);
        const qreal x = layout.XAt(piece, offset - model.LineStartOffset(piece));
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

        const qreal estimate = qreal(longestPiece) * layout.Metrics().UnitWidth();
        const qreal content = std::max(estimate, widestSeen) + 2 * kMargin + 1;
        const qreal range = std::max(0.0, content - q.viewport()->width());
        QScrollBar* hbar = q.horizontalScrollBar();
        hbar->setRange(0, int(std::min<qreal>(range, std::numeric_limits<int>::max())));
        hbar->setPageStep(std::max(1, q.viewport()->width()));
        hbar->setSingleStep(std::max(1, int(layout.Metrics().UnitWidth() * 2)));
    }

    void EnsureVisible(Offset offset, qreal extraX) {
        UpdateScrollBars();
        const LineIndex piece = model.LineFromOffset(offset);
        QScrollBar* vbar = q.verticalScrollBar();
        if (piece < TopRow())
            vbar->setValue(int(piece));
        else if (piece >= TopRow() + FullRows())
            vbar->setValue(int(piece - FullRows() + 1));

        const qreal x = layout.XAt(piece, offset - model.LineStartOffset(piece)) + extraX;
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
        // Restarting a timer per change would cost more than the change.
        if (!longestPieceTimer.isActive())
            longestPieceTimer.start(kLongestPieceRecheckMs, &q);
    }

    void RecheckLongestPiece() {
        longestPieceTimer.stop();
        longestPiece = model.MaxPieceLength();
        if (!model.Editing())
            UpdateScrollBars();
    }

    // A change is only noted here; the view follows once per turn of the event loop (or at
    // FlushPendingUpdates), so a command that changes a million lines costs the view one
    // update, not a million. Inside an edit transaction only a flush or its end applies it.
    void TextChanging(Offset start, Offset end) override { announcements.NoteRemoved(start, end); }

    void TextChanged(const TextChange& change) override {
        announcements.NoteInserted(change);
        layout.Forget(change);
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

    // Before input, queries and painting, the view catches up with the model, unless an
    // edit transaction is open: then it follows at the next flush. Its caches always hear of
    // what changed, so that nothing is painted or measured from stale ones meanwhile.
    void FollowUnlessEditing() {
        if (modelDestroyed)
            return;
        CatchUp();
        if (!model.Editing())
            Flush();
    }

    void CatchUp() {
        if (!modelDestroyed)
            model.PublishChanges();
    }

    void EditEnded() override { Flush(); }

    // Hidden while the model is still whole, so the events of its window's own end (hiding,
    // focus) no longer reach a view with nothing to show.
    void ModelDestroyed() override {
        pending = Pending{};
        layoutTimer.stop(); // its slices read the model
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
        announcements.Announce();
    }

    // --- Painting -------------------------------------------------------------------------

    void Paint(QPainter& p, const QRect& clip) {
        const bool active = q.hasFocus() || q.isActiveWindow();
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        const EditorColors colors{color, q.palette().color(group, QPalette::Highlight),
                                  q.palette().color(group, QPalette::HighlightedText)};
        EditorPainter(model, layout, colors, preedit).Paint(p, clip, TopRow(), OriginX());
        if (q.hasFocus() && caretOn)
            p.fillRect(CaretRect(), color);
    }

    // --- Caret movement -------------------------------------------------------------------

    Offset PreviousChar(Offset p) const {
        if (p <= 0)
            return 0;
        // The character before p starts at most four bytes back: the bytes from the start of
        // the character holding p - 4 hold it, or the line break in front of it.
        const Offset from = model.CharStartAt(std::max<Offset>(0, p - 4));
        return from +
               charsteps::PreviousCharStart(model.DocumentCodePage(), model.TextRange(from, p));
    }

    Offset NextChar(Offset p) const {
        return p + charsteps::NextCharLength(model.DocumentCodePage(), model.TextRange(p, p + 4));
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
        return start + charsteps::NextWordStart(model.DocumentCodePage(), line, p - start);
    }

    Offset WordLeft(Offset p) const {
        const LineIndex piece = model.LineFromOffset(p);
        const Offset start = model.LineStartOffset(piece);
        if (p == start)
            return piece > 0 ? PieceEnd(piece - 1) : p;
        return start + charsteps::PreviousWordStart(model.DocumentCodePage(), model.LineAt(piece),
                                                    p - start);
    }

    // The word (or run of blanks or signs) under offset p.
    std::pair<Offset, Offset> WordAt(Offset p) const {
        const LineIndex piece = model.LineFromOffset(p);
        const Offset start = model.LineStartOffset(piece);
        const auto [first, end] =
            charsteps::WordAround(model.DocumentCodePage(), model.LineAt(piece), p - start);
        return {start + first, start + end};
    }

    Offset RowsAway(Offset caret, LineIndex rows) {
        const LineIndex piece = model.LineFromOffset(caret);
        if (goalX < 0)
            goalX = layout.XAt(piece, caret - model.LineStartOffset(piece));
        const LineIndex target = std::clamp<LineIndex>(piece + rows, 0, LastPiece());
        if (target == piece)
            return caret;
        return model.LineStartOffset(target) + layout.OffsetAtX(target, goalX);
    }

    // Vertical moves keep the goal x that SelectionChanged otherwise forgets.
    void MoveCaret(Offset target, bool extend, bool vertical = false) {
        movingVertically = vertical;
        model.SetAnchorAndCaret(extend ? model.Anchor() : target, target, true);
        movingVertically = false;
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

    // --- Keys -----------------------------------------------------------------------------

    // Runs what the key table says a key does; false for a key it does not list.
    bool HandleKey(const QKeyEvent& e) {
        const EditorKey key = LookUpKey(e);
        if (key.action == EditorAction::None)
            return false;
        if (ChangesText(key.action))
            Edit(key.action, e.text());
        else
            MoveOrCopy(key.action, key.extend);
        return true;
    }

    // Read-only swallows editing keys.
    void Edit(EditorAction action, const QString& typed) {
        if (model.ReadOnly())
            return;
        switch (action) {
        case EditorAction::Undo:
            return model.UndoLastChange();
        case EditorAction::Cut:
            return model.CutSelection();
        case EditorAction::Paste:
            return model.PasteClipboard();
        case EditorAction::DeleteBack:
        case EditorAction::DeleteWordBack:
            return DeleteBackward(action == EditorAction::DeleteWordBack);
        case EditorAction::DeleteForward:
        case EditorAction::DeleteWordForward:
            return DeleteForward(action == EditorAction::DeleteWordForward);
        case EditorAction::NewLine:
            return model.TypeText("\r\n");
        case EditorAction::TypeTab:
            return model.TypeText("\t");
        case EditorAction::TypeText:
            return model.TypeText(AnsiText(model.DocumentCodePage(), typed));
        default:
            return;
        }
    }

    // Selecting, copying, moving the caret and scrolling.
    void MoveOrCopy(EditorAction action, bool extend) {
        const Offset caret = model.Caret();
        const Offset selStart = model.SelectionStart();
        const Offset selEnd = selStart + model.SelectionLength();
        const bool collapse = !extend && selEnd > selStart;
        QScrollBar* vbar = q.verticalScrollBar();
        const int page = std::max(1, FullRows() - 1);
        switch (action) {
        case EditorAction::SelectAll:
            return model.SelectWholeText();
        case EditorAction::Copy:
            return model.CopySelection();
        case EditorAction::CharLeft:
            return MoveCaret(collapse ? selStart : PreviousChar(caret), extend);
        case EditorAction::WordLeft:
            return MoveCaret(WordLeft(caret), extend);
        case EditorAction::CharRight:
            return MoveCaret(collapse ? selEnd : NextChar(caret), extend);
        case EditorAction::WordRight:
            return MoveCaret(WordRight(caret), extend);
        case EditorAction::LineUp:
            return MoveCaret(RowsAway(caret, -1), extend, true);
        case EditorAction::LineDown:
            return MoveCaret(RowsAway(caret, 1), extend, true);
        case EditorAction::ScrollLineUp:
            return vbar->setValue(vbar->value() - 1);
        case EditorAction::ScrollLineDown:
            return vbar->setValue(vbar->value() + 1);
        case EditorAction::PageUp:
            return MovePage(-page, extend);
        case EditorAction::PageDown:
            return MovePage(page, extend);
        case EditorAction::LineStart:
            return MoveCaret(model.LineStartOffset(model.LineFromOffset(caret)), extend);
        case EditorAction::TextStart:
            return MoveCaret(0, extend);
        case EditorAction::LineEnd:
            return MoveCaret(PieceEnd(model.LineFromOffset(caret)), extend);
        case EditorAction::TextEnd:
            return MoveCaret(model.TextLength(), extend);
        default:
            return;
        }
    }

    // The view scrolls by the page, and the caret goes as many rows at its goal x.
    void MovePage(int rows, bool extend) {
        const Offset target = RowsAway(model.Caret(), rows);
        q.verticalScrollBar()->setValue(q.verticalScrollBar()->value() + rows);
        MoveCaret(target, extend, true);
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
    d->layout.SetFont(font);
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
    d->CatchUp();
    d->Flush();
}

QRect EditorView::CharacterRect(Offset offset) const {
    d->CatchUp();
    const Offset next = d->NextChar(offset);
    const LineIndex piece = d->model.LineFromOffset(offset);
    const Offset start = d->model.LineStartOffset(piece);
    const bool sameLine = next > offset && next <= d->PieceEnd(piece);
    const qreal width =
        sameLine ? d->layout.XAt(piece, next - start) - d->layout.XAt(piece, offset - start) : 0;
    return d->CharBox(offset, width).toAlignedRect();
}

Offset EditorView::OffsetAtPoint(QPoint viewportPos) const {
    d->CatchUp();
    return d->OffsetAtPoint(viewportPos);
}

void EditorView::ScrollToOffset(Offset offset) {
    d->EnsureVisible(offset, 0);
}

bool EditorView::event(QEvent* event) {
    d->FollowUnlessEditing();
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (LookUpKey(*key).overridesShortcuts) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool EditorView::viewportEvent(QEvent* event) {
    d->FollowUnlessEditing();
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
    if (d->HandleKey(*event))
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
        d->model.TypeText(AnsiText(d->model.DocumentCodePage(), event->commitString()));
    if (hadPreedit || !d->preedit.isEmpty()) {
        d->UpdateRows(d->model.LineFromOffset(d->model.Caret()),
                      d->model.LineFromOffset(d->model.Caret()));
        d->EnsureCaretVisible();
    }
    event->accept();
}

QVariant EditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
    d->CatchUp();
    EditorModel& model = d->model;
    switch (query) {
    case Qt::ImEnabled:
        return !model.ReadOnly();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return d->layout.Metrics().Font();
    case Qt::ImCursorRectangle:
        return d->CaretRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return d->CharBox(model.Anchor(), 1).toAlignedRect().translated(viewport()->pos());
    case Qt::ImCurrentSelection:
        return FromAnsi(model.DocumentCodePage(), model.SelectedText());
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
        const int cursor =
            int(codepage::Utf16Length(model.DocumentCodePage(), model.TextRange(start, caret)));
        if (query == Qt::ImCursorPosition)
            return cursor;
        const Offset anchor = std::clamp(model.Anchor(), start, end);
        if (query == Qt::ImAnchorPosition)
            return int(
                codepage::Utf16Length(model.DocumentCodePage(), model.TextRange(start, anchor)));
        const QString text = FromAnsi(model.DocumentCodePage(), model.TextRange(start, end));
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
