#pragma once

#include <QComboBox>
#include <QInputMethodEvent>

#include <functional>

// The position list: an editable combo box that reports when its list is about to open, by
// mouse or keyboard, before it opens, and knows when an input method is composing in it.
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

    // Text an input method shows but has not committed yet: refilling the list now would
    // reset the box's text and throw the composition away.
    bool Composing() const { return composing_; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override {
        composing_ = !event->preeditString().isEmpty();
        QComboBox::inputMethodEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        composing_ = false; // leaving the box ends the composition
        QComboBox::focusOutEvent(event);
    }

private:
    bool composing_ = false;
};
