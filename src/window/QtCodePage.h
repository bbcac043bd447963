#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "CodePage.h"

// Controls hold QString; commands work on bytes of a code page: the document's for text that
// goes into it or comes from it, GBK for the commands' own inputs. These are the two crossings.
inline std::string ToCodePageBytes(CodePage cp, const QString& text) {
    return codepage::FromUtf16(
        cp, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

inline QString FromCodePageBytes(CodePage cp, std::string_view bytes) {
    const std::u16string units = codepage::ToUtf16(cp, bytes);
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}
