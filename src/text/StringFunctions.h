#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "EditorModel.h"

// The text functions behind the context menu, the padding modes and the HTML export.
// Stateless: every method takes the editor or the text it works on.
class TStringFunction {
public:
    // Replaces the editor's selection by text, recorded for undo.
    void ReplaceSelection(EditorModel& editor, std::string_view text);

    void DeleteBlankLines(EditorModel& editor);
    void DeleteSpaces(EditorModel& editor);
    void DeleteDigits(EditorModel& editor);
    void DeleteLetters(EditorModel& editor);
    void SelectionToUpper(EditorModel& editor);
    void SelectionToLower(EditorModel& editor);
    void CapitalizeLines(EditorModel& editor);
    void NumberLines(EditorModel& editor);
    void CommentSelection(EditorModel& editor);
    void JoinLines(EditorModel& editor);
    void SelectCaretLine(EditorModel& editor);

    std::string CapitalizeWords(CodePage cp, std::string_view text);
    bool IsLowerLetter(unsigned char byte);
    unsigned char UpLetter(unsigned char byte);
    std::string TrimLineEnd(std::string_view text);

    // The counters take text in the ANSI code page (codepage::ToAnsi).
    std::int32_t CountVisibleAscii(std::string_view text);
    std::int32_t CountHighBytes(std::string_view text);
    std::int32_t CountMultiByteChars(std::string_view text);
    // The three counts of the trimmed whole text in the ANSI code page, one per line after an
    // empty first line, in UTF-8 for the report's box.
    std::string StatisticsReport(EditorModel& editor);

    // Fill in front (the mode "前补", in GBK bytes) or behind (any other mode) up to target
    // bytes of the line's ANSI length; the line and the pad are in cp.
    std::string PadLine(CodePage cp, std::string_view line, std::string_view pad,
                        std::string_view mode, std::int32_t target);

    // Writes the HTML page of the text file source, in the bytes of a document of code page cp,
    // to target. Throws AppError on file errors.
    void TextToHtml(const std::filesystem::path& source, const std::filesystem::path& target,
                    CodePage cp);
};

// The one instance, with static storage: it exists before main starts and after it returns.
extern TStringFunction* const StrFunc;
