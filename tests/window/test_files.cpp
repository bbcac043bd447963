// Loading a document (open command, double click, dropped files) and saving it (save, save as).
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "CodePage.h"
#include "EditorView.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "TestFiles.h"
#include "file1.h"

namespace {

namespace fs = std::filesystem;

// Goes through std::string, which QString reads as UTF-8, so the expected texts built with it
// match only for paths whose bytes are UTF-8, such as the scratch folder's.
QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// What the loader changes, to compare before and after.
struct Inputs {
    // Member order matches the brace list in Current(): path field, name field, ComboBox1's text,
    // ComboBox2's text, then Edit1's text.
    QString fileDir, fileName, positions, edgeMode, content;
    // ComboBox1's item count, which a load brings to zero.
    int positionItems;
    // The editor's whole text as bytes.
    std::string document;
    // The defaulted comparison lets EXPECT_EQ compare every member at once.
    bool operator==(const Inputs&) const = default;
};

// Each test gets its own fake platform, form and scratch folder; members are built in declaration
// order, so scratch exists before dir is read from it.
class Files : public ::testing::Test {
protected:
    // Only the folder's direct entries, sorted so that comparisons do not hang on the order the
    // file system lists them in.
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Inputs as a user leaves them before loading, and an undo entry in the editor.
    void FillInputs() {
        form.ComboBox1->addItems({"", "1", "2"});
        form.ComboBox1->setEditText("1,2");
        form.ComboBox2->setCurrentIndex(2);
        form.Edit1->setText("new");
        form.Edit2->setText("find");
        // Replacing the selection with true after SetWholeText leaves the document "xold\r\n" with
        // an undo entry, which a load must drop and a cancelled choice must keep.
        form.mFile.SetWholeText("old\r\n");
        form.mFile.SetSelection(0, 0);
        form.mFile.ReplaceSelectedText("x", true);
    }
    // A snapshot in Inputs' member order, compared whole after a load that must change nothing.
    Inputs Current() const {
        return {form.fileDir->text(),          form.fileName->text(), form.ComboBox1->currentText(),
                form.ComboBox2->currentText(), form.Edit1->text(),    form.ComboBox1->count(),
                form.mFile.WholeText()};
    }
    // What every load, failed or not, leaves behind; the find field keeps its text.
    void ExpectInputsEmptied() const {
        EXPECT_EQ(form.ComboBox1->count(), 0);
        EXPECT_EQ(form.ComboBox1->currentText(), "");
        EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
        EXPECT_EQ(form.Edit1->text(), "");
        EXPECT_EQ(form.Edit2->text(), "find"); // the find field is not the loader's
        EXPECT_FALSE(form.mFile.Editing());
    }
    // Exactly one message, owned by the form, with the given text, title and icon.
    void ExpectMessage(const QString& text, const QString& title, Platform::Icon icon) const {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, text);
        EXPECT_EQ(platform.messages[0].title, title);
        EXPECT_EQ(platform.messages[0].icon, icon);
        EXPECT_EQ(platform.messages[0].owner, &form);
    }
    // Error reports carry the application's title and the stop icon.
    void ExpectErrorReport(const QString& text) const {
        ExpectMessage(text, ApplicationTitle(), Platform::Icon::Stop);
    }

    FakePlatform platform;
    TForm1 form;
    ScratchFolder scratch{"window_files"};
    const fs::path dir = scratch.Path();
};

