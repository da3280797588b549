// fromex: the conversion kit's input module for Exec documents.
#include "fromex.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return ExReadInput(); }
