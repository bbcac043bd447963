// The platform layer: Qt and POSIX behind the Platform seam, the throttled message pump and
// the default error report.
#include "Platform.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

#include "CodePage.h"
#include "EveryNLinesDialog.h"

namespace {

QMessageBox::Icon ToQtIcon(Platform::Icon icon) {
    switch (icon) {
    case Platform::Icon::Information:
        return QMessageBox::Information;
    case Platform::Icon::Warning:
        return QMessageBox::Warning;
    case Platform::Icon::Stop:
        return QMessageBox::Critical;
    case Platform::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The open command names its default extension as a pattern, "*.txt"; taken literally a name
// typed without extension would become "name.*.txt", a file that never exists.
QString DialogSuffix(const QString& defaultExtension) {
    return defaultExtension.startsWith("*.") ? defaultExtension.mid(2) : defaultExtension;
}

namespace {

void SetFilters(QFileDialog& dialog, const QStringList& filters, const QString& defaultSuffix) {
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(DialogSuffix(defaultSuffix));
}

std::optional<QString> ChosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// The style the family lists for the font's own slant and weight ("Book" for a plain DejaVu
// Sans), preferring the one the font is drawn with; empty when the family lists none such.
QString ListedStyleOf(const QFont& font) {
    const QString family = font.family();
    const auto fits = [&](const QString& style) {
        const QFont listed = QFontDatabase::font(family, style, 12);
        return listed.style() == font.style() && listed.weight() == font.weight();
    };
    const QStringList styles = QFontDatabase::styles(family);
    const QString drawnWith = QFontInfo(font).styleName();
    if (styles.contains(drawnWith) && fits(drawnWith))
        return drawnWith;
    const auto listed = std::find_if(styles.begin(), styles.end(), fits);
    return listed == styles.end() ? QString() : *listed;
}

// As the dialog lists it: the installed family standing in for a missing one, one of its
// listed styles, and point sizes where the window's fonts are given in pixels at 96 dpi. The
// dialog looks a style up by name and otherwise takes the first one it lists, which turned a
// plain font oblique.
QFont AsListed(QFont font) {
    font.setFamily(QFontInfo(font).family());
    if (font.styleName().isEmpty())
        font.setStyleName(ListedStyleOf(font));
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return font;
}

// QFontDialog offers no colour, so it is embedded next to a colour button.
class FontColorDialog : public QDialog {
public:
    FontColorDialog(QWidget* owner, const Platform::FontChoice& current)
        : QDialog(owner), fonts_(new QFontDialog(this)),
          colorButton_(new QPushButton("颜色...", this)), color_(current.color) {
        setWindowTitle("字体");
        fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setCurrentFont(AsListed(current.font));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(colorButton_, &QPushButton::clicked, this, [this] { PickColor(); });
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(colorButton_);
        bottom->addStretch();
        bottom->addWidget(buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        layout->addLayout(bottom);
        ShowColor();
    }

    Platform::FontChoice Choice() const { return {fonts_->currentFont(), color_}; }

private:
    void PickColor() {
        const QColor picked = QColorDialog::getColor(color_, this, "颜色");
        if (picked.isValid()) {
            color_ = picked;
            ShowColor();
        }
    }
    void ShowColor() {
        QPixmap swatch(16, 16);
        swatch.fill(color_);
        colorButton_->setIcon(swatch);
    }

    QFontDialog* fonts_;
    QPushButton* colorButton_;
    QColor color_;
};

// A window-modal progress dialog that shows itself after half a second. Until then the window
// answers everything but the user, so no command starts in the middle of the task.
class QtProgress : public Platform::Progress {
public:
    QtProgress(QWidget* owner, const QString& text) : dialog_(text, "取消", 0, kSteps, owner) {
        dialog_.setWindowTitle(ApplicationTitle());
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.setValue(0);
        sinceTurn_.start();
    }

    bool Advance(std::uint64_t done, std::uint64_t total) override {
        // Every 50 ms is enough to look alive; more often would slow a fast task down.
        if (sinceTurn_.elapsed() < 50)
            return !dialog_.wasCanceled();
        dialog_.setValue(total == 0 ? 0 : static_cast<int>(done * kSteps / total));
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        sinceTurn_.restart();
        return !dialog_.wasCanceled();
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog dialog_;
    QElapsedTimer sinceTurn_;
};

// A box as wide as its title bar needs for the whole title: the window manager draws the
// title larger than the box's text, and bold, beside its icon and buttons, and cuts it short
// in a box sized for a short message alone.
void MakeRoomForTitle(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPixelSize(QFontInfo(box.font()).pixelSize() * 5 / 4);
    const QFontMetrics metrics(titleFont);
    const int decorations = 6 * metrics.height(); // icon, three buttons, margins
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(metrics.horizontalAdvance(box.windowTitle()) + decorations, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// While the user is asked something in the middle of a command, the ordinary cursor.
class OrdinaryCursor {
public:
    OrdinaryCursor() : busy_(QGuiApplication::overrideCursor() != nullptr) {
        if (busy_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~OrdinaryCursor() {
        if (busy_)
            QGuiApplication::restoreOverrideCursor();
    }
    OrdinaryCursor(const OrdinaryCursor&) = delete;
    OrdinaryCursor& operator=(const OrdinaryCursor&) = delete;

private:
    bool busy_;
};

class QtPlatform : public Platform {
public:
    bool Ask(QWidget* owner, const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Warning, title, QString(text).replace("\r\n", "\n"),
                        QMessageBox::Yes | QMessageBox::No, owner);
        box.setTextFormat(Qt::PlainText);
        MakeRoomForTitle(box);
        const OrdinaryCursor ordinary;
        box.setDefaultButton(QMessageBox::No);
        box.setWindowModality(Qt::WindowModal);
        return box.exec() == QMessageBox::Yes;
    }

    std::unique_ptr<Progress> StartProgress(QWidget* owner, const QString& text) override {
        return std::make_unique<QtProgress>(owner, text);
    }

    void MessageBox(QWidget* owner, const QString& text, const QString& title, Icon icon) override {
        // Messages break lines with CR LF and are never markup, whatever a file name holds.
        QMessageBox box(ToQtIcon(icon), title, QString(text).replace("\r\n", "\n"), QMessageBox::Ok,
                        owner);
        box.setTextFormat(Qt::PlainText);
        MakeRoomForTitle(box);
        const OrdinaryCursor ordinary;
        if (owner) {
            box.setWindowModality(Qt::WindowModal);
            box.exec();
            return;
        }
        // exec() would block every window; this box waits for its answer but leaves the
        // main window usable meanwhile.
        QEventLoop loop;
        QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        box.setWindowModality(Qt::NonModal);
        box.show();
        loop.exec(QEventLoop::DialogExec);
    }

    std::optional<QString> OpenFile(QWidget* owner, const OpenDialog& dialog) override {
        const OrdinaryCursor ordinary;
        QFileDialog files(owner);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        files.setFileMode(QFileDialog::AnyFile); // the chosen file need not exist
        SetFilters(files, dialog.filters, dialog.defaultSuffix);
        return ChosenFile(files);
    }

    std::optional<QString> SaveFile(QWidget* owner, const SaveDialog& dialog) override {
        const OrdinaryCursor ordinary;
        QFileDialog files(owner);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.setOption(QFileDialog::DontConfirmOverwrite);
        SetFilters(files, dialog.filters, dialog.defaultSuffix);
        if (!dialog.fileName.isEmpty())
            files.selectFile(dialog.fileName);
        return ChosenFile(files);
    }

    std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& current) override {
        const OrdinaryCursor ordinary;
        FontColorDialog fonts(owner, current);
        if (fonts.exec() != QDialog::Accepted)
            return std::nullopt;
        return fonts.Choice();
    }

    std::optional<EveryNLines> AskEveryNLines(QWidget* owner,
                                              const EveryNLines& question) override {
        const OrdinaryCursor ordinary;
        EveryNLinesDialog dialog(owner, question);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Answer();
    }

    void OpenUrl(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }

    void Sleep(int milliseconds) override { QThread::msleep(milliseconds); }

    void EndProcess(int exitCode) override {
        std::fflush(nullptr);
        _exit(exitCode);
    }

    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

Platform* installedPlatform = nullptr;
std::function<void()> messagesFlushHook;
QPointer<QWidget> errorReportOwner;

} // namespace

Platform& CurrentPlatform() {
    static QtPlatform qtPlatform;
    return installedPlatform ? *installedPlatform : qtPlatform;
}

void SetPlatform(Platform* platform) {
    installedPlatform = platform;
}

void SetMessagesFlushHook(std::function<void()> flush) {
    messagesFlushHook = std::move(flush);
}

void SetErrorReportOwner(QWidget* owner) {
    errorReportOwner = owner;
}

// Called once per line of a long pass: a coarse clock is exact enough for the throttle and
// costs a few nanoseconds.
static std::int64_t CoarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ProcessMessages() {
    static std::int64_t lastTurn = -1;
    Platform& platform = CurrentPlatform();
    if (lastTurn >= 0 && CoarseMilliseconds() - lastTurn < platform.ProcessEventsInterval())
        return;
    if (messagesFlushHook)
        messagesFlushHook();
    platform.ProcessEvents();
    // Measured from the end of a turn, so a slow turn is not followed at once by another.
    lastTurn = CoarseMilliseconds();
}

QString TitleFromProgramName(const QString& fileName) {
    const QString name = fileName.section('.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return TitleFromProgramName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString ErrorReportText(const QString& message) {
    const std::string bytes = codepage::FromUtf16(CodePage::Gbk, message.toStdU16String());
    if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) > '.')
        return message + '.';
    return message;
}

void KeepFreedLinesForReuse() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the allocator takes
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

void RepaintWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
}

void ShowErrorReport(const QString& message) {
    CurrentPlatform().MessageBox(errorReportOwner, ErrorReportText(message), ApplicationTitle(),
                                 Platform::Icon::Stop);
}
