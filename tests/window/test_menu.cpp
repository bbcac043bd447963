// The context menu: its entries and how it opens, the editing commands, the line repairs,
// replace-all, clear, statistics and the font dialog, each run through its menu entry.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "Ansi.h"
#include "CodePage.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "StringFunctions.h"
#include "file1.h"

namespace {

std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(utf8);
}

class Menu : public ::testing::Test {
protected:
    Menu() {
        StrFunc = &functions;
        form.mFile.SetClipboard(&clipboard);
    }
    ~Menu() override { StrFunc = nullptr; }

    // The document with its selection, as a test sets it up; the undo history starts empty.
    void Load(const std::string& text, Offset start = 0, Offset length = 0) {
        form.mFile.ClearText();
        form.mFile.SetWholeText(text);
        form.mFile.SetSelection(start, length);
    }
    std::string Text() const { return form.mFile.WholeText(); }
    QAction* Entry(const char* name) const {
        QAction* action = form.PopupMenu1->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    void Click(const char* name) const {
        if (QAction* action = Entry(name))
            action->trigger();
    }

    TStringFunction functions;
    FakePlatform platform;
    MemoryClipboard clipboard;
    TForm1 form;
};

// The menu.

struct Caption {
    const char* name;
    const char* caption; // for the four entries without a key of their own: the text before it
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
    const QList<QAction*> actions = form.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), std::size(expected));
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
        EXPECT_TRUE(action->isEnabled() && action->isVisible());
        EXPECT_FALSE(action->isSeparator() || action->menu() || action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
        const qsizetype amp = action->text().indexOf('&');
        ASSERT_GE(amp, 0);
        keys.insert(action->text()[amp + 1].toUpper());
    }
    EXPECT_EQ(keys.size(), actions.size()) << "an access key is claimed twice";
}

struct Press {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

TEST_F(Menu, OnlyARightPressInTheEditorOpensItAtThePointer) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int opened = 0;
    QPoint openedAt;
    QObject::connect(form.PopupMenu1, &QMenu::aboutToShow, form.PopupMenu1, [&] {
        ++opened;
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
        const QPoint pointer(40 + press.modifiers.toInt() % 97, 20);
        QCursor::setPos(pointer);
        // Not where the pointer is: the press's own position is not used.
        QTest::mousePress(form.mFileView->viewport(), press.button, press.modifiers, QPoint(5, 5));
        QTest::mouseRelease(form.mFileView->viewport(), press.button, press.modifiers,
                            QPoint(5, 5));
        EXPECT_EQ(opened, press.opens ? 1 : 0);
        if (press.opens) {
            EXPECT_EQ(openedAt, pointer);
        }
    }
    opened = 0;
    for (QWidget* elsewhere : {static_cast<QWidget*>(form.Edit2), static_cast<QWidget*>(&form)})
        QTest::mousePress(elsewhere, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(opened, 0) << "the editor's menu opened outside the editor";
}

// Every entry that changes the document, through its menu entry, and what one undo does after it.

enum class Undo { Restores, DoesNothing };

struct Command {
    const char* entry;
    std::string before;
    Offset start, length;
    std::string after;
    Undo undo;
    std::string clipboardAfter = "clip"; // the clipboard holds "clip" before each command
};

TEST_F(Menu, EachCommandReachesItsOperationAndIsUndoneAsItsKindSays) {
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
        clipboard.SetText("clip");
        Load(command.before, command.start, command.length);
        Click(command.entry);
        EXPECT_EQ(Text(), command.after);
        EXPECT_EQ(clipboard.Text(), command.clipboardAfter);
        Click("N10");
        EXPECT_EQ(Text(), command.undo == Undo::Restores ? command.before : command.after);
    }
}

TEST_F(Menu, SecondUndoBringsTheChangeBack) {
    Load("abc", 0, 1);
    Click("N11");
    Click("N10");
    Click("N10");
    EXPECT_EQ(Text(), "bc");
}

TEST_F(Menu, SelectAllPutsTheFocusInTheEditorAndSelectsEverything) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Edit2->setFocus();
    Load("ab\r\ncd", 1, 0);
    Click("N3");
    EXPECT_EQ(form.focusWidget(), form.mFileView);
    EXPECT_EQ(form.mFile.SelectionStart(), 0);
    EXPECT_EQ(form.mFile.SelectionLength(), 6);
}

TEST_F(Menu, DoubleClickSelectsTheWholeLine) {
    Load("ab cd\r\nef gh\r\n", 10, 2); // the word gh, as the view's own double click selects it
    emit form.mFileView->DoubleClicked();
    EXPECT_EQ(form.mFile.SelectedText(), "ef gh");
}

