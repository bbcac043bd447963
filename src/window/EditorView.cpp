// Placeholder until the real view lands.
#include "EditorView.h"

#include <set>

struct EditorView::Impl {
    EditorModel& model;
    QFont font;
    QColor color;
};

static std::set<EditorView*>& LiveViews() {
    static std::set<EditorView*> views;
    return views;
}

EditorView::EditorView(EditorModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), d(new Impl{model, font(), Qt::black}) {
    LiveViews().insert(this);
}
EditorView::~EditorView() {
    LiveViews().erase(this);
    delete d;
}
EditorModel& EditorView::Model() const { return d->model; }
void EditorView::SetEditorFont(const QFont& font, const QColor& color) {
    d->font = font;
    d->color = color;
}
QFont EditorView::EditorFont() const { return d->font; }
QColor EditorView::EditorColor() const { return d->color; }
void EditorView::FlushPendingUpdates() {}
void EditorView::FlushAllViews() {
    for (EditorView* view : LiveViews())
        view->FlushPendingUpdates();
}
