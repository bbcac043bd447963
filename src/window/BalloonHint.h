#pragma once

#include <QBitmap>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

// A balloon-style hint: a rounded body with a title line (bold, with an optional standard icon)
// and wrapped text, and a stem whose tip points at a given screen point. It never takes the
// focus and is meant to live only while its caller shows it.
class BalloonHint : public QWidget {
    Q_OBJECT

public:
    // Icon numbers: 0 none, 1 information, 2 warning, 3 error; any other number is none.
    BalloonHint(const QString& title, const QString& text, int icon);

    // Places the balloon below the tip (stem pointing up), or above it where the screen has no
    // room below, and shows it painted. False when there is no screen to show it on.
    bool ShowAt(QPoint tip);

    QString Title() const { return title_; }
    QString Text() const { return text_; }
    int Icon() const { return icon_; }
    // Where the stem's tip is, in the balloon's own coordinates.
    QPoint StemTip() const { return stemTip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize BodySize() const;
    QPainterPath Outline() const;
    QBitmap Shape() const;
    void Place(QPoint tip, const QRect& screen);
    void PaintNow();

    QString title_;
    QString text_;
    int icon_;
    QTextLayout textLayout_;
    QSizeF textSize_;
    QPoint stemTip_;
    bool stemUp_ = true;
    bool stemBaseLeftward_ = false;
};
