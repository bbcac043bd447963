// The context menu and the text commands.
#include "file1.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include <string>

#include "EditorView.h"
#include "Fields.h"
#include "LineRepairs.h"
#include "PositionComboBox.h"
#include "QtCodePage.h"
#include "StringFunctions.h"
#include "TextRules.h"

namespace {

struct MenuEntry {
    const char* name;
    const char* caption;
    void (TForm1::*handler)();
};

const MenuEntry kMenuEntries[] = {
    {"N6", "剪贴(&X)", &TForm1::N6Click},
    {"N1", "复制(&C)", &TForm1::N1Click},
    {"N2", "粘贴(&V)", &TForm1::N2Click},
    {"N3", "全选(&A)", &TForm1::N3Click},
    {"N7", "全选+剪贴", &TForm1::N7Click},
    {"N4", "全选+复制", &TForm1::N4Click},
    {"N5", "全选+粘贴", &TForm1::N5Click},
    {"N11", "删除(&D)", &TForm1::N11Click},
    {"N10", "撤消(&Z)", &TForm1::N10Click},
    {"N9", "字体(&F)", &TForm1::N9Click},
    {"N14", "去空行(&E)", &TForm1::N14Click},
    {"F1", "去空格(&F)", &TForm1::F1Click},
    {"N15", "去数字(&G)", &TForm1::N15Click},
    {"H1", "去字母(&H)", &TForm1::H1Click},
    {"N13", "首字母大写(&B)", &TForm1::N13Click},
    {"N21", "去行尾空格(&W)", &TForm1::N21Click},
    {"N22", "行内空格去多留一(&Y)", &TForm1::N22Click},
    {"N23", "去末行最后一个字符(&O)", &TForm1::N23Click},
    {"N24", "添加内容前后括号(&P)", &TForm1::N24Click},
    {"N16", "转换大写(&I)", &TForm1::N16Click},
    {"J1", "转换小写(&J)", &TForm1::J1Click},
    {"N17", "插入行号(&K)", &TForm1::N17Click},
    {"N18", "新增注释(&L)", &TForm1::N18Click},
    {"N19", "合并行(&M)", &TForm1::N19Click},
    {"N20", "统计(&N)", &TForm1::N20Click},
    {"N8", "清空(&Q)", &TForm1::N8Click},
    {"N12", "另存为......(&S)", &TForm1::N12Click},
};

// The key after "&", upper case; none when the caption has no "&".
QChar AccessKey(const QString& caption) {
    const qsizetype at = caption.indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toUpper() : QChar();
}

// "去空格(&F)" -> "去空格": a Chinese caption shows its key in parentheses after the text.
QString WithoutAccessKey(QString caption) {
    static const QRegularExpression key(R"(\(&.\)|&)");
    return caption.remove(key);
}

// Automatic access keys: top-down, an entry whose key an entry above it already holds loses it;
// then every entry without a key gets the first digit or letter that no entry holds.
QStringList WithUniqueAccessKeys(const QStringList& captions) {
    QStringList result;
    QString held;
    for (const QString& caption : captions) {
        const QChar key = AccessKey(caption);
        if (!key.isNull() && !held.contains(key)) {
            held += key;
            result << caption;
        } else {
            result << WithoutAccessKey(caption);
        }
    }
    const QString candidates = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (QString& caption : result) {
        if (!AccessKey(caption).isNull())
            continue;
        for (const QChar key : candidates) {
            if (!held.contains(key)) {
                held += key;
                caption += QString("(&%1)").arg(key);
                break;
            }
        }
    }
    return result;
}

} // namespace

void TForm1::CreatePopupMenu() {
    QStringList captions;
    for (const MenuEntry& entry : kMenuEntries)
        captions << QString::fromUtf8(entry.caption);
    const QStringList shown = WithUniqueAccessKeys(captions);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QAction* action = PopupMenu1->addAction(shown[i]);
        action->setObjectName(kMenuEntries[i].name);
        connect(action, &QAction::triggered, this, [this, handler = kMenuEntries[i].handler] {
            RunCommand([this, handler] { (this->*handler)(); });
        });
    }
}

// Opens on the press, at the pointer; the press's own position and the modifiers do not matter.
void TForm1::mFileMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    if (button != Qt::RightButton)
        return;
    PopupMenu1->exec(QCursor::pos());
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
    const std::string content = text::Trim(mFile.WholeText());
    const QString report =
        QString("\r\n1.非汉字字符个数：%1\r\n2.汉字字符个数：%2\r\n3.汉字个数：%3")
            .arg(StrFunc->CountVisibleAscii(content))
            .arg(StrFunc->CountHighBytes(mFile.DocumentCodePage(), content))
            .arg(StrFunc->CountMultiByteChars(mFile.DocumentCodePage(), content));
    CurrentPlatform().MessageBox(nullptr, report, "提示", Platform::Icon::Information);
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

// Only the emptiness tests trim: the texts are searched for and put in exactly as typed.
void TForm1::Button1Click() {
    const std::string find = ToCodePageBytes(mFile.DocumentCodePage(), Edit2->text());
    if (text::IsBlank(find)) {
        Refuse("查找内容不能为空！", Edit2);
        return;
    }
    const std::string replacement = ToCodePageBytes(mFile.DocumentCodePage(), Edit3->text());
    if (text::IsBlank(replacement)) {
        Refuse("替换内容不能为空！", Edit3);
        return;
    }
    if (mFile.LineCount() == 0) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    mFile.SetWholeText(
        text::ReplaceAll(mFile.DocumentCodePage(), mFile.WholeText(), find, replacement));
}
