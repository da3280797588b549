// frompfsp: the conversion kit's input module for PFS:Professional Write documents.
#include "frompfs.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return PfspReadInput(); }
