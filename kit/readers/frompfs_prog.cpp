// frompfs: the conversion kit's input module for PFS:Write documents.
#include "frompfs.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return PfsReadInput(); }
