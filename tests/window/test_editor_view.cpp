// The editor view: keys, mouse, input method and accessibility (on big documents a window of
// lines around the caret), all checked against the model's bytes and selection.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "CodePage.h"
#include "EditorAccessible.h"
#include "EditorAnnouncements.h"
#include "EditorView.h"
#include "QtCodePage.h"
#include "ReferenceEditor.h"

namespace {

// Converts a UTF-8 literal to GBK bytes, so that texts and expected results can be written
// readably but compared byte for byte with the model. For example, "a中b" becomes four bytes, with
// the Chinese character at offsets 1 and 2.
std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

// One step of a scripted session.
struct Action {
    // Which fields count depends on the kind: key and mods for Key, text for Type, at and mods for
    // Click, and only at for DoubleClick.
    enum Kind { Key, Type, Click, DoubleClick } kind = Key;
    int key = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
    // A byte offset in the model; PointOf turns it into a point on the viewport for the clicks.
    Offset at = 0;
};

// Short names keep the table of cases readable: Key, Type, Click, Double click.
Action K(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Each helper fills all five fields in declaration order, leaving the ones its kind ignores at
    // zero or empty.
    return {Action::Key, key, mods, {}, 0};
}
Action T(const char* utf8) {
    return {Action::Type, 0, Qt::NoModifier, QString::fromUtf8(utf8), 0};
}
// The modifiers are passed on to the click, so C(4, Shift) is a shift-click that extends the
// selection.
Action C(Offset at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return {Action::Click, 0, mods, {}, at};
}
Action D(Offset at) {
    return {Action::DoubleClick, 0, Qt::NoModifier, {}, at};
}

constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

// One editing case: the text and selection before, the actions, and what they must leave.
struct Case {
    const char* name;
    std::string text;
    // Byte offsets; equal values mean no selection, and an anchor after the caret is a backward
    // selection, as in "abcd" with 3, 1.
    Offset anchor, caret;
    std::vector<Action> actions;
    std::string expected;
    Offset expectedAnchor, expectedCaret;
};

// The members are constructed in declaration order: the model gets the clipboard's address, then
// the view gets the model. They are destroyed in reverse, so the view goes first.
class EditorViewTest : public ::testing::Test {
protected:
    MemoryClipboard clipboard;
    EditorModel model{&clipboard};
    EditorView view{model};

    // Showing and focusing the view, then handling the queued events, gives the viewport its size
    // and the view the keyboard before any test measures boxes or sends keys.
    void SetUp() override {
        view.resize(400, 300);
        view.show();
        view.setFocus();
        QApplication::processEvents();
    }

    QAccessibleTextInterface* Accessible() {
        // The result is not checked for null here; the accessibility test asserts that the view
        // provides an interface.
        return QAccessible::queryAccessibleInterface(&view)->textInterface();
    }

    // The box of the character at `offset`, in viewport coordinates.
    QRect RectOf(Offset offset) { return view.CharacterRect(offset); }

    // A point inside the character at `offset` (or just right of a line's end).
    QPoint PointOf(Offset offset) {
        // One pixel right of the box's left edge and halfway down, so the point lies inside this
        // character and not on its border with the previous one. A box at (40, 0) of 8 by 16 gives
        // (41, 8).
        const QRect r = RectOf(offset);
        return r.topLeft() + QPoint(1, r.height() / 2);
    }

    void Run(const Action& a) {
        switch (a.kind) {
        case Action::Key:
            // keyClick sends both the press and the release.
            QTest::keyClick(&view, Qt::Key(a.key), a.mods);
            break;
        case Action::Type:
            // Each QChar goes as its own KeyPress with key 0 and the character as its text, with
            // no release, so the view must insert from the event's text and not from a key code.
            for (QChar c : a.text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(&view, &press);
            }
            break;
        case Action::Click:
            QTest::mouseClick(view.viewport(), Qt::LeftButton, a.mods, PointOf(a.at));
            break;
        case Action::DoubleClick:
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(a.at));
            break;
        }
        // Every action is followed by a flush, so the next action and the final check see the
        // view's layout and scroll state already updated.
        view.FlushPendingUpdates(); // as the event loop's next turn would
    }

    void ExpectState(const std::string& text, Offset anchor, Offset caret) {
        EXPECT_EQ(model.WholeText(), text);
        EXPECT_EQ(model.Anchor(), anchor);
        EXPECT_EQ(model.Caret(), caret);
        // The model's own consistency check runs after the byte and selection comparisons.
        model.Check();
    }

    // Each case from its own text and selection, checked after its last action.
    void RunCases(const std::vector<Case>& cases) {
        // Each case resets the text and the selection, but the clipboard carries over between
        // cases, so every case that pastes first copies or cuts its own text.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            model.SetWholeText(c.text);
            model.SetAnchorAndCaret(c.anchor, c.caret);
            for (const Action& a : c.actions)
                Run(a);
            ExpectState(c.expected, c.expectedAnchor, c.expectedCaret);
        }
    }
};

