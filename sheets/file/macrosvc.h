// What the file commands need of the macro surface that runs them: aborting the
// running macro with an error, and copying a file onto another.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Aborts the running macro with the error number (a host error number when text is
// null): the number is kept as the context's macro error and the message shown.
void SSKelAbort(SSX* ctx, int error, const char* text, KelData data);
// Copies the source file onto the target; 0 or the system error.
int ssCopyFile(SSX* ctx, const char* source, const char* target);
