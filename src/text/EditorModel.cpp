#include "EditorModel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "CodePage.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// What one idle step of the gap moves: well under a millisecond of copying, so a key
// pressed meanwhile waits for no more.
constexpr Offset kGapStepBytes = 1 << 20;
constexpr LineIndex kGapStepPieces = 64 << 10;

enum class UndoKind { Empty, Record, Keep };

// One undo entry: at pos, `removed` was replaced by the `inserted` bytes that follow. Those
// are still in the text, as every other change replaces or empties the entry, so they are
// not copied.
struct UndoEntry {
    Offset pos = 0;
    std::string removed;
    Offset inserted = 0;
};

// The edits of a one-step transaction so far: the span [entry.pos, spanEnd) of the text holds
// what was `entry.removed` before the first of them.
struct UndoGroup {
    bool any = false;
    UndoEntry entry;
    Offset spanEnd = 0;
};

// A range that was [first, first + removed) and became [first, first + inserted), joined with
// a later replacement of [nextFirst, nextFirst + nextRemoved) by nextInserted: the one
// replacement from the range's own before to the later one's after.
template <typename T>
void JoinRanges(T& first, T& removed, T& inserted, T nextFirst, T nextRemoved, T nextInserted) {
    const T low = std::min(first, nextFirst);
    const T high = std::max(first + inserted, nextFirst + nextRemoved); // after the first change
    removed = high - inserted + removed - low;
    inserted = high - nextRemoved + nextInserted - low;
    first = low;
}

// What the listeners have not been told yet.
struct PendingNotice {
    bool changed = false;
    TextChange change; // every change since the last notice, as one
    Offset lengthBefore = 0;
    bool selected = false;
    bool scrollCaret = false;

    // Joins a change that left the text `lengthNow` bytes long.
    void Add(const TextChange& next, Offset lengthNow);
};

void PendingNotice::Add(const TextChange& next, Offset lengthNow) {
    if (!changed) {
        change = next;
        lengthBefore = lengthNow - next.insertedBytes + next.removedBytes;
        changed = true;
    } else if (change.reset || next.reset) {
        change = {0, 0, 0, true, 0, lengthBefore, lengthNow};
    } else {
        JoinRanges(change.firstPiece, change.piecesRemoved, change.piecesInserted, next.firstPiece,
                   next.piecesRemoved, next.piecesInserted);
        JoinRanges(change.at, change.removedBytes, change.insertedBytes, next.at, next.removedBytes,
                   next.insertedBytes);
    }
}

// Counts a nesting for its lifetime, whichever way the work ends.
class DepthScope {
public:
    explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& depth_;
};

} // namespace

struct EditorModel::Impl {
    Clipboard* clipboard;
    MemoryClipboard ownClipboard;
    TextStorage text;
    Offset anchor = 0;
    Offset caret = 0;
    UndoEntry undo;
    bool hasUndo = false;
    bool typingRun = false; // the undo entry is a run of typing that may be extended
    bool readOnly = false;
    bool byteOrderMark = false;
    std::vector<EditorListener*> listeners;
    int editDepth = 0;
    UndoRule editRule = UndoRule::PerOperation;
    UndoGroup group;
    PendingNotice pending;
    int telling = 0; // listeners being told, nested
    bool removedWhileTelling = false;
    int publishing = 0; // notices being told

    explicit Impl(Clipboard* c) : clipboard(c ? c : &ownClipboard) {}

