#include "EditorModel.h"

#include <algorithm>
#include <stdexcept>

#include "CodePage.h"
#include "GapBuffer.h"
#include "TextRules.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Keeps the largest of a multiset of lengths cheaply: exact while the largest one is not
// removed, recomputed on demand after that.
class MaxTracker {
public:
    void Add(std::int64_t v) {
        // While stale every value left is below the old largest, so a value at or above it
        // is the largest again.
        if (stale_ && v < value_)
            return;
        if (stale_ || v > value_) {
            stale_ = false;
            value_ = v;
            count_ = 1;
        } else if (v == value_) {
            ++count_;
        }
    }
    void Remove(std::int64_t v) {
        if (!stale_ && v == value_ && --count_ == 0)
            stale_ = true;
    }
    void Reset() {
        value_ = 0;
        count_ = 0;
        stale_ = false;
    }
    bool Stale() const { return stale_; }
    std::int64_t Value() const { return value_; }

private:
    std::int64_t value_ = 0;
    std::int64_t count_ = 0;
    bool stale_ = false;
};

enum class UndoKind { Empty, Record, Keep };

// One undo entry: at pos, `removed` was replaced by `inserted`.
struct UndoEntry {
    Offset pos = 0;
    std::string removed;
    std::string inserted;
};

// A piece's start, in bytes and in UTF-16 code units, is stored as an absolute offset before
// the piece gap and as the distance from the end of the text after it, so edits at the gap
// never touch the pieces behind it.
struct Piece {
    Offset start;
    std::int64_t utf16Start;
};

bool IsLead(char c) {
    return codepage::IsLeadByte(static_cast<unsigned char>(c));
}

} // namespace

struct EditorModel::Impl {
    Clipboard* clipboard;
    MemoryClipboard ownClipboard;
    GapBuffer<char> text;
    GapBuffer<Piece> pieces;
    std::int64_t utf16Length = 0; // of the whole text, line breaks counting two
    mutable MaxTracker maxUtf16;
    mutable MaxTracker maxBytes;
    Offset anchor = 0;
    Offset caret = 0;
    UndoEntry undo;
    bool hasUndo = false;
    bool typingRun = false; // the undo entry is a run of typing that may be extended
    bool readOnly = false;
    bool bufferedPaint = false;
    std::vector<EditorListener*> listeners;

    explicit Impl(Clipboard* c) : clipboard(c ? c : &ownClipboard) { Reset({}); }

    Offset Length() const { return static_cast<Offset>(text.size()); }
    LineIndex Pieces() const { return static_cast<LineIndex>(pieces.size()); }

    Offset Start(LineIndex i) const {
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(i) < pieces.gapStart() ? p.start : Length() - p.start;
    }
    std::int64_t Utf16Start(LineIndex i) const {
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(i) < pieces.gapStart() ? p.utf16Start
                                                               : utf16Length - p.utf16Start;
    }
    std::int64_t Utf16Of(LineIndex i) const {
        return (i + 1 < Pieces() ? Utf16Start(i + 1) - 2 : utf16Length) - Utf16Start(i);
    }
    // End of piece i's bytes, before its CR LF.
    Offset End(LineIndex i) const { return i + 1 < Pieces() ? Start(i + 1) - 2 : Length(); }

    bool Holds(LineIndex i, Offset p) const {
        return i >= 0 && i < Pieces() && Start(i) <= p && (i + 1 == Pieces() || p < Start(i + 1));
    }

