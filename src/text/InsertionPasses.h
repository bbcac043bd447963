#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "EditorModel.h"

// The insertion command's passes over the document: one line at a time, each line trimmed and
// rewritten. The line count is taken once: lines added meanwhile are not visited, and a line
// that has gone reads as empty and its replacement does nothing.
namespace text {

struct InsertionInputs {
    std::string content;   // in the document's code page, as typed; blanks around it go in too
    std::string positions; // GBK, trimmed
    std::string mode;      // GBK, trimmed
};

// The content inserted before the listed columns of every line.
void PositionPass(EditorModel& document, const InsertionInputs& inputs,
                  const std::function<void()>& betweenLines);

// The content at the edges the mode names ("前面", "后面", any other mode both), or padding
// ("前补", "后补") towards maxColumn() - 1, which is read again for every line. False when a
// padding mode stopped at the first line that would go beyond maxColumn(); the lines before
// it stay done.
bool EdgeModePass(EditorModel& document, const InsertionInputs& inputs,
                  const std::function<std::int32_t()>& maxColumn,
                  const std::function<void()>& betweenLines);

} // namespace text
