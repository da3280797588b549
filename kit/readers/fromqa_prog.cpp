// fromqa: the conversion kit's input module for Q&A Write documents.
#include "fromqa.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return QaReadInput(); }
