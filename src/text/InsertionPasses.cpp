#include "InsertionPasses.h"

#include <array>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "ColumnInsertion.h"
#include "StringFunctions.h"
#include "TextRules.h"

namespace text {

namespace {

const std::string kFillBehind = codepage::FromUtf8(CodePage::Gbk, "后补");
const std::string kInFront = codepage::FromUtf8(CodePage::Gbk, "前面");
const std::string kBehind = codepage::FromUtf8(CodePage::Gbk, "后面");

// A line as the passes see it: trimmed, with its length in columns.
struct TrimmedLine {
    std::string bytes;
    std::int64_t columns;
};

// Bytes 0x00-0x20 are never part of a double-byte character, so every byte trimming removes
// was one column of the line's cached length.
// A line with nothing to trim, nearly every line of a long one, is not copied again.
TrimmedLine ReadTrimmedLine(const EditorModel& document, LineIndex i) {
    std::string line = document.LineAt(i);
    const std::string_view kept = TrimmedPart(line);
    const auto removed = static_cast<std::int64_t>(line.size() - kept.size());
    if (removed > 0)
        line = std::string(kept);
    return {std::move(line), document.PieceUtf16Length(i) - removed};
}

// Stops when rewrite returns false.
template <typename RewriteLine>
void EveryLine(EditorModel& document, const std::function<void()>& betweenLines,
               RewriteLine rewrite) {
    const LineIndex n = document.LineCount();
    for (LineIndex i = 0; i < n; ++i) {
        betweenLines();
        if (!rewrite(i, ReadTrimmedLine(document, i)))
            return;
    }
}

// The columns an edge mode names in a line of `length` columns. A column named twice gets the
// content once, so "in front" and "behind" can name theirs twice.
std::array<std::int64_t, 2> EdgeColumns(const std::string& mode, std::int64_t length) {
    if (mode == kInFront)
        return {1, 1};
    if (mode == kBehind)
        return {length + 1, length + 1};
    return {1, length + 1};
}

} // namespace

void PositionPass(EditorModel& document, const InsertionInputs& inputs,
                  const std::function<void()>& betweenLines) {
    const std::vector<std::int64_t> columns = ListedColumns(inputs.positions);
    EveryLine(document, betweenLines, [&](LineIndex i, const TrimmedLine& line) {
        document.ReplaceLine(
            i, InsertAtColumns(document.DocumentCodePage(), line.bytes, columns, inputs.content));
        return true;
    });
}

bool EdgeModePass(EditorModel& document, const InsertionInputs& inputs,
                  const std::function<std::int32_t()>& maxColumn,
                  const std::function<void()>& betweenLines) {
    const bool padding = inputs.mode == FillInFrontMode() || inputs.mode == kFillBehind;
    const auto contentColumns = static_cast<std::int64_t>(
        codepage::Utf16Length(document.DocumentCodePage(), inputs.content));
    bool completed = true;
    EveryLine(document, betweenLines, [&](LineIndex i, const TrimmedLine& line) {
        if (!padding) {
            document.ReplaceLine(i, InsertAtColumns(document.DocumentCodePage(), line.bytes,
                                                    EdgeColumns(inputs.mode, line.columns),
                                                    inputs.content));
            return true;
        }
        const std::int32_t maxCol = maxColumn();
        if (contentColumns + line.columns > maxCol) {
            completed = false;
            return false;
        }
        const std::int32_t target = maxCol - 1;
        document.ReplaceLine(
            i, line.columns > 0 && line.columns < target
                   ? TStringFunction().PadLine(line.bytes, inputs.content, inputs.mode, target)
                   : line.bytes);
        return true;
    });
    return completed;
}

} // namespace text
