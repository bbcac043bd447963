#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "CodePage.h"

// Controls hold QString; commands work on bytes of a code page: the document's for text that
// goes into it or comes from it, GBK for the commands' own inputs. These are the crossings.

inline std::u16string_view Utf16Units(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// For the commands' own inputs: a character the code page cannot hold becomes "?".
inline std::string ToCodePageBytes(CodePage cp, const QString& text) {
    return codepage::FromUtf16(cp, Utf16Units(text));
}

// The gate for text the user puts into a document of code page cp: its bytes, or nothing once
// the error report has named the first character that cp cannot hold. Never a silent "?".
std::optional<std::string> DocumentBytes(CodePage cp, const QString& text);

inline QString FromCodePageBytes(CodePage cp, std::string_view bytes) {
    const std::u16string units = codepage::ToUtf16(cp, bytes);
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}
