// fromvw: the conversion kit's input module for Volkswriter documents.
#include "fromdot.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return VwReadInput(); }
