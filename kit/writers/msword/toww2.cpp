// toww2: the conversion kit's output module that writes a Word for Windows 2
// document.
#include "vdkit.h"
#include "ww6w.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return ww6::ReadInput(true); }
