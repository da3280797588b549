// fromwp: the conversion kit's input module for WordPerfect 4.2 documents, over
// the column build of the older readers' library (vdcol).
#pragma once

#include "oldhelp.h"

// Module entry: the framework's error code.
int Wp4ReadInput();
