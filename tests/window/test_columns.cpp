// The metrics refresh and the insertion command, run through the window's own handlers.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "QtCodePage.h"
#include "file1.h"

namespace {

using Lines = std::vector<std::string>; // UTF-8, for readable expectations

// Converts a UTF-8 expectation into GBK bytes, the form that Load appends and Document decodes, so
// the cases can be written in readable text.
std::string Gbk(const std::string& utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

// The caret label after a refresh on a blank document: both figures zero, where a caret on real
// text counts from one.
const QString kNoCaret = "[当前列：0    当前行：0]";

// One insertion run: the starting lines, the three inputs as the user would type or pick them, and
// the lines the document must hold afterwards.
struct InsertionCase {
    Lines lines;
    std::string content;
    std::string positions;
    std::string mode;
    Lines expected;
};

// Each test gets a fresh, shown form whose handlers are called directly, with the refresh as
// Timer1Timer and the insertion through bt_add; messages go to the fake platform instead of real
// boxes.
class Columns : public ::testing::Test {
protected:
    // The form is shown so that focus changes and focusWidget checks take effect.
    Columns() { form.show(); }

    // Appends without clearing; callers that reuse the document call ClearText first.
    void Load(const Lines& lines) {
        for (const std::string& line : lines)
            form.mFile.AppendLine(Gbk(line));
    }
    Lines Document() const {
        Lines lines;
        for (LineIndex i = 0; i < form.mFile.LineCount(); ++i)
            lines.push_back(codepage::ToUtf8(CodePage::Gbk, form.mFile.LineAt(i)));
        return lines;
    }
    QStringList ListItems() const {
        QStringList items;
        for (int i = 0; i < form.ComboBox1->count(); ++i)
            items << form.ComboBox1->itemText(i);
        return items;
    }
    // The list a refresh builds for a given MaxCol: a blank first item, then 1 to maxCol. For
    // maxCol 4 that is "", "1", "2", "3", "4", five items.
    static QStringList ColumnItems(int maxCol) {
        QStringList items{""};
        for (int i = 1; i <= maxCol; ++i)
            items << QString::number(i);
        return items;
    }
    void SetInputs(const std::string& content, const std::string& positions,
                   const std::string& mode) {
        form.Edit1->setText(QString::fromStdString(content));
        form.ComboBox1->setEditText(QString::fromStdString(positions));
        // findText gives -1 for a text not among the items, which leaves no mode chosen; an empty
        // mode string is used that way.
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(QString::fromStdString(mode)));
    }
    // Clicks bt_add the way the user does, through its connection and the error report.
    void Add(const std::string& content, const std::string& positions,
             const std::string& mode = "") {
        SetInputs(content, positions, mode);
        form.bt_add->click();
    }
    // A run on the case's lines that ends normally: every line rewritten, no message, the
    // inputs cleared, both buttons enabled, buffered painting off.
    void ExpectNormalEnd(const InsertionCase& c) {
        SCOPED_TRACE(c.positions + " " + c.mode + " on " + c.lines[0]);
        // Clearing, loading and refreshing first makes MaxCol match these lines, since insertion
        // reads MaxCol and the padding width comes from it.
        form.mFile.ClearText();
        Load(c.lines);
        form.Timer1Timer();
        // The refresh may report nothing, but messages left from earlier cases would break the
        // empty check below.
        platform.messages.clear();
        Add(c.content, c.positions, c.mode);
        EXPECT_EQ(Document(), c.expected);
        EXPECT_TRUE(platform.messages.empty());
        ExpectInputsCleared();
        ExpectButtonsEnabled();
        EXPECT_FALSE(form.mFile.Editing());
    }
    void ExpectButtonsEnabled() const {
        EXPECT_TRUE(form.bt_add->isEnabled());
        EXPECT_TRUE(form.btnOK->isEnabled());
    }
    void ExpectInputsCleared() const {
        EXPECT_EQ(form.Edit1->text(), "");
        EXPECT_EQ(form.ComboBox1->currentText(), "");
        EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
        EXPECT_EQ(form.ComboBox2->currentText(), "");
    }

    // Declared before form, so the fake platform is constructed first and destroyed last,
    // outliving every call the form makes to it.
    FakePlatform platform;
    TForm1 form;
};

// ---- The refresh ------------------------------------------------------------------------------

TEST_F(Columns, ABlankDocumentKeepsTheFiguresItHad) {
    // No lines at all, and lines holding only spaces, tabs or nothing, count as blank alike;
    // neither changes the figures from their start-up zeros.
    for (const Lines& blank : {Lines{}, Lines{"  ", "\t", ""}}) {
        form.mFile.ClearText();
        Load(blank);
        form.Timer1Timer();
        EXPECT_EQ(form.Label5->text(), "0");
        EXPECT_EQ(form.Label7->text(), "0");
        EXPECT_EQ(form.Label8->text(), kNoCaret);
        EXPECT_EQ(MaxCol, 0);
        EXPECT_EQ(form.ComboBox1->count(), 0);
    }
    // After a refresh on "abc" has set 1 line and 4 columns, clearing the text and refreshing
    // again keeps those figures instead of resetting them.
    form.mFile.ClearText();
    Load({"abc"});
    form.Timer1Timer();
    form.mFile.ClearText();
    form.Timer1Timer();
    EXPECT_EQ(form.Label5->text(), "1");
    EXPECT_EQ(form.Label7->text(), "4");
    EXPECT_EQ(MaxCol, 4);
    EXPECT_EQ(ListItems(), ColumnItems(4));
}

struct FiguresCase {
    std::string text; // UTF-8, line breaks as the editor holds them
    int lineCount;
    int maxCol;
};

TEST_F(Columns, RefreshCountsLinesAndColumnsOfTheLongestUntrimmedLine) {
    // maxCol is the longest line's character count plus one, with spaces kept. "abc" gives 3+1=4,
    // "中文ab" gives 4+1=5, and "  ab  " gives 6+1=7. "a\rb\nc" is one line of five characters, so
    // it gives 6.
    const FiguresCase cases[] = {
        {"abc", 1, 4},
        {"中文ab", 1, 5}, // columns, not bytes
        {"  ab  ", 1, 7},
        {"abc\r\nabcdef\r\n", 2, 7}, // the empty piece after the last break is no line
        {"\r\n\r\nx\r\n\r\n", 4, 2},
        {"a\rb\nc", 1, 6}, // a lone CR or LF is a character of its line
    };
    for (const FiguresCase& c : cases) {
        SCOPED_TRACE(c.text);
        form.mFile.SetWholeText(Gbk(c.text));
        form.Timer1Timer();
        EXPECT_EQ(form.Label5->text(), QString::number(c.lineCount));
        EXPECT_EQ(form.Label7->text(), QString::number(c.maxCol));
        EXPECT_EQ(MaxCol, c.maxCol);
        EXPECT_EQ(ListItems(), ColumnItems(c.maxCol));
        EXPECT_EQ(form.ComboBox1->currentText(), "");
    }
}

TEST_F(Columns, RefreshShowsTheCaretFromOne) {
    Load({"abcdef", "中文xyz"});
    form.mFile.SetSelection(0, 0);
    form.Timer1Timer();
    EXPECT_EQ(form.Label8->text(), "[当前列：1    当前行：1]");
    form.mFile.SetSelection(8 + 2, 0); // after the first Chinese character: 2 bytes
    form.Timer1Timer();
    EXPECT_EQ(form.Label8->text(), "[当前列：3    当前行：2]");
    // A selection from 1 with length 2 ends at byte 3, so the label shows column 3+1=4.
    form.mFile.SetSelection(1, 2); // the caret stands at the selection's end
    form.Timer1Timer();
    EXPECT_EQ(form.Label8->text(), "[当前列：4    当前行：1]");
}

// The caret's column counts the line before it as GBK holds it, whatever the document's code
// page: 中 is two.
TEST_F(Columns, TheCaretTextIsTheSameInEveryCodePage) {
    for (const CodePage cp : codepage::kCodePages) {
        form.mFile.ClearText();
        form.mFile.SetDocumentCodePage(cp);
        form.mFile.SetWholeText(codepage::FromUtf8(cp, "abcdef\r\n中文xyz"));
        // Eight UTF-16 units cover "abcdef\r\n", and one more passes 中, so the caret sits after 中
        // in every encoding. GBK still counts 中 as two columns, giving column 3.
        form.mFile.SetSelection(form.mFile.OffsetOfUtf16(8 + 1), 0);
        form.Timer1Timer();
        EXPECT_EQ(form.Label8->text(), "[当前列：3    当前行：2]") << codepage::Name(cp);
    }
}

TEST_F(Columns, ABlankPositionTextIsRefilledAndAnyOtherKeepsTheList) {
    Load({"abc"});
    // A single space trims to blank, so the refresh refills the list and empties the box's text.
    form.ComboBox1->setEditText(" ");
    form.Timer1Timer();
    EXPECT_EQ(ListItems(), ColumnItems(4));
    EXPECT_EQ(form.ComboBox1->currentText(), "");

    // "3" is not blank, so the later refresh raises MaxCol to 9 but leaves the four-column list
    // and the typed text as they were.
    form.ComboBox1->setEditText("3");
    form.mFile.AppendLine("abcdefgh");
    form.Timer1Timer();
    EXPECT_EQ(MaxCol, 9);
    EXPECT_EQ(ListItems(), ColumnItems(4));
    EXPECT_EQ(form.ComboBox1->currentText(), "3");

    form.ComboBox1->setCurrentIndex(2); // picked from the list: not blank either
    form.mFile.AppendLine("abcdefghij");
    form.Timer1Timer();
    EXPECT_EQ(ListItems(), ColumnItems(4));
    EXPECT_EQ(form.ComboBox1->currentText(), "2");
}

// Refilling the list resets the box's text, which would throw away what an input method is
// composing in the empty box; the refill waits until the composition ends.
TEST_F(Columns, TheRefillWaitsWhileAnInputMethodComposesInTheEmptyBox) {
    Load({"abc"});
    form.Timer1Timer();
    form.ComboBox1->setFocus();
    // A preedit string with no commit starts a composition in the still-empty box.
    QInputMethodEvent composing("lie", {});
    QApplication::sendEvent(form.ComboBox1, &composing);
    form.mFile.AppendLine("abcdefgh");
    // Two refreshes show that the wait holds on every tick, not just the first, while MaxCol is
    // still updated.
    form.Timer1Timer();
    form.Timer1Timer();
    EXPECT_EQ(ListItems(), ColumnItems(4));
    EXPECT_EQ(MaxCol, 9);

    // An event with neither preedit nor commit ends the composition; the box is blank, so the next
    // refresh builds the list for MaxCol 9.
    QInputMethodEvent cancelled; // the user dropped the composition: the box is blank again
    QApplication::sendEvent(form.ComboBox1, &cancelled);
    form.Timer1Timer();
    EXPECT_EQ(ListItems(), ColumnItems(9));

    QApplication::sendEvent(form.ComboBox1, &composing);
    QInputMethodEvent committed;
    // A committed "列" makes the box's text non-blank, so the following refresh keeps it.
    committed.setCommitString("列");
    QApplication::sendEvent(form.ComboBox1, &committed);
    form.Timer1Timer();
    EXPECT_EQ(form.ComboBox1->currentText(), "列");
}

// Refreshes that find the position text not blank leave the box as the user is using it: its
// text, caret and selection, while the list they would build grows. A full-width space looks
// blank but is not blank by the trim rule.
TEST_F(Columns, RefreshesLeaveTheCaretAndSelectionInAPositionTextAlone) {
    struct Case {
        QString text;
        int selectionStart; // the caret, when nothing is selected
        int selectionLength;
    };
    // A negative length selects backwards from selectionStart, so {"12,3", 3, -2} selects "2,"
    // with the caret at 1. The last case is a full-width space.
    const Case cases[] = {
        {"3", 1, 0}, {"1,5", 0, 0}, {"1,5", 2, 1}, {"12,3", 3, -2}, {"列", 0, 1}, {"　", 1, 0},
    };
    Load({"abc"});
    form.ComboBox1->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        form.ComboBox1->setEditText(c.text);
        QLineEdit* edit = form.ComboBox1->lineEdit();
        edit->setSelection(c.selectionStart, c.selectionLength);
        const int caret = edit->cursorPosition();
        const QString selected = edit->selectedText();
        // Each case lengthens the longest line, so a refill would change the list; two refreshes
        // check that nothing in the box moves on either.
        form.mFile.AppendLine("abcdefgh");
        form.Timer1Timer();
        form.Timer1Timer();
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(edit->cursorPosition(), caret);
        EXPECT_EQ(edit->selectedText(), selected);
    }
}

