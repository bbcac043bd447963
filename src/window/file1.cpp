// The main window: its controls, start-up and exit.
#include "file1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "BalloonHint.h"
#include "EditorView.h"
#include "Fields.h"
#include "PositionComboBox.h"
#include "QtClipboard.h"
#include "TextColor.h"

TForm1* Form1 = nullptr;
std::int32_t MaxCol = 0;

namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;
const QColor kMaroon(128, 0, 0);
const QString kSeparator(190, '-');
constexpr int kSeparatorWidth = 1330;

// The figures row: each label's place at design, and the room the dashes of the separators
// above and below it leave for a caret text folded into two lines.
constexpr int kLineCountX = 58, kMaxColCaptionX = 100, kMaxColX = 161, kCaretX = 203;
constexpr int kFiguresY = 69;
// Two lines of the row's 13-pixel font fill the room between the dashes to the last row: folded,
// the caret text is two pixels smaller, so that a blank row stays above, between and below them.
constexpr int kFoldedPixelSize = 11;
constexpr int kFoldedCaretY = 65;    // its first line's glyphs start below the upper dashes
constexpr int kFoldedLinePitch = 12; // its second line's glyphs end above the lower dashes
constexpr int kCaptionGap = 1;       // at least a pixel between a caption's glyphs and its figure

// The combo boxes' lists in rows of one line of their font: as compact as the style allows
// without the glyphs of two rows touching.
class FontHighRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), option.fontMetrics.height()};
    }
};

// Stretches its picture pixel by pixel, as the platform's picture control does: a two-colour
// bitmap stays two colours at every size and scale factor (QLabel smooths it).
class StretchedPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(contentsRect(), pixmap());
    }
};

// The caret text. Where the rest of the figures row is too short for it, it folds at its
// blanks into two lines that fit between the separators; its text stays the one caret text.
class CaretLabel : public QLabel {
public:
    using QLabel::QLabel;

    void SetFolded(bool folded) {
        if (folded == folded_)
            return;
        folded_ = folded; // the window sizes the label after this
        QFont smaller = parentWidget()->font();
        smaller.setPixelSize(kFoldedPixelSize);
        setFont(folded ? smaller : QFont()); // unfolded: the window's font again
    }

    QSize sizeHint() const override {
        if (!folded_)
            return QLabel::sizeHint();
        const QFontMetrics metrics(font());
        int width = 0;
        for (const QString& line : Lines())
            width = std::max(width, metrics.horizontalAdvance(line));
        return {width, kFoldedLinePitch + metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!folded_) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const int ascent = QFontMetrics(font()).ascent();
        const QStringList lines = Lines();
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPoint(0, ascent + int(i) * kFoldedLinePitch), lines[i]);
    }

private:
    QStringList Lines() const { return text().split(' ', Qt::SkipEmptyParts); }

    bool folded_ = false;
};

// Where a label's glyphs end, in the window.
int GlyphsEnd(const QLabel* label) {
    return label->x() + QFontMetrics(label->font()).boundingRect(label->text()).right() + 1;
}

// Keeps a label at its place at design unless the label before it reaches there; then it
// follows that label's glyphs at the given distance.
void PlaceAfter(QLabel* label, int designX, const QLabel* before, int distance) {
    const int end = GlyphsEnd(before);
    label->move(end < designX ? designX : end + distance, kFiguresY);
}

Clipboard& SystemClipboard() {
    static QtClipboard clipboard;
    return clipboard;
}

