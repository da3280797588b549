// fromwp: the conversion kit's input module for WordPerfect 4.2 documents.
#include "fromwp4.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return Wp4ReadInput(); }
