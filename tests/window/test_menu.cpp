// The context menu: its entries and how it opens, the editing commands, the line repairs,
// replace-all, clear, statistics and the font dialog, each run through its menu entry.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CodePage.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "QtCodePage.h"
#include "file1.h"

namespace {

// Non-ASCII test text goes through here so that the document and the expectations hold the same
// GBK bytes. For example, 中文 becomes four bytes, which the statistics test counts as four
// characters and two Chinese characters.
std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

// Each test gets a fresh platform, clipboard and form. The form is declared last, so it is built
// after the platform and clipboard and destroyed before them.
class Menu : public ::testing::Test {
protected:
    // The form's document uses the in-memory clipboard, so cut, copy and paste entries write where
    // the tests can read them back with clipboard.Text.
    Menu() { form.mFile.SetClipboard(&clipboard); }

    // The document with its selection, as a test sets it up; the undo history starts empty.
    void Load(const std::string& text, Offset start = 0, Offset length = 0) {
        form.mFile.ClearText();
        form.mFile.SetWholeText(text);
        // The selection is set after the text because its offsets refer to the new text; the
        // defaults leave a caret at offset 0.
        form.mFile.SetSelection(start, length);
    }
    std::string Text() const { return form.mFile.WholeText(); }
    // EXPECT_NE records a missing entry but still returns null, so the test goes on and Click
    // skips that entry instead of crashing.
    QAction* Entry(const char* name) const {
        QAction* action = form.PopupMenu1->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // trigger() emits the action as if it were chosen, without opening the menu, so the checks
    // that follow a Click see the command's result.
    void Click(const char* name) const {
        if (QAction* action = Entry(name))
            action->trigger();
    }

    FakePlatform platform;
    MemoryClipboard clipboard;
    TForm1 form;
};

// The menu.

// A long command shows the busy cursor from its start to its end; the statistics report
// stands for every entry, since all of them run the same way.
TEST_F(Menu, EntriesRunUnderTheBusyCursor) {
    Load("abc");
    // Empty until the report box appears; the statistics entry shows that box in the middle of its
    // run.
    std::optional<Qt::CursorShape> shapeDuringTheCommand;
    platform.onMessageBox = [&](const FakePlatform::Message&) {
        // Read while the command is still running; a null override cursor here would leave the
        // optional empty and fail the first check.
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            shapeDuringTheCommand = cursor->shape();
    };
    Click("N20");
    EXPECT_EQ(shapeDuringTheCommand, Qt::WaitCursor);
    // Once the command returns, no override cursor may be left on the application's stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Counts paint events delivered to one widget through an event filter.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for any other.
        count += event->type() == QEvent::Paint;
        // Returning false lets every event, paints included, reach the widget as usual.
        return false;
    }
};

// A command that builds a whole text holds the event loop for seconds on a large document: the
// window is drawn before it starts, so the menu that started it is not left painted over the
// window meanwhile.
TEST_F(Menu, TheWindowIsDrawnBeforeAnEntryRuns) {
    Load("abc");
    form.show();
    // Flushes the paints from showing the window, so the counter installed after this sees only
    // paints caused by the entry.
    QCoreApplication::processEvents();
    const PaintCounter paints(&form);
    // -1 tells "the report box never appeared" apart from "appeared with zero paints"; both fail
    // the check below.
    int paintsBeforeTheReport = -1;
    platform.onMessageBox = [&](const FakePlatform::Message&) {
        paintsBeforeTheReport = paints.count;
    };
    Click("N20");
    EXPECT_GT(paintsBeforeTheReport, 0);
}

struct Caption {
    const char* name;
    const char* caption; // for the four entries without a key of their own: the text before it
    // When true, caption is only a prefix and the text must continue with "(&" plus one digit or
    // capital letter and ")".
    bool keyAdded;
};

TEST_F(Menu, ListsTwentySevenEntriesInOrderEachWithAKeyOfItsOwn) {
    const Caption expected[] = {
        {"N6", "剪贴(&X)", false},
        {"N1", "复制(&C)", false},
        {"N2", "粘贴(&V)", false},
        {"N3", "全选(&A)", false},
        {"N7", "全选+剪贴", true},
        {"N4", "全选+复制", true},
        {"N5", "全选+粘贴", true},
        {"N11", "删除(&D)", false},
        {"N10", "撤消(&Z)", false},
        {"N9", "字体(&F)", false},
        {"N14", "去空行(&E)", false},
        {"F1", "去空格", true},
        {"N15", "去数字(&G)", false},
        {"H1", "去字母(&H)", false},
        {"N13", "首字母大写(&B)", false},
        {"N21", "去行尾空格(&W)", false},
        {"N22", "行内空格去多留一(&Y)", false},
        {"N23", "去末行最后一个字符(&O)", false},
        {"N24", "添加内容前后括号(&P)", false},
        {"N16", "转换大写(&I)", false},
        {"J1", "转换小写(&J)", false},
        {"N17", "插入行号(&K)", false},
        {"N18", "新增注释(&L)", false},
        {"N19", "合并行(&M)", false},
        {"N20", "统计(&N)", false},
        {"N8", "清空(&Q)", false},
        {"N12", "另存为......(&S)", false},
    };
    // The 27 come first; the submenu after them has a test of its own.
    ASSERT_GE(form.PopupMenu1->actions().size(), std::size(expected));
    // Only the leading 27 actions are compared, in order.
    const QList<QAction*> actions = form.PopupMenu1->actions().first(std::size(expected));
    // The whole suffix after the caption must be exactly one "(&K)"-style group, with no extra
    // text.
    const QRegularExpression addedKey(R"(^\(&[0-9A-Z]\)$)");
    QSet<QChar> keys;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Caption& entry = expected[i];
        const QAction* action = actions[i];
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(action->objectName(), entry.name);
        if (entry.keyAdded) {
            EXPECT_TRUE(action->text().startsWith(entry.caption));
            EXPECT_TRUE(
                addedKey.match(action->text().mid(QString(entry.caption).size())).hasMatch())
                << action->text().toStdString();
        } else {
            EXPECT_EQ(action->text(), entry.caption);
        }
        // Every entry is a plain, enabled, visible command with no shortcut, so its access key is
        // its only keyboard route.
        EXPECT_TRUE(action->isEnabled() && action->isVisible());
        EXPECT_FALSE(action->isSeparator() || action->menu() || action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
        // The character after the first '&' is the access key. It is uppercased so that "a" and
        // "A" count as the same key.
        const qsizetype amp = action->text().indexOf('&');
        ASSERT_GE(amp, 0);
        keys.insert(action->text()[amp + 1].toUpper());
    }
    // A set of 27 distinct keys proves there are no duplicates; two entries both using &A would
    // leave 26.
    EXPECT_EQ(keys.size(), actions.size()) << "an access key is claimed twice";
}

struct Press {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    // Whether a press of this button with these modifiers in the editor should open the menu.
    bool opens;
};

// Shift+F10 and the Menu key open the same menu below the caret, and its access keys run its
// entries; it starts on its first entry. Other keys and F10 alone do not open it.
TEST_F(Menu, ShiftF10AndTheMenuKeyOpenItAtTheCaret) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Offset 7 in "abc\r\ndef" is on the second line, before 'f', so "below the caret" differs
    // from the window's corner.
    Load("abc\r\ndef", 7);
    std::optional<QPoint> openedAt;
    QAction* startsOn = nullptr;
    // aboutToShow fires before the menu is placed. The zero timer reads pos() and activeAction()
    // once the menu is up. Pressing A there runs select-all and closes the menu, so every round
    // finishes on its own.
    QObject::connect(form.PopupMenu1, &QMenu::aboutToShow, form.PopupMenu1, [&] {
        QTimer::singleShot(0, form.PopupMenu1, [&] {
            openedAt = form.PopupMenu1->pos();
            startsOn = form.PopupMenu1->activeAction();
            QTest::keyClick(form.PopupMenu1, Qt::Key_A); // "全选(&A)"
        });
    });
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_F10, Qt::ShiftModifier},
        {Qt::Key_Menu, Qt::NoModifier},
        {Qt::Key_F10, Qt::NoModifier},
        {Qt::Key_Menu, Qt::ControlModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(testing::Message() << key << " " << modifiers.toInt());
        // The previous round's select-all selected everything, so the caret is put back at 7 each
        // time.
        form.mFile.SetSelection(7, 0);
        openedAt.reset();
        QTest::keyClick(form.mFileView, key, modifiers);
        // Only Shift+F10 and the bare Menu key should open it. F10 with no modifier expects Shift
        // and fails the match; Menu with Control expects no modifier and fails too.
        const bool opens = modifiers == (key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(openedAt.has_value(), opens);
        if (!opens)
            continue;
        // The caret rectangle is in the view's coordinates; its bottom-left corner, mapped to
        // global, is the point just under the caret.
        const QRect caret =
            form.mFileView->inputMethodQuery(Qt::ImCursorRectangle).toRect(); // the view's own
        const QPoint below = form.mFileView->mapToGlobal(caret.bottomLeft());
        // The menu is taller than the test screen, so only its left edge stays where it opens:
        // at the caret, within a character.
        EXPECT_LE(std::abs(openedAt->x() - below.x()),
                  QFontMetrics(form.mFileView->EditorFont()).averageCharWidth());
        // 8 is the whole length of "abc\r\ndef", showing that the access key reached its entry.
        EXPECT_EQ(form.mFile.SelectionLength(), 8); // the entry ran: everything selected
        EXPECT_EQ(startsOn, form.PopupMenu1->actions().constFirst()); // a reader names it
    }
}

