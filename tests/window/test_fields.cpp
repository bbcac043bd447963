// The single-line fields keep exactly the text the user gave them: no length cap, one line,
// every character of the code page, and no undo step for what the program itself did.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
