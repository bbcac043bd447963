// The editor view and the input method: preedit text shown at the caret, committed text typed,
// and what the input method asks about the text around the caret.
#include "EditorViewImpl.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include "CodePage.h"
#include "QtCodePage.h"

// Width of the preedit text in front of the preedit cursor, so the caret can be drawn inside the
// preedit. With no preedit it is 0. With preedit "abc" and preeditCursor 2, it is the width of
// "ab".
qreal EditorView::Impl::PreeditCursorX() const {
    return preedit.isEmpty() ? 0 : layout.Metrics().TextWidth(preedit.left(preeditCursor));
}

// The input method is asked to query again only while the view has focus.
void EditorView::Impl::UpdateInputMethod() {
    if (q.hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void EditorView::inputMethodEvent(QInputMethodEvent* event) {
    if (d->model.ReadOnly()) {
        event->ignore();
        return;
    }
    // Read before the preedit is replaced, so that clearing a preedit still repaints the row it
    // was drawn on.
    const bool hadPreedit = !d->preedit.isEmpty();
    d->preedit = event->preeditString();
    // The preedit cursor defaults to the end of the preedit. A Cursor attribute overrides it,
    // clamped into [0, preedit size].
    d->preeditCursor = int(d->preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            d->preeditCursor = std::clamp(a.start, 0, int(d->preedit.size()));
    // Committed text is converted to the document's code page. When DocumentBytes gives no value,
    // nothing is typed.
    if (!event->commitString().isEmpty())
        if (const auto bytes = DocumentBytes(d->model.DocumentCodePage(), event->commitString()))
            d->model.TypeText(*bytes);
    // The row is repainted only if a preedit was shown or is now shown. It is found after any
    // commit, so it is the caret's new line.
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
        // CaretRect is in viewport coordinates; adding the viewport's position gives the view's
        // coordinates.
        return d->CaretRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return d->CharBox(model.Anchor(), 1).toAlignedRect().translated(viewport()->pos());
    case Qt::ImCurrentSelection:
        return FromCodePageBytes(model.DocumentCodePage(), model.SelectedText());
    case Qt::ImMaximumTextLength:
        // An empty QVariant: no length limit is reported.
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
        // The window reaches at most kAround bytes each way and is snapped to character starts, so
        // no multibyte character is cut. Caret 2000 on a line starting at 100 gives start =
        // CharStartAt(1488) and end = CharStartAt(min(piece end, 2512)).
        const Offset start =
            model.CharStartAt(std::max(model.LineStartOffset(piece), caret - kAround));
        const Offset end = model.CharStartAt(std::min(d->PieceEnd(piece), caret + kAround));
        // Positions are counted in UTF-16 units because the input method indexes into the QString
        // returned below.
        const int cursor =
            int(codepage::Utf16Length(model.DocumentCodePage(), model.TextRange(start, caret)));
        if (query == Qt::ImCursorPosition)
            return cursor;
        // An anchor outside the window is reported at the window's nearer edge.
        const Offset anchor = std::clamp(model.Anchor(), start, end);
        if (query == Qt::ImAnchorPosition)
            return int(
                codepage::Utf16Length(model.DocumentCodePage(), model.TextRange(start, anchor)));
        const QString text =
            FromCodePageBytes(model.DocumentCodePage(), model.TextRange(start, end));
        // text.left(cursor) works because cursor counts UTF-16 units of the same bytes [start,
        // caret) that begin text.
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
