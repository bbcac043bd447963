#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "EditorModel.h"

// Appends lines, each followed by CR LF, to the editor in runs of about a megabyte: the same text
// as one AppendLine per line, without the editor's per-change work for every line of a long
// file, and without a copy of a line however long it is.
class LineAppender {
public:
    explicit LineAppender(EditorModel& editor) : editor_(editor) {}
    // A part of a line; lineEnds when the line ends after it.
    void Add(std::string_view part, bool lineEnds);
    void Flush();

private:
    static constexpr std::size_t kRunBytes = 1 << 20;
    EditorModel& editor_;
    std::string run_;
};

// Appends the lines of the text file to the editor. Throws AppError when the file cannot be
// read; the lines read before the failure stay.
void AppendFileLines(EditorModel& editor, const std::filesystem::path& path);