TEST_F(EditorViewTest, KeyAndMouseSequencesEditTheModelBytes) {
    // In GBK, a is at 0, the Chinese character fills 1-2, b is at 3, and the length is 4. Right
    // from 0 goes 0, 1, 3; Backspace at 3 removes bytes 1-2, leaving "ab" with caret 1. In
    // "a\r\nb", offset 3 is after the break, and one Backspace there removes both bytes. With
    // anchor 1 and caret 1, shift+right twice gives anchor 1 and caret 4: the first step covers a
    // whole character.
    const std::string zh = Gbk("a中b"); // a, two bytes, b
    // clang-format off
    const std::vector<Case> cases = {
        {"typing inserts at the caret", "ab", 1, 1, {T("xy")}, "axyb", 3, 3},
        {"typing replaces the selection", "abcd", 1, 3, {T("Z")}, "aZd", 2, 2},
        {"Chinese typed as code-page bytes", "ab", 1, 1, {T("中文")}, Gbk("a中文b"), 5, 5},
        {"Enter breaks the line with CR LF", "ab", 1, 1, {K(Qt::Key_Return)}, "a\r\nb", 3, 3},
        {"Ctrl+Tab types a tab", "ab", 1, 1, {K(Qt::Key_Tab, Ctrl)}, "a\tb", 2, 2},
        {"Tab types nothing", "ab", 1, 1, {K(Qt::Key_Tab), K(Qt::Key_Backtab, Shift)}, "ab", 1, 1},
        {"Backspace takes CR LF as one", "a\r\nb", 3, 3, {K(Qt::Key_Backspace)}, "ab", 1, 1},
        {"Delete takes CR LF as one", "a\r\nb", 1, 1, {K(Qt::Key_Delete)}, "ab", 1, 1},
        {"Backspace deletes a double-byte character whole", zh, 3, 3, {K(Qt::Key_Backspace)}, "ab", 1, 1},
        {"Delete deletes a double-byte character whole", zh, 1, 1, {K(Qt::Key_Delete)}, "ab", 1, 1},
        {"Backspace deletes the selection", "abcd", 3, 1, {K(Qt::Key_Backspace)}, "ad", 1, 1},
        {"arrows step over whole characters", zh, 0, 0, {K(Qt::Key_Right), K(Qt::Key_Right)}, zh, 3, 3},
        {"left steps back over a character", zh, 3, 3, {K(Qt::Key_Left)}, zh, 1, 1},
        {"left steps back over CR LF", "a\r\nb", 3, 3, {K(Qt::Key_Left)}, "a\r\nb", 1, 1},
        {"shift+right extends", zh, 1, 1, {K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift)}, zh, 1, 4},
        {"left collapses a selection to its start", "abcd", 3, 1, {K(Qt::Key_Left)}, "abcd", 1, 1},
        {"right collapses a selection to its end", "abcd", 3, 1, {K(Qt::Key_Right)}, "abcd", 3, 3},
        {"home and end", "ab\r\ncde", 4, 4, {K(Qt::Key_End)}, "ab\r\ncde", 7, 7},
        {"shift+home selects to the line start", "ab\r\ncde", 6, 6, {K(Qt::Key_Home, Shift)}, "ab\r\ncde", 6, 4},
        {"ctrl+home and ctrl+end", "ab\r\ncd", 1, 1, {K(Qt::Key_End, Ctrl | Shift)}, "ab\r\ncd", 1, 6},
        {"down keeps the column", "abc\r\nabcdef", 2, 2, {K(Qt::Key_Down)}, "abc\r\nabcdef", 7, 7},
        {"down through a short line keeps the goal", "abcdef\r\nab\r\nabcdef", 5, 5,
         {K(Qt::Key_Down), K(Qt::Key_Down)}, "abcdef\r\nab\r\nabcdef", 17, 17},
        {"up on the first line stays", "abc", 2, 2, {K(Qt::Key_Up)}, "abc", 2, 2},
        {"ctrl+right by words", "foo bar,baz", 0, 0,
         {K(Qt::Key_Right, Ctrl), K(Qt::Key_Right, Ctrl), K(Qt::Key_Right, Ctrl)}, "foo bar,baz", 8, 8},
        {"ctrl+left by words", "foo bar,baz", 11, 11, {K(Qt::Key_Left, Ctrl), K(Qt::Key_Left, Ctrl)},
         "foo bar,baz", 7, 7},
        {"ctrl+right over Chinese", Gbk("中文 abc"), 0, 0, {K(Qt::Key_Right, Ctrl)}, Gbk("中文 abc"), 5, 5},
        {"ctrl+right at a line end goes to the next line", "ab\r\ncd", 2, 2, {K(Qt::Key_Right, Ctrl)},
         "ab\r\ncd", 4, 4},
        {"select all, copy, paste at the end", "ab", 0, 0,
         {K(Qt::Key_A, Ctrl), K(Qt::Key_C, Ctrl), K(Qt::Key_End, Ctrl), K(Qt::Key_V, Ctrl)}, "abab", 4, 4},
        {"cut then paste twice", "ab", 0, 0,
         {K(Qt::Key_A, Ctrl), K(Qt::Key_X, Ctrl), K(Qt::Key_V, Ctrl), K(Qt::Key_V, Ctrl)}, "abab", 4, 4},
        {"one run of typing is one undo step", "ab", 2, 2, {T("cd"), K(Qt::Key_Z, Ctrl)}, "ab", 2, 2},
        {"a second undo brings the typing back", "ab", 2, 2,
         {T("cd"), K(Qt::Key_Z, Ctrl), K(Qt::Key_Z, Ctrl)}, "abcd", 4, 4},
        {"undo of a delete", "abc", 1, 1, {K(Qt::Key_Delete), K(Qt::Key_Z, Ctrl)}, "abc", 2, 2},
        {"lone CR is one character and survives edits around it", "a\rb", 0, 0,
         {K(Qt::Key_Right), K(Qt::Key_Right), T("x"), K(Qt::Key_Home), K(Qt::Key_Delete), K(Qt::Key_End),
          K(Qt::Key_Backspace)},
         "\rx", 2, 2},
        {"lone LF is an ordinary byte", "a\nb", 3, 3, {K(Qt::Key_Left), K(Qt::Key_Left), T("y")}, "ay\nb", 2, 2},
        {"undecodable bytes survive and step one by one", "a\xFF\xFF" "b", 0, 0,
         {K(Qt::Key_Right), K(Qt::Key_Right), T("z"), K(Qt::Key_End), K(Qt::Key_Backspace)},
         "a\xFFz\xFF", 4, 4},
        {"a lone lead byte is a character of its own", "\x81!", 2, 2, {K(Qt::Key_Left), K(Qt::Key_Left)},
         "\x81!", 0, 0},
        {"click moves the caret", "abc\r\ndef", 0, 0, {C(6)}, "abc\r\ndef", 6, 6},
        {"click on a Chinese character", Gbk("中文字"), 0, 0, {C(2)}, Gbk("中文字"), 2, 2},
        {"shift+click extends", "abcdef", 1, 1, {C(4, Shift)}, "abcdef", 1, 4},
        {"double click selects the word", "foo bar baz", 0, 0, {D(5)}, "foo bar baz", 4, 7},
        {"double click selects a Chinese word", Gbk("ab 中文 cd"), 0, 0, {D(5)}, Gbk("ab 中文 cd"), 3, 7},
    };
    // clang-format on
    RunCases(cases);
}

