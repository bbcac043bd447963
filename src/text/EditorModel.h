#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextStorage.h"

// The clipboard's text, in the bytes of the editor's code page. The window layer supplies the
// system clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Nothing when the clipboard holds no text, or one the code page cannot hold (the user is
    // told why); an empty text is a text.
    virtual std::optional<std::string> Text(CodePage cp) const = 0;
    virtual void SetText(std::string_view text, CodePage cp) = 0;
};

// A clipboard of its own, for editors that have no window (and for tests): bytes as they are.
class MemoryClipboard : public Clipboard {
public:
    std::optional<std::string> Text(CodePage) const override { return text_; }
    void SetText(std::string_view text, CodePage) override { text_ = std::string(text); }

private:
    std::optional<std::string> text_;
};

// Column and row of the caret, both from 0; the column is the ANSI length of the line before
// the caret (codepage::AnsiLength).
struct CaretPos {
    std::int64_t column = 0;
    std::int64_t row = 0;
};

// What a view needs to follow an edit. Pieces are the parts of the text cut at every CR LF
// (one more than there are CR LF pairs). Pieces [firstPiece, firstPiece + piecesRemoved)
// were replaced by piecesInserted new ones; reset means the whole text was replaced. The bytes
// [at, at + removedBytes) became insertedBytes new ones; piece firstPiece starts at or before
// `at`, and its bytes before `at` are as they were.
struct TextChange {
    LineIndex firstPiece = 0;
    LineIndex piecesRemoved = 0;
    LineIndex piecesInserted = 0;
    bool reset = false;
    Offset at = 0;
    Offset removedBytes = 0;
    Offset insertedBytes = 0;
};

// Inside an edit transaction the changes and the selection are noted once, after the
// outermost transaction ends (or when a view asks for what is noted so far); outside one, each
// operation tells its own.
class EditorListener {
public:
    virtual ~EditorListener() = default;
    // Before each operation's change, at once: the bytes [start, end) are about to be replaced.
    virtual void TextChanging(Offset /*start*/, Offset /*end*/) {}
    virtual void TextChanged(const TextChange& /*change*/) {}
    // scrollCaret: an operation asked for the caret to be scrolled into view.
    virtual void SelectionChanged(bool /*scrollCaret*/) {}
    // After the notices of an outermost edit transaction.
    virtual void EditEnded() {}
    // The model is being destroyed; a listener that outlives it must not call it again.
    virtual void ModelDestroyed() {}
};

// How the changes made inside an outermost edit transaction enter the one-entry undo history.
enum class UndoRule {
    PerOperation, // each operation inside keeps its own rule (the user's editing, clipboard, undo)
    OneStep,      // everything the transaction changed is one undo entry
    NotUndoable,  // every change inside empties the history; changing nothing leaves it
};

// The editor: one byte text with CR LF line breaks, a selection and a one-entry undo history.
// Reading or replacing a line costs O(its length + log n); a pass of ReplaceLine over
// consecutive lines is linear in the size of the text.
class EditorModel {
public:
    explicit EditorModel(Clipboard* clipboard = nullptr);
    ~EditorModel();
    EditorModel(const EditorModel&) = delete;
    EditorModel& operator=(const EditorModel&) = delete;

    // Raised after every change that the editor operations mark as raising it.
    std::function<void()> OnChange;
    void AddListener(EditorListener* listener);
    void RemoveListener(EditorListener* listener);

    // The editor operations.
    LineIndex LineCount() const;
    std::string LineAt(LineIndex i) const;
    void ReplaceLine(LineIndex i, std::string_view s);
    void AppendLine(std::string_view s);
    void ClearText();
    std::string WholeText() const;
    void SetWholeText(std::string_view s);
    Offset SelectionStart() const;
    Offset SelectionLength() const;
    std::string SelectedText() const;
    void SetSelection(Offset start, Offset length);
    void SelectWholeText();
    void ReplaceSelectedText(std::string_view s, bool undoable);
    LineIndex LineFromOffset(Offset p) const;
    Offset LineStartOffset(LineIndex i) const;
    CaretPos CaretPosition() const;
    void UndoLastChange();
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void DeleteSelection();
    bool ReadOnly() const;
    void SetReadOnly(bool on);

    // Nestable; only the outermost Begin's rule counts. Listeners get one change notice per
    // outermost transaction, carrying the whole changed range. Under OneStep the operations
    // inside leave the history alone until the end; if nothing changed, it stays as it was.
    void BeginEdit(UndoRule rule = UndoRule::PerOperation);
    void EndEdit();
    bool Editing() const;
    // Tells the listeners what the open transaction has changed so far, so that a view can
    // paint in the middle of it; nothing when there is nothing to tell.
    void PublishChanges();

