// The program entry: the text functions, the application and the main window.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

#include "Platform.h"
#include "StringFunctions.h"
#include "file1.h"

namespace {

// Without a display Qt aborts with a backtrace; say plainly what is missing instead.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs("No display found: set DISPLAY or start an X server.\n", stderr);
        return 1;
    }
    KeepFreedLinesForReuse();
    StrFunc = new TStringFunction;
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        // The toolkit's own dialogs and buttons speak Chinese, like the rest of the window.
        QTranslator toolkitTexts;
        if (toolkitTexts.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&toolkitTexts);
        TForm1 form;
        app.setWindowIcon(QIcon(":/icon.png")); // the form has made the artwork available
        form.show();
        exitCode = app.exec();
    }
    delete StrFunc;
    StrFunc = nullptr;
    return exitCode;
}
