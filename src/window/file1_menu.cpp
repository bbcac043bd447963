// The context menu and the text commands.
#include "file1.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "EditorView.h"
#include "Fields.h"
#include "LineRepairs.h"
#include "PositionComboBox.h"
#include "QtCodePage.h"
#include "SqlSteps.h"
#include "StringFunctions.h"
#include "TextRules.h"

namespace {

// A command of the context menu: its entry's name, its caption and access key ('\0': the menu
// gives it a free one), its handler, and how what it changes enters the undo history. Every run
// is one edit transaction with that rule, so the editor is repainted and assistive tools are
// told once per command. A command that changes no text opens none: the statistics box leaves
// the window usable, and what the user types meanwhile must show at once.
// An entry that opens a submenu has the submenu's commands in place of a handler.
struct MenuCommand {
    const char* name;
    const char* caption;
    char accessKey;
    void (TForm1::*handler)();
    std::optional<UndoRule> undo;
    const char* captionEnd = ""; // after the key: "..." where a dialog asks first
    bool separatorBefore = false;
    std::span<const MenuCommand> submenu = {};
};

constexpr std::optional<UndoRule> kChangesNoText = std::nullopt;

// The steps from lists of values to SQL (SqlSteps.h).
const MenuCommand kSqlAid[] = {
    {"SqlDoubleQuotes", "单引号加倍", 'Q', &TForm1::SqlDoubleQuotesClick, UndoRule::OneStep},
    {"SqlRemoveDuplicates", "去重复行", 'D', &TForm1::SqlRemoveDuplicatesClick, UndoRule::OneStep},
    {"SqlJoinEveryN", "每N行合并", 'J', &TForm1::SqlJoinEveryNClick, UndoRule::OneStep, "..."},
    {"SqlInsertEveryN", "每N行插入", 'I', &TForm1::SqlInsertEveryNClick, UndoRule::OneStep, "..."},
};

// The algorithms behind the handlers: TStringFunction (StringFunctions.h) for the whole-text
// commands, LineRepairs.h for the line repairs.
const MenuCommand kContextMenu[] = {
    {"N6", "剪贴", 'X', &TForm1::N6Click, UndoRule::PerOperation},
    {"N1", "复制", 'C', &TForm1::N1Click, kChangesNoText},
    {"N2", "粘贴", 'V', &TForm1::N2Click, UndoRule::PerOperation},
    {"N3", "全选", 'A', &TForm1::N3Click, kChangesNoText},
    {"N7", "全选+剪贴", '\0', &TForm1::N7Click, UndoRule::PerOperation},
    {"N4", "全选+复制", '\0', &TForm1::N4Click, kChangesNoText},
    {"N5", "全选+粘贴", '\0', &TForm1::N5Click, UndoRule::PerOperation},
    {"N11", "删除", 'D', &TForm1::N11Click, UndoRule::PerOperation},
    {"N10", "撤消", 'Z', &TForm1::N10Click, UndoRule::PerOperation},
    {"N9", "字体", 'F', &TForm1::N9Click, kChangesNoText},
    {"N14", "去空行", 'E', &TForm1::N14Click, UndoRule::OneStep},
    {"F1", "去空格", 'F', &TForm1::F1Click, UndoRule::OneStep},
    {"N15", "去数字", 'G', &TForm1::N15Click, UndoRule::NotUndoable},
    {"H1", "去字母", 'H', &TForm1::H1Click, UndoRule::NotUndoable},
    {"N13", "首字母大写", 'B', &TForm1::N13Click, UndoRule::OneStep},
    // The line repairs turn the event loop between lines: each of their line replacements
    // empties the history, and the user's edits in between keep their own undo.
    {"N21", "去行尾空格", 'W', &TForm1::N21Click, UndoRule::PerOperation},
    {"N22", "行内空格去多留一", 'Y', &TForm1::N22Click, UndoRule::PerOperation},
    {"N23", "去末行最后一个字符", 'O', &TForm1::N23Click, UndoRule::NotUndoable},
    {"N24", "添加内容前后括号", 'P', &TForm1::N24Click, UndoRule::NotUndoable},
    {"N16", "转换大写", 'I', &TForm1::N16Click, UndoRule::OneStep},
    {"J1", "转换小写", 'J', &TForm1::J1Click, UndoRule::OneStep},
    {"N17", "插入行号", 'K', &TForm1::N17Click, UndoRule::OneStep},
    {"N18", "新增注释", 'L', &TForm1::N18Click, UndoRule::NotUndoable},
    {"N19", "合并行", 'M', &TForm1::N19Click, UndoRule::OneStep},
    {"N20", "统计", 'N', &TForm1::N20Click, kChangesNoText},
    {"N8", "清空", 'Q', &TForm1::N8Click, UndoRule::NotUndoable},
    {"N12", "另存为......", 'S', &TForm1::N12Click, kChangesNoText},
    {.name = "SqlAid",
     .caption = "SQL辅助",
     .accessKey = '\0',
     .handler = nullptr,
     .undo = kChangesNoText,
     .separatorBefore = true,
     .submenu = kSqlAid},
};

// Automatic access keys: top-down, an entry whose key an entry above it already holds loses it;
// then every entry without a key gets the first digit or letter that no entry holds.
std::vector<QChar> UniqueAccessKeys(std::span<const MenuCommand> commands) {
    std::vector<QChar> keys;
    QString held;
    for (const MenuCommand& command : commands) {
        const QChar key = QChar::fromLatin1(command.accessKey);
        const bool free = !key.isNull() && !held.contains(key);
        keys.push_back(free ? key : QChar());
        if (free)
            held += key;
    }
    const QString candidates = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (QChar& key : keys) {
        if (!key.isNull())
            continue;
        const auto found =
            std::find_if(candidates.begin(), candidates.end(),
                         [&held](QChar candidate) { return !held.contains(candidate); });
        if (found != candidates.end()) {
            key = *found;
            held += key;
        }
    }
    return keys;
}

// A Chinese caption shows its key in parentheses after the text: "去空行(&E)", "每N行合并(&J)...".
QString CaptionWithKey(const MenuCommand& command, QChar key) {
    const QString text = QString::fromUtf8(command.caption);
    return (key.isNull() ? text : text + "(&" + key + ")") + command.captionEnd;
}

void AddCommands(TForm1& form, QMenu* menu, std::span<const MenuCommand> commands);

void AddCommand(TForm1& form, QMenu* menu, const MenuCommand& command, QChar key) {
    if (command.separatorBefore)
        menu->addSeparator();
    if (!command.submenu.empty()) {
        QMenu* submenu = menu->addMenu(CaptionWithKey(command, key));
        submenu->setObjectName(command.name);
        submenu->menuAction()->setObjectName(command.name);
        AddCommands(form, submenu, command.submenu);
        return;
    }
    QAction* action = menu->addAction(CaptionWithKey(command, key));
    action->setObjectName(command.name);
    QObject::connect(action, &QAction::triggered, &form, [&form, &command] {
        RunCommand([&form, &command] {
            std::optional<EditTransaction> edit;
            if (command.undo)
                edit.emplace(form.mFile, *command.undo);
            (form.*command.handler)();
        });
    });
}

// The commands as entries of menu, their keys unique within it.
void AddCommands(TForm1& form, QMenu* menu, std::span<const MenuCommand> commands) {
    const std::vector<QChar> keys = UniqueAccessKeys(commands);
    for (std::size_t i = 0; i < commands.size(); ++i)
        AddCommand(form, menu, commands[i], keys[i]);
}

// Asks N and the text, keeps the answer for the next time, and gives N and the text in the
// document's bytes; nothing when the user cancels or the document cannot hold the text.
std::optional<std::pair<std::int64_t, std::string>> AskEveryN(TForm1& form,
                                                              Platform::EveryNLines& question) {
    const auto answer = CurrentPlatform().AskEveryNLines(&form, question);
    if (!answer)
        return std::nullopt;
    question = *answer;
    std::optional<std::string> text = DocumentBytes(form.mFile.DocumentCodePage(), answer->text);
    if (!text)
        return std::nullopt;
    return std::pair(answer->n, std::move(*text));
}

} // namespace