// A name in GBK bytes (unpacked from a Windows zip) opens, shows readable and is saved back under
// the very same bytes; a UTF-8 name as always. Dropped, the name comes as a URL; chosen in the
// dialog, as Qt reads it (U+FFFD in place of bytes that are not UTF-8).
TEST_F(Files, NamesInGbkBytesOpenShowReadableAndSaveUnderTheSameBytes) {
    // folder and name are raw bytes on disk; shownPath is appended to dir to give the expected
    // path field, and shownName is the expected name field.
    struct Case {
        const char* what;
        std::string folder, name; // bytes
        QString shownPath, shownName;
    };
    const Case cases[] = {
        {"GBK", "", "\xCA\xFD\xBE\xDD.txt", "/数据.txt", "数据"},
        {"UTF-8", "", "数据.txt", "/数据.txt", "数据"},
        {"GBK in a GBK folder", "\xD6\xD0", "\xCA\xFD\xBE\xDD.sql", "/中/数据.sql", "数据"},
    };
    // The two ways of opening, each given the byte path: a drop carrying a URL, and the open
    // dialog's answer.
    const std::function<void(const std::string&)> ways[] = {
        [&](const std::string& path) {
            QMimeData data;
            data.setData("text/uri-list", QUrl::fromLocalFile("/").toEncoded() +
                                              QByteArray(path.data() + 1).toPercentEncoding("/") +
                                              "\r\n");
            // The lines of a text/uri-list end in CRLF.
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // QObject::event is public and virtual, so the cast reaches the form's own handler, as
            // Qt's dispatch would.
            static_cast<QObject&>(form).event(&drop); // as the window gets it
            // Lets whatever the drop posted run before the checks.
            QCoreApplication::processEvents();
        },
        [&](const std::string& path) {
            // The answer is the byte path as QFile decodes it, so the form must find the file
            // again from that name.
            platform.openAnswers = {QFile::decodeName(QByteArray::fromStdString(path))};
            form.Buttonopentxt->click();
        },
    };
    for (const Case& c : cases) {
        for (const auto& open : ways) {
            SCOPED_TRACE(c.what);
            // Cleared each round so ExpectMessage finds the one save message.
            platform.messages.clear();
            const fs::path folder = dir / c.folder;
            fs::create_directories(folder);
            const std::string path = (folder / c.name).string();
            WriteBytes(path, "a\r\n");
            // Taken before the save, so any extra file the save leaves beside the original shows
            // at the later comparison.
            const std::vector<std::string> before = Entries(folder);

            open(path);
            EXPECT_EQ(form.fileDir->text(), Q(dir) + c.shownPath);
            EXPECT_EQ(form.fileName->text(), c.shownName);
            ASSERT_EQ(form.mFile.WholeText(), "a\r\n");
            form.mFile.SetWholeText("b\r\n");
            // The loaded path is known, so this saves in place with no dialog.
            form.btnOK->click();
            EXPECT_EQ(ReadBytes(path), "b\r\n");
            // No new entry: the save went to the original bytes, not to a name rebuilt from the
            // readable text.
            EXPECT_EQ(Entries(folder), before);
            ExpectMessage("保存成功！", "提示", Platform::Icon::Information);

            // A new name in that folder, chosen in the save dialogs as Qt reads the folder.
            const fs::path copy = folder / "副本.txt";
            // Save as, and save with the path field cleared, which asks for a name as a save with
            // no loaded file does.
            const std::function<void()> saves[] = {[&] { form.N12Click(); },
                                                   [&] {
                                                       form.fileDir->clear();
                                                       form.btnOKClick();
                                                   }};
            for (const auto& save : saves) {
                // Each save takes one answer, so it is set again before each.
                platform.saveAnswers = {QFile::decodeName(QByteArray::fromStdString(copy))};
                save();
                EXPECT_EQ(ReadBytes(copy), "b\r\n");
                // Removed so the next route is judged on its own write.
                fs::remove(copy);
            }
        }
    }
}

