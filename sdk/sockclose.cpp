// The non-blocking layer's close, apart from the other stand-ins: a program that
// links the host's socket channel layer takes that one, and this object is then
// never pulled into its link.
#include <cstdlib>

#include "sockstubs.h"

void KvSocketClose(int) { std::abort(); }
