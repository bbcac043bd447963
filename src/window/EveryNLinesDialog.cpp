/*
 * Dialog that asks for a line count N and a text, both prefilled from the question. On OK, accept
 * checks N. A valid N and the text go into answer_ and the dialog closes. Otherwise a warning is
 * shown and the dialog stays open with the count field selected.
 */
#include "EveryNLinesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

#include "AppError.h"
#include "Fields.h"
#include "QtCodePage.h"
#include "TextRules.h"

namespace {

// A whole number of at least 1, read by the program's rule for numbers.
std::optional<std::int64_t> LineCount(const QString& text) {
    try {
        // The text is converted to GBK bytes for the program's number parser. A parse failure
        // throws AppError, caught below; values below 1, such as 0, give nullopt.
        const std::int64_t n = text::TextToInt64(ToCodePageBytes(CodePage::Gbk, text));
        return n >= 1 ? std::optional(n) : std::nullopt;
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// A field and its label, the label's access key moving the focus to it; screen readers name
// the field without the key.
QLineEdit* AddField(QFormLayout* form, const char* objectName, const QString& name, QChar key,
                    const QString& text) {
    auto* field = new QLineEdit(text);
    MakeUserField(field);
    field->setObjectName(objectName);
    field->setAccessibleName(name);
    // The & before the key makes it the label's access key, and the buddy takes the focus. The
    // accessible name has no key.
    auto* label = new QLabel(name + "(&" + key + ")：");
    label->setBuddy(field);
    form->addRow(label, field);
    return field;
}

} // namespace

EveryNLinesDialog::EveryNLinesDialog(QWidget* owner, const Platform::EveryNLines& question)
    : QDialog(owner), answer_(question) {
    setObjectName("EveryNLinesDialog");
    setWindowTitle(question.title);
    setAccessibleName(question.title);
    auto* form = new QFormLayout;
    countField = AddField(form, "countField", "行数N", 'N', QString::number(question.n));
    textField = AddField(form, "textField", question.textName, question.textKey, question.text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Selected so that typing replaces the prefilled count.
    countField->setFocus();
    countField->selectAll();
}

void EveryNLinesDialog::accept() {
    const std::optional<std::int64_t> n = LineCount(countField->text());
    // Returning without QDialog::accept keeps the dialog open, and answer_ is left unchanged.
    if (!n) {
        CurrentPlatform().MessageBox(this, "行数N必须是大于0的整数！", "注意",
                                     Platform::Icon::Warning);
        countField->setFocus();
        countField->selectAll();
        return;
    }
    answer_.n = *n;
    answer_.text = textField->text();
    QDialog::accept();
}