TEST_F(Files, OpenCommandLoadsTheChosenFile) {
    // The length 13 keeps the NUL; the content mixes LF, an empty line, CRLF, a NUL inside a line
    // and a last line with no break.
    WriteBytes(dir / "notes.2021.txt", std::string("a\n\nb\r\nc\0d\r\n\xD6\xD0", 13));
    FillInputs();
    // Stopped so that the later check shows the load starts it again.
    form.Timer1->stop();
    // Spaces and a tab around the answer; the path field shows it trimmed.
    platform.openAnswers = {"  " + Q(dir / "notes.2021.txt") + " \t"};
    form.Buttonopentxt->click();

    ASSERT_EQ(platform.openDialogs.size(), 1u);
    EXPECT_EQ(platform.openDialogs[0].filters,
              QStringList({"文本文件(*.txt)", "SQL文件(*.sql)", "全部文件(*.*)"}));
    EXPECT_EQ(platform.openDialogs[0].defaultSuffix, "*.txt");
    EXPECT_EQ(form.fileDir->text(), Q(dir / "notes.2021.txt"));
    // Only the last extension goes: "notes.2021.txt" shows as "notes.2021".
    EXPECT_EQ(form.fileName->text(), "notes.2021");
    EXPECT_TRUE(form.Timer1->isActive());
    ExpectInputsEmptied();
    // Every LF becomes CRLF, the NUL and the rest of its line ("\0d") are not read in, and the
    // last line gets its CRLF.
    EXPECT_EQ(form.mFile.WholeText(), "a\r\n\r\nb\r\nc\r\n\xD6\xD0\r\n");
    // A load leaves no undo entry and the caret at the end of the text.
    EXPECT_FALSE(form.mFile.CanUndo());
    EXPECT_EQ(form.mFile.SelectionStart(), form.mFile.TextLength());
    EXPECT_EQ(form.mFile.SelectionLength(), 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Files, DoubleClickOnTheNameOpensAndADotFileShowsNoName) {
    WriteBytes(dir / ".profile", "");
    FillInputs();
    platform.openAnswers = {Q(dir / ".profile")};
    // A double click on the name field opens the same dialog.
    form.fileNameDblClick();
    EXPECT_EQ(form.fileDir->text(), Q(dir / ".profile"));
    // The whole name ".profile" counts as its extension, so no name is shown.
    EXPECT_EQ(form.fileName->text(), "");
    EXPECT_EQ(form.mFile.WholeText(), "");
    ExpectInputsEmptied();
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Files, CancelledOrBlankChoiceChangesNothing) {
    FillInputs();
    form.Timer1->stop();
    const Inputs before = Current();
    // First answer cancels the dialog, the second is blank once trimmed; both leave the inputs,
    // the stopped timer and the undo entry as they were.
    platform.openAnswers = {std::nullopt, " \t "};
    form.ButtonopentxtClick();
    form.ButtonopentxtClick();
    EXPECT_EQ(platform.openDialogs.size(), 2u);
    EXPECT_EQ(Current(), before);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.mFile.CanUndo());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Files, NothingOpensDuringAnInsertionRun) {
    WriteBytes(dir / "a.txt", "a");
    FillInputs();
    const Inputs before = Current();
    // A disabled bt_add stands for an insertion run under way; none of the three routes even opens
    // the dialog.
    form.bt_add->setEnabled(false);
    platform.openAnswers = {Q(dir / "a.txt")};
    form.ButtonopentxtClick();
    form.fileNameDblClick();
    form.WMDropFiles({(dir / "a.txt").string()});
    EXPECT_TRUE(platform.openDialogs.empty());
    EXPECT_EQ(Current(), before);
}

TEST_F(Files, DroppedFileIsLoaded) {
    WriteBytes(dir / "drop.sql", "select 1;\r\n");
    FillInputs();
    form.WMDropFiles({(dir / "drop.sql").string()});
    EXPECT_EQ(form.fileDir->text(), Q(dir / "drop.sql"));
    EXPECT_EQ(form.fileName->text(), "drop");
    EXPECT_EQ(form.mFile.WholeText(), "select 1;\r\n");
    ExpectInputsEmptied();
}

