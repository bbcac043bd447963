// Figures of loading and saving a document through the window's own handlers.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

#include "Bench.h"
#include "EditorView.h"
#include "Platform.h"
#include "file1.h"

namespace {

// Shows nothing and cancels every dialog, so the handlers run unattended; installed for its
// lifetime.
class SilentPlatform : public Platform {
public:
    SilentPlatform() { SetPlatform(this); }
    ~SilentPlatform() override { SetPlatform(nullptr); }
    SilentPlatform(const SilentPlatform&) = delete;
    SilentPlatform& operator=(const SilentPlatform&) = delete;

    void MessageBox(QWidget*, const QString&, const QString&, Icon) override {}
    std::optional<QString> OpenFile(QWidget*, const OpenDialog&) override { return {}; }
    std::optional<QString> SaveFile(QWidget*, const SaveDialog&) override { return {}; }
    std::optional<FontChoice> ChooseFont(QWidget*, const FontChoice&) override { return {}; }
    void OpenUrl(const QString&) override {}
    void Sleep(int) override {}
    void EndProcess(int) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// The timers would add refreshes that are not part of loading or saving.
void StopTimers(TForm1& form) {
    form.Timer1->stop();
    form.Timer2->stop();
}

// The real loader on the file, until the view shows the result.
void LoadAndShow(TForm1& form, const std::string& file) {
    form.fileDir->setText(QString::fromStdString(file));
    form.btnOpenClick();
    EditorView::FlushAllViews();
    QCoreApplication::processEvents();
}

const RegisterFigure loadFigure("load_show", [](const std::string& file) {
    const SilentPlatform platform;
    TForm1 form;
    StopTimers(form);
    form.show();
    QCoreApplication::processEvents();
    return Seconds([&] { LoadAndShow(form, file); });
});

const RegisterFigure saveFigure("save", [](const std::string& file) {
    const SilentPlatform platform;
    TForm1 form;
    StopTimers(form);
    LoadAndShow(form, file);
    const std::string target = file + ".saved.tmp";
    form.fileDir->setText(QString::fromStdString(target));
    const double seconds = Seconds([&] { form.btnOKClick(); });
    std::remove(target.c_str());
    return seconds;
});

} // namespace
