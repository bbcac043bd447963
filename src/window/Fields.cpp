#include "Fields.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <limits>

namespace {

// Sees every change of a field's text. Text the user inserts ends at the cursor and the text
// before it never holds a break, so a break before the cursor starts the part to drop.
class TextBeforeFirstBreak : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        static const QRegularExpression lineBreak("[\r\n]");
        const qsizetype firstBreak = input.indexOf(lineBreak);
        if (firstBreak >= 0) {
            const qsizetype insertedEnd = firstBreak < pos ? pos : input.size();
            input.remove(firstBreak, insertedEnd - firstBreak);
            pos = static_cast<int>(firstBreak);
        }
        return Acceptable;
    }
};

} // namespace

void MakeUserField(QLineEdit* field) {
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setValidator(new TextBeforeFirstBreak(field));
}

void ClearField(QLineEdit* field) {
    field->setText(QString());
}
