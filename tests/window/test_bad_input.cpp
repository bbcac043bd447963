// Every message the program can show, reached through its buttons, menu entries and handlers:
// exact text, title, icon and owner, and neither the document nor any file touched beyond what a
// success writes.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CodePage.h"
#include "FakePlatform.h"
#include "PositionComboBox.h"
#include "TestFiles.h"
#include "file1.h"

namespace {

namespace fs = std::filesystem;

// Goes through the path's narrow string, the form in which the dialogs' answers and the expected
// message texts hold it.
QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Everything under a folder: a file's bytes, or what kind of entry it is; links not followed.
using Disk = std::map<std::string, std::string>;

// symlink_status looks at a link itself, so the loop1/loop2 cycle is recorded as two "-> " entries
// and never followed. Keys are relative to root, so snapshots taken before and after an action
// compare entry by entry.
void Snapshot(const fs::path& root, const fs::path& folder, Disk& disk) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(root).string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_regular_file(status)) {
            disk[name] = ReadBytes(entry.path());
        } else if (fs::is_symlink(status)) {
            disk[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            disk[name] = "<folder>";
            Snapshot(root, entry.path(), disk);
        } else {
            // The fifo lands here, because it is not a regular file, so it is never opened or
            // read; opening a fifo for reading would wait for a writer.
            disk[name] = "<other>";
        }
    }
}

Disk Snapshot(const fs::path& folder) {
    Disk disk;
    Snapshot(folder, folder, disk);
    return disk;
}

// A resource limit lowered for one call, and put back after it.
void WithLimit(int resource, rlim_t limit, const std::function<void()>& call) {
    // An ASSERT here returns from WithLimit before the limit is touched or the call runs. Only the
    // soft limit is lowered and the hard limit stays, so the old soft limit can be set again
    // afterwards.
    rlimit old{};
    ASSERT_EQ(::getrlimit(resource, &old), 0);
    rlimit lowered = old;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(resource, &lowered), 0);
    call();
    ::setrlimit(resource, &old);
}

// The lowest descriptor number free now: with the limit there, no file can be opened.
rlim_t LowestFreeDescriptor() {
    // open returns the lowest free descriptor, and closing it frees that number again. Example:
    // with 0 to 9 in use, the probe gets 10, and a soft limit of 10 allows only descriptors 0 to
    // 9, which are all taken.
    const int probe = ::open("/dev/null", O_RDONLY);
    ::close(probe);
    return static_cast<rlim_t>(probe);
}

// One case: the document set before the action, the one message it must show, and what may change
// on the document and the disk.
struct BadInput {
    const char* what;
    std::string document; // code-page bytes, set before the case
    std::function<void(TForm1&)> act;
    QString text;
    QString title;
    Platform::Icon icon;
    bool owned; // owned by the main window; false: a box with no owner
    // The loading cases give "" because the loader empties the editor before it opens the file,
    // even when the open then fails.
    std::optional<std::string> documentAfter = {}; // nothing: unchanged
    // These entries are laid over the snapshot taken before the action. Empty means the scratch
    // folder must come out exactly as it went in.
    Disk written = {};                             // files a success writes, with their bytes
};

class BadInputs : public ::testing::Test {
protected:
    // Builds one target of each bad kind: a folder, a folder whose name ends in .htm, an existing
    // document, a two-link cycle and a fifo. If mkfifo fails, the ASSERT ends SetUp and the test
    // does not run.
    void SetUp() override {
        fs::create_directory(dir / "folder");
        fs::create_directory(dir / "web.htm");
        WriteBytes(dir / "doc.txt", "old\r\n");
        fs::create_symlink("loop2", dir / "loop1");
        fs::create_symlink("loop1", dir / "loop2");
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    }

