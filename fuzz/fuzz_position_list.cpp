// The position list: on any list and maximum column it neither crashes nor hangs; an accepted
// list gives one column per comma-separated item, none above the maximum; a refused one names
// an item above it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "AppError.h"
#include "ColumnInsertion.h"
#include "TextRules.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t maxCol = 0;
    if (size < sizeof maxCol)
        return 0;
    std::memcpy(&maxCol, data, sizeof maxCol);
    const std::string_view list(reinterpret_cast<const char*>(data) + sizeof maxCol,
                                size - sizeof maxCol);
    text::PositionList read;
    try {
        read = text::ReadPositionList(list, maxCol);
    } catch (const AppError&) {
        return 0; // an item that is no whole number
    }
    if (read.aboveMaxCol) {
        if (!read.columns.empty() || text::TextToInt64(*read.aboveMaxCol) <= maxCol)
            Fail("refused an item that is not above the maximum column");
        return 0;
    }
    const auto items = static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
    if (read.columns.size() != items)
        Fail("not one column per item");
    if (std::any_of(read.columns.begin(), read.columns.end(),
                    [maxCol](std::int64_t column) { return column > maxCol; }))
        Fail("accepted a column above the maximum column");
    return 0;
}