TEST_F(Menu, SaveAsEntryAsksForAName) {
    Load("ab");
    Click("N12");
    EXPECT_EQ(platform.saveDialogs.size(), 1u);
}

// Line repairs.

struct Repair {
    const char* entry;
    const char* why;
    std::string before;
    Offset start, length;
    std::string after;
};

TEST_F(Menu, LineRepairsRewriteEveryLineThatMatchesASelectedLine) {
    const Repair repairs[] = {
        {"N21", "the selected line and its copy elsewhere", "select a   \r\nx\r\nselect  a  \r\n",
         0, 11, "select a\r\nx\r\nselect a\r\n"},
        {"N21", "TAB and other control bytes go at the end only", " a \t\x01\r\n", 0, 5, " a\r\n"},
        {"N21", "a partial selection matches no line", "select a   \r\n", 7, 4, "select a   \r\n"},
        {"N21", "nothing selected", "a  \r\n", 1, 0, "a  \r\n"},
        {"N22", "runs at the start, inside and at the end", "a   b    d  ", 0, 12, "a b d "},
        {"N22", "a leading run", "   x", 0, 4, " x"},
        {"N22", "TAB and full-width spaces are not spaces", Gbk("a\t\tb　　c"), 0, 9,
         Gbk("a\t\tb　　c")},
        {"N22", "the count does not carry into the next line", "x  \r\n  y", 0, 8, "x \r\n y"},
        {"N22", "a copy takes the selected line's spacing", "a b\r\nab\r\na   b", 0, 3,
         "a b\r\na b\r\na b"},
        {"N22", "case differs", "A  b\r\na  b", 0, 4, "A b\r\na  b"},
        // Both selected lines match each document line: the last rewrite stands, and the second
        // is compared with the line as it was before the first rewrite.
        {"N21", "several matches, the last stands", "a\t\r\n a\t\r\n", 0, 9, " a\r\n a\r\n"},
    };
    for (const Repair& repair : repairs) {
        SCOPED_TRACE(testing::Message() << repair.entry << ": " << repair.why);
        Load(repair.before, repair.start, repair.length);
        Click(repair.entry);
        EXPECT_EQ(Text(), repair.after);
        // The same numbers again, whatever bytes they now cover.
        EXPECT_EQ(form.mFile.SelectionStart(), repair.start);
        EXPECT_EQ(form.mFile.SelectionLength(), std::min<Offset>(repair.length, Text().size()));
    }
}

TEST_F(Menu, LineRepairTurnsTheEventLoopOncePerLineAndKeepsTheSelectionInTheScratchEditor) {
    Load("a  \r\nb\r\n\r\nc\r\n", 0, 5);
    Click("N21");
    EXPECT_EQ(platform.processEventsCount, 4);
    EXPECT_EQ(form.memo_deal.WholeText(), "a  \r\n");
    Load("abc", 1, 0);
    Click("N21");
    EXPECT_EQ(form.memo_deal.WholeText(), "") << "emptied even when nothing is selected";
}

