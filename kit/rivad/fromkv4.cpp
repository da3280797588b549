// fromkv4: the conversion kit's input module that reads a document in the suite's
// Dedir text format and writes the intermediate stream.
#include "ikw4.h"
#include "vdkit.h"

void InitTran() { TransType = 'I'; }
