// Loading a file's lines into the editor in runs.
#include "LineAppender.h"

#include <gtest/gtest.h>

#include <string>

#include "AppError.h"
#include "TestFiles.h"

namespace {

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

} // namespace