TEST_F(Files, LoadFailuresAreReportedAndLeaveTheNewPathAndAnEmptyEditor) {
    WriteBytes(dir / "a.txt", "a");
    WriteBytes(dir / "b.txt", "b");
    struct Case {
        std::function<void(TForm1&, FakePlatform&)> load;
        QString fileDir, fileName, report;
    };
    // A missing file, a missing folder, a dropped folder, and two dropped files, whose path field
    // joins both with CRLF and whose name comes from the last.
    const Case cases[] = {
        {[&](TForm1& f, FakePlatform& p) {
             p.openAnswers = {Q(dir / "missing.txt")};
             f.Buttonopentxt->click();
         },
         Q(dir / "missing.txt"), "missing", "File not found."},
        {[&](TForm1& f, FakePlatform& p) {
             p.openAnswers = {Q(dir / "no" / "x.txt")};
             f.Buttonopentxt->click();
         },
         Q(dir / "no" / "x.txt"), "x", "Invalid filename."},
        {[&](TForm1& f, FakePlatform&) { RunHandler([&] { f.WMDropFiles({dir.string()}); }); },
         Q(dir), Q(dir.filename()), "File access denied."},
        {[&](TForm1& f, FakePlatform&) {
             RunHandler([&] {
                 f.WMDropFiles({(dir / "a.txt").string(), (dir / "b.txt").string()});
             });
         },
         Q(dir / "a.txt") + "\r\n" + Q(dir / "b.txt"), "b", "Invalid filename."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        // Refilled each round, so every case shows the inputs emptied by its own load.
        FillInputs();
        platform.messages.clear();
        c.load(form, platform);
        EXPECT_EQ(form.fileDir->text(), c.fileDir);
        EXPECT_EQ(form.fileName->text(), c.fileName);
        EXPECT_EQ(form.mFile.WholeText(), "");
        ExpectInputsEmptied();
        ExpectErrorReport(c.report);
    }
}

TEST_F(Files, BlankDocumentIsNotSaved) {
    form.fileDir->setText(Q(dir / "out.txt"));
    // Only spaces, a tab and line breaks count as blank.
    form.mFile.SetWholeText(" \r\n\t\r\n");
    form.btnOKClick();
    form.N12Click();
    ASSERT_EQ(platform.messages.size(), 2u);
    for (const FakePlatform::Message& message : platform.messages) {
        EXPECT_EQ(message.text, "内容不能为空！");
        EXPECT_EQ(message.title, "注意");
        EXPECT_EQ(message.icon, Platform::Icon::Warning);
    }
    // The warning hands focus back to the editor.
    EXPECT_EQ(form.focusWidget(), form.mFileView);
    EXPECT_TRUE(platform.saveDialogs.empty());
    // Nothing written and no dialog: only the folder's existing "tmp" entry is there.
    EXPECT_TRUE(Entries(dir) == std::vector<std::string>{"tmp"});
}

TEST_F(Files, SaveWritesTheLoadedFileBackInPlace) {
    std::string crLf = "id,name\r\n1,\xD6\xD0\xCE\xC4\r\n\r\n";
    // Rows are added until the text passes 3,000,000 bytes, so the save must write several pieces
    // and join them byte for byte.
    for (int row = 2; crLf.size() < 3'000'000; ++row) // beyond the pieces the save writes in
        crLf += std::to_string(row) + ",\xCE\xC4\r\n";
    WriteBytes(dir / "data.csv", crLf);
    WriteBytes(dir / "lf.txt", "a\nb\n");
    form.WMDropFiles({(dir / "data.csv").string()});
    form.btnOK->click();
    EXPECT_EQ(ReadBytes(dir / "data.csv"), crLf);
    ExpectMessage("保存成功！", "提示", Platform::Icon::Information);

    form.WMDropFiles({(dir / "lf.txt").string()});
    form.btnOKClick();
    // A file loaded with LF breaks is saved back with CRLF.
    EXPECT_EQ(ReadBytes(dir / "lf.txt"), "a\r\nb\r\n");
    EXPECT_TRUE(platform.saveDialogs.empty());
    // Saving in place leaves no extra file beside the originals.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"data.csv", "lf.txt", "tmp"}));
}

// A UTF-8 file of Chinese SQL values: its columns count characters, the content typed in goes in
// as UTF-8, and saving gives back every byte, the byte-order mark first when it had one.
TEST_F(Files, AUtf8FileTakesContentAtCharacterColumnsAndKeepsEveryByte) {
    const std::string mark(codepage::Utf8::kByteOrderMark);
    // Each round runs once without the byte-order mark and once with it.
    for (const std::string& start : {std::string(), mark}) {
        SCOPED_TRACE(start.size());
        WriteBytes(dir / "u.sql", start + "values('中文😀', 1);\n('值', 2);\n");
        form.WMDropFiles({(dir / "u.sql").string()});
        form.Timer1Timer();
        EXPECT_EQ(form.Label7->text(), "19"); // 18 columns, 😀 two of them
        // Line two, "('值', 2);", nine characters long, ends before both columns and gets a single
        // 新 at its end.
        form.ComboBox1->setEditText("10,12"); // before 文, and inside 😀: before it
        form.Edit1->setText("新");
        form.bt_add->click();
        form.btnOK->click();
        // The saved text has CRLF where the file had LF.
        const std::string text = "values('中新文新😀', 1);\r\n('值', 2);新\r\n";
        EXPECT_EQ(ReadBytes(dir / "u.sql"), start + text);
        // Save as: the same bytes; the HTML page copies the text's bytes after UTF-8's mark.
        platform.saveAnswers = {Q(dir / "copy.txt"), Q(dir / "page.htm")};
        form.N12Click();
        form.N12Click();
        EXPECT_EQ(ReadBytes(dir / "copy.txt"), start + text);
        // Each line is followed by <br> and CRLF inside html and body tags.
        EXPECT_EQ(ReadBytes(dir / "page.htm"),
                  mark + "<html>\r\n<body>\r\nvalues('中新文新😀', 1);<br>\r\n('值', 2);新<br>\r\n"
                         "</body>\r\n</html>\r\n");
    }
    EXPECT_EQ(platform.messages.size(), 6u); // "保存成功！" and "另存为成功！" twice each
}

TEST_F(Files, SaveWithoutALoadedFileAsksAndAppliesTheExtensionRule) {
    form.mFile.SetWholeText("a\r\nb"); // no final line break: none is added
    // .txt and .sql are kept in lower case, any other extension, .htm included, becomes .txt, and
    // only the last one: "a.tar.gz" gives "a.tar.txt".
    const std::pair<std::string, std::string> cases[] = {
        {"report", "report.txt"},     {"report.SQL", "report.sql"}, {"r2.TXT", "r2.txt"},
        {"report.csv", "report.txt"}, {"a.tar.gz", "a.tar.txt"},    {"page.htm", "page.txt"},
    };
    for (const auto& [chosen, written] : cases) {
        platform.saveAnswers = {Q(dir / chosen)};
        form.btnOKClick();
        EXPECT_EQ(ReadBytes(dir / written), "a\r\nb") << chosen;
        // The dialog remembers the name actually written and offers it next time.
        EXPECT_EQ(form.SaveDialog1.fileName, Q(dir / written));
    }
    ASSERT_EQ(platform.saveDialogs.size(), std::size(cases));
    EXPECT_EQ(platform.saveDialogs[0].filters, QStringList({"*.txt", "*.sql"}));
    EXPECT_EQ(platform.saveDialogs[0].defaultSuffix, "txt");
    EXPECT_EQ(platform.saveDialogs[0].fileName, "");
    EXPECT_EQ(platform.saveDialogs[1].fileName, Q(dir / "report.txt")); // the last name
    // Saving through the dialog does not make the file the loaded one.
    EXPECT_EQ(form.fileDir->text(), "");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.tar.txt", "page.txt", "r2.txt",
                                                      "report.sql", "report.txt", "tmp"}));
    EXPECT_EQ(platform.messages.size(), std::size(cases));
}