    // Scripts exactly one answer, so the button's open dialog receives this path and a second
    // dialog would get a cancel.
    void Open(TForm1& form, const fs::path& path) {
        platform.openAnswers = {Q(path)};
        form.Buttonopentxt->click();
    }
    void Drop(TForm1& form, const fs::path& path) {
        RunHandler(
            [&] { form.WMDropFiles({path.string()}); }); // as the window's drop event runs it
    }
    void SaveTo(TForm1& form, const fs::path& path) {
        form.fileDir->setText(Q(path)); // as a load leaves it
        form.btnOK->click();
    }
    void SaveAs(TForm1& form, const fs::path& path) {
        // Scripts the save dialog's answer, then triggers the popup entry N12, which shows that
        // dialog.
        platform.saveAnswers = {Q(path)};
        Trigger(form, "N12");
    }
    static void Trigger(TForm1& form, const char* entry) {
        // The popup menu must hold an action with this object name, because findChild's result is
        // used without a check.
        form.PopupMenu1->findChild<QAction*>(entry)->trigger();
    }
    static void Add(TForm1& form, const char* content, const char* positions, const char* mode) {
        form.Timer1Timer(); // MaxCol of the document
        form.Edit1->setText(QString::fromUtf8(content));
        form.ComboBox1->setEditText(QString::fromUtf8(positions));
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(QString::fromUtf8(mode)));
        form.bt_add->click();
    }
    static void Replace(TForm1& form, const char* find, const char* replacement) {
        form.Edit2->setText(find);
        form.Edit3->setText(replacement);
        form.Button1->click();
    }
    // Example: for dir / "folder" with "Is a directory", the expected text is Cannot create file
    // "<dir>/folder". Is a directory.
    QString CannotCreate(const fs::path& path, const char* reason) const {
        return "Cannot create file \"" + Q(path) + "\". " + reason + ".";
    }

    // Members are built in declaration order. The platform is installed before any form exists,
    // and dir reads scratch's path only after scratch exists. They are destroyed in reverse, so
    // the folder is removed and TMPDIR is restored before the platform is uninstalled.
    FakePlatform platform;
    ScratchFolder scratch{"window_bad_input"};
    const fs::path dir = scratch.Path();
};

