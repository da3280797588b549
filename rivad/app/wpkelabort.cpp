// Macro errors go to the host, which unwinds to the built-in's caller.
#include "wpkelabort.h"

#include "kvhostsvc.h"

void WpKelAbort(WPX*, int status) { KelAbort(status); }
