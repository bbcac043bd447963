#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

// Reading position lists and inserting new content at columns of a line. A column counts
// characters of the trimmed line (one per UTF-16 code unit, so a Chinese character is one):
// column k is the place before the k-th unit, column L + 1 the place after the last one.
namespace text {

// The items between ASCII commas, blanks kept: "1 ,3" gives "1 " and "3"; "1," ends with "".
std::vector<std::string> SplitAtCommas(std::string_view list);

// The comma-list rule: blanks (1-32) around items are passed over, a blank run or a comma
// separates items, a double-quoted item may hold anything ("" inside stands for one quote),
// a comma after a comma (or at the start) gives an empty item, a closing comma one more.
std::vector<std::string> ReadCommaList(std::string_view list);

// The numbers of a list read by the comma-list rule. Throws AppError for an item that is not
// a whole number; a list that passed the position check never does.
std::vector<std::int64_t> ListedColumns(std::string_view list);

// The trimmed line with content placed before every listed column, once however often the
// column is listed, in any order. Columns outside 1..L+1 insert nothing. The line's bytes are
// copied character by character as they stand, so bytes the code page cannot show survive. A
// column on the second unit of a character outside the BMP is the place before that character,
// which gets the content once.
std::string InsertAtColumns(CodePage cp, std::string_view trimmedLine,
                            std::span<const std::int64_t> columns, std::string_view content);

} // namespace text
