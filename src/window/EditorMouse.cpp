// The editor view's mouse: placing the caret, selecting by dragging (scrolling along when the
// pointer leaves the view) and selecting a word by double click.
#include "EditorViewImpl.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

// Interval in milliseconds between steps while dragging outside the view.
constexpr int kAutoScrollMs = 50;

} // namespace

void EditorView::Impl::SelectTo(QPoint pos) {
    // The anchor is kept, so only the caret end of the selection follows the pointer.
    const Offset caret = OffsetAtPoint(pos);
    model.SetAnchorAndCaret(model.Anchor(), caret, true);
}

void EditorView::Impl::AutoScrollStep() {
    const QRect area = q.viewport()->rect();
    // The timer stops once the pointer is back in the view; from there mouse moves select
    // directly.
    if (area.contains(lastMousePos)) {
        autoScrollTimer.stop();
        return;
    }
    const int lh = LineHeight();
    QScrollBar* vbar = q.verticalScrollBar();
    // The scroll grows with the distance past the edge: one row plus one per LineHeight. With a
    // line height of 16 and y = -40, the view scrolls up 1 + 2 = 3.
    if (lastMousePos.y() < 0)
        vbar->setValue(vbar->value() - 1 - (-lastMousePos.y()) / lh);
    else if (lastMousePos.y() >= area.height())
        vbar->setValue(vbar->value() + 1 + (lastMousePos.y() - area.height()) / lh);
    QScrollBar* hbar = q.horizontalScrollBar();
    // Horizontally, the scroll is one single step plus the pointer's distance past the edge in
    // pixels.
    if (lastMousePos.x() < 0)
        hbar->setValue(hbar->value() - hbar->singleStep() + lastMousePos.x());
    else if (lastMousePos.x() >= area.width())
        hbar->setValue(hbar->value() + hbar->singleStep() + lastMousePos.x() - area.width());
    SelectTo(lastMousePos);
}

void EditorView::mousePressEvent(QMouseEvent* event) {
    // A slot connected to MousePressed may destroy the view; QPointer lets the handler stop
    // instead of touching a deleted object.
    QPointer<EditorView> alive(this);
    emit MousePressed(event->button(), event->modifiers(), event->position().toPoint());
    if (!alive || event->button() != Qt::LeftButton)
        return;
    const Offset offset = d->OffsetAtPoint(event->position().toPoint());
    // Shift keeps the existing anchor, so the click extends the selection.
    const Offset anchor = event->modifiers() & Qt::ShiftModifier ? d->model.Anchor() : offset;
    d->model.SetAnchorAndCaret(anchor, offset, true);
    d->selectingWithMouse = true;
}

void EditorView::mouseMoveEvent(QMouseEvent* event) {
    if (!d->selectingWithMouse || !(event->buttons() & Qt::LeftButton))
        return;
    d->lastMousePos = event->position().toPoint();
    // Inside the view the selection follows the pointer at once. Outside, only the timer is
    // started, and it is not restarted while it runs.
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
    const auto [start, end] = d->model.WordAround(d->OffsetAtPoint(event->position().toPoint()));
    d->model.SetAnchorAndCaret(start, end, true);
    // The drag ends here, so moving with the button still down does not change the word selection.
    d->selectingWithMouse = false;
    emit DoubleClicked();
}
