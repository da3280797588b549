// fromws: the conversion kit's input module for WordStar documents.
#include "fromws.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return WsReadInput(); }
