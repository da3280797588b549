// The spreadsheet module's lazy imports of the graphics module (host module 3) and
// the Dedir module (4): every import is called through a pointer that starts at a stub
// of this module; the first stub called has the host load and bind the sibling,
// install its macro packages, and then passes the call on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvshlib.h"

void InitShlibImportFuncPtrs();
void InitShlibImportFuncPtrs_GE();
void InitShlibImportFuncPtrs_WP();
// 1 when the sibling was loaded and bound, 0 when the host could not load it.
int SHLoadAndSnap_GE(int index);
int SHLoadAndSnap_WP(int index);

// The call pointers of the imports (arguments as the sibling takes them).
extern void (*GEEXPORT_KvFreeGFXbyPID)(int task);
extern void* (*GEEXPORT_KvGetGFXfromUID)(int uid);
extern int (*GEEXPORT_KvGetPIDfromGFX)(void* gfx);
extern int (*GEEXPORT_GEDeletePieGroup)(void* ge, const char* chart, const char* group);
extern int (*GEEXPORT_GEIsPieChart)(void* ge, const char* chart);
extern int (*GEEXPORT_extractChartIndexFromKEL)(void* ge, uintptr_t value, void** chart, int* index);
extern int (*GEEXPORT_getGroupIndex)(void* ge, void* chart, const char* group, int* index);
extern void (*GEEXPORT_gfree)(void* owner, void* block);
extern void* (*GEEXPORT_gloc)(void* owner, size_t size);
extern void* (*GEEXPORT_regloc)(void* owner, void* block, size_t size);
extern int (*GEEXPORT_ssbgChartUpdateGroup)(void* ge, const char* chart, const char* text, int part, uintptr_t data);
extern const char* (*WPEXPORT_WpLinkName)(void* ctx, const char* name);
extern const char* (*WPEXPORT_WpStyleName)(void* ctx, const char* name);
extern int16_t (*WPEXPORT_WpWritePassedDoc)(void* ctx, void* beads, uintptr_t a, uintptr_t b);

// The bound export tables, null until bound.
extern const KvShlibEntry* GEExpFuncPtrTbl;
extern const KvShlibEntry* WPExpFuncPtrTbl;
