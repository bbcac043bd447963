// The balloon hint, the position list's hint and the maker labels.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "BalloonHint.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "TrackPoint.h"
#include "file1.h"

namespace {

// Scans the top-level widgets and returns the first visible BalloonHint, or nullptr when none is
// showing. The tests use that null result to show that a balloon has gone once its wait is over.
BalloonHint* ShownBalloon() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* balloon = qobject_cast<BalloonHint*>(widget); balloon && balloon->isVisible())
            return balloon;
    return nullptr;
}

// What the balloon showed while its caller waited.
struct SeenBalloon {
    QString title, text;
    int icon;
    // The stem tip is kept in global coordinates, so it can be compared with a target's
    // mapToGlobal point whichever way the balloon turned.
    QPoint stemTipOnScreen;
};

// The balloon is visible only during the sleep it asks the platform for. The fixture therefore
// shows the form and hooks the fake platform's onSleep, and that hook copies the balloon's title,
// text, icon and stem tip into seen at that moment.
class Hint : public ::testing::Test {
protected:
    FakePlatform platform;
    TForm1 form;
    // Stays empty unless a sleep ran while a balloon was visible. Tests reset it to tell one
    // call's snapshot from the previous one.
    std::optional<SeenBalloon> seen;

    void SetUp() override {
        form.show();
        // The hook ignores the duration; the fake platform records each call separately in
        // platform.calls.
        platform.onSleep = [this](int) {
            if (BalloonHint* balloon = ShownBalloon())
                seen = SeenBalloon{balloon->Title(), balloon->Text(), balloon->Icon(),
                                   balloon->mapToGlobal(balloon->StemTip())};
        };
    }

    QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

TEST_F(Hint, ShowsTitleTextAndIconWhileItWaitsAndIsGoneAfter) {
    // Argument order, as the checks below show: target, text, title, icon, wait in milliseconds,
    // then two shifts applied to the target's rectangle.
    form.QiPaoShowMessage(form.Edit1, "正文", "标题", 2, 700, 0, 0);
    // The wait goes through the platform's Sleep exactly once, with the requested milliseconds.
    EXPECT_EQ(platform.calls, QStringList{"Sleep(700)"});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "标题");
    EXPECT_EQ(seen->text, "正文");
    EXPECT_EQ(seen->icon, 2);
    EXPECT_EQ(ShownBalloon(), nullptr);
}

// Screen readers speak it as it shows: a notification with its title and text.
TEST_F(Hint, ReadsToAssistiveToolsAsANotificationWithItsTitleAndText) {
    std::optional<std::tuple<QAccessible::Role, QString, QString>> read;
    // Replaces the fixture's hook so that the balloon's accessible interface is read while the
    // balloon is up, not after it is gone.
    platform.onSleep = [&](int) {
        if (QAccessibleInterface* balloon = QAccessible::queryAccessibleInterface(ShownBalloon()))
            read = {balloon->role(), balloon->text(QAccessible::Name),
                    balloon->text(QAccessible::Description)};
    };
    // ComboBox1DropDown shows the fixed multi-column hint, so its title and text are known in
    // advance.
    form.ComboBox1DropDown();
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<0>(*read), QAccessible::Notification);
    EXPECT_EQ(std::get<1>(*read), "温馨提示");
    EXPECT_EQ(std::get<2>(*read), "注意：如输入多选列，请用英文逗号分割。（例：1,2,3,4,5,6,7,8）");
}

TEST_F(Hint, IconNumbersOutsideZeroToThreeShowNoIcon) {
    // 4 and -1 lie outside 0 to 3. The 0 case checks that asking for no icon itself still gives 0.
    for (int icon : {4, -1, 0}) {
        SCOPED_TRACE(icon);
        // Cleared on each round so that a snapshot left over from the previous icon cannot pass
        // the check.
        seen.reset();
        form.QiPaoShowMessage(form.Edit1, "text", "title", icon, 10, 0, 0);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->icon, 0);
    }
}

