#include "FakePlatform.h"

namespace {

template <typename T> std::optional<T> TakeFront(std::deque<std::optional<T>>& answers) {
    std::optional<T> answer;
    if (!answers.empty()) {
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}

} // namespace

FakePlatform::FakePlatform() {
    SetPlatform(this);
}

FakePlatform::~FakePlatform() {
    SetPlatform(nullptr);
}

void FakePlatform::MessageBox(QWidget* owner, const QString& text, const QString& title,
                              Icon icon) {
    messages.push_back({text, title, icon, owner});
    calls << "MessageBox";
    if (onMessageBox)
        onMessageBox(messages.back());
}

std::optional<QString> FakePlatform::OpenFile(QWidget*, const OpenDialog& dialog) {
    openDialogs.push_back(dialog);
    calls << "OpenFile";
    return TakeFront(openAnswers);
}

std::optional<QString> FakePlatform::SaveFile(QWidget*, const SaveDialog& dialog) {
    saveDialogs.push_back(dialog);
    calls << "SaveFile";
    return TakeFront(saveAnswers);
}

std::optional<Platform::FontChoice> FakePlatform::ChooseFont(QWidget*, const FontChoice& current) {
    fontDialogs.push_back(current);
    calls << "ChooseFont";
    return TakeFront(fontAnswers);
}

void FakePlatform::OpenUrl(const QString& url) {
    openedUrls << url;
    calls << "OpenUrl";
}

void FakePlatform::Sleep(int milliseconds) {
    calls << QString("Sleep(%1)").arg(milliseconds);
    if (onSleep)
        onSleep(milliseconds);
}

void FakePlatform::EndProcess(int exitCode) {
    calls << QString("EndProcess(%1)").arg(exitCode);
}

void FakePlatform::ProcessEvents() {
    ++processEventsCount;
    if (onProcessEvents)
        onProcessEvents();
}
