// toil5: the conversion kit's output module that writes an Interleaf ASCII
// document of version 8.0, or 8.3 when the module argument is 60 or more.
#include "oil.h"
#include "vdkit.h"

using namespace oilw;

void InitTran() { TransType = 'O'; }

int ReadInput() { return Oil5ReadInput(); }