// In a UTF-8 document a character of two to four bytes is one step, one deletion and one box;
// what the user types goes in as UTF-8.
TEST_F(EditorViewTest, Utf8CharactersAreEditedWhole) {
    // Four characters in nine bytes: three Rights from 0 stop at 1, 4 and 8, Left from 8 lands on
    // 4, and Backspace at 8 removes bytes 4-7 to leave "a中b" with caret 4.
    const std::string text = "a中😀b"; // bytes 0, 1-3, 4-7, 8
    // clang-format off
    const std::vector<Case> cases = {
        {"Chinese typed as UTF-8", "ab", 1, 1, {T("中文é")}, "a中文éb", 9, 9},
        {"arrows step over whole characters", text, 0, 0,
         {K(Qt::Key_Right), K(Qt::Key_Right), K(Qt::Key_Right)}, text, 8, 8},
        {"left steps back over four bytes", text, 8, 8, {K(Qt::Key_Left)}, text, 4, 4},
        {"left steps back over a character before a line break", "中\r\n😀", 9, 9,
         {K(Qt::Key_Left), K(Qt::Key_Left), K(Qt::Key_Left)}, "中\r\n😀", 0, 0},
        {"Backspace deletes a character outside the BMP whole", text, 8, 8, {K(Qt::Key_Backspace)},
         "a中b", 4, 4},
        {"Delete deletes a Chinese character whole", text, 1, 1, {K(Qt::Key_Delete)}, "a😀b", 1, 1},
        {"undecodable bytes step one by one", "\xE4\xB8" "a", 0, 0, {K(Qt::Key_Right)},
         "\xE4\xB8" "a", 1, 1},
        {"click on a character", text, 0, 0, {C(4)}, text, 4, 4},
        {"double click selects a Chinese word", "ab 中文 cd", 0, 0, {D(4)}, "ab 中文 cd", 3, 9},
    };
    // clang-format on
    model.SetDocumentCodePage(CodePage::Utf8);
    // The code page is switched first, so the cases' literals, already UTF-8, go in unconverted.
    RunCases(cases);
    // Each character has a box of its own, left to right.
    model.SetWholeText(text);
    // For the three-byte character at 1 the next box is at 4; for the four-byte one at 4 it is at
    // 8. Each next box must start further right.
    for (const Offset at : {1, 4})
        EXPECT_GT(RectOf(at + (at == 1 ? 3 : 4)).left(), RectOf(at).left()) << at;
}

TEST_F(EditorViewTest, Utf8TextReachesToolsAndInputMethodsInUtf16Units) {
    // "a😀中" is eight bytes but four UTF-16 units: a, the two surrogates of the emoji, and the
    // Chinese character.
    model.SetDocumentCodePage(CodePage::Utf8);
    model.SetWholeText("a😀中");
    QAccessibleTextInterface* text = Accessible();
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->text(0, 4), QStringLiteral("a😀中"));
    // Units 1 to 3 are the emoji's pair, which maps to bytes 1 to 5.
    text->setSelection(0, 1, 3);
    EXPECT_EQ(model.SelectedText(), "😀");
    text->setCursorPosition(2); // between the two units of 😀: before it
    EXPECT_EQ(model.Caret(), 1);
    // With the caret at byte 1, the commit goes in as typing: "a文😀😀中". The input method position
    // counts units, so a (1) + 文 (1) + 😀 (2) = 4, while the byte caret is 1 + 3 + 4 = 8.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("文😀"));
    QApplication::sendEvent(&view, &commit);
    EXPECT_EQ(model.WholeText(), "a文😀😀中");
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
}

TEST_F(EditorViewTest, ReadOnlyRefusesEditsButMovesAndCopies) {
    // Shift+Right still selects "b" (1 to 2), and Ctrl+C copies it. Ctrl+X also copies it but
    // removes nothing, and Ctrl+V inserts nothing, so the text stays "abc" and the selection stays
    // 1 to 2.
    model.SetWholeText("abc");
    model.SetAnchorAndCaret(1, 1);
    model.SetReadOnly(true);
    for (const Action& a : {T("x"), K(Qt::Key_Backspace), K(Qt::Key_Delete), K(Qt::Key_Return)})
        Run(a);
    Run(K(Qt::Key_Right, Shift));
    Run(K(Qt::Key_C, Ctrl));
    Run(K(Qt::Key_X, Ctrl));
    Run(K(Qt::Key_V, Ctrl));
    ExpectState("abc", 1, 2);
    // The clipboard is read back as GBK, the fixture model's code page.
    EXPECT_EQ(clipboard.Text(CodePage::Gbk), "b");
    // The input method is disabled too, so no commit can reach a read-only document.
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());
}

// The keys the view takes before the window's shortcuts: its own, unless Alt is held (menus
// open with Alt); Ctrl+Tab types a tab but leaves a shortcut on it alone.
TEST_F(EditorViewTest, ShortcutOverrideClaimsTheKeysTheViewHandles) {
    // This local Case hides the file's editing Case inside this test only.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool claimed;
    };
    constexpr auto Alt = Qt::AltModifier;
    // Each text is what a key event for that combination would carry. Ctrl+Alt+Q yielding "@" is
    // still expected to be claimed, although Alt is among its modifiers, while Alt with a plain
    // key or a movement key is left to the window.
    const Case cases[] = {
        {Qt::Key_A, Ctrl, "\x01", true},        {Qt::Key_Z, Ctrl, "\x1a", true},
        {Qt::Key_Delete, Shift, "", true},      {Qt::Key_Left, Qt::NoModifier, "", true},
        {Qt::Key_End, Ctrl | Shift, "", true},  {Qt::Key_Return, Qt::NoModifier, "\r", true},
        {Qt::Key_X, Qt::NoModifier, "x", true}, {Qt::Key_Q, Ctrl | Alt, "@", true},
        {Qt::Key_Left, Alt, "", false},         {Qt::Key_Home, Alt, "", false},
        {Qt::Key_Tab, Ctrl, "\t", false},       {Qt::Key_Tab, Qt::NoModifier, "\t", false},
        {Qt::Key_F, Alt, "f", false},           {Qt::Key_F5, Qt::NoModifier, "", false},
        {Qt::Key_S, Ctrl, "\x13", false},
    };
    for (const Case& c : cases) {
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.mods, c.text);
        // A constructed QEvent starts out accepted, so it is cleared first; isAccepted() then
        // reports only whether the view took the key.
        override.ignore();
        QApplication::sendEvent(&view, &override);
        // On failure the combination is printed as a key sequence, such as "Ctrl+S".
        EXPECT_EQ(override.isAccepted(), c.claimed)
            << QKeySequence(c.key | c.mods).toString().toStdString();
    }
}

