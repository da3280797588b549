// toiw: the conversion kit's output module that writes a SunWrite or
// IslandWrite document in the PageScript language.
#include "iw.h"
#include "vdkit.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return iw::ReadInput(); }
