// The printing, mail-merge and remote-client built-ins: the print device chosen by
// printer name and the document printed by a print request; a merge run record by
// record from a data document's first table; a page of the layout, the layout line
// of a location and the two fit zooms for the remote display client.
#pragma once

#include "wpdoc.h"
#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelPrintHandler(int code);
