// Loading and saving documents.
#include "file1.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "CodePage.h"
#include "EditorView.h"
#include "Fields.h"
#include "FileNames.h"
#include "LineAppender.h"
#include "PositionComboBox.h"
#include "StringFunctions.h"
#include "TextFile.h"
#include "TextRules.h"

namespace {

// Paths stay in the platform's own encoding, so a name the code page cannot show still opens.
std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromPathBytes(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// How the path fields show a path: readable even where its bytes are GBK.
QString ShownPath(std::string_view bytes) {
    return QString::fromStdString(filenames::ReadablePath(bytes));
}

// What the file-name field shows for a path: its name without extension.
QString ShownName(std::string_view path) {
    return ShownPath(filenames::WithoutExtension(filenames::NamePart(path)));
}

// The entry of folder whose name Qt reads as name.
std::optional<std::string> EntryReadAs(const std::string& folder, const QString& name) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string entryName = entry->path().filename().string();
        if (FromPathBytes(entryName) == name)
            return entryName;
    }
    return std::nullopt;
}

// Qt reads a name that is not UTF-8 with U+FFFD in place of its bytes, so the path a dialog gives
// names no file then; each such part is the entry of its folder that Qt reads the same.
std::string ChosenPathBytes(const QString& chosen) {
    std::string bytes;
    const QStringList parts = chosen.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            bytes += '/';
        const std::string folder = bytes.empty() ? "." : bytes;
        const bool lossy = parts[i].contains(QChar::ReplacementCharacter);
        bytes +=
            (lossy ? EntryReadAs(folder, parts[i]) : std::nullopt).value_or(PathBytes(parts[i]));
    }
    return bytes;
}

// The editor's text a piece at a time, so that saving needs no copy of the whole text. Pieces
// end between characters.
textfile::ByteSource TextOf(const EditorModel& editor) {
    constexpr Offset kPiece = 1 << 20;
    return [&editor, at = Offset(0), piece = std::string()]() mutable -> std::string_view {
        const Offset end = at + kPiece < editor.TextLength() ? editor.CharStartAt(at + kPiece)
                                                             : editor.TextLength();
        piece = editor.TextRange(at, end);
        at = end;
        return piece;
    };
}

// What a text or SQL file gets: the document's byte-order mark if it had one, then the text;
// a UTF-16 document's text in UTF-16 again.
textfile::ByteSource FileBytesOf(const EditorModel& editor) {
    std::string_view mark;
    if (editor.HasByteOrderMark())
        mark = codepage::ByteOrderMark(editor.DocumentCodePage());
    const CodePage cp = editor.DocumentCodePage();
    const bool utf16 = cp == CodePage::Utf16Le || cp == CodePage::Utf16Be;
    const codepage::Utf16FileWriter writer(cp == CodePage::Utf16Be);
    return [mark, text = TextOf(editor), utf16, units = writer]() mutable -> std::string_view {
        if (!mark.empty())
            return std::exchange(mark, {});
        if (!utf16)
            return text();
        return units.Convert(text());
    };
}

// The document as it stands, put back when the user cancels a load.
class DocumentCopy {
public:
    explicit DocumentCopy(const EditorModel& editor)
        : text_(editor.WholeText()), codePage_(editor.DocumentCodePage()),
          byteOrderMark_(editor.HasByteOrderMark()) {}
    void PutBack(EditorModel& editor) const {
        editor.SetWholeText(text_);
        editor.SetDocumentCodePage(codePage_, byteOrderMark_);
    }

private:
    std::string text_;
    CodePage codePage_;
    bool byteOrderMark_;
};

textfile::LoadProgress ProgressOf(Platform::Progress* progress) {
    if (!progress)
        return {};
    return [progress](std::uint64_t done, std::uint64_t total) {
        return progress->Advance(done, total);
    };
}

// What saving over the document's file would take from it, or "" when nothing.
QString LostPart(const textfile::LoadReport& loaded) {
    QStringList parts;
    if (loaded.readFailed) {
        const std::uint64_t size = std::max(loaded.stamp->size, loaded.bytesRead);
        parts << QString("读到第 %1 字节时出错，其后的 %2 字节未读入")
                     .arg(loaded.bytesRead)
                     .arg(size - loaded.bytesRead);
    }
    if (loaded.droppedBytes > 0)
        parts << QString("有 %1 字节因 NUL 字符未读入").arg(loaded.droppedBytes);
    return parts.join("，");
}

bool AskLoss(QWidget* owner, const QString& target, const textfile::LoadReport& loaded) {
    return CurrentPlatform().Ask(owner,
                                 "文件“" + target + "”打开时" + LostPart(loaded) +
                                     "，保存将使文件丢失这些内容。\r\n仍要保存吗？",
                                 "注意");
}

bool AskChanged(QWidget* owner, const QString& target) {
    return CurrentPlatform().Ask(owner,
                                 "文件“" + target +
                                     "”在打开或上次保存后已被其他程序改动（大小、修改时间或文件"
                                     "本身已不同），保存将覆盖这些改动。\r\n仍要保存吗？",
                                 "注意");
}

// The shared save dialog: its file name carries over; the rest is set afresh for each use.
std::optional<QString> AskSaveName(TForm1& form, const QStringList& filters) {
    form.SaveDialog1.filters = filters;
    form.SaveDialog1.defaultSuffix = "txt";
    return CurrentPlatform().SaveFile(&form, form.SaveDialog1);
}

} // namespace

