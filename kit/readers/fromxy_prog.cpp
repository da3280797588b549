// fromxy: the conversion kit's input module for XyWrite documents.
#include "fromxy.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return XyReadInput(); }