TEST_F(Menu, OnlyARightPressInTheEditorOpensItAtThePointer) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Counts how often the menu starts to show, so a second opening from one press would also
    // fail.
    int opened = 0;
    QPoint openedAt;
    QObject::connect(form.PopupMenu1, &QMenu::aboutToShow, form.PopupMenu1, [&] {
        ++opened;
        // Deferred like the keyboard test so pos() is read after placement; closing the menu ends
        // each round.
        QTimer::singleShot(0, form.PopupMenu1, [&] {
            openedAt = form.PopupMenu1->pos();
            form.PopupMenu1->close();
        });
    });
    const Press presses[] = {
        {Qt::RightButton, Qt::NoModifier, true},
        {Qt::RightButton, Qt::ShiftModifier, true},
        {Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::LeftButton, Qt::NoModifier, false},
        {Qt::MiddleButton, Qt::NoModifier, false},
        {Qt::LeftButton, Qt::ShiftModifier, false},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(testing::Message() << press.button << " " << press.modifiers.toInt());
        opened = 0;
        openedAt = {};
        // The position varies with the modifiers, so a position left over from an earlier round
        // cannot pass the check.
        const QPoint pointer(40 + press.modifiers.toInt() % 97, 20);
        QCursor::setPos(pointer);
        // Not where the pointer is: the press's own position is not used.
        QTest::mousePress(form.mFileView->viewport(), press.button, press.modifiers, QPoint(5, 5));
        QTest::mouseRelease(form.mFileView->viewport(), press.button, press.modifiers,
                            QPoint(5, 5));
        // Left and middle presses, with or without Shift, must not open the menu; right presses
        // must, whatever the modifiers.
        EXPECT_EQ(opened, press.opens ? 1 : 0);
        if (press.opens) {
            EXPECT_EQ(openedAt, pointer);
        }
    }
    opened = 0;
    // Right presses on the find box and on the form itself are outside the editor view and must
    // not open its menu.
    for (QWidget* elsewhere : {static_cast<QWidget*>(form.Edit2), static_cast<QWidget*>(&form)})
        QTest::mousePress(elsewhere, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(opened, 0) << "the editor's menu opened outside the editor";
}

