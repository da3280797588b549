// fromww6: the conversion kit's input module for Word for Windows 6.0 and 7.0
// documents, plain or inside a compound file.
#include "vdkit.h"
#include "ww6.h"

void InitTran() { TransType = 'I'; }
int ReadInput() { return ww::ReadWord(ww::Gen::Word6); }
