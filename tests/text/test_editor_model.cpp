#include "EditorModel.h"

#include <gtest/gtest.h>

#include <random>

#include "../support/ModelReference.h"
#include "EveryCodePage.h"

namespace {

struct Recorder : EditorListener {
    std::vector<TextChange> changes;
    void TextChanged(const TextChange& c) override { changes.push_back(c); }
    void SelectionChanged(bool) override {}
    void BufferedPaintChanged(bool) override {}
    void ModelDestroyed() override { destroyed = true; }
    bool destroyed = false;
};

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
    m.SetWholeText("x\r\n\xD6\xD0"
                   "a");
    m.SetSelection(6, 0);
    EXPECT_EQ(m.CaretPosition().column, 3);
    EXPECT_EQ(m.CaretPosition().row, 1);
    m.SetSelection(0, 99);
    EXPECT_EQ(m.SelectionLength(), 6);
}

TEST(EditorModel, SelectionEndInsideADoubleByteCharacterMovesToItsStart) {
    EditorModel m;
    m.SetWholeText("a\xD6\xD0"
                   "b");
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
    m.SetWholeText("ab\r\n\xD6\xD0\xCE\xC4xy\r\n  ab  ");
    EXPECT_EQ(m.PieceUtf16Length(1), 4);
    EXPECT_EQ(m.MaxPieceUtf16Length(), 6);
    m.ReplaceLine(2, "");
    EXPECT_EQ(m.MaxPieceUtf16Length(), 4);
    EXPECT_EQ(m.MaxPieceLength(), 6);
    m.Check();
}

TEST(EditorModel, ListenersHearWhichPiecesChanged) {
    EditorModel m;
    Recorder rec;
    m.AddListener(&rec);
    m.SetWholeText("a\r\nb\r\nc");
    rec.changes.clear();
    m.ReplaceLine(1, "x\r\ny");
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].firstPiece, 1);
    EXPECT_EQ(rec.changes[0].piecesRemoved, 1);
    EXPECT_EQ(rec.changes[0].piecesInserted, 2);
    m.RemoveListener(&rec);
}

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
    m.SetWholeText("中文"); // six bytes: three GBK characters, two UTF-8 ones
    m.SetSelection(4, 0);
    Recorder rec;
    m.AddListener(&rec);
    m.SetDocumentCodePage(CodePage::Utf8);
    EXPECT_EQ(m.MaxPieceUtf16Length(), 2);
    EXPECT_EQ(m.Caret(), 3); // off the inside of 文
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_TRUE(rec.changes[0].reset);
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
    std::mt19937 rng(12345);
    ModelReference driver(GetParam(), [&rng] { return static_cast<std::uint32_t>(rng()); });
    for (int step = 0; step < 20000; ++step)
        ASSERT_EQ(driver.Step(), "") << "step " << step;
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, EditorModelInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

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