// Every entry that changes the document, through its menu entry, and what one undo does after it.

enum class Undo { Restores, DoesNothing };

// One command row: entry name, text and selection before the click, text after it, what one undo
// then does, and the clipboard afterwards.
struct Command {
    const char* entry;
    std::string before;
    Offset start, length;
    std::string after;
    Undo undo;
    std::string clipboardAfter = "clip"; // the clipboard holds "clip" before each command
};

TEST_F(Menu, EachCommandReachesItsOperationAndIsUndoneAsItsKindSays) {
    // With Undo::DoesNothing the text stays at "after" following the undo; for example, N18 turns
    // "ab" into "//ab" and the undo keeps "//ab".
    const Command commands[] = {
        {"N6", "abc", 1, 1, "ac", Undo::Restores, "b"},
        {"N6", "abc", 1, 0, "abc", Undo::DoesNothing, "clip"}, // cut nothing: clipboard kept
        {"N1", "abc", 1, 1, "abc", Undo::DoesNothing, "b"},
        {"N1", "abc", 1, 0, "abc", Undo::DoesNothing, ""}, // copy nothing: an empty text
        {"N2", "abc", 1, 0, "aclipbc", Undo::Restores},
        {"N2", "abc", 1, 1, "aclipc", Undo::Restores},
        {"N7", "a\r\nb", 1, 0, "", Undo::Restores, "a\r\nb"},
        {"N4", "a\r\nb", 1, 0, "a\r\nb", Undo::DoesNothing, "a\r\nb"},
        {"N5", "a\r\nb", 1, 0, "clip", Undo::Restores},
        {"N11", "abc", 0, 2, "c", Undo::Restores},
        {"N14", "a\r\n \t\r\nb", 0, 0, "a\r\nb\r\n", Undo::Restores},
        {"F1", "a b", 0, 0, "ab", Undo::Restores},
        {"N15", "a1b2", 0, 0, "ab", Undo::DoesNothing},
        {"H1", "a1b2", 0, 0, "12", Undo::DoesNothing},
        {"N13", "hello world", 0, 0, "Hello World\r\n", Undo::Restores},
        {"N16", "ab cd", 0, 2, "AB cd", Undo::Restores},
        {"J1", "AB", 0, 0, "ab", Undo::Restores},
        {"N17", "a\r\nb", 0, 0, "0 a\r\n1 b\r\n", Undo::Restores},
        {"N18", "ab", 0, 2, "//ab", Undo::DoesNothing},
        {"N19", "a\r\nb\r\n", 0, 0, "ab", Undo::Restores},
        {"N21", "a  \r\nb", 0, 3, "a\r\nb", Undo::DoesNothing},
        {"N22", "a  b", 0, 4, "a b", Undo::DoesNothing},
        {"N23", "ab", 0, 0, "a", Undo::DoesNothing},
        {"N24", "ab", 0, 0, "(ab)", Undo::DoesNothing},
        {"N8", "ab", 0, 0, "", Undo::DoesNothing},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(testing::Message() << command.entry << " on \"" << command.before << "\"");
        // Reset each round, so clipboardAfter is compared against a known starting value rather
        // than the previous command's output.
        clipboard.SetText("clip", CodePage::Gbk);
        Load(command.before, command.start, command.length);
        Click(command.entry);
        EXPECT_EQ(Text(), command.after);
        EXPECT_EQ(clipboard.Text(CodePage::Gbk), command.clipboardAfter);
        // Load left the history empty, so this undo can act only on what the entry itself
        // recorded.
        Click("N10");
        EXPECT_EQ(Text(), command.undo == Undo::Restores ? command.before : command.after);
    }
}

