#include "EditorAnnouncements.h"

#include <QAccessible>

#include <algorithm>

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
    valueChanged_ = true;
    return false;
}

void EditorAnnouncements::NoteRemoved(Offset start, Offset end) {
    if (!QAccessible::isActive() || valueChanged_ || !WithinLimit(end - start))
        return;
    edits_.push_back({int(model_.Utf16Offset(start)),
                      FromCodePageBytes(model_.DocumentCodePage(), model_.TextRange(start, end)),
                      QString()});
}

void EditorAnnouncements::NoteInserted(const TextChange& change) {
    if (edits_.empty() || valueChanged_ || !WithinLimit(change.insertedBytes))
        return;
    edits_.back().inserted = FromCodePageBytes(
        model_.DocumentCodePage(), model_.TextRange(change.at, change.at + change.insertedBytes));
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