TEST_F(EditorViewTest, InputMethodShowsPreeditAndCommitsThroughTyping) {
    model.SetWholeText("ab");
    model.SetAnchorAndCaret(1, 1);
    const QRect before = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();

    // The Cursor attribute at 5 places the preedit cursor after all five preedit characters.
    QInputMethodEvent preedit(QStringLiteral("zhong"), {{QInputMethodEvent::Cursor, 5, 1, {}}});
    QApplication::sendEvent(&view, &preedit);
    EXPECT_EQ(model.WholeText(), "ab"); // shown, not inserted
    const QRect during = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The cursor rectangle reported to the input method follows the preedit cursor to the right on
    // the same row, although the model's caret has not moved.
    EXPECT_GT(during.x(), before.x());
    EXPECT_EQ(during.y(), before.y());
    // Painting into a pixmap runs the paint path with a preedit present; its pixels are not
    // checked.
    view.grab(); // paints the preedit

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(&view, &commit);
    // The commit enters four GBK bytes at byte 1, so the caret reaches 5. The input method,
    // counting UTF-16 units, sees a, 中 and 文 before it, hence 3.
    ExpectState(Gbk("a中文b"), 5, 5);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a中文b"));

    // The commit is typing: one undo takes it back.
    Run(K(Qt::Key_Z, Ctrl));
    EXPECT_EQ(model.WholeText(), "ab");
}

TEST_F(EditorViewTest, MousePressIsOfferedFirstAndRightPressLeavesTheCaret) {
    model.SetWholeText("abc def");
    model.SetAnchorAndCaret(1, 1);
    std::vector<std::pair<Qt::MouseButton, Offset>> presses;
    // The handler records the caret at the moment of the press. The expectations below depend on
    // the signal being emitted before the view moves the caret.
    QObject::connect(&view, &EditorView::MousePressed,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) {
                         presses.push_back({b, model.Caret()});
                     });
    // Stays -1 unless DoubleClicked fires; the value then shows what was selected at that moment.
    Offset selectedWhenDoubleClicked = -1;
    QObject::connect(&view, &EditorView::DoubleClicked,
                     [&] { selectedWhenDoubleClicked = model.SelectionLength(); });

    // A right click at offset 5 reports its press but leaves the caret at 1.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, PointOf(5));
    EXPECT_EQ(model.Caret(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(5));
    EXPECT_EQ(model.Caret(), 5);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], std::make_pair(Qt::RightButton, Offset(1)));
    EXPECT_EQ(presses[1], std::make_pair(Qt::LeftButton, Offset(1))); // before the view moved it

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(5));
    // Offset 5 in "abc def" is inside "def" (4 to 7). A length of 3 means the word was already
    // selected when the signal went out.
    EXPECT_EQ(selectedWhenDoubleClicked, 3);
    // Neither the view nor its viewport opens a context menu of its own.
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(view.viewport()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(EditorViewTest, DragBelowTheViewScrollsAndExtendsTheSelection) {
    std::string text;
    // Each line is short, so only the vertical bar can move.
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    model.SetWholeText(text);
    const QPoint start = PointOf(0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    const QPoint below(start.x(), view.viewport()->height() + 30);
    // For a move event, button is NoButton and buttons holds the left button still held: a drag
    // with no release.
    QMouseEvent move(QEvent::MouseMove, below, view.viewport()->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // One move event is sent, and then the event loop runs until the top line passes 1 or the wait
    // times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.verticalScrollBar()->value() > 1; }));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(model.Anchor(), 0);
    // The anchor stays where the press put it, and the caret follows the drag past the top line
    // now shown.
    EXPECT_GT(model.LineFromOffset(model.Caret()), view.verticalScrollBar()->value());
    const int scrolled = view.verticalScrollBar()->value();
    // After the release, the bar must stay where it was, so scrolling lasts only while the button
    // is held.
    QTest::qWait(150); // released: no more scrolling
    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
}

TEST_F(EditorViewTest, CaretIsKeptVisibleAndPagesMoveByTheView) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::string(i == 150 ? 500 : 3, 'x') + "\r\n";
    model.SetWholeText(text);
    view.FlushPendingUpdates();
    QScrollBar* vbar = view.verticalScrollBar();
    QScrollBar* hbar = view.horizontalScrollBar();
    // The vertical bar counts lines: its range ends where the last page shows the last piece.
    EXPECT_EQ(vbar->maximum(), model.PieceCount() - vbar->pageStep());
    EXPECT_GT(hbar->maximum(), 0); // the longest line sets the range

    model.SetSelection(model.LineStartOffset(150) + 500, 0);
    view.FlushPendingUpdates();
    EXPECT_LE(vbar->value(), 150);
    EXPECT_GT(vbar->value() + vbar->pageStep(), 150);
    EXPECT_GT(hbar->value(), 0);
    Run(K(Qt::Key_Home));
    // Home brings the caret to column 0 of the same line, and the horizontal bar follows it back
    // to 0.
    EXPECT_EQ(hbar->value(), 0);

    Run(K(Qt::Key_Home, Ctrl));
    Run(K(Qt::Key_PageDown));
    const LineIndex page = vbar->pageStep() - 1;
    EXPECT_EQ(model.LineFromOffset(model.Caret()), page);
    EXPECT_EQ(vbar->value(), page);
    Run(K(Qt::Key_PageUp, Shift));
    EXPECT_EQ(model.Caret(), 0);
    // Shift+Page Up goes back to offset 0 and keeps the anchor at column 0 of the page line, where
    // Page Down left the caret.
    EXPECT_EQ(model.Anchor(), model.LineStartOffset(page));
}

TEST_F(EditorViewTest, WheelScrollsBothWays) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(300, 'w') + "\r\n";
    model.SetWholeText(text);
    const QPoint at(10, 10);
    auto wheel = [&](QPoint delta) {
        // The pixel delta is empty, so the view has only the angle delta: one notch of 120. A
        // negative y scrolls down, and here a negative x moves the horizontal bar off 0.
        QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    wheel({0, -120});
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    wheel({-120, 0});
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
}

// The main window's document is a member, deleted before the view, its child widget.
TEST(EditorViewLifetime, AViewOutlivesItsModel) {
    // unique_ptrs make the order explicit: the model is destroyed while the view, built on it
    // without a clipboard, still exists.
    auto model = std::make_unique<EditorModel>();
    auto view = std::make_unique<EditorView>(*model);
    model->SetWholeText("abc");
    model.reset();
    view.reset(); // must not call the model (the sanitizer build catches a use after free)
}

TEST_F(EditorViewTest, ChangesInsideAnEditWaitForTheFlush) {
    // While an edit is open, the view does not follow the model; the view started with an empty
    // model, so the vertical range is still 0 after a hundred lines.
    model.BeginEdit();
    for (int i = 0; i < 100; ++i)
        model.AppendLine("line");
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    // A flush in the middle repaints the rows; the scroll bars, which assistive tools hear,
    // move once, at the end.
    view.FlushPendingUpdates();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    model.EndEdit();
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    // Ending the edit applies the changes at once, with no event loop turn.
    EXPECT_GT(view.verticalScrollBar()->value(), 0); // the caret at the end was brought into view

    model.SetWholeText("x");
    QCoreApplication::processEvents(); // changes outside an edit are followed at the next turn
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    {
        // EditTransaction opens an edit for its scope, like BeginEdit and EndEdit.
        EditTransaction edit(model);
        for (int i = 0; i < 100; ++i)
            model.AppendLine("line");
        QCoreApplication::processEvents(); // a turn of the loop does not flush an open edit
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    }
    // Closing the transaction at the end of its scope updates the scroll bars with no flush and no
    // event loop turn.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
}

TEST_F(EditorViewTest, PaintsTheSelectionWhereTheCharactersAre) {
    view.SetEditorFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 14), Qt::black);
    // Byte layout: the Chinese character at 0-1, lone CR at 2, dots at 3-4, a control byte at 5,
    // an undecodable byte at 6, tab at 7, dot at 8, then CR LF and a dot.
    model.SetWholeText(Gbk("中") + "\r..\x01\xFF\t.\r\n.");
    const Offset dot = 8; // the dot after the tab
    model.SetAnchorAndCaret(dot, dot + 1);
    const QRect selected = RectOf(dot);
    const QImage image = view.viewport()->grab().toImage();
    // Offsets 8 and 3 are both dots, whose ink sits low, so a pixel just under the top of their
    // box shows the background. The highlight is accepted in either palette group, since the
    // window may not be active.
    const QColor painted = image.pixelColor(selected.center().x(), selected.top() + 1);
    EXPECT_TRUE(painted == view.palette().color(QPalette::Active, QPalette::Highlight) ||
                painted == view.palette().color(QPalette::Inactive, QPalette::Highlight));
    const QRect plain = RectOf(3);
    EXPECT_EQ(image.pixelColor(plain.center().x(), plain.top() + 1), QColor(Qt::white));
    // The lone CR, the control byte and the undecodable byte each take room of their own.
    EXPECT_GT(RectOf(2).width(), 4);
    EXPECT_GT(RectOf(5).width(), 4);
    EXPECT_GE(RectOf(6).left(), RectOf(5).right());
}

