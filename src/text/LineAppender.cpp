#include "LineAppender.h"

void LineAppender::Add(std::string_view part, bool lineEnds) {
    // A part as long as a run goes in as it is: a UTF-16 file's converted chunks are not
    // copied once more.
    if (run_.empty() && !lineEnds && part.size() >= kRunBytes) {
        Append(part);
        return;
    }
    run_ += part;
    if (lineEnds)
        run_ += "\r\n";
    if (run_.size() >= kRunBytes)
        Flush();
}

void LineAppender::Flush() {
    if (run_.empty())
        return;
    Append(run_);
    run_.clear();
}

void LineAppender::Append(std::string_view bytes) {
    detector_.Feed(bytes);
    // Every run but the last holds a megabyte, so the first holds the whole mark if any.
    const bool mark = detector_.StartsWithByteOrderMark();
    if (firstRun_ && mark)
        bytes.remove_prefix(codepage::ByteOrderMark(detector_.SoFar()).size());
    firstRun_ = false;
    editor_.SetDocumentCodePage(detector_.SoFar(), mark);
    editor_.AppendText(bytes);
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
