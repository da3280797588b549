// toiff: the conversion kit's output module that writes the rasters of a
// stream as numbered TIFF files beside the target and nothing else.
#include "iw.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return iw::ExtractRasters(); }
