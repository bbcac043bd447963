/*
 * Exercises EditorModel, a byte text cut into pieces at CR LF, through its reads, edits,
 * selection, clipboard, undo history, code page and listener notices. Most tests set a text, run
 * operations, then compare WholeText, LineCount and the selection, and finish with Check, which
 * throws when the model's own bookkeeping disagrees with its text. Recorder listeners count the
 * notices a model sends. EditTransaction and BeginEdit/EndEdit hold those notices back until the
 * outermost edit ends and then send one covering the whole changed range. A seeded random run
 * compares the model step by step with ModelReference in every code page.
 */
#include "EditorModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

#include "../support/ModelReference.h"
#include "EveryCodePage.h"

namespace {

// Keeps every TextChange and counts selection and edit-end notices. A model is told of it by
// pointer, so each test removes it again or lets it outlive the model, whose end sets destroyed.
struct Recorder : EditorListener {
    std::vector<TextChange> changes;
    int selections = 0;
    int editsEnded = 0;
    void TextChanged(const TextChange& c) override { changes.push_back(c); }
    void SelectionChanged(bool) override { ++selections; }
    void EditEnded() override { ++editsEnded; }
    void ModelDestroyed() override { destroyed = true; }
    bool destroyed = false;
};

// Only CR LF cuts pieces, and a final CR LF starts no counted line: "a\r\r\nb" is two lines, "a\r"
// and "b", while a lone CR or LF stays inside its line. The empty text has zero lines.
TEST(EditorModel, LineCountFollowsThePieceRule) {
    struct Case {
        std::string text;
        LineIndex lines;
    } cases[] = {{"", 0},     {"abc", 1},     {"abc\r\n", 1},  {"abc\r\n\r\n", 2},
                 {"\r\n", 1}, {"a\rb\nc", 1}, {"a\r\r\nb", 2}, {"\r\n\r\n\r\n", 3}};
    for (const auto& c : cases) {
        EditorModel m;
        m.SetWholeText(c.text);
        EXPECT_EQ(m.LineCount(), c.lines) << c.text;
        m.Check();
    }
}

// Index 1 of "abc\r\n" is the empty piece after the final break, so it also reads as empty, like
// the out-of-range 5 and -1.
TEST(EditorModel, LineAtGivesEmptyTextOutsideThePieces) {
    EditorModel m;
    m.SetWholeText("abc\r\n");
    EXPECT_EQ(m.LineAt(0), "abc");
    EXPECT_EQ(m.LineAt(1), "");
    m.SetWholeText("a\r\nb");
    EXPECT_EQ(m.LineAt(5), "");
    EXPECT_EQ(m.LineAt(-1), "");
    m.SetWholeText("a\rx\ny\r\nz");
    EXPECT_EQ(m.LineAt(0), "a\rx\ny");
}

// A line appended after text without a final break is preceded by CR LF; one appended to empty
// text or after a final CR LF gets a CR LF after it instead, e.g. "abc\r\n" plus "x" gives
// "abc\r\nx\r\n". The caret always ends at the end of the text.
TEST(EditorModel, AppendLine) {
    struct Case {
        std::string before, appended, after;
        LineIndex lines;
    } cases[] = {
        {"", "x", "x\r\n", 1},
        {"abc", "x", "abc\r\nx", 2},
        {"abc", "", "abc\r\n", 1},
        {"abc\r\n", "x", "abc\r\nx\r\n", 2},
    };
    for (const auto& c : cases) {
        EditorModel m;
        m.SetWholeText(c.before);
        m.AppendLine(c.appended);
        EXPECT_EQ(m.WholeText(), c.after);
        EXPECT_EQ(m.LineCount(), c.lines);
        EXPECT_EQ(m.SelectionStart(), m.TextLength());
        m.Check();
    }
}

// The caret lands just after the replacement, at offset 1 here, and an index with no piece leaves
// the text alone.
TEST(EditorModel, ReplaceLine) {
    EditorModel m;
    m.SetWholeText("abc\r\ndef");
    m.ReplaceLine(0, "X");
    EXPECT_EQ(m.WholeText(), "X\r\ndef");
    EXPECT_EQ(m.SelectionStart(), 1);
    EXPECT_EQ(m.SelectionLength(), 0);
    m.ReplaceLine(7, "Y");
    EXPECT_EQ(m.WholeText(), "X\r\ndef");
    // The empty piece after a final line break is a piece here.
    m.SetWholeText("a\r\n");
    m.ReplaceLine(1, "b");
    EXPECT_EQ(m.WholeText(), "a\r\nb");
    // A replacement holding CR LF makes several lines.
    m.ReplaceLine(0, "1\r\n2");
    EXPECT_EQ(m.LineCount(), 3);
    EXPECT_EQ(m.LineAt(2), "b");
    m.Check();
}

// Deleting the "b" of "a\rb\r\nc" lets the second CR pair with the LF, so piece 0 becomes "a\r".
// Each step then checks that the pieces are re-cut where a break appears or disappears.
TEST(EditorModel, EditsThatMakeOrBreakLineBreaksRecutThePieces) {
    EditorModel m;
    m.SetWholeText("a\rb\r\nc");
    EXPECT_EQ(m.LineCount(), 2);
    m.SetSelection(2, 1); // the "b"
    m.DeleteSelection();
    EXPECT_EQ(m.WholeText(), "a\r\r\nc");
    EXPECT_EQ(m.LineAt(0), "a\r");
    m.Check();
    m.SetSelection(2, 0); // an LF after the first CR makes a new line break
    m.TypeText("\n");
    EXPECT_EQ(m.WholeText(), "a\r\n\r\nc");
    EXPECT_EQ(m.LineCount(), 3);
    m.Check();
    m.SetSelection(1, 2); // a line break replaced by its CR alone joins the lines
    m.ReplaceSelectedText("\r", false);
    EXPECT_EQ(m.WholeText(), "a\r\r\nc");
    EXPECT_EQ(m.LineCount(), 2);
    m.Check();
}

// The first SetWholeText counts as one change event. Setting the text it already holds raises no
// event and keeps the undo entry, while a different text drops the history and puts the caret at
// 0.
TEST(EditorModel, SetWholeTextWithTheSameTextDoesNothing) {
    EditorModel m;
    int events = 0;
    m.OnChange = [&] { ++events; };
    m.SetWholeText("abc");
    EXPECT_EQ(events, 1);
    m.SelectWholeText();
    m.ReplaceSelectedText("xyz", true);
    EXPECT_EQ(events, 2);
    m.SetWholeText("xyz");
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(m.CanUndo());
    m.SetWholeText("other");
    EXPECT_FALSE(m.CanUndo());
    EXPECT_EQ(m.SelectionStart(), 0);
}

// Reading in place clamps as reading a copy does, an end before the start giving nothing, and
// leaves the text and the history alone.
TEST(EditorModel, TextInPlaceReadsWhatTextRangeReads) {
    const struct {
        Offset start, end;
        std::string_view expected;
    } cases[] = {{0, 8, "ab\r\ncd\r\n"}, {2, 5, "\r\nc"}, {-3, 1, "a"},
                 {6, 99, "\r\n"},        {5, 3, ""},      {8, 8, ""}};
    // A fresh model each time, so the closing undo proves the typed CR LF is still the last
    // history entry after both reads.
    for (const auto& c : cases) {
        EditorModel m;
        m.SetWholeText("ab\r\ncd");
        m.SetSelection(6, 0);
        m.TypeText("\r\n");
        m.SetSelection(3, 0); // the gap stands inside the text
        EXPECT_EQ(m.TextInPlace(c.start, c.end), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(m.TextRange(c.start, c.end), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(m.WholeTextInPlace(), "ab\r\ncd\r\n");
        EXPECT_NO_THROW(m.Check());
        m.UndoLastChange();
        EXPECT_EQ(m.WholeText(), "ab\r\ncd");
    }
}

// A second undo redoes, so undo toggles between the last two states. After ReplaceLine, or
// ReplaceSelectedText with false, undo does nothing and the text stays as edited.
TEST(EditorModel, UndoTogglesAndIsEmptiedByLineOperations) {
    EditorModel m;
    m.SetWholeText("old");
    m.SelectWholeText();
    m.ReplaceSelectedText("new", true);
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "old");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "new");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "old");

