// fromil5: the conversion kit's input module for Interleaf ASCII documents of
// version 8.0 and later.
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int Iil5ReadInput();
int ReadInput() { return Iil5ReadInput(); }
