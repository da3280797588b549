// Developer dumps of the document model: one line per bead with its nesting shown
// by indentation, for the current dump instance, a given instance or a separate
// bead array. Nothing in the library calls them; they never stop the program.
#pragma once

#include <cstdio>

#include "wpdoc.h"

extern "C" {
extern WPX* WPGLOBAL_DUMP;
extern int KvDumpStdout;
}

WPX* wpDumpGetWPX();
void WpDumpSetWPX(WPX* wp);
void WpDumpResetWPX();
FILE* wpDumpFP();
void WpDumpAll();
void WpDumpStructAll(WPX* wp);
int WpDumpRange(int first, int last);
int WpDumpStructRange(WPX* wp, int first, int last);
void WpDumpOne(int index);
void WpDumpStructOne(WPX* wp, int index);
void WpDumpBeadOne(const EdBead* bead, int index);
void WpDumpArrayAll(EdBead* const* array);
void WpDumpArrayRange(EdBead* const* array, int first, int last);
void WpDumpFieldStart(int index);
void WpDumpFieldStartBead(const EdBead* bead);
void WpNullBeads(WPX* wp);
// The module's instance table, one line per instance, on standard output.
void WpxDumpInfo();
void WpxDumpOne(WPX* wp);
// The current dump instance's cache of other applications' instances, one line
// per entry, on standard output.
void WpDumpInstanceCache();
void WpDumpInstanceOne(const WpInstanceCacheEntry* entry);
// The host's task table, one line per task in use, on standard output.
void WpDumpTasks();
void WpDumpTask(int pid);