TEST_F(Columns, TheListOfAVeryLongLineOffersEveryColumnAndCanBeEmptied) {
    // A line of 1,000,000 characters gives MaxCol 1,000,001, so the list holds that many numbers
    // plus the blank item: 1,000,002.
    form.mFile.AppendLine(std::string(1'000'000, 'a'));
    form.Timer1Timer();
    ASSERT_EQ(form.ComboBox1->count(), 1'000'002);
    EXPECT_EQ(form.ComboBox1->itemText(0), "");
    EXPECT_EQ(form.ComboBox1->itemText(1'000'001), "1000001");
    form.ComboBox1->setCurrentIndex(77);
    EXPECT_EQ(form.ComboBox1->currentText(), "77");
    form.ComboBox1->clear(); // as loading a file empties it
    EXPECT_EQ(form.ComboBox1->count(), 0);
}

TEST_F(Columns, AChangeStartsTheStoppedTimer) {
    ASSERT_TRUE(form.Timer1->isActive());
    form.Timer1->stop();
    form.mFile.ClearText(); // raises no change event
    EXPECT_FALSE(form.Timer1->isActive());
    // Any change through the document restarts the stopped refresh timer with a one-second
    // interval.
    form.mFile.AppendLine("b");
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);

    form.Timer1->stop();
    form.Timer1Timer(); // the refresh itself neither starts nor stops it
    EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(Columns, MultMaxGivesTheLargestAndComplainsAboutNothing) {
    // The same value twice and an all-negative list both yield their largest value without any
    // message.
    EXPECT_EQ(form.MultMax({3}), 3);
    EXPECT_EQ(form.MultMax({-5, -2, -9}), -2);
    EXPECT_EQ(form.MultMax({1, 7, 7, 2}), 7);
    EXPECT_TRUE(platform.messages.empty());
    // An empty list reports through the platform as an owned box with no icon; its return value is
    // not checked here.
    form.MultMax({});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "MultMax:不能计算给定参数的最大值！");
    EXPECT_EQ(platform.messages[0].title, ApplicationTitle());
    EXPECT_EQ(platform.messages[0].icon, Platform::Icon::None);
    EXPECT_EQ(platform.messages[0].owner, &form);
}

