#pragma once

#include <QTranslator>

// The toolkit's own dialogs and buttons in Chinese, like the rest of the window: Qt's Chinese
// translation, and the few texts of its file dialogs that translation lacks.
class ToolkitTexts : public QTranslator {
public:
    explicit ToolkitTexts(QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QTranslator qtTexts_;
};
