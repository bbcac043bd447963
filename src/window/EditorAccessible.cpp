#include "EditorAccessible.h"

#include "Ansi.h"
#include "CodePage.h"
#include "EditorView.h"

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
    const Offset at = model.CharStartAt(std::clamp<Offset>(offset, 0, model.TextLength()));
    return int(codepage::Utf16Length(model.TextRange(0, at)));
}

Offset EditorAccessible::ByteOffsetOf(const EditorModel& model, int index) {
    const std::string text = model.WholeText();
    std::size_t pos = 0;
    for (int i = 0; i < index && pos < text.size(); ++i)
        pos += codepage::CharLength(text, pos);
    return Offset(pos);
}

EditorView* EditorAccessible::View() const {
    return static_cast<EditorView*>(widget());
}
EditorModel& EditorAccessible::Model() const {
    return View()->Model();
}

QString EditorAccessible::WholeText() const {
    return FromAnsi(Model().WholeText());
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

QString EditorAccessible::text(int startOffset, int endOffset) const {
    return WholeText().mid(startOffset, endOffset - startOffset);
}

int EditorAccessible::characterCount() const {
    return int(codepage::Utf16Length(Model().WholeText()));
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
    Select(startOffset, endOffset);
    if (!text.isEmpty())
        model.TypeText(AnsiText(text));
    else if (model.SelectionLength() > 0)
        model.DeleteSelection();
}
