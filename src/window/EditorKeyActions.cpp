// What the editor view's keys do: edits through the model, caret moves and scrolling.
#include "EditorViewImpl.h"

#include <QKeyEvent>

#include "QtCodePage.h"

// goalX is computed only while it is negative, so repeated Up/Down moves keep the column the first
// one measured. The target piece is clamped to [0, LastPiece()]. Up on piece 0 therefore returns
// the caret unchanged, and Down by 5 from piece 2 of 4 pieces lands on piece 3.
Offset EditorView::Impl::RowsAway(Offset caret, LineIndex rows) {
    const LineIndex piece = model.LineFromOffset(caret);
    if (goalX < 0)
        goalX = layout.XAt(piece, caret - model.LineStartOffset(piece));
    const LineIndex target = std::clamp<LineIndex>(piece + rows, 0, LastPiece());
    if (target == piece)
        return caret;
    return model.LineStartOffset(target) + layout.OffsetAtX(target, goalX);
}

void EditorView::Impl::MoveCaret(Offset target, bool extend, bool vertical) {
    // movingVertically is true only for the duration of SetAnchorAndCaret, so only code that call
    // reaches can see it.
    movingVertically = vertical;
    model.SetAnchorAndCaret(extend ? model.Anchor() : target, target, true);
    movingVertically = false;
}

bool EditorView::Impl::HandleKey(const QKeyEvent& e) {
    const EditorKey key = LookUpKey(e);
    if (key.action == EditorAction::None)
        return false;
    // Returning true for every mapped key means a key the table claims is taken even when the
    // action does nothing, such as an edit in a read-only editor.
    if (ChangesText(key.action))
        Edit(key.action, e.text());
    else
        MoveOrCopy(key.action, key.extend);
    return true;
}

void EditorView::Impl::Edit(EditorAction action, const QString& typed) {
    // Read-only returns before any case, so Undo, Cut and Paste do nothing too.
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
        return model.DeleteBackward(action == EditorAction::DeleteWordBack);
    case EditorAction::DeleteForward:
    case EditorAction::DeleteWordForward:
        return model.DeleteForward(action == EditorAction::DeleteWordForward);
    case EditorAction::NewLine:
        // Enter always types the two bytes CR LF.
        return model.TypeText("\r\n");
    case EditorAction::TypeTab:
        return model.TypeText("\t");
    case EditorAction::TypeText:
        // Typed text is converted to the document's code page. When DocumentBytes gives no value,
        // nothing is typed.
        if (const auto bytes = DocumentBytes(model.DocumentCodePage(), typed))
            model.TypeText(*bytes);
        return;
    default:
        return;
    }
}

void EditorView::Impl::MoveOrCopy(EditorAction action, bool extend) {
    const Offset caret = model.Caret();
    const Offset selStart = model.SelectionStart();
    const Offset selEnd = selStart + model.SelectionLength();
    // A plain Left/Right with a non-empty selection jumps to that edge of the selection instead of
    // moving a character. Word moves and Shift moves never collapse this way.
    const bool collapse = !extend && selEnd > selStart;
    QScrollBar* vbar = q.verticalScrollBar();
    // A page is one row fewer than the full rows shown, so one row stays in view. It is at least
    // 1: 20 full rows make 19, and 1 full row makes 1.
    const int page = std::max(1, FullRows() - 1);
    switch (action) {
    case EditorAction::SelectAll:
        return model.SelectWholeText();
    case EditorAction::Copy:
        return model.CopySelection();
    case EditorAction::CharLeft:
        return MoveCaret(collapse ? selStart : model.PreviousCharStart(caret), extend);
    case EditorAction::WordLeft:
        return MoveCaret(model.PreviousWordStart(caret), extend);
    case EditorAction::CharRight:
        return MoveCaret(collapse ? selEnd : model.NextCharStart(caret), extend);
    case EditorAction::WordRight:
        return MoveCaret(model.NextWordStart(caret), extend);
    case EditorAction::LineUp:
        return MoveCaret(RowsAway(caret, -1), extend, true);
    case EditorAction::LineDown:
        return MoveCaret(RowsAway(caret, 1), extend, true);
    case EditorAction::ScrollLineUp:
        // Ctrl+Up/Down only move the scroll bar by one step; the caret stays.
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
    case EditorAction::ContextMenu:
        // The menu position is the bottom-left of the caret, mapped to global coordinates.
        return emit q.ContextMenuKey(q.viewport()->mapToGlobal(CaretRect().bottomLeft()));
    default:
        return;
    }
}

void EditorView::Impl::MovePage(int rows, bool extend) {
    // The target is found from the caret before scrolling. The scroll bar then moves by the same
    // count as the caret's rows, so the caret keeps its place in the view when the bar is not
    // clamped.
    const Offset target = RowsAway(model.Caret(), rows);
    q.verticalScrollBar()->setValue(q.verticalScrollBar()->value() + rows);
    MoveCaret(target, extend, true);
}
