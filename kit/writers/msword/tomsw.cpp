// tomsw: the conversion kit's output module that writes a Word for DOS
// document and its style sheet.
#include "msw.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return msw::ReadInput(); }
