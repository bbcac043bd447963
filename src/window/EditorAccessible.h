#pragma once

#include <QAccessibleWidget>

#include <algorithm>

#include "EditorModel.h"

class EditorView;

// Bytes [start, end) of the document as assistive tools see them: their offsets count UTF-16
// units from `start`; a position outside is taken to the nearer end.
struct WindowText {
    const EditorModel* model;
    Offset start;
    Offset end;
    LineIndex firstLine; // the lines it touches
    LineIndex lastLine;

    int IndexOf(Offset p) const {
        return int(model->Utf16Between(start, std::clamp(p, start, end)));
    }
    Offset OffsetOf(int index) const {
        return std::min(model->OffsetAfterUtf16(start, std::max(index, 0)), end);
    }
    int Length() const { return IndexOf(end); }
};

// What of the document assistive tools see, so that none has to take in a million lines: whole
// lines around the caret, at most kMaxLines of them and kMaxUnits UTF-16 units (a small
// document whole), or, where the caret's line alone is longer, a cut of it around the caret.
// It is anchored on a line, so edits before it leave its offsets as they were; it moves only
// at Settle, and only when the caret has left its middle.
class AccessibleTextWindow {
public:
    static constexpr LineIndex kMaxLines = 1000;
    static constexpr std::int64_t kMaxUnits = 100000;

    explicit AccessibleTextWindow(const EditorModel& model) : model_(model) {}

    // The window over the text as it is now.
    WindowText Now() const;
    // After a change notice: the same lines under their new numbers.
    void Follow(const TextChange& change);
    // At a flush: centred on the caret again when the caret has left the window's middle.
    void Settle();

private:
    bool HoldsCaretInItsMiddle(const WindowText& now) const;
    void CentreOnCaret();
    // Where a cut of `piece` starts with the caret in its middle.
    Offset CutAroundCaret(LineIndex piece) const;
    std::int64_t LineUnits(LineIndex piece) const; // with its line break

    const EditorModel& model_;
    LineIndex first_ = 0;
    Offset cut_ = 0; // bytes into the first line where a cut of it starts
};

// What screen readers and AT-SPI clients see of an editor view: the text of its accessible
// window, caret and selection, and editing through the model's own operations. Offsets here
// count UTF-16 units of the decoded text from the window's start (CR and LF one each), not bytes.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(EditorView* view);

    // Makes Qt build this interface for every EditorView; idempotent.
    static void InstallFactory();
    // The part of the document this interface shows now.
    WindowText Window() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    EditorView* View() const;
    EditorModel& Model() const;
    QString Decoded(Offset start, Offset end) const;
    void Select(int startOffset, int endOffset);
};
