#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Everything modal, blocking or process-ending goes through here, so tests can script it and
// record what was shown. The default implementation (QtPlatform) uses Qt and POSIX.
class Platform {
public:
    enum class Icon { None, Information, Warning, Stop };

    struct OpenDialog {
        QStringList filters; // "文本文件(*.txt)" style entries, first one selected
        QString defaultSuffix;
    };
    struct SaveDialog {
        QStringList filters; // first one selected each time
        QString defaultSuffix;
        QString fileName; // proposed name; carries over between uses
    };
    struct FontChoice {
        QFont font;
        QColor color;
    };
    // The question of the commands that work every N lines: N and one text, shown as last
    // answered. The text's field is labelled by its name and access key.
    struct EveryNLines {
        QString title;
        QString textName;
        QChar textKey;
        std::int64_t n = 1000;
        QString text;
    };

    // A long task's progress window, shown only once the task has lasted a moment; the user
    // cancels it with Esc or its button.
    class Progress {
    public:
        virtual ~Progress() = default;
        // Shows how far the task has come and lets the window answer; false once cancelled.
        virtual bool Advance(std::uint64_t done, std::uint64_t total) = 0;
    };

    virtual ~Platform() = default;

    // A modal box with an OK button. owner == nullptr: a box with no owner window, which
    // leaves the main window usable while it is shown.
    virtual void MessageBox(QWidget* owner, const QString& text, const QString& title,
                            Icon icon) = 0;
    // A modal question owned by owner, with the warning icon and the buttons Yes and No (the
    // default); true for Yes.
    virtual bool Ask(QWidget* owner, const QString& text, const QString& title) = 0;
    virtual std::unique_ptr<Progress> StartProgress(QWidget* owner, const QString& text) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(QWidget* owner, const OpenDialog& dialog) = 0;
    virtual std::optional<QString> SaveFile(QWidget* owner, const SaveDialog& dialog) = 0;
    // Shows the dialog on `current`; the new choice, or nothing on cancel.
    virtual std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& current) = 0;
    // The answer, its N a whole number of at least 1, or nothing when the user cancels.
    virtual std::optional<EveryNLines> AskEveryNLines(QWidget* owner,
                                                      const EveryNLines& question) = 0;
    virtual void OpenUrl(const QString& url) = 0;
    // Blocks the user-interface thread; the window processes nothing meanwhile.
    virtual void Sleep(int milliseconds) = 0;
    // Forced end of the own process. Returns only if the end failed.
    virtual void EndProcess(int exitCode) = 0;
    // Lets the platform process pending window messages (throttled; see ProcessMessages()).
    virtual void ProcessEvents() = 0;
    // The least time between two turns of ProcessMessages(); 0 turns on every call.
    virtual int ProcessEventsInterval() const { return 20; }
};

// The platform in use; tests install their own with SetPlatform.
Platform& CurrentPlatform();
void SetPlatform(Platform* platform); // nullptr: back to the default

// "Let the platform process pending window messages": runs the flush hook (the views' batched
// updates) and turns the event loop, at most about every 20 ms (a cheap no-op in between).
void ProcessMessages();
void SetMessagesFlushHook(std::function<void()> flush); // an empty hook: nothing to flush

// The window that owns the default error report's box; nullptr (or a deleted window) for none.
void SetErrorReportOwner(QWidget* owner);

// Keeps freed blocks of up to a long line's size in the heap for reuse, so a pass over long
// lines does not map (and fault in page by page) fresh memory for every line. Called once at
// start-up.
void KeepFreedLinesForReuse();

// The default error report for a failure no command handles: stop icon, OK, the
// application's title, and a full stop added when the message's last byte sorts after ".".
void ShowErrorReport(const QString& message);
// The extension a file dialog adds to a name typed without one: "*.txt" and "txt" give "txt".
QString DialogSuffix(const QString& defaultExtension);
// The application's title: the program file's name up to its first dot, first character as
// it stands, the rest in lower case.
QString ApplicationTitle();
// The same rule applied to a given program file name ("Movarin-SQL.exe" -> "Movarin-sql").
QString TitleFromProgramName(const QString& fileName);
// The error report's text: message plus "." when its last byte (code page) sorts after ".".
QString ErrorReportText(const QString& message);

// Runs a handler so that no exception crosses the event loop: an AppError or other
// std::exception ends the handler and shows the default error report.
template <typename F> void RunHandler(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}

// The busy cursor over the program's windows while it lives; the window system shows it at
// once. Dialogs and message boxes opened meanwhile show the ordinary cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Draws the program's windows now, without turning the event loop (that would run queued
// commands first).
void RepaintWindows();

// A command the user gave (a button, a menu entry, a dropped file): RunHandler under the busy
// cursor, the windows drawn first, since a command that builds a whole text lets the event loop
// wait for seconds and the menu that started it must not stay painted over the window meanwhile.
template <typename F> void RunCommand(F&& command) {
    const BusyCursor busy;
    RepaintWindows();
    RunHandler(std::forward<F>(command));
}
