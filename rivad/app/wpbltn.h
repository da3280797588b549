// The module's compiled macro packages as the host installs them, the host's ids of
// the module's built-ins, and the requests that macro tasks send to a Dedir task.
#pragma once

#include <cstdint>

#include "wpdoc.h"
#include "wpkeldoc.h"

// Installs the sixteen packages in their order; the host's result.
extern "C" int WPKelInstall();
// The host's function id of the module's built-in number n (the start index is
// asked once).
int WPKelMacroId(int n);
// Answers one request of a macro task (its code from KelReadIpc).
void WpTalkToKel(WPX* wp);
void WpDebugger();
// The diagnostic built-ins: a text and the time of day to the log, the debugger's
// entry, a copy timing, the formatted document as a graphics file and the aborter.
WpKelHandler WpKelDiagHandler(int code);
