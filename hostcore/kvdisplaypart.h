// The display half of the host (libkvhostdisplay.so: windows, GCs, fonts, the
// clipboard, the sheet and graphics services) is a library of its own, so that the
// host program maps no toolkit for a filter run or a call that opens no window. The
// editor modules link it; the program loads it here when a call needs it first.
#pragma once

// Brings the display half into the process's global scope (once; nothing when it is
// there already): true when it is loaded. A failure is said on standard error.
bool KvLoadDisplayPart();

struct KelBuiltin;

// A built-in of the host program by name: the core's, else one the display half
// registers (the prompts), which is loaded for it; null when neither holds it.
const KelBuiltin* KvFindHostBuiltin(const char* name);

// "call -m <module> ...": the display half's module call form (kvmodcall.h), loaded
// for it; 2 when the display half cannot be loaded.
int KvDisplayPartModuleCallMain(int argc, char** argv);