// ---- Column insertion --------------------------------------------------------------------------

TEST_F(Columns, InsertionReadsItsInputsAndEndsWithThemCleared) {
    const InsertionCase cases[] = {
        {{"ab"}, "X", "1", "后面", {"XabX"}},               // positions, then the edge mode
        {{"a", "abc "}, "0", "", "后补", {"a000", "abc0"}}, // MaxCol 5 from the refresh
    };
    for (const InsertionCase& c : cases)
        ExpectNormalEnd(c);
}

TEST_F(Columns, WhileThePassRunsTheCommandHoldsTheWindowAndFreesItAfter) {
    Load({"a", "b", "c"});
    form.Timer1Timer();
    form.Edit2->setFocus();
    int turns = 0;
    // Runs each time the pass pumps events. While the pass runs, both buttons must be disabled,
    // buffered painting on and the wait cursor pushed.
    platform.onProcessEvents = [&] {
        ++turns;
        EXPECT_FALSE(form.bt_add->isEnabled());
        EXPECT_FALSE(form.btnOK->isEnabled());
        EXPECT_TRUE(form.mFile.Editing());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    };
    Add("X", "1", "前后");
    EXPECT_GT(turns, 0);
    // Afterwards the override cursor is popped and the focus returns to Edit2, where it was before
    // the click.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form.focusWidget(), form.Edit2);
    ExpectButtonsEnabled();
}

