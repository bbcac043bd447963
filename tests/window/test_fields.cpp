// The single-line fields keep exactly the text the user gave them: no length cap, one line,
// every character of the code page, and no undo step for what the program itself did. Text that
// goes from the user into the document passes one gate, which refuses what the document cannot
// hold.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodePage.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "file1.h"

namespace {

std::string Name(const QLineEdit* field) {
    const QWidget* named = field->objectName().isEmpty() ? field->parentWidget() : field;
    return named->objectName().toStdString();
}

class Fields : public ::testing::Test {
protected:
    // The fields the user types into, ComboBox1's text included.
    QList<QLineEdit*> UserFields() const {
        return {form.ComboBox1->lineEdit(), form.Edit1, form.Edit2, form.Edit3};
    }
    static void PasteInto(QLineEdit* field, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    }

    FakePlatform platform;
    TForm1 form; // on the system clipboard
};

TEST_F(Fields, PastingSeveralLinesKeepsTheTextBeforeTheFirstBreak) {
    const struct {
        QString pasted;
        QString field; // "XY" with the cursor between X and Y, or its selection "Y" replaced
        bool replaceY;
    } cases[] = {
        {"ab\r\ncd", "XabY", false}, {"ab\ncd\r\nef", "XabY", false},
        {"ab\rcd", "XabY", false},   {"\r\nab", "XY", false},
        {"ab\r\n", "Xab", true},     {"one line", "Xone lineY", false},
    };
    for (QLineEdit* field : UserFields()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pasted.toStdString());
            field->setText("XY");
            field->setCursorPosition(1);
            if (c.replaceY)
                field->setSelection(1, 1);
            PasteInto(field, c.pasted);
            EXPECT_EQ(field->text(), c.field) << Name(field);
            EXPECT_EQ(field->cursorPosition(),
                      c.field.indexOf('Y') < 0 ? c.field.size() : c.field.indexOf('Y'));
        }
    }
}

TEST_F(Fields, TakeTextsLongerThanThirtyTwoThousandCharacters) {
    const QString longText(40000, 'x');
    for (QLineEdit* field : UserFields()) {
        PasteInto(field, longText);
        EXPECT_EQ(field->text().size(), 40000);
    }
}

// A field cut at 32,767 characters would find the second line too and leave the first one's
// tail behind.
TEST_F(Fields, AFortyThousandCharacterFindReplacesOnlyWholeMatches) {
    const std::string find = std::string(39999, 'x') + "y";
    const std::string shorter(32767, 'x');
    form.mFile.SetWholeText(find + "\r\n" + shorter);
    PasteInto(form.Edit2, QString::fromStdString(find));
    form.Edit3->setText("R");
    form.Button1->click();
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(form.mFile.WholeText(), "R\r\n" + shorter);
}

// GBK's user-defined areas are private-use characters: copied out of the document they go
// through the clipboard and a field and come back as the same two bytes.
TEST_F(Fields, AUserDefinedCharacterRoundTripsThroughTheClipboardAndFindReplace) {
    const std::string userDefined = "\xAA\xA1";
    const std::string other = "\xF8\xA1";
    form.mFile.SetWholeText("a" + userDefined + "b?c" + other);
    form.mFile.SetSelection(1, 2);
    form.N1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(QChar(0xE000)));
    form.Edit2->paste();
    EXPECT_EQ(form.Edit2->text(), QString(QChar(0xE000)));
    form.mFile.SetSelection(6, 2);
    form.N1Click();
    form.Edit3->paste();
    form.Button1->click();
    EXPECT_EQ(form.mFile.WholeText(), "a" + other + "b?c" + other); // the "?" left alone
}

