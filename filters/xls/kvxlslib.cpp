// libkvxls: the Excel filter as the host loads it. The entry, kvxls_main, and
// everything it calls come from the filter's library; this library exports the
// entry alone.
#include "xlsdraw.h"
#include "xlsstate.h"

// Keeps the entry in the link even when nothing else here names it.
[[maybe_unused]] static auto* const kEntry = &kvxls_main;
// The filter library draws sheet drawings into graphics documents.
[[maybe_unused]] static const bool kDrawings = (XlsEnableDrawings(), true);
