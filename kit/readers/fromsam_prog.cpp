// fromsam: the conversion kit's input module for Samna documents.
#include "fromsam.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return SamReadInput(); }
