// The "SQL辅助" submenu: its place and captions, its entries run through the menu, and the dialog
// that asks N and a text.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CodePage.h"
#include "EveryNLinesDialog.h"
#include "FakePlatform.h"
#include "file1.h"

namespace {

// Each test builds a fresh FakePlatform and form, loads text, queues dialog answers in
// platform.everyNLinesAnswers and triggers menu actions by object name. The platform member is
// declared before the form, so it is built first and destroyed last.
class SqlAid : public ::testing::Test {
protected:
    // Clears the text, sets the code page and then loads the bytes, so the text is taken in that
    // code page. SetSelection then selects length bytes from start. As the runs below show, a
    // length of 0 makes the entries act on the whole text.
    void Load(const std::string& text, Offset start = 0, Offset length = 0,
              CodePage cp = CodePage::Gbk) {
        form.mFile.ClearText();
        form.mFile.SetDocumentCodePage(cp);
        form.mFile.SetWholeText(text);
        form.mFile.SetSelection(start, length);
    }
    std::string Text() const { return form.mFile.WholeText(); }
    // ASSERT_NE in a void helper returns only from Click, not from the calling test, so a missing
    // action shows up as a failure and the test goes on.
    void Click(const char* name) const {
        QAction* action = form.PopupMenu1->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // Only n and text are set; the dialog's title and labels keep their defaults, which the fake
    // platform ignores when it replays an answer.
    static Platform::EveryNLines Answer(std::int64_t n, const QString& text) {
        Platform::EveryNLines answer;
        answer.n = n;
        answer.text = text;
        return answer;
    }

    FakePlatform platform;
    TForm1 form;
};

// The popup has 29 actions: 27 entries and separators above, a separator at index 27, and the
// submenu at index 28.
TEST_F(SqlAid, IsTheLastEntryAfterASeparatorWithItsOwnKeys) {
    const QList<QAction*> actions = form.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 29);
    EXPECT_TRUE(actions[27]->isSeparator());
    const QAction* entry = actions[28];
    EXPECT_EQ(entry->objectName(), "SqlAid");
    ASSERT_NE(entry->menu(), nullptr);
    // No key of its own: the menu gives it one that no entry above holds.
    const QRegularExpression addedKey(R"(^SQL辅助\(&([0-9A-Z])\)$)");
    const QRegularExpressionMatch match = addedKey.match(entry->text());
    ASSERT_TRUE(match.hasMatch()) << entry->text().toStdString();
    // The captured key letter must not appear as "(&K)" in any of the 27 captions above the
    // separator.
    for (qsizetype i = 0; i < 27; ++i)
        EXPECT_FALSE(actions[i]->text().contains("(&" + match.captured(1) + ")"))
            << actions[i]->text().toStdString();

    const std::pair<const char*, const char*> expected[] = {
        {"SqlDoubleQuotes", "单引号加倍(&Q)"},
        {"SqlRemoveDuplicates", "去重复行(&D)"},
        {"SqlJoinEveryN", "每N行合并(&J)..."},
        {"SqlInsertEveryN", "每N行插入(&I)..."},
    };
    const QList<QAction*> steps = entry->menu()->actions();
    ASSERT_EQ(steps.size(), std::size(expected));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i]->objectName(), expected[i].first);
        EXPECT_EQ(steps[i]->text(), expected[i].second);
        // Each step must be both enabled and visible whatever the selection, since the text is
        // empty here.
        EXPECT_TRUE(steps[i]->isEnabled() && steps[i]->isVisible());
    }
}

// Describes one run: the entry's object name, an optional dialog answer (empty for the entries
// that ask nothing), the text before, the selection as start and length, and the expected text
// after.
struct StepRun {
    const char* entry;
    std::optional<Platform::EveryNLines> answer; // for the entries that ask
    std::string before;
    Offset start, length;
    std::string after;
};

