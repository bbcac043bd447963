// The editor's accessible text on documents too big to hand to a screen reader: a window of
// lines around the caret, its offsets, and how it follows edits and the caret.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodePage.h"
#include "EditorAccessible.h"
#include "EditorView.h"
#include "QtCodePage.h"

namespace {

constexpr LineIndex kMaxLines = AccessibleTextWindow::kMaxLines;
constexpr std::int64_t kMaxUnits = AccessibleTextWindow::kMaxUnits;

// `count` numbered lines, each `width` characters or more, CR LF after every one but the last.
std::string Lines(int count, int width = 30) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(std::max<std::size_t>(line.size(), std::size_t(width)), 'x');
        text += line + (i + 1 < count ? "\r\n" : "");
    }
    return text;
}

class EditorAccessibleTest : public ::testing::Test {
protected:
    EditorModel model;
    EditorView view{model};

    void SetUp() override {
        view.resize(400, 300);
        view.show();
        view.setFocus();
        QApplication::processEvents();
    }

    QAccessibleInterface* Interface() { return QAccessible::queryAccessibleInterface(&view); }
    QAccessibleTextInterface* Text() { return Interface()->textInterface(); }
    WindowText Window() { return static_cast<EditorAccessible*>(Interface())->Window(); }

    void Load(const std::string& text, CodePage cp = CodePage::Gbk) {
        model.SetDocumentCodePage(cp);
        model.SetWholeText(text);
        view.FlushPendingUpdates();
    }
    void CaretTo(Offset at) {
        model.SetAnchorAndCaret(at, at);
        view.FlushPendingUpdates();
    }
    void CaretToLine(LineIndex line, Offset column = 0) {
        CaretTo(model.LineStartOffset(line) + column);
    }
    LineIndex CaretLine() const { return model.LineFromOffset(model.Caret()); }
    QString Decoded(Offset start, Offset end) const {
        return FromCodePageBytes(model.DocumentCodePage(), model.TextRange(start, end));
    }

    // What every window must be: the text it shows is the document's bytes between its ends,
    // the caret inside it, at most kMaxLines lines and about kMaxUnits units.
    void ExpectABoundedWindowHoldingTheCaret() {
        const WindowText window = Window();
        const QString shown = Interface()->text(QAccessible::Value);
        EXPECT_EQ(shown, Decoded(window.start, window.end));
        EXPECT_EQ(Text()->characterCount(), shown.size());
        EXPECT_EQ(Text()->text(0, -1), shown);
        EXPECT_LE(shown.size(), kMaxUnits + 2); // a line's break may go over
        EXPECT_LE(window.lastLine - window.firstLine + 1, kMaxLines);
        EXPECT_GE(model.Caret(), window.start);
        EXPECT_LE(model.Caret(), window.end);
        EXPECT_EQ(Text()->cursorPosition(),
                  model.Utf16Offset(model.Caret()) - model.Utf16Offset(window.start));
    }
    // Whole lines: it starts at a line's start and ends at one, or at the text's end.
    void ExpectWholeLines() {
        const WindowText window = Window();
        EXPECT_EQ(window.start, model.LineStartOffset(window.firstLine));
        EXPECT_EQ(window.end, window.lastLine + 1 < model.PieceCount()
                                  ? model.LineStartOffset(window.lastLine + 1)
                                  : model.TextLength());
    }
};