    m.ReplaceLine(0, "line");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "line");

    m.SelectWholeText();
    m.ReplaceSelectedText("x", false);
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "x");
}

// Reads, selection moves and copying raise no change event, and neither does ClearText, although
// it empties the text. AppendLine and ReplaceLine each raise one.
TEST(EditorModel, ChangeEventsAndUndoOfEveryOperation) {
    EditorModel m;
    int events = 0;
    m.OnChange = [&] { ++events; };
    m.SetWholeText("ab\r\ncd");
    events = 0;
    m.LineCount();
    m.LineAt(0);
    m.WholeText();
    m.SetSelection(0, 2);
    m.SelectedText();
    m.SelectWholeText();
    m.CaretPosition();
    m.CopySelection();
    EXPECT_EQ(events, 0);
    m.ClearText();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(m.WholeText(), "");
    m.AppendLine("x");
    EXPECT_EQ(events, 1);
    m.ReplaceLine(0, "y");
    EXPECT_EQ(events, 2);
}

// TypeText calls at a caret that has not moved join into one undo entry. After the caret moves,
// "1" and "2" are separate entries, so one undo takes back only "2" and leaves "1axyzb".
TEST(EditorModel, TypingRunIsOneUndoStep) {
    EditorModel m;
    m.SetWholeText("ab");
    m.SetSelection(1, 0);
    m.TypeText("x");
    m.TypeText("y");
    m.TypeText("z");
    EXPECT_EQ(m.WholeText(), "axyzb");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "ab");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "axyzb");
    // Moving the caret ends the run.
    m.SetSelection(0, 0);
    m.TypeText("1");
    m.SetSelection(m.TextLength(), 0);
    m.TypeText("2");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "1axyzb");
}

