// Figures of loading and saving a document through the window's own handlers.
#include <QLineEdit>

#include <cstdio>

#include "BenchWindow.h"

namespace {

const RegisterFigure loadFigure("load_show", [](const std::string& file) {
    BenchWindow window;
    return Seconds([&] { window.Load(file); });
});

const RegisterFigure saveFigure("save", [](const std::string& file) {
    BenchWindow window;
    window.Load(file);
    const std::string target = file + ".saved.tmp";
    window.form().fileDir->setText(QString::fromStdString(target));
    const double seconds = window.Time([](TForm1& form) { form.btnOKClick(); });
    std::remove(target.c_str());
    return seconds;
});

} // namespace