// No saveAnswers are queued, and both dialogs end without a file or a message.
TEST_F(Files, CancelledSaveDialogWritesNothing) {
    form.mFile.SetWholeText("a");
    form.btnOKClick();
    form.N12Click();
    EXPECT_EQ(platform.saveDialogs.size(), 2u);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"tmp"});
}

TEST_F(Files, SaveAsHtmlWritesOnlyThePage) {
    WriteBytes(dir / "Page.txt", "old");
    form.mFile.SetWholeText("a<b & d\r\nx");
    form.SaveDialog1.fileName = "earlier.sql";
    platform.saveAnswers = {Q(dir / "Page.HTM")};
    // The extension is matched in any case and written in lower case as "Page.htm".
    form.N12Click();
    // "<" and "&" go into the page as they stand.
    EXPECT_EQ(ReadBytes(dir / "Page.htm"),
              "<html>\r\n<body>\r\na<b & d<br>\r\nx<br>\r\n</body>\r\n</html>\r\n");
    // Only the page is written; the existing "Page.txt" keeps its bytes, though the dialog now
    // remembers that name.
    EXPECT_EQ(ReadBytes(dir / "Page.txt"), "old");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Page.htm", "Page.txt", "tmp"}));
    EXPECT_TRUE(Entries(dir / "tmp").empty()); // the intermediate is gone
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].filters, QStringList({"*.txt", "*.sql", "*.htm"}));
    EXPECT_EQ(platform.saveDialogs[0].defaultSuffix, "txt");
    EXPECT_EQ(platform.saveDialogs[0].fileName, "earlier.sql");
    EXPECT_EQ(form.SaveDialog1.fileName, Q(dir / "Page.txt"));
    ExpectMessage("另存为成功！", "提示", Platform::Icon::Information);
}