// The model uses the clipboard it is given. An empty selection makes cut leave the clipboard alone
// but makes copy empty it. Read-only blocks deleting, pasting and typing but not SetWholeText.
TEST(EditorModel, ClipboardOperations) {
    MemoryClipboard clip;
    EditorModel m(&clip);
    m.SetWholeText("hello");
    clip.SetText("keep", CodePage::Gbk);
    m.SetSelection(0, 0);
    m.CutSelection(); // nothing selected: clipboard untouched
    EXPECT_EQ(clip.Text(CodePage::Gbk), "keep");
    m.CopySelection(); // nothing selected: clipboard emptied
    EXPECT_EQ(clip.Text(CodePage::Gbk), "");
    m.SetSelection(1, 3);
    m.CutSelection();
    EXPECT_EQ(clip.Text(CodePage::Gbk), "ell");
    EXPECT_EQ(m.WholeText(), "ho");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "hello");
    m.SetSelection(0, 5);
    clip.SetText("P", CodePage::Gbk);
    m.PasteClipboard();
    EXPECT_EQ(m.WholeText(), "P");
    m.SetReadOnly(true);
    m.SelectWholeText();
    m.DeleteSelection();
    m.PasteClipboard();
    m.TypeText("t");
    EXPECT_EQ(m.WholeText(), "P");
    m.SetWholeText("set"); // still works while read-only
    EXPECT_EQ(m.WholeText(), "set");
}

// An empty text is a text: pasted, it deletes the selection; only no text at all inserts nothing.
TEST(EditorModel, PasteOfAnEmptyTextDeletesTheSelection) {
    MemoryClipboard clip;
    EditorModel m(&clip);
    m.SetWholeText("hello");
    m.SelectWholeText();
    m.PasteClipboard(); // the clipboard holds no text yet
    EXPECT_EQ(m.WholeText(), "hello");
    m.SetSelection(0, 0);
    m.CopySelection();
    // The copy of an empty selection stores an empty text, which is not the same as no text, so
    // the paste below replaces "ell".
    EXPECT_EQ(clip.Text(CodePage::Gbk), std::optional<std::string>(""));
    m.SetSelection(1, 3);
    m.PasteClipboard();
    EXPECT_EQ(m.WholeText(), "ho");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "hello");
    m.SelectWholeText(); // select all + paste empties the document
    m.PasteClipboard();
    EXPECT_EQ(m.WholeText(), "");
}

