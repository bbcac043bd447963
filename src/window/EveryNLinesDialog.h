#pragma once

#include <QDialog>

#include <cstdint>

#include "Platform.h"

class QLineEdit;

// Asks N and one text for a command that works every N lines. OK with an N that is not a whole
// number of at least 1 is refused with a warning, and the dialog stays open on that field.
class EveryNLinesDialog : public QDialog {
public:
    EveryNLinesDialog(QWidget* owner, const Platform::EveryNLines& question);

    Platform::EveryNLines Answer() const { return answer_; }
    void accept() override;

    QLineEdit* countField;
    QLineEdit* textField;

private:
    Platform::EveryNLines answer_;
};