    // The user's own editing, recorded for undo. Typing at the caret right after the previous
    // typing extends the same undo entry, so one run of typing is one undo step.
    void TypeText(std::string_view s);
    // Selects [anchor, caret) in either direction; the caret is where the user's cursor is.
    void SetAnchorAndCaret(Offset anchor, Offset caret, bool scrollCaret = true);
    Offset Anchor() const;
    Offset Caret() const;
    bool CanUndo() const;
    void SetClipboard(Clipboard* clipboard);

    // Reading for views and measures.
    Offset TextLength() const;
    // Whether the whole text trims to nothing (every byte 0x00-0x20), without copying it.
    bool IsBlank() const;
    LineIndex PieceCount() const;
    Offset PieceLength(LineIndex i) const;            // bytes, without the line break
    std::int64_t PieceUtf16Length(LineIndex i) const; // cached, O(1)
    std::int64_t MaxPieceUtf16Length() const;         // longest piece in UTF-16 code units
    Offset MaxPieceLength() const;                    // longest piece in bytes
    std::string TextRange(Offset start, Offset end) const;
    // The same bytes where they stand, without copying them; valid until the next change or
    // IdleStep. Not const: the text's gap moves out of them.
    std::string_view TextInPlace(Offset start, Offset end);
    std::string_view WholeTextInPlace();
    // Start of the character holding offset p (p itself unless it is a second byte). Commands
    // may still put an end between the CR and LF of a line break; views keep the caret off it.
    Offset CharStartAt(Offset p) const;
    // Caret steps: a multi-byte character is one step, and so is a CR LF line break. A word
    // step goes over the run of characters of one class (word characters, blanks, multi-byte
    // characters, signs) and the blanks next to it within a line, and from a line's end or
    // start on to the next or previous line.
    Offset NextCharStart(Offset p) const;
    Offset PreviousCharStart(Offset p) const;
    Offset NextWordStart(Offset p) const;
    Offset PreviousWordStart(Offset p) const;
    // The run of characters of one class under p, as [start, end): at a line's end the run
    // before it, and {p, p} in an empty line.
    std::pair<Offset, Offset> WordAround(Offset p) const;
    // Backspace and Delete: the selection, or else the character or word before or after the
    // caret, deleted as one recorded change; nothing while read-only.
    void DeleteBackward(bool word);
    void DeleteForward(bool word);

    // The whole text's length in UTF-16 code units (CR and LF one each), O(1).
    std::int64_t Utf16Length() const;
    // UTF-16 code units before the character holding offset p: O(log n + the distance to the
    // nearer end of its line).
    std::int64_t Utf16Offset(Offset p) const;
    // The offset of the character that starts at UTF-16 unit index (clamped to the text).
    Offset OffsetOfUtf16(std::int64_t index) const;
    // UTF-16 code units of the bytes between the characters holding `from` and `to`
    // (from <= to): O(to - from), whatever the lines.
    std::int64_t Utf16Between(Offset from, Offset to) const;
    // The character that starts `units` UTF-16 code units after the one holding `from`
    // (clamped to the text): O(log n + the bytes walked in the line it ends in and, from inside
    // a line, in that line).
    Offset OffsetAfterUtf16(Offset from, std::int64_t units) const;

    // The code page of the document's bytes: GBK for a new or cleared document; the loader
    // decides it for a file. Changing it leaves the bytes as they are and tells the listeners
    // that the whole text changed. A UTF-8 file's byte-order mark is no part of the text, so
    // that nothing goes in before it: the document notes it, and saving writes it first.
    CodePage DocumentCodePage() const;
    bool HasByteOrderMark() const;
    void SetDocumentCodePage(CodePage cp, bool byteOrderMark = false);

    // One bounded step of the model's upkeep, for a view's idle moments: the text's gap moves
    // towards the caret, so that after a far jump the next keystroke moves little. Returns
    // whether more steps are wanted.
    bool IdleStep();

    // The loader's appending: bytes added at the very end as they stand, a line in as many
    // parts as it likes. Empties the undo history and raises the change event.
    void AppendText(std::string_view s);

    // Throws std::logic_error when the internal structures disagree (for randomised tests).
    void Check() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Begin/EndEdit for its lifetime, whichever way the work ends.
class EditTransaction {
public:
    explicit EditTransaction(EditorModel& model, UndoRule rule = UndoRule::PerOperation)
        : model_(model) {
        model_.BeginEdit(rule);
    }
    ~EditTransaction() { model_.EndEdit(); }
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

private:
    EditorModel& model_;
};
