// The main window after start-up, the default error report, the exit path and the clipboard.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AppError.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "QtClipboard.h"
#include "ToolkitTexts.h"
#include "file1.h"

namespace {

// The toolkit's own box, looked at while it waits for its answer: wide enough for its whole
// title in a title bar's larger bold font, beside the bar's icon and buttons, even with a
// message of one character; the ordinary cursor over it though a command is busy. First in
// this file: the exit tests ask the application to quit, after which no box waits.
TEST(ErrorReportBox, IsWideEnoughForItsWholeTitle) {
    // The owner is shown so the report has a visible window to belong to.
    QWidget owner;
    owner.show();
    SetErrorReportOwner(&owner);
    int shownWidth = 0;
    QFont titleFont;
    Qt::CursorShape cursor = Qt::BlankCursor;
    // A zero-delay single shot runs inside the box's modal loop once the box is showing. It
    // records the box's width, font and override cursor, then accepts the box so ShowErrorReport
    // returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                shownWidth = box->width();
                titleFont = box->font();
                cursor = QGuiApplication::overrideCursor()->shape();
                box->accept();
            }
    });
    {
        // While this BusyCursor is alive a busy cursor is in force; the report must put the arrow
        // over itself for as long as it waits.
        const BusyCursor busy; // the report of a failed command
        ShowErrorReport("x");
    }
    EXPECT_EQ(cursor, Qt::ArrowCursor); // the user answers with the ordinary cursor
    // Cleared so that reports shown by later tests have no owner.
    SetErrorReportOwner(nullptr);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // Worked bound: a title 200 px wide in a font 20 px high needs at least 200 * 5 / 4 + 4 * 20 =
    // 250 + 80 = 330 px.
    EXPECT_GE(shownWidth,
              metrics.horizontalAdvance(ApplicationTitle()) * 5 / 4 + 4 * metrics.height());
}

// The platform is declared before the form, so it is constructed first and destroyed last, and it
// exists for the form's whole life.
class MainWindow : public ::testing::Test {
protected:
    FakePlatform platform;
    TForm1 form;

    // Looks up a child by object name and returns nullptr when there is none, which the callers
    // assert against.
    QWidget* Control(const char* name) { return form.findChild<QWidget*>(name); }
};

struct Place {
    const char* name;
    QRect geometry;
    bool hidden;
};

