// fromws2: the conversion kit's input module for WordStar 2000 documents.
#include "fromws2.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return Ws2ReadInput(); }