TEST_F(EditorAccessibleTest, WindowIsWholeLinesAroundTheCaretWithinItsBounds) {
    const struct {
        const char* name;
        std::string text;
        LineIndex caretLine;
        Offset column;
        LineIndex lines; // in the window
    } cases[] = {
        {"a small document is whole", Lines(50), 20, 3, 50},
        {"an empty document", "", 0, 0, 1},
        {"many lines: a thousand around the caret", Lines(5000), 2500, 3, kMaxLines},
        {"on the first line it starts at the text's start", Lines(5000), 0, 3, kMaxLines},
        {"on the last line it ends at the text's end", Lines(5000), 4999, 3, kMaxLines},
        {"long lines: as many as the characters allow", Lines(1000, 3000), 500, 3, 33},
        {"an empty line after the last line break", Lines(3000) + "\r\n", 3000, 0, kMaxLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        CaretToLine(c.caretLine, c.column);
        ExpectABoundedWindowHoldingTheCaret();
        ExpectWholeLines();
        const WindowText window = Window();
        EXPECT_EQ(window.lastLine - window.firstLine + 1, c.lines);
        // The caret's line is in the middle half, unless the window reaches an end.
        const LineIndex margin = c.lines / 4;
        if (window.firstLine > 0) {
            EXPECT_GE(CaretLine(), window.firstLine + margin);
        }
        if (window.lastLine + 1 < model.PieceCount()) {
            EXPECT_LE(CaretLine(), window.lastLine - margin);
        }
    }
}

// A line longer than the window is cut around the caret, never inside a character: not inside
// GBK's four-byte characters, not between the two units of a character beyond the BMP.
TEST_F(EditorAccessibleTest, AVeryLongLineIsCutAroundTheCaretAtCharacterBoundaries) {
    const struct {
        CodePage cp;
        const char* prefix; // shifts where the window's bounds fall
        const char* unit;
    } cases[] = {
        {CodePage::Gbk, "a", "𠀀中한b"}, // four bytes and two units, two bytes, four bytes
        {CodePage::Gbk, "ab", "한𠀀"},
        {CodePage::Utf8, "a", "😀é中"},
        {CodePage::Utf16Le, "ab", "😀x"},
    };
    for (const auto& c : cases) {
        for (const double where : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(std::string(codepage::Name(c.cp)) + " " + c.unit + " at " +
                         std::to_string(where));
            std::string line = codepage::FromUtf8(c.cp, c.prefix);
            const std::string unit = codepage::FromUtf8(c.cp, c.unit);
            while (line.size() < 600000)
                line += unit;
            Load("above\r\n" + line + "\r\nbelow", c.cp);
            CaretTo(model.CharStartAt(7 + Offset(double(line.size()) * where)));
            ExpectABoundedWindowHoldingTheCaret();
            const WindowText window = Window();
            EXPECT_EQ(window.firstLine, 1);
            EXPECT_EQ(window.lastLine, 1);
            const QString shown = Interface()->text(QAccessible::Value);
            // Half a window before the caret, or all the line has there.
            EXPECT_GE(shown.size(), where == 1.0 ? kMaxUnits / 2 - 1 : kMaxUnits - 1);
            EXPECT_FALSE(shown.front().isLowSurrogate());
            EXPECT_FALSE(shown.back().isHighSurrogate());
            EXPECT_FALSE(shown.contains(QChar(QChar::ReplacementCharacter)));
            const int caret = Text()->cursorPosition();
            if (where == 0.0) {
                EXPECT_EQ(window.start, model.LineStartOffset(1));
            } else if (where == 1.0) {
                EXPECT_EQ(window.end, model.LineStartOffset(1) + model.PieceLength(1));
            } else {
                EXPECT_NEAR(caret, kMaxUnits / 2, 2);
            }
            // The line asked for at the caret is the window's part of it.
            int start = -1, end = -1;
            EXPECT_EQ(Text()->textAtOffset(caret, QAccessible::LineBoundary, &start, &end), shown);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, shown.size());
        }
    }
}

// Everything a tool reads or sets counts from the window's start.
TEST_F(EditorAccessibleTest, OffsetsCountFromTheWindowStart) {
    Load(Lines(5000));
    const Offset caret = model.LineStartOffset(3000) + 5;
    model.SetAnchorAndCaret(caret + 4, caret);
    view.FlushPendingUpdates();
    const WindowText window = Window();
    ASSERT_GT(window.firstLine, 0);
    const auto indexOf = [&](Offset p) {
        return int(model.Utf16Offset(p) - model.Utf16Offset(window.start));
    };
    QAccessibleTextInterface* text = Text();
    EXPECT_EQ(text->cursorPosition(), indexOf(caret));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, indexOf(caret));
    EXPECT_EQ(end, indexOf(caret + 4));
    EXPECT_EQ(text->textAtOffset(indexOf(caret), QAccessible::LineBoundary, &start, &end),
              "line 3000 xxxxxxxxxxxxxxxxxxxx\r\n");
    EXPECT_EQ(start, indexOf(model.LineStartOffset(3000)));
    EXPECT_EQ(text->textAtOffset(indexOf(caret), QAccessible::WordBoundary, &start, &end), "3000");
    EXPECT_EQ(start, indexOf(caret));

    const QRect box = text->characterRect(indexOf(caret));
    EXPECT_EQ(view.viewport()->mapFromGlobal(box.topLeft()), view.CharacterRect(caret).topLeft());
    EXPECT_EQ(text->offsetAtPoint(box.center()), indexOf(caret));

    text->setSelection(0, indexOf(caret), indexOf(caret + 4));
    EXPECT_EQ(model.SelectedText(), "3000");
    text->setCursorPosition(indexOf(model.LineStartOffset(3001)));
    EXPECT_EQ(model.Caret(), model.LineStartOffset(3001));
    Interface()->editableTextInterface()->insertText(indexOf(caret), "#");
    EXPECT_EQ(model.LineAt(3000), "line #3000 xxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(model.LineCount(), 5000);
}

