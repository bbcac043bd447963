#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// A label's text colour lives in its palette, so font-style changes keep it.
inline void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
