// Figures of the editor model alone.
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "Bench.h"
#include "CodePage.h"
#include "EditorModel.h"

namespace {

// Appends the lines in order; model_build times this step alone, while the other figures call it
// before their timer starts.
void Build(EditorModel& model, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        model.AppendLine(line);
}

const RegisterFigure buildFigure("model_build", [](const std::string& file) {
    const auto lines = ReadLines(file);
    EditorModel model;
    return Seconds([&] { Build(model, lines); });
});

const RegisterFigure prefixFigure("model_prefix_pass", [](const std::string& file) {
    EditorModel model;
    Build(model, ReadLines(file));
    return Seconds([&] {
        // The line count is taken once, so each of the n lines gets exactly one X prefix, read and
        // written back through ReplaceLine.
        const LineIndex n = model.LineCount();
        for (LineIndex i = 0; i < n; ++i) {
            std::string line = "X";
            line += model.LineAt(i);
            model.ReplaceLine(i, line);
        }
    });
});

const RegisterFigure maxFigure("model_max_utf16", [](const std::string& file) {
    EditorModel model;
    Build(model, ReadLines(file));
    // Storing into a volatile keeps the computed length from being dropped as unused, so the
    // measured loop is not removed.
    volatile std::size_t longest = 0;
    // Every line read and measured, as the refresh defines it (the model's cache aside).
    return Seconds([&] {
        std::size_t best = 0;
        for (LineIndex i = 0; i < model.LineCount(); ++i)
            best = std::max(best, codepage::Utf16Length(CodePage::Gbk, model.LineAt(i)));
        longest = best;
    });
});

const RegisterFigure wholeTextFigure("model_whole_text", [](const std::string& file) {
    EditorModel model;
    Build(model, ReadLines(file));
    volatile std::size_t size = 0;
    return Seconds([&] { size = model.WholeText().size(); });
});

} // namespace

namespace {

// The second field of /proc/self/statm is the resident page count; e.g. 2560 pages of 4096 bytes
// give 10 MB.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// Not a time: the resident memory the model adds when it holds the file (in MB).
const RegisterFigure memoryFigure("model_rss_mb", [](const std::string& file) {
    const double before = ResidentMb();
    EditorModel model;
    // Lines are read straight into the model rather than through ReadLines, so no held vector of
    // all lines inflates the difference.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        model.AppendLine(line);
    }
    return ResidentMb() - before;
});

} // namespace
