// Long passes that hand control to the message loop once per line, under load: timer ticks, the
// user's typing and keys, a drop, the open command, every menu command and replace-all land
// between two lines, drawn from a fixed pseudo-random sequence.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePage.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "TestFiles.h"
#include "file1.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 20000;
constexpr Offset kTextLimit = 1 << 20;

// Lines of varied length, with runs of spaces and Chinese characters, many of them equal apart
// from spaces, so that the line repairs find matches all over the document.
std::string LargeDocument() {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += "line " + std::to_string(i % 97);
        if (i % 3 == 0)
            text += "  a   b ";
        if (i % 5 == 0)
            text += codepage::FromUtf8(CodePage::Gbk, "中文");
        if (i % 13 == 0)
            text += std::string(static_cast<std::size_t>(i % 40), 'x');
        text += "\r\n";
    }
    return text;
}

// The editor's copies are kept small: a copy of the whole document pasted again and again would
// make it grow without bound. A large text comes only from elsewhere (Hold).
class SmallClipboard : public Clipboard {
public:
    std::optional<std::string> Text(CodePage) const override { return text_; }
    void SetText(std::string_view text, CodePage) override { text_ = text.substr(0, 4096); }
    void Hold(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

struct Insertion {
    const char* content;
    const char* positions;
    const char* mode; // UTF-8
};

class Reentrancy : public ::testing::Test {
protected:
    Reentrancy() {
        form.mFile.SetClipboard(&clipboard);
        form.show();
        dropped = QString::fromStdString((dir / "dropped.txt").string());
        std::ofstream(dir / "dropped.txt", std::ios::binary) << "dropped\r\n";
        platform.onProcessEvents = [this] { Turn(); };
    }
    ~Reentrancy() override { platform.onProcessEvents = nullptr; }

    void LoadLargeDocument() {
        form.mFile.SetWholeText(LargeDocument());
        form.Timer1Timer();
    }

    bool InsertionRunning() const { return !form.bt_add->isEnabled(); }

    // One turn of the message loop: most turns bring nothing, some a tick, the user's typing or
    // a command. Turns inside a command that itself processes messages are quieter and bring no
    // further such command, so nesting stays at two levels.
    void Turn() {
        ++turnDepth;
        if (turnDepth == 1 || random() % 10 == 0)
            Act();
        --turnDepth;
    }

    void Act() {
        if (form.mFile.TextLength() > kTextLimit || form.mFile.LineCount() < kLines / 4) {
            // Commands emptied most of the document, or padding towards a joined line made it
            // huge: the user pastes a large text over all of it, and a tick follows the change.
            Do("refill", [this] {
                clipboard.Hold(LargeDocument());
                form.PopupMenu1->findChild<QAction*>("N5")->trigger();
            });
            Refresh();
            CheckModel();
            return;
        }
        const unsigned draw = random() % 1000;
        if (draw < 12)
            Refresh();
        else if (draw < 17)
            Do("Timer2Timer", [this] { form.Timer2Timer(); });
        else if (draw < 23)
            Do("type", [this] { TypeAtRandomPlace(); });
        else if (draw < 28)
            Do("keys", [this] { PressRandomKey(); });
        else if (draw < 32)
            Do("select", [this] { SelectRandomRange(); });
        else if (draw < 33)
            Do("drop", [this] { Drop(); });
        else if (draw < 34)
            Do("open", [this] { Open(); });
        else if (draw < 38)
            Do("menu", [this] { TriggerRandomMenuEntry(); });
        else if (draw < 39)
            Do("replace", [this] { ReplaceAll(); });
        else if (draw < 40 && turnDepth == 1)
            Do("buttons", [this] { ClickCommandButtons(); });
        else
            return;
        // The pass itself changed lines since the last check; checking after every quiet turn
        // too would make the run quadratic.
        CheckModel();
    }

    void Do(const std::string& what, const std::function<void()>& action) {
        ++done[what];
        action();
    }

    // A tick inside a tick would show as a depth of 2.
    void Refresh() {
        ++done["Timer1Timer"];
        ++refreshDepth;
        deepestRefresh = std::max(deepestRefresh, refreshDepth);
        form.Timer1Timer();
        --refreshDepth;
    }

    void CheckModel() {
        try {
            form.mFile.Check();
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << "model broken: " << e.what();
        }
    }

    // A place a user can put the caret on: inside a line, on a character boundary.
    Offset RandomCaretPlace() {
        const LineIndex pieces = form.mFile.PieceCount();
        const LineIndex line = static_cast<LineIndex>(random() % static_cast<unsigned>(pieces));
        const Offset length = form.mFile.PieceLength(line);
        return form.mFile.CharStartAt(form.mFile.LineStartOffset(line) +
                                      static_cast<Offset>(random() % (length + 1)));
    }

    void TypeAtRandomPlace() {
        static const std::string words[] = {
            "a", "  ", "x y", codepage::FromUtf8(CodePage::Gbk, "字"), "\r\n", "(", ")"};
        const Offset at = RandomCaretPlace();
        form.mFile.SetAnchorAndCaret(at, at);
        form.mFile.TypeText(words[random() % std::size(words)]);
    }

    void PressRandomKey() {
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_A, Qt::NoModifier},      {Qt::Key_Space, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Down, Qt::ShiftModifier},
            {Qt::Key_End, Qt::NoModifier},    {Qt::Key_Home, Qt::ShiftModifier},
            {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::NoModifier},
        };
        const auto& [key, modifiers] = keys[random() % std::size(keys)];
        QTest::keyClick(form.mFileView, key, modifiers);
    }

