#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>

#include <memory>

#include "EditorModel.h"

class AccessibleTextWindow;

// A window onto an EditorModel: paints only the visible lines, decoded from the model's bytes
// as it paints, and turns keys, mouse, input-method text and the clipboard into model
// operations. It never holds a copy of the document.
class EditorView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit EditorView(EditorModel& model, QWidget* parent = nullptr);
    ~EditorView() override;

    EditorModel& Model() const;

    // The editor's font (family, size, bold, italic, underline, strikeout) and text colour.
    void SetEditorFont(const QFont& font, const QColor& color);
    QFont EditorFont() const;
    QColor EditorColor() const;

    // Applies what changed since the last flush (batched while an edit transaction is open).
    void FlushPendingUpdates();

signals:
    // A mouse press, offered before the view's own handling of it.
    void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // A double click, raised after the view has selected the word under the pointer.
    void DoubleClicked();
    // Shift+F10 or the Menu key: where a context menu opens, below the caret on the screen.
    void ContextMenuKey(QPoint screenPos);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

public:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Where the character at `offset` stands, in viewport coordinates (its width may be 0).
    QRect CharacterRect(Offset offset) const;

private:
    friend class EditorAccessible;
    const AccessibleTextWindow& AccessibleWindow() const;
    // The character boundary nearest to a viewport point.
    Offset OffsetAtPoint(QPoint viewportPos) const;
    void ScrollToOffset(Offset offset);

    struct Impl;
    std::unique_ptr<Impl> d;
};
