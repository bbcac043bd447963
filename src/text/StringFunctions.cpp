#include "StringFunctions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "Ascii.h"
#include "CodePage.h"
#include "EdgeMode.h"
#include "HugePages.h"
#include "TextFile.h"
#include "TextRules.h"

namespace {

// Lives from before main until after it, so no entry point has to make it.
TStringFunction theStringFunctions;

const std::string kLineBreak = "\r\n";

// The text without its single-byte characters for which remove is true. Multi-byte characters
// are kept whole, so a second byte with the value of a letter survives.
template <typename Remove>
std::string RemoveSingleByteChars(CodePage cp, std::string_view s, Remove remove) {
    std::string result;
    hugepages::Reserve(result, s.size());
    std::size_t kept = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = codepage::CharLength(cp, s, i);
        if (length == 1 && remove(static_cast<unsigned char>(s[i]))) {
            result.append(s, kept, i - kept);
            kept = i + 1;
        }
        i += length;
    }
    result.append(s, kept);
    return result;
}

// The text that lineText appends for each line of the editor, first to last.
template <typename LineText> std::string JoinedLines(EditorModel& editor, LineText lineText) {
    std::string result;
    hugepages::Reserve(result, static_cast<std::size_t>(editor.TextLength()) + 2);
    const LineIndex n = editor.LineCount();
    for (LineIndex i = 0; i < n; ++i)
        lineText(result, i, editor.LineAt(i));
    return result;
}

void ChangeSelectionCase(TStringFunction& functions, EditorModel& editor,
                         std::string (*changeCase)(CodePage, std::string_view)) {
    const Offset start = editor.SelectionStart();
    const Offset length = editor.SelectionLength();
    const std::string selected = editor.SelectedText();
    if (!selected.empty()) {
        functions.ReplaceSelection(editor, changeCase(editor.DocumentCodePage(), selected));
        editor.SetSelection(start, length);
    } else {
        editor.SelectWholeText();
        functions.ReplaceSelection(
            editor, changeCase(editor.DocumentCodePage(), editor.WholeTextInPlace()));
    }
}

// How the page says its encoding. A GBK page has no mark: a browser reads it in the platform's
// code page. UTF-8 and UTF-16 documents hold UTF-8, so their page is UTF-8 with its byte-order
// mark, which browsers go by before anything else (the page has no head for a <meta charset>).
// UTF-8 rather than UTF-16 for a UTF-16 document: an undecodable byte it holds then shows as
// a replacement character instead of shifting every unit after it.
std::string_view PageMark(CodePage cp) {
    return cp == CodePage::Gbk ? std::string_view() : codepage::Utf8::kByteOrderMark;
}

// The HTML page of text: each line, cut at CR LF, lone CR or lone LF, followed by "<br>".
std::string HtmlPage(std::string_view text, CodePage cp) {
    text = text.substr(0, text.find('\0'));
    std::string page;
    page.reserve(text.size() + text.size() / 4 + 64);
    page += PageMark(cp);
    page += "<html>\r\n<body>\r\n";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", i), text.size());
        page.append(text, i, end - i);
        page += "<br>\r\n";
        const bool crLf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
        i = end + (crLf ? 2 : 1);
    }
    page += "</body>\r\n</html>\r\n";
    return page;
}

} // namespace

TStringFunction* const StrFunc = &theStringFunctions;

void TStringFunction::ReplaceSelection(EditorModel& editor, std::string_view text) {
    editor.ReplaceSelectedText(text, true);
}

void TStringFunction::DeleteBlankLines(EditorModel& editor) {
    if (editor.LineCount() == 0)
        return;
    const std::string kept =
        JoinedLines(editor, [](std::string& out, LineIndex, const std::string& line) {
            if (!text::IsBlank(line))
                out.append(line).append(kLineBreak);
        });
    editor.SelectWholeText();
    ReplaceSelection(editor, kept);
}

void TStringFunction::DeleteSpaces(EditorModel& editor) {
    const CodePage cp = editor.DocumentCodePage();
    const std::string noSpaces =
        text::ReplaceAll(cp, text::ReplaceAll(cp, editor.WholeTextInPlace(), " ", ""),
                         codepage::FromUtf8(cp, "　"), "");
    editor.SelectWholeText();
    ReplaceSelection(editor, noSpaces);
}

// The digits that are characters of their own go, in one pass: one read and one write of the
// text instead of ten. A pass per digit would remove the same bytes, but where removing one
// digit joins a lead byte and other digits into a four-byte character that the text never had.
void TStringFunction::DeleteDigits(EditorModel& editor) {
    editor.SetWholeText(RemoveSingleByteChars(editor.DocumentCodePage(), editor.WholeTextInPlace(),
                                              ascii::IsDigit));
}

// Removing a letter that stands as a character of its own never joins or splits the characters
// around it, so one pass removes what a pass per letter would.
void TStringFunction::DeleteLetters(EditorModel& editor) {
    editor.SetWholeText(RemoveSingleByteChars(editor.DocumentCodePage(), editor.WholeTextInPlace(),
                                              ascii::IsLetter));
}