TEST_F(MainWindow, WindowedControlsSitAtTheirPlacesAndOnlyTheUnusedOnesAreHidden) {
    // Geometries are x, y, width, height within the form. Only btnOpen and btnAppend are marked
    // hidden.
    const Place places[] = {
        {"fileName", {74, 5, 234, 21}, false},   {"btnOK", {317, 175, 75, 25}, false},
        {"fileDir", {74, 32, 234, 21}, false},   {"mFile", {0, 190, 311, 260}, false},
        {"btnOpen", {141, 260, 57, 25}, true},   {"btnAppend", {92, 367, 57, 25}, true},
        {"btnClose", {314, 28, 75, 25}, false},  {"Buttonopentxt", {314, 1, 75, 25}, false},
        {"ComboBox1", {0, 117, 100, 21}, false}, {"Edit1", {211, 117, 100, 21}, false},
        {"bt_add", {317, 115, 75, 25}, false},   {"ComboBox2", {106, 117, 100, 21}, false},
        {"Edit2", {79, 144, 232, 21}, false},    {"Edit3", {79, 166, 232, 21}, false},
        {"Button1", {317, 144, 75, 25}, false},  {"Image1", {317, 359, 75, 61}, false},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QWidget* control = Control(place.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place.geometry);
        EXPECT_EQ(control->isHidden(), place.hidden);
        EXPECT_TRUE(control->isEnabled());
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    // The editor's view carries the object name "mFile", so the name lookup above finds it, while
    // form.mFile is the document behind it.
    EXPECT_EQ(form.mFileView->objectName(), "mFile");
    EXPECT_EQ(form.mFileView->accessibleName(), "文件内容");
    EXPECT_EQ(form.fileName->accessibleName(), "文件名：");
    EXPECT_EQ(form.ComboBox2->accessibleName(), "↓前后设置↓");
    EXPECT_EQ(form.btnClose->accessibleName(), "退出");
}

TEST_F(MainWindow, InputsStartEmptyAndThePathsRefuseTyping) {
    EXPECT_EQ(form.mFile.WholeText(), "");
    // An empty document reports zero lines, not one empty line.
    EXPECT_EQ(form.mFile.LineCount(), 0);
    for (QLineEdit* edit : {form.fileName, form.fileDir, form.Edit1, form.Edit2, form.Edit3})
        EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
    EXPECT_TRUE(form.fileName->isReadOnly());
    EXPECT_TRUE(form.fileDir->isReadOnly());
    EXPECT_FALSE(form.Edit1->isReadOnly());
    EXPECT_TRUE(form.ComboBox1->isEditable());
    EXPECT_EQ(form.ComboBox1->count(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), "");
    // The MaxCol global is reset when the form is built.
    EXPECT_EQ(MaxCol, 0);
}

TEST_F(MainWindow, EdgeModeListOffersSixEntriesAndShowsNone) {
    EXPECT_FALSE(form.ComboBox2->isEditable());
    QStringList items;
    for (int i = 0; i < form.ComboBox2->count(); ++i)
        items << form.ComboBox2->itemText(i);
    EXPECT_EQ(items, QStringList({"", "前面", "后面", "前补", "后补", "前后"}));
    // Index -1 means nothing is selected, even though the list has an empty entry at index 0.
    EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(form.ComboBox2->currentText(), "");
}

TEST_F(MainWindow, FiguresStartAtZero) {
    EXPECT_EQ(form.Label5->text(), "0");
    EXPECT_EQ(form.Label7->text(), "0");
    EXPECT_EQ(form.Label8->text(), "[当前列：0    当前行：0]");
}

TEST_F(MainWindow, StartUpResetsMaxColAndStartsBothTimers) {
    MaxCol = 42;
    // Building a second window resets MaxCol again and points the Form1 global at the new window.
    TForm1 second;
    EXPECT_EQ(MaxCol, 0);
    EXPECT_EQ(Form1, &second);
    for (QTimer* timer : {second.Timer1, second.Timer2}) {
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 1000);
    }
    EXPECT_TRUE(second.acceptDrops());
}

TEST_F(MainWindow, WindowIsFixedWithCloseBoxOnly) {
    EXPECT_EQ(form.windowTitle(), "MovarinSql语句批量更新辅助工具v7.5");
    EXPECT_EQ(form.minimumSize(), QSize(400, 450));
    EXPECT_EQ(form.maximumSize(), QSize(400, 450));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(MainWindow, TabOrderRunsFromTheFileNameToButton1) {
    const QStringList order{"fileName",  "btnOK",     "fileDir",       "mFile",     "btnOpen",
                            "btnAppend", "btnClose",  "Buttonopentxt", "ComboBox1", "Edit1",
                            "bt_add",    "ComboBox2", "Edit2",         "Edit3",     "Button1"};
    QStringList chain;
    // Walks the focus chain once around, from the form back to itself. It keeps only the listed
    // names, so inner widgets of composite controls are left out.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
        if (order.contains(w->objectName()))
            chain << w->objectName();
    EXPECT_EQ(chain, order);
}

// Tab and Shift+Tab walk the form's visible controls in the form's order, through the
// editor without typing into it; Ctrl+Tab types a TAB there.
TEST_F(MainWindow, TabWalksTheWholeFormBothWaysAndLeavesTheDocumentAlone) {
    form.show();
    // The hidden btnOpen and btnAppend are skipped, and fileName closes the list to show that Tab
    // wraps around.
    const QStringList cycle{"fileName",      "btnOK",     "fileDir", "mFile",   "btnClose",
                            "Buttonopentxt", "ComboBox1", "Edit1",   "bt_add",  "ComboBox2",
                            "Edit2",         "Edit3",     "Button1", "fileName"};
    // Climbs from the focused widget up to a direct child of the form, so focus inside a composite
    // control counts as that control.
    const auto focused = [this] {
        QWidget* control = form.focusWidget();
        while (control && control->parentWidget() != &form)
            control = control->parentWidget();
        return control ? control->objectName() : QString();
    };
    form.mFile.SetWholeText("doc");
    // Puts the caret after the first character, which is where the Ctrl+Tab below inserts its TAB.
    form.mFile.SetSelection(1, 0);
    form.fileName->setFocus();
    for (qsizetype i = 1; i < cycle.size(); ++i) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), cycle[i]);
    }
    // Walks back from the second-to-last entry to index 0, the reverse of the forward walk.
    for (qsizetype i = cycle.size() - 2; i >= 0; --i) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), cycle[i]);
    }
    // Passing through the editor with Tab and Shift+Tab left its text untouched.
    EXPECT_EQ(form.mFile.WholeText(), "doc");
    form.mFileView->setFocus();
    QTest::keyClick(form.mFileView, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.mFile.WholeText(), "d\toc");
    EXPECT_EQ(focused(), "mFile");
}