TEST_F(Columns, TheClickedButtonKeepsTheFocusThroughTheRun) {
    Load({"a"});
    form.Timer1Timer();
    form.bt_add->setFocus();
    Add("X", "", "前面");
    EXPECT_EQ(Document(), Lines({"Xa"}));
    EXPECT_EQ(form.focusWidget(), form.bt_add); // not left on the edge-mode list
}

// ---- Refusals ----------------------------------------------------------------------------------

struct RefusalCase {
    std::string content;
    std::string positions;
    std::string mode;
    QString message;
    QString title;
    Platform::Icon icon;
    // When this is nullptr, the focus must stay on Edit2, where each case puts it before clicking.
    const char* focus; // object name; nullptr: the focus does not move
    // Whether the buttons must be disabled while the message box is up; only the position above
    // MaxCol refuses after the command has locked the window.
    bool buttonsDisabledMeanwhile;
};

TEST_F(Columns, RefusedInputChangesNothingAndEnablesBothButtons) {
    const QString stop = ApplicationTitle();
    // Blank content and blank positions are refused before anything is locked. Position 11 is
    // above MaxCol 10 and is refused inside the command. "1 ," fails integer conversion and
    // reaches the error report with the stop icon and the application title.
    const RefusalCase cases[] = {
        {"   ", "1", "前面", "新增加的内容不能为空！", "注意", Platform::Icon::Warning, "Edit1",
         false},
        {"X", " ", "", "新增加内容的位置不能为空！", "注意", Platform::Icon::Warning, "ComboBox1",
         false},
        {"X", "3,11,99", "前面", "注意：所新增内容位置11大于最大列数！", "警告",
         Platform::Icon::Warning, "ComboBox1", true},
        {"X", "1 ,3", "", "'1 ' is not a valid integer value.", stop, Platform::Icon::Stop, nullptr,
         false},
    };
    // "abcdefghi" is 9 characters, so MaxCol is 9+1=10.
    Load({"abcdefghi", "  x"}); // MaxCol 10
    form.Timer1Timer();
    const std::string before = form.mFile.WholeText();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        platform.messages.clear();
        form.Edit2->setFocus();
        std::optional<bool> enabledMeanwhile;
        // Records the buttons' state at the moment the box would be shown, not after the click
        // returns.
        platform.onMessageBox = [&](const FakePlatform::Message&) {
            enabledMeanwhile = form.bt_add->isEnabled() && form.btnOK->isEnabled();
        };
        Add(c.content, c.positions, c.mode);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, c.message);
        EXPECT_EQ(platform.messages[0].title, c.title);
        EXPECT_EQ(platform.messages[0].icon, c.icon);
        EXPECT_EQ(platform.messages[0].owner, &form);
        if (c.icon != Platform::Icon::Stop) { // the error report comes after the command ended
            EXPECT_EQ(enabledMeanwhile, !c.buttonsDisabledMeanwhile);
        }
        EXPECT_EQ(form.focusWidget()->objectName(), c.focus ? c.focus : "Edit2");
        // A refused run leaves the document bytes and all three inputs exactly as they were.
        EXPECT_EQ(form.mFile.WholeText(), before);
        EXPECT_EQ(form.Edit1->text(), QString::fromStdString(c.content));
        EXPECT_EQ(form.ComboBox1->currentText(), QString::fromStdString(c.positions));
        EXPECT_EQ(form.ComboBox2->currentText(), QString::fromStdString(c.mode));
        EXPECT_FALSE(form.mFile.Editing());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ExpectButtonsEnabled();
    }
}