    // A listener may add or remove listeners while it is told: those added hear what comes
    // after, those removed nothing more (their places are emptied, and dropped afterwards).
    template <typename F> void Tell(F&& tell) {
        if (listeners.empty())
            return;
        const DepthScope scope(telling);
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i)
            if (EditorListener* l = listeners[i])
                tell(*l);
        if (telling == 1 && std::exchange(removedWhileTelling, false))
            std::erase(listeners, nullptr);
    }

    void NotifyChanging(Offset start, Offset end) {
        Tell([&](EditorListener& l) { l.TextChanging(start, end); });
    }
    // Every edit of the whole text goes through here.
    void ResetAndNotify(std::string_view s) {
        const Offset oldLength = text.Length();
        NotifyChanging(0, oldLength);
        KeepUndo(UndoKind::Empty, 0, oldLength, s);
        text.Reset(s);
        SetSelectionRaw(0, 0);
        Notify({0, 0, 0, true, 0, oldLength, text.Length()});
        NotifySelection(true);
    }
    // Outside a transaction each change is told at once; inside one it is noted, and told
    // as part of one change when the transaction ends or a view asks.
    void Notify(const TextChange& change) {
        if (editDepth == 0 && publishing == 0)
            return TellNow([&](EditorListener& l) { l.TextChanged(change); });
        pending.Add(change, text.Length());
    }
    void NotifySelection(bool scroll) {
        if (editDepth == 0 && publishing == 0)
            return TellNow([&](EditorListener& l) { l.SelectionChanged(scroll); });
        pending.selected = true;
        pending.scrollCaret |= scroll;
    }
    template <typename F> void TellNow(F&& tell) {
        {
            const DepthScope scope(publishing);
            Tell(tell);
        }
        if (pending.changed || pending.selected) // changed by a listener meanwhile
            Publish();
    }
    // A listener may change the text again while it is told: that change is noted and told
    // by the loop here once every listener has heard the one before.
    void Publish() {
        if (publishing > 0)
            return;
        const DepthScope scope(publishing);
        while (pending.changed || pending.selected) {
            const PendingNotice notice = std::exchange(pending, {});
            if (notice.changed)
                Tell([&](EditorListener& l) { l.TextChanged(notice.change); });
            if (notice.selected)
                Tell([&](EditorListener& l) { l.SelectionChanged(notice.scrollCaret); });
        }
    }

    // The undo history after replacing [a, b) by s, as the operation's kind and the open
    // transaction's rule say.
    void KeepUndo(UndoKind kind, Offset a, Offset b, std::string_view s) {
        if (editDepth > 0 && editRule == UndoRule::OneStep)
            return Group(a, b, s);
        if (editDepth > 0 && editRule == UndoRule::NotUndoable)
            kind = UndoKind::Empty;
        if (kind == UndoKind::Record) {
            undo = {a, text.Range(a, b), static_cast<Offset>(s.size())};
            hasUndo = true;
        } else if (kind == UndoKind::Empty) {
            hasUndo = false;
            undo = {};
        }
    }
    // Widens the group's span over [a, b) before it is replaced by s.
    void Group(Offset a, Offset b, std::string_view s) {
        UndoEntry& e = group.entry;
        if (!group.any) {
            group = {true, {a, text.Range(a, b), 0}, b};
        } else {
            if (a < e.pos) {
                e.removed.insert(0, text.Range(a, e.pos));
                e.pos = a;
            }
            if (b > group.spanEnd) {
                e.removed.append(text.Range(group.spanEnd, b));
                group.spanEnd = b;
            }
        }
        group.spanEnd += static_cast<Offset>(s.size()) - (b - a);
    }
    // A transaction that changed nothing leaves the history as it was; in a not-undoable one
    // each change has emptied it already.
    void EndGroup() {
        if (editRule == UndoRule::OneStep && group.any) {
            group.entry.inserted = group.spanEnd - group.entry.pos;
            undo = std::move(group.entry);
            hasUndo = true;
            typingRun = false; // typing after it starts an entry of its own
        }
        group = {};
    }

    // Every edit of an operation goes through here: replace [a, b) by s, caret right after s,
    // tell the listeners, keep the undo history as asked, raise the change event.
    void Edit(const std::function<void()>& onChange, Offset a, Offset b, std::string_view s,
              UndoKind undoKind) {
        KeepUndo(undoKind, a, b, s);
        NotifyChanging(a, b);
        const PieceSplice splice = text.Replace(a, b, s);
        const Offset end = a + static_cast<Offset>(s.size());
        SetSelectionRaw(end, end);
        Notify({splice.first, splice.removed, splice.inserted, false, a, b - a,
                static_cast<Offset>(s.size())});
        NotifySelection(true);
        if (onChange)
            onChange();
    }

    // Byte length and UTF-16 units of the character that starts at p, before lineEnd.
    struct CharSize {
        Offset length;
        std::int64_t units;
    };
    CharSize CharAt(Offset p, Offset lineEnd) const {
        char bytes[codepage::kLongestChar];
        const auto n = static_cast<std::size_t>(
            std::min<Offset>(lineEnd - p, static_cast<Offset>(codepage::kLongestChar)));
        for (std::size_t k = 0; k < n; ++k)
            bytes[k] = text.At(p + static_cast<Offset>(k));
        const std::string_view view(bytes, n);
        const std::size_t length = codepage::CharLength(text.Code(), view, 0);
        return {static_cast<Offset>(length),
                static_cast<std::int64_t>(codepage::CharUnits(text.Code(), view, 0, length))};
    }

    void SetSelectionRaw(Offset newAnchor, Offset newCaret) {
        anchor = newAnchor;
        caret = newCaret;
        typingRun = false;
    }
};

