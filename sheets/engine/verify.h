// Consistency faults, the floating-point trap handler and the structure report that
// walks a document's views, cells, back pointers and formulas and writes what it finds
// to "zzss.verify".
#pragma once

#include <cstdio>

#include "ssx.h"

// Hooks for broken invariants: they do nothing and the caller carries on.
void SSFault(SSX* ctx, const char* file, int line);
void Check_Assert(SSX* ctx, const char* file, int line);

// Installs sigCatch for signal 8. Doubles never raise it on this machine (the
// evaluator tests division by zero, overflow and NaN itself); the handler serves
// integer traps.
void set_sigs();
void sigCatch(int sig);
extern "C" void SStmatherr();
int KvSSSetMathErr(SSX* ctx, int value);

// Writes the report to "zzss.verify" in the current directory (never through a
// symbolic link of that name); 1 when no fault was found. 0 also when the file cannot
// be created.
int Verify(SSX* ctx, int sourceFlag);
// Writes the report to an open file; the number of faults found.
int VerifySS(SSX* ctx, FILE* out);

// The range grid's check: sorts the grid cell lists and checks every formula's ranges,
// names and cells against the blocks, the grid and the back pointers; each failed
// check calls the fault hook. The number of failed checks.
int ssVfyRangeHash(SSX* ctx);