struct NoChange {
    const char* entry;
    std::string text;
    Offset start, length;
};

TEST_F(Menu, ACommandThatChangesNothingLeavesTheUndoHistoryAlone) {
    // Each row's entry, run on that text and selection, must leave the text unchanged.
    const NoChange commands[] = {
        {"N1", "ab", 0, 1},         {"N3", "ab", 0, 0},      {"N4", "ab", 0, 0},
        {"N9", "ab", 0, 0},         {"N14", "", 0, 0},       {"N15", "ab", 0, 0},
        {"H1", "12", 0, 0},         {"N21", "a  ", 1, 0},    {"N22", "a  b", 1, 0},
        {"N23", "a\r\n\r\n", 0, 0}, {"N24", "(a)", 0, 0},    {"N18", "ab", 1, 0},
        {"N20", "ab", 0, 0},        {"N8", " \t\r\n", 0, 0}, {"N12", "ab", 0, 0},
    };
    for (const NoChange& command : commands) {
        SCOPED_TRACE(command.entry);
        Load(command.text);
        // The history's last step is an undone insert of "#". Because undo reapplies an undone
        // step, an undo after a command that records nothing puts "#" back at the front. A command
        // that recorded a step would have its own step undone instead.
        form.mFile.ReplaceSelectedText("#", true); // an entry that brings "#" back
        form.mFile.UndoLastChange();
        form.mFile.SetSelection(command.start, command.length);
        Click(command.entry);
        EXPECT_EQ(Text(), command.text);
        Click("N10");
        EXPECT_EQ(Text(), "#" + command.text);
    }
}

