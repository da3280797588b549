// The macro debugger's built-in: KelbDebugFuncs selects an operation by its function
// code, calls the debugger's primitives over the host's tasks (kvtasks.h) and turns
// their answers into KEL values and display lines.
#pragma once

#include "kvvalue.h"

// [function code, argument 1, argument 2, argument 3, argument 4] -> the operation's
// result; an unknown code is macro error 4135. Macro booleans are -1 and 0.
KelData KelbDebugFuncs(KelData args);
