/*
 * Checks the path helpers in FileNames.h against tables of paths. The helpers take the name part,
 * the last extension, the path without that extension, a replaced extension, ASCII-only case
 * folding, the name the save commands write, and a readable form of the path. Every table row goes
 * through each helper it names, and the path is streamed into the failure message so a failing row
 * names its input.
 */
#include "FileNames.h"

#include <gtest/gtest.h>

namespace {

using namespace filenames;

TEST(FileNames, NamePartAndExtension) {
    struct Case {
        std::string path, name, extension, withoutExtension;
    };
    // A leading dot counts as the extension: ".bashrc" is its own extension, and removing it
    // leaves the folder with its trailing slash. A name ending in a dot has "." as its extension.
    const Case cases[] = {
        {"/home/u/notes.2021.txt", "notes.2021.txt", ".txt", "/home/u/notes.2021"},
        {"/home/u/.bashrc", ".bashrc", ".bashrc", "/home/u/"},
        {"/home/u/.config.old", ".config.old", ".old", "/home/u/.config"},
        {"/a.b/c", "c", "", "/a.b/c"}, // a dot of a folder is no extension
        {"report", "report", "", "report"},
        {"a.", "a.", ".", "a"},
        {"/dir/", "", "", "/dir/"},
        {"a\\b.txt", "a\\b.txt", ".txt", "a\\b"}, // "\" is an ordinary byte here
        {"/data/\xD6\xD0\xCE\xC4.sql", "\xD6\xD0\xCE\xC4.sql", ".sql", "/data/\xD6\xD0\xCE\xC4"},
        {"\r\n/a/x.txt\r\n/b/y.txt", "y.txt", ".txt", "\r\n/a/x.txt\r\n/b/y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamePart(c.path), c.name) << c.path;
        EXPECT_EQ(Extension(c.path), c.extension) << c.path;
        EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(FileNames, ChangeExtensionReplacesOnlyTheLastOne) {
    EXPECT_EQ(ChangeExtension("a.tar.gz", ".txt"), "a.tar.txt");
    EXPECT_EQ(ChangeExtension("/x/notes", ".txt"), "/x/notes.txt");
    EXPECT_EQ(ChangeExtension("/x/Page.HTM", ".htm"), "/x/Page.htm");
    // The whole ".profile" is the extension here, so changing it replaces the entire name.
    EXPECT_EQ(ChangeExtension("/x/.profile", ".txt"), "/x/.txt");
}

TEST(FileNames, SameTextFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(SameText(".TXT", ".txt"));
    EXPECT_TRUE(SameText("", ""));
    EXPECT_FALSE(SameText(".txt", ".tx"));
    EXPECT_FALSE(SameText("[", "{"));       // 0x5B and 0x7B differ by the case bit
    EXPECT_FALSE(SameText("\xC1", "\xE1")); // bytes above 0x7F are not letters
}

TEST(FileNames, ExtensionRuleOfTheSaveCommands) {
    struct Case {
        std::string chosen, saved;
        bool html;
    };
    // Every chosen name is saved as ".txt" except ".sql" in any case, which keeps its extension
    // lowercased. In this table only ".HTM" counts as HTML, and ".html" does not.
    const Case cases[] = {
        {"/r/report", "/r/report.txt", false},     {"/r/report.SQL", "/r/report.sql", false},
        {"/r/report.TXT", "/r/report.txt", false}, {"/r/report.csv", "/r/report.txt", false},
        {"/r/a.tar.gz", "/r/a.tar.txt", false},    {"/r/Page.HTM", "/r/Page.txt", true},
        {"/r/page.html", "/r/page.txt", false},    {"/r/v1.2/notes", "/r/v1.2/notes.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedName(c.chosen), c.saved) << c.chosen;
        EXPECT_EQ(IsHtmlName(c.chosen), c.html) << c.chosen;
    }
}

// Each part of a path on its own: UTF-8 parts as they are, others read as GBK.
TEST(FileNames, ReadablePathReadsEachPartThatIsNotUtf8AsGbk) {
    struct Case {
        std::string path, readable;
    };
    const Case cases[] = {
        {"/tmp/a.txt", "/tmp/a.txt"},
        {"/tmp/数据.txt", "/tmp/数据.txt"},
        {"/tmp/\xCA\xFD\xBE\xDD.txt", "/tmp/数据.txt"},
        {"/用户/\xCA\xFD\xBE\xDD/数据.sql", "/用户/数据/数据.sql"},
        {"\xD6\xD0", "中"},
        {"/a/\xE6\x95", "/a/鏁"}, // UTF-8 cut short is no UTF-8
        {"", ""},
        {"//", "//"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadablePath(c.path), c.readable) << c.path;
}

} // namespace
