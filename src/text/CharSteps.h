#pragma once

#include <string_view>
#include <utility>

#include "CodePage.h"
#include "TextStorage.h"

// Stepping over characters and words in the bytes of a code page: a multi-byte character is one
// step, and so is a CR LF line break. Offsets are relative to the text handed in.
namespace charsteps {

// The length of the character at the start of `text` (the bytes from the caret on; four of
// them are enough): its bytes, 2 for CR LF, 0 for no text.
Offset NextCharLength(CodePage cp, std::string_view text);

// Where the character before the end of `text` starts; `text` must begin at a character start
// (its last bytes may be the CR LF in front of a line). 0 for no text.
Offset PreviousCharStart(CodePage cp, std::string_view text);

// Ctrl+Right within one line: past the run of characters of one class holding `at`, then past
// the blanks after it. `at` < line.size().
Offset NextWordStart(CodePage cp, std::string_view line, Offset at);

// Ctrl+Left within one line: back over the blanks before `at`, then over the run of characters
// of one class before them. 0 < `at` <= line.size().
Offset PreviousWordStart(CodePage cp, std::string_view line, Offset at);

// The run of characters of one class (a word, blanks, multi-byte characters or signs) under
// `at`, as [start, end); at the line's end the run before it, and {at, at} in an empty line.
std::pair<Offset, Offset> WordAround(CodePage cp, std::string_view line, Offset at);

} // namespace charsteps