// In a UTF-8 document every character goes through the clipboard and the fields as it is, those
// GBK cannot show too; text another program put on the clipboard comes in as UTF-8.
TEST_F(Fields, AUtf8DocumentsCharactersRoundTripThroughTheClipboardAndFindReplace) {
    form.mFile.SetDocumentCodePage(CodePage::Utf8);
    form.mFile.SetWholeText("a・😀b中"); // ・ (U+30FB) and 😀 are not in GBK
    form.mFile.SetSelection(1, 7);
    form.N1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "・😀");
    form.Edit2->paste();
    form.Edit3->setText("ı€");
    form.Button1->click();
    EXPECT_EQ(form.mFile.WholeText(), "aı€b中");
    QGuiApplication::clipboard()->setText("粘贴😀\nx");
    form.mFile.SetSelection(0, 1);
    form.N2Click();
    EXPECT_EQ(form.mFile.WholeText(), "粘贴😀\r\nxı€b中");
}

TEST_F(Fields, CopyOfNothingThenPasteDeletesTheSelection) {
    QGuiApplication::clipboard()->setText("old");
    form.mFile.SetWholeText("abc");
    form.mFile.SetSelection(1, 0);
    form.N1Click();
    form.mFile.SetSelection(0, 2);
    form.N2Click();
    EXPECT_EQ(form.mFile.WholeText(), "c");
    form.N5Click(); // select all + paste empties the document
    EXPECT_EQ(form.mFile.WholeText(), "");
}

void ExpectUndoBringsNothingBack(const QList<QLineEdit*>& fields) {
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(Name(field));
        const QString before = field->text();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), before);
        EXPECT_FALSE(field->isUndoAvailable());
    }
}

TEST_F(Fields, UndoAfterStartUpBringsNothingBack) {
    ExpectUndoBringsNothingBack(UserFields());
    for (QLineEdit* field : UserFields())
        EXPECT_EQ(field->text(), "");
}

// What the user typed and the program then cleared stays cleared.
TEST_F(Fields, UndoAfterTheProgramClearedAFieldBringsNothingBack) {
    const struct {
        const char* command;
        void (TForm1::*run)();
    } commands[] = {{"insertion run", &TForm1::bt_addClick}, {"clear command", &TForm1::N8Click}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.command);
        form.mFile.SetWholeText("line\r\nline");
        form.Timer1Timer();
        QTest::keyClicks(form.ComboBox1->lineEdit(), "1");
        QTest::keyClicks(form.Edit1, "new");
        (form.*command.run)();
        EXPECT_TRUE(platform.messages.empty());
        ExpectUndoBringsNothingBack({form.ComboBox1->lineEdit(), form.Edit1});
        EXPECT_EQ(form.Edit1->text(), "");
    }
}

// A four-byte character the file brought is the document's own: copied and pasted back it keeps
// its bytes, though the user could not type it.
TEST_F(Fields, AGbkFourByteCharacterOfTheDocumentIsCopiedAndPastedWhole) {
    const std::string fourBytes = "\x94\x39\xFC\x36"; // 😀
    form.mFile.SetWholeText("a" + fourBytes + "b");
    form.mFile.SetSelection(1, 4);
    form.N1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "😀");
    form.mFile.SetSelection(6, 0);
    form.N2Click();
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(form.mFile.WholeText(), "a" + fourBytes + "b" + fourBytes);
}

// Every way the user's text goes into the document, each given the text to put in. The field
// that holds the text afterwards, when there is one.
struct Gate {
    const char* name;
    std::function<QLineEdit*(TForm1&, const QString&)> put;
    // The UTF-8 document "T id=?" afterwards, the text in place of each T.
    const char* accepted;
};

