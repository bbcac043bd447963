/*
 * Builds the accessible text window and the Qt accessibility interface of an editor view.
 * AccessibleTextWindow keeps a first line and an optional byte cut of it: Now derives the exposed
 * range from them, Follow keeps them on the same text through edits, and Settle recentres on the
 * caret only once it leaves the middle. EditorAccessible answers text, selection and edit queries
 * through that range, translating UTF-16 indexes to byte offsets and decoding the document's code
 * page.
 */
#include "EditorAccessible.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include "EditorView.h"
#include "QtCodePage.h"

namespace {

// Returning null for any other object lets Qt fall back to its other factories.
QAccessibleInterface* CreateForEditorView(const QString&, QObject* object) {
    if (auto* view = qobject_cast<EditorView*>(object))
        return new EditorAccessible(view);
    return nullptr;
}

} // namespace

// A line's UTF-16 units plus 2 for its break, which every line but the last has; e.g. a 40-unit
// middle line counts 42. Both window bounds are measured in these.
std::int64_t AccessibleTextWindow::LineUnits(LineIndex piece) const {
    return model_.PieceUtf16Length(piece) + (piece + 1 < model_.PieceCount() ? 2 : 0);
}

WindowText AccessibleTextWindow::Now() const {
    const LineIndex pieces = model_.PieceCount();
    const LineIndex first = std::clamp<LineIndex>(first_, 0, pieces - 1);
    const Offset lineStart = model_.LineStartOffset(first);
    // A cut: from cut_ on, at most kMaxUnits of the line, never its line break.
    if (cut_ > 0 || model_.PieceUtf16Length(first) > kMaxUnits) {
        const Offset lineEnd = lineStart + model_.PieceLength(first);
        // CharStartAt keeps the cut from starting inside a multibyte character; a cut_ past a line
        // that has since shrunk is held at the line's end.
        const Offset start = model_.CharStartAt(std::min(lineStart + cut_, lineEnd));
        const Offset end = std::min(model_.OffsetAfterUtf16(start, kMaxUnits), lineEnd);
        return {&model_, start, end, first, first};
    }
    // Whole lines from the first, while both bounds hold.
    LineIndex last = first;
    std::int64_t units = LineUnits(first);
    // Adds lines while under both bounds: with 40-unit lines the 1000-line bound stops first, at
    // 42000 units; with 198-unit lines (200 with the break) the unit bound stops at 500.
    while (last + 1 < pieces && last + 1 - first < kMaxLines &&
           units + LineUnits(last + 1) <= kMaxUnits)
        units += LineUnits(++last);
    const Offset end = last + 1 < pieces ? model_.LineStartOffset(last + 1) : model_.TextLength();
    return {&model_, lineStart, end, first, last};
}

void AccessibleTextWindow::Follow(const TextChange& change) {
    if (change.reset) {
        first_ = 0;
        cut_ = 0;
        return;
    }
    const LineIndex firstChanged = change.firstPiece;
    // The change ends before the first line, so only its number moves: first_ 10, a change at
    // piece 3 removing 2 and inserting 5 gives 13.
    if (firstChanged + change.piecesRemoved <= first_) {
        first_ += change.piecesInserted - change.piecesRemoved;
    } else if (firstChanged < first_) { // its first line was replaced: keep its number
        // Where fewer lines came back, the last inserted one stands in; first_ 10, a change at 8
        // removing 5 and inserting 2 gives 9. A byte cut into a replaced line means nothing, hence
        // the reset.
        first_ = std::min(first_, firstChanged + std::max<LineIndex>(change.piecesInserted - 1, 0));
        cut_ = 0;
    } else if (firstChanged == first_ && cut_ > 0) {
        const Offset lineStart = model_.LineStartOffset(first_);
        const bool withinTheLine = change.piecesRemoved == 1 && change.piecesInserted == 1;
        // An edit inside the line ending before the cut shifts the cut by its byte difference, so
        // the window starts on the same text: cut_ 5000, 3 bytes at 100 replaced by 10 gives 5007.
        // An edit reaching the cut pulls it back to where the edit starts.
        if (withinTheLine && change.at + change.removedBytes <= lineStart + cut_)
            cut_ += change.insertedBytes - change.removedBytes;
        else if (change.at < lineStart + cut_)
            cut_ = change.at - lineStart;
    }
}