    void SelectRandomRange() {
        const Offset anchor = RandomCaretPlace();
        const Offset caret = RandomCaretPlace();
        form.mFile.SetAnchorAndCaret(anchor,
                                     random() % 4 == 0 ? caret : anchor + (caret - anchor) % 300);
    }

    struct Loaded {
        QString fileDir, fileName;
        std::string document;
        bool operator==(const Loaded&) const = default;
    };
    Loaded Current() const {
        return {form.fileDir->text(), form.fileName->text(), form.mFile.WholeText()};
    }

    // During an insertion run a drop is refused: the run must not go on over a replaced document.
    void Drop() {
        const bool refused = InsertionRunning();
        const Loaded before = Current();
        form.WMDropFiles({dropped.toStdString()});
        if (refused) {
            EXPECT_EQ(Current(), before) << "a drop replaced the document under the run";
        }
    }

    void Open() {
        const bool refused = InsertionRunning();
        const Loaded before = Current();
        const std::size_t dialogs = platform.openDialogs.size();
        platform.openAnswers = {dropped};
        form.Buttonopentxt->click();
        if (refused) {
            EXPECT_EQ(Current(), before) << "the open command replaced the document under the run";
            EXPECT_EQ(platform.openDialogs.size(), dialogs);
        }
        platform.openAnswers.clear();
    }

    // Every entry can come, the font dialog and save-as included (both are cancelled), and the
    // submenu's steps (those that ask get an answer); the line repairs process messages
    // themselves and so do not come again inside a turn of theirs.
    void TriggerRandomMenuEntry() {
        const QList<QAction*> entries = MenuEntries();
        QAction* entry = entries[static_cast<qsizetype>(random() % entries.size())];
        const QString name = entry->objectName();
        if (turnDepth > 1 && (name == "N21" || name == "N22"))
            return;
        ++done[name.toStdString()];
        Platform::EveryNLines answer;
        answer.n = 2;
        answer.text = "GO";
        platform.everyNLinesAnswers = {answer};
        entry->trigger();
        platform.everyNLinesAnswers.clear();
    }

    // The entries that run a command, the submenu's included.
    QList<QAction*> MenuEntries() const {
        QList<QAction*> entries;
        for (QAction* action : form.PopupMenu1->actions()) {
            if (QMenu* submenu = action->menu())
                entries += submenu->actions();
            else if (!action->isSeparator())
                entries += action;
        }
        return entries;
    }

    void ReplaceAll() {
        static const std::pair<QString, QString> inputs[] = {
            {"line", "LINE"}, {"  ", " "}, {"a", "b c"}, {"LINE", "line"}, {" ", "x"}, {"", "y"},
        };
        const auto& [find, replacement] = inputs[random() % std::size(inputs)];
        form.Edit2->setText(find);
        form.Edit3->setText(replacement);
        form.Button1->click();
    }

    // During an insertion run neither starts: no second run, and the half-rewritten document
    // is not saved.
    void ClickCommandButtons() {
        const bool refused = InsertionRunning();
        const QStringList calls = platform.calls;
        form.bt_add->click();
        form.btnOK->click();
        if (refused) {
            EXPECT_EQ(platform.calls, calls);
        }
    }

