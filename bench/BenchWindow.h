#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>

#include "Bench.h"
#include "EditorView.h"
#include "Platform.h"
#include "file1.h"

// Shows nothing and waits for nothing, so no box or dialog stops a figure; the event loop
// turns as the program's own does.
class SilentPlatform : public Platform {
public:
    void MessageBox(QWidget*, const QString&, const QString&, Icon) override {}
    bool Ask(QWidget*, const QString&, const QString&) override { return true; }
    std::unique_ptr<Progress> StartProgress(QWidget*, const QString&) override { return {}; }
    std::optional<QString> OpenFile(QWidget*, const OpenDialog&) override { return {}; }
    std::optional<QString> SaveFile(QWidget*, const SaveDialog&) override { return {}; }
    std::optional<FontChoice> ChooseFont(QWidget*, const FontChoice&) override { return {}; }
    // The question's own values: the defaults, as a user who presses Enter gives them.
    std::optional<EveryNLines> AskEveryNLines(QWidget*, const EveryNLines& question) override {
        return question;
    }
    void OpenUrl(const QString&) override {}
    void Sleep(int) override {}
    void EndProcess(int) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// A shown main window with the silent platform. Its timers are stopped, so no refresh lands in a
// figure unless the command itself starts one.
class BenchWindow {
public:
    BenchWindow();
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    TForm1& form() { return *form_; }

    // The real loader on the file, until the view shows the result.
    void Load(const std::string& file);

    // Seconds the command takes, the view brought up to date included.
    template <typename Command> double Time(Command command) {
        return Seconds([&] {
            command(*form_);
            form_->mFileView->FlushPendingUpdates();
            QCoreApplication::processEvents();
        });
    }

private:
    SilentPlatform platform_;
    std::unique_ptr<TForm1> form_;
};
