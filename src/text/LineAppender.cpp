#include "LineAppender.h"

#include "TextFile.h"

void LineAppender::Add(std::string_view part, bool lineEnds) {
    run_ += part;
    if (lineEnds)
        run_ += "\r\n";
    if (run_.size() >= kRunBytes)
        Flush();
}

void LineAppender::Flush() {
    if (run_.empty())
        return;
    detector_.Feed(run_);
    editor_.SetDocumentCodePage(detector_.SoFar());
    editor_.AppendText(run_);
    run_.clear();
}

void LineAppender::Finish() {
    Flush();
    editor_.SetDocumentCodePage(detector_.Result());
}

void AppendFileLines(EditorModel& editor, const std::filesystem::path& path) {
    LineAppender appender(editor);
    try {
        textfile::ReadLines(path, [&appender](std::string_view part, bool lineEnds) {
            appender.Add(part, lineEnds);
        });
    } catch (...) {
        appender.Finish();
        throw;
    }
    appender.Finish();
}