const Gate kGates[] = {
    {"find",
     [](TForm1& form, const QString& text) {
         form.Edit2->setText(text);
         form.Edit3->setText("X");
         form.Button1Click();
         return form.Edit2;
     },
     "X id=?"},
    {"replacement",
     [](TForm1& form, const QString& text) {
         form.Edit2->setText("id");
         form.Edit3->setText(text);
         form.Button1Click();
         return form.Edit3;
     },
     "T T=?"},
    {"new content",
     [](TForm1& form, const QString& text) {
         form.Timer1Timer();
         form.ComboBox1->setEditText("1");
         form.Edit1->setText(text);
         form.bt_addClick();
         return form.Edit1;
     },
     "TT id=?"},
    {"typing",
     [](TForm1& form, const QString& text) -> QLineEdit* {
         QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
         QApplication::sendEvent(form.mFileView, &press);
         return nullptr;
     },
     "TT id=?"},
    {"input method",
     [](TForm1& form, const QString& text) -> QLineEdit* {
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QApplication::sendEvent(form.mFileView, &commit);
         return nullptr;
     },
     "TT id=?"},
    {"paste",
     [](TForm1& form, const QString& text) -> QLineEdit* {
         QGuiApplication::clipboard()->setText(text); // another program's text
         form.N2Click();
         return nullptr;
     },
     "TT id=?"},
    {"assistive tool",
     [](TForm1& form, const QString& text) -> QLineEdit* {
         QAccessible::queryAccessibleInterface(form.mFileView)
             ->editableTextInterface()
             ->insertText(0, text);
         return nullptr;
     },
     "TT id=?"},
};

// A character the document cannot hold is never written as "?" (which the SQL's own "?" would
// then meet): the error report names it and nothing changes.
TEST_F(Fields, EveryGateRefusesACharacterTheDocumentCannotHold) {
    const struct {
        CodePage cp;
        QString text;
        QString named; // the character and its code point as the message gives them
    } cases[] = {
        {CodePage::Gbk, "中한", "“한”（U+D55C）"},
        {CodePage::Gbk, "a𠀀", "“𠀀”（U+20000）"}, // only GB18030's four bytes have it
        {CodePage::Gbk, "㐀", "“㐀”（U+3400）"},   // the same, within the BMP
        {CodePage::Utf8, QString("a") + QChar(0xD800), "“\uFFFD”（U+D800）"}, // no character
        {CodePage::Utf16Be, QString(QChar(0xDC00)), "“\uFFFD”（U+DC00）"},
    };
    for (const Gate& gate : kGates) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << gate.name << ' ' << c.text.toStdString());
            platform.messages.clear();
            form.mFile.SetDocumentCodePage(c.cp);
            const std::string before = codepage::FromUtf8(c.cp, "old");
            const std::string document = codepage::FromUtf8(c.cp, "中? id=?");
            form.mFile.SetWholeText(before);
            form.mFile.SelectWholeText();
            form.mFile.ReplaceSelectedText(document, true);
            form.mFile.SetSelection(0, 0);

            const QLineEdit* field = gate.put(form, c.text);

            ASSERT_EQ(platform.messages.size(), 1u);
            // The default error report adds its full stop after the message's own.
            EXPECT_EQ(platform.messages[0].text,
                      "文件的编码（" + QString::fromUtf8(codepage::Name(c.cp)) + "）不能保存字符" +
                          c.named + "，未做任何修改.");
            EXPECT_EQ(platform.messages[0].icon, Platform::Icon::Stop);
            EXPECT_EQ(form.mFile.WholeText(), document);
            if (field) {
                EXPECT_EQ(field->text(), c.text);
            }
            form.mFile.UndoLastChange();
            EXPECT_EQ(form.mFile.WholeText(), before); // the entry is still the one before
        }
    }
}

TEST_F(Fields, EveryGateTakesAnyCharacterIntoAUnicodeDocument) {
    const QString text = "中한𠀀";
    for (const CodePage cp : {CodePage::Utf8, CodePage::Utf16Le}) {
        for (const Gate& gate : kGates) {
            SCOPED_TRACE(testing::Message() << gate.name << ' ' << codepage::Name(cp));
            form.mFile.SetDocumentCodePage(cp);
            form.mFile.SetWholeText(codepage::FromUtf8(cp, text.toStdString() + " id=?"));
            form.mFile.SetSelection(0, 0);
            gate.put(form, text);
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_EQ(codepage::ToUtf8(cp, form.mFile.WholeText()),
                      QString(gate.accepted).replace("T", text).toStdString());
        }
    }
}

} // namespace
