/*
 * Sets up a shown main window on the silent platform with both refresh timers stopped, and loads
 * files through the window's own open handler.
 */
#include "BenchWindow.h"

#include <QLineEdit>
#include <QTimer>

BenchWindow::BenchWindow() {
    SetPlatform(&platform_);
    form_ = std::make_unique<TForm1>();
    form_->Timer1->stop();
    form_->Timer2->stop();
    form_->show();
    QCoreApplication::processEvents();
}

BenchWindow::~BenchWindow() {
    form_.reset();
    SetPlatform(nullptr);
}

void BenchWindow::Load(const std::string& file) {
    Time([&](TForm1& form) {
        form.fileDir->setText(QString::fromStdString(file));
        form.btnOpenClick();
    });
}