TEST_F(Columns, RightAfterStartUpEveryColumnIsAboveMaxCol) {
    Load({"abc"}); // no refresh has run on it
    // MaxCol is global and stays 0 until a refresh runs, so even column 1 is above it.
    ASSERT_EQ(MaxCol, 0);
    Add("X", "1");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "注意：所新增内容位置1大于最大列数！");
    EXPECT_EQ(Document(), Lines({"abc"}));
}

// ---- Edge and padding modes ---------------------------------------------------------------------

struct OverflowCase {
    Lines lines;
    std::string content;
    std::string mode;
    bool refreshed; // whether a refresh has set MaxCol
    QString message;
};

TEST_F(Columns, PaddingThatOverflowsStopsWithItsModesMessage) {
    const QString front = "注意：合并前补内容现已超出最大列,不予执行,请检查后重新输入！";
    const QString behind = "注意：合并后补内容现已超出最大列,不予执行,请检查后重新输入！";
    const OverflowCase cases[] = {
        {{"a", "abc", "b"}, "00", "前补", true, front},
        {{"a", "abc", "b"}, "00", "后补", true, behind},
        {{"", "a"}, "0", "前补", false, front}, // MaxCol still 0 from start-up
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.content);
        form.mFile.ClearText();
        // MaxCol is shared by every test and case. Resetting it gives the unrefreshed case the
        // start-up value its overflow depends on.
        MaxCol = 0;
        Load(c.lines);
        if (c.refreshed)
            form.Timer1Timer();
        platform.messages.clear();
        bool editingMeanwhile = false;
        platform.onMessageBox = [&](const FakePlatform::Message&) {
            // The message must be shown while buffered painting is still on, that is, before the
            // pass has ended.
            editingMeanwhile = form.mFile.Editing();
        };
        form.Edit2->setFocus();
        Add(c.content, "", c.mode);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, c.message);
        EXPECT_EQ(platform.messages[0].title, "注意");
        EXPECT_EQ(platform.messages[0].icon, Platform::Icon::Warning);
        EXPECT_EQ(platform.messages[0].owner, &form);
        EXPECT_TRUE(editingMeanwhile);
        EXPECT_FALSE(form.mFile.Editing());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Unlike a refusal, an overflow clears the inputs and moves the focus to the content box.
        EXPECT_EQ(form.focusWidget(), form.Edit1);
        ExpectInputsCleared();
        ExpectButtonsEnabled();
    }
}

