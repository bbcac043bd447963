/*
 * Moves text between an editor's code-page bytes and the system clipboard; SetText remembers what
 * it handed out, so a later Text call can return those exact bytes instead of converting them
 * back.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "CodePage.h"
#include "QtCodePage.h"

std::optional<std::string> QtClipboard::Text(CodePage cp) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    const QString shared = data->text();
    // The stored bytes come back only while the clipboard still holds the same text and the code
    // page matches, so undecodable bytes survive.
    if (shared == lastShared_ && cp == lastCodePage_)
        return lastBytes_;
    QString crlf = shared;
    // Collapsing CR LF first keeps an existing CR LF from becoming CR CR LF.
    crlf.replace("\r\n", "\n").replace('\n', "\r\n");
    return DocumentBytes(cp, crlf);
}

void QtClipboard::SetText(std::string_view text, CodePage cp) {
    QString shared = QString::fromStdU16String(codepage::ToUtf16(cp, text));
    shared.replace("\r\n", "\n");
    QGuiApplication::clipboard()->setText(shared);
    lastBytes_ = text;
    lastCodePage_ = cp;
    lastShared_ = shared;
}