void TForm1::CreatePopupMenu() {
    AddCommands(*this, PopupMenu1, kContextMenu);
}

// Opens on the press, at the pointer; the press's own position and the modifiers do not matter.
void TForm1::mFileMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    if (button != Qt::RightButton)
        return;
    PopupMenu1->exec(QCursor::pos());
}

// The keyboard's way to the same menu, at the caret. It starts on its first entry, as a menu
// opened by a key does on the desktop, so that a screen reader says where the user is.
void TForm1::mFileContextKey(QPoint screenPos) {
    QTimer::singleShot(0, PopupMenu1, [menu = PopupMenu1] {
        menu->setActiveAction(menu->actions().constFirst());
    });
    PopupMenu1->exec(screenPos);
}

void TForm1::mFileDblClick() {
    StrFunc->SelectCaretLine(mFile);
}

void TForm1::N6Click() {
    mFile.CutSelection();
}

void TForm1::N1Click() {
    mFile.CopySelection();
}

void TForm1::N2Click() {
    mFile.PasteClipboard();
}

void TForm1::N3Click() {
    mFileView->setFocus();
    mFile.SelectWholeText();
}

void TForm1::N7Click() {
    N3Click();
    N6Click();
}

void TForm1::N4Click() {
    N3Click();
    N1Click();
}

