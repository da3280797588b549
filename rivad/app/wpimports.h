// The functions the Dedir module takes from two modules it does not link: the
// graphics module (host module 3) and the linguistic library (module 11). Each
// import is a pointer that holds a local stub until its module is bound: the stub's
// first call has the host load the module, binds every import of that module by
// name, has the module's macro packages installed and forwards the call. When the
// module cannot be loaded each stub answers 0 (or null) and the next call asks again.
#pragma once

#include <cstdint>

#include "kvvalue.h"

#include "cvt_text.h"  // the graphics object library's types (no code of it is linked)

struct CvtState;

struct SpTokenizer;

// The graphics module's imports, in the order of its import list.
extern GE* (*GEEXPORT_KvGFXFromData)(KelData data);
extern intptr_t (*GEEXPORT_KvRenderIconObject)(void* drawable, KelData object, void* target);
extern thing* (*GEEXPORT_CvtAttrText)(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count,
                                      const char* text, int noPaintList, int fieldWidth);
extern void (*GEEXPORT_badAssert)(const char* file, int line);
extern void (*GEEXPORT_clearGE)(GE* ge);
extern void (*GEEXPORT_colormapInit)(GE* ge);
extern void* (*GEEXPORT_gloc)(GE* ge, size_t size);
extern thing* (*GEEXPORT_makeThing)(GE* ge, int kind, const ThingAttr* attr);
extern int (*GEEXPORT_tAddToGroup)(GE* ge, thing* group, thing* member, int index);

// The linguistic library's imports.
extern int (*PROXEXPORT_pub_sahypref)(unsigned char point);
extern int (*PROXEXPORT_pub_sahyspcl)(unsigned char point);
extern SpTokenizer* (*PROXEXPORT_pub_token)();
extern int (*PROXEXPORT_tokinit)(SpTokenizer* tokenizer, int mode);

// The export tables once bound; null while not loaded.
extern const void* GEExpFuncPtrTbl;
extern const void* PROXExpFuncPtrTbl;

// Loads and binds a module for the import that asked: 1, or 0 when it cannot be
// loaded.
int SHLoadAndSnap_GE(int index);
int SHLoadAndSnap_PROX(int index);
// Points every import of a module that is not loaded at its stub.
void InitShlibImportFuncPtrs_GE();
void InitShlibImportFuncPtrs_PROX();
void InitShlibImportFuncPtrs();