bool AccessibleTextWindow::HoldsCaretInItsMiddle(const WindowText& now) const {
    const Offset caret = model_.Caret();
    if (caret < now.start || caret > now.end)
        return false;
    // A cut window: the caret must stay out of its first and last quarter of units, unless that
    // side already reaches the line's start or end.
    if (now.firstLine == now.lastLine && model_.PieceUtf16Length(now.firstLine) > kMaxUnits) {
        const Offset lineStart = model_.LineStartOffset(now.firstLine);
        const int length = now.Length();
        const int at = now.IndexOf(caret);
        return (now.start == lineStart || at >= length / 4) &&
               (now.end == lineStart + model_.PieceLength(now.firstLine) ||
                at <= length - length / 4);
    }
    if (cut_ > 0) // a cut of a line that has become short enough to show whole
        return false;
    const LineIndex line = model_.LineFromOffset(caret);
    const LineIndex margin = (now.lastLine - now.firstLine + 1) / 4;
    return (now.firstLine == 0 || line >= now.firstLine + margin) &&
           (now.lastLine + 1 == model_.PieceCount() || line <= now.lastLine - margin);
}

void AccessibleTextWindow::Settle() {
    if (!HoldsCaretInItsMiddle(Now()))
        CentreOnCaret();
}

// Lines are taken below and above the caret's in turn while they fit.
void AccessibleTextWindow::CentreOnCaret() {
    const LineIndex line = model_.LineFromOffset(model_.Caret());
    if (model_.PieceUtf16Length(line) > kMaxUnits) {
        first_ = line;
        cut_ = CutAroundCaret(line) - model_.LineStartOffset(line);
        return;
    }
    LineIndex first = line, last = line;
    std::int64_t units = LineUnits(line);
    for (bool grew = true; grew;) {
        grew = false;
        if (last - first + 1 < kMaxLines && last + 1 < model_.PieceCount() &&
            units + LineUnits(last + 1) <= kMaxUnits) {
            units += LineUnits(++last);
            grew = true;
        }
        if (last - first + 1 < kMaxLines && first > 0 &&
            units + LineUnits(first - 1) <= kMaxUnits) {
            units += LineUnits(--first);
            grew = true;
        }
    }
    first_ = first;
    cut_ = 0;
}

// Half the window before the caret. No character has more bytes than UTF-16 units times
// four, so the units before the caret are counted from that far back only.
Offset AccessibleTextWindow::CutAroundCaret(LineIndex piece) const {
    constexpr std::int64_t kBefore = kMaxUnits / 2;
    const Offset caret = model_.Caret();
    const Offset from =
        model_.CharStartAt(std::max(model_.LineStartOffset(piece), caret - 4 * kBefore));
    const std::int64_t units = model_.Utf16Between(from, caret);
    // The cut starts kBefore units before the caret, or at the line's start when fewer precede it:
    // a caret 300000 ASCII bytes into a line reads from 200000 bytes back and skips 150000 units.
    return model_.OffsetAfterUtf16(from, std::max<std::int64_t>(0, units - kBefore));
}

EditorAccessible::EditorAccessible(EditorView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void EditorAccessible::InstallFactory() {
    // A function-local static runs the installation once, even with concurrent first calls.
    static const bool installed = [] {
        QAccessible::installFactory(CreateForEditorView);
        return true;
    }();
    (void)installed;
}

EditorView* EditorAccessible::View() const {
    // The static_cast rests on the constructor taking only an EditorView.
    return static_cast<EditorView*>(widget());
}
EditorModel& EditorAccessible::Model() const {
    return View()->Model();
}

WindowText EditorAccessible::Window() const {
    return View()->AccessibleWindow().Now();
}

QString EditorAccessible::Decoded(Offset start, Offset end) const {
    return FromCodePageBytes(Model().DocumentCodePage(), Model().TextRange(start, end));
}

// Under multiple inheritance each base sits at its own address, so the pointer is cast to the
// asked base rather than returned as this.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    s.readOnly = Model().ReadOnly();
    s.editable = !s.readOnly;
    return s;
}

QString EditorAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Value)
        return QAccessibleWidget::text(t);
    // Only the window's text, so the value matches the text interface's offsets.
    const WindowText window = Window();
    return Decoded(window.start, window.end);
}

void EditorAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t == QAccessible::Value)
        replaceText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(t, text);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const EditorModel& model = Model();
    if (selectionIndex != 0 || model.SelectionLength() == 0)
        return;
    // IndexOf clamps, so a selection reaching outside the window is clipped at its bounds.
    const WindowText window = Window();
    *startOffset = window.IndexOf(model.SelectionStart());
    *endOffset = window.IndexOf(model.SelectionStart() + model.SelectionLength());
}

int EditorAccessible::selectionCount() const {
    return Model().SelectionLength() > 0 ? 1 : 0;
}

