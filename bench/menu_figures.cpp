// Figures of the context menu's commands and replace-all, run through their handlers on a shown
// main window holding the file.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include "Bench.h"
#include "EditorView.h"
#include "StringFunctions.h"
#include "file1.h"

namespace {

// No box or dialog blocks; the message pump turns as the program's own does.
class SilentPlatform : public Platform {
  public:
    void MessageBox(QWidget*, const QString&, const QString&, Icon) override {}
    std::optional<QString> OpenFile(QWidget*, const OpenDialog&) override { return {}; }
    std::optional<QString> SaveFile(QWidget*, const SaveDialog&) override { return {}; }
    std::optional<FontChoice> ChooseFont(QWidget*, const FontChoice&) override { return {}; }
    void OpenUrl(const QString&) override {}
    void Sleep(int) override {}
    void EndProcess(int) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

std::string Joined(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i)
        text.append(lines[i]).append("\r\n");
    return text;
}

// The seconds one handler takes on a window holding the file's first maxLines lines, the
// repaint it causes included. The timers are stopped so that no refresh runs in between.
template <typename Command>
double OnWindow(const std::string& file, Command command,
                std::size_t maxLines = static_cast<std::size_t>(-1)) {
    SilentPlatform platform;
    SetPlatform(&platform);
    TStringFunction functions;
    StrFunc = &functions;
    double seconds = 0;
    {
        TForm1 form;
        form.show();
        form.mFile.SetWholeText(Joined(ReadLines(file), maxLines));
        QCoreApplication::processEvents();
        form.Timer1->stop();
        form.Timer2->stop();
        seconds = Seconds([&] {
            command(form);
            EditorView::FlushAllViews();
            QCoreApplication::processEvents();
        });
    }
    StrFunc = nullptr;
    SetPlatform(nullptr);
    return seconds;
}

template <typename Command> RegisterFigure Figure(const char* name, Command command) {
    return RegisterFigure(name,
                          [command](const std::string& file) { return OnWindow(file, command); });
}

const RegisterFigure blankLines = Figure("delete_blank_lines", [](TForm1& f) { f.N14Click(); });
const RegisterFigure spaces = Figure("delete_spaces", [](TForm1& f) { f.F1Click(); });
const RegisterFigure digits = Figure("delete_digits", [](TForm1& f) { f.N15Click(); });
const RegisterFigure capitalize = Figure("capitalize_lines", [](TForm1& f) { f.N13Click(); });
const RegisterFigure numbers = Figure("number_lines", [](TForm1& f) { f.N17Click(); });
const RegisterFigure statistics = Figure("statistics", [](TForm1& f) { f.N20Click(); });

const RegisterFigure replaceAll = Figure("replace_all", [](TForm1& f) {
    f.Edit2->setText("INSERT");
    f.Edit3->setText("REPLACE");
    f.Button1Click();
});

// Every line of the first 10,000 selected and matched against every document line.
const RegisterFigure trailingBlanks("trailing_blanks_10k", [](const std::string& file) {
    return OnWindow(
        file,
        [](TForm1& f) {
            f.mFile.SelectWholeText();
            f.N21Click();
        },
        10000);
});

} // namespace
