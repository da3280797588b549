// fromwp6: the conversion kit's input module for WordPerfect 6 documents.
#include "fromwp6.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return Iwp6ReadInput(); }
