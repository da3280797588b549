// fromsb: the conversion kit's input module for Sb documents.
#include "fromdot.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return SbReadInput(); }
