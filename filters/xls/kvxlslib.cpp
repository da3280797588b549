// libkvxls: the Excel filter as the host loads it. The entry, kvxls_main, and
// everything it calls come from the filter's library; this library exports the
// entry alone.
#include "xlsstate.h"

// Keeps the entry in the link even when nothing else here names it.
[[maybe_unused]] static auto* const kEntry = &kvxls_main;
