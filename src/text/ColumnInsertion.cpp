#include "ColumnInsertion.h"

#include <algorithm>

#include "CodePage.h"
#include "TextRules.h"

namespace text {

namespace {

// The items between ASCII commas, blanks kept.
std::vector<std::string> SplitAtCommas(std::string_view list) {
    std::vector<std::string> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        items.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

} // namespace

PositionList ReadPositionList(std::string_view list, std::int32_t maxCol) {
    PositionList read;
    for (std::string& item : SplitAtCommas(list)) {
        const std::int64_t column = TextToInt64(item);
        if (column > maxCol)
            return {{}, std::move(item)};
        read.columns.push_back(column);
    }
    return read;
}

std::string InsertAtColumns(CodePage cp, std::string_view trimmedLine,
                            std::span<const std::int64_t> columns, std::string_view content) {
    std::vector<std::int64_t> sorted;
    if (!std::is_sorted(columns.begin(), columns.end())) {
        sorted.assign(columns.begin(), columns.end());
        std::sort(sorted.begin(), sorted.end());
        columns = sorted;
    }
    std::string result;
    result.reserve(trimmedLine.size() + content.size() * columns.size());
    std::size_t copied = 0; // bytes of the line already in result
    std::size_t pos = 0;    // byte offset of `column`
    std::int64_t column = 1;
    bool inserted = false; // the content stands at `copied`
    for (const std::int64_t wanted : columns) {
        if (wanted < 1)
            continue;
        while (column < wanted && pos < trimmedLine.size()) {
            const std::size_t length = codepage::CharLength(cp, trimmedLine, pos);
            const auto units =
                static_cast<std::int64_t>(codepage::CharUnits(cp, trimmedLine, pos, length));
            if (column + units > wanted)
                break; // inside a surrogate pair: before its character
            pos += length;
            column += units;
        }
        if (column < wanted && pos == trimmedLine.size())
            break; // beyond the place after the last character
        if (inserted && pos == copied)
            continue; // a place listed again, or both units of a pair
        result.append(trimmedLine.substr(copied, pos - copied));
        result.append(content);
        copied = pos;
        inserted = true;
    }
    result.append(trimmedLine.substr(copied));
    return result;
}

} // namespace text