void TForm1::N5Click() {
    N3Click();
    N2Click();
}

void TForm1::N11Click() {
    mFile.DeleteSelection();
}

void TForm1::N10Click() {
    mFile.UndoLastChange();
}

// The dialog shows the font last chosen in it, not the editor's.
void TForm1::N9Click() {
    if (const auto chosen = CurrentPlatform().ChooseFont(this, FontDialog1)) {
        FontDialog1 = *chosen;
        mFileView->SetEditorFont(FontDialog1.font, FontDialog1.color);
    }
}

void TForm1::N14Click() {
    StrFunc->DeleteBlankLines(mFile);
}

void TForm1::F1Click() {
    StrFunc->DeleteSpaces(mFile);
}

void TForm1::N15Click() {
    StrFunc->DeleteDigits(mFile);
}

void TForm1::H1Click() {
    StrFunc->DeleteLetters(mFile);
}

void TForm1::N13Click() {
    StrFunc->CapitalizeLines(mFile);
}

void TForm1::N21Click() {
    text::RepairMatchingLines(
        mFile, memo_deal, [](const std::string& line) { return StrFunc->TrimLineEnd(line); },
        ProcessMessages);
}

void TForm1::N22Click() {
    text::RepairMatchingLines(mFile, memo_deal, text::OneSpacePerRun, ProcessMessages);
}

void TForm1::N23Click() {
    text::RemoveLastCharacter(mFile);
}

void TForm1::N24Click() {
    text::BracketContent(mFile);
}

void TForm1::N16Click() {
    StrFunc->SelectionToUpper(mFile);
}

void TForm1::J1Click() {
    StrFunc->SelectionToLower(mFile);
}

void TForm1::N17Click() {
    StrFunc->NumberLines(mFile);
}

void TForm1::N18Click() {
    StrFunc->CommentSelection(mFile);
}

void TForm1::N19Click() {
    StrFunc->JoinLines(mFile);
}

// The one box with no owner: the window stays usable while the report is shown.
void TForm1::N20Click() {
    CurrentPlatform().MessageBox(nullptr, QString::fromUtf8(StrFunc->StatisticsReport(mFile)),
                                 "提示", Platform::Icon::Information);
}

// A blank document clears nothing, not even the other inputs.
void TForm1::N8Click() {
    if (mFile.IsBlank())
        return;
    ClearField(ComboBox1->lineEdit());
    ComboBox2->setCurrentIndex(-1);
    for (QLineEdit* field : {Edit1, fileName, fileDir})
        ClearField(field);
    mFile.SetWholeText("");
    mFile.SetDocumentCodePage(CodePage::Gbk); // the user starts a new document
    fileName->setFocus();
}

void TForm1::SqlDoubleQuotesClick() {
    text::DoubleQuotes(mFile);
}

void TForm1::SqlRemoveDuplicatesClick() {
    text::RemoveDuplicateLines(mFile);
}

void TForm1::SqlJoinEveryNClick() {
    if (const auto answer = AskEveryN(*this, JoinEveryNDialog))
        text::JoinEveryNLines(mFile, answer->first, answer->second);
}

void TForm1::SqlInsertEveryNClick() {
    if (const auto answer = AskEveryN(*this, InsertEveryNDialog))
        text::InsertLineEveryNLines(mFile, answer->first, answer->second);
}

// Only the emptiness tests trim: the texts are searched for and put in exactly as typed.
void TForm1::Button1Click() {
    const std::optional<std::string> find = DocumentBytes(mFile.DocumentCodePage(), Edit2->text());
    if (!find)
        return;
    if (text::IsBlank(*find)) {
        Refuse("查找内容不能为空！", Edit2);
        return;
    }
    const std::optional<std::string> replacement =
        DocumentBytes(mFile.DocumentCodePage(), Edit3->text());
    if (!replacement)
        return;
    if (text::IsBlank(*replacement)) {
        Refuse("替换内容不能为空！", Edit3);
        return;
    }
    if (mFile.LineCount() == 0) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    text::ReplaceEverywhere(mFile, *find, *replacement);
}
