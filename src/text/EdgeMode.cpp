/*
 * Maps the insertion command's edge modes to and from their list texts in GBK bytes, through one
 * table built on first use.
 */
#include "EdgeMode.h"

#include <algorithm>
#include <array>
#include <utility>

#include "CodePage.h"

namespace {

using NamedMode = std::pair<std::string, EdgeMode>;

const std::array<NamedMode, 6>& NamedModes() {
    // The UTF-8 source literals are converted to GBK once, when the static is first initialised.
    static const std::array<NamedMode, 6> named = {{
        {"", EdgeMode::None},
        {codepage::FromUtf8(CodePage::Gbk, "前面"), EdgeMode::InFront},
        {codepage::FromUtf8(CodePage::Gbk, "后面"), EdgeMode::Behind},
        {codepage::FromUtf8(CodePage::Gbk, "前后"), EdgeMode::BothSides},
        {codepage::FromUtf8(CodePage::Gbk, "前补"), EdgeMode::FillInFront},
        {codepage::FromUtf8(CodePage::Gbk, "后补"), EdgeMode::FillBehind},
    }};
    return named;
}

} // namespace

EdgeMode EdgeModeFromText(std::string_view gbk) {
    const auto& named = NamedModes();
    const auto found = std::find_if(named.begin(), named.end(),
                                    [gbk](const NamedMode& entry) { return entry.first == gbk; });
    // Any text the table lacks counts as both sides.
    return found == named.end() ? EdgeMode::BothSides : found->second;
}

const std::string& EdgeModeText(EdgeMode mode) {
    const auto& named = NamedModes();
    // Every enumerator has an entry, so the search always finds one.
    return std::find_if(named.begin(), named.end(),
                        [mode](const NamedMode& entry) { return entry.second == mode; })
        ->first;
}

bool IsPadding(EdgeMode mode) {
    return mode == EdgeMode::FillInFront || mode == EdgeMode::FillBehind;
}