// Typing and moving in the window's middle leave it where it is, so the offsets a reader has
// stay right; leaving the middle centres it on the caret again.
TEST_F(EditorAccessibleTest, WindowStaysWhileTheCaretIsInItsMiddle) {
    Load(Lines(5000));
    CaretToLine(2500, 3);
    const auto press = [this](Qt::Key key, int times = 1, Qt::KeyboardModifiers mods = {}) {
        return [=, this] {
            for (int i = 0; i < times; ++i) {
                QTest::keyClick(&view, key, mods);
                view.FlushPendingUpdates();
            }
        };
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"typing", [this] { QTest::keyClicks(&view, "abc"); }, false},
        {"down a few lines", press(Qt::Key_Down, 20), false},
        {"a line break", press(Qt::Key_Return), false},
        {"backspace", press(Qt::Key_Backspace, 3), false},
        {"up past the start", press(Qt::Key_Up, 300), true},
        {"back down a little", press(Qt::Key_Down, 10), false},
        {"to the end", press(Qt::Key_End, 1, Qt::ControlModifier), true},
        {"typing at the end", [this] { QTest::keyClicks(&view, "end"); }, false},
        {"to the start", press(Qt::Key_Home, 1, Qt::ControlModifier), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const LineIndex first = Window().firstLine;
        step.act();
        view.FlushPendingUpdates();
        ExpectABoundedWindowHoldingTheCaret();
        ExpectWholeLines();
        EXPECT_EQ(Window().firstLine != first, step.moves) << first << " " << Window().firstLine;
    }
}

// Edits before the window, made by a command that leaves the caret on its text, keep the
// window on the same lines: the text it shows and the caret's offset in it stay.
TEST_F(EditorAccessibleTest, EditsBeforeTheWindowKeepItsOffsets) {
    const std::string longLine(300000, 'y');
    const struct {
        const char* name;
        std::string text;
        Offset caret;
        std::function<void(EditorModel&)> edit; // before the caret's window
    } cases[] = {
        {"lines added above", Lines(5000), 3000 * 32 + 3,
         [](EditorModel& m) { m.ReplaceLine(10, "a\r\nb\r\nc"); }},
        {"lines removed above", Lines(5000), 3000 * 32 + 3,
         [](EditorModel& m) {
             m.SetSelection(m.LineStartOffset(10), m.LineStartOffset(15) - m.LineStartOffset(10));
             m.DeleteSelection();
         }},
        {"a line above lengthened", Lines(5000), 3000 * 32 + 3,
         [](EditorModel& m) { m.ReplaceLine(1999, m.LineAt(1999) + "zzz"); }},
        {"two lines above joined", Lines(5000), 3000 * 32 + 3,
         [](EditorModel& m) {
             m.SetSelection(m.LineStartOffset(100) - 2, 2);
             m.DeleteSelection();
         }},
        {"a cut line: typed before the cut", "x\r\n" + longLine, 3 + 200000,
         [](EditorModel& m) {
             m.SetSelection(10, 0);
             m.TypeText("zz");
         }},
        {"a cut line: deleted before the cut", "x\r\n" + longLine, 3 + 200000,
         [](EditorModel& m) {
             m.SetSelection(10, 7);
             m.DeleteSelection();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        CaretTo(c.caret);
        const QString shown = Interface()->text(QAccessible::Value);
        const int caretIndex = Text()->cursorPosition();
        ASSERT_GT(Window().start, 0);
        const Offset fromEnd = model.TextLength() - model.Caret();
        {
            EditTransaction command(model);
            c.edit(model);
            const Offset caret = model.TextLength() - fromEnd;
            model.SetAnchorAndCaret(caret, caret);
        }
        view.FlushPendingUpdates();
        EXPECT_EQ(Interface()->text(QAccessible::Value), shown);
        EXPECT_EQ(Text()->cursorPosition(), caretIndex);
    }
}

// A window that was cut from a long line becomes whole lines again once the line is short.
TEST_F(EditorAccessibleTest, ACutLineShortenedShowsWholeLinesAgain) {
    Load("x\r\n" + std::string(300000, 'y') + "\r\nz");
    CaretTo(3 + 250000);
    ASSERT_GT(Window().start, 3);
    model.SetSelection(8, 294995);
    model.DeleteSelection();
    view.FlushPendingUpdates();
    ExpectABoundedWindowHoldingTheCaret();
    EXPECT_EQ(Interface()->text(QAccessible::Value),
              QString("x\r\n") + QString(5005, 'y') + "\r\nz");
}

} // namespace
