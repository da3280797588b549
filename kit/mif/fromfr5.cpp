// fromfr5: the conversion kit's input module for MIF documents of version 5.00
// and later.
#include "vdkit.h"

namespace mifr {
int ReadInput(bool earlier);
}

void InitTran() { TransType = 'I'; }

int ReadInput() { return mifr::ReadInput(false); }