// The window's fonts are Windows families; ask for them by name and let an installed CJK font
// stand in, so that no caption shows empty boxes. "黑体" and "宋体" draw Latin letters and digits
// half an em wide, and the layout counts on it (Label5's count ends before "最大列数："), so
// their stand-ins are CJK families with half-width Latin, not proportional ones.
void SubstituteWindowsFonts() {
    static const bool substituted = [] {
        const QStringList halfWidthLatin{"WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK SC"};
        QFont::insertSubstitutions("黑体", halfWidthLatin);
        QFont::insertSubstitutions("宋体", halfWidthLatin);
        QFont::insertSubstitutions("Tahoma",
                                   {"DejaVu Sans", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
        return true;
    }();
    (void)substituted;
}

QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

template <typename W>
W* Named(W* widget, const char* name, const QRect& place, const QString& accessibleName = {}) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// Labels read their current caption to accessibility clients, so they get no fixed name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    return Named(new QLabel(caption, parent), name, place);
}

QLabel* MakeHeading(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    QLabel* label = MakeLabel(parent, name, caption, place);
    SetTextColor(label, kMaroon);
    return label;
}

// A line of dashes across the window: spread so that it spans kSeparatorWidth in any font.
QLabel* MakeSeparator(QWidget* parent, const char* name, QPoint topLeft) {
    QLabel* label = MakeLabel(parent, name, kSeparator, QRect(topLeft, QSize(kSeparatorWidth, 12)));
    QFont font = PixelFont("宋体", 12, true);
    const int natural = QFontMetrics(font).horizontalAdvance(kSeparator);
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          qreal(kSeparatorWidth - natural) / kSeparator.size());
    label->setFont(font);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place) {
    return Named(new QPushButton(caption, parent), name, place, caption);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, const QRect& place,
                    const QString& accessibleName) {
    auto* edit = Named(new QLineEdit(parent), name, place, accessibleName);
    edit->setText(text);
    return edit;
}