// Listeners hear of a command once, however many operations it took.
TEST_F(Menu, ACommandIsToldAsOneChange) {
    // Counts TextChanged notifications sent to a registered listener.
    struct Counter : EditorListener {
        int changes = 0;
        void TextChanged(const TextChange&) override { ++changes; }
    } counter;
    form.mFile.AddListener(&counter);
    for (const auto& [entry, text] : {std::pair{"N24", "a\r\nb"}, std::pair{"N8", "ab"}}) {
        SCOPED_TRACE(entry);
        Load(text);
        counter.changes = 0;
        Click(entry);
        // Both entries must really change the text; otherwise a count of 1 would prove nothing.
        EXPECT_NE(Text(), text);
        EXPECT_EQ(counter.changes, 1);
    }
    // Removed before the local counter goes out of scope, so the form keeps no pointer to it.
    form.mFile.RemoveListener(&counter);
}

TEST_F(Menu, SecondUndoBringsTheChangeBack) {
    // "abc" with "a" selected. Delete gives "bc", the first undo gives "abc", and the second undo
    // reapplies the deletion, giving "bc".
    Load("abc", 0, 1);
    Click("N11");
    Click("N10");
    Click("N10");
    EXPECT_EQ(Text(), "bc");
}

TEST_F(Menu, SelectAllPutsTheFocusInTheEditorAndSelectsEverything) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Focus starts in the find box, so the check shows that select-all moves it to the editor
    // view.
    form.Edit2->setFocus();
    Load("ab\r\ncd", 1, 0);
    Click("N3");
    EXPECT_EQ(form.focusWidget(), form.mFileView);
    EXPECT_EQ(form.mFile.SelectionStart(), 0);
    // 6 is the whole length of "ab\r\ncd".
    EXPECT_EQ(form.mFile.SelectionLength(), 6);
}

TEST_F(Menu, DoubleClickSelectsTheWholeLine) {
    // "ab cd\r\n" is 7 bytes long, so the word gh starts at 10 with length 2; the line to be
    // selected, "ef gh", excludes its line break.
    Load("ab cd\r\nef gh\r\n", 10, 2); // the word gh, as the view's own double click selects it
    // Emitting the signal runs the form's handler directly, without a real mouse double-click.
    emit form.mFileView->DoubleClicked();
    EXPECT_EQ(form.mFile.SelectedText(), "ef gh");
}

TEST_F(Menu, SaveAsEntryAsksForAName) {
    Load("ab");
    Click("N12");
    EXPECT_EQ(platform.saveDialogs.size(), 1u);
}

// Line repairs.

TEST_F(Menu, LineRepairTurnsTheEventLoopOncePerLineAndKeepsTheSelectionInTheScratchEditor) {
    // The selection covers "a  \r\n". The text has four CRLF-ended lines, so the event loop turns
    // four times, and the scratch editor memo_deal keeps the selected text, line break included.
    Load("a  \r\nb\r\n\r\nc\r\n", 0, 5);
    Click("N21");
    EXPECT_EQ(platform.processEventsCount, 4);
    EXPECT_EQ(form.memo_deal.WholeText(), "a  \r\n");
    // A second run with an empty selection must still empty memo_deal, not keep the previous
    // selection.
    Load("abc", 1, 0);
    Click("N21");
    EXPECT_EQ(form.memo_deal.WholeText(), "") << "emptied even when nothing is selected";
}

TEST_F(Menu, LineRepairReadsTheSelectedLinesAgainAfterARepairInBetween) {
    Load("a  b\r\nc  d\r\na  b\r\n", 0, 4);
    // Counts event-loop turns so the nested repair happens between the first and second lines.
    int turns = 0;
    platform.onProcessEvents = [&] {
        if (++turns != 2)
            return;
        // Between the first two lines the user repairs the second line.
        form.mFile.SetSelection(form.mFile.LineStartOffset(1), 4);
        Click("N22");
    };
    Click("N22");
    // The scratch editor now holds the second line, so the third no longer matches.
    EXPECT_EQ(Text(), "a b\r\nc d\r\na  b\r\n");
}

// Replace all.