EditorModel::EditorModel(Clipboard* clipboard) : d(std::make_unique<Impl>(clipboard)) {}
EditorModel::~EditorModel() {
    d->Tell([](EditorListener& l) { l.ModelDestroyed(); });
}

void EditorModel::AddListener(EditorListener* listener) {
    d->listeners.push_back(listener);
}
void EditorModel::RemoveListener(EditorListener* listener) {
    if (d->telling == 0)
        std::erase(d->listeners, listener);
    else {
        std::ranges::replace(d->listeners, listener, nullptr);
        d->removedWhileTelling = true;
    }
}
void EditorModel::SetClipboard(Clipboard* clipboard) {
    d->clipboard = clipboard ? clipboard : &d->ownClipboard;
}

LineIndex EditorModel::LineCount() const {
    const LineIndex n = d->text.Pieces();
    return d->text.Start(n - 1) == d->text.Length() ? n - 1 : n;
}

std::string EditorModel::LineAt(LineIndex i) const {
    if (i < 0 || i >= d->text.Pieces())
        return {};
    return d->text.Range(d->text.Start(i), d->text.End(i));
}

void EditorModel::ReplaceLine(LineIndex i, std::string_view s) {
    if (i < 0 || i >= d->text.Pieces())
        return;
    d->Edit(OnChange, d->text.Start(i), d->text.End(i), s, UndoKind::Empty);
}

void EditorModel::AppendLine(std::string_view s) {
    const Offset end = d->text.Length();
    const bool atLineStart =
        end == 0 || (end >= 2 && d->text.At(end - 2) == CR && d->text.At(end - 1) == LF);
    std::string added;
    added.reserve(s.size() + 2);
    if (atLineStart) {
        added.append(s);
        added.append("\r\n");
    } else {
        added.append("\r\n");
        added.append(s);
    }
    d->Edit(OnChange, end, end, added, UndoKind::Empty);
}

void EditorModel::ClearText() {
    d->text.SetCode(CodePage::Gbk);
    d->byteOrderMark = false;
    d->ResetAndNotify({});
}

std::string EditorModel::WholeText() const {
    return d->text.Range(0, d->text.Length());
}

void EditorModel::SetWholeText(std::string_view s) {
    if (d->text.Equals(s))
        return;
    d->ResetAndNotify(s);
    if (OnChange)
        OnChange();
}

Offset EditorModel::SelectionStart() const {
    return std::min(d->anchor, d->caret);
}
Offset EditorModel::SelectionLength() const {
    return std::max(d->anchor, d->caret) - std::min(d->anchor, d->caret);
}
std::string EditorModel::SelectedText() const {
    return d->text.Range(SelectionStart(), SelectionStart() + SelectionLength());
}

void EditorModel::SetSelection(Offset start, Offset length) {
    SetAnchorAndCaret(start, start + length, true);
}

void EditorModel::SelectWholeText() {
    SetAnchorAndCaret(0, d->text.Length(), false);
}

void EditorModel::SetAnchorAndCaret(Offset anchor, Offset caret, bool scrollCaret) {
    auto clamp = [this](Offset p) {
        return CharStartAt(std::clamp<Offset>(p, 0, d->text.Length()));
    };
    d->SetSelectionRaw(clamp(anchor), clamp(caret));
    d->NotifySelection(scrollCaret);
}

Offset EditorModel::Anchor() const {
    return d->anchor;
}
Offset EditorModel::Caret() const {
    return d->caret;
}

void EditorModel::ReplaceSelectedText(std::string_view s, bool undoable) {
    const Offset a = SelectionStart();
    const Offset b = a + SelectionLength();
    if (a == b && s.empty()) {
        d->KeepUndo(undoable ? UndoKind::Record : UndoKind::Empty, a, b, s);
        d->typingRun = false;
        return;
    }
    d->Edit(OnChange, a, b, s, undoable ? UndoKind::Record : UndoKind::Empty);
}

void EditorModel::TypeText(std::string_view s) {
    if (d->readOnly || s.empty())
        return;
    const Offset a = SelectionStart();
    const Offset b = a + SelectionLength();
    const bool extend = d->typingRun && d->hasUndo && a == b && d->undo.pos + d->undo.inserted == a;
    if (extend) {
        d->undo.inserted += static_cast<Offset>(s.size());
        d->Edit(OnChange, a, b, s, UndoKind::Keep);
    } else {
        d->Edit(OnChange, a, b, s, UndoKind::Record);
    }
    d->typingRun = true;
}

