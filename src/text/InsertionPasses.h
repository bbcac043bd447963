#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EdgeMode.h"
#include "EditorModel.h"

// The insertion command's passes over the document: one line at a time, each line trimmed and
// rewritten. The line count is taken once: lines added meanwhile are not visited, and a line
// that has gone reads as empty and its replacement does nothing.
namespace text {

// What the command puts into every line, read once when it starts.
struct Insertion {
    std::string content; // in the document's code page, as typed; blanks around it go in too
    std::vector<std::int64_t> columns; // the checked position list; a given list names one at least
    EdgeMode mode = EdgeMode::None;
    std::int32_t maxCol = 0; // as the last refresh before the run left it
};

// The content before the listed columns of every line, when columns are listed; then the content
// at the edges the mode names, or padding towards maxCol - 1. False when padding stopped at the
// first line that would go beyond maxCol; the lines before it stay done.
bool InsertIntoEveryLine(EditorModel& document, const Insertion& insertion,
                         const std::function<void()>& betweenLines);

} // namespace text