struct Replacement {
    // Text typed into the find box, Edit2.
    const char* find;
    // Text typed into the replacement box, Edit3.
    const char* replacement;
    std::string before;
    std::string after;
    const char* refusal; // nullptr: replaced
};

TEST_F(Menu, ReplaceAllOrRefuseInTheOrderOfTheChecks) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // "aAa" shows that case matters. "aaa" becoming "xa" shows that matches are leftmost and do
    // not overlap. The rows with two empty inputs show the order of checks: find first, then
    // replacement, then the document.
    const Replacement cases[] = {
        {"a", "b", "aAa", "bAb", nullptr},
        {"aa", "x", "aaa", "xa", nullptr},
        {" a", "b ", "x a\r\na", "xb \r\na", nullptr}, // blanks around both are kept
        {"中", "x", Gbk("中文"), Gbk("x文"), nullptr},
        {"q", "x", "abc", "abc", nullptr},
        {"a", "b", "   ", "   ", nullptr}, // blanks only are not an empty document
        {" ", "x", "a b", "a b", "查找内容不能为空！"},
        {"", "", "", "", "查找内容不能为空！"},
        {"a", "\t ", "a", "a", "替换内容不能为空！"},
        {"a", "", "", "", "替换内容不能为空！"},
        {"a", "b", "", "", "内容不能为空！"},
    };
    for (const Replacement& replace : cases) {
        SCOPED_TRACE(testing::Message() << replace.find << " -> " << replace.replacement);
        platform.messages.clear();
        // Focus is first put on the OK button, so the focus check after a refusal shows where the
        // form itself moves it.
        form.btnOK->setFocus();
        form.Edit2->setText(replace.find);
        form.Edit3->setText(replace.replacement);
        Load(replace.before);
        form.Button1->click();
        EXPECT_EQ(Text(), replace.after);
        // Both inputs are left exactly as typed, blanks included, whether the replacement ran or
        // was refused.
        EXPECT_EQ(form.Edit2->text(), replace.find);
        EXPECT_EQ(form.Edit3->text(), replace.replacement);
        if (!replace.refusal) {
            EXPECT_TRUE(platform.messages.empty());
            continue;
        }
        // A refusal shows exactly one warning box, owned by the form.
        ASSERT_EQ(platform.messages.size(), 1u);
        const FakePlatform::Message& box = platform.messages.front();
        EXPECT_EQ(box.text, replace.refusal);
        EXPECT_EQ(box.title, "注意");
        EXPECT_EQ(box.icon, Platform::Icon::Warning);
        EXPECT_EQ(box.owner, &form);
        // The focus goes to the field that was refused: the find box, the replacement box, or the
        // editor view for an empty document.
        const QWidget* focus = box.text == "查找内容不能为空！" ? form.Edit2
                               : box.text == "替换内容不能为空！"
                                   ? form.Edit3
                                   : static_cast<QWidget*>(form.mFileView);
        EXPECT_EQ(form.focusWidget(), focus);
    }
}

TEST_F(Menu, ReplaceAllCannotBeUndone) {
    form.Edit2->setText("a");
    form.Edit3->setText("b");
    // "xa" with "x" selected; the delete gives "a" and the replace gives "b".
    Load("xa", 0, 1);
    Click("N11"); // something to undo before
    form.Button1->click();
    Click("N10");
    // "b" means the undo changed nothing: neither the replacement nor the earlier deletion came
    // back.
    EXPECT_EQ(Text(), "b");
}

// Clear.

TEST_F(Menu, ClearOnABlankDocumentChangesNothing) {
    form.ComboBox1->addItems({"", "1", "2"});
    form.ComboBox1->setEditText("1,2");
    form.ComboBox2->setCurrentIndex(2);
    form.Edit1->setText("new");
    form.fileName->setText("a");
    form.fileDir->setText("/tmp/a.txt");
    // Only blanks and line breaks: clear treats this as nothing to clear and touches neither the
    // text nor any input.
    Load(" \t\r\n\r\n");
    Click("N8");
    EXPECT_EQ(Text(), " \t\r\n\r\n");
    EXPECT_EQ(form.ComboBox1->currentText(), "1,2");
    EXPECT_EQ(form.ComboBox2->currentIndex(), 2);
    EXPECT_EQ(form.Edit1->text(), "new");
    EXPECT_EQ(form.fileName->text(), "a");
    EXPECT_EQ(form.fileDir->text(), "/tmp/a.txt");
}