TEST_F(Columns, ARefreshDuringTheRunDoesNotMoveThePaddingTarget) {
    for (const char* mode : {"前补", "后补"}) {
        SCOPED_TRACE(mode);
        form.mFile.ClearText();
        Load({"a", "a", "abc"});
        // The longest line "abc" gives MaxCol 4, so the padding target is 3 columns.
        form.Timer1Timer(); // MaxCol 4: pad to 3 columns
        int turns = 0;
        platform.onProcessEvents = [&] {
            // On the second event turn, the document gets a seven-character line and a refresh
            // raises MaxCol to 8 in the middle of the pass.
            if (++turns != 2)
                return;
            // The user adds a longer line, and the refresh timer fires before the next line.
            form.mFile.AppendLine("abcdefg");
            form.Timer1Timer();
            ASSERT_EQ(MaxCol, 8);
        };
        Add("0", "", mode);
        const bool front = std::string(mode) == "前补";
        // The first two lines are padded to 3, not to the 7 that the new MaxCol would give. "abc"
        // needs nothing, and the appended line is left as typed.
        EXPECT_EQ(Document(),
                  Lines({front ? "00a" : "a00", front ? "00a" : "a00", "abc", "abcdefg"}));
        EXPECT_TRUE(platform.messages.empty());
        // Cleared so that the callback, which captures this iteration's local counter, is not
        // called once the counter is gone.
        platform.onProcessEvents = nullptr;
    }
}

} // namespace
