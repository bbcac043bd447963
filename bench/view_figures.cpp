// Figures of the editor view alone: following a pass, painting, scrolling.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>

#include "BenchWindow.h"
#include "EditorView.h"

namespace {

// A shown view of the size the main window gives it, on a model holding the file.
struct ShownView {
    EditorModel model;
    EditorView view{model};

    explicit ShownView(const std::string& file) {
        for (const std::string& line : ReadLines(file))
            model.AppendLine(line);
        view.resize(311, 260);
        view.show();
        Settle();
    }
    void Settle() {
        view.FlushPendingUpdates();
        QCoreApplication::processEvents();
    }
    double Repaint() {
        return Seconds([&] { view.viewport()->repaint(); });
    }
};

const RegisterFigure prefixFigure("view_prefix_pass", [](const std::string& file) {
    ShownView shown(file);
    return Seconds([&] {
        const LineIndex n = shown.model.LineCount();
        for (LineIndex i = 0; i < n; ++i) {
            std::string line = "X";
            line += shown.model.LineAt(i);
            shown.model.ReplaceLine(i, line);
        }
        shown.Settle();
        shown.view.viewport()->repaint();
    });
});

const RegisterFigure paintFigure("view_paint", [](const std::string& file) {
    ShownView shown(file);
    QScrollBar* bar = shown.view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    shown.Settle();
    return shown.Repaint();
});

// The same repaint on the file's first ten lines, for comparison with view_paint.
const RegisterFigure paintTenFigure("view_paint_ten_lines", [](const std::string& file) {
    const std::string ten = file + ".ten.tmp";
    {
        const auto lines = ReadLines(file);
        std::FILE* out = std::fopen(ten.c_str(), "wb");
        for (std::size_t i = 0; i < 10 && i < lines.size(); ++i)
            std::fprintf(out, "%s\r\n", lines[i].c_str());
        std::fclose(out);
    }
    ShownView shown(ten);
    std::remove(ten.c_str());
    return shown.Repaint();
});

const RegisterFigure scrollFigure("view_scroll", [](const std::string& file) {
    ShownView shown(file);
    QScrollBar* bar = shown.view.verticalScrollBar();
    const int step = std::max(1, bar->maximum() / 1000);
    return Seconds([&] {
        for (int page = 0; page < 1000; ++page) {
            bar->setValue(bar->value() + step);
            shown.view.viewport()->repaint();
        }
    });
});

// The main window holding the file, the caret at the start of its longest line: the far end
// of a long line is what End, typing and painting there must reach without walking the line
// each time.
struct LongLineWindow {
    BenchWindow window;
    EditorModel& model = window.form().mFile;
    EditorView& view = *window.form().mFileView;

    explicit LongLineWindow(const std::string& file) {
        window.Load(file);
        LineIndex longest = 0;
        for (LineIndex i = 0; i < model.PieceCount(); ++i)
            if (model.PieceLength(i) > model.PieceLength(longest))
                longest = i;
        view.setFocus();
        model.SetSelection(model.LineStartOffset(longest), 0);
        Settle();
        // A user reaches for End a moment after the file shows: the view has laid out the
        // shown lines meanwhile, in the background.
        Idle(1000);
    }
    void Idle(int milliseconds) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void Settle() {
        view.FlushPendingUpdates();
        QCoreApplication::processEvents();
    }
    // A key as the user presses it, until the view shows its effect.
    double Press(int key, const QString& text = {}) {
        return Seconds([&] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&view, &press);
            Settle();
            view.viewport()->repaint();
        });
    }
    double Repaint() {
        return Seconds([&] { view.viewport()->repaint(); });
    }
};

const RegisterFigure endFigure("view_end_of_long_line", [](const std::string& file) {
    LongLineWindow shown(file);
    return shown.Press(Qt::Key_End);
});

// A user types a moment after End, and the text's gap follows the caret in the idle time
// between (200 ms here, a short pause between reaching a place and typing there).
const RegisterFigure firstTypeFigure("view_type_first_at_long_line_end",
                                     [](const std::string& file) {
                                         LongLineWindow shown(file);
                                         shown.Press(Qt::Key_End);
                                         shown.Idle(200);
                                         return shown.Press(Qt::Key_X, "x");
                                     });

// The second character typed there, as every further one costs.
const RegisterFigure typeFigure("view_type_at_long_line_end", [](const std::string& file) {
    LongLineWindow shown(file);
    shown.Press(Qt::Key_End);
    shown.Press(Qt::Key_X, "x");
    return shown.Press(Qt::Key_X, "x");
});

const RegisterFigure paintEndFigure("view_paint_long_line_end", [](const std::string& file) {
    LongLineWindow shown(file);
    shown.Press(Qt::Key_End);
    return shown.Repaint();
});

} // namespace