// CMake runs this test once more under QT_SCALE_FACTOR=2.
TEST_F(MainWindow, ComboBoxRowsAreTallEnoughForTheirFont) {
    // Two items, because an empty list does not open.
    form.ComboBox1->addItems({"", "1"});
    form.show();
    for (QComboBox* box : {static_cast<QComboBox*>(form.ComboBox1), form.ComboBox2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->showPopup();
        const QFontMetrics metrics(box->view()->font());
        // 5 % count picks row 5, the last of ComboBox2's six entries, and row 1, the last of
        // ComboBox1's two. That matches the width check against the last item's text.
        const QRect row = box->view()->visualRect(box->model()->index(5 % box->count(), 0));
        EXPECT_GE(row.height(), metrics.height());
        EXPECT_GE(row.width(), metrics.horizontalAdvance(box->itemText(box->count() - 1)));
        box->hidePopup();
    }
}

TEST_F(MainWindow, CaptionsShowInTheirFontsWithoutMissingGlyphs) {
    // Every character of every caption must have a glyph in that label's own font.
    for (QLabel* label : form.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QFontMetrics metrics(label->font());
        for (QChar c : label->text())
            EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();
    }
    EXPECT_EQ(form.font().family(), "黑体");
    EXPECT_EQ(form.font().pixelSize(), 13);
    EXPECT_EQ(form.Label3->font().family(), "宋体");
    EXPECT_TRUE(form.Label9->font().bold());
    EXPECT_EQ(form.Label9->font().pixelSize(), 12);
    for (QLabel* heading :
         {form.Label10, form.Label11, form.Label12, form.Label13, form.Label17, form.Label18})
        EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

TEST_F(MainWindow, LabelsSitAtTheirPlacesAndFitTheirCaptions) {
    const std::pair<QLabel*, QPoint> places[] = {
        {form.Label1, {20, 8}},     {form.Label2, {8, 32}},     {form.Label4, {8, 69}},
        {form.Label5, {58, 69}},    {form.Label6, {100, 69}},   {form.Label7, {161, 69}},
        {form.Label8, {203, 69}},   {form.Label10, {8, 98}},    {form.Label11, {120, 98}},
        {form.Label12, {219, 98}},  {form.Label13, {314, 98}},  {form.Label14, {327, 233}},
        {form.Label15, {327, 272}}, {form.Label16, {322, 313}}, {form.Label17, {8, 147}},
        {form.Label18, {8, 171}},
    };
    for (const auto& [label, topLeft] : places) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->pos(), topLeft);
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    }
}

