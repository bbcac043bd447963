// Figures of the context menu's commands and replace-all, run through their handlers on a shown
// main window holding the file.
#include <QLineEdit>

#include "BenchWindow.h"

namespace {

// The seconds one handler takes on a window holding the file (or its first maxLines lines),
// the repaint it causes included.
template <typename Command>
double OnWindow(const std::string& file, Command command,
                std::size_t maxLines = static_cast<std::size_t>(-1)) {
    BenchWindow window;
    if (maxLines == static_cast<std::size_t>(-1)) {
        window.Load(file);
    } else {
        std::string text;
        const auto lines = ReadLines(file);
        for (std::size_t i = 0; i < maxLines && i < lines.size(); ++i)
            text.append(lines[i]).append("\r\n");
        window.form().mFile.SetWholeText(text);
    }
    return window.Time(command);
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

// The SQL steps on the whole text; the two that ask take the dialog's defaults.
const RegisterFigure quotes =
    Figure("sql_double_quotes", [](TForm1& f) { f.SqlDoubleQuotesClick(); });
const RegisterFigure duplicates =
    Figure("sql_remove_duplicates", [](TForm1& f) { f.SqlRemoveDuplicatesClick(); });
const RegisterFigure joinEveryN =
    Figure("sql_join_every_n", [](TForm1& f) { f.SqlJoinEveryNClick(); });
const RegisterFigure insertEveryN =
    Figure("sql_insert_every_n", [](TForm1& f) { f.SqlInsertEveryNClick(); });

const RegisterFigure replaceAll = Figure("replace_all", [](TForm1& f) {
    f.Edit2->setText("INSERT");
    f.Edit3->setText("REPLACE");
    f.Button1Click();
});

// Every line of the first 10,000 selected and matched against every document line; then the
// same on the whole file, to show how the repair grows.
const RegisterFigure trailingBlanks("trailing_blanks_10k", [](const std::string& file) {
    return OnWindow(
        file,
        [](TForm1& f) {
            f.mFile.SelectWholeText();
            f.N21Click();
        },
        10000);
});

const RegisterFigure trailingBlanksWhole = Figure("trailing_blanks_whole", [](TForm1& f) {
    f.mFile.SelectWholeText();
    f.N21Click();
});

} // namespace
