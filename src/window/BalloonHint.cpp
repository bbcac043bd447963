// The balloon hint window.
#include "BalloonHint.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTextLine>
#include <QToolTip>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
constexpr int kTitleGap = 4;
constexpr int kRadius = 6;
constexpr int kStemHeight = 14;
constexpr int kStemWidth = 14;
constexpr int kStemOffset = 24; // from the body's left edge to the stem's tip
constexpr qreal kMaxTextWidth = 320;
// An X server maps the window and reports it exposed a moment after show().
constexpr int kExposeWaitMs = 500;

int KnownIconOrNone(int icon) {
    return icon >= 1 && icon <= 3 ? icon : 0;
}

QIcon StandardIcon(const QStyle* style, int icon) {
    switch (icon) {
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 2:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 3:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    }
    return {};
}

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

// Lays the text out in lines no wider than kMaxTextWidth, breaking between words where it can
// and anywhere else where it must; returns the size used.
QSizeF LayOutText(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal width = 0;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kMaxTextWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return {width, height};
}

QString WithLineSeparators(QString text) {
    return text.replace("\r\n", "\n").replace('\n', QChar::LineSeparator);
}

// Screen readers speak a notification as it shows, with its title and text, as they do a
// desktop's notices; a tooltip they would keep quiet by default.
QAccessibleInterface* CreateForBalloon(const QString& className, QObject* object) {
    if (className != "BalloonHint" || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

} // namespace

BalloonHint::BalloonHint(const QString& title, const QString& text, int icon)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      title_(title), text_(text), icon_(KnownIconOrNone(icon)) {
    setObjectName("BalloonHint");
    setAttribute(Qt::WA_ShowWithoutActivating);
    static const bool accessible = [] {
        QAccessible::installFactory(CreateForBalloon);
        return true;
    }();
    (void)accessible;
    setAccessibleName(title);
    setAccessibleDescription(text);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    textLayout_.setText(WithLineSeparators(text));
    textLayout_.setFont(font());
    textSize_ = LayOutText(textLayout_);
}

QSize BalloonHint::BodySize() const {
    const int iconWidth = icon_ ? kIconSize + kIconGap : 0;
    const QFontMetrics titleMetrics(BoldFont(font()));
    const int titleWidth = iconWidth + titleMetrics.horizontalAdvance(title_);
    const int titleHeight = std::max(icon_ ? kIconSize : 0, titleMetrics.height());
    const int width = std::max({titleWidth, qCeil(textSize_.width()), 2 * kStemOffset});
    return {width + 2 * kMargin, titleHeight + kTitleGap + qCeil(textSize_.height()) + 2 * kMargin};
}

bool BalloonHint::ShowAt(QPoint tip) {
    const QScreen* screen = QGuiApplication::screenAt(tip);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    Place(tip, screen->geometry());
    show();
    if (!isVisible())
        return false;
    // Qt keeps the showing of a tooltip window from assistive tools; a notification is theirs.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    PaintNow();
    return true;
}

// Below the tip where the screen has room, else above; shifted sideways to stay on the screen,
// the stem moving along the body to keep its tip where it belongs (its base turning left near
// the body's right end).
void BalloonHint::Place(QPoint tip, const QRect& screen) {
    const QSize body = BodySize();
    const QSize whole(body.width(), body.height() + kStemHeight);
    stemUp_ =
        tip.y() + whole.height() <= screen.bottom() + 1 || tip.y() - whole.height() < screen.top();
    const int top = stemUp_ ? tip.y() : tip.y() - whole.height() + 1;
    const int rightmost = std::max(screen.left(), screen.right() + 1 - whole.width());
    const int left = std::clamp(tip.x() - kStemOffset, screen.left(), rightmost);
    const int stemX = std::clamp(tip.x() - left, kRadius, whole.width() - kRadius);
    stemBaseLeftward_ = stemX + kStemWidth > whole.width() - kRadius;
    stemTip_ = QPoint(stemX, stemUp_ ? 0 : whole.height() - 1);
    setGeometry(left, top, whole.width(), whole.height());
    setMask(Shape());
}

// The outline with its border pixels, for the window's shape.
QBitmap BalloonHint::Shape() const {
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(Outline());
    painter.end();
    return shape;
}

// The rounded body and the stem in one outline, so the border runs round both.
QPainterPath BalloonHint::Outline() const {
    const QRectF body(0.5, stemUp_ ? kStemHeight + 0.5 : 0.5, width() - 1,
                      height() - kStemHeight - 1);
    const qreal baseY = stemUp_ ? body.top() + 1 : body.bottom() - 1;
    const qreal tipX = stemTip_.x() + 0.5;
    QPainterPath stem;
    stem.moveTo(tipX, stemTip_.y() + 0.5);
    stem.lineTo(tipX, baseY);
    stem.lineTo(stemBaseLeftward_ ? tipX - kStemWidth : tipX + kStemWidth, baseY);
    stem.closeSubpath();
    QPainterPath outline;
    outline.addRoundedRect(body, kRadius, kRadius);
    return outline.united(stem);
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(Outline());

    QPoint origin(kMargin, (stemUp_ ? kStemHeight : 0) + kMargin);
    const QFont bold = BoldFont(font());
    const int titleHeight = std::max(icon_ ? kIconSize : 0, QFontMetrics(bold).height());
    if (icon_) {
        const QIcon icon = StandardIcon(style(), icon_);
        icon.paint(&painter, QRect(origin.x(), origin.y() + (titleHeight - kIconSize) / 2,
                                   kIconSize, kIconSize));
        origin.rx() += kIconSize + kIconGap;
    }
    painter.setFont(bold);
    painter.drawText(QRect(origin, QSize(width(), titleHeight)), Qt::AlignLeft | Qt::AlignVCenter,
                     title_);
    painter.setFont(font());
    textLayout_.draw(&painter, QPointF(kMargin, origin.y() + titleHeight + kTitleGap));
}

// The caller blocks right after showing, so the balloon must be on the screen by then. Only the
// window system's own events are handled meanwhile: no input and no timer tick.
void BalloonHint::PaintNow() {
    QElapsedTimer waited;
    waited.start();
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(flags);
    repaint();
    QGuiApplication::sync();
}