// The runs of rows of the window in which a label draws something, top down, in the window's
// own pixels at any scale factor.
std::vector<std::pair<int, int>> DrawnRows(QLabel* label) {
    // The grabbed image can be larger than the label by its device pixel ratio; dividing y by the
    // scale maps image rows back to window rows.
    const QImage image = label->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 224) {
                const int row = label->y() + int(y / scale);
                // A row more than one past the last run starts a new run, while repeated or
                // adjacent rows extend it. Rows 70, 70, 71 and 73 give the runs (70, 71) and (73,
                // 73).
                if (runs.empty() || row > runs.back().second + 1)
                    runs.emplace_back(row, row);
                runs.back().second = row;
                break;
            }
    return runs;
}

// The figures of documents of up to 100,000,000 lines and columns, from a cursor of the same
// size down to one in the first column: each label whole within the window and apart from the
// next one, the caret text between the separators' dashes.
TEST_F(MainWindow, FiguresOfUpToNineDigitsReadWholeAndApart) {
    form.show();
    // These are the last drawn row of the upper separator and the first drawn row of the lower
    // one. Label8 must draw strictly between them, with a blank row on each side.
    const int dashesAbove = DrawnRows(form.Label3).back().second,
              dashesBelow = DrawnRows(form.Label9).front().first;
    for (const QString figure : {"1000000", "10385239", "100000000"}) {
        // Each figure is paired with a first-column cursor and with a cursor as large as the
        // figure.
        for (const QString& column : {QString("1"), figure}) {
            SCOPED_TRACE((figure + " " + column).toStdString());
            form.Label5->setText(figure);
            form.Label7->setText(figure);
            form.Label8->setText(QString("[当前列：%1    当前行：%2]").arg(column, figure));
            // Delivers posted events so that any adjustments queued by the text changes are in
            // place before anything is measured.
            QCoreApplication::sendPostedEvents();
            const QList<QLabel*> row{form.Label4, form.Label5, form.Label6, form.Label7,
                                     form.Label8};
            for (qsizetype i = 1; i < row.size(); ++i) {
                // Where the previous label's glyphs end; this must lie left of the next label's x.
                const int end =
                    row[i - 1]->x() +
                    QFontMetrics(row[i - 1]->font()).boundingRect(row[i - 1]->text()).right();
                EXPECT_LT(end, row[i]->x()) << row[i]->objectName().toStdString();
            }
            // A figure stands apart from the label after it as two words do: a space between.
            const auto glyphs = [](const QLabel* label) {
                return QFontMetrics(label->font())
                    .boundingRect(label->text())
                    .translated(label->pos());
            };
            const int space = QFontMetrics(form.Label5->font()).horizontalAdvance(' ');
            for (const auto& [number, next] :
                 {std::pair(form.Label5, form.Label6), std::pair(form.Label7, form.Label8)})
                EXPECT_GE(glyphs(next).left() - glyphs(number).right() - 1, space)
                    << next->objectName().toStdString();
            // Each label after Label4 must be at least as wide as its last space-separated word,
            // so folding never splits that word.
            for (QLabel* label : row.mid(1))
                EXPECT_GE(label->width(), QFontMetrics(label->font())
                                              .boundingRect(label->text().section(' ', -1))
                                              .width());
            EXPECT_LE(form.Label8->geometry().right(), form.width() - 1);
            // Folded in two lines, with a blank row above, between and below them.
            const std::vector<std::pair<int, int>> lines = DrawnRows(form.Label8);
            EXPECT_EQ(lines.size(), 2u);
            EXPECT_GT(lines.front().first, dashesAbove + 1);
            EXPECT_LT(lines.back().second, dashesBelow - 1);
        }
    }
    // Short figures again: one line at its place, in the row's font.
    form.Label5->setText("1");
    form.Label7->setText("2");
    form.Label8->setText("[当前列：1    当前行：1]");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form.Label8->pos(), QPoint(203, 69));
    EXPECT_EQ(form.Label8->font(), form.Label5->font());
    EXPECT_EQ(DrawnRows(form.Label8).size(), 1u);
}

