// The balloon hint and the maker labels.
#include "file1.h"

void TForm1::QiPaoShowMessage(QWidget*, const QString&, const QString&, int, int, int, int) {}
void TForm1::ComboBox1DropDown() {}
void TForm1::Timer2Timer() {}
void TForm1::Label14MouseMove() {}
void TForm1::Label14MouseLeave() {}
void TForm1::Label14DblClick() {}
