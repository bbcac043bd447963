// The platform's own font dialog (no fake): what it gives back when confirmed unchanged.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "Platform.h"

namespace {

bool HasPlainStyle(const QString& family) {
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont listed = QFontDatabase::font(family, style, 12);
        if (listed.style() == QFont::StyleNormal && listed.weight() == QFont::Normal)
            return true;
    }
    return false;
}

void ConfirmTheDialogOnceShown() {
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
}

// Every installed family is tried, since the fault hung on how a family names its regular
// style ("Book", "Regular", "Normal", ...).
TEST(FontDialog, ConfirmedUnchangedAPlainFontStaysPlain) {
    int tried = 0;
    for (const QString& family : QFontDatabase::families()) {
        if (!HasPlainStyle(family))
            continue;
        SCOPED_TRACE(family.toStdString());
        QFont plain(family);
        plain.setPixelSize(11);
        ConfirmTheDialogOnceShown();
        const auto chosen = CurrentPlatform().ChooseFont(nullptr, {plain, Qt::black});
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->font.family(), QFontInfo(plain).family());
        EXPECT_FALSE(chosen->font.italic());
        EXPECT_EQ(chosen->font.weight(), QFont::Normal);
        EXPECT_EQ(chosen->color, QColor(Qt::black));
        ++tried;
    }
    EXPECT_GT(tried, 0);
}

} // namespace