// Both bytes of a CR LF belong to the line before it. An offset past the end gives piece 2, the
// empty piece after the final break, which starts at 10, the text length. Piece 3 does not exist,
// so its start is -1.
TEST(EditorModel, OffsetsAndCaretPosition) {
    EditorModel m;
    m.SetWholeText("ab\r\ncdef\r\n");
    EXPECT_EQ(m.LineFromOffset(2), 0); // on the CR
    EXPECT_EQ(m.LineFromOffset(3), 0); // on the LF
    EXPECT_EQ(m.LineFromOffset(4), 1);
    EXPECT_EQ(m.LineFromOffset(99), 2);
    EXPECT_EQ(m.LineStartOffset(1), 4);
    EXPECT_EQ(m.LineStartOffset(2), 10);
    EXPECT_EQ(m.LineStartOffset(3), -1);
    m.SetSelection(4 + 3, 0);
    EXPECT_EQ(m.CaretPosition().column, 3);
    EXPECT_EQ(m.CaretPosition().row, 1);
    // The line after the break is one two-byte character and "a", so offset 6 is the end of the
    // text and its caret column is 2 + 1 = 3 bytes.
    m.SetWholeText("x\r\n\xD6\xD0"
                   "a");
    m.SetSelection(6, 0);
    EXPECT_EQ(m.CaretPosition().column, 3);
    EXPECT_EQ(m.CaretPosition().row, 1);
    // A selection running past the end is clipped to the 6 bytes of the text.
    m.SetSelection(0, 99);
    EXPECT_EQ(m.SelectionLength(), 6);
}

TEST(EditorModel, SelectionEndInsideADoubleByteCharacterMovesToItsStart) {
    EditorModel m;
    m.SetWholeText("a\xD6\xD0"
                   "b");
    // Offset 2 falls between the two bytes of the character at 1, so the caret moves back to 1. In
    // the same way a selection end at 2 becomes 1, giving length 1.
    m.SetSelection(2, 0);
    EXPECT_EQ(m.SelectionStart(), 1);
    m.SetSelection(0, 2);
    EXPECT_EQ(m.SelectionLength(), 1);
    // The second byte of a pair may look like a lead byte itself.
    m.SetWholeText("\xB0\xB0\xB0\xB0");
    m.SetSelection(3, 0);
    EXPECT_EQ(m.SelectionStart(), 2);
}

TEST(EditorModel, CachedLengthsCountUtf16) {
    EditorModel m;
    // Piece 1 holds two double-byte characters and "xy": 6 bytes but 4 UTF-16 units. Piece 2, "
    // ab  ", is 6 of both.
    m.SetWholeText("ab\r\n\xD6\xD0\xCE\xC4xy\r\n  ab  ");
    EXPECT_EQ(m.PieceUtf16Length(1), 4);
    EXPECT_EQ(m.MaxPieceUtf16Length(), 6);
    // Emptying piece 2 leaves piece 1 the longest: 4 units, but 6 in the byte maximum.
    m.ReplaceLine(2, "");
    EXPECT_EQ(m.MaxPieceUtf16Length(), 4);
    EXPECT_EQ(m.MaxPieceLength(), 6);
    m.Check();
}

TEST(EditorModel, ListenersHearWhichPiecesChanged) {
    Recorder rec; // outlives the model, which tells it of its end
    EditorModel m;
    m.AddListener(&rec);
    m.SetWholeText("a\r\nb\r\nc");
    rec.changes.clear();
    // Replacing the middle of three pieces with two lines gives one notice: from piece 1, one
    // piece removed and two inserted.
    m.ReplaceLine(1, "x\r\ny");
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].firstPiece, 1);
    EXPECT_EQ(rec.changes[0].piecesRemoved, 1);
    EXPECT_EQ(rec.changes[0].piecesInserted, 2);
    m.RemoveListener(&rec);
}

// ---- Edit transactions ---------------------------------------------------------------------

void ExpectChange(const TextChange& c, TextChange expected) {
    // The case tables give these fields in the order firstPiece, piecesRemoved, piecesInserted,
    // reset, at, removedBytes, insertedBytes: for "one line", piece 1 is replaced by 1 piece at
    // byte 3, 1 byte out and 2 in.
    EXPECT_EQ(c.reset, expected.reset);
    EXPECT_EQ(c.firstPiece, expected.firstPiece);
    EXPECT_EQ(c.piecesRemoved, expected.piecesRemoved);
    EXPECT_EQ(c.piecesInserted, expected.piecesInserted);
    EXPECT_EQ(c.at, expected.at);
    EXPECT_EQ(c.removedBytes, expected.removedBytes);
    EXPECT_EQ(c.insertedBytes, expected.insertedBytes);
}