// The page says its encoding, so that a browser shows it right: a GBK document's page has the
// document's bytes as they stand and no mark, as a browser on the platform reads it; a UTF-8 or
// UTF-16 document's page is UTF-8 after UTF-8's byte-order mark, whatever mark the file had.
TEST_F(Files, TheHtmlPageSaysItsEncoding) {
    const std::string text = "中😀\r\nx";
    const std::string lines = "<html>\r\n<body>\r\n中😀<br>\r\nx<br>\r\n</body>\r\n</html>\r\n";
    const std::string utf8Mark(codepage::Utf8::kByteOrderMark);
    const std::string gbkText = "\xD6\xD0\x94\x39\xFC\x36\r\nx\xFF"; // 😀 in four bytes
    const struct {
        const char* name;
        std::string file;
        std::string page;
    } cases[] = {
        {"GBK", gbkText,
         "<html>\r\n<body>\r\n\xD6\xD0\x94\x39\xFC\x36<br>\r\nx\xFF<br>\r\n</body>\r\n</html>\r\n"},
        {"UTF-8", text, utf8Mark + lines},
        {"UTF-8 with its mark", utf8Mark + text, utf8Mark + lines},
        {"UTF-16LE", "\xFF\xFE" + std::string(codepage::Utf16FileWriter(false).Convert(text)),
         utf8Mark + lines},
        {"UTF-16BE", "\xFE\xFF" + std::string(codepage::Utf16FileWriter(true).Convert(text)),
         utf8Mark + lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "in.txt", c.file);
        // Each drop loads the new content over the last, so each case's page comes from its own
        // file.
        form.WMDropFiles({(dir / "in.txt").string()});
        platform.saveAnswers = {Q(dir / "page.htm")};
        form.N12Click();
        EXPECT_EQ(ReadBytes(dir / "page.htm"), c.page);
    }
}

TEST_F(Files, SaveAsOtherExtensionsWritesText) {
    form.mFile.SetWholeText("q\r\n");
    platform.saveAnswers = {Q(dir / "a.html"), Q(dir / "b.SQL")};
    form.N12Click();
    form.N12Click();
    // ".html" is not ".htm" and becomes "a.txt"; ".SQL" becomes "b.sql".
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.txt", "b.sql", "tmp"}));
    EXPECT_EQ(ReadBytes(dir / "b.sql"), "q\r\n");
}

// A file with a second name is written where it stands, so both names show what was saved.
TEST_F(Files, SaveAndSaveAsKeepASecondName) {
    WriteBytes(dir / "t.txt", "old\r\n");
    WriteBytes(dir / "page.htm", "old page");
    // Each hard link is a second name for the same file.
    fs::create_hard_link(dir / "t.txt", dir / "t-link.txt");
    fs::create_hard_link(dir / "page.htm", dir / "page-link.htm");
    form.fileDir->setText(Q(dir / "t.txt"));
    // Loads the path set in the field above.
    form.btnOpenClick();
    form.mFile.AppendLine("more");
    form.btnOKClick();
    // The link shows the saved bytes, so the file was written where it stands and not replaced by
    // a new one.
    EXPECT_EQ(ReadBytes(dir / "t-link.txt"), "old\r\nmore\r\n");
    ExpectMessage("保存成功！", "提示", Platform::Icon::Information);

    platform.messages.clear();
    platform.saveAnswers = {Q(dir / "page.htm")};
    form.N12Click();
    EXPECT_EQ(ReadBytes(dir / "page-link.htm"),
              "<html>\r\n<body>\r\nold<br>\r\nmore<br>\r\n</body>\r\n</html>\r\n");
    // Still two names: save as also wrote into the existing page rather than making a new file
    // under that name.
    EXPECT_EQ(fs::hard_link_count(dir / "page.htm"), 2u);
    ExpectMessage("另存为成功！", "提示", Platform::Icon::Information);
}