void TForm1::ButtonopentxtClick() {
    if (!bt_add->isEnabled())
        return;
    const Platform::OpenDialog dialog{{"文本文件(*.txt)", "SQL文件(*.sql)", "全部文件(*.*)"},
                                      "*.txt"};
    const std::optional<QString> chosen = CurrentPlatform().OpenFile(this, dialog);
    if (!chosen)
        return;
    const std::string path = text::Trim(ChosenPathBytes(*chosen));
    if (path.empty())
        return;
    if (!Timer1->isActive())
        Timer1->start();
    OpenPath(path, path);
}

void TForm1::fileNameDblClick() {
    ButtonopentxtClick();
}

// Refused during an insertion run, like the open command: the run must not go on over a
// document replaced under it.
void TForm1::WMDropFiles(const std::vector<std::string>& paths) {
    if (!bt_add->isEnabled())
        return;
    std::string dropped;
    for (const std::string& path : paths)
        dropped += "\r\n" + path;
    OpenPath(text::Trim(dropped), dropped);
}

// The loader reads the path the field holds; named is the path fileName takes the name of. A
// load the user cancels leaves both fields, like the document, as they were, so that saving never
// writes the old document over the new file.
void TForm1::OpenPath(const std::string& path, const std::string& named) {
    if (loading_)
        return;
    const QString previousDir = fileDir->text();
    const QString previousName = fileName->text();
    std::string previousBytes = std::exchange(fileDirBytes_, path);
    fileDir->setText(ShownPath(path));
    fileName->setText(ShownName(named));
    if (!LoadFileDir()) {
        fileDirBytes_ = std::move(previousBytes);
        fileDir->setText(previousDir);
        fileName->setText(previousName);
    }
}

// The bytes of the path fileDir shows.
std::string TForm1::FileDirPath() const {
    const QString shown = fileDir->text();
    return shown == ShownPath(fileDirBytes_) ? fileDirBytes_ : PathBytes(shown);
}

void TForm1::btnOpenClick() {
    LoadFileDir();
}

// False when the user cancelled the load: the document before it is back.
bool TForm1::LoadFileDir() {
    ComboBox1->clear();
    ClearField(ComboBox1->lineEdit());
    ComboBox2->setCurrentIndex(-1);
    ClearField(Edit1);
    const QScopedValueRollback<bool> loading(loading_, true);
    const DocumentCopy previous(mFile);
    mFile.ClearText();
    const EditTransaction edit(mFile);
    const std::unique_ptr<Platform::Progress> progress =
        CurrentPlatform().StartProgress(this, "正在读取文件……按 Esc 键可取消");
    textfile::LoadReport loaded;
    try {
        if (!AppendFileLines(mFile, FileDirPath(), &loaded, ProgressOf(progress.get()))) {
            previous.PutBack(mFile);
            return false;
        }
    } catch (...) {
        documentFile_ = loaded;
        throw;
    }
    documentFile_ = loaded;
    return true;
}

// Asks before a save over the document's file would lose what the document lacks of it, or
// changes made to it since it was loaded or saved. documentsPath: target is the path it was
// loaded from.
bool TForm1::MayOverwrite(const std::string& target, bool documentsPath) {
    const std::optional<textfile::FileStamp>& was = documentFile_.stamp;
    const std::optional<textfile::FileStamp> now = textfile::StampOf(target);
    if (!was || !now || !(documentsPath || now->SameFile(*was)))
        return true;
    if (now->SameFile(*was) && !documentFile_.Complete() &&
        !AskLoss(this, ShownPath(target), documentFile_))
        return false;
    return *now == *was || AskChanged(this, ShownPath(target));
}

// The file now holds the whole document.
void TForm1::NoteSaved(const std::string& target) {
    documentFile_ = {textfile::StampOf(target)};
}

void TForm1::btnOKClick() {
    if (loading_)
        return;
    std::string target = text::Trim(FileDirPath());
    if (mFile.IsBlank()) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    const bool documentsPath = !target.empty();
    if (!documentsPath) {
        const std::optional<QString> chosen = AskSaveName(*this, {"*.txt", "*.sql"});
        if (!chosen)
            return;
        target = filenames::SavedName(ChosenPathBytes(*chosen));
        SaveDialog1.fileName = FromPathBytes(target);
    }
    if (!MayOverwrite(target, documentsPath))
        return;
    textfile::WriteFile(target, FileBytesOf(mFile));
    if (documentsPath)
        NoteSaved(target);
    CurrentPlatform().MessageBox(this, "保存成功！", "提示", Platform::Icon::Information);
}

void TForm1::N12Click() {
    if (loading_)
        return;
    if (mFile.IsBlank()) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    const std::optional<QString> chosen = AskSaveName(*this, {"*.txt", "*.sql", "*.htm"});
    if (!chosen)
        return;
    const std::string name = ChosenPathBytes(*chosen);
    const std::string target = filenames::SavedName(name);
    SaveDialog1.fileName = FromPathBytes(target);
    if (filenames::IsHtmlName(name)) {
        const std::string page = filenames::ChangeExtension(name, ".htm");
        if (!MayOverwrite(page, false))
            return;
        const textfile::ScratchFile source(TextOf(mFile));
        StrFunc->TextToHtml(source.Path(), page, mFile.DocumentCodePage());
    } else {
        const std::optional<textfile::FileStamp> now = textfile::StampOf(target);
        const bool documentsFile =
            now && documentFile_.stamp && now->SameFile(*documentFile_.stamp);
        if (!MayOverwrite(target, false))
            return;
        textfile::WriteFile(target, FileBytesOf(mFile));
        if (documentsFile)
            NoteSaved(target);
    }
    CurrentPlatform().MessageBox(this, "另存为成功！", "提示", Platform::Icon::Information);
}
