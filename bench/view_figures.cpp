// Figures of the editor view alone: following a pass, painting, scrolling.
#include <QCoreApplication>
#include <QScrollBar>

#include "Bench.h"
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

} // namespace