LineIndex EditorModel::LineFromOffset(Offset p) const {
    return d->text.PieceOf(std::clamp<Offset>(p, 0, d->text.Length()));
}

Offset EditorModel::LineStartOffset(LineIndex i) const {
    if (i < 0 || i >= d->text.Pieces())
        return -1;
    return d->text.Start(i);
}

CaretPos EditorModel::CaretPosition() const {
    const Offset e = SelectionStart() + SelectionLength();
    const LineIndex row = LineFromOffset(e);
    const Offset start = LineStartOffset(row);
    // A GBK line's ANSI length is its byte count: no copy of what may be a very long line.
    if (DocumentCodePage() == codepage::kAnsiCodePage)
        return {e - start, row};
    const std::string before = d->text.Range(start, e);
    return {static_cast<std::int64_t>(codepage::AnsiLength(DocumentCodePage(), before)), row};
}

void EditorModel::UndoLastChange() {
    if (!d->hasUndo)
        return;
    UndoEntry entry = std::move(d->undo);
    const Offset a = entry.pos;
    const Offset b = a + entry.inserted;
    d->undo = {a, d->text.Range(a, b), static_cast<Offset>(entry.removed.size())};
    const bool changes = d->undo.removed != entry.removed;
    if (!changes) {
        d->typingRun = false;
        return;
    }
    d->Edit(OnChange, a, b, entry.removed, UndoKind::Keep);
}

void EditorModel::CutSelection() {
    if (d->readOnly || SelectionLength() == 0)
        return;
    d->clipboard->SetText(SelectedText(), d->text.Code());
    DeleteSelection();
}

void EditorModel::CopySelection() {
    d->clipboard->SetText(SelectedText(), d->text.Code());
}

void EditorModel::PasteClipboard() {
    if (d->readOnly)
        return;
    // An empty text still replaces the selection: it is deleted.
    const std::optional<std::string> s = d->clipboard->Text(d->text.Code());
    if (!s || (s->empty() && SelectionLength() == 0))
        return;
    d->Edit(OnChange, SelectionStart(), SelectionStart() + SelectionLength(), *s, UndoKind::Record);
}

void EditorModel::DeleteSelection() {
    if (d->readOnly || SelectionLength() == 0)
        return;
    d->Edit(OnChange, SelectionStart(), SelectionStart() + SelectionLength(), {}, UndoKind::Record);
}

bool EditorModel::ReadOnly() const {
    return d->readOnly;
}
void EditorModel::SetReadOnly(bool on) {
    d->readOnly = on;
}

void EditorModel::BeginEdit(UndoRule rule) {
    if (d->editDepth++ == 0)
        d->editRule = rule;
}

// The depth is back at 0 before the listeners are told, so what they do is outside it.
void EditorModel::EndEdit() {
    if (d->editDepth == 0 || --d->editDepth > 0)
        return;
    d->EndGroup();
    d->Publish();
    d->Tell([](EditorListener& l) { l.EditEnded(); });
}

bool EditorModel::Editing() const {
    return d->editDepth > 0;
}

void EditorModel::PublishChanges() {
    d->Publish();
}
bool EditorModel::CanUndo() const {
    return d->hasUndo;
}

// ---- Reading for views and measures -------------------------------------------------------

Offset EditorModel::TextLength() const {
    return d->text.Length();
}
bool EditorModel::IsBlank() const {
    return d->text.IsBlank();
}
LineIndex EditorModel::PieceCount() const {
    return d->text.Pieces();
}
Offset EditorModel::PieceLength(LineIndex i) const {
    if (i < 0 || i >= d->text.Pieces())
        return 0;
    return d->text.End(i) - d->text.Start(i);
}
std::int64_t EditorModel::PieceUtf16Length(LineIndex i) const {
    if (i < 0 || i >= d->text.Pieces())
        return 0;
    return d->text.Utf16Of(i);
}
std::int64_t EditorModel::MaxPieceUtf16Length() const {
    return d->text.MaxPieceUtf16();
}
Offset EditorModel::MaxPieceLength() const {
    return d->text.MaxPieceBytes();
}
std::string EditorModel::TextRange(Offset start, Offset end) const {
    start = std::clamp<Offset>(start, 0, d->text.Length());
    end = std::clamp<Offset>(end, 0, d->text.Length());
    return d->text.Range(start, end);
}
std::string_view EditorModel::TextInPlace(Offset start, Offset end) {
    start = std::clamp<Offset>(start, 0, d->text.Length());
    end = std::clamp<Offset>(end, start, d->text.Length());
    return d->text.InPlace(start, end);
}
std::string_view EditorModel::WholeTextInPlace() {
    return d->text.InPlace(0, d->text.Length());
}