// The dropped files' paths as their bytes: the URL keeps the bytes of a name that is not UTF-8,
// which its decoded form would lose.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                                .toStdString());
    return paths;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kWindowFlags), mFile(&SystemClipboard()) {
    Form1 = this;
    SetErrorReportOwner(this);
    CreateControls();
    CreatePopupMenu();
    ConnectHandlers();
    SetMessagesFlushHook([view = QPointer(mFileView)] {
        if (view)
            view->FlushPendingUpdates();
    });
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls() {
    Q_INIT_RESOURCE(resources); // the artwork lives in a static library
    SubstituteWindowsFonts();
    setWindowTitle("文本文件处理");
    setFixedSize(400, 450);
    setFont(PixelFont("黑体", 13));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Label1 = MakeLabel(this, "Label1", "文件名：", {20, 8, 56, 13});
    Label2 = MakeLabel(this, "Label2", "文件路径：", {8, 32, 70, 13});
    Label3 = MakeSeparator(this, "Label3", {-288, 59});
    Label4 = MakeLabel(this, "Label4", "总行数：", {8, 69, 56, 13});
    Label5 = MakeLabel(this, "Label5", "Label5", {kLineCountX, kFiguresY, 42, 13});
    Label6 = MakeLabel(this, "Label6", "最大列数：", {kMaxColCaptionX, kFiguresY, 70, 13});
    Label7 = MakeLabel(this, "Label7", "Label7", {kMaxColX, kFiguresY, 42, 13});
    Label8 = Named(new CaretLabel("Label8", this), "Label8", {kCaretX, kFiguresY, 42, 13});
    Label9 = MakeSeparator(this, "Label9", {-896, 88});
    Label10 = MakeHeading(this, "Label10", "↓列数设置↓", {8, 98, 84, 13});
    Label11 = MakeHeading(this, "Label11", "↓前后设置↓", {120, 98, 84, 13});
    Label12 = MakeHeading(this, "Label12", "↓新增内容↓", {219, 98, 84, 13});
    Label13 = MakeHeading(this, "Label13", "↓操作区域↑", {314, 98, 84, 13});
    Label14 = MakeLabel(this, "Label14", "Movarin软件", {327, 233, 56, 13});
    Label14->setMouseTracking(true);
    Label15 = MakeLabel(this, "Label15", "创作时间：", {327, 272, 70, 13});
    Label16 = MakeLabel(this, "Label16", "2021-12-07", {322, 313, 70, 13});
    Label17 = MakeHeading(this, "Label17", "查找内容：", {8, 147, 70, 13});
    Label18 = MakeHeading(this, "Label18", "替换内容：", {8, 171, 70, 13});
    Image1 = Named(new StretchedPicture(this), "Image1", {317, 359, 75, 61}, "SQL");
    Image1->setPixmap(QPixmap(":/sql.png"));

    // Created in tab order, so the first stop is fileName.
    fileName = MakeEdit(this, "fileName", {}, {74, 5, 234, 21}, Label1->text());
    btnOK = MakeButton(this, "btnOK", "保存内容", {317, 175, 75, 25});
    fileDir = MakeEdit(this, "fileDir", {}, {74, 32, 234, 21}, Label2->text());
    mFile.SetWholeText("mFile");
    mFileView = Named(new EditorView(mFile, this), "mFile", {0, 190, 311, 260}, "文件内容");
    mFileView->SetEditorFont(font(), palette().color(QPalette::WindowText));
    mFileView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mFileView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOpen = MakeButton(this, "btnOpen", "打开", {141, 260, 57, 25});
    btnAppend = MakeButton(this, "btnAppend", "添加", {92, 367, 57, 25});
    btnClose = MakeButton(this, "btnClose", "退出", {314, 28, 75, 25});
    Buttonopentxt = MakeButton(this, "Buttonopentxt", "打开文件", {314, 1, 75, 25});
    ComboBox1 = Named(new PositionComboBox(this), "ComboBox1", {0, 117, 100, 21}, Label10->text());
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText("ComboBox1");
    Edit1 = MakeEdit(this, "Edit1", "Edit1", {211, 117, 100, 21}, Label12->text());
    bt_add = MakeButton(this, "bt_add", "增加内容", {317, 115, 75, 25});
    ComboBox2 = Named(new QComboBox(this), "ComboBox2", {106, 117, 100, 21}, Label11->text());
    Edit2 = MakeEdit(this, "Edit2", "Edit2", {79, 144, 232, 21}, Label17->text());
    Edit3 = MakeEdit(this, "Edit3", "Edit3", {79, 166, 232, 21}, Label18->text());
    Button1 = MakeButton(this, "Button1", "执行替换", {317, 144, 75, 25});
    for (QComboBox* box : {static_cast<QComboBox*>(ComboBox1), ComboBox2})
        box->setItemDelegate(new FontHighRows(box));
    for (QLineEdit* field : {Edit1, Edit2, Edit3, ComboBox1->lineEdit()})
        MakeUserField(field);
    memo_deal.SetWholeText("memo_deal");

    const QList<QWidget*> tabOrder{fileName,  btnOK,     fileDir,       mFileView, btnOpen,
                                   btnAppend, btnClose,  Buttonopentxt, ComboBox1, Edit1,
                                   bt_add,    ComboBox2, Edit2,         Edit3,     Button1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(1000);
    FontDialog1 = {PixelFont("Tahoma", 11), QApplication::palette().color(QPalette::WindowText)};
}

void TForm1::ConnectHandlers() {
    const auto run = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
    };
    const auto command = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(btnOK, &QPushButton::clicked, this, command(&TForm1::btnOKClick));
    connect(btnOpen, &QPushButton::clicked, this, command(&TForm1::btnOpenClick));
    connect(btnClose, &QPushButton::clicked, this, run(&TForm1::btnCloseClick));
    connect(Buttonopentxt, &QPushButton::clicked, this, command(&TForm1::ButtonopentxtClick));
    connect(bt_add, &QPushButton::clicked, this, command(&TForm1::bt_addClick));
    connect(Button1, &QPushButton::clicked, this, command(&TForm1::Button1Click));
    connect(Timer1, &QTimer::timeout, this, run(&TForm1::Timer1Timer));
    connect(Timer2, &QTimer::timeout, this, run(&TForm1::Timer2Timer));
    connect(mFileView, &EditorView::DoubleClicked, this, run(&TForm1::mFileDblClick));
    connect(mFileView, &EditorView::ContextMenuKey, this,
            [this](QPoint screenPos) { RunHandler([&] { mFileContextKey(screenPos); }); });
    connect(mFileView, &EditorView::MousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) {
                RunHandler([&] { mFileMouseDown(button, shift, pos); });
            });
    mFile.OnChange = run(&TForm1::mFileChange);
    ComboBox1->OnDropDown = run(&TForm1::ComboBox1DropDown);
    fileName->installEventFilter(this);
    Label14->installEventFilter(this);
    installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == fileName && type == QEvent::MouseButtonDblClick)
        RunHandler([this] { fileNameDblClick(); });
    else if (watched == Label14 && type == QEvent::MouseMove)
        RunHandler([this] { Label14MouseMove(); });
    else if (watched == Label14 && type == QEvent::Leave)
        RunHandler([this] { Label14MouseLeave(); });
    else if (watched == Label14 && type == QEvent::MouseButtonDblClick)
        RunHandler([this] { Label14DblClick(); });
    else if (watched == this && type == QEvent::LayoutRequest)
        FitLabelsToCaptions(); // a caption changed while the window is shown
    return QWidget::eventFilter(watched, event);
}

