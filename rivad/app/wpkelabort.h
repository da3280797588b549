// Macro errors of the module's built-ins: raised where the fault is found and
// turned into the running macro's error by the host.
#pragma once

#include "wpdoc.h"

[[noreturn]] void WpKelAbort(WPX* wp, int status);