void TStringFunction::SelectionToUpper(EditorModel& editor) {
    ChangeSelectionCase(*this, editor, text::UpperCase);
}

void TStringFunction::SelectionToLower(EditorModel& editor) {
    ChangeSelectionCase(*this, editor, text::LowerCase);
}

void TStringFunction::CapitalizeLines(EditorModel& editor) {
    const std::string capitalized =
        JoinedLines(editor, [this, &editor](std::string& out, LineIndex, const std::string& line) {
            out.append(CapitalizeWords(editor.DocumentCodePage(), line)).append(kLineBreak);
        });
    editor.SelectWholeText();
    ReplaceSelection(editor, capitalized);
}

void TStringFunction::NumberLines(EditorModel& editor) {
    const std::string numbered =
        JoinedLines(editor, [](std::string& out, LineIndex i, const std::string& line) {
            out.append(text::NumberToText(i)).append(" ").append(line).append(kLineBreak);
        });
    editor.SelectWholeText();
    ReplaceSelection(editor, numbered);
}

void TStringFunction::CommentSelection(EditorModel& editor) {
    const std::string selected = editor.SelectedText();
    if (selected.empty())
        return;
    const Offset start = editor.SelectionStart();
    const Offset length = editor.SelectionLength();
    editor.ReplaceSelectedText("//" + selected, false);
    // The comment mark and the text it marks, so the user sees what changed.
    editor.SetSelection(start, length + 2);
}

void TStringFunction::JoinLines(EditorModel& editor) {
    const std::string joined = JoinedLines(
        editor, [](std::string& out, LineIndex, const std::string& line) { out.append(line); });
    editor.SelectWholeText();
    ReplaceSelection(editor, joined);
}

void TStringFunction::SelectCaretLine(EditorModel& editor) {
    const LineIndex row = editor.LineFromOffset(editor.SelectionStart());
    editor.SetSelection(editor.LineStartOffset(row),
                        static_cast<Offset>(editor.LineAt(row).size()));
}

std::string TStringFunction::CapitalizeWords(CodePage cp, std::string_view text) {
    std::string result = text::LowerCase(cp, text);
    bool wordStart = true;
    for (char& c : result) {
        const auto b = static_cast<unsigned char>(c);
        if (wordStart && IsLowerLetter(b))
            c = static_cast<char>(UpLetter(b));
        wordStart = b == ' ';
    }
    return result;
}

bool TStringFunction::IsLowerLetter(unsigned char byte) {
    return ascii::IsLower(byte);
}

unsigned char TStringFunction::UpLetter(unsigned char byte) {
    return byte & 0xDF;
}

std::string TStringFunction::TrimLineEnd(std::string_view text) {
    return text::TrimEnd(text);
}

std::int32_t TStringFunction::CountVisibleAscii(std::string_view text) {
    return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7E;
    }));
}

std::int32_t TStringFunction::CountHighBytes(std::string_view text) {
    using Ansi = codepage::Gbk;
    return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= Ansi::kFirstHighByte;
    }));
}

std::int32_t TStringFunction::CountMultiByteChars(std::string_view text) {
    using Ansi = codepage::Gbk;
    std::int32_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Ansi::CharLength(text, i);
        count += Ansi::CountsAsMultiByte(text, i, length);
        i += length;
    }
    return count;
}

// Trimming removes only bytes that none of the three counts counts.
std::string TStringFunction::StatisticsReport(EditorModel& editor) {
    const std::string content =
        codepage::ToAnsi(editor.DocumentCodePage(), text::Trim(editor.WholeTextInPlace()));
    return "\r\n1.非汉字字符个数：" + text::NumberToText(CountVisibleAscii(content)) +
           "\r\n2.汉字字符个数：" + text::NumberToText(CountHighBytes(content)) +
           "\r\n3.汉字个数：" + text::NumberToText(CountMultiByteChars(content));
}

std::string TStringFunction::PadLine(CodePage cp, std::string_view line, std::string_view pad,
                                     std::string_view mode, std::int32_t target) {
    const bool inFront = EdgeModeFromText(mode) == EdgeMode::FillInFront;
    const auto bytes = static_cast<std::int64_t>(codepage::AnsiLength(cp, line));
    const std::int64_t repeats = bytes < target ? target - bytes : 0;
    std::string fill;
    fill.reserve(static_cast<std::size_t>(repeats) * pad.size() + line.size());
    for (std::int64_t i = 0; i < repeats; ++i)
        fill.append(pad);
    if (!inFront)
        return std::string(line).append(fill);
    fill.append(line);
    return fill;
}

void TStringFunction::TextToHtml(const std::filesystem::path& source,
                                 const std::filesystem::path& target, CodePage cp) {
    textfile::WriteFile(target, HtmlPage(textfile::ReadWholeFile(source), cp));
}
