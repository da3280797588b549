// Document variables (DOCVAR beads holding serialized macro values between
// DOCVARS_START and DOCVARS_END) and the OBJECT and GRAPHICS beads that name a
// document's embedded documents: creation, change, renaming and deletion, each
// through the edit primitives and as one undo step.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// Element i of a macro array when it has one that is not null, else none; the
// element as a number (0 when missing or not a number) and as a text ("" when
// missing or not a text).
KelData WpKelElement(KelData array, int i);
int WpKelIntAt(KelData array, int i);
const char* WpKelTextAt(KelData array, int i);

// Creates or replaces the variable; the value stays the caller's.
void WpSetDocVar(WPX* wp, const char* name, KelData value);
void WpSetDocWVarField(WPX* wp, const char* name, uint32_t watch);
void WpRenameDocVar(WPX* wp, const char* oldName, const char* newName);
// 1 when a variable was deleted, 0 when none had the name.
int WpDeleteDocVar(WPX* wp, const char* name);

// The index of the bead of that name, created when missing.
int WpCreateNewObjectBead(WPX* wp, const char* name, int32_t docType, int32_t appType,
                          int dataLen, const void* data);
int WpCreateNewGraphicsBead(WPX* wp, const char* name);