// What a screen reader reads of the figures: each with its caption.
TEST_F(MainWindow, FiguresReadToAssistiveToolsWithTheirCaptions) {
    for (int i = 0; i < 1000; ++i)
        form.mFile.AppendLine("abc");
    form.mFile.SetSelection(0, 0);
    // Calls the refresh handler directly instead of waiting a second for Timer1.
    form.Timer1Timer();
    const std::pair<QLabel*, QString> figures[] = {
        {form.Label5, "总行数：1000"},
        {form.Label7, "最大列数：4"},
        {form.Label8, "[当前列：1    当前行：1]"},
    };
    for (const auto& [label, read] : figures)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), read);
}

TEST_F(MainWindow, SeparatorsRunAcrossTheWholeWindow) {
    for (QLabel* separator : {form.Label3, form.Label9}) {
        SCOPED_TRACE(separator->objectName().toStdString());
        EXPECT_EQ(separator->text(), QString(190, '-'));
        const int end =
            separator->x() + QFontMetrics(separator->font()).horizontalAdvance(separator->text());
        // Each separator starts at or before the window's left edge and its dashes reach at least
        // its right edge.
        EXPECT_LE(separator->x(), 0);
        EXPECT_GE(end, form.width());
    }
    EXPECT_EQ(form.Label3->y(), 59);
    EXPECT_EQ(form.Label9->y(), 88);
}

// A six-digit line count still ends before "最大列数：", as it does in the named fonts, which
// stays at its place.
TEST_F(MainWindow, ASixDigitLineCountEndsBeforeTheNextLabel) {
    form.show();
    // 150000 lines give a six-digit count.
    for (int i = 0; i < 150000; ++i)
        form.mFile.AppendLine("x");
    form.Timer1Timer();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(form.Label5->text(), "150000");
    // Both the drawn text and the label's own right edge must stop at Label6, which must stay at x
    // = 100.
    EXPECT_LE(form.Label5->x() + QFontMetrics(form.Label5->font()).horizontalAdvance("150000"),
              form.Label6->x());
    EXPECT_LE(form.Label5->geometry().right(), form.Label6->x());
    EXPECT_EQ(form.Label6->x(), 100);
}

// Collects the distinct pixel values of an image.
QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Stretched pixel by pixel at any scale factor: the bitmap's two colours, no shades between.
// CMake runs this test once more under QT_SCALE_FACTOR=2, where the window's own drawing is
// scaled too.
TEST_F(MainWindow, PictureShowsTheSqlBitmapStretchedInItsTwoColours) {
    ASSERT_EQ(form.Image1->pixmap().size(), QSize(16, 16));
    const QSet<QRgb> bitmap = Colours(form.Image1->pixmap().toImage());
    ASSERT_EQ(bitmap.size(), 2);
    form.show();
    EXPECT_EQ(Colours(form.Image1->grab().toImage()), bitmap);
    for (const qreal scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Renders at ratios 1, 2 and 1.5. The fractional ratio is where smoothing would be most
        // likely to blend the two colours.
        QImage shown(form.Image1->size() * scale, QImage::Format_RGB32);
        shown.setDevicePixelRatio(scale);
        form.Image1->render(&shown);
        EXPECT_EQ(Colours(shown), bitmap);
    }
}

