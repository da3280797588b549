// Macro errors of the module's built-ins: raised where the fault is found and
// turned into the running macro's error by the host.
#pragma once

#include "wpdoc.h"

[[noreturn]] void WpKelAbort(WPX* wp, int status);

// Set from the moment Dedir code raises a macro error until the call entry saw it:
// such an error is raised again in the calling task, any other ends the call.
extern int WPrethrowKelError;

// Raise macro error number with a message and a detail (either may be null); they
// do not return.
[[noreturn]] void WpKelAbort(int number, const char* detail, const char* text);
[[noreturn]] void WpKelStrAbort(int number, const char* text, const char* detail);
