#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "Platform.h"

// A scriptable platform for window tests: it records every message box, dialog, web address,
// wait and forced end, answers dialogs from scripted queues (cancel when a queue is empty) and
// never ends the process. It installs itself for its lifetime.
class FakePlatform : public Platform {
public:
    struct Message {
        QString text;
        QString title;
        Icon icon;
        QWidget* owner; // nullptr for a box with no owner window
    };

    FakePlatform();
    ~FakePlatform() override;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // Scripted answers, taken from the front.
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<EveryNLines>> everyNLinesAnswers;
    std::deque<bool> askAnswers; // No when empty
    // The progress windows cancel at this step (counted from 1 over all of them); 0: never.
    int cancelProgressAt = 0;
    // Run at every step of a progress window, as the window answers meanwhile.
    std::function<void()> onProgress;
    // Run while a message box is "shown", and at every turn of the message pump.
    std::function<void(const Message&)> onMessageBox;
    std::function<void()> onProcessEvents;
    // Run at the start of every blocking wait, e.g. to look at the window while it waits.
    std::function<void(int milliseconds)> onSleep;
    // 0: every ProcessMessages() call is a turn, so tests do not depend on timing.
    int processEventsInterval = 0;

    // What was shown and done.
    std::vector<Message> messages;
    std::vector<OpenDialog> openDialogs;
    std::vector<SaveDialog> saveDialogs;
    std::vector<FontChoice> fontDialogs;         // the font each dialog was shown with
    std::vector<EveryNLines> everyNLinesDialogs; // the question each dialog was shown with
    std::vector<Message> questions;
    QStringList progressTexts;
    int progressSteps = 0;
    QStringList openedUrls;
    // Sleep, EndProcess and dialog calls in order, e.g. "Sleep(1000)", "EndProcess(0)".
    QStringList calls;
    int processEventsCount = 0;

    void MessageBox(QWidget* owner, const QString& text, const QString& title, Icon icon) override;
    bool Ask(QWidget* owner, const QString& text, const QString& title) override;
    std::unique_ptr<Progress> StartProgress(QWidget* owner, const QString& text) override;
    std::optional<QString> OpenFile(QWidget* owner, const OpenDialog& dialog) override;
    std::optional<QString> SaveFile(QWidget* owner, const SaveDialog& dialog) override;
    std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& current) override;
    std::optional<EveryNLines> AskEveryNLines(QWidget* owner, const EveryNLines& question) override;
    void OpenUrl(const QString& url) override;
    void Sleep(int milliseconds) override;
    void EndProcess(int exitCode) override;
    void ProcessEvents() override;
    int ProcessEventsInterval() const override { return processEventsInterval; }
};
