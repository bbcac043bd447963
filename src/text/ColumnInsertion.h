#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

// Reading the position list and inserting new content at columns of a line. A column counts
// characters of the trimmed line (one per UTF-16 code unit, so a Chinese character is one):
// column k is the place before the k-th unit, column L + 1 the place after the last one.
namespace text {

// The position list as the insertion command reads it, once: split at every ASCII comma (blanks
// stay inside the items, "1," ends with an empty item), each item read as a whole number in list
// order and checked against maxCol. An item that is no whole number throws AppError naming it;
// the items after the first failing one are not read.
struct PositionList {
    std::vector<std::int64_t> columns;      // every item's number, in list order, when all passed
    std::optional<std::string> aboveMaxCol; // else the first item above maxCol, as it stood
};
PositionList ReadPositionList(std::string_view list, std::int32_t maxCol);

// The trimmed line with content placed before every listed column, once however often the
// column is listed, in any order. Columns outside 1..L+1 insert nothing. The line's bytes are
// copied character by character as they stand, so bytes the code page cannot show survive. A
// column on the second unit of a character outside the BMP is the place before that character,
// which gets the content once.
std::string InsertAtColumns(CodePage cp, std::string_view trimmedLine,
                            std::span<const std::int64_t> columns, std::string_view content);

} // namespace text