// Qt's Chinese texts, and those its file dialogs lack.
TEST(ToolkitTexts, TheFileDialogsSpeakChinese) {
    ToolkitTexts texts;
    // Installed only for this test and removed at its end, so other tests see the toolkit's usual
    // texts.
    QCoreApplication::installTranslator(&texts);
    const struct {
        const char* context;
        const char* source;
        QString shown;
    } cases[] = {
        {"QFileDialog", "Look in:", "查找范围："},
        {"QAbstractFileIconProvider", "Folder", "文件夹"},
        {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
        {"NoSuchContext", "Folder", "Folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), c.shown) << c.source;
    QCoreApplication::removeTranslator(&texts);
}

TEST_F(MainWindow, FontDialogStartsWithSmallTahoma) {
    EXPECT_EQ(form.FontDialog1.font.family(), "Tahoma");
    EXPECT_EQ(form.FontDialog1.font.pixelSize(), 11);
    EXPECT_FALSE(form.FontDialog1.font.bold());
    EXPECT_FALSE(form.FontDialog1.font.italic());
    // The starting colour is the application palette's text colour.
    EXPECT_EQ(form.FontDialog1.color, QApplication::palette().color(QPalette::WindowText));
}

TEST_F(MainWindow, AcceptsDraggedLocalFilesOnly) {
    const auto accepted = [this](const QList<QUrl>& urls) {
        // Builds a drag-enter event and marks it refused first, so that isAccepted after dispatch
        // reflects only the form's decision.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&form, &enter);
        return enter.isAccepted();
    };
    EXPECT_TRUE(accepted({QUrl::fromLocalFile("/tmp/a.txt")}));
    EXPECT_FALSE(accepted({QUrl("https://example.com/a.txt")}));
    // A drop that carries no URLs is refused as well.
    EXPECT_FALSE(accepted({}));
}

// Exit.

TEST_F(MainWindow, ExitButtonStopsTimersThenPausesThenEndsTheProcess) {
    bool timersRunDuringPause = true;
    // The hook checks both timers during the pause.
    platform.onSleep = [&](int) {
        timersRunDuringPause = form.Timer1->isActive() || form.Timer2->isActive();
    };
    form.btnClose->click();
    EXPECT_FALSE(timersRunDuringPause);
    EXPECT_EQ(platform.calls, QStringList({"Sleep(1000)", "EndProcess(0)"}));
    // Form1 is cleared by the close query, as the next test shows, so it still pointing here
    // proves the button skipped that query.
    EXPECT_EQ(Form1, &form); // the button does not run the close query
}

TEST_F(MainWindow, CloseBoxRunsTheCloseQueryAndTheSameExit) {
    form.show();
    // Closing runs FormCloseQuery, which clears Form1 and stops both timers, and then the same
    // pause and EndProcess(0) as the button.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(Form1, nullptr);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.Timer2->isActive());
    EXPECT_EQ(platform.calls, QStringList({"Sleep(1000)", "EndProcess(0)"}));
}

TEST_F(MainWindow, ErrorReportIsOwnedByTheWindowUntilItsCloseQuery) {
    // Reports shown before the close query belong to the form; reports shown after it have no
    // owner.
    ShowErrorReport("before");
    bool canClose = true;
    form.FormCloseQuery(canClose);
    ShowErrorReport("after");
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].owner, &form);
    EXPECT_EQ(platform.messages[1].owner, nullptr);
}

// The default error report.

TEST(ErrorReport, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    // The last character is compared with '.': ' ' at 0x20, '!' at 0x21 and ',' at 0x2C are below
    // '.' at 0x2E, while '/' at 0x2F is above it. An empty message stays empty.
    const std::pair<QString, QString> cases[] = {
        {"File not found", "File not found."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"}, // "!" sorts before "."
        {"a, b,", "a, b,"}, // so does ","
        {"trailing ", "trailing "},
        {"path/", "path/."}, // "/" sorts just after "."
        {"42", "42."},
        {"文件不存在", "文件不存在."}, // any byte of a double-byte character sorts after "."
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorReportText(message), shown) << message.toStdString();
}

TEST(ErrorReport, TitleIsTheProgramNameUpToItsFirstDotWithTheRestInLowerCase) {
    // "Project1.EXE" is cut at its first dot to "Project1". Lowering everything after its first
    // character changes nothing there.
    const std::pair<QString, QString> cases[] = {
        {"movarin-sql", "movarin-sql"},
        {"Movarin-SQL.exe", "Movarin-sql"},
        {"mOVARIN.tar.gz", "movarin"},
        {"Project1.EXE", "Project1"},
    };
    for (const auto& [file, title] : cases)
        EXPECT_EQ(TitleFromProgramName(file), title) << file.toStdString();
    // With the real program name, the title comes from this test executable's file name.
    EXPECT_EQ(ApplicationTitle(), "window_test_main_window");
}

TEST_F(MainWindow, UnhandledFailureShowsAStopBoxOwnedByTheWindow) {
    // RunHandler catches what the lambda throws and reports it. The message gains a full stop
    // because it ends in a double-byte character.
    RunHandler([] { throw AppError("文件不存在"); });
    ASSERT_EQ(platform.messages.size(), 1u);
    const FakePlatform::Message& shown = platform.messages[0];
    EXPECT_EQ(shown.text, "文件不存在.");
    EXPECT_EQ(shown.title, ApplicationTitle());
    EXPECT_EQ(shown.icon, Platform::Icon::Stop);
    EXPECT_EQ(shown.owner, &form);
}

TEST_F(MainWindow, FailureAfterTheCloseQueryShowsAnUnownedBox) {
    bool canClose = true;
    form.FormCloseQuery(canClose);
    // A standard exception is reported in the same way, its text given a full stop.
    RunHandler([] { throw std::runtime_error("late"); });
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].owner, nullptr);
    EXPECT_EQ(platform.messages[0].text, "late.");
}

