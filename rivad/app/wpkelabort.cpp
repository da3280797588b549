// Macro errors go to the host, which unwinds to the built-in's caller; the call entry
// raises them again in the calling task.
#include "wpkelabort.h"

#include "wpcall.h"

void WpKelAbort(WPX*, int status) { WpKelAbort(status, nullptr, nullptr); }
