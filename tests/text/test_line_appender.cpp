// Loading a file's lines into the editor in runs.
#include "LineAppender.h"

#include <gtest/gtest.h>

#include <string>

#include "AppError.h"
#include "CodePage.h"
#include "TestFiles.h"

namespace {

std::string Repeated(std::string_view s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

class LineAppenderTest : public ::testing::Test {
protected:
    std::string Loaded(const std::string& bytes) {
        WriteBytes(scratch.Path() / "t.txt", bytes);
        EditorModel editor;
        AppendFileLines(editor, scratch.Path() / "t.txt");
        return editor.WholeText();
    }
    ScratchFolder scratch{"line_appender"};
};

TEST_F(LineAppenderTest, EveryLineEndsWithCrLfHoweverLongItIs) {
    const std::string longLine(3 << 20, 'x'); // several reads and several runs
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\n\nb\r\nc", "a\r\n\r\nb\r\nc\r\n"},
        {"a\n" + longLine + "\nb", "a\r\n" + longLine + "\r\nb\r\n"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(Loaded(bytes), text);
    }
}

TEST_F(LineAppenderTest, ShortLinesReachTheEditorInRunsNotOneByOne) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += "abc\n"; // 1.5 MB once CR LF ends every line
    WriteBytes(scratch.Path() / "t.txt", bytes);
    EditorModel editor;
    int changes = 0;
    editor.OnChange = [&changes] { ++changes; };
    AppendFileLines(editor, scratch.Path() / "t.txt");
    EXPECT_EQ(editor.TextLength(), 300000 * 5);
    EXPECT_EQ(changes, 2);
}

TEST_F(LineAppenderTest, AFileThatCannotBeReadLeavesTheEditorAsItWas) {
    EditorModel editor;
    editor.SetWholeText("kept");
    EXPECT_THROW(AppendFileLines(editor, scratch.Path() / "missing.txt"), AppError);
    EXPECT_EQ(editor.WholeText(), "kept");
}

// The byte-order mark is noted, not appended; written before the text it gives back the file
// of lines ending in CR LF byte for byte.
TEST_F(LineAppenderTest, TheTextDecidesTheCodePageAndSavesByteForByte) {
    const std::string mark(codepage::Utf8::kByteOrderMark);
    struct Case {
        const char* what;
        std::string bytes;
        CodePage cp;
        bool mark;
    };
    const Case cases[] = {
        {"GBK", "\xD6\xD0\xCE\xC4\r\nx\xFF\r\n", CodePage::Gbk, false},
        {"UTF-8", "insert into t values('中文');\r\n😀\r\n", CodePage::Utf8, false},
        {"UTF-8 with a byte-order mark", mark + "a\r\n中\xFF\r\n", CodePage::Utf8, true},
        {"a byte-order mark alone", mark + "\r\n", CodePage::Utf8, true},
        {"a mark before a line longer than a run", mark + Repeated("中", 1 << 20) + "\r\n",
         CodePage::Utf8, true},
        {"ASCII", "a\r\n", CodePage::Gbk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(scratch.Path() / "t.txt", c.bytes);
        EditorModel editor;
        AppendFileLines(editor, scratch.Path() / "t.txt");
        EXPECT_EQ(editor.DocumentCodePage(), c.cp);
        EXPECT_EQ(editor.HasByteOrderMark(), c.mark);
        EXPECT_EQ((c.mark ? mark : "") + editor.WholeText(), c.bytes);
    }
}

// A UTF-16 file, by its mark, is taken as it is: LF stays LF, a NUL stays, and its units, a lone
// surrogate and an odd last byte included, come back byte for byte.
TEST_F(LineAppenderTest, AUtf16FileIsTakenWholeAndWrittenBackByteForByte) {
    const auto le = [](std::u16string_view units) {
        std::string bytes;
        for (const char16_t unit : units) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    const std::string longLine(3 << 20, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"an Excel export", le(u"\uFEFF编号\t姓名\r\n1\t王五\r\n"), "编号\t姓名\r\n1\t王五\r\n"},
        {"LF lines, a NUL, a lone CR", le(std::u16string_view(u"\uFEFFa\nb\0c\rd", 8)),
         std::string("a\nb\0c\rd", 7)},
        {"a lone surrogate, an odd byte", le(u"\uFEFF\xD83Dx") + "\x0A", "\xED\xA0\xBDx\xF8\x8A"},
        {"several runs", le(u"\uFEFF中") + le(std::u16string(longLine.begin(), longLine.end())),
         "中" + longLine},
        // The file is read a megabyte at a time: the pair stands across the first cut.
        {"chunks longer than a run, a pair cut between them",
         le(u"\uFEFF") + le(std::u16string(524286, u'中')) + le(u"😀\r\n") +
             le(std::u16string(600000, u'文')),
         Repeated("中", 524286) + "😀\r\n" + Repeated("文", 600000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(scratch.Path() / "t.txt", c.bytes);
        EditorModel editor;
        AppendFileLines(editor, scratch.Path() / "t.txt");
        EXPECT_EQ(editor.DocumentCodePage(), CodePage::Utf16Le);
        EXPECT_TRUE(editor.HasByteOrderMark());
        EXPECT_EQ(editor.WholeText(), c.text);
        EXPECT_EQ("\xFF\xFE" +
                      std::string(codepage::Utf16FileWriter(false).Convert(editor.WholeText())),
                  c.bytes);
        EXPECT_NO_THROW(editor.Check());
    }
    WriteBytes(scratch.Path() / "t.txt", std::string("\xFE\xFF\x4E\x2D\x00\x0A", 6));
    EditorModel editor;
    AppendFileLines(editor, scratch.Path() / "t.txt");
    EXPECT_EQ(editor.DocumentCodePage(), CodePage::Utf16Be);
    EXPECT_EQ(editor.WholeText(), "中\n");
}

// The runs go in under the code page the bytes so far point to; the end may change it, and the
// columns follow.
TEST_F(LineAppenderTest, ACodePageDecidedLateCountsTheWholeTextAgain) {
    const std::string ascii(3 << 20, 'x');
    std::string chinese;
    for (int i = 0; i < 1 << 20; ++i)
        chinese += "中";
    const struct {
        const char* what;
        std::string bytes;
        CodePage cp;
        std::int64_t longest;
    } cases[] = {
        {"ASCII, then UTF-8", ascii + "\n中", CodePage::Utf8, 3 << 20},
        {"UTF-8, then an invalid byte", chinese + "\n\xFF", CodePage::Gbk, 3 << 19},
        {"UTF-8, cut at the end", chinese + "\n\xE4\xB8", CodePage::Gbk, 3 << 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(scratch.Path() / "t.txt", c.bytes);
        EditorModel editor;
        AppendFileLines(editor, scratch.Path() / "t.txt");
        EXPECT_EQ(editor.DocumentCodePage(), c.cp);
        EXPECT_EQ(editor.MaxPieceUtf16Length(), c.longest);
        EXPECT_NO_THROW(editor.Check());
    }
}

} // namespace
