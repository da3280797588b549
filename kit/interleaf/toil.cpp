// toil: the conversion kit's output module for the older Interleaf ASCII
// releases; the module argument "d.d" chooses the version, a fourth character
// "b" the Bitstream faces and a fifth "s" the PostScript faces.
#include "oil.h"
#include "vdkit.h"

using namespace oilw;

void InitTran() { TransType = 'O'; }

int ReadInput() { return OilReadInput(); }