    void SetInputs(const Insertion& insertion) {
        form.Edit1->setText(QString::fromUtf8(insertion.content));
        form.ComboBox1->setEditText(QString::fromUtf8(insertion.positions));
        form.ComboBox2->setCurrentIndex(
            form.ComboBox2->findText(QString::fromUtf8(insertion.mode)));
    }

    // Nothing shown during a run may be the default error report: no failure escaped a handler.
    void ExpectNoErrorReport(std::size_t from) const {
        for (std::size_t i = from; i < platform.messages.size(); ++i)
            EXPECT_NE(platform.messages[i].icon, Platform::Icon::Stop)
                << platform.messages[i].text.toStdString();
    }

    std::minstd_rand random{20211207};
    int turnDepth = 0;
    int refreshDepth = 0;
    int deepestRefresh = 0;
    std::map<std::string, int> done;

    FakePlatform platform;
    SmallClipboard clipboard;
    TForm1 form;
    ScratchFolder scratch{"window_reentrancy"};
    const fs::path dir = scratch.Path();
    QString dropped;
};

TEST_F(Reentrancy, InsertionRunsEndAsTheCommandDefinesWhateverHappensBetweenLines) {
    int overflowStops = 0, normalEnds = 0;
    const Insertion insertions[] = {
        {"X", "1,5,9", ""}, {"0", "", "前面"}, {"0", "2", "后面"}, {"[]", "", "前后"},
        {"0", "", "前补"},  {"0", "", "后补"}, {"00", "", "前补"}, {"00", "3", "后补"},
    };
    for (const Insertion& insertion : insertions) {
        SCOPED_TRACE(std::string(insertion.positions) + " " + insertion.mode);
        LoadLargeDocument();
        SetInputs(insertion);
        const std::size_t shown = platform.messages.size();
        const int turns = platform.processEventsCount;
        form.bt_add->click();
        EXPECT_GE(platform.processEventsCount - turns, 1);
        CheckModel();

        ExpectNoErrorReport(shown);
        const std::string mode = insertion.mode;
        const QString overflow =
            mode == "前补" ? "注意：合并前补内容现已超出最大列,不予执行,请检查后重新输入！"
                           : "注意：合并后补内容现已超出最大列,不予执行,请检查后重新输入！";
        const bool padding = mode == "前补" || mode == "后补";
        if (padding && platform.messages.size() > shown &&
            platform.messages.back().text == overflow) {
            ++overflowStops;
            EXPECT_EQ(platform.messages.back().title, "注意");
            EXPECT_EQ(platform.messages.back().icon, Platform::Icon::Warning);
            EXPECT_EQ(platform.messages.back().owner, &form);
            EXPECT_EQ(form.focusWidget(), form.Edit1);
        } else {
            ++normalEnds;
        }
        EXPECT_EQ(form.Edit1->text(), "");
        EXPECT_EQ(form.ComboBox1->currentText(), "");
        EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
        EXPECT_TRUE(form.bt_add->isEnabled());
        EXPECT_TRUE(form.btnOK->isEnabled());
        EXPECT_FALSE(form.mFile.Editing());
    }
    EXPECT_GT(overflowStops, 0);
    EXPECT_GT(normalEnds, 0);
    EXPECT_LE(deepestRefresh, 1);
    for (const char* what : {"Timer1Timer", "Timer2Timer", "type", "keys", "select", "drop", "open",
                             "menu", "replace", "buttons", "refill"})
        EXPECT_GT(done[what], 0) << what;
    for (QAction* entry : MenuEntries())
        EXPECT_GT(done[entry->objectName().toStdString()], 0) << entry->objectName().toStdString();
}

TEST_F(Reentrancy, LineRepairsSurviveEditsBetweenLines) {
    for (const char* repair : {"N21", "N22"}) {
        SCOPED_TRACE(repair);
        LoadLargeDocument();
        form.mFile.SetSelection(0, form.mFile.LineStartOffset(60));
        const std::size_t shown = platform.messages.size();
        form.PopupMenu1->findChild<QAction*>(repair)->trigger();
        CheckModel();
        ExpectNoErrorReport(shown);
    }
    EXPECT_LE(deepestRefresh, 1);
}

} // namespace
