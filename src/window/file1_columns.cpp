// The metrics refresh and the insertion command.
#include "file1.h"

void TForm1::Timer1Timer() {}
std::int32_t TForm1::MultMax(const std::vector<std::int32_t>&) { return 0; }
void TForm1::mFileChange() {}
void TForm1::bt_addClick() {}
