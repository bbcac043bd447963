#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "EditorModel.h"

// Repairs of the lines that match a selected line, the small repairs at the document's edges,
// and replacing a text everywhere.
namespace text {

// Every run of ASCII spaces shrunk to one space; TAB and full-width spaces are other bytes.
std::string OneSpacePerRun(std::string_view line);

// Every document line that equals a selected line apart from ASCII spaces becomes the rewrite
// of the last such selected line. The selection is cut into lines by the scratch editor; the
// old selection comes back as the same numbers. betweenLines runs before every document line:
// whatever it does to either editor, the repair goes on over what it finds.
void RepairMatchingLines(EditorModel& document, EditorModel& scratch,
                         const std::function<std::string(const std::string&)>& rewrite,
                         const std::function<void()>& betweenLines);

// The last counted line loses its last character, every byte of a multi-byte one.
void RemoveLastCharacter(EditorModel& document);

// "(" before a non-empty first line that holds none, ")" after a non-empty last line that holds
// none.
void BracketContent(EditorModel& document);

// Every occurrence of find replaced by replacement, by the replace-all rule; the document is
// left untouched when find does not occur.
void ReplaceEverywhere(EditorModel& document, std::string_view find, std::string_view replacement);

} // namespace text
