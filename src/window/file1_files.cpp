// Loading and saving documents.
#include "file1.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>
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

std::filesystem::path PathOf(const QString& path) {
    return PathBytes(path);
}

QString TrimmedPath(const QString& path) {
    return FromPathBytes(text::Trim(PathBytes(path)));
}

// What the file-name field shows for a path: its name without extension.
QString ShownName(const QString& path) {
    return FromPathBytes(filenames::WithoutExtension(filenames::NamePart(PathBytes(path))));
}

// The editor's text a piece at a time, so that saving needs no copy of the whole text.
textfile::ByteSource TextOf(const EditorModel& editor) {
    constexpr Offset kPiece = 1 << 20;
    return [&editor, at = Offset(0), piece = std::string()]() mutable -> std::string_view {
        const Offset end = std::min(at + kPiece, editor.TextLength());
        piece = editor.TextRange(at, end);
        at = end;
        return piece;
    };
}

// What a text or SQL file gets: a UTF-8 document's byte-order mark, then the text.
textfile::ByteSource FileBytesOf(const EditorModel& editor) {
    return [mark = editor.HasByteOrderMark(), text = TextOf(editor)]() mutable {
        return std::exchange(mark, false) ? codepage::kUtf8ByteOrderMark : text();
    };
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
    const QString path = TrimmedPath(*chosen);
    if (path.isEmpty())
        return;
    if (!Timer1->isActive())
        Timer1->start();
    fileDir->setText(path);
    fileName->setText(ShownName(path));
    btnOpenClick();
}

void TForm1::fileNameDblClick() {
    ButtonopentxtClick();
}

// Refused during an insertion run, like the open command: the run must not go on over a
// document replaced under it.
void TForm1::WMDropFiles(const QStringList& paths) {
    if (!bt_add->isEnabled())
        return;
    QString dropped;
    for (const QString& path : paths)
        dropped += "\r\n" + path;
    fileDir->setText(TrimmedPath(dropped));
    fileName->setText(ShownName(dropped));
    btnOpenClick();
}

void TForm1::btnOpenClick() {
    ComboBox1->clear();
    ClearField(ComboBox1->lineEdit());
    ComboBox2->setCurrentIndex(-1);
    ClearField(Edit1);
    mFile.ClearText();
    const EditTransaction edit(mFile);
    AppendFileLines(mFile, PathOf(fileDir->text()));
}

void TForm1::btnOKClick() {
    QString target = TrimmedPath(fileDir->text());
    if (mFile.IsBlank()) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    if (target.isEmpty()) {
        const std::optional<QString> chosen = AskSaveName(*this, {"*.txt", "*.sql"});
        if (!chosen)
            return;
        target = SaveDialog1.fileName = FromPathBytes(filenames::SavedName(PathBytes(*chosen)));
    }
    textfile::WriteFile(PathOf(target), FileBytesOf(mFile));
    CurrentPlatform().MessageBox(this, "保存成功！", "提示", Platform::Icon::Information);
}

void TForm1::N12Click() {
    if (mFile.IsBlank()) {
        Refuse("内容不能为空！", mFileView);
        return;
    }
    const std::optional<QString> chosen = AskSaveName(*this, {"*.txt", "*.sql", "*.htm"});
    if (!chosen)
        return;
    const std::string name = PathBytes(*chosen);
    SaveDialog1.fileName = FromPathBytes(filenames::SavedName(name));
    if (filenames::IsHtmlName(name)) {
        const textfile::ScratchFile source(TextOf(mFile));
        StrFunc->TextToHtml(source.Path(), filenames::ChangeExtension(name, ".htm"));
    } else {
        textfile::WriteFile(PathOf(SaveDialog1.fileName), FileBytesOf(mFile));
    }
    CurrentPlatform().MessageBox(this, "另存为成功！", "提示", Platform::Icon::Information);
}
