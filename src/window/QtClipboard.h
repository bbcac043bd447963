#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "EditorModel.h"

// The system clipboard for an editor. Other programs on this platform end lines with LF, the
// editor with CR LF: copying hands LF out, pasting turns a lone LF into CR LF. Text this
// clipboard put there itself comes back byte for byte into an editor of the same code page, even
// bytes the code page cannot decode; another program's text goes through the document's gate
// (DocumentBytes), which refuses a character the code page cannot hold.
class QtClipboard : public Clipboard {
public:
    std::optional<std::string> Text(CodePage cp) const override;
    void SetText(std::string_view text, CodePage cp) override;

private:
    std::string lastBytes_;
    CodePage lastCodePage_ = CodePage::Gbk;
    QString lastShared_;
};