TEST_F(Files, FailedSavesReportAndShowNoSuccess) {
    WriteBytes(dir / "keep.txt", "old");
    form.mFile.SetWholeText("new");
    form.fileDir->setText(Q(dir));
    form.btnOK->click();
    // A folder as the path gives this report and no success message.
    ExpectErrorReport("Cannot create file \"" + Q(dir) + "\". Is a directory.");

    platform.messages.clear();
    // Two paths joined by CRLF, as a drop of two files leaves the field, make no file name;
    // "keep.txt" is left alone.
    form.fileDir->setText(Q(dir / "keep.txt") + "\r\n" + Q(dir / "other.txt")); // two dropped
    form.btnOK->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith("Cannot create file \""));
    EXPECT_EQ(ReadBytes(dir / "keep.txt"), "old");

    platform.messages.clear();
    platform.saveAnswers = {Q(dir / "no" / "page.htm")};
    RunHandler([&] { form.N12Click(); });
    ExpectErrorReport("Cannot create file \"" + Q(dir / "no" / "page.htm") +
                      "\". No such file or directory.");
    // A failed page save leaves nothing in "tmp" and the document as it was.
    EXPECT_TRUE(Entries(dir / "tmp").empty());
    EXPECT_EQ(form.mFile.WholeText(), "new");
}

// A document that holds less than its file: saving over that file asks first, and a No writes
// nothing. Once saved, the file holds the whole document and nothing more is asked.
TEST_F(Files, SavingOverAFileTheDocumentLacksPartOfAsksFirst) {
    using namespace std::string_literals;
    // The "s" literal keeps the NUL; the load drops "\0b", the 2 bytes the question counts.
    const std::string bytes = "a\0b\r\nc\r\n"s;
    WriteBytes(dir / "t.txt", bytes);
    form.WMDropFiles({(dir / "t.txt").string()});
    const QString question = "文件“" + Q(dir / "t.txt") +
                             "”打开时有 2 字节因 NUL 字符未读入，保存将使文件丢失这些内容。\r\n"
                             "仍要保存吗？";
    // No answer is queued, and the save writes nothing: the No the comment above describes.
    form.btnOKClick();
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].text, question);
    EXPECT_EQ(platform.questions[0].title, "注意");
    EXPECT_EQ(platform.questions[0].owner, &form);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), bytes);
    EXPECT_TRUE(platform.messages.empty());

    // The first answer is the loaded file itself, the second another one.
    platform.saveAnswers = {Q(dir / "t.txt"), Q(dir / "other.txt")};
    form.N12Click(); // save as over the same file asks too
    EXPECT_EQ(platform.questions.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), bytes);
    form.N12Click(); // another file does not
    EXPECT_EQ(platform.questions.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "other.txt"), "a\r\nc\r\n");

    platform.askAnswers = {true};
    platform.messages.clear();
    form.btnOKClick();
    // With a yes, the file becomes the document as loaded, without "\0b".
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "a\r\nc\r\n");
    ExpectMessage("保存成功！", "提示", Platform::Icon::Information);
    form.btnOKClick();
    // Three questions: the third save after the yes, at 825, asks nothing more.
    EXPECT_EQ(platform.questions.size(), 3u);
}

