// fromow: the conversion kit's input module for OfficeWriter documents.
#include "fromow.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return OwReadInput(); }
