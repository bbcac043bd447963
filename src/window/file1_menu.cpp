// The context menu and the text commands.
#include "file1.h"

void TForm1::mFileMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {}
void TForm1::mFileDblClick() {}
void TForm1::N6Click() {}
void TForm1::N1Click() {}
void TForm1::N2Click() {}
void TForm1::N3Click() {}
void TForm1::N7Click() {}
void TForm1::N4Click() {}
void TForm1::N5Click() {}
void TForm1::N11Click() {}
void TForm1::N10Click() {}
void TForm1::N9Click() {}
void TForm1::N14Click() {}
void TForm1::F1Click() {}
void TForm1::N15Click() {}
void TForm1::H1Click() {}
void TForm1::N13Click() {}
void TForm1::N21Click() {}
void TForm1::N22Click() {}
void TForm1::N23Click() {}
void TForm1::N24Click() {}
void TForm1::N16Click() {}
void TForm1::J1Click() {}
void TForm1::N17Click() {}
void TForm1::N18Click() {}
void TForm1::N19Click() {}
void TForm1::N20Click() {}
void TForm1::N8Click() {}
void TForm1::Button1Click() {}
