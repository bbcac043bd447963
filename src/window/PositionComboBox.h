#pragma once

#include <QComboBox>

#include <functional>

// The position list: an editable combo box that reports when its list is about to open, by
// mouse or keyboard, before it opens.
class PositionComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    std::function<void()> OnDropDown;

    void showPopup() override {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
