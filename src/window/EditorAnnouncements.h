#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "EditorModel.h"

// A view's edits and selection, told to assistive tools at the view's flush while one listens.
// Each edit is read from the edit itself, so telling costs what the edit costs; a batch too big
// to tell edit by edit (a pass over the whole text) is told as one change of the value.
class EditorAnnouncements {
public:
    EditorAnnouncements(QWidget& view, const EditorModel& model) : view_(view), model_(model) {}

    // Before an edit: the bytes it removes.
    void NoteRemoved(Offset start, Offset end);
    // After it: the bytes it inserted.
    void NoteInserted(const TextChange& change);
    // Tells the edits noted since the last call, then where the caret and selection are.
    void Announce();

private:
    struct Edit {
        int position;
        QString removed;
        QString inserted;
    };

    // Counts bytes towards the limit; past it, only a change of the value is told.
    bool WithinLimit(Offset bytes);
    void AnnounceText();
    void AnnounceSelection();

    QWidget& view_;
    const EditorModel& model_;
    std::vector<Edit> edits_;
    Offset bytes_ = 0;
    bool valueChanged_ = false;
};
