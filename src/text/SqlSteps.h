#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "EditorModel.h"

// The steps that turn lists of values into SQL: quotes doubled, duplicate lines removed, lines
// joined or a line inserted every N lines. Each works on the selection (the line steps on the
// whole lines it touches) or, with nothing selected, on the whole text, and ends in one
// replacement recorded for undo; a step that changes nothing leaves the editor alone.
//
// Lines are cut at CR LF only, as the editor cuts them: a lone CR or LF is a byte of its line.
// The line steps take whole lines joined by CR LF, with no break after the last; the break after
// the document's last line, or none, stays as it is.
namespace text {

// Every ' becomes ''.
std::string DoubledQuotes(CodePage cp, std::string_view text);
// Each line that equals an earlier one byte for byte is gone; the first stays where it was.
std::string UniqueLines(std::string_view lines);
// Every n lines (n >= 1) joined into one with separator between them; the last group may be
// shorter.
std::string LinesJoinedEveryN(std::string_view lines, std::int64_t n, std::string_view separator);
// line inserted after every n lines (n >= 1), but not after the last.
std::string LineInsertedEveryN(std::string_view lines, std::int64_t n, std::string_view line);

void DoubleQuotes(EditorModel& editor);
void RemoveDuplicateLines(EditorModel& editor);
void JoinEveryNLines(EditorModel& editor, std::int64_t n, std::string_view separator);
void InsertLineEveryNLines(EditorModel& editor, std::int64_t n, std::string_view line);

} // namespace text
