#include "EditorModel.h"

#include <algorithm>
#include <stdexcept>

#include "CodePage.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// What one idle step of the gap moves: well under a millisecond of copying, so a key
// pressed meanwhile waits for no more.
constexpr Offset kGapStepBytes = 1 << 20;
constexpr LineIndex kGapStepPieces = 64 << 10;

enum class UndoKind { Empty, Record, Keep };

// One undo entry: at pos, `removed` was replaced by `inserted`.
struct UndoEntry {
    Offset pos = 0;
    std::string removed;
    std::string inserted;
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
    bool bufferedPaint = false;
    bool byteOrderMark = false;
    std::vector<EditorListener*> listeners;

    explicit Impl(Clipboard* c) : clipboard(c ? c : &ownClipboard) {}

    void NotifyChanging(Offset start, Offset end) {
        for (EditorListener* l : listeners)
            l->TextChanging(start, end);
    }
    // Every edit of the whole text goes through here.
    void ResetAndNotify(std::string_view s) {
        const Offset oldLength = text.Length();
        NotifyChanging(0, oldLength);
        hasUndo = false;
        undo = {};
        text.Reset(s);
        SetSelectionRaw(0, 0);
        Notify({0, 0, 0, true, 0, oldLength, text.Length()});
        NotifySelection(true);
    }
    void Notify(const TextChange& change) {
        for (EditorListener* l : listeners)
            l->TextChanged(change);
    }
    void NotifySelection(bool scroll) {
        for (EditorListener* l : listeners)
            l->SelectionChanged(scroll);
    }

    // Every edit of an operation goes through here: replace [a, b) by s, caret right after s,
    // tell the listeners, keep the undo history as asked, raise the change event.
    void Edit(const std::function<void()>& onChange, Offset a, Offset b, std::string_view s,
              UndoKind undoKind) {
        if (undoKind == UndoKind::Record) {
            undo = {a, text.Range(a, b), std::string(s)};
            hasUndo = true;
        } else if (undoKind == UndoKind::Empty) {
            hasUndo = false;
            undo = {};
        }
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
    for (EditorListener* listener : std::vector(d->listeners))
        listener->ModelDestroyed();
}

void EditorModel::AddListener(EditorListener* listener) {
    d->listeners.push_back(listener);
}
void EditorModel::RemoveListener(EditorListener* listener) {
    std::erase(d->listeners, listener);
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
        if (undoable) {
            d->undo = {a, {}, {}};
            d->hasUndo = true;
        } else {
            d->hasUndo = false;
        }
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
    const bool extend = d->typingRun && d->hasUndo && a == b &&
                        d->undo.pos + static_cast<Offset>(d->undo.inserted.size()) == a;
    if (extend) {
        d->undo.inserted.append(s);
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
    return {e - LineStartOffset(row), row};
}

void EditorModel::UndoLastChange() {
    if (!d->hasUndo)
        return;
    UndoEntry entry = std::move(d->undo);
    const Offset a = entry.pos;
    const Offset b = a + static_cast<Offset>(entry.inserted.size());
    const bool changes = entry.removed != entry.inserted;
    d->undo = {a, entry.inserted, entry.removed};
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
bool EditorModel::BufferedPaint() const {
    return d->bufferedPaint;
}
void EditorModel::SetBufferedPaint(bool on) {
    if (d->bufferedPaint == on)
        return;
    d->bufferedPaint = on;
    for (EditorListener* l : d->listeners)
        l->BufferedPaintChanged(on);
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
    index = std::clamp<std::int64_t>(index, 0, d->text.Utf16Length());
    const LineIndex lo = d->text.PieceOfUtf16(index);
    std::int64_t units = index - d->text.Utf16Start(lo);
    const Offset end = d->text.End(lo);
    if (units > d->text.Utf16Of(lo)) // on the line break
        return end + (units - d->text.Utf16Of(lo));
    Offset p = d->text.Start(lo);
    while (units > 0 && p < end) {
        const auto [length, charUnits] = d->CharAt(p, end);
        units -= charUnits;
        p += length;
    }
    // An index on the second unit of a pair gives the character's start.
    return units < 0 ? CharStartAt(p - 1) : p;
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

bool EditorModel::MoveGapTowardsCaret() {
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
