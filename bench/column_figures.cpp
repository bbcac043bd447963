// Figures of the insertion command and the metrics refresh, each through the real handler of a
// shown main window, from the click to the command's normal end.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "Bench.h"
#include "Platform.h"
#include "PositionComboBox.h"
#include "StringFunctions.h"
#include "file1.h"

namespace {

// Shows nothing and waits for nothing, so no box stops a run; turns the event loop as the
// real platform does.
class SilentPlatform : public Platform {
  public:
    void MessageBox(QWidget*, const QString&, const QString&, Icon) override {}
    std::optional<QString> OpenFile(QWidget*, const OpenDialog&) override { return {}; }
    std::optional<QString> SaveFile(QWidget*, const SaveDialog&) override { return {}; }
    std::optional<FontChoice> ChooseFont(QWidget*, const FontChoice&) override { return {}; }
    void OpenUrl(const QString&) override {}
    void Sleep(int) override {}
    void EndProcess(int) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// A shown main window holding the file, with the platform and the text functions it needs.
class LoadedWindow {
  public:
    explicit LoadedWindow(const std::string& file) {
        SetPlatform(&platform_);
        StrFunc = &functions_;
        form_ = std::make_unique<TForm1>();
        form_->show();
        for (const std::string& line : ReadLines(file))
            form_->mFile.AppendLine(line);
        QCoreApplication::processEvents();
    }
    ~LoadedWindow() {
        form_.reset();
        StrFunc = nullptr;
        SetPlatform(nullptr);
    }
    LoadedWindow(const LoadedWindow&) = delete;
    LoadedWindow& operator=(const LoadedWindow&) = delete;

    TForm1& form() { return *form_; }

    // Seconds from the click on bt_add to the command's end.
    double Add(const char* content, const char* positions, const char* mode) {
        form_->Timer1Timer(); // MaxCol of the loaded file
        form_->Edit1->setText(content);
        form_->ComboBox1->setEditText(positions);
        form_->ComboBox2->setCurrentIndex(form_->ComboBox2->findText(mode));
        return Seconds([&] { form_->bt_add->click(); });
    }

  private:
    SilentPlatform platform_;
    TStringFunction functions_;
    std::unique_ptr<TForm1> form_;
};

const RegisterFigure insertColumnsFigure("insert_columns_pass", [](const std::string& file) {
    LoadedWindow window(file);
    return window.Add("X", "1,10", "");
});

const RegisterFigure frontFigure("front_pass", [](const std::string& file) {
    LoadedWindow window(file);
    return window.Add("X", "", "前面");
});

const RegisterFigure padFrontFigure("pad_front_pass", [](const std::string& file) {
    LoadedWindow window(file);
    return window.Add("0", "", "前补");
});

const RegisterFigure refreshFigure("refresh_tick", [](const std::string& file) {
    LoadedWindow window(file);
    return Seconds([&] { window.form().Timer1Timer(); });
});

} // namespace
