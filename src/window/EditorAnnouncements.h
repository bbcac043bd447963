#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "EditorModel.h"

// A view's edits and selection, told to assistive tools at the view's flush while one listens.
// Each change notice is told as one edit, read from the edits themselves, so telling costs what
// they cost; a batch too big to tell that way (a pass over the whole text) is told as one
// change of the value.
class EditorAnnouncements {
public:
    EditorAnnouncements(QWidget& view, const EditorModel& model) : view_(view), model_(model) {}

    // Before each operation's edit: the bytes it removes.
    void NoteRemoved(Offset start, Offset end);
    // At the change notice that covers them: the bytes they inserted.
    void NoteInserted(const TextChange& change);
    // Tells the edits noted since the last call, then where the caret and selection are.
    void Announce();

private:
    struct Edit {
        int position;
        QString removed;
        QString inserted;
    };
    // The edits since the last change notice: [at, end) of the text now held `removed`.
    struct Span {
        bool open = false;
        Offset at = 0;
        Offset end = 0;
        Offset textLength = 0; // when `end` was last set: later edits move it by the difference
        std::string removed;
    };

    // Counts bytes towards the limit; past it, only a change of the value is told.
    bool WithinLimit(Offset bytes);
    void AnnounceText();
    void AnnounceSelection();

    QWidget& view_;
    const EditorModel& model_;
    std::vector<Edit> edits_;
    Span span_;
    Offset bytes_ = 0;
    bool valueChanged_ = false;
};
