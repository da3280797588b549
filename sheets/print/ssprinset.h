// A sheet shown inside a document of another application: the whole sheet, a named
// view, a range or one placed object, measured and rendered through the print
// machinery into the other application's rectangle by the inset's fit rules. Every
// part of the package, the source description and the descriptor comes from
// another application and is checked for kind before it is read; what cannot be
// used renders and measures as the error text.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"
#include "ssx.h"

// What rendering keeps between calls.
struct InsetState {
  void* device = nullptr;            // the inset device of the render entry
  uint32_t insetFirstPageView = 0;   // a private view of the first page of a large sheet
  int sourceAreaKnown = 0;
};

struct InsetPlacement {
  int32_t dest[4] = {0, 0, 0, 0};
  int32_t clip[4] = {0, 0, 0, 0};
  bool clipGiven = false;
  bool xScaleGiven = false, yScaleGiven = false;
  double xScale = 100, yScale = 100;
  int fitMode = 0;
  int keepProportions = 0, center = 0, fillFirst = 1, stored14 = 0, border = 1, greyOut = 0;
  int asIcon = 0;
};

InsetState& ssInsetState(SSX* ctx);
// Drops the first-page view a large sheet was measured with, so that the next
// measure starts again.
void ssForgetInsetFirstPage(SSX* ctx);

void ssConvertInstanceRectToMils(int32_t* rect, double count, double per);
// Decodes the descriptor: 0, or 1 when it is not an array.
int ssInsetKelToInsetP(SSX* ctx, KelData descriptor, InsetPlacement* out);
std::string ssGetErrInsViewStr(SSX* ctx, const char* name);
void ssGetErrorInsViewDim(SSX* ctx, int code, const char* name, int32_t* width, int32_t* height);
void ssDispErrorInsStr(SSX* ctx, const char* name, int32_t x, int32_t y);
int ssSourceToView(SSX* ctx, KelData source, int* isTemporary, char* name);
void InsInitObject(SSX* ctx);
void ssInsGetObjDim(SSX* ctx, const struct SSObj* obj);
uint32_t ssGetViewForFirstPage(SSX* ctx, int32_t* width, int32_t* height);
void ssSetInsetScaleFactors(SSX* ctx, const InsetPlacement& placement, int32_t* x, int32_t* y, int32_t* width,
                            int32_t* height);
// 0 or the source's message number; the size in mils of the source at 100%.
int ssGetDocSourceArea(SSX* ctx, void* scratch, KelData source, int32_t* width, int32_t* height);
// 0, 1 (scale too small, errorTitle and errorText set) or the source's message
// number; draws into the device (the print stream while TmAmSE is set).
int ssPrintInset(SSX* ctx, void* device, KelData package, KelData descriptor);
// The graphics module's drawing of an inset's icon, which the module's export table
// binds when it is loaded (among the call pointers of its imports, ssexport.h); with
// none bound an inset shown as its icon prints nothing.
extern int (*GEEXPORT_KvRenderIconObject)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
// The source description of a package (element 2), 0 when it has none.
KelData ssInsetSource(KelData package);

// The module's inset entries for other applications. The inset array is the
// package: element 1 the context's uid, element 2 the source description.
extern "C" int16_t ssRenderAssociatedGraphic(void* device, uintptr_t inset, uintptr_t object);
// 1 with units {1000, 1, 0, "mils"} and size {width, height}; 0 with both null for
// an unknown context.
extern "C" int ssMeasureInsetObject(uintptr_t inset, uintptr_t* units, uintptr_t* size);
