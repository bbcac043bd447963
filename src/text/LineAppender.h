#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "EditorModel.h"
#include "TextFile.h"

// Appends lines, each followed by CR LF, to the editor in runs of about a megabyte: the same text
// as one AppendLine per line, without the editor's per-change work for every line of a long
// file, and without a copy of a line however long it is. The appended bytes decide the editor's
// code page: each run goes in under the code page the bytes so far point to, so a UTF-8 text is
// counted once, and Finish settles it for the whole text. A byte-order mark at the start is
// noted, not appended.
class LineAppender {
public:
    explicit LineAppender(EditorModel& editor) : editor_(editor) {}
    // A part of a line; lineEnds when the line ends after it.
    void Add(std::string_view part, bool lineEnds);
    // Appends what is held back and settles the code page.
    void Finish();

private:
    void Flush();
    // Gives the editor the bytes of a run, after its mark if it is the first.
    void Append(std::string_view bytes);

    static constexpr std::size_t kRunBytes = 1 << 20;
    EditorModel& editor_;
    std::string run_;
    bool firstRun_ = true;
    codepage::CodePageDetector detector_;
};

// Appends the lines of the text file to the editor, whose text must be empty, and gives the
// editor the text's code page; false when progress stopped it part way. Throws AppError when the
// file cannot be read; the lines read before the failure stay. report, when given, tells what the
// load took from the file.
bool AppendFileLines(EditorModel& editor, const std::filesystem::path& path,
                     textfile::LoadReport* report = nullptr,
                     const textfile::LoadProgress& progress = {});
