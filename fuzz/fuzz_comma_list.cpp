// The comma-list rule: on a list whose comma-split items all read as numbers, it gives those
// numbers in the same order; on any list it neither crashes nor hangs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "AppError.h"
#include "ColumnInsertion.h"
#include "TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    (void)text::ReadCommaList(list);
    std::vector<std::int64_t> checked;
    try {
        for (const std::string& item : text::SplitAtCommas(list))
            checked.push_back(text::TextToInt64(item));
    } catch (const AppError&) {
        return 0; // refused by the position check: the passes never see it
    }
    if (text::ListedColumns(list) != checked) {
        std::fprintf(stderr, "comma-list rule and comma split disagree\n");
        std::abort();
    }
    return 0;
}
