// tofr5: the conversion kit's output module for MIF documents of version 5.00
// to 5.56.
#include "mifwriter.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return mifw::ReadInput(mifw::kFiveGeneration); }
