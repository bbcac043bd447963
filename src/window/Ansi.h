#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "CodePage.h"

// Controls hold QString; commands work on code-page bytes. These are the two crossings.
inline std::string AnsiText(const QString& text) {
    return codepage::FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

inline QString FromAnsi(std::string_view bytes) {
    const std::u16string units = codepage::ToUtf16(bytes);
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}