struct TransactionCase {
    const char* name;
    std::function<void(EditorModel&)> edits; // on "a\r\nb\r\nc\r\nd"
    std::string after;
    TextChange change; // the one notice, from the text before to the text after
};

// Whatever the edits inside, the one notice replaces the text before by the text after.
TEST(EditTransaction, OneNoticeCarriesTheWholeChangedRange) {
    const TransactionCase cases[] = {
        {"one line",
         [](EditorModel& m) { m.ReplaceLine(1, "xy"); },
         "a\r\nxy\r\nc\r\nd",
         {1, 1, 1, false, 3, 1, 2}},
        {"lines far apart, in either order",
         [](EditorModel& m) {
             // The notice spans from piece 0 to piece 3 with the untouched pieces between: all 10
             // bytes out and 10 in, at 0.
             m.ReplaceLine(3, "D");
             m.ReplaceLine(0, "A");
         },
         "A\r\nb\r\nc\r\nD",
         {0, 4, 4, false, 0, 10, 10}},
        {"a line split, then its parts replaced",
         [](EditorModel& m) {
             // The final text keeps the original "c" after a new one, so only piece 1 is replaced,
             // by two pieces: 1 byte "b" out and 4 bytes "B\r\nc" in.
             m.ReplaceLine(1, "b1\r\nb2");
             m.ReplaceLine(2, "c");
             m.ReplaceLine(1, "B");
         },
         "a\r\nB\r\nc\r\nc\r\nd",
         {1, 1, 2, false, 3, 1, 4}},
        {"two lines joined",
         [](EditorModel& m) {
             // Removes the CR LF after "b": the bytes change only at 4 (2 out, 0 in), but pieces 1
             // and 2 merge into one.
             m.SetSelection(4, 2);
             m.DeleteSelection();
         },
         "a\r\nbc\r\nd",
         {1, 2, 1, false, 4, 2, 0}},
        {"a shrinking edit inside a growing one",
         [](EditorModel& m) {
             // Offset 7 starts the second "c" of "cccc", so the text ends as it began, yet the
             // notice still reports piece 2 rewritten, 1 byte for 1.
             m.ReplaceLine(2, "cccc");
             m.SetSelection(7, 3);
             m.DeleteSelection();
         },
         "a\r\nb\r\nc\r\nd",
         {2, 1, 1, false, 6, 1, 1}},
        {"appended at the end",
         [](EditorModel& m) { m.AppendLine("e"); },
         "a\r\nb\r\nc\r\nd\r\ne",
         {3, 1, 2, false, 10, 0, 3}},
        {"a reset stays a reset",
         [](EditorModel& m) {
             // Once SetWholeText runs inside, the notice is a reset: the 10 bytes before give way
             // to the 6 of "new\r\nz", with no piece counts.
             m.ReplaceLine(0, "x");
             m.SetWholeText("new");
             m.AppendLine("z");
         },
         "new\r\nz",
         {0, 0, 0, true, 0, 10, 6}},
    };
    // Two nested transactions per case. Until both scopes close, no text or selection notice is
    // sent and Editing stays true. Afterwards there is exactly one of each and one edit end.
    for (const TransactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel m;
        m.SetWholeText("a\r\nb\r\nc\r\nd");
        Recorder rec;
        m.AddListener(&rec);
        {
            EditTransaction outer(m);
            EditTransaction inner(m);
            c.edits(m);
            EXPECT_TRUE(m.Editing());
            EXPECT_TRUE(rec.changes.empty());
            EXPECT_EQ(rec.selections, 0);
        }
        EXPECT_FALSE(m.Editing());
        EXPECT_EQ(m.WholeText(), c.after);
        ASSERT_EQ(rec.changes.size(), 1u);
        ExpectChange(rec.changes[0], c.change);
        EXPECT_EQ(rec.selections, 1);
        EXPECT_EQ(rec.editsEnded, 1);
        m.RemoveListener(&rec);
    }
}

