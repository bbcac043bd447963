#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "CodePage.h"

std::optional<std::string> QtClipboard::Text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    const QString shared = data->text();
    if (shared == lastShared_)
        return lastBytes_;
    QString crlf = shared;
    crlf.replace("\r\n", "\n").replace('\n', "\r\n");
    return codepage::FromUtf16(crlf.toStdU16String());
}

void QtClipboard::SetText(std::string_view text) {
    QString shared = QString::fromStdU16String(codepage::ToUtf16(text));
    shared.replace("\r\n", "\n");
    QGuiApplication::clipboard()->setText(shared);
    lastBytes_ = text;
    lastShared_ = shared;
}
