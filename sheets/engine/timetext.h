// Reading a time of day typed as text ("9:30", "9:30:15 PM") with the document's
// time separator and AM and PM texts.
#pragma once

#include "ssx.h"

// 1 with the fraction of a day (not negative) and the time format number the text
// was typed in (0 h:mm:ss AM/PM, 1 h:mm AM/PM, 2 h:mm:ss, 3 h:mm), or 0 with zero
// outputs when the text is no time. Without a context the host's symbols are used.
int GetValidTime(SSX* ctx, const char* text, double* fraction, int* format);