TEST_F(Hint, StemTipIsAtTheTrackPointOfTheTargetsScreenRectangle) {
    const QPoint topLeft = form.Edit1->mapToGlobal(QPoint(0, 0));
    form.QiPaoShowMessage(form.Edit1, "text", "title", 1, 10, 20, -40);
    ASSERT_TRUE(seen);
    // left' = left - 20, top' = top + 40; the centre between them and right, bottom.
    const int x = topLeft.x() - 20 + (form.Edit1->width() + 20) / 2;
    // For the 100 by 21 Edit1 this gives x = left - 20 + 120 / 2 = left + 40, and y = top + 40 +
    // (-19) / 2 = top + 31, since C++ integer division truncates toward zero.
    const int y = topLeft.y() + 40 + (form.Edit1->height() - 40) / 2;
    EXPECT_EQ(seen->stemTipOnScreen, QPoint(x, y));
}

TEST_F(Hint, NearTheScreensCornerTheBalloonTurnsButItsStemStillPointsAtTheTarget) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget corner(nullptr, Qt::FramelessWindowHint);
    // A 20 by 10 frameless window sits flush with the primary screen's bottom-right corner, so the
    // balloon has no room to open in its usual direction.
    corner.setGeometry(QRect(screen.bottomRight() - QPoint(19, 9), QSize(20, 10)));
    corner.show();
    form.QiPaoShowMessage(&corner, "text", "title", 3, 10, 0, 0);
    ASSERT_TRUE(seen);
    // (10, 5) is the centre of the 20 by 10 rectangle when there are no shifts, so the stem tip
    // must land there whichever way the balloon turned.
    EXPECT_EQ(seen->stemTipOnScreen, corner.mapToGlobal(QPoint(10, 5)));
    EXPECT_EQ(seen->icon, 3);
}

TEST_F(Hint, NoTargetShowsNothingAndDoesNotWait) {
    // A null target returns before any sleep, so even a 1000 ms wait leaves no recorded call.
    form.QiPaoShowMessage(nullptr, "text", "title", 1, 1000, 0, 0);
    EXPECT_TRUE(platform.calls.isEmpty());
}

TEST_F(Hint, NegativeTimeWaitsNothing) {
    form.QiPaoShowMessage(form.Edit1, "text", "title", 1, -1, 0, 0);
    // A negative wait becomes 0, but the sleep call itself still happens.
    EXPECT_EQ(platform.calls, QStringList{"Sleep(0)"});
}

TEST_F(Hint, OpeningThePositionListStopsTheRefreshAndHintsBeforeTheListOpens) {
    ASSERT_TRUE(form.Timer1->isActive());
    form.ComboBox1->addItems({"", "1", "2"}); // an empty list does not open
    bool listOpenDuringHint = true;
    bool timerRunningDuringHint = true;
    // Wraps the fixture's hook through a captured copy of it, so the balloon snapshot is still
    // taken before the list and timer states are sampled.
    platform.onSleep = [&, showSeen = platform.onSleep](int ms) {
        showSeen(ms);
        listOpenDuringHint = form.ComboBox1->view()->isVisible();
        timerRunningDuringHint = form.Timer1->isActive();
    };
    // The hint runs inside showPopup. Timer1 is already stopped and the list is still closed while
    // the 1000 ms sleep runs, and only afterwards does the list open.
    form.ComboBox1->showPopup();
    EXPECT_EQ(platform.calls, QStringList{"Sleep(1000)"});
    EXPECT_FALSE(listOpenDuringHint);
    EXPECT_FALSE(timerRunningDuringHint);
    EXPECT_TRUE(form.ComboBox1->view()->isVisible());
    form.ComboBox1->hidePopup();
    EXPECT_FALSE(form.Timer1->isActive()); // closing the list does not restart it

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "温馨提示");
    EXPECT_EQ(seen->text, "注意：如输入多选列，请用英文逗号分割。（例：1,2,3,4,5,6,7,8）");
    EXPECT_EQ(seen->icon, 1);
    // Shifts 0 and 117 - 150: the box's centre, 27 pixels below its top.
    const QPoint box = form.ComboBox1->mapToGlobal(QPoint(0, 0));
    // ComboBox1 is 100 by 21 at (0, 117). x = 100 / 2 = 50, and with a shift of -33 the top moves
    // down 33, so y = 33 + (21 - 33) / 2 = 33 - 6 = 27.
    EXPECT_EQ(seen->stemTipOnScreen, box + QPoint(50, 27));
}

