// A view, a named range, a range or a placed object of a sheet written as a Dedir
// document: a table of the cells' display texts with their fonts, colours, borders,
// shades, alignment and widths, or a picture of the object with its document. The
// document is built as a bead array of the Dedir model with a pool of its own
// attribute records, and written by the Dedir library.
#pragma once

#include <cstddef>

#include "ssx.h"
#include "wpdoc.h"

// The result when the source names no object, view or name (the file is still
// written, with an empty flow).
constexpr int DUMPWP_NOT_FOUND = 20647;

// With useRange the range is converted; otherwise source names an object, "Current"
// (the current window's view), a view of the sheet, or a range name. 0, the writer's
// error, or DUMPWP_NOT_FOUND.
int DumpWP(SSX* ctx, const char* path, const char* source, int sheet, int useRange, const Rng* range);

// Attribute records of one conversion, shared when equal (compared as zero-filled
// records of their kind's size).
void SSInitWpPooledAttrs(SSX* ctx);
WpAttrsHeader* SSCreateWpPooledAttrs(SSX* ctx, int kind);
WpAttrsHeader* SSCopyWpPooledAttrs(SSX* ctx, const WpAttrsHeader* record);
WpAttrsHeader* SSAddWpPooledAttrs(SSX* ctx, WpAttrsHeader* record);
void SSFreeWpPooledAttrs(SSX* ctx, WpAttrsHeader* record);
void SSFreeWpPooledAttrsArray(SSX* ctx);
int SSNumWpPooledAttrs(SSX* ctx);

size_t SSedSizeFromClass(int beadClass);
EdBead* SSBeadAlloc(SSX* ctx, int beadClass);
EdTextBead* SSBeadAllocText(SSX* ctx, const char* text);
// Frees beads 1 .. count - 1 of the array (their pooled records stay with the pool).
void SSFreeBeads(SSX* ctx, EdBead** array, int count);

// name:file:directory of the path, within 1,024 characters.
void ssGetObjNameForBeads(SSX* ctx, char* out, const char* name, const char* path);
// The Dedir shading style of a shade pattern.
int WpShadingStyle(int pattern);
// A border side as a Dedir border line; whether a line was set.
int CvtSSToWPCellBorders(SSX* ctx, const BorderSide* side, WpBorderLine* line);
// Zero values are shown in the converted cells (a module setting, the engine's).
extern int showZeroValues;
