#include "LineAppender.h"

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
    // Every run but the last holds a megabyte, so the first holds the whole mark if any.
    std::string_view bytes = run_;
    const bool mark = detector_.StartsWithByteOrderMark();
    if (firstRun_ && mark)
        bytes.remove_prefix(codepage::ByteOrderMark(detector_.SoFar()).size());
    firstRun_ = false;
    editor_.SetDocumentCodePage(detector_.SoFar(), mark);
    editor_.AppendText(bytes);
    run_.clear();
}

void LineAppender::Finish() {
    Flush();
    editor_.SetDocumentCodePage(detector_.Result(), detector_.StartsWithByteOrderMark());
}

bool AppendFileLines(EditorModel& editor, const std::filesystem::path& path,
                     textfile::LoadReport* report, const textfile::LoadProgress& progress) {
    LineAppender appender(editor);
    bool whole = false;
    try {
        whole = textfile::ReadLines(
            path,
            [&appender](std::string_view part, bool lineEnds) { appender.Add(part, lineEnds); },
            report, progress);
    } catch (...) {
        appender.Finish();
        throw;
    }
    appender.Finish();
    return whole;
}