TEST_F(Menu, LineRepairReadsTheSelectedLinesAgainAfterARepairInBetween) {
    Load("a  b\r\nc  d\r\na  b\r\n", 0, 4);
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

// The repair exactly as the step-by-step rule states it: every document line compared with
// every selected line, rewritten once per match, space-free forms made anew each time.
void LiteralRepair(EditorModel& document, EditorModel& scratch,
                   const std::function<std::string(const std::string&)>& rewrite) {
    const auto spaceFree = [](std::string line) {
        std::erase(line, ' ');
        return line;
    };
    const Offset start = document.SelectionStart();
    const Offset length = document.SelectionLength();
    scratch.ClearText();
    if (document.SelectedText().empty())
        return;
    scratch.SetWholeText(document.SelectedText());
    const LineIndex m = scratch.LineCount();
    if (m > 0) {
        const LineIndex n = document.LineCount();
        for (LineIndex i = 0; i < n; ++i) {
            ProcessMessages();
            const std::string line = document.LineAt(i);
            if (line.empty())
                continue;
            for (LineIndex j = 0; j < m; ++j) {
                const std::string selected = scratch.LineAt(j);
                if (!selected.empty() && spaceFree(line) == spaceFree(selected))
                    document.ReplaceLine(i, rewrite(selected));
            }
        }
    }
    document.SetSelection(start, length);
}

std::string LiteralOneSpacePerRun(const std::string& line) {
    std::string result;
    int spaces = 0;
    for (const char byte : line) {
        spaces = byte == ' ' ? spaces + 1 : 0;
        if (spaces <= 1)
            result += byte;
    }
    return result;
}

// Short lines from few distinct forms, so that many selected lines match one another.
std::string RandomLines(std::mt19937& random, int maxLines) {
    static const char* const forms[] = {"GO", "G O", " GO  ", "a\t", "a \t ", "\xD6\xD0 b", "", " "};
    std::string text;
    const int lines = static_cast<int>(random() % maxLines);
    for (int i = 0; i < lines; ++i)
        text.append(forms[random() % std::size(forms)]).append("\r\n");
    if (random() % 3 == 0)
        text.append(forms[random() % std::size(forms)]);
    return text;
}

// What the user or another command may do between two lines of a repair.
void EditBetweenLines(EditorModel& document, EditorModel& scratch, std::mt19937& random) {
    const auto at = [&] { return static_cast<Offset>(random() % (document.TextLength() + 1)); };
    switch (random() % 8) {
    case 0:
        document.ReplaceLine(static_cast<LineIndex>(random() % 6), RandomLines(random, 2));
        break;
    case 1:
        document.SetSelection(at(), static_cast<Offset>(random() % 8));
        document.TypeText(random() % 2 ? "GO" : " ");
        break;
    case 2:
        document.SetSelection(at(), static_cast<Offset>(random() % 12));
        document.DeleteSelection();
        break;
    case 3:
        scratch.SetWholeText(RandomLines(random, 4)); // another repair ran in between
        break;
    case 4:
        document.SetSelection(at(), static_cast<Offset>(random() % 5));
        break;
    default:
        break;
    }
}

TEST_F(Menu, LineRepairsLeaveWhatTheStepByStepRuleLeaves) {
    struct Command {
        const char* entry;
        std::function<std::string(const std::string&)> rewrite;
    };
    const Command commands[] = {
        {"N21", [this](const std::string& line) { return functions.TrimLineEnd(line); }},
        {"N22", LiteralOneSpacePerRun},
    };
    std::mt19937 random(14);
    for (int run = 0; run < 400; ++run) {
        const Command& command = commands[run % 2];
        const std::string text = RandomLines(random, 12);
        const auto start = static_cast<Offset>(random() % (text.size() + 1));
        const Offset length =
            run % 3 == 0 ? static_cast<Offset>(text.size()) - start
                         : static_cast<Offset>(random() % (text.size() - start + 1));
        const bool editsBetween = run % 4 != 0;
        const std::uint32_t editSeed = random();
        SCOPED_TRACE(testing::Message() << "run " << run);

        // Each side sees the same edits at the same turns, as long as they agree.
        std::mt19937 edits(editSeed);
        EditorModel document, scratch;
        document.SetWholeText(text);
        document.SetSelection(start, length);
        document.TypeText(run % 5 == 0 ? "" : "x"); // something to undo
        platform.processEventsCount = 0;
        platform.onProcessEvents = [&] {
            if (editsBetween)
                EditBetweenLines(document, scratch, edits);
        };
        LiteralRepair(document, scratch, command.rewrite);
        const int turns = platform.processEventsCount;

        edits.seed(editSeed);
        Load(text, start, length);
        form.mFile.TypeText(run % 5 == 0 ? "" : "x");
        platform.processEventsCount = 0;
        platform.onProcessEvents = [&] {
            if (editsBetween)
                EditBetweenLines(form.mFile, form.memo_deal, edits);
        };
        Click(command.entry);
        platform.onProcessEvents = nullptr;

        EXPECT_EQ(Text(), document.WholeText());
        EXPECT_EQ(form.mFile.SelectionStart(), document.SelectionStart());
        EXPECT_EQ(form.mFile.SelectionLength(), document.SelectionLength());
        EXPECT_EQ(form.memo_deal.WholeText(), scratch.WholeText());
        EXPECT_EQ(platform.processEventsCount, turns);
        EXPECT_EQ(form.mFile.CanUndo(), document.CanUndo());
        form.mFile.UndoLastChange();
        document.UndoLastChange();
        EXPECT_EQ(Text(), document.WholeText()) << "after undo";
        if (HasFailure())
            break;
    }
}

TEST_F(Menu, LastCharacterOfTheLastLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"a,b,", "a,b"},
        {"x\r\nab,\r\n", "x\r\nab\r\n"},
        {Gbk("x\r\n中文"), Gbk("x\r\n中")},
        {"ab\x81\x40", "ab"}, // a double-byte character whose second byte is "@"
        {"ab\r\n\r\n", "ab\r\n\r\n"},
        {"", ""},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Load(before);
        Click("N23");
        EXPECT_EQ(Text(), after);
    }
}