// A long line is measured from checkpoints along it; they must agree with the line's start,
// also where a chunk boundary falls inside a double-byte character, and after an edit.
TEST_F(EditorViewTest, PositionsAlongAVeryLongLineStayExact) {
    // Each unit is a, two bytes, b and one control byte, five bytes in all. After "x\r\n" the long
    // line starts at 3, so unit k starts at 3 + 5k.
    const std::string unit = Gbk("a中b") + "\x01"; // 5 bytes: chunk boundaries land mid-character
    std::string line;
    for (int i = 0; i < 30000; ++i)
        line += unit;
    model.SetWholeText("x\r\n" + line);
    const Offset start = 3;
    auto x = [&](Offset offset) { return RectOf(offset).left(); };
    const int unitWidth = x(start + 5) - x(start);
    // Five stretches of 19 units, from early in the line to near its end (unit 29980 of 30000).
    // Every unit must be as wide as the first, within a pixel.
    for (int first : {810, 1630, 2450, 24570, 29980}) {
        for (int k = first; k < first + 19; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(x(start + 5 * (k + 1)) - x(start + 5 * k), unitWidth, 1);
        }
    }
    const int before = x(start + 5 * 20000);
    // Typing two bytes at 1 shifts everything after it. The character measured before is now at 5
    // × 20000 + 2 past the start, and it must have moved right by exactly the new character's
    // width, which spans bytes 1 to 3 after the insert.
    model.SetAnchorAndCaret(start + 1, start + 1);
    Run(T("中"));
    EXPECT_EQ(x(start + 5 * 20000 + 2) - before, x(start + 3) - x(start + 1));
}

// What a view keeps of its long lines' layout through edits (marks in front of an edit, lines
// behind it under new numbers) must agree with a view that lays everything out afresh.
TEST_F(EditorViewTest, LayoutKeptThroughEditsAgreesWithAFreshView) {
    const std::string unit = Gbk("a中b") + "\x01";
    std::string units;
    for (int i = 0; i < 30000; ++i)
        units += unit;
    // Lines that differ in where their characters fall.
    model.SetWholeText(units + "\r\nx" + units + "\r\nxx" + units);
    // x of the character at `offset` from its piece's left edge, as `shown` lays it out.
    auto x = [](EditorView& shown, Offset offset) {
        // Adding the horizontal scroll value cancels scrolling, so views scrolled differently give
        // comparable numbers.
        return shown.CharacterRect(offset).x() + shown.horizontalScrollBar()->value();
    };
    const auto lineEnd = [this](LineIndex piece) {
        return model.LineStartOffset(piece) + model.PieceLength(piece);
    };
    // Measuring at each line's end makes the view lay all three lines out fully before the edits,
    // so it has layout to keep.
    for (LineIndex piece = 0; piece < 3; ++piece)
        x(view, lineEnd(piece)); // every line laid out to its end

    const struct {
        const char* why;
        LineIndex piece;
        Offset at; // in the piece; from its end when negative
        std::string typed;
    } edits[] = {
        {"a line break in the first line: the lines behind it move down", 0, 70001, "\r\n"},
        {"typing in the middle of a line", 2, 50001, Gbk("中中")},
        {"typing near the end of a line", 3, -7, "z"},
        {"a line joined to the one before", 3, 0, ""},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.why);
        // A negative offset counts back from the line's end: -7 gives lineEnd - 7.
        const Offset at = edit.at >= 0 ? model.LineStartOffset(edit.piece) + edit.at
                                       : lineEnd(edit.piece) + edit.at;
        model.SetAnchorAndCaret(at, at);
        if (!edit.typed.empty())
            model.TypeText(edit.typed);
        else
            Run(K(Qt::Key_Backspace));
        // These edits are made outside an edit, so the view takes them up when the event loop
        // turns.
        QApplication::processEvents();
        // A view built now has no layout from before the edit. It is sized like the fixture's
        // view, and each piece is compared three bytes before its end and at its end.
        EditorView fresh(model);
        fresh.resize(400, 300);
        for (LineIndex p = 0; p < model.PieceCount(); ++p)
            for (const Offset offset : {lineEnd(p) - 3, lineEnd(p)})
                EXPECT_EQ(x(view, offset), x(fresh, offset)) << "piece " << p << " at " << offset;
    }
}

