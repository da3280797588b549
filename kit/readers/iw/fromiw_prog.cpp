// fromiw: the conversion kit's input module for SunWrite and IslandWrite
// documents saved as PageScript.
#include "fromiw.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }

int ReadInput() { return fromiw::ReadInput(); }