// PublishChanges sends what is pending without ending the edit. Here that covers both appends as 6
// bytes inserted at 0, and the later end sends no second text notice. The extra EndEdit changes
// nothing.
TEST(EditTransaction, ListenersHearOnceWhenTheOutermostEnds) {
    Recorder rec; // outlives the model, which tells it of its end
    EditorModel m;
    m.AddListener(&rec);
    int events = 0;
    m.OnChange = [&] { ++events; };
    m.BeginEdit();
    m.AppendLine("a");
    m.BeginEdit(UndoRule::NotUndoable); // nested: its rule does not count
    m.AppendLine("b");
    m.EndEdit();
    EXPECT_TRUE(rec.changes.empty());
    EXPECT_EQ(events, 2); // the change event is raised by each operation, as it is outside
    m.PublishChanges();   // what a view asks for before it paints
    ASSERT_EQ(rec.changes.size(), 1u);
    ExpectChange(rec.changes[0], {0, 1, 3, false, 0, 0, 6});
    m.SetSelection(0, 1);
    m.SetSelection(1, 1);
    m.EndEdit();
    m.EndEdit(); // an end too many changes nothing
    EXPECT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.selections, 2);
    EXPECT_EQ(rec.editsEnded, 1);
}

// Each rule on the same edits: a line replaced (not undoable), then text inserted (undoable).
TEST(EditTransaction, TheOutermostRuleDecidesTheUndoHistory) {
    struct Case {
        UndoRule outer;
        UndoRule inner;
        bool canUndo;
        std::string afterOneUndo;
    } cases[] = {
        {UndoRule::PerOperation, UndoRule::PerOperation, true, "ONE\r\ntwo"},
        {UndoRule::OneStep, UndoRule::NotUndoable, true, "one\r\ntwo"},
        {UndoRule::NotUndoable, UndoRule::OneStep, false, "ONE\r\ntwo!"},
    };
    // ReplaceLine alone empties the history. Under PerOperation, one undo removes just the "!".
    // Under OneStep, the whole scope is one entry back to "one\r\ntwo". Under NotUndoable, nothing
    // can be undone, whatever the inner rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outer));
        EditorModel m;
        m.SetWholeText("one\r\ntwo");
        {
            EditTransaction outer(m, c.outer);
            m.ReplaceLine(0, "ONE");
            EditTransaction inner(m, c.inner);
            m.SetSelection(m.TextLength(), 0);
            m.ReplaceSelectedText("!", true);
        }
        EXPECT_EQ(m.CanUndo(), c.canUndo);
        m.UndoLastChange();
        EXPECT_EQ(m.WholeText(), c.afterOneUndo);
        m.UndoLastChange(); // and back again
        EXPECT_EQ(m.WholeText(), c.canUndo ? "ONE\r\ntwo!" : c.afterOneUndo);
    }
}

// Under OneStep the line split, both typed characters and the append form one entry that undo
// toggles as a whole. Typing after the scope starts a new entry, so undoing it leaves the
// transaction's result.
TEST(EditTransaction, OneStepTakesBackEditsAllOverTheText) {
    EditorModel m;
    m.SetWholeText("a\r\nb\r\nc");
    const std::string before = m.WholeText();
    {
        EditTransaction edit(m, UndoRule::OneStep);
        m.ReplaceLine(1, "B\r\nB");
        m.SetSelection(0, 0);
        m.TypeText("<");
        m.TypeText("<");
        m.AppendLine(">");
    }
    const std::string after = m.WholeText();
    EXPECT_EQ(after, "<<a\r\nB\r\nB\r\nc\r\n>");
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), before);
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), after);
    m.SetSelection(m.TextLength(), 0);
    m.TypeText("t"); // typing afterwards is an entry of its own
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), after);
}

// A OneStep scope that only selects adds no entry, so undo still takes back the typed "ab". A
// NotUndoable scope whose SetWholeText sets the same text does not clear the history, so the next
// undo restores "ab".
TEST(EditTransaction, ATransactionThatChangesNothingKeepsTheHistory) {
    EditorModel m;
    m.TypeText("ab");
    {
        EditTransaction edit(m, UndoRule::OneStep);
        m.SelectWholeText();
    }
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "");
    {
        EditTransaction edit(m, UndoRule::NotUndoable);
        m.SetWholeText(""); // the same text: no change
    }
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "ab");
}

