// Figures of the insertion command and the metrics refresh, each through the real handler of a
// shown main window, from the click to the command's normal end.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "BenchWindow.h"
#include "PositionComboBox.h"

namespace {

// Seconds from the click on bt_add to the command's end, on the loaded file.
double Add(const std::string& file, const char* content, const char* positions, const char* mode) {
    BenchWindow window;
    window.Load(file);
    TForm1& form = window.form();
    form.Timer1Timer(); // MaxCol of the loaded file
    form.Edit1->setText(content);
    form.ComboBox1->setEditText(positions);
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(mode));
    return window.Time([](TForm1& f) { f.bt_add->click(); });
}

const RegisterFigure insertColumnsFigure("insert_columns_pass", [](const std::string& file) {
    return Add(file, "X", "1,10", "");
});

const RegisterFigure frontFigure("front_pass", [](const std::string& file) {
    return Add(file, "X", "", "前面");
});

const RegisterFigure padFrontFigure("pad_front_pass", [](const std::string& file) {
    return Add(file, "0", "", "前补");
});

const RegisterFigure refreshFigure("refresh_tick", [](const std::string& file) {
    BenchWindow window;
    window.Load(file);
    return Seconds([&] { window.form().Timer1Timer(); });
});

} // namespace