TEST_F(Hint, StoppedRefreshTimerStaysStoppedWhenTheListOpens) {
    // A timer that was stopped before the list opens must not be started by opening or closing the
    // list.
    form.Timer1->stop();
    form.ComboBox1->showPopup();
    form.ComboBox1->hidePopup();
    EXPECT_FALSE(form.Timer1->isActive());
    // The hint still shows and waits even though the refresh timer was not running.
    EXPECT_EQ(platform.calls, QStringList{"Sleep(1000)"});
}

// This fixture has no form member; each test builds its own TForm1 windows, so several windows can
// be compared.
class MakerLabels : public ::testing::Test {
protected:
    FakePlatform platform;

    static QColor TextColour(const QLabel* label) {
        return label->palette().color(QPalette::WindowText);
    }
    // Runs one Timer2 tick by hand, then reads the text colours of Label14, Label15 and Label16 in
    // that order.
    static std::vector<QColor> Tick(TForm1& form) {
        form.Timer2Timer();
        return {TextColour(form.Label14), TextColour(form.Label15), TextColour(form.Label16)};
    }
};

TEST_F(MakerLabels, EveryTickTakesNineNumbersInLabelOrderTheSameInEveryWindow) {
    TForm1 first;
    // A fresh generator replays the expected sequence. Each label's colour uses one NextColour
    // result, so one tick uses three colours.
    hint::ColourGenerator reference;
    for (int tick = 0; tick < 2000; ++tick) {
        const std::vector<QColor> colours = Tick(first);
        for (const QColor& colour : colours) {
            const hint::Rgb expected = reference.NextColour();
            ASSERT_EQ(colour, QColor(expected.red, expected.green, expected.blue)) << tick;
            // Within this run no colour component reaches 255.
            ASSERT_LT(std::max({colour.red(), colour.green(), colour.blue()}), 255);
        }
    }
    TForm1 second;
    TForm1 third;
    // Both new windows give the same first tick after the first window's 2000 ticks, so one
    // window's ticks do not move another window's sequence along.
    EXPECT_EQ(Tick(second), Tick(third));
}

TEST_F(MakerLabels, HoverLooksLikeALinkAndLeavingMakesItPlainAgain) {
    TForm1 form;
    QLabel* label = form.Label14;
    QFont styled = label->font();
    styled.setItalic(true);
    styled.setStrikeOut(true);
    // Italic and strike-out are set first, to show that hovering replaces them.
    label->setFont(styled);

    form.Label14MouseMove();
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().underline());
    EXPECT_FALSE(label->font().italic());
    EXPECT_FALSE(label->font().strikeOut());
    EXPECT_EQ(TextColour(label), QColor(0, 0, 255));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);

    // A tick recolours the link but keeps its look.
    form.Timer2Timer();
    // The tick changes the link's colour away from blue but leaves its bold font.
    EXPECT_NE(TextColour(label), QColor(0, 0, 255));
    EXPECT_TRUE(label->font().bold());

    // Italic is added after the hover, to show that leaving removes only bold and underline.
    label->setFont([&] {
        QFont font = label->font();
        font.setItalic(true);
        return font;
    }());
    form.Label14MouseLeave();
    EXPECT_FALSE(label->font().bold());
    EXPECT_FALSE(label->font().underline());
    EXPECT_TRUE(label->font().italic()); // other styles stay
    EXPECT_EQ(TextColour(label), QColor(Qt::black));
    // The attribute is cleared, meaning the label no longer sets its own cursor and takes its
    // parent's.
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));
}

TEST_F(MakerLabels, PointerEventsReachTheHandlers) {
    TForm1 form;
    form.show();
    QLabel* label = form.Label14;
    // Real pointer input goes through QTest, while the Leave event is sent directly because moving
    // the pointer off the label is not simulated.
    QTest::mouseMove(label, QPoint(3, 3));
    EXPECT_EQ(TextColour(label), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(TextColour(label), QColor(Qt::black));
    QTest::mouseDClick(label, Qt::LeftButton);
    // The double-click opens the address through the platform, which the fake records instead of
    // launching anything.
    EXPECT_EQ(platform.openedUrls, QStringList{"https://movarin.example.com/"});
}

} // namespace
