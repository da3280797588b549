// fromdw: the conversion kit's input module for DisplayWrite documents.
#include "fromdca.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return DwReadInput(); }
