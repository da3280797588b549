// Fuzz target of the suite bitmap reader in its three forms.
#include "gfxfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return gfxFuzzRead(imRead, data, size); }