// The message pump.

TEST(MessagePump, TurnsAtMostOncePerInterval) {
    // Built here because this test has no fixture.
    FakePlatform platform;
    ProcessMessages();
    ProcessMessages();
    EXPECT_EQ(platform.processEventsCount, 2);
    // With a much longer interval, the third call falls inside it and does not turn the pump.
    platform.processEventsInterval = 1000 * 1000;
    ProcessMessages();
    EXPECT_EQ(platform.processEventsCount, 2);
}

// The system clipboard.

TEST(SystemClipboard, HandsOutLfLinesAndTakesBackItsOwnBytesExactly) {
    QtClipboard clipboard;
    const std::string bytes = "a\r\n\xD6\xD0\x81\r\nb"; // "中" and an undecodable byte
    // The bytes are decoded as GBK for the system clipboard, with CRLF becoming LF and the
    // undecodable byte becoming U+FFFD.
    clipboard.SetText(bytes, CodePage::Gbk);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\n中\uFFFD\nb"));
    // Reading back the clipboard's own text returns the original bytes exactly, not a re-encoding
    // of what the system clipboard holds.
    EXPECT_EQ(clipboard.Text(CodePage::Gbk), bytes);
}

TEST(SystemClipboard, TextFromOtherProgramsGetsCrLfLinesInTheCodePage) {
    QtClipboard clipboard;
    clipboard.SetText("mine", CodePage::Gbk);
    // Another program's text replaces this one's. Reading it turns each bare LF into CRLF, keeps
    // an existing CRLF as a single pair, and encodes the result in GBK.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("中\nx\r\ny"));
    EXPECT_EQ(clipboard.Text(CodePage::Gbk), "\xD6\xD0\r\nx\r\ny");
}

TEST(SystemClipboard, AnEmptyTextIsATextAndNoTextIsNothing) {
    QtClipboard clipboard;
    clipboard.SetText("", CodePage::Gbk);
    // An empty text reads back as an empty string; a cleared clipboard reads back as nullopt.
    EXPECT_EQ(clipboard.Text(CodePage::Gbk), std::optional<std::string>(""));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(clipboard.Text(CodePage::Gbk), std::nullopt);
}

} // namespace

TEST(FileDialogs, ADefaultExtensionGivenAsAPatternAddsOnlyTheExtension) {
    EXPECT_EQ(DialogSuffix("*.txt"), "txt"); // not "name.*.txt" for a typed "name"
    EXPECT_EQ(DialogSuffix("txt"), "txt");
    // An empty default extension gives an empty suffix.
    EXPECT_EQ(DialogSuffix(""), "");
}
