// Telling the task's open dialogs of the selection after the cursor or the marks
// moved.
#pragma once

#include "ssx.h"

// Sends the dialogs event 10301 with the text of the marks (the cursor cell's when
// nothing is marked).
void ssPokeMarks(SSX* ctx);