// A handler may edit between two lines of a long pass, and the view may paint and be asked
// where characters stand before the pass ends: it measures the text as it is then.
TEST_F(EditorViewTest, InsideAnEditTheViewMeasuresTheTextAsItIsNow) {
    std::string line;
    for (int i = 0; i < 30000; ++i)
        line += Gbk("a中b") + "\x01";
    model.SetWholeText(line + "\r\n" + line);
    view.FlushPendingUpdates();
    // The first line is 150000 bytes: 30000 units of five.
    const Offset end = model.PieceLength(0);
    // Measuring at the line's end lays the first line out fully, so the edit must update that
    // layout.
    RectOf(end); // laid out to its end
    std::vector<int> during;
    {
        EditTransaction edit(model);
        model.SetAnchorAndCaret(1, 1);
        model.TypeText(Gbk("中中"));
        // A turn of the event loop does not end the open edit. The positions below are asked for
        // while the view has not yet followed the edit.
        QApplication::processEvents();
        // The typing added four bytes at 1, so end + 4 and the new length of the first line both
        // name that line's end. end - 3 is a position inside the line, past the typing.
        for (const Offset offset : {end - 3, end + 4, model.PieceLength(0)})
            during.push_back(RectOf(offset).x() + view.horizontalScrollBar()->value());
    }
    EditorView fresh(model);
    fresh.resize(400, 300);
    std::vector<int> afresh;
    for (const Offset offset : {end - 3, end + 4, model.PieceLength(0)})
        afresh.push_back(fresh.CharacterRect(offset).x() + fresh.horizontalScrollBar()->value());
    // The positions measured inside the edit must match those of a view built after the edit
    // ended.
    EXPECT_EQ(during, afresh);
}

// A batch too big to tell edit by edit is told by a sample of its first edit.
TEST(EditorAnnouncementsSample, KeepsTheFirstLineAndAThousandWholeCharacters) {
    // The sample is the first line, ending with its CR LF, cut to at most 1000 UTF-16 units
    // without splitting a pair. With 999 x's, the two-unit character would make 1001 and is
    // dropped. With 998 x's it fits exactly, and the y after it is dropped.
    const QString thousand(1000, u'x');
    // A character outside the BMP, two UTF-16 units.
    const QString highPlane = QString::fromUcs4(U"\U00020000");
    const struct {
        QString text;
        QString sample;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"ab\r\ncd\r\n", "ab\r\n"},
        {"\r\nab", "\r\n"},
        {"a\rb\nc", "a\rb\nc"}, // a lone CR or LF is part of its line
        {thousand + "y", thousand},
        {thousand.left(999) + highPlane, thousand.left(999)},
        {thousand.left(998) + highPlane + "y", thousand.left(998) + highPlane},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorAnnouncements::FirstLine(c.text), c.sample) << c.text.size();
}

TEST_F(EditorViewTest, AccessibleTextReadsAndEditsByCharacters) {
    // GBK bytes: a 0, b 1, 中 2-3, CR 4, LF 5, 文 6-7; eight bytes but six units. Anchor 4 and caret
    // 1 become the unit selection 1 to 3, with the cursor at 1.
    model.SetWholeText(Gbk("ab中\r\n文"));
    model.SetAnchorAndCaret(4, 1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().editable);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(0, 6), QStringLiteral("ab中\r\n文"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("ab中\r\n文"));
    EXPECT_EQ(text->cursorPosition(), 1);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);

    // Unit 5 to 6 maps to bytes 6 to 8. Unit 3 maps to byte 4, the CR.
    text->setSelection(0, 5, 6);
    EXPECT_EQ(model.SelectedText(), Gbk("文"));
    text->setCursorPosition(3);
    EXPECT_EQ(model.Caret(), 4);
    // The point comes in global coordinates, and unit 2 is the Chinese character at byte 2.
    EXPECT_EQ(text->offsetAtPoint(view.viewport()->mapToGlobal(PointOf(2))), 2);

    QAccessibleEditableTextInterface* edit = iface->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    // Units 2 to 3 are 中, which becomes 字. Then "!" goes at unit 6, the end, and the first unit,
    // a, is removed.
    edit->replaceText(2, 3, QStringLiteral("字"));
    EXPECT_EQ(model.WholeText(), Gbk("ab字\r\n文"));
    edit->insertText(6, QStringLiteral("!"));
    edit->deleteText(0, 1);
    EXPECT_EQ(model.WholeText(), Gbk("b字\r\n文!"));

    model.SetReadOnly(true);
    EXPECT_TRUE(iface->state().readOnly);
    // The interface's own edits are refused once the model is read-only.
    edit->deleteText(0, 1);
    EXPECT_EQ(model.WholeText(), Gbk("b字\r\n文!"));
}

// The reference editor with the keys' steps and the clipboard.
struct Reference : ReferenceEditor {
    CodePage cp = CodePage::Gbk;
    // Kept apart from an empty string: a copy of an empty selection sets it to "", which is
    // compared with what the real clipboard returns.
    std::optional<std::string> clipboard; // nothing until the first copy or cut

    // Character starts followed by the text's end. CR LF counts as one step, and any other
    // character takes the code page's length. GBK "a中\r\nb" gives 0, 1, 3, 5, 6.
    std::vector<Offset> Boundaries() const {
        std::vector<Offset> starts;
        for (std::size_t i = 0; i < text.size();) {
            starts.push_back(Offset(i));
            i += text.compare(i, 2, "\r\n") == 0 ? 2 : codepage::CharLength(cp, text, i);
        }
        starts.push_back(Offset(text.size()));
        return starts;
    }
    Offset Prev(Offset p) const {
        const auto b = Boundaries();
        // The boundary before the first one at or after p. In the example above, p = 5 gives 3,
        // and p = 0 stays 0.
        auto it = std::lower_bound(b.begin(), b.end(), p);
        return it == b.begin() ? 0 : *std::prev(it);
    }
    Offset LineStart(Offset p) const {
        // Searching from p - 2 also finds a CR LF whose LF sits just before p. In "ab\r\ncde" with
        // p = 6, it is found at 2, and the line starts at 4. Only CR LF ends a line here.
        const auto i = p >= 2 ? text.rfind("\r\n", std::size_t(p - 2)) : std::string::npos;
        return i == std::string::npos ? 0 : Offset(i + 2);
    }
    Offset LineEnd(Offset p) const {
        // The first CR LF at or after p, or the text's end when there is none.
        const auto i = text.find("\r\n", std::size_t(p));
        return i == std::string::npos ? Offset(text.size()) : Offset(i);
    }
    Offset Next(Offset p) const {
        const auto b = Boundaries();
        // The first boundary past p. At the text's end, p itself, so Delete there removes nothing.
        auto it = std::upper_bound(b.begin(), b.end(), p);
        return it == b.end() ? p : *it;
    }
    void DeleteRange(Offset a, Offset b) {
        // An empty range, such as Backspace at 0, changes nothing. Otherwise the range goes
        // through the reference's own selection deletion.
        if (a == b)
            return;
        Select(a, b);
        DeleteSelection();
    }
};