// Each entry changes the text as one command that one undo takes back, on the selection's lines
// or on the whole text.
TEST_F(SqlAid, EachEntryIsOneChangeThatOneUndoTakesBack) {
    // Counts TextChanged calls, so a step that edited the text line by line would report more than
    // one. The counter is a local, so it is removed at the end, before it goes out of scope.
    struct Counter : EditorListener {
        int changes = 0;
        void TextChanged(const TextChange&) override { ++changes; }
    } counter;
    form.mFile.AddListener(&counter);
    // Worked cases: with start 3 and length 4, "1\r\n2" is the selected part, so n=5 simply joins
    // those two lines into "1,2" and leaves x and y alone. Inserting with n=1 puts GO between
    // lines but not after the last one: three lines give two GOs, and a selection over a and b
    // gives one.
    const StepRun runs[] = {
        {"SqlDoubleQuotes", {}, "O'Neil\r\nit's\r\n", 0, 0, "O''Neil\r\nit''s\r\n"},
        {"SqlDoubleQuotes", {}, "'a'\r\n'b'", 1, 5, "'a''\r\n''b'"},
        {"SqlRemoveDuplicates", {}, "a\r\nb\r\na\r\nb\r\n", 0, 0, "a\r\nb\r\n"},
        {"SqlRemoveDuplicates", {}, "a\r\na\r\nb\r\nb", 4, 6, "a\r\na\r\nb"},
        {"SqlJoinEveryN", Answer(2, ";"), "1\r\n2\r\n3\r\n", 0, 0, "1;2\r\n3\r\n"},
        {"SqlJoinEveryN", Answer(5, ","), "x\r\n1\r\n2\r\ny", 3, 4, "x\r\n1,2\r\ny"},
        {"SqlInsertEveryN", Answer(1, "GO"), "a\r\nb\r\nc", 0, 0, "a\r\nGO\r\nb\r\nGO\r\nc"},
        {"SqlInsertEveryN", Answer(1, "GO"), "a\r\nb\r\nc", 0, 4, "a\r\nGO\r\nb\r\nc"},
    };
    for (const StepRun& run : runs) {
        SCOPED_TRACE(testing::Message() << run.entry << " on " << testing::PrintToString(run.before)
                                        << " selecting " << run.start << "+" << run.length);
        Load(run.before, run.start, run.length);
        platform.everyNLinesAnswers = {run.answer};
        counter.changes = 0;
        Click(run.entry);
        EXPECT_EQ(Text(), run.after);
        EXPECT_EQ(counter.changes, 1);
        // N10 is used as the undo here; one trigger must restore the text exactly.
        Click("N10");
        EXPECT_EQ(Text(), run.before);
    }
    form.mFile.RemoveListener(&counter);
}

// Typing "#" and undoing it leaves an undone change in the history. If an entry records nothing,
// N10 brings the "#" back; if it had recorded a change, N10 would undo that change instead and the
// text would not be "#"+text.
TEST_F(SqlAid, ACancelledDialogOrNothingToChangeLeavesTheHistoryAlone) {
    // The two dialog entries get no queued answer, so the fake platform treats their dialog as
    // cancelled.
    const std::pair<const char*, std::string> runs[] = {
        {"SqlDoubleQuotes", "abc"},  {"SqlRemoveDuplicates", "a\r\nb\r\n"},
        {"SqlJoinEveryN", "a\r\nb"}, {"SqlInsertEveryN", "a\r\nb"}, // cancelled
        {"SqlDoubleQuotes", ""},     {"SqlRemoveDuplicates", ""},
    };
    for (const auto& [entry, text] : runs) {
        SCOPED_TRACE(entry);
        Load(text);
        form.mFile.ReplaceSelectedText("#", true);
        form.mFile.UndoLastChange();
        Click(entry);
        EXPECT_EQ(Text(), text);
        Click("N10");
        EXPECT_EQ(Text(), "#" + text);
    }
}

