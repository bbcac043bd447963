// The same text in every code page: each command gives the same characters and the same labels,
// whatever the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "EdgeMode.h"
#include "EditorModel.h"
#include "InsertionPasses.h"
#include "LineRepairs.h"
#include "StringFunctions.h"

namespace {

// Chinese SQL with ASCII, four-byte GB18030 characters (𠀀 beyond the BMP, 㐀 inside it) next to
// digits and letters, full-width spaces, TABs and blank lines; characters whose second GBK byte
// is a letter or a sign (這 DF 40, 說 D5 66, 學 8C 57), the one-byte euro sign.
constexpr std::string_view kTexts[] = {
    "insert into t values('张三', 18);\r\nupdate t set 名='李四' where id=3;\r\n",
    "select '𠀀㐀' as 名, 'x9𠀀9' from t;\r\n  中文 ab 12 \r\n\r\n",
    "编号\t姓名\t备注\r\n1\t王五\t无\r\n 　\r\n2\t😀\t㐀0\r\n",
    "-- 這說學, €5  café，ok  \r\n  這說學, €5  café，ok\r\n\t𠀀9 €\r\n",
};

// What the window's labels show of a document: its line count, MaxCol and the caret text's two
// numbers.
std::string Labels(const EditorModel& document) {
    const CaretPos caret = document.CaretPosition();
    return "lines " + std::to_string(document.LineCount()) + ", MaxCol " +
           std::to_string(document.MaxPieceUtf16Length() + 1) + ", [" +
           std::to_string(caret.column + 1) + " " + std::to_string(caret.row + 1) + "]";
}

// Where the selection stands before a command.
using Select = std::function<void(EditorModel&)>;
const Select kCaretAtStart = [](EditorModel& document) { document.SetSelection(0, 0); };
const Select kSecondLine = [](EditorModel& document) {
    document.SetSelection(document.LineStartOffset(1), document.PieceLength(1));
};
const Select kWholeText = [](EditorModel& document) { document.SelectWholeText(); };

// A document holding text in cp, run through a command; the result read back as UTF-8, with
// the labels.
class Agreement : public testing::Test {
protected:
    template <typename Command>
    std::string Run(CodePage cp, std::string_view text, const Select& select, Command command) {
        EditorModel document;
        document.SetDocumentCodePage(cp);
        document.SetWholeText(codepage::FromUtf8(cp, text));
        select(document);
        const std::string told = command(document);
        return codepage::ToUtf8(cp, document.WholeText()) + "\n" + Labels(document) + "\n" + told;
    }

    // The command's result in the first code page, and the same in every other. The command
    // returns what it tells the user, in UTF-8.
    template <typename Command>
    void ExpectAgreement(std::string_view text, const Select& select, Command command) {
        const std::string first = Run(codepage::kCodePages[0], text, select, command);
        for (const CodePage cp : codepage::kCodePages) {
            EXPECT_EQ(codepage::ToUtf8(cp, codepage::FromUtf8(cp, text)), text)
                << codepage::Name(cp) << " cannot hold the text";
            EXPECT_EQ(Run(cp, text, select, command), first) << codepage::Name(cp);
        }
    }

    TStringFunction functions;
};

TEST_F(Agreement, EveryMenuTextCommand) {
    using Command = std::function<void(EditorModel&)>;
    EditorModel scratch;
    const auto repair = [&](std::string (*rewrite)(std::string_view)) -> Command {
        return [&scratch, rewrite](EditorModel& document) {
            text::RepairMatchingLines(
                document, scratch, [rewrite](const std::string& line) { return rewrite(line); },
                [] {});
        };
    };
    const auto method = [&](void (TStringFunction::*command)(EditorModel&)) -> Command {
        return [this, command](EditorModel& document) { (functions.*command)(document); };
    };
    const Command commands[] = {
        method(&TStringFunction::DeleteBlankLines),
        method(&TStringFunction::DeleteSpaces),
        method(&TStringFunction::DeleteDigits),
        method(&TStringFunction::DeleteLetters),
        method(&TStringFunction::SelectionToUpper),
        method(&TStringFunction::SelectionToLower),
        method(&TStringFunction::CapitalizeLines),
        method(&TStringFunction::NumberLines),
        method(&TStringFunction::CommentSelection),
        method(&TStringFunction::JoinLines),
        repair([](std::string_view line) { return TStringFunction().TrimLineEnd(line); }),
        repair(text::OneSpacePerRun),
        text::RemoveLastCharacter,
        text::BracketContent,
    };
    for (const std::string_view text : kTexts)
        for (const Select& select : {kCaretAtStart, kSecondLine, kWholeText})
            for (std::size_t i = 0; i < std::size(commands); ++i) {
                SCOPED_TRACE("command " + std::to_string(i));
                ExpectAgreement(text, select, [&](EditorModel& document) {
                    commands[i](document);
                    return std::string();
                });
            }
}

TEST_F(Agreement, EveryInsertionMode) {
    struct Case {
        std::string_view content;
        std::vector<std::int64_t> columns;
        EdgeMode mode;
    };
    const Case insertions[] = {
        {"值", {1, 2, 3, 4, 5, 6, 9, 12, 20}, EdgeMode::None},
        {"'𠀀'", {3}, EdgeMode::None},
        {"【", {}, EdgeMode::InFront},
        {"】", {}, EdgeMode::Behind},
        {"'", {}, EdgeMode::BothSides},
        {"x", {2}, EdgeMode::BothSides},
        {"0", {}, EdgeMode::FillInFront},
        {"-", {}, EdgeMode::FillBehind},
        {"中", {}, EdgeMode::FillInFront},
        {"€", {}, EdgeMode::FillBehind},
        {"𠀀", {}, EdgeMode::FillBehind},
        {"x", {2}, EdgeMode::FillInFront},
    };
    for (const std::string_view text : kTexts) {
        for (const Case& insertion : insertions) {
            SCOPED_TRACE(std::string(insertion.content) + " " + EdgeModeText(insertion.mode));
            ExpectAgreement(text, kCaretAtStart, [&](EditorModel& document) {
                const CodePage cp = document.DocumentCodePage();
                const bool completed = text::InsertIntoEveryLine(
                    document,
                    {codepage::FromUtf8(cp, insertion.content), insertion.columns, insertion.mode,
                     static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1)},
                    [] {});
                return std::string(completed ? "completed" : "stopped");
            });
        }
    }
}

TEST_F(Agreement, StatisticsReport) {
    for (const std::string_view text : kTexts)
        ExpectAgreement(text, kWholeText, [&](EditorModel& document) {
            return functions.StatisticsReport(document);
        });
}

// The caret at every character of the text.
TEST_F(Agreement, CaretLabelAtEveryCharacter) {
    for (const std::string_view text : kTexts) {
        const auto units = static_cast<std::int64_t>(
            codepage::Utf16Length(CodePage::Utf8, codepage::FromUtf8(CodePage::Utf8, text)));
        for (std::int64_t unit = 0; unit <= units; ++unit) {
            SCOPED_TRACE(unit);
            const Select caretAt = [unit](EditorModel& document) {
                document.SetSelection(document.OffsetOfUtf16(unit), 0);
            };
            ExpectAgreement(text, caretAt, [](EditorModel&) { return std::string(); });
        }
    }
}

} // namespace
