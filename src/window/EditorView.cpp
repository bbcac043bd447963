/*
 * Puts the editor widget on a QAbstractScrollArea and forwards its work to Impl. Every event,
 * including viewport events, first lets the view catch up with the model. Public queries call
 * CatchUp before they read positions. Timer events are sent to the blink, auto-scroll,
 * longest-piece or layout handler by timer id. The constructor registers Impl as the model's
 * listener, and the destructor removes it unless the model has already gone.
 */
#include "EditorView.h"

#include <QKeyEvent>
#include <QPainter>

#include "EditorAccessible.h"
#include "EditorViewImpl.h"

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
    // Impl::Paint fills the clip white itself.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // The listener is registered before the first scroll bar update, so changes from then on reach
    // the view.
    model.AddListener(d.get());
    d->longestPiece = model.MaxPieceLength();
    d->UpdateScrollBars();
}

EditorView::~EditorView() {
    // After ModelDestroyed the model no longer exists to remove the listener from.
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
    // Widths and the goal x were measured with the old font.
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
    // Flushes even inside a transaction, where only the rows are repainted.
    d->Flush();
}

QRect EditorView::CharacterRect(Offset offset) const {
    d->CatchUp();
    const Offset next = d->model.NextCharStart(offset);
    const LineIndex piece = d->model.LineFromOffset(offset);
    const Offset start = d->model.LineStartOffset(piece);
    // The width reaches to the next character's start only when that start lies within the same
    // piece. At a piece's end the next start falls past PieceEnd, so the width is 0.
    const bool sameLine = next > offset && next <= d->PieceEnd(piece);
    const qreal width =
        sameLine ? d->layout.XAt(piece, next - start) - d->layout.XAt(piece, offset - start) : 0;
    return d->CharBox(offset, width).toAlignedRect();
}

Offset EditorView::OffsetAtPoint(QPoint viewportPos) const {
    d->CatchUp();
    return d->OffsetAtPoint(viewportPos);
}

const AccessibleTextWindow& EditorView::AccessibleWindow() const {
    return d->announcements.Window();
}

void EditorView::ScrollToOffset(Offset offset) {
    d->EnsureVisible(offset, 0);
}

bool EditorView::event(QEvent* event) {
    d->FollowUnlessEditing();
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps a shortcut from taking the key, so keyPressEvent receives
        // it.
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
    // The whole viewport is repainted rather than scrolled. Restarting the layout timer lays out
    // the rows now shown.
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

void EditorView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    d->RestartBlink();
    viewport()->update();
}

void EditorView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The caret is hidden while unfocused; focusInEvent brings it back through RestartBlink.
    d->blinkTimer.stop();
    d->caretOn = false;
    viewport()->update();
}