class RandomEditing : public EditorViewTest {
protected:
    // Random keys, clicks, typing and clipboard use on a document of code page cp that starts
    // as `start`; after every step the model must hold what the reference says.
    void Drive(CodePage cp, const std::string& start, std::vector<const char*> typed) {
        // A fixed seed repeats the same 1500 steps on every run, and SCOPED_TRACE reports the step
        // that diverged.
        std::mt19937 random(20211207);
        model.SetDocumentCodePage(cp);
        model.SetWholeText(start);
        Reference ref;
        ref.cp = cp;
        ref.text = start;
        for (int step = 0; step < 1500; ++step) {
            SCOPED_TRACE(step);
            // Stopping at the first mismatch keeps one divergence from flooding the output with
            // later failures.
            if (!Step(random, ref, typed))
                return;
        }
    }

    // False once the model and the reference disagree.
    bool Step(std::mt19937& random, Reference& ref, const std::vector<const char*>& typed) {
        // Drawn on every step. Left, Right, click and Home/End read it, so about one in three of
        // those extend the selection.
        const bool shift = random() % 3 == 0;
        // Fifteen kinds of step: typing takes three of them and is the most frequent.
        switch (random() % 15) {
        case 0:
        case 1:
        case 2: {
            const char* s = typed[random() % typed.size()];
            Run(T(s));
            // The reference gets the typed text as the document code page's bytes, the form the
            // view inserts.
            ref.Type(codepage::FromUtf8(ref.cp, s));
            break;
        }
        case 3:
            Run(K(Qt::Key_Return));
            ref.Type("\r\n");
            break;
        case 4:
            Run(K(Qt::Key_Backspace));
            // Backspace removes the selection if there is one; otherwise it removes the character
            // before the caret, a CR LF being one character.
            if (ref.anchor != ref.caret)
                ref.DeleteSelection();
            else
                ref.DeleteRange(ref.Prev(ref.caret), ref.caret);
            break;
        case 5:
            Run(K(Qt::Key_Delete));
            if (ref.anchor != ref.caret)
                ref.DeleteSelection();
            else
                ref.DeleteRange(ref.caret, ref.Next(ref.caret));
            break;
        case 6:
            Run(K(Qt::Key_Left, shift ? Shift : Qt::NoModifier));
            // With Shift, the anchor stays and the caret steps back one character. Without it, a
            // selection collapses to its start, and an empty one steps back.
            if (shift)
                ref.Select(ref.anchor, ref.Prev(ref.caret));
            else
                ref.Select(ref.anchor != ref.caret ? ref.SelStart() : ref.Prev(ref.caret),
                           ref.anchor != ref.caret ? ref.SelStart() : ref.Prev(ref.caret));
            break;
        case 7:
            Run(K(Qt::Key_Right, shift ? Shift : Qt::NoModifier));
            if (shift)
                ref.Select(ref.anchor, ref.Next(ref.caret));
            else
                ref.Select(ref.anchor != ref.caret ? ref.SelEnd() : ref.Next(ref.caret),
                           ref.anchor != ref.caret ? ref.SelEnd() : ref.Next(ref.caret));
            break;
        case 8:
            Run(K(Qt::Key_A, Ctrl));
            // Select all puts the anchor at 0 and the caret at the text's end.
            ref.Select(0, Offset(ref.text.size()));
            break;
        case 9:
            Run(K(Qt::Key_C, Ctrl));
            // Copying with no selection still sets the clipboard, to an empty string.
            ref.clipboard = ref.text.substr(ref.SelStart(), ref.SelEnd() - ref.SelStart());
            break;
        case 10:
            Run(K(Qt::Key_X, Ctrl));
            // Cutting with no selection leaves the clipboard and the text as they were.
            if (ref.anchor != ref.caret) {
                ref.clipboard = ref.text.substr(ref.SelStart(), ref.SelEnd() - ref.SelStart());
                ref.DeleteSelection();
            }
            break;
        case 11:
            Run(K(Qt::Key_V, Ctrl));
            // An empty text deletes the selection.
            if (ref.clipboard && !(ref.clipboard->empty() && ref.anchor == ref.caret))
                ref.Replace(ref.SelStart(), ref.SelEnd(), *ref.clipboard, true);
            break;
        case 12:
            // The model and the reference each undo their own last step; the comparison below
            // shows whether their undo steps line up.
            Run(K(Qt::Key_Z, Ctrl));
            ref.Undo();
            break;
        case 13: {
            // Any character start or the text's end can be clicked. The step is dropped when that
            // point lies outside the viewport, and then neither side acts.
            const auto bounds = ref.Boundaries();
            const Offset at = bounds[random() % bounds.size()];
            const QPoint p = PointOf(at);
            if (!view.viewport()->rect().contains(p))
                break;
            Run(C(at, shift ? Shift : Qt::NoModifier));
            // A shift-click keeps the anchor, and a plain click collapses both ends onto the
            // clicked offset.
            ref.Select(shift ? ref.anchor : at, at);
            break;
        }
        case 14: {
            const bool home = random() % 2 == 0;
            Run(K(home ? Qt::Key_Home : Qt::Key_End, shift ? Shift : Qt::NoModifier));
            // Home and End go to the ends of the caret's line as CR LF bounds it, with no further
            // rule in the reference.
            const Offset to = home ? ref.LineStart(ref.caret) : ref.LineEnd(ref.caret);
            ref.Select(shift ? ref.anchor : to, to);
            break;
        }
        }
        EXPECT_EQ(model.WholeText(), ref.text);
        EXPECT_EQ(model.Anchor(), ref.anchor);
        EXPECT_EQ(model.Caret(), ref.caret);
        // Both sides are empty optionals until the first copy or cut.
        EXPECT_EQ(clipboard.Text(ref.cp), ref.clipboard);
        EXPECT_NO_THROW(model.Check());
        // HasFailure sees every failure in the test so far, including those from earlier steps and
        // checks.
        return !HasFailure();
    }
};

TEST_F(RandomEditing, MatchesAPlainReferenceInGbk) {
    // The start text holds a lone CR, an undecodable byte, a CR LF and a lone LF, so the random
    // steps meet each kind of character.
    Drive(CodePage::Gbk, Gbk("ab中\r文") + "\xFF\r\nxy\n", {"a", " ", "中", "文", "z"});
}

TEST_F(RandomEditing, MatchesAPlainReferenceInUtf8) {
    // The same in UTF-8, with a four-byte character among the start text's characters.
    Drive(CodePage::Utf8, "ab中\r文😀\xFF\r\nxy\n", {"a", " ", "中", "é", "z"});
}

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