TEST_F(BadInputs, EveryMessageAsShownAndNothingElseTouched) {
    using Icon = Platform::Icon;
    const QString appTitle = ApplicationTitle(); // the error report's and MultMax's title
    const std::string loaded = "a\r\nabc\r\n";
    const BadInput cases[] = {
        // The insertion command.
        {"blank content", loaded, [](TForm1& f) { Add(f, " \t", "1", ""); },
         "新增加的内容不能为空！", "注意", Icon::Warning, true},
        {"no place", loaded, [](TForm1& f) { Add(f, "x", " ", ""); }, "新增加内容的位置不能为空！",
         "注意", Icon::Warning, true},
        {"position above MaxCol", loaded, [](TForm1& f) { Add(f, "x", "3, 5,99", ""); },
         "注意：所新增内容位置 5大于最大列数！", "警告", Icon::Warning, true},
        {"not a whole number", loaded, [](TForm1& f) { Add(f, "x", "1 ,3", ""); },
         "'1 ' is not a valid integer value.", appTitle, Icon::Stop, true},
        {"fill in front overflows", "abc\r\na\r\n", [](TForm1& f) { Add(f, "00", "", "前补"); },
         "注意：合并前补内容现已超出最大列,不予执行,请检查后重新输入！", "注意", Icon::Warning,
         true},
        {"fill behind overflows", "abc\r\na\r\n", [](TForm1& f) { Add(f, "00", "", "后补"); },
         "注意：合并后补内容现已超出最大列,不予执行,请检查后重新输入！", "注意", Icon::Warning,
         true},
        // Replace all.
        {"blank find text", loaded, [](TForm1& f) { Replace(f, "  ", "b"); }, "查找内容不能为空！",
         "注意", Icon::Warning, true},
        {"blank replacement", loaded, [](TForm1& f) { Replace(f, "a", "\t"); },
         "替换内容不能为空！", "注意", Icon::Warning, true},
        {"replace in an empty document", "", [](TForm1& f) { Replace(f, "a", "b"); },
         "内容不能为空！", "注意", Icon::Warning, true},
        // Saving a blank document.
        {"save blank", " \r\n\t", [&](TForm1& f) { SaveTo(f, dir / "doc.txt"); }, "内容不能为空！",
         "注意", Icon::Warning, true},
        {"save as blank", " \r\n\t", [&](TForm1& f) { SaveAs(f, dir / "out.txt"); },
         "内容不能为空！", "注意", Icon::Warning, true},
        // Loading: the loader empties the editor before it opens the file.
        {"file not found", loaded, [&](TForm1& f) { Open(f, dir / "none.txt"); }, "File not found.",
         appTitle, Icon::Stop, true, ""},
        {"folder on the path missing", loaded,
         [&](TForm1& f) { Open(f, dir / "missing" / "none.txt"); }, "Invalid filename.", appTitle,
         Icon::Stop, true, ""},
        {"path through a file", loaded, [&](TForm1& f) { Open(f, dir / "doc.txt" / "x.txt"); },
         "Invalid filename.", appTitle, Icon::Stop, true, ""},
        {"folder dropped", loaded, [&](TForm1& f) { Drop(f, dir / "folder"); },
         "File access denied.", appTitle, Icon::Stop, true, ""},
        {"pipe dropped", loaded, [&](TForm1& f) { Drop(f, dir / "pipe"); }, "File access denied.",
         appTitle, Icon::Stop, true, ""},
        {"too many open files", loaded,
         [&](TForm1& f) {
             // LowestFreeDescriptor runs before the limit is lowered, so inside the call the open
             // made by the button finds no free descriptor.
             WithLimit(RLIMIT_NOFILE, LowestFreeDescriptor(), [&] { Open(f, dir / "doc.txt"); });
         },
         "Too many open files.", appTitle, Icon::Stop, true, ""},
        {"any other failure", loaded, [&](TForm1& f) { Open(f, dir / "loop1"); },
         QString("I/O error %1.").arg(ELOOP), appTitle, Icon::Stop, true, ""},
        // Saving.
        {"save into a missing folder", loaded,
         [&](TForm1& f) { SaveTo(f, dir / "缺少" / "x.txt"); },
         CannotCreate(dir / "缺少" / "x.txt", "No such file or directory"), appTitle, Icon::Stop,
         true},
        {"save over a folder", loaded, [&](TForm1& f) { SaveTo(f, dir / "folder"); },
         CannotCreate(dir / "folder", "Is a directory"), appTitle, Icon::Stop, true},
        {"save as into a missing folder", loaded,
         [&](TForm1& f) { SaveAs(f, dir / "missing" / "x.sql"); },
         CannotCreate(dir / "missing" / "x.sql", "No such file or directory"), appTitle, Icon::Stop,
         true},
        {"save as HTML over a folder", loaded, [&](TForm1& f) { SaveAs(f, dir / "web.HTM"); },
         CannotCreate(dir / "web.htm", "Is a directory"), appTitle, Icon::Stop, true},
        {"file size limit", loaded,
         [&](TForm1& f) {
             // With SIGXFSZ ignored, a write past the 3-byte limit fails with an error instead of
             // ending the test process. The 8-byte document is above that limit. The old handler
             // is put back afterwards.
             const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             WithLimit(RLIMIT_FSIZE, 3, [&] { SaveTo(f, dir / "doc.txt"); });
             std::signal(SIGXFSZ, oldHandler);
         },
         "Stream write error.", appTitle, Icon::Stop, true},
        // Reports and successes.
        {"statistics", codepage::FromUtf8(CodePage::Gbk, "abc 中文\r\n"),
         [](TForm1& f) { Trigger(f, "N20"); },
         "\r\n1.非汉字字符个数：3\r\n2.汉字字符个数：4\r\n3.汉字个数：2", "提示", Icon::Information,
         false},
        {"saved",
         loaded,
         [&](TForm1& f) { SaveTo(f, dir / "doc.txt"); },
         "保存成功！",
         "提示",
         Icon::Information,
         true,
         {},
         {{"doc.txt", loaded}}},
        {"saved as HTML",
         loaded,
         [&](TForm1& f) { SaveAs(f, dir / "page.HTM"); },
         "另存为成功！",
         "提示",
         Icon::Information,
         true,
         {},
         {{"page.htm", "<html>\r\n<body>\r\na<br>\r\nabc<br>\r\n</body>\r\n</html>\r\n"}}},
        {"maximum of nothing", loaded, [](TForm1& f) { f.MultMax({}); },
         "MultMax:不能计算给定参数的最大值！", appTitle, Icon::None, true},
    };
    // Each case gets a fresh form, its document set directly through mFile, and a snapshot taken
    // before the action. Only messages are cleared, so the check below counts just what this case
    // showed.
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        const auto form = std::make_unique<TForm1>();
        form->mFile.SetWholeText(c.document);
        Disk disk = Snapshot(dir);
        platform.messages.clear();

        c.act(*form);

        // This ASSERT ends the whole test, so any case that shows no message or several messages
        // stops the cases after it.
        ASSERT_EQ(platform.messages.size(), 1u);
        const FakePlatform::Message& shown = platform.messages[0];
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.icon, c.icon);
        // owned false expects a box with no owner, as in the statistics report.
        EXPECT_EQ(shown.owner, c.owned ? form.get() : nullptr);
        EXPECT_EQ(form->mFile.WholeText(), c.documentAfter.value_or(c.document));
        // Both buttons must be enabled after every case, whether the action failed or succeeded.
        EXPECT_TRUE(form->bt_add->isEnabled());
        EXPECT_TRUE(form->btnOK->isEnabled());
        // After the written files are laid over the before snapshot, the after snapshot must match
        // it exactly. For "saved as HTML", page.htm is added under its lower-case name. Anything
        // else, including a leftover intermediate in the tmp folder that TMPDIR points at, makes
        // the comparison fail.
        for (const auto& [name, bytes] : c.written)
            disk[name] = bytes;
        EXPECT_EQ(Snapshot(dir), disk);
    }
}

} // namespace
