// fromil: the conversion kit's input module for Interleaf ASCII documents of the
// versions before 8.0.
#include "fromil.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return IilOldReadInput(); }