// The question starts with the defaults and then shows the last answer; a cancel forgets
// nothing, and each entry remembers its own.
TEST_F(SqlAid, TheDialogShowsTheDefaultsThenTheLastAnswer) {
    Load("a\r\nb\r\nc");
    // The first join (2, "|") turns "a\r\nb\r\nc" into "a|b\r\nc". The second answer is a cancel,
    // and the third (3, "") joins both remaining lines.
    platform.everyNLinesAnswers = {Answer(2, "|"), std::nullopt, Answer(3, "")};
    Click("SqlJoinEveryN");
    Click("SqlJoinEveryN");
    Click("SqlJoinEveryN");
    Click("SqlInsertEveryN"); // cancelled: no answers left
    ASSERT_EQ(platform.everyNLinesDialogs.size(), 4u);
    const auto& shown = platform.everyNLinesDialogs;
    EXPECT_EQ(shown[0].title, "每N行合并");
    EXPECT_EQ(shown[0].textName, "分隔符");
    EXPECT_EQ(shown[0].n, 1000);
    EXPECT_EQ(shown[0].text, ",");
    // The cancel in between did not reset the remembered answer, so the second and third dialogs
    // both show 2 and "|".
    for (const std::size_t i : {1u, 2u}) {
        EXPECT_EQ(shown[i].n, 2);
        EXPECT_EQ(shown[i].text, "|");
    }
    // Insert has its own memory, so it still shows its defaults, 1000 and "GO", after the joins.
    EXPECT_EQ(shown[3].title, "每N行插入");
    EXPECT_EQ(shown[3].textName, "插入行");
    EXPECT_EQ(shown[3].n, 1000);
    EXPECT_EQ(shown[3].text, "GO");
    EXPECT_EQ(Text(), "a|bc"); // "a|b\r\nc" joined again in threes, with no separator
}

// What the user types crosses into the document's own code page.
TEST_F(SqlAid, TheTypedTextBecomesBytesOfTheDocumentsCodePage) {
    // The fullwidth comma is given as UTF-8 and must come out in the document's own bytes for GBK,
    // UTF-8 and UTF-16LE alike.
    for (const CodePage cp : {CodePage::Gbk, CodePage::Utf8, CodePage::Utf16Le}) {
        SCOPED_TRACE(std::string(codepage::Name(cp)));
        Load(codepage::FromUtf8(cp, "甲\r\n乙"), 0, 0, cp);
        platform.everyNLinesAnswers = {Answer(2, "，")};
        Click("SqlJoinEveryN");
        EXPECT_EQ(Text(), codepage::FromUtf8(cp, "甲，乙"));
    }
    // A Hangul syllable and a character outside the Basic Multilingual Plane both fit in UTF-8, so
    // no message may appear.
    Load("a\r\nb", 0, 0, CodePage::Utf8); // any character goes into a Unicode document
    platform.everyNLinesAnswers = {Answer(1, "한𠀀")};
    Click("SqlInsertEveryN");
    EXPECT_EQ(Text(), "a\r\n한𠀀\r\nb");
    EXPECT_TRUE(platform.messages.empty());
}

// A character the document cannot hold is refused by the error report, and nothing changes; the
// answer is still kept for the next time.
TEST_F(SqlAid, TextTheDocumentCannotHoldIsRefused) {
    // Load uses GBK by default, which cannot hold "한". After the refusal, N10 must bring back the
    // undone "#", which shows that the refused entry recorded no change.
    for (const char* entry : {"SqlJoinEveryN", "SqlInsertEveryN"}) {
        SCOPED_TRACE(entry);
        Load("a\r\nb");
        form.mFile.ReplaceSelectedText("#", true);
        form.mFile.UndoLastChange();
        platform.messages.clear();
        platform.everyNLinesAnswers = {Answer(1, "한")};
        Click(entry);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].icon, Platform::Icon::Stop);
        EXPECT_TRUE(platform.messages[0].text.contains("“한”"))
            << platform.messages[0].text.toStdString();
        EXPECT_EQ(Text(), "a\r\nb");
        Click("N10");
        EXPECT_EQ(Text(), "#a\r\nb");
    }
    // Both dialogs keep the refused text as their remembered answer.
    EXPECT_EQ(form.JoinEveryNDialog.text, "한");
    EXPECT_EQ(form.InsertEveryNDialog.text, "한");
}

