// The program entry: the application and the main window.
#include <QApplication>
#include <QIcon>
#include <QLocale>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>

#include "Platform.h"
#include "ToolkitTexts.h"
#include "file1.h"

namespace {

// Without a display Qt aborts with a backtrace; say plainly what is missing instead.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt reads the system locale, with which its file dialogs show sizes and dates, from the
// environment once, as the application object is made: it is made with Chinese (China) there,
// whatever the system's, and the environment is handed back unchanged to the programs this one
// starts.
std::unique_ptr<QApplication> MakeChineseApplication(int& argc, char** argv) {
    const bool wasSet = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray systemLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    auto app = std::make_unique<QApplication>(argc, argv);
    (void)QLocale::system(); // read now, before the environment goes back
    if (wasSet)
        qputenv("LC_ALL", systemLocale);
    else
        qunsetenv("LC_ALL");
    // The C library's locale goes back to the user's too: the window system's texts (window
    // titles for the window manager, X input methods) are converted with it.
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return app;
}

} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs("No display found: set DISPLAY or start an X server.\n", stderr);
        return 1;
    }
    // A file-size limit must fail the write, so that the save can put the old bytes back, rather
    // than end the program half-way through it.
    std::signal(SIGXFSZ, SIG_IGN);
    KeepFreedLinesForReuse();
    const std::unique_ptr<QApplication> app = MakeChineseApplication(argc, argv);
    ToolkitTexts toolkitTexts;
    QApplication::installTranslator(&toolkitTexts);
    TForm1 form;
    QApplication::setWindowIcon(QIcon(":/icon.png")); // the form has made the artwork available
    form.show();
    return QApplication::exec();
}
