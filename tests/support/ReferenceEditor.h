#pragma once

// What the editor's edits must do, written plainly over one std::string: the text, the
// selection and the one-entry undo history, a run of typing being one entry. The model tests,
// the model fuzzer and the view tests all compare against this one rule.

#include <algorithm>
#include <string>

#include "TextStorage.h"

struct ReferenceEditor {
    std::string text;
    Offset anchor = 0, caret = 0;

    Offset SelStart() const { return std::min(anchor, caret); }
    Offset SelEnd() const { return std::max(anchor, caret); }
    bool CanUndo() const { return hasUndo_; }

    void Select(Offset a, Offset c) {
        anchor = a;
        caret = c;
        typingRun_ = false;
    }
    // Replaces [a, b) by s, the caret after it. An undoable edit becomes the undo entry (even
    // one that changes nothing); any other empties the history.
    void Replace(Offset a, Offset b, const std::string& s, bool undoable) {
        hasUndo_ = undoable;
        if (undoable) {
            undoPos_ = a;
            undoRemoved_ = text.substr(a, b - a);
            undoInserted_ = s;
        }
        ReplaceKeepingHistory(a, b, s);
    }
    // Typing at the caret right after the previous typing extends its undo entry.
    void Type(const std::string& s) {
        if (s.empty())
            return;
        const bool extend = typingRun_ && hasUndo_ && anchor == caret &&
                            undoPos_ + Offset(undoInserted_.size()) == caret;
        if (extend) {
            undoInserted_ += s;
            ReplaceKeepingHistory(caret, caret, s);
        } else {
            Replace(SelStart(), SelEnd(), s, true);
        }
        typingRun_ = true;
    }
    void DeleteSelection() {
        if (anchor != caret)
            Replace(SelStart(), SelEnd(), "", true);
    }
    // Swaps the entry's two texts back, so that a second undo redoes; an entry that changes
    // nothing leaves the text and the selection alone.
    void Undo() {
        if (!hasUndo_)
            return;
        if (undoRemoved_ == undoInserted_) {
            typingRun_ = false;
            return;
        }
        const Offset end = undoPos_ + Offset(undoInserted_.size());
        std::swap(undoRemoved_, undoInserted_);
        ReplaceKeepingHistory(undoPos_, end, undoInserted_);
    }

private:
    Offset undoPos_ = 0;
    std::string undoRemoved_, undoInserted_;
    bool hasUndo_ = false, typingRun_ = false;

    void ReplaceKeepingHistory(Offset a, Offset b, const std::string& s) {
        text.replace(a, b - a, s);
        Select(a + Offset(s.size()), a + Offset(s.size()));
    }
};
