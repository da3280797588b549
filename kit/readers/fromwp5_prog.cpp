// fromwp5: the conversion kit's input module for WordPerfect 5.0 and 5.1 documents.
#include "fromwp5.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return Wp5ReadInput(); }
