// Loading and saving documents.
#include "file1.h"

void TForm1::ButtonopentxtClick() {}
void TForm1::fileNameDblClick() {}
void TForm1::WMDropFiles(const QStringList&) {}
void TForm1::btnOpenClick() {}
void TForm1::btnOKClick() {}
void TForm1::N12Click() {}
