#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "EditorAccessible.h"
#include "EditorModel.h"

// A view's edits and selection, told to assistive tools at the view's flush while one listens,
// in the offsets of the accessible window, which the flush then moves if the caret has left it.
// Each change notice is told as one edit, read from the edits themselves, so telling costs what
// they cost; an edit the window does not show is not told. A batch past a few edits or a
// megabyte (a pass over every line) is told by the first edit the window shows, cut to a line:
// one notice, however long the document, and a reader re-reads the rest when it needs it.
class EditorAnnouncements {
public:
    EditorAnnouncements(QWidget& view, const EditorModel& model)
        : view_(view), model_(model), window_(model) {}

    const AccessibleTextWindow& Window() const { return window_; }

    // Before each operation's edit: the bytes it removes.
    void NoteRemoved(Offset start, Offset end);
    // At the change notice that covers them: the bytes they inserted; the window follows.
    void NoteInserted(const TextChange& change);
    // Tells the edits noted since the last call, settles the window, then tells where the caret
    // and selection are.
    void Announce();
    // What a batch's sample keeps of a text: up to its first line break (CR LF, kept) and at
    // most a thousand characters, never half a character.
    static QString FirstLine(QString text);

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
        // The start of the window's text when the span opened, where it begins before the
        // window: what a reader saw there before the edits.
        std::string windowHead;
    };

    // Counts towards the limits; past them, only the batch's first edit is kept, as a sample.
    bool WithinLimits(Offset bytes);
    void KeepFirstAsSample();
    QString Decoded(const std::string& bytes) const;
    void AnnounceText();
    void AnnounceSelection();

    QWidget& view_;
    const EditorModel& model_;
    AccessibleTextWindow window_;
    std::vector<Edit> edits_;
    Span span_;
    Offset bytes_ = 0;
    // Past the limits: edits_ holds (or its open span becomes) the sample, or is still empty
    // while no edit has touched the window.
    bool sampled_ = false;
};