// Another program changed the file since it was loaded or last saved: its size, its time, or
// the file itself. Saving asks before it overwrites that.
TEST_F(Files, SavingOverAFileChangedSinceItWasLoadedAsksFirst) {
    const std::function<void(const fs::path&)> changes[] = {
        [](const fs::path& file) { WriteBytes(file, "longer, by another program\r\n"); },
        [](const fs::path& file) {
            // The access time is left alone and only the modification time is set to a second
            // count of 1,000,000,000, so the size stays the same.
            const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        },
        [&](const fs::path& file) {
            // Same content and size, but the renamed file takes the place of the one that was
            // loaded.
            WriteBytes(dir / "replacement", "old\r\n");
            fs::rename(dir / "replacement", file);
        },
    };
    for (const auto& change : changes) {
        WriteBytes(dir / "t.txt", "old\r\n");
        form.WMDropFiles({(dir / "t.txt").string()});
        form.mFile.AppendLine("mine");
        // Saved once without a question, so the change below is the only one since the last save.
        form.btnOKClick(); // saved: the file is the document's again
        EXPECT_TRUE(platform.questions.empty());
        change(dir / "t.txt");
        const std::string changed = ReadBytes(dir / "t.txt");
        form.btnOKClick();
        ASSERT_EQ(platform.questions.size(), 1u);
        EXPECT_EQ(platform.questions[0].text,
                  "文件“" + Q(dir / "t.txt") +
                      "”在打开或上次保存后已被其他程序改动（大小、修改时间或文件本身已不同），"
                      "保存将覆盖这些改动。\r\n仍要保存吗？");
        // Without a yes the other program's change stays.
        EXPECT_EQ(ReadBytes(dir / "t.txt"), changed);
        platform.askAnswers = {true};
        form.btnOKClick();
        EXPECT_EQ(ReadBytes(dir / "t.txt"), "old\r\nmine\r\n");
        // Cleared so the next kind of change starts with no question or message.
        platform.questions.clear();
        platform.messages.clear();
    }
}

// Esc on a long load: the document, its file and both path fields stay as they were.
TEST_F(Files, ACancelledLoadKeepsTheDocumentBeforeIt) {
    WriteBytes(dir / "first.txt", "first\r\n");
    // Big enough for the load to show progress more than once.
    WriteBytes(dir / "big.txt", std::string(3'000'000, 'b'));
    form.WMDropFiles({(dir / "first.txt").string()});
    form.mFile.AppendLine("edited");
    // Esc at the second progress step, which is also the last the load reaches.
    platform.cancelProgressAt = 2;
    form.WMDropFiles({(dir / "big.txt").string()});
    EXPECT_EQ(platform.progressSteps, 2);
    EXPECT_EQ(platform.progressTexts,
              QStringList({"正在读取文件……按 Esc 键可取消", "正在读取文件……按 Esc 键可取消"}));
    EXPECT_EQ(form.mFile.WholeText(), "first\r\nedited\r\n");
    EXPECT_EQ(form.fileDir->text(), Q(dir / "first.txt"));
    EXPECT_EQ(form.fileName->text(), "first");
    // The save goes to "first.txt" without a question: the cancelled load left that file's record
    // as it was.
    form.btnOKClick();
    EXPECT_TRUE(platform.questions.empty());
    EXPECT_EQ(ReadBytes(dir / "first.txt"), "first\r\nedited\r\n");
}

// The window answers during a long load, but no other load or save starts in the middle of it.
TEST_F(Files, NothingIsLoadedOrSavedDuringALoad) {
    WriteBytes(dir / "big.txt", std::string(3'000'000, 'b'));
    WriteBytes(dir / "other.txt", "other\r\n");
    form.fileDir->setText(Q(dir / "other.txt"));
    platform.saveAnswers = {Q(dir / "saved.txt")};
    // At every progress step, a save, a save as and another load are tried; none of them starts.
    platform.onProgress = [&] {
        form.btnOKClick();
        form.N12Click();
        form.WMDropFiles({(dir / "other.txt").string()});
    };
    form.WMDropFiles({(dir / "big.txt").string()});
    // Three steps for 3,000,000 bytes when nothing cancels.
    EXPECT_EQ(platform.progressSteps, 3);
    // The 3,000,000 bytes plus the CRLF the load adds after the last line.
    EXPECT_EQ(form.mFile.TextLength(), 3'000'002);
    EXPECT_EQ(form.fileDir->text(), Q(dir / "big.txt"));
    EXPECT_TRUE(platform.saveDialogs.empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(ReadBytes(dir / "other.txt"), "other\r\n");
}

} // namespace
