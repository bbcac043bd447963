#include "EditorAccessible.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include "EditorView.h"
#include "QtCodePage.h"

namespace {

QAccessibleInterface* CreateForEditorView(const QString&, QObject* object) {
    if (auto* view = qobject_cast<EditorView*>(object))
        return new EditorAccessible(view);
    return nullptr;
}

} // namespace

EditorAccessible::EditorAccessible(EditorView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void EditorAccessible::InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(CreateForEditorView);
        return true;
    }();
    (void)installed;
}

int EditorAccessible::CharIndexOf(const EditorModel& model, Offset offset) {
    return int(model.Utf16Offset(offset));
}

Offset EditorAccessible::ByteOffsetOf(const EditorModel& model, int index) {
    return model.OffsetOfUtf16(index);
}

EditorView* EditorAccessible::View() const {
    return static_cast<EditorView*>(widget());
}
EditorModel& EditorAccessible::Model() const {
    return View()->Model();
}

QString EditorAccessible::WholeText() const {
    return FromCodePageBytes(Model().DocumentCodePage(), Model().WholeText());
}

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
    return t == QAccessible::Value ? WholeText() : QAccessibleWidget::text(t);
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
    *startOffset = CharIndexOf(model, model.SelectionStart());
    *endOffset = CharIndexOf(model, model.SelectionStart() + model.SelectionLength());
}

int EditorAccessible::selectionCount() const {
    return Model().SelectionLength() > 0 ? 1 : 0;
}

void EditorAccessible::Select(int startOffset, int endOffset) {
    EditorModel& model = Model();
    model.SetAnchorAndCaret(ByteOffsetOf(model, startOffset), ByteOffsetOf(model, endOffset));
}

void EditorAccessible::addSelection(int startOffset, int endOffset) {
    Select(startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        Select(startOffset, endOffset);
}

int EditorAccessible::cursorPosition() const {
    return CharIndexOf(Model(), Model().Caret());
}

void EditorAccessible::setCursorPosition(int position) {
    Select(position, position);
}

// Only the asked range is decoded; an end before the start reads to the end of the text.
QString EditorAccessible::text(int startOffset, int endOffset) const {
    const EditorModel& model = Model();
    const Offset start = ByteOffsetOf(model, std::max(0, startOffset));
    const Offset end =
        endOffset < startOffset ? model.TextLength() : ByteOffsetOf(model, endOffset);
    return FromCodePageBytes(model.DocumentCodePage(), model.TextRange(start, end));
}

int EditorAccessible::characterCount() const {
    return int(Model().Utf16Length());
}

// The boundaries are looked for in the line holding the offset only, so a reader following
// the caret costs what the line costs, not what the document costs.
QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                       int* startOffset, int* endOffset) const {
    if (type == QAccessible::NoBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    const EditorModel& model = Model();
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    const LineIndex piece = model.LineFromOffset(ByteOffsetOf(model, offset));
    const Offset lineStart = model.LineStartOffset(piece);
    const Offset lineEnd =
        piece + 1 < model.PieceCount() ? model.LineStartOffset(piece + 1) : model.TextLength();
    const int base = CharIndexOf(model, lineStart);
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        *startOffset = base;
        *endOffset = CharIndexOf(model, lineEnd);
        return FromCodePageBytes(model.DocumentCodePage(), model.TextRange(lineStart, lineEnd));
    }
    if (type == QAccessible::CharBoundary) {
        *startOffset = offset;
        *endOffset = std::min(offset + 1, count);
        return text(*startOffset, *endOffset);
    }
    const QString line =
        FromCodePageBytes(model.DocumentCodePage(), model.TextRange(lineStart, lineEnd));
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               line);
    finder.setPosition(offset - base);
    const int at = int(finder.position());
    const int before = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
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
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    return textAtOffset(end, type, startOffset, endOffset);
}

QRect EditorAccessible::characterRect(int offset) const {
    const QRect local = View()->CharacterRect(ByteOffsetOf(Model(), offset));
    return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = View()->viewport()->mapFromGlobal(point);
    if (!View()->viewport()->rect().contains(local))
        return -1;
    return CharIndexOf(Model(), View()->OffsetAtPoint(local));
}

void EditorAccessible::scrollToSubstring(int startIndex, int) {
    View()->ScrollToOffset(ByteOffsetOf(Model(), startIndex));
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
    const std::optional<std::string> bytes = DocumentBytes(model.DocumentCodePage(), text);
    if (!bytes)
        return;
    Select(startOffset, endOffset);
    if (!bytes->empty())
        model.TypeText(*bytes);
    else if (model.SelectionLength() > 0)
        model.DeleteSelection();
}
