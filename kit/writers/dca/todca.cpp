// todca: the conversion kit's output module that writes a DCA document in
// revisable-form text.
#include "dca.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return dca::ReadInput(); }
