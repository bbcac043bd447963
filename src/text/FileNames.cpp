/*
 * Splits slash-separated paths into a name and an extension, swaps or compares extensions ignoring
 * ASCII case, and converts a path to UTF-8 for display; SavedName and IsHtmlName build on
 * Extension and SameText.
 */
#include "FileNames.h"

#include <algorithm>

#include "Ascii.h"
#include "CodePage.h"

namespace filenames {

std::string_view NamePart(std::string_view path) {
    const std::size_t separator = path.rfind('/');
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The extension keeps its dot and comes from the last dot of the name part only: "dir.x/file"
// gives empty, and ".profile" gives the whole name.
std::string_view Extension(std::string_view path) {
    const std::string_view name = NamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view WithoutExtension(std::string_view path) {
    return path.substr(0, path.size() - Extension(path).size());
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
    return std::string(WithoutExtension(path)).append(extension);
}

bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return ascii::ToUpper(x) == ascii::ToUpper(y);
    });
}

// Any extension other than .sql, in any case, becomes .txt: "a.SQL" gives "a.sql", and "notes"
// gives "notes.txt".
std::string SavedName(std::string_view chosen) {
    const bool sql = SameText(Extension(chosen), ".sql");
    return ChangeExtension(chosen, sql ? ".sql" : ".txt");
}

bool IsHtmlName(std::string_view chosen) {
    return SameText(Extension(chosen), ".htm");
}

std::string ReadablePath(std::string_view path) {
    std::string readable;
    for (;;) {
        const std::size_t separator = path.find('/');
        const std::string_view part = path.substr(0, separator);
        codepage::Utf8Checker utf8;
        utf8.Feed(part);
        // Each segment is checked on its own, so one path may mix UTF-8 segments with GBK ones
        // converted here.
        if (utf8.Malformed() || utf8.Cut())
            readable += codepage::ToUtf8(CodePage::Gbk, part);
        else
            readable += part;
        // The last segment gets no '/' after it.
        if (separator == std::string_view::npos)
            return readable;
        readable += '/';
        path.remove_prefix(separator + 1);
    }
}

} // namespace filenames
