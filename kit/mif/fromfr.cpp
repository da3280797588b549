// fromfr: the conversion kit's input module for MIF documents before version
// 5.00 (the earlier generation), the same reader under its generation setting.
#include "vdkit.h"

namespace mifr {
int ReadInput(bool earlier);
}

void InitTran() { TransType = 'I'; }

int ReadInput() { return mifr::ReadInput(true); }