void EditorAccessible::Select(int startOffset, int endOffset) {
    const WindowText window = Window();
    // The start becomes the anchor and the end the caret, so start after end leaves the caret at
    // the front.
    Model().SetAnchorAndCaret(window.OffsetOf(startOffset), window.OffsetOf(endOffset));
}

void EditorAccessible::addSelection(int startOffset, int endOffset) {
    Select(startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret.
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        Select(startOffset, endOffset);
}

int EditorAccessible::cursorPosition() const {
    return Window().IndexOf(Model().Caret());
}

void EditorAccessible::setCursorPosition(int position) {
    Select(position, position);
}

// Only the asked range is decoded; an end before the start reads to the end of the window.
QString EditorAccessible::text(int startOffset, int endOffset) const {
    const WindowText window = Window();
    const Offset start = window.OffsetOf(startOffset);
    return Decoded(start, endOffset < startOffset ? window.end : window.OffsetOf(endOffset));
}

int EditorAccessible::characterCount() const {
    return Window().Length();
}

// The boundaries are looked for in the part of the window on the line holding the offset.
QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                       int* startOffset, int* endOffset) const {
    if (type == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    const EditorModel& model = Model();
    const WindowText window = Window();
    const int count = window.Length();
    offset = std::clamp(offset, 0, count);
    const LineIndex piece = model.LineFromOffset(window.OffsetOf(offset));
    const Offset lineStart = std::max(model.LineStartOffset(piece), window.start);
    const Offset lineEnd = std::min(
        piece + 1 < model.PieceCount() ? model.LineStartOffset(piece + 1) : model.TextLength(),
        window.end);
    const int base = window.IndexOf(lineStart);
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        *startOffset = base;
        *endOffset = window.IndexOf(lineEnd);
        return Decoded(lineStart, lineEnd);
    }
    if (type == QAccessible::CharBoundary) {
        *startOffset = offset;
        *endOffset = std::min(offset + 1, count);
        return text(*startOffset, *endOffset);
    }
    const QString line = Decoded(lineStart, lineEnd);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               line);
    // Segments lie between consecutive boundaries; an offset on one starts its segment. In "ab
    // cd", offset 1 gives [0, 2) "ab" and offset 2 gives [2, 3), the space.
    finder.setPosition(offset - base);
    const int at = int(finder.position());
    const int before = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
    // toPreviousBoundary moved the finder, so it is put back first; a -1 from either search means
    // the line's start or end.
    finder.setPosition(at);
    int after = int(finder.toNextBoundary());
    if (after < 0)
        after = int(line.size());
    *startOffset = base + std::max(0, before);
    *endOffset = base + after;
    return line.mid(std::max(0, before), after - std::max(0, before));
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const {
    if (type == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
    int start = 0, end = 0;
    textAtOffset(offset, type, &start, &end);
    // A segment starting at the window's start has nothing before it; else the segment holding the
    // unit just before is returned.
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    return textAtOffset(start - 1, type, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* startOffset, int* endOffset) const {
    if (type == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
    int start = 0, end = 0;
    textAtOffset(offset, type, &start, &end);
    // Past a segment reaching the window's end there is nothing; both offsets become the count.
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    return textAtOffset(end, type, startOffset, endOffset);
}

QRect EditorAccessible::characterRect(int offset) const {
    const QRect local = View()->CharacterRect(Window().OffsetOf(offset));
    // Qt wants screen coordinates, so the viewport-local rectangle is mapped to global.
    return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = View()->viewport()->mapFromGlobal(point);
    if (!View()->viewport()->rect().contains(local))
        return -1;
    const WindowText window = Window();
    const Offset at = View()->OffsetAtPoint(local);
    return at < window.start || at > window.end ? -1 : window.IndexOf(at);
}

void EditorAccessible::scrollToSubstring(int startIndex, int) {
    View()->ScrollToOffset(Window().OffsetOf(startIndex));
}

QString EditorAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void EditorAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

// Edits as the user would: select, then type over the selection or delete it.
void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    EditorModel& model = Model();
    if (model.ReadOnly())
        return;
    // When no bytes come back for this code page, the edit is dropped and the selection is left as
    // it was.
    const std::optional<std::string> bytes = DocumentBytes(model.DocumentCodePage(), text);
    if (!bytes)
        return;
    // Typing replaces the selection; an empty text deletes it instead, and nothing happens when
    // the range is empty.
    Select(startOffset, endOffset);
    if (!bytes->empty())
        model.TypeText(*bytes);
    else if (model.SelectionLength() > 0)
        model.DeleteSelection();
}
