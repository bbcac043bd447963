#include "QtCodePage.h"

#include "Platform.h"

namespace {

// A lone surrogate is no character to show: the box shows the replacement character for it.
// The error report ends the sentence with its own full stop.
QString NotHeldMessage(CodePage cp, char32_t c) {
    const QString shown =
        codepage::IsSurrogate(c) ? QString(QChar::ReplacementCharacter) : QString::fromUcs4(&c, 1);
    const QString codePoint =
        QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, '0');
    const std::string_view name = codepage::Name(cp);
    return QString("文件的编码（%1）不能保存字符“%2”（U+%3），未做任何修改")
        .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), shown, codePoint);
}

} // namespace

std::optional<std::string> DocumentBytes(CodePage cp, const QString& text) {
    const std::u16string_view units = Utf16Units(text);
    if (const std::optional<char32_t> notHeld = codepage::FirstCharNotHeld(cp, units)) {
        ShowErrorReport(NotHeldMessage(cp, *notHeld));
        return std::nullopt;
    }
    return codepage::FromUtf16(cp, units);
}
