#include "EditorAnnouncements.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

#include "EditorAccessible.h"
#include "QtCodePage.h"

namespace {

constexpr Offset kAnnouncedTextLimit = 1 << 20; // bytes told edit by edit between two flushes

} // namespace

bool EditorAnnouncements::WithinLimit(Offset bytes) {
    bytes_ += bytes;
    if (bytes_ <= kAnnouncedTextLimit)
        return true;
    edits_.clear();
    span_ = {};
    valueChanged_ = true;
    return false;
}

void EditorAnnouncements::NoteRemoved(Offset start, Offset end) {
    if (!QAccessible::isActive() || valueChanged_)
        return;
    if (!span_.open) {
        if (WithinLimit(end - start))
            span_ = {true, start, end, model_.TextLength(), model_.TextRange(start, end)};
        return;
    }
    span_.end += model_.TextLength() - span_.textLength;
    if (start < span_.at && WithinLimit(span_.at - start)) {
        span_.removed.insert(0, model_.TextRange(start, span_.at));
        span_.at = start;
    }
    if (end > span_.end && WithinLimit(end - span_.end)) {
        span_.removed.append(model_.TextRange(span_.end, end));
        span_.end = end;
    }
    span_.textLength = model_.TextLength();
}

void EditorAnnouncements::NoteInserted(const TextChange& change) {
    if (!span_.open)
        return;
    const Span span = std::exchange(span_, {});
    if (valueChanged_ || !WithinLimit(change.insertedBytes))
        return;
    const CodePage cp = model_.DocumentCodePage();
    edits_.push_back(
        {int(model_.Utf16Offset(change.at)), FromCodePageBytes(cp, span.removed),
         FromCodePageBytes(cp, model_.TextRange(change.at, change.at + change.insertedBytes))});
}

void EditorAnnouncements::Announce() {
    AnnounceText();
    AnnounceSelection();
}

void EditorAnnouncements::AnnounceText() {
    if (valueChanged_ && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(&view_, QVariant());
        QAccessible::updateAccessibility(&event);
    }
    if (QAccessible::isActive()) {
        for (const Edit& edit : edits_) {
            QAccessibleTextUpdateEvent event(&view_, edit.position, edit.removed, edit.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    edits_.clear();
    bytes_ = 0;
    valueChanged_ = false;
}

void EditorAnnouncements::AnnounceSelection() {
    if (!QAccessible::isActive())
        return;
    const int caret = EditorAccessible::CharIndexOf(model_, model_.Caret());
    if (model_.SelectionLength() > 0) {
        const int anchor = EditorAccessible::CharIndexOf(model_, model_.Anchor());
        QAccessibleTextSelectionEvent selection(&view_, std::min(anchor, caret),
                                                std::max(anchor, caret));
        selection.setCursorPosition(caret);
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent cursor(&view_, caret);
        QAccessible::updateAccessibility(&cursor);
    }
}