// Leaving the scope by an exception still ends the transaction: both replaced lines stay, one
// notice reports 4 bytes out and 4 in from piece 0, and one undo restores the text.
TEST(EditTransaction, AnExceptionEndsTheScopeLikeAnyOtherWay) {
    EditorModel m;
    m.SetWholeText("a\r\nb");
    Recorder rec;
    m.AddListener(&rec);
    EXPECT_THROW(
        {
            EditTransaction edit(m, UndoRule::OneStep);
            m.ReplaceLine(0, "x");
            m.ReplaceLine(1, "y");
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_FALSE(m.Editing());
    ASSERT_EQ(rec.changes.size(), 1u);
    ExpectChange(rec.changes[0], {0, 2, 2, false, 0, 4, 4});
    m.UndoLastChange();
    EXPECT_EQ(m.WholeText(), "a\r\nb");
    m.RemoveListener(&rec);
}

// A listener may run commands while it is told, as the window's handlers do: every listener
// hears each change after the one before, and one added meanwhile only what comes after.
TEST(EditTransaction, ListenersMayEditWhileTheyAreTold) {
    // On its first notice only, disarmed by std::exchange so its own append does not repeat, this
    // listener adds a late listener and appends "more" from inside the notice.
    struct Editing : Recorder {
        EditorModel* model = nullptr;
        bool armed = false;
        Recorder late;
        void TextChanged(const TextChange& c) override {
            Recorder::TextChanged(c);
            if (std::exchange(armed, false)) {
                model->AddListener(&late);
                model->AppendLine("more");
            }
        }
    } rec;
    EditorModel m;
    rec.model = &m;
    Recorder after; // told after the one that edits
    m.AddListener(&rec);
    m.AddListener(&after);
    // Run once outside an edit and once inside BeginEdit/EndEdit, so both delivery paths must
    // order the nested change after the first. That first change is "a\r\n" at 0; "more" follows
    // at 3, and the late listener hears only that one.
    for (const bool inEdit : {false, true}) {
        SCOPED_TRACE(inEdit);
        m.ClearText();
        rec.changes.clear();
        after.changes.clear();
        rec.late.changes.clear();
        rec.armed = true;
        if (inEdit)
            m.BeginEdit();
        m.AppendLine("a");
        if (inEdit)
            m.EndEdit();
        EXPECT_EQ(m.WholeText(), "a\r\nmore\r\n");
        for (const Recorder* r : std::initializer_list<const Recorder*>{&rec, &after}) {
            ASSERT_EQ(r->changes.size(), 2u);
            EXPECT_EQ(r->changes[0].at, 0);
            EXPECT_EQ(r->changes[1].at, 3);
        }
        ASSERT_EQ(rec.late.changes.size(), 1u);
        EXPECT_EQ(rec.late.changes[0].at, 3);
        m.RemoveListener(&rec.late);
        m.Check();
    }
    m.RemoveListener(&after);
    m.RemoveListener(&rec);
}

TEST(EditTransaction, AListenerRemovedWhileTheyAreToldHearsNothingMore) {
    // This listener removes the second one during the first notice. From then on the second hears
    // nothing, not even the selection notice of the same change.
    struct Removing : Recorder {
        EditorModel* model = nullptr;
        Recorder* other = nullptr;
        void TextChanged(const TextChange& c) override {
            Recorder::TextChanged(c);
            model->RemoveListener(other);
        }
    } first;
    Recorder second;
    EditorModel m;
    first.model = &m;
    first.other = &second;
    m.AddListener(&first);
    m.AddListener(&second);
    m.AppendLine("a");
    m.AppendLine("b");
    EXPECT_EQ(first.changes.size(), 2u);
    EXPECT_TRUE(second.changes.empty());
    EXPECT_EQ(second.selections, 0);
    m.RemoveListener(&first);
}

// The model tells its listeners of its end, so a listener that outlives it knows the model is
// gone.
TEST(EditorModel, ListenersHearOfItsDestruction) {
    Recorder rec;
    {
        EditorModel m;
        m.AddListener(&rec);
    }
    EXPECT_TRUE(rec.destroyed);
}

TEST(EditorModel, TheCodePageIsTheDocumentsUntilItIsCleared) {
    EditorModel m;
    EXPECT_EQ(m.DocumentCodePage(), CodePage::Gbk);
    // Under GBK these six bytes make three characters. Switched to UTF-8, they are two characters
    // of two units each, and the caret at 4, inside the second character's bytes 3-5, moves to 3.
    m.SetWholeText("中文"); // six bytes: three GBK characters, two UTF-8 ones
    m.SetSelection(4, 0);
    Recorder rec;
    m.AddListener(&rec);
    m.SetDocumentCodePage(CodePage::Utf8);
    EXPECT_EQ(m.MaxPieceUtf16Length(), 2);
    EXPECT_EQ(m.Caret(), 3); // off the inside of 文
    // Changing the code page sends a reset notice, since every piece's length in units may change.
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_TRUE(rec.changes[0].reset);
    // Setting text and replacing lines keep the code page. Only ClearText returns to GBK without a
    // byte order mark.
    m.SetWholeText("a");
    m.ReplaceLine(0, "b");
    EXPECT_EQ(m.DocumentCodePage(), CodePage::Utf8);
    m.SetDocumentCodePage(CodePage::Utf8, true);
    EXPECT_TRUE(m.HasByteOrderMark());
    m.ClearText();
    EXPECT_EQ(m.DocumentCodePage(), CodePage::Gbk);
    EXPECT_FALSE(m.HasByteOrderMark());
    m.RemoveListener(&rec);
}

class EditorModelInEveryCodePage : public testing::TestWithParam<CodePage> {};

TEST_P(EditorModelInEveryCodePage, RandomisedAgainstAReference) {
    // A fixed seed makes every run the same sequence, so a reported step can be replayed. Step
    // returns an empty string while the model and the reference agree.
    std::mt19937 rng(12345);
    ModelReference driver(GetParam(), [&rng] { return static_cast<std::uint32_t>(rng()); });
    for (int step = 0; step < 20000; ++step)
        ASSERT_EQ(driver.Step(), "") << "step " << step;
}

// The caret's column counts the line before it as GBK holds it: 中 two bytes, € one, 𠀀 four.
TEST_P(EditorModelInEveryCodePage, CaretColumnIsTheAnsiLengthBeforeTheCaret) {
    EditorModel m;
    m.SetDocumentCodePage(GetParam());
    // The line after "x" is units 3 to 7: the first character is unit 3, € is 4, 𠀀 is 5-6, "a" is
    // 7 and the break is 8-9. Unit 5 gives column 2 + 1 = 3, and unit 7 gives 3 + 4 = 7.
    m.SetWholeText(codepage::FromUtf8(GetParam(), "x\r\n中€𠀀a\r\n"));
    struct Case {
        std::int64_t unit; // where the caret stands, in UTF-16 units of the whole text
        std::int64_t column, row;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {3, 0, 1}, {4, 2, 1},
                          {5, 3, 1}, {7, 7, 1}, {8, 8, 1}, {10, 0, 2}};
    for (const Case& c : cases) {
        // OffsetOfUtf16 turns the unit into a byte offset in the document's code page, so the same
        // expected columns hold in every code page.
        m.SetSelection(m.OffsetOfUtf16(c.unit), 0);
        EXPECT_EQ(m.CaretPosition().column, c.column) << c.unit;
        EXPECT_EQ(m.CaretPosition().row, c.row) << c.unit;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, EditorModelInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

// Each of 2000 lines gets an "X" in front. The replacement holds no break, so the count the loop
// re-reads stays 2000, and the last line must come out whole.
TEST(EditorModel, LongPassOfReplaceLineKeepsEveryLine) {
    EditorModel m;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    m.SetWholeText(text);
    for (LineIndex i = 0; i < m.LineCount(); ++i) {
        std::string line = "X";
        line += m.LineAt(i);
        m.ReplaceLine(i, line);
    }
    EXPECT_EQ(m.LineAt(1999), "Xline 1999");
    EXPECT_EQ(m.LineCount(), 2000);
    m.Check();
}

} // namespace
