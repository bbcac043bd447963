#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>

#include "EditorModel.h"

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

    // Applies what changed since the last flush (batched while the model's BufferedPaint is set).
    void FlushPendingUpdates();
    // Flushes every live view; called when the platform processes pending messages.
    static void FlushAllViews();

signals:
    // A mouse press, offered before the view's own handling of it.
    void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // A double click, raised after the view has selected the word under the pointer.
    void DoubleClicked();

private:
    struct Impl;
    Impl* d;
};
