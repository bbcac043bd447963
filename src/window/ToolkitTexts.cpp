/*
 * Gives the toolkit its texts in Chinese: each lookup asks the loaded Qt translation first and
 * falls back to a small table for file-dialog texts that translation lacks.
 */
#include "ToolkitTexts.h"

#include <QLibraryInfo>

#include <cstring>

namespace {

// The file type column of the file dialogs.
struct Missing {
    const char* context;
    const char* sourceText;
    const char* chinese;
};
constexpr Missing kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
    {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
};

} // namespace

ToolkitTexts::ToolkitTexts(QObject* parent) : QTranslator(parent) {
    // Without Qt's translation the window still works, with the toolkit's English texts.
    (void)qtTexts_.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString ToolkitTexts::translate(const char* context, const char* sourceText,
                                const char* disambiguation, int n) const {
    // An empty result means Qt's translation has no entry for this text, which is also what every
    // lookup gives when it failed to load.
    const QString translated = qtTexts_.translate(context, sourceText, disambiguation, n);
    if (!translated.isEmpty())
        return translated;
    // The table matches context and source text exactly; disambiguation and n play no part in it.
    for (const Missing& missing : kMissing)
        if (std::strcmp(context, missing.context) == 0 &&
            std::strcmp(sourceText, missing.sourceText) == 0)
            return QString::fromUtf8(missing.chinese);
    // An empty string lets the toolkit keep its English source text.
    return {};
}
