// tofr5: the conversion kit's output module for MIF documents of version 5.00
// to 5.56.
#include "vdkit.h"

namespace mifw {
int ReadInput();
}

void InitTran() { TransType = 'O'; }

int ReadInput() { return mifw::ReadInput(); }
