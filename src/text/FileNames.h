#pragma once

#include <string>
#include <string_view>

// The file-name rules. The separator is "/". They work on code-page bytes and on the bytes of
// a path alike: "/" and "." lie below 0x40, so they are never the second byte of a GBK
// character, nor part of a multi-byte UTF-8 character.
namespace filenames {

// Everything after the last separator; the whole path when there is none.
std::string_view NamePart(std::string_view path);
// From the last "." of the name part to the end, the dot included; empty when there is none.
// A name that begins with a dot and has no other dot is all extension.
std::string_view Extension(std::string_view path);
std::string_view WithoutExtension(std::string_view path);
std::string ChangeExtension(std::string_view path, std::string_view extension);
// Same length and the same bytes once a-z are taken as A-Z; no other byte is folded.
bool SameText(std::string_view a, std::string_view b);

// The name the save command writes for a chosen name: ".txt" and ".sql" (any letter case)
// become ".txt" and ".sql"; every other extension, or none, becomes ".txt".
std::string SavedName(std::string_view chosen);
// Whether save-as writes the chosen name as an HTML page.
bool IsHtmlName(std::string_view chosen);

// A path's bytes as UTF-8 to show: each part between separators that is not UTF-8 is read as
// GBK, as names written on Windows are (unpacked from a zip, say).
std::string ReadablePath(std::string_view path);

} // namespace filenames