// Labels size themselves to their caption; the separators keep their spread width.
void TForm1::FitLabelsToCaptions() {
    for (QLabel* label : {Label1, Label2, Label4, Label5, Label6, Label7, Label10, Label11, Label12,
                          Label13, Label14, Label15, Label16, Label17, Label18})
        label->resize(label->sizeHint());
    LayOutFigures();
}

// The figures keep their places while their numbers fit there; longer ones push the labels
// after them to the right, and a caret text that would pass the window's edge folds.
void TForm1::LayOutFigures() {
    // A figure stands a space's width before the next caption, as the next word would, so that
    // "1000000" does not read as part of "最大列数：".
    const int space = QFontMetrics(Label5->font()).horizontalAdvance(' ');
    PlaceAfter(Label6, kMaxColCaptionX, Label5, space);
    PlaceAfter(Label7, kMaxColX, Label6, kCaptionGap);
    PlaceAfter(Label8, kCaretX, Label7, space);
    const bool fits =
        Label8->x() + QFontMetrics(font()).horizontalAdvance(Label8->text()) <= width();
    static_cast<CaretLabel*>(Label8)->SetFolded(!fits);
    if (!fits)
        Label8->move(Label8->x(), kFoldedCaretY);
    Label8->resize(Label8->sizeHint());
}

// A figure reads to assistive tools with the caption before it ("总行数：1000000"); the caret
// text carries its own captions.
void TForm1::ShowFigures(const QString& lineCount, const QString& maxCol, const QString& caret) {
    const auto show = [](QLabel* figure, const QLabel* caption, const QString& text) {
        figure->setText(text);
        if (const QString name = caption->text() + text; figure->accessibleName() != name)
            figure->setAccessibleName(name);
    };
    show(Label5, Label4, lineCount);
    show(Label7, Label6, maxCol);
    Label8->setText(caret);
}

void TForm1::FormCreate() {
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    setAcceptDrops(true);
    mFile.ClearText();
    MaxCol = 0;
    fileDir->setReadOnly(true);
    ClearField(fileDir);
    fileName->setReadOnly(true);
    ClearField(fileName);
    btnOpen->hide();
    btnAppend->hide();
    ShowFigures("0", "0", "[当前列：0    当前行：0]");
    FitLabelsToCaptions();
    for (QLineEdit* field : {ComboBox1->lineEdit(), Edit1, Edit2, Edit3})
        ClearField(field);
    ComboBox1->clear();
    ComboBox2->clear();
    ComboBox2->addItems({"", "前面", "后面", "前补", "后补", "前后"});
    ComboBox2->setCurrentIndex(-1);
    Timer1->setInterval(1000);
    Timer1->start();
    Timer2->setInterval(1000);
    Timer2->start();
    setWindowTitle("MovarinSql语句批量更新辅助工具v7.5");
}

void TForm1::FormCloseQuery(bool& canClose) {
    (void)canClose; // a close always proceeds
    Form1 = nullptr;
    SetErrorReportOwner(nullptr);
}

void TForm1::FormClose() {
    btnCloseClick();
}

void TForm1::btnCloseClick() {
    Timer1->stop();
    Timer2->stop();
    KillSelf();
    // Reached only if the process survived KillSelf. exit() rather than quit(): quit() closes
    // the windows first, which would run this sequence a second time through FormClose.
    QCoreApplication::exit(0);
}

void TForm1::Refuse(const QString& message, QWidget* focus, const QString& title) {
    CurrentPlatform().MessageBox(this, message, title, Platform::Icon::Warning);
    if (focus)
        focus->setFocus();
}

void TForm1::KillSelf() {
    CurrentPlatform().Sleep(1000);
    // Should the forced end fail, the caller's request to quit still ends the program with 0.
    CurrentPlatform().EndProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    RunHandler([this] { FormClose(); });
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    // Handled after the drop has finished, as the shell's message was, so a long load does not
    // keep the dragging program waiting.
    QMetaObject::invokeMethod(
        this, [this, paths] { RunCommand([&] { WMDropFiles(paths); }); }, Qt::QueuedConnection);
}