Offset EditorModel::CharStartAt(Offset p) const {
    p = std::clamp<Offset>(p, 0, d->text.Length());
    const LineIndex line = d->text.PieceOf(p);
    const Offset lineStart = d->text.Start(line);
    const Offset lineEnd = d->text.End(line);
    // A character ends at every byte past which none goes on, so the walk starts after the
    // last one, or where the code page says a character start must lie.
    Offset i = p;
    const auto lookBack = static_cast<Offset>(
        std::min<std::size_t>(codepage::LookBack(d->text.Code()), static_cast<std::size_t>(p)));
    const Offset stop = std::max(lineStart, p - lookBack);
    while (i > stop && d->text.MayJoinNext(d->text.At(i - 1)))
        --i;
    while (i < p) {
        const Offset next = i + d->CharAt(i, lineEnd).length;
        if (next > p)
            return i;
        i = next;
    }
    return p;
}

std::int64_t EditorModel::Utf16Length() const {
    return d->text.Utf16Length();
}

std::int64_t EditorModel::Utf16Offset(Offset p) const {
    p = CharStartAt(p);
    const LineIndex i = d->text.PieceOf(p);
    // A position on the LF of a line break counts the CR before it.
    const Offset end = d->text.End(i);
    return d->text.Utf16Start(i) +
           (p > end ? d->text.Utf16Of(i) + (p - end) : d->text.Utf16Into(i, p));
}

Offset EditorModel::OffsetOfUtf16(std::int64_t index) const {
    return OffsetAfterUtf16(0, index);
}

std::int64_t EditorModel::Utf16Between(Offset from, Offset to) const {
    from = CharStartAt(from);
    return d->text.Utf16Between(from, std::max(from, CharStartAt(to)));
}

Offset EditorModel::OffsetAfterUtf16(Offset from, std::int64_t units) const {
    units = std::max<std::int64_t>(units, 0);
    Offset p = CharStartAt(from);
    LineIndex piece = d->text.PieceOf(p);
    // From a line's start the lines' cached lengths lead to the line the units end in; from
    // inside a line its characters are walked.
    if (p == d->text.Start(piece)) {
        const std::int64_t index =
            std::clamp<std::int64_t>(d->text.Utf16Start(piece) + units, 0, d->text.Utf16Length());
        piece = d->text.PieceOfUtf16(index);
        units = index - d->text.Utf16Start(piece);
        p = d->text.Start(piece);
    }
    const Offset end = d->text.End(piece);
    while (units > 0 && p < end) {
        const auto [length, charUnits] = d->CharAt(p, end);
        units -= charUnits;
        p += length;
    }
    // An index on the second unit of a pair gives the character's start.
    if (units < 0)
        return CharStartAt(p - 1);
    if (units == 0 || piece + 1 == d->text.Pieces())
        return p;
    // The CR and the LF of the line break are a unit each.
    const Offset next = d->text.Start(piece + 1);
    return p + units < next ? p + units : OffsetAfterUtf16(next, units - (next - p));
}

CodePage EditorModel::DocumentCodePage() const {
    return d->text.Code();
}

bool EditorModel::HasByteOrderMark() const {
    return d->byteOrderMark;
}

void EditorModel::SetDocumentCodePage(CodePage cp, bool byteOrderMark) {
    d->byteOrderMark = !codepage::ByteOrderMark(cp).empty() && byteOrderMark;
    if (cp == d->text.Code())
        return;
    const Offset length = d->text.Length();
    d->NotifyChanging(0, length);
    d->text.SetCode(cp);
    d->SetSelectionRaw(CharStartAt(d->anchor), CharStartAt(d->caret));
    d->Notify({0, 0, 0, true, 0, length, length});
    d->NotifySelection(false);
}

bool EditorModel::IdleStep() {
    return d->text.StepGapsTowards(d->caret, kGapStepBytes, kGapStepPieces);
}

void EditorModel::AppendText(std::string_view s) {
    const Offset end = d->text.Length();
    d->Edit(OnChange, end, end, s, UndoKind::Empty);
}

void EditorModel::Check() const {
    d->text.Check();
    const Offset length = d->text.Length();
    if (d->anchor < 0 || d->anchor > length || d->caret < 0 || d->caret > length)
        throw std::logic_error("selection outside the text");
}
