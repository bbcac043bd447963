/*
 * Implements the scripted platform. Each dialog method records what it was shown with and adds its
 * name to calls, then answers from the front of its queue; an empty queue gives no answer. The
 * constructor installs the object through SetPlatform and the destructor installs nullptr, so code
 * under test reaches it only while it lives. Progress windows share one step counter on the
 * platform. The on-hooks let a test act at a progress step, a message box, a wait or a turn of the
 * pump.
 */
#include "FakePlatform.h"

namespace {

// Swapping moves the front answer out without a copy before it is popped. An empty queue yields an
// empty optional, which the dialog methods return as a cancel.
template <typename T> std::optional<T> TakeFront(std::deque<std::optional<T>>& answers) {
    std::optional<T> answer;
    if (!answers.empty()) {
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}

class FakeProgress : public Platform::Progress {
public:
    explicit FakeProgress(FakePlatform& platform) : platform_(platform) {}
    bool Advance(std::uint64_t, std::uint64_t) override {
        if (platform_.onProgress)
            platform_.onProgress();
        // The count runs over all progress windows. With cancelProgressAt 3, the third Advance
        // call on any window returns false, which cancels. With 0, the incremented count is never
        // equal to it.
        return ++platform_.progressSteps != platform_.cancelProgressAt;
    }

private:
    FakePlatform& platform_;
};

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

bool FakePlatform::Ask(QWidget* owner, const QString& text, const QString& title) {
    // Questions go to their own list with a Warning icon, so messages holds only message boxes and
    // a case's single-message check ignores them.
    questions.push_back({text, title, Icon::Warning, owner});
    calls << "Ask";
    if (askAnswers.empty())
        return false;
    const bool answer = askAnswers.front();
    askAnswers.pop_front();
    return answer;
}

std::unique_ptr<Platform::Progress> FakePlatform::StartProgress(QWidget*, const QString& text) {
    progressTexts << text;
    return std::make_unique<FakeProgress>(*this);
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

std::optional<Platform::EveryNLines> FakePlatform::AskEveryNLines(QWidget*,
                                                                  const EveryNLines& question) {
    everyNLinesDialogs.push_back(question);
    calls << "AskEveryNLines";
    return TakeFront(everyNLinesAnswers);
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
