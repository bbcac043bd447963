#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"

// The text rules every command uses. Texts are code-page bytes; positions are 1-based.
namespace text {

// Bytes 0x00-0x20 removed at both ends (a full-width space is not one of them).
std::string Trim(std::string_view s);
// The part of s that Trim keeps, without a copy.
std::string_view TrimmedPart(std::string_view s);
// The same bytes removed at the end only.
std::string TrimEnd(std::string_view s);
// Whether trimming leaves nothing, without building the trimmed text.
bool IsBlank(std::string_view s);

// ASCII letters only; no byte of a multi-byte character ever changes.
std::string UpperCase(CodePage cp, std::string_view s);
std::string LowerCase(CodePage cp, std::string_view s);

// Case-sensitive, left to right, non-overlapping; an occurrence never starts inside a multi-byte
// character. An empty pattern leaves the text unchanged.
std::string ReplaceAll(CodePage cp, std::string_view s, std::string_view pattern,
                       std::string_view replacement);

// 1-based position of the first occurrence of sub, byte for byte; 0 when none or sub is empty.
std::size_t Find(std::string_view sub, std::string_view s);

// The count bytes from position pos (pos below 1 counts as 1), cut to what there is.
std::string CutOut(std::string_view s, std::int64_t pos, std::int64_t count);
// Removes count bytes at pos; nothing when pos < 1, pos past the end or count <= 0.
void DeleteRange(std::string& s, std::int64_t pos, std::int64_t count);

// Decimal, "-" for negatives, no padding.
std::string NumberToText(std::int64_t value);

// Signed 64-bit integer: leading ASCII spaces, optional sign, decimal or "$"/"x"/"0x" hex, and
// nothing after. Throws AppError "'%s' is not a valid integer value" otherwise; s is GBK, like
// every text the commands read from their inputs other than the document's own text.
std::int64_t TextToInt64(std::string_view s);

} // namespace text
