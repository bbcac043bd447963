/*
 * Gathers a view's edits between flushes and tells them to assistive tools as text-update events
 * in the accessible window's offsets, then one caret or selection event. NoteRemoved runs before
 * each operation's edit, reading the bytes about to go into an open span while they still exist;
 * NoteInserted closes the span at the change notice, moves the window with the change and turns
 * the span into an Edit. Announce sends them, settles the window and starts a new batch.
 */
#include "EditorAnnouncements.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

#include "EditorAccessible.h"
#include "QtCodePage.h"

namespace {

constexpr Offset kAnnouncedTextLimit = 1 << 20; // bytes told edit by edit between two flushes
constexpr std::size_t kAnnouncedEditLimit = 16; // edits told one by one between two flushes
// A sample keeps each text up to its first line break and at most this many characters (a
// screen reader speaks an inserted text up to about that length), read from a bounded number
// of bytes: no character takes more than four.
constexpr qsizetype kSampleCharacters = 1000;
// 4 × 1001 = 4004 bytes, room for one character more than a sample keeps.
constexpr Offset kSampleBytes = 4 * (kSampleCharacters + 1);

} // namespace

QString EditorAnnouncements::FirstLine(QString text) {
    const qsizetype lineBreak = text.indexOf(u"\r\n");
    // The CR LF is kept: abc, CR LF, def keeps 5 characters. A cut that would split a surrogate
    // pair drops its high half.
    qsizetype length = std::min(lineBreak < 0 ? text.size() : lineBreak + 2, kSampleCharacters);
    if (length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

QString EditorAnnouncements::Decoded(const std::string& bytes) const {
    return FromCodePageBytes(model_.DocumentCodePage(), bytes);
}

bool EditorAnnouncements::WithinLimits(Offset bytes) {
    bytes_ += bytes;
    // The first call past either limit turns the batch into a sample; bytes_ keeps growing until
    // AnnounceText resets it.
    if (bytes_ <= kAnnouncedTextLimit && edits_.size() < kAnnouncedEditLimit)
        return true;
    KeepFirstAsSample();
    return false;
}

void EditorAnnouncements::KeepFirstAsSample() {
    sampled_ = true;
    if (edits_.empty())
        return; // the open span becomes the sample
    const Edit& first = edits_.front();
    edits_ = {{first.position, FirstLine(first.removed), FirstLine(first.inserted)}};
}

void EditorAnnouncements::NoteRemoved(Offset start, Offset end) {
    // Nothing is gathered while no tool listens, or once the sample exists.
    if (!QAccessible::isActive() || (sampled_ && (span_.open || !edits_.empty())))
        return;
    if (!span_.open) {
        const bool whole = WithinLimits(end - start);
        if (!whole && !edits_.empty())
            return;
        const Offset readTo = whole ? end : std::min(end, start + kSampleBytes);
        const WindowText window = window_.Now();
        // Only a removal starting before the window needs what the window showed at its start,
        // which is told in its place.
        const Offset headEnd = start < window.start ? window.start + kSampleBytes : 0;
        span_ = {true,
                 start,
                 end,
                 model_.TextLength(),
                 model_.TextRange(start, readTo),
                 model_.TextRange(window.start, std::min(headEnd, window.end))};
        return;
    }
    // Another operation before the same notice: earlier ones inside the span moved its end by the
    // text's change in length, e.g. [10, 20) at length 100 and then 5 bytes inserted ends at 25.
    span_.end += model_.TextLength() - span_.textLength;
    if (start < span_.at && WithinLimits(span_.at - start)) {
        span_.removed.insert(0, model_.TextRange(start, span_.at));
        span_.at = start;
    }
    if (end > span_.end && !sampled_ && WithinLimits(end - span_.end)) {
        span_.removed.append(model_.TextRange(span_.end, end));
        span_.end = end;
    }
    span_.textLength = model_.TextLength();
}

void EditorAnnouncements::NoteInserted(const TextChange& change) {
    window_.Follow(change);
    if (!span_.open)
        return;
    const Span span = std::exchange(span_, {});
    const bool whole = !sampled_ && WithinLimits(change.insertedBytes);
    if (!whole && !edits_.empty())
        return;
    const WindowText window = window_.Now();
    const Offset insertedEnd = change.at + change.insertedBytes;
    // Edits wholly before the window, or after its end while text follows it, are not told.
    const bool before = change.at < window.start && insertedEnd <= window.start;
    const bool after = change.at >= window.end && window.end < model_.TextLength();
    if (before || after)
        return;
    // An edit that began before the window is told by its first line in the window, in place
    // of the one the window showed.
    const bool fromWindowStart = change.at < window.start;
    const Offset from = std::max(change.at, window.start);
    const Offset to = std::min(insertedEnd, window.end);
    const Offset readTo = whole && !fromWindowStart ? to : std::min(to, from + kSampleBytes);
    Edit edit{window.IndexOf(from), Decoded(fromWindowStart ? span.windowHead : span.removed),
              Decoded(model_.TextRange(from, readTo))};
    if (!whole || fromWindowStart)
        edit = {edit.position, FirstLine(edit.removed), FirstLine(edit.inserted)};
    edits_.push_back(std::move(edit));
}

// Edits are told in the offsets the window had when they were noted, so it settles only after
// them; the selection is told in the settled window.
void EditorAnnouncements::Announce() {
    AnnounceText();
    window_.Settle();
    AnnounceSelection();
}

void EditorAnnouncements::AnnounceText() {
    if (QAccessible::isActive()) {
        for (const Edit& edit : edits_) {
            QAccessibleTextUpdateEvent event(&view_, edit.position, edit.removed, edit.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    // Cleared even while no tool listens, so each batch starts from zero.
    edits_.clear();
    bytes_ = 0;
    sampled_ = false;
}

void EditorAnnouncements::AnnounceSelection() {
    if (!QAccessible::isActive())
        return;
    const WindowText window = window_.Now();
    const int caret = window.IndexOf(model_.Caret());
    if (model_.SelectionLength() > 0) {
        const int anchor = window.IndexOf(model_.Anchor());
        QAccessibleTextSelectionEvent selection(&view_, std::min(anchor, caret),
                                                std::max(anchor, caret));
        selection.setCursorPosition(caret);
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent cursor(&view_, caret);
        QAccessible::updateAccessibility(&cursor);
    }
}
