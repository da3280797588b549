// frompcw: the conversion kit's input module for PC-Write documents.
#include "fromdot.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return PcwReadInput(); }
