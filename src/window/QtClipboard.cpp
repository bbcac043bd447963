#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "CodePage.h"

std::string QtClipboard::Text() const {
    const QString shared = QGuiApplication::clipboard()->text();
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
