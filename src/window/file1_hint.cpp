// The balloon hint and the maker labels.
#include "file1.h"

#include <QLabel>
#include <QTimer>

#include <memory>

#include "BalloonHint.h"
#include "PositionComboBox.h"
#include "TextColor.h"
#include "TrackPoint.h"

namespace {

// The maker's web page, opened by a double click on the maker label.
constexpr char MakerAddress[] = "https://movarin.example.com/";

const QColor kLinkBlue(0, 0, 255);

// right and bottom are exclusive, as the window system reports a window's rectangle.
hint::ScreenRect ScreenRectOf(const QWidget* widget) {
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + widget->width(),
            topLeft.y() + widget->height()};
}

} // namespace

// Blocks for `time` ms with the balloon on the screen; the window handles nothing meanwhile.
void TForm1::QiPaoShowMessage(QWidget* target, const QString& text, const QString& title, int icon,
                              int time, int horizontalShift, int verticalShift) {
    if (!target)
        return;
    auto balloon = std::make_unique<BalloonHint>(title, text, icon);
    const hint::Point16 tip = hint::UnpackTrackPoint(
        hint::TrackPoint(ScreenRectOf(target), horizontalShift, verticalShift));
    if (!balloon->ShowAt(QPoint(tip.x, tip.y)))
        return;
    CurrentPlatform().Sleep(std::max(time, 0)); // a negative time must not become endless
    balloon->hide();
    // A screen reader hears of the balloon only once the wait is over, and then asks for its
    // title and text: it stays, hidden, until the next one shows.
    lastHint_ = std::move(balloon);
}

void TForm1::ComboBox1DropDown() {
    if (Timer1->isActive())
        Timer1->stop();
    QiPaoShowMessage(ComboBox1, "注意：如输入多选列，请用英文逗号分割。（例：1,2,3,4,5,6,7,8）",
                     "温馨提示", 1, 1000, ComboBox1->x(), ComboBox1->y() - 150);
}

void TForm1::Timer2Timer() {
    for (QLabel* label : {Label14, Label15, Label16}) {
        const hint::Rgb colour = labelColours_.NextColour();
        SetTextColor(label, QColor(colour.red, colour.green, colour.blue));
    }
}

void TForm1::Label14MouseMove() {
    QFont font = Label14->font();
    font.setBold(true);
    font.setUnderline(true);
    font.setItalic(false);
    font.setStrikeOut(false);
    Label14->setFont(font);
    SetTextColor(Label14, kLinkBlue);
    Label14->setCursor(Qt::PointingHandCursor);
}

void TForm1::Label14MouseLeave() {
    QFont font = Label14->font();
    font.setBold(false);
    font.setUnderline(false);
    Label14->setFont(font);
    SetTextColor(Label14, Qt::black);
    Label14->unsetCursor();
}

void TForm1::Label14DblClick() {
    CurrentPlatform().OpenUrl(MakerAddress);
}
