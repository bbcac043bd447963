#include "ColumnInsertion.h"

#include <algorithm>

#include "CodePage.h"
#include "TextRules.h"

namespace text {

namespace {

constexpr char kComma = ',';
constexpr char kQuote = '"';

// Blanks of the comma-list rule: bytes 1-32 (a NUL ends the list before this is asked).
bool IsListBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::size_t SkipBlanks(std::string_view list, std::size_t p) {
    while (p < list.size() && IsListBlank(list[p]))
        ++p;
    return p;
}

// The quoted item that starts at list[p]; p ends right after its closing quote. An unclosed
// quote runs to the end of the list.
std::string QuotedItem(std::string_view list, std::size_t& p) {
    std::string item;
    ++p;
    for (;;) {
        const std::size_t quote = list.find(kQuote, p);
        if (quote == std::string_view::npos) {
            item.append(list.substr(p));
            p = list.size();
            return item;
        }
        item.append(list.substr(p, quote - p));
        p = quote + 1;
        if (p == list.size() || list[p] != kQuote)
            return item;
        item += kQuote; // a doubled quote stands for one
        ++p;
    }
}

std::string PlainItem(std::string_view list, std::size_t& p) {
    const std::size_t start = p;
    while (p < list.size() && !IsListBlank(list[p]) && list[p] != kComma)
        ++p;
    return std::string(list.substr(start, p - start));
}

} // namespace

std::vector<std::string> SplitAtCommas(std::string_view list) {
    std::vector<std::string> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(kComma, start);
        items.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

std::vector<std::string> ReadCommaList(std::string_view list) {
    list = list.substr(0, list.find('\0'));
    std::vector<std::string> items;
    std::size_t p = SkipBlanks(list, 0);
    while (p < list.size()) {
        items.push_back(list[p] == kQuote ? QuotedItem(list, p) : PlainItem(list, p));
        p = SkipBlanks(list, p);
        if (p < list.size() && list[p] == kComma) {
            if (p + 1 == list.size())
                items.emplace_back();
            p = SkipBlanks(list, p + 1);
        }
    }
    return items;
}

std::vector<std::int64_t> ListedColumns(std::string_view list) {
    std::vector<std::int64_t> columns;
    for (const std::string& item : ReadCommaList(list))
        columns.push_back(TextToInt64(item));
    return columns;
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