// The dialog itself.

Platform::EveryNLines JoinQuestion() {
    // The fields are title, text label, a letter matching the access key in the text label's
    // caption, default count and default text.
    return {"每N行合并", "分隔符", 'S', 1000, ","};
}

TEST(EveryNLinesDialog, ShowsTheQuestionWithLabelledFieldsForKeyboardAndScreenReaders) {
    EveryNLinesDialog dialog(nullptr, JoinQuestion());
    EXPECT_EQ(dialog.windowTitle(), "每N行合并");
    EXPECT_EQ(dialog.countField->text(), "1000");
    EXPECT_EQ(dialog.textField->text(), ",");
    const std::pair<QLineEdit*, const char*> fields[] = {
        {dialog.countField, "行数N(&N)："},
        {dialog.textField, "分隔符(&S)："},
    };
    for (const auto& [field, caption] : fields) {
        SCOPED_TRACE(caption);
        QLabel* label = nullptr;
        // The label is found through its buddy, the link that Qt uses to send the label's access
        // key to the field.
        for (QLabel* candidate : dialog.findChildren<QLabel*>())
            if (candidate->buddy() == field)
                label = candidate;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), caption);
        // The accessible name must be a non-empty prefix of the visible caption, so a screen
        // reader announces the same words.
        EXPECT_FALSE(field->accessibleName().isEmpty());
        EXPECT_TRUE(label->text().startsWith(field->accessibleName()));
    }
    EXPECT_EQ(dialog.focusWidget(), dialog.countField);
    // The count starts focused and fully selected, so typing a digit replaces 1000.
    EXPECT_EQ(dialog.countField->selectedText(), "1000");
}

TEST(EveryNLinesDialog, RefusesACountThatIsNotAWholeNumberOfAtLeastOne) {
    FakePlatform platform;
    // The rejected inputs include a trailing space and a value above the largest 64-bit signed
    // integer.
    for (const char* typed : {"", "0", "-3", "abc", "1.5", "12 ", "10000000000000000000"}) {
        SCOPED_TRACE(typed);
        EveryNLinesDialog dialog(nullptr, JoinQuestion());
        dialog.show();
        dialog.countField->setText(typed);
        // Focus is moved away first, so the later check proves that the refusal puts the focus
        // back on the count field.
        dialog.textField->setFocus();
        platform.messages.clear();
        // Calling accept() directly still goes through the check, so the dialog stays open and
        // gives no Accepted result.
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "注意");
        EXPECT_EQ(platform.messages[0].icon, Platform::Icon::Warning);
        EXPECT_EQ(platform.messages[0].owner, &dialog);
        EXPECT_TRUE(platform.messages[0].text.contains("大于0的整数"));
        EXPECT_EQ(dialog.focusWidget(), dialog.countField);
    }
}

TEST(EveryNLinesDialog, EnterAcceptsWhatWasTypedAndEscapeCancels) {
    FakePlatform platform;
    {
        EveryNLinesDialog dialog(nullptr, JoinQuestion());
        dialog.show();
        dialog.countField->setText("1");
        dialog.textField->setText(" OR ");
        // Return typed in the text field accepts the dialog, and the spaces around OR are kept as
        // typed.
        QTest::keyClick(dialog.textField, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Answer().n, 1);
        EXPECT_EQ(dialog.Answer().text, " OR ");
        EXPECT_EQ(dialog.Answer().title, "每N行合并");
    }
    {
        EveryNLinesDialog dialog(nullptr, JoinQuestion());
        dialog.show();
        dialog.countField->setText("7");
        // Escape rejects and hides the dialog even though a valid count was typed.
        QTest::keyClick(dialog.countField, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Neither the accept nor the cancel may show a message.
    EXPECT_TRUE(platform.messages.empty());
}

} // namespace
