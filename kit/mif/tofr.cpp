// tofr: the conversion kit's output module for MIF documents of the earlier
// generation, version 1.00 to 3.00 (the option's first digit; 3.00 without).
#include "mifwriter.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return mifw::ReadInput(mifw::kEarlierGeneration); }