// The accessible text of documents too big to hand to a screen reader whole.
class EditorAccessibleTest : public EditorViewTest {
protected:
    QAccessibleInterface* Interface() { return QAccessible::queryAccessibleInterface(&view); }
    QAccessibleTextInterface* Text() { return Interface()->textInterface(); }
    // The interface is taken to be the view's EditorAccessible, so its window can be read
    // directly.
    WindowText Window() { return static_cast<EditorAccessible*>(Interface())->Window(); }

    void Load(const std::string& text, CodePage cp = CodePage::Gbk) {
        // The code page goes first, so the text's bytes are read in it, and the flush lets the
        // window be worked out before the checks.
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
        // The document's bytes decoded as its code page, the form the window's text must take.
        return FromCodePageBytes(model.DocumentCodePage(), model.TextRange(start, end));
    }

    // What every window must be: the text it shows is the document's bytes between its ends,
    // the caret inside it, at most kMaxLines lines and about kMaxUnits units.
    void ExpectABoundedWindowHoldingTheCaret() {
        const WindowText window = Window();
        const QString shown = Interface()->text(QAccessible::Value);
        EXPECT_EQ(shown, Decoded(window.start, window.end));
        // Count, full text and value must all be the same string.
        EXPECT_EQ(Text()->characterCount(), shown.size());
        EXPECT_EQ(Text()->text(0, -1), shown);
        // The unit bound is checked with two to spare for a CR LF at the window's end.
        EXPECT_LE(shown.size(), kMaxUnits + 2); // a line's break may go over
        EXPECT_LE(window.lastLine - window.firstLine + 1, kMaxLines);
        EXPECT_GE(model.Caret(), window.start);
        EXPECT_LE(model.Caret(), window.end);
        // The cursor as the tool sees it is the caret's UTF-16 offset less the window start's.
        EXPECT_EQ(Text()->cursorPosition(),
                  model.Utf16Offset(model.Caret()) - model.Utf16Offset(window.start));
    }
    // Whole lines: it starts at a line's start and ends at one, or at the text's end.
    void ExpectWholeLines() {
        const WindowText window = Window();
        // The window must start at its first line's start and end at the start of the line after
        // its last, or at the text's end.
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
            // Units are added until the line is at least 600000 bytes, far beyond one window.
            while (line.size() < 600000)
                line += unit;
            Load("above\r\n" + line + "\r\nbelow", c.cp);
            // Seven bytes is "above\r\n". The offset, taken as a fraction of the line, is moved
            // back to a character's start, so 1.0 is the line's end.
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
            // At the line's start the window starts at the line's start, at its end it ends at the
            // line's end, and between them the caret sits within two units of the window's middle.
            if (where == 0.0) {
                EXPECT_EQ(window.start, model.LineStartOffset(1));
            } else if (where == 1.0) {
                EXPECT_EQ(window.end, model.LineStartOffset(1) + model.PieceLength(1));
            } else {
                EXPECT_NEAR(caret, kMaxUnits / 2, 2);
            }
            // The line asked for at the caret is the window's part of it.
            int start = -1, end = -1;
            // The line asked for at the caret is the whole window, from 0 to its size, not the
            // whole document line.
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
        // A byte offset as the window's index. The text is ASCII here, so the units equal the
        // bytes from the window's start.
        return int(model.Utf16Offset(p) - model.Utf16Offset(window.start));
    };
    QAccessibleTextInterface* text = Text();
    EXPECT_EQ(text->cursorPosition(), indexOf(caret));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, indexOf(caret));
    EXPECT_EQ(end, indexOf(caret + 4));
    // The line comes with its CR LF.
    EXPECT_EQ(text->textAtOffset(indexOf(caret), QAccessible::LineBoundary, &start, &end),
              "line 3000 xxxxxxxxxxxxxxxxxxxx\r\n");
    EXPECT_EQ(start, indexOf(model.LineStartOffset(3000)));
    EXPECT_EQ(text->textAtOffset(indexOf(caret), QAccessible::WordBoundary, &start, &end), "3000");
    EXPECT_EQ(start, indexOf(caret));

    const QRect box = text->characterRect(indexOf(caret));
    // The box is given in global coordinates and must map back to the view's own box of the
    // caret's character.
    EXPECT_EQ(view.viewport()->mapFromGlobal(box.topLeft()), view.CharacterRect(caret).topLeft());
    EXPECT_EQ(text->offsetAtPoint(box.center()), indexOf(caret));

    text->setSelection(0, indexOf(caret), indexOf(caret + 4));
    EXPECT_EQ(model.SelectedText(), "3000");
    text->setCursorPosition(indexOf(model.LineStartOffset(3001)));
    EXPECT_EQ(model.Caret(), model.LineStartOffset(3001));
    // The insert goes in at the "3000", changing the line without adding one.
    Interface()->editableTextInterface()->insertText(indexOf(caret), "#");
    EXPECT_EQ(model.LineAt(3000), "line #3000 xxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(model.LineCount(), 5000);
}

// Typing and moving in the window's middle leave it where it is, so the offsets a reader has
// stay right; leaving the middle centres it on the caret again.
TEST_F(EditorAccessibleTest, WindowStaysWhileTheCaretIsInItsMiddle) {
    Load(Lines(5000));
    CaretToLine(2500, 3);
    // Returns an action that presses the key the given number of times, flushing after each press
    // so the window is updated once per key, as under the event loop.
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
        // The window counts as moved when its first line changes.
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
        // Every edit falls before the caret, so its distance to the end is unchanged. Putting the
        // caret at the new length less that distance returns it to the same character: four bytes
        // added before it move it from c to c + 4.
        const Offset fromEnd = model.TextLength() - model.Caret();
        {
            // The edit and the caret's return happen in one transaction, so the view sees a single
            // change with the caret already back on its text.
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
    // Caret 250003 is 250000 bytes into the line of 300000 y, so the window is cut and starts
    // after the line's start.
    CaretTo(3 + 250000);
    ASSERT_GT(Window().start, 3);
    // Removing 294995 bytes from offset 8 keeps the five y at 3 to 7 and the last 5000: 5005 y,
    // short enough for whole lines.
    model.SetSelection(8, 294995);
    model.DeleteSelection();
    view.FlushPendingUpdates();
    ExpectABoundedWindowHoldingTheCaret();
    EXPECT_EQ(Interface()->text(QAccessible::Value),
              QString("x\r\n") + QString(5005, 'y') + "\r\nz");
}

} // namespace