TEST_F(Menu, BracketsAroundTheContent) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb", "(a\r\nb)"},      {"abc", "(abc)"},
        {"a\r\n", "(a)\r\n"},        {"x(y\r\nz", "x(y\r\nz)"},
        {"a\r\nb)c", "(a\r\nb)c"},   {"(a)", "(a)"},
        {"a\r\n\r\n", "(a\r\n\r\n"}, {"", ""},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Load(before);
        Click("N24");
        EXPECT_EQ(Text(), after);
    }
}

// Replace all.

struct Replacement {
    const char* find;
    const char* replacement;
    std::string before;
    std::string after;
    const char* refusal; // nullptr: replaced
};

TEST_F(Menu, ReplaceAllOrRefuseInTheOrderOfTheChecks) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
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
        form.btnOK->setFocus();
        form.Edit2->setText(replace.find);
        form.Edit3->setText(replace.replacement);
        Load(replace.before);
        form.Button1->click();
        EXPECT_EQ(Text(), replace.after);
        EXPECT_EQ(form.Edit2->text(), replace.find);
        EXPECT_EQ(form.Edit3->text(), replace.replacement);
        if (!replace.refusal) {
            EXPECT_TRUE(platform.messages.empty());
            continue;
        }
        ASSERT_EQ(platform.messages.size(), 1u);
        const FakePlatform::Message& box = platform.messages.front();
        EXPECT_EQ(box.text, replace.refusal);
        EXPECT_EQ(box.title, "注意");
        EXPECT_EQ(box.icon, Platform::Icon::Warning);
        EXPECT_EQ(box.owner, &form);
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
    Load("xa", 0, 1);
    Click("N11"); // something to undo before
    form.Button1->click();
    Click("N10");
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
    form.Edit2->setFocus();
    Load(" x ");
    Click("N8");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(form.ComboBox1->currentText(), "");
    EXPECT_EQ(form.ComboBox1->count(), 3);
    EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(form.ComboBox2->currentText(), "");
    EXPECT_EQ(form.Edit1->text(), "");
    EXPECT_EQ(form.fileName->text(), "");
    EXPECT_EQ(form.fileDir->text(), "");
    EXPECT_EQ(form.Edit2->text(), "find");
    EXPECT_EQ(form.Edit3->text(), "put");
    EXPECT_EQ(form.focusWidget(), form.fileName);
}

// Statistics.

TEST_F(Menu, StatisticsReportInABoxWithNoOwner) {
    const std::pair<std::string, QString> cases[] = {
        {"", "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：0\r\n3.汉字个数：0"},
        {" \t\r\n", "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：0\r\n3.汉字个数：0"},
        {Gbk("abc 中文"), "\r\n1.非汉字字符个数：3\r\n2.汉字字符个数：4\r\n3.汉字个数：2"},
        {Gbk("，"), "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：2\r\n3.汉字个数：1"},
    };
    for (const auto& [document, report] : cases) {
        SCOPED_TRACE(document);
        platform.messages.clear();
        Load(document);
        Click("N20");
        EXPECT_EQ(Text(), document);
        ASSERT_EQ(platform.messages.size(), 1u);
        const FakePlatform::Message& box = platform.messages.front();
        EXPECT_EQ(box.text, report);
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.icon, Platform::Icon::Information);
        EXPECT_EQ(box.owner, nullptr);
    }
}

// Font.

TEST_F(Menu, FontDialogShowsTheLastChoiceAndCancelChangesNothing) {
    QFont chosen("DejaVu Serif");
    chosen.setPixelSize(17);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    platform.fontAnswers = {Platform::FontChoice{chosen, Qt::blue}, std::nullopt};
    Click("N9");
    Click("N9");
    ASSERT_EQ(platform.fontDialogs.size(), 2u);
    EXPECT_EQ(platform.fontDialogs[0].font.family(), "Tahoma");
    EXPECT_EQ(platform.fontDialogs[0].font.pixelSize(), 11);
    EXPECT_EQ(platform.fontDialogs[1].font, chosen);
    EXPECT_EQ(platform.fontDialogs[1].color, QColor(Qt::blue));
    EXPECT_EQ(form.mFileView->EditorFont(), chosen);
    EXPECT_EQ(form.mFileView->EditorColor(), QColor(Qt::blue));
    EXPECT_EQ(form.FontDialog1.font, chosen);
}

TEST_F(Menu, CancelledFontDialogLeavesTheEditorFont) {
    const QFont before = form.mFileView->EditorFont();
    const QColor color = form.mFileView->EditorColor();
    Click("N9");
    EXPECT_EQ(form.mFileView->EditorFont(), before);
    EXPECT_EQ(form.mFileView->EditorColor(), color);
    EXPECT_EQ(form.FontDialog1.font.family(), "Tahoma");
}

} // namespace
