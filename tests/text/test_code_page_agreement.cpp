// The same text in every code page: each command gives the same characters, whatever the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "EdgeMode.h"
#include "EditorModel.h"
#include "InsertionPasses.h"
#include "StringFunctions.h"

namespace {

// Chinese SQL with ASCII, four-byte GB18030 characters (𠀀 beyond the BMP, 㐀 inside it) next to
// digits and letters, full-width spaces, TABs and blank lines.
constexpr std::string_view kTexts[] = {
    "insert into t values('张三', 18);\r\nupdate t set 名='李四' where id=3;\r\n",
    "select '𠀀㐀' as 名, 'x9𠀀9' from t;\r\n  中文 ab 12 \r\n\r\n",
    "编号\t姓名\t备注\r\n1\t王五\t无\r\n 　\r\n2\t😀\t㐀0\r\n",
};

// A document holding text in cp, run through a command; the result read back as UTF-8.
class Agreement : public testing::Test {
protected:
    template <typename Command>
    std::string Run(CodePage cp, std::string_view text, Command command) {
        EditorModel document;
        document.SetDocumentCodePage(cp);
        document.SetWholeText(codepage::FromUtf8(cp, text));
        document.SetSelection(0, 0);
        command(document);
        return codepage::ToUtf8(cp, document.WholeText());
    }

    // The command's result in the first code page, and the same in every other.
    template <typename Command> void ExpectAgreement(std::string_view text, Command command) {
        const std::string first = Run(codepage::kCodePages[0], text, command);
        for (const CodePage cp : codepage::kCodePages) {
            EXPECT_EQ(codepage::ToUtf8(cp, codepage::FromUtf8(cp, text)), text)
                << codepage::Name(cp) << " cannot hold the text";
            EXPECT_EQ(Run(cp, text, command), first) << codepage::Name(cp);
        }
    }

    TStringFunction functions;
};

TEST_F(Agreement, EveryMenuTextCommand) {
    void (TStringFunction::*const commands[])(EditorModel&) = {
        &TStringFunction::DeleteBlankLines, &TStringFunction::DeleteSpaces,
        &TStringFunction::DeleteDigits,     &TStringFunction::DeleteLetters,
        &TStringFunction::SelectionToUpper, &TStringFunction::SelectionToLower,
        &TStringFunction::CapitalizeLines,  &TStringFunction::NumberLines,
        &TStringFunction::JoinLines,
    };
    for (const std::string_view text : kTexts)
        for (const auto command : commands)
            ExpectAgreement(text, [&](EditorModel& document) { (functions.*command)(document); });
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
    };
    for (const std::string_view text : kTexts) {
        for (const Case& insertion : insertions) {
            SCOPED_TRACE(std::string(insertion.content) + " " + EdgeModeText(insertion.mode));
            ExpectAgreement(text, [&](EditorModel& document) {
                const CodePage cp = document.DocumentCodePage();
                text::InsertIntoEveryLine(
                    document,
                    {codepage::FromUtf8(cp, insertion.content), insertion.columns, insertion.mode,
                     static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1)},
                    [] {});
            });
        }
    }
}

} // namespace