TEST_F(Menu, ClearEmptiesTheDocumentAndTheInsertionInputsOnly) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ComboBox1->addItems({"", "1", "2"});
    form.ComboBox1->setEditText("1,2");
    form.ComboBox2->setCurrentIndex(2);
    form.Edit1->setText("new");
    form.Edit2->setText("find");
    form.Edit3->setText("put");
    form.fileName->setText("a");
    form.fileDir->setText("/tmp/a.txt");
    // Focus starts in the find box, so the final check shows that clear moves it to the file name
    // box.
    form.Edit2->setFocus();
    Load(" x ");
    Click("N8");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(form.ComboBox1->currentText(), "");
    // Only ComboBox1's edit text is emptied; its three items remain.
    EXPECT_EQ(form.ComboBox1->count(), 3);
    // ComboBox2 loses its selection entirely (index -1) instead of going back to its first item.
    EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(form.ComboBox2->currentText(), "");
    EXPECT_EQ(form.Edit1->text(), "");
    EXPECT_EQ(form.fileName->text(), "");
    EXPECT_EQ(form.fileDir->text(), "");
    // The find and replacement boxes are not insertion inputs, so clear leaves them alone.
    EXPECT_EQ(form.Edit2->text(), "find");
    EXPECT_EQ(form.Edit3->text(), "put");
    EXPECT_EQ(form.focusWidget(), form.fileName);
}

// Statistics.

TEST_F(Menu, StatisticsReportInABoxWithNoOwner) {
    // The counts are 3 for "abc" (the space is not counted), 4 for the four GBK bytes of 中文, and 2
    // for its two characters.
    Load(Gbk("abc 中文"));
    Click("N20");
    ASSERT_EQ(platform.messages.size(), 1u);
    const FakePlatform::Message& box = platform.messages.front();
    EXPECT_EQ(box.text, "\r\n1.非汉字字符个数：3\r\n2.汉字字符个数：4\r\n3.汉字个数：2");
    EXPECT_EQ(box.title, "提示");
    EXPECT_EQ(box.icon, Platform::Icon::Information);
    // The statistics box has no owner, unlike the replace-all warnings, which are owned by the
    // form.
    EXPECT_EQ(box.owner, nullptr);
}

// Font.

TEST_F(Menu, FontDialogShowsTheLastChoiceAndCancelChangesNothing) {
    QFont chosen("DejaVu Serif");
    chosen.setPixelSize(17);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    // The first dialog is answered with the chosen font and blue; the second returns no choice, as
    // a cancel does.
    platform.fontAnswers = {Platform::FontChoice{chosen, Qt::blue}, std::nullopt};
    Click("N9");
    Click("N9");
    ASSERT_EQ(platform.fontDialogs.size(), 2u);
    // The first dialog opens on the starting font, Tahoma at 11 pixels.
    EXPECT_EQ(platform.fontDialogs[0].font.family(), "Tahoma");
    EXPECT_EQ(platform.fontDialogs[0].font.pixelSize(), 11);
    // The second dialog opens on the previous choice, both font and colour, even though that
    // dialog was then cancelled.
    EXPECT_EQ(platform.fontDialogs[1].font, chosen);
    EXPECT_EQ(platform.fontDialogs[1].color, QColor(Qt::blue));
    EXPECT_EQ(form.mFileView->EditorFont(), chosen);
    EXPECT_EQ(form.mFileView->EditorColor(), QColor(Qt::blue));
    // The font remembered for the next dialog is still the choice made in the first dialog.
    EXPECT_EQ(form.FontDialog1.font, chosen);
}

TEST_F(Menu, CancelledFontDialogLeavesTheEditorFont) {
    const QFont before = form.mFileView->EditorFont();
    const QColor color = form.mFileView->EditorColor();
    // No answer is queued, and the test expects the editor's font and colour, and the dialog's
    // remembered Tahoma, to stay as they were.
    Click("N9");
    EXPECT_EQ(form.mFileView->EditorFont(), before);
    EXPECT_EQ(form.mFileView->EditorColor(), color);
    EXPECT_EQ(form.FontDialog1.font.family(), "Tahoma");
}

} // namespace
