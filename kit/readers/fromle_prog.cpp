// fromle: the conversion kit's input module for Edge documents.
#include "fromle.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return LeReadInput(); }
