// fromww: the conversion kit's input module for Word for Windows 2.0 documents.
#include "vdkit.h"
#include "ww6.h"

void InitTran() { TransType = 'I'; }
int ReadInput() { return ww::ReadWord(ww::Gen::Word2); }