    LineIndex PieceOf(Offset p) const {
        // Edits come in runs at nearby lines, and the piece gap stands at the last one.
        const auto gap = static_cast<LineIndex>(pieces.gapStart());
        for (LineIndex near : {gap, gap - 1, gap + 1})
            if (Holds(near, p))
                return near;
        LineIndex lo = 0, hi = Pieces() - 1;
        while (lo < hi) {
            LineIndex mid = lo + (hi - lo + 1) / 2;
            if (Start(mid) <= p)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    void MovePieceGap(LineIndex pos) {
        const Offset length = Length();
        const std::int64_t units = utf16Length;
        // Absolute start <-> distance from the end: the conversion is its own inverse.
        pieces.moveGap(static_cast<std::size_t>(pos), [length, units](Piece& p) {
            p.start = length - p.start;
            p.utf16Start = units - p.utf16Start;
        });
    }

    // UTF-16 length of the bytes [from, to), both character starts, wherever the gap stands.
    std::int64_t Utf16Between(Offset from, Offset to) const {
        const auto gap = static_cast<Offset>(text.gapStart());
        if (to <= gap || from >= gap) {
            const char* base = to <= gap ? text.front() + from : text.back() + (from - gap);
            return static_cast<std::int64_t>(
                codepage::Utf16Length({base, static_cast<std::size_t>(to - from)}));
        }
        std::string_view front(text.front() + from, static_cast<std::size_t>(gap - from));
        std::string_view back(text.back(), static_cast<std::size_t>(to - gap));
        // A run of lead bytes pairs off from its start; an odd one's last byte takes the first
        // byte behind the gap when that can trail.
        std::size_t leads = 0;
        while (leads < front.size() && IsLead(front[front.size() - 1 - leads]))
            ++leads;
        if (leads % 2 == 1 && codepage::IsTrailByte(static_cast<unsigned char>(back[0])))
            back.remove_prefix(1);
        return static_cast<std::int64_t>(codepage::Utf16Length(front) +
                                         codepage::Utf16Length(back));
    }

    // UTF-16 length of the bytes [Start(i), p) of piece i, p a character start in it, counted
    // from whichever end of the piece is nearer.
    std::int64_t Utf16Into(LineIndex i, Offset p) const {
        const Offset start = Start(i), end = End(i);
        return p - start <= end - p ? Utf16Between(start, p) : Utf16Of(i) - Utf16Between(p, end);
    }
    // Same for the bytes [p, End(i)).
    std::int64_t Utf16After(LineIndex i, Offset p) const { return Utf16Of(i) - Utf16Into(i, p); }

    // Appended, not written over a zero-filled string: a long line is written once.
    std::string Range(Offset a, Offset b) const {
        std::string out;
        if (b <= a)
            return out;
        out.reserve(static_cast<std::size_t>(b - a));
        const auto gap = static_cast<Offset>(text.gapStart());
        if (a < gap)
            out.append(text.front() + a, static_cast<std::size_t>(std::min(b, gap) - a));
        if (b > gap) {
            const Offset from = std::max(a, gap);
            out.append(text.back() + (from - gap), static_cast<std::size_t>(b - from));
        }
        return out;
    }

    char At(Offset i) const { return text[static_cast<std::size_t>(i)]; }

    void NotifyChanging(Offset start, Offset end) {
        for (EditorListener* l : listeners)
            l->TextChanging(start, end);
    }
    // Every edit of the whole text goes through here.
    void ResetAndNotify(std::string_view s) {
        const Offset oldLength = Length();
        NotifyChanging(0, oldLength);
        hasUndo = false;
        undo = {};
        Reset(s);
        SetSelectionRaw(0, 0);
        Notify({0, 0, 0, true, 0, oldLength, Length()});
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

    // Replaces bytes [a, b) by s and re-cuts the pieces the edit touched. Only the bytes near
    // the edit are read again: a line break can appear or go only there, and past the first
    // byte that cannot lead on either side the characters are cut as before.
    TextChange Replace(Offset a, Offset b, std::string_view s) {
        LineIndex p0 = PieceOf(a);
        LineIndex p1 = PieceOf(b);
        // An end on the LF of a line break leaves a CR whose pair may change: take the next
        // piece in too, so the region always ends before an untouched line break.
        if (p1 + 1 < Pieces() && b == Start(p1 + 1) - 1)
            ++p1;
        const Offset regionStart = Start(p0);
        const Offset regionEnd = End(p1);
        const std::int64_t regionUtf16Start = Utf16Start(p0);
        std::int64_t removedUtf16 = 2 * (p1 - p0);
        for (LineIndex i = p0; i <= p1; ++i) {
            removedUtf16 += Utf16Of(i);
            maxUtf16.Remove(Utf16Of(i));
            maxBytes.Remove(End(i) - Start(i));
        }
        // The window [left, right) holds every byte whose character or line break may change.
        Offset left = std::max(regionStart, a - 1);
        while (left > regionStart && IsLead(At(left - 1)))
            --left;
        Offset right = std::min(b + 1, regionEnd);
        while (right < regionEnd && IsLead(At(right - 1)))
            ++right;
        const std::int64_t prefixUtf16 = Utf16Into(p0, left);
        const std::int64_t suffixUtf16 = Utf16After(p1, right);

        MovePieceGap(p0);
        pieces.eraseAfterGap(static_cast<std::size_t>(p1 - p0 + 1));
        text.moveGap(static_cast<std::size_t>(a));
        text.eraseAfterGap(static_cast<std::size_t>(b - a));
        text.insertAtGap(s.data(), s.size());
        const Offset newRight = right + static_cast<Offset>(s.size()) - (b - a);
        text.moveGap(static_cast<std::size_t>(newRight));

        const std::string_view window(text.front() + left,
                                      static_cast<std::size_t>(newRight - left));
        LineIndex inserted = 0;
        std::int64_t insertedUtf16 = 0;
        std::size_t pieceStart = 0; // in the window; the first piece starts before it
        Offset pieceOffset = regionStart;
        // The first piece begins with the prefix before the window, the last ends with the
        // suffix behind it.
        auto addPiece = [&](std::size_t end, bool last) {
            const std::int64_t utf16 =
                (inserted == 0 ? prefixUtf16 : 0) + (last ? suffixUtf16 : 0) +
                static_cast<std::int64_t>(
                    codepage::Utf16Length(window.substr(pieceStart, end - pieceStart)));
            const Offset bytesEnd =
                left + static_cast<Offset>(end) + (last ? regionEnd - right : 0);
            pieces.pushAtGap({pieceOffset, regionUtf16Start + insertedUtf16});
            maxUtf16.Add(utf16);
            maxBytes.Add(bytesEnd - pieceOffset);
            insertedUtf16 += utf16 + 2;
            pieceStart = end + 2;
            pieceOffset = bytesEnd + 2;
            ++inserted;
        };
        for (std::size_t i = window.find(CR); i != std::string_view::npos && i + 1 < window.size();
             i = window.find(CR, i + 1)) {
            if (window[i + 1] == LF)
                addPiece(i, false);
        }
        addPiece(window.size(), true);
        utf16Length += insertedUtf16 - 2 - removedUtf16;
        return {p0, p1 - p0 + 1, inserted, false, a, b - a, static_cast<Offset>(s.size())};
    }

    void Reset(std::string_view s) {
        text.clear();
        pieces.clear();
        utf16Length = 0;
        maxUtf16.Reset();
        maxBytes.Reset();
        pieces.pushAtGap({0, 0});
        maxUtf16.Add(0);
        maxBytes.Add(0);
        Replace(0, 0, s);
    }

    void RecomputeMax() const {
        maxUtf16.Reset();
        maxBytes.Reset();
        for (LineIndex i = 0; i < Pieces(); ++i) {
            maxUtf16.Add(Utf16Of(i));
            maxBytes.Add(End(i) - Start(i));
        }
    }

    // Every edit of an operation goes through here: replace [a, b) by s, caret right after s,
    // tell the listeners, keep the undo history as asked, raise the change event.
    void Edit(const std::function<void()>& onChange, Offset a, Offset b, std::string_view s,
              UndoKind undoKind) {
        if (undoKind == UndoKind::Record) {
            undo = {a, Range(a, b), std::string(s)};
            hasUndo = true;
        } else if (undoKind == UndoKind::Empty) {
            hasUndo = false;
            undo = {};
        }
        NotifyChanging(a, b);
        TextChange change = Replace(a, b, s);
        const Offset end = a + static_cast<Offset>(s.size());
        SetSelectionRaw(end, end);
        Notify(change);
        NotifySelection(true);
        if (onChange)
            onChange();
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
    const LineIndex n = d->Pieces();
    return d->Start(n - 1) == d->Length() ? n - 1 : n;
}

std::string EditorModel::LineAt(LineIndex i) const {
    if (i < 0 || i >= d->Pieces())
        return {};
    return d->Range(d->Start(i), d->End(i));
}

void EditorModel::ReplaceLine(LineIndex i, std::string_view s) {
    if (i < 0 || i >= d->Pieces())
        return;
    d->Edit(OnChange, d->Start(i), d->End(i), s, UndoKind::Empty);
}

void EditorModel::AppendLine(std::string_view s) {
    const Offset end = d->Length();
    const bool atLineStart = end == 0 || (end >= 2 && d->At(end - 2) == CR && d->At(end - 1) == LF);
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
    d->ResetAndNotify({});
}

std::string EditorModel::WholeText() const {
    return d->Range(0, d->Length());
}

void EditorModel::SetWholeText(std::string_view s) {
    const Offset length = d->Length();
    if (static_cast<Offset>(s.size()) == length) {
        const auto gap = static_cast<Offset>(d->text.gapStart());
        const std::string_view before(d->text.front(), static_cast<std::size_t>(gap));
        const std::string_view after(d->text.back(), d->text.backSize());
        if (s.substr(0, before.size()) == before && s.substr(before.size()) == after)
            return;
    }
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
    return d->Range(SelectionStart(), SelectionStart() + SelectionLength());
}

void EditorModel::SetSelection(Offset start, Offset length) {
    SetAnchorAndCaret(start, start + length, true);
}

void EditorModel::SelectWholeText() {
    SetAnchorAndCaret(0, d->Length(), false);
}

void EditorModel::SetAnchorAndCaret(Offset anchor, Offset caret, bool scrollCaret) {
    auto clamp = [this](Offset p) { return CharStartAt(std::clamp<Offset>(p, 0, d->Length())); };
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
    return d->PieceOf(std::clamp<Offset>(p, 0, d->Length()));
}

Offset EditorModel::LineStartOffset(LineIndex i) const {
    if (i < 0 || i >= d->Pieces())
        return -1;
    return d->Start(i);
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
    d->clipboard->SetText(SelectedText());
    DeleteSelection();
}

void EditorModel::CopySelection() {
    d->clipboard->SetText(SelectedText());
}

void EditorModel::PasteClipboard() {
    if (d->readOnly)
        return;
    // An empty text still replaces the selection: it is deleted.
    const std::optional<std::string> s = d->clipboard->Text();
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
    return d->Length();
}
bool EditorModel::IsBlank() const {
    return text::IsBlank(std::string_view(d->text.front(), d->text.gapStart())) &&
           text::IsBlank(std::string_view(d->text.back(), d->text.backSize()));
}
LineIndex EditorModel::PieceCount() const {
    return d->Pieces();
}
Offset EditorModel::PieceLength(LineIndex i) const {
    if (i < 0 || i >= d->Pieces())
        return 0;
    return d->End(i) - d->Start(i);
}
std::int64_t EditorModel::PieceUtf16Length(LineIndex i) const {
    if (i < 0 || i >= d->Pieces())
        return 0;
    return d->Utf16Of(i);
}
std::int64_t EditorModel::MaxPieceUtf16Length() const {
    if (d->maxUtf16.Stale())
        d->RecomputeMax();
    return d->maxUtf16.Value();
}
Offset EditorModel::MaxPieceLength() const {
    if (d->maxBytes.Stale())
        d->RecomputeMax();
    return d->maxBytes.Value();
}
std::string EditorModel::TextRange(Offset start, Offset end) const {
    start = std::clamp<Offset>(start, 0, d->Length());
    end = std::clamp<Offset>(end, 0, d->Length());
    return d->Range(start, end);
}

Offset EditorModel::CharStartAt(Offset p) const {
    p = std::clamp<Offset>(p, 0, d->Length());
    const Offset lineStart = d->Start(d->PieceOf(p));
    // A character ends at every byte that cannot lead, so the walk starts after the last one.
    Offset i = p;
    while (i > lineStart && IsLead(d->At(i - 1)))
        --i;
    while (i < p) {
        const bool pair =
            i + 1 < d->Length() && codepage::IsTrailByte(static_cast<unsigned char>(d->At(i + 1)));
        if (pair && i + 1 == p)
            return i;
        i += pair ? 2 : 1;
    }
    return p;
}

std::int64_t EditorModel::Utf16Length() const {
    return d->utf16Length;
}

std::int64_t EditorModel::Utf16Offset(Offset p) const {
    p = CharStartAt(p);
    const LineIndex i = d->PieceOf(p);
    // A position on the LF of a line break counts the CR before it.
    const Offset end = d->End(i);
    return d->Utf16Start(i) + (p > end ? d->Utf16Of(i) + (p - end) : d->Utf16Into(i, p));
}

Offset EditorModel::OffsetOfUtf16(std::int64_t index) const {
    index = std::clamp<std::int64_t>(index, 0, d->utf16Length);
    LineIndex lo = 0, hi = d->Pieces() - 1;
    while (lo < hi) {
        const LineIndex mid = lo + (hi - lo + 1) / 2;
        if (d->Utf16Start(mid) <= index)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::int64_t units = index - d->Utf16Start(lo);
    const Offset end = d->End(lo);
    if (units > d->Utf16Of(lo)) // on the line break
        return end + (units - d->Utf16Of(lo));
    Offset p = d->Start(lo);
    for (; units > 0 && p < end; --units) {
        const bool pair = IsLead(d->At(p)) && p + 1 < end &&
                          codepage::IsTrailByte(static_cast<unsigned char>(d->At(p + 1)));
        p += pair ? 2 : 1;
    }
    return p;
}

void EditorModel::AppendText(std::string_view s) {
    const Offset end = d->Length();
    d->Edit(OnChange, end, end, s, UndoKind::Empty);
}

void EditorModel::Check() const {
    auto fail = [](const char* what) { throw std::logic_error(what); };
    const Offset length = d->Length();
    if (d->Pieces() < 1 || d->Start(0) != 0)
        fail("first piece must start at 0");
    std::int64_t maxUtf16 = 0, maxBytes = 0;
    for (LineIndex i = 0; i < d->Pieces(); ++i) {
        const Offset start = d->Start(i), end = d->End(i);
        if (start > end || end > length)
            fail("piece bounds out of order");
        if (i + 1 < d->Pieces() && (d->At(end) != CR || d->At(end + 1) != LF))
            fail("piece not ended by CR LF");
        const std::string bytes = d->Range(start, end);
        if (bytes.find("\r\n") != std::string::npos)
            fail("CR LF inside a piece");
        const auto utf16 = static_cast<std::int64_t>(codepage::Utf16Length(bytes));
        if (utf16 != d->Utf16Of(i))
            fail("cached UTF-16 length is wrong");
        if (i == 0 && d->Utf16Start(0) != 0)
            fail("first piece must start at UTF-16 unit 0");
        maxUtf16 = std::max(maxUtf16, utf16);
        maxBytes = std::max<std::int64_t>(maxBytes, end - start);
    }
    if (MaxPieceUtf16Length() != maxUtf16 || MaxPieceLength() != maxBytes)
        fail("longest piece is wrong");
    if (d->anchor < 0 || d->anchor > length || d->caret < 0 || d->caret > length)
        fail("selection outside the text");
}
