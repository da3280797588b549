// fromdca: the conversion kit's input module for DCA revisable-form text.
#include "fromdca.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return DcaReadInput(); }
