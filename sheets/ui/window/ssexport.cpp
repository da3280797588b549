// The module's lazy imports of its siblings: the stubs, the import tables and the
// call pointers they bind.
#include "ssexport.h"

#include <cstring>

#include "chartsend.h"
#include "ssprinset.h"

namespace {

// ---- the stubs ------------------------------------------------------------------
// Each has its import's name and arguments; they live in this namespace so that
// the sibling's own functions of the same names, once loaded, are never bound to
// them.

// Graphics: the index is the import's number, passed to the loader for its message.
enum {
  // The order here must match kGeNames, which is read by these numbers. It differs from the sorted
  // order of gGeImports, so an import's number must not be used to index that table; the two share
  // only GE_COUNT.
  GE_KvFreeGFXbyPID, GE_KvGetGFXfromUID, GE_KvGetPIDfromGFX, GE_KvRenderIconObject, GE_GEDeletePieGroup,
  GE_GEIsPieChart, GE_extractChartIndexFromKEL, GE_getGroupIndex, GE_gfree, GE_gloc, GE_regloc,
  GE_ssbgChartUpdateGroup, GE_COUNT
};
// Read by enum value, so GE_gfree, which is 8, gives "gfree". A name inserted here without its
// enumerator in the same place shifts the name the loader gets for every later import.
constexpr const char* kGeNames[GE_COUNT] = {"KvFreeGFXbyPID", "KvGetGFXfromUID", "KvGetPIDfromGFX",
                                            "KvRenderIconObject", "GEDeletePieGroup", "GEIsPieChart",
                                            "extractChartIndexFromKEL", "getGroupIndex", "gfree", "gloc",
                                            "regloc", "ssbgChartUpdateGroup"};
enum { WP_WpLinkName, WP_WpStyleName, WP_WpWritePassedDoc, WP_COUNT };
constexpr const char* kWpNames[WP_COUNT] = {"WpLinkName", "WpStyleName", "WpWritePassedDoc"};

// Forwards a stub's call once the sibling is bound; the failure value otherwise.
#define SS_STUB(side, ret, name, params, args, failure)              \
  ret name params {                                                  \
    if (!side##ExpFuncPtrTbl && !SHLoadAndSnap_##side(side##_##name)) \
      return failure;                                                \
    return side##EXPORT_##name args;                                 \
  }

// Written out because SS_STUB returns a failure value, which a void function cannot do. When the
// load fails the call is dropped silently.
void KvFreeGFXbyPID(int task) {
  if (!GEExpFuncPtrTbl && !SHLoadAndSnap_GE(GE_KvFreeGFXbyPID)) return;
  // The load has replaced this pointer with the sibling's function, so the call leaves the module.
  // If the pointer still held this stub, the call would recurse without end.
  GEEXPORT_KvFreeGFXbyPID(task);
}
// This line expands to a stub that tests GEExpFuncPtrTbl, calls
// SHLoadAndSnap_GE(GE_KvGetGFXfromUID) while that is null, and then calls through
// GEEXPORT_KvGetGFXfromUID. A caller gets null when the graphics module can't be loaded, so the
// result alone does not tell that case from a null the sibling itself returned.
SS_STUB(GE, void*, KvGetGFXfromUID, (int uid), (uid), nullptr)
SS_STUB(GE, int, KvGetPIDfromGFX, (void* gfx), (gfx), 0)
SS_STUB(GE, int, KvRenderIconObject, (uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e),
        (a, b, c, d, e), 0)
SS_STUB(GE, int, GEDeletePieGroup, (void* ge, const char* chart, const char* group), (ge, chart, group), 0)
SS_STUB(GE, int, GEIsPieChart, (void* ge, const char* chart), (ge, chart), 0)
SS_STUB(GE, int, extractChartIndexFromKEL, (void* ge, uintptr_t value, void** chart, int* index),
        (ge, value, chart, index), 0)
SS_STUB(GE, int, getGroupIndex, (void* ge, void* chart, const char* group, int* index), (ge, chart, group, index), 0)
void gfree(void* owner, void* block) {
  if (!GEExpFuncPtrTbl && !SHLoadAndSnap_GE(GE_gfree)) return;
  GEEXPORT_gfree(owner, block);
}
// A failed load looks like a failed allocation to callers of gloc and regloc: both then return
// null, and regloc has not touched the block it was given.
SS_STUB(GE, void*, gloc, (void* owner, size_t size), (owner, size), nullptr)
SS_STUB(GE, void*, regloc, (void* owner, void* block, size_t size), (owner, block, size), nullptr)
SS_STUB(GE, int, ssbgChartUpdateGroup, (void* ge, const char* chart, const char* text, int part, uintptr_t data),
        (ge, chart, text, part, data), 0)
SS_STUB(WP, const char*, WpLinkName, (void* ctx, const char* name), (ctx, name), nullptr)
SS_STUB(WP, const char*, WpStyleName, (void* ctx, const char* name), (ctx, name), nullptr)
SS_STUB(WP, int16_t, WpWritePassedDoc, (void* ctx, void* beads, uintptr_t a, uintptr_t b), (ctx, beads, a, b), 0)
#undef SS_STUB

// The import tables, sorted by name in byte order, with the call pointer each
// slot goes to.
struct Import {
  KvShlibEntry* entry;
  void** pointer;
};

// Byte order puts capitals before small letters, so "KvRenderIconObject" comes before
// "extractChartIndexFromKEL". The null name at the end stops the loop in loadAndSnap and takes the
// extra element in GE_COUNT + 1. A new import needs an entry here, in the enum, in kGeNames and in
// geCallPointer.
KvShlibEntry gGeImports[GE_COUNT + 1] = {
    {"GEDeletePieGroup", nullptr}, {"GEIsPieChart", nullptr},   {"KvFreeGFXbyPID", nullptr},
    {"KvGetGFXfromUID", nullptr},  {"KvGetPIDfromGFX", nullptr}, {"KvRenderIconObject", nullptr},
    {"extractChartIndexFromKEL", nullptr}, {"getGroupIndex", nullptr}, {"gfree", nullptr},
    {"gloc", nullptr},             {"regloc", nullptr},          {"ssbgChartUpdateGroup", nullptr},
    {nullptr, nullptr},
};
KvShlibEntry gWpImports[WP_COUNT + 1] = {
    {"WpLinkName", nullptr}, {"WpStyleName", nullptr}, {"WpWritePassedDoc", nullptr}, {nullptr, nullptr}};

// Gives call pointers of different function types one common type, so that a single loop can store
// into them. This relies on function and data pointers having the same size and form on the
// platform.
template <class P>
void** slot(P* pointer) {
  return reinterpret_cast<void**>(pointer);
}

// The call pointer of an import by its name.
void** geCallPointer(const char* name);
void** wpCallPointer(const char* name);

// Loads one sibling and moves its call pointers from the stubs to the real functions. It does not
// check whether the sibling is already bound; the stubs do that before they call it.
int loadAndSnap(int module, const char* wanted, const KvShlibEntry** bound, KvShlibEntry* imports,
                void** (*pointerOf)(const char*)) {
  const KvShlibEntry* table = KvLoadShlib(module, wanted);
  // Nothing has been changed at this point, so after a failure the stubs stay in place, the bound
  // table stays null and the next stub call tries the load again.
  if (!table) return 0;
  *bound = table;
  // The entries start with null functions, so the binding must come before the loop that copies
  // them into the call pointers.
  KvBindShlibImportFuncs(imports, table);
  // A name that pointerOf doesn't know is skipped and its call pointer keeps the stub. With the
  // table already set, that stub would then call itself, so each import listed in the table needs
  // a row in the lookup.
  for (KvShlibEntry* i = imports; i->name; ++i)
    if (void** p = pointerOf(i->name)) *p = i->function;
  // Runs after the call pointers are set, so calls made through them during the installation reach
  // the sibling directly.
  KvKelInstallForShlib(module);
  return 1;
}

}  // namespace

// These pointers are null until InitShlibImportFuncPtrs puts the stubs in, so it must run before
// the first call through any of them.
void (*GEEXPORT_KvFreeGFXbyPID)(int) = nullptr;
void* (*GEEXPORT_KvGetGFXfromUID)(int) = nullptr;
int (*GEEXPORT_KvGetPIDfromGFX)(void*) = nullptr;
int (*GEEXPORT_GEDeletePieGroup)(void*, const char*, const char*) = nullptr;
int (*GEEXPORT_GEIsPieChart)(void*, const char*) = nullptr;
int (*GEEXPORT_extractChartIndexFromKEL)(void*, uintptr_t, void**, int*) = nullptr;
int (*GEEXPORT_getGroupIndex)(void*, void*, const char*, int*) = nullptr;
void (*GEEXPORT_gfree)(void*, void*) = nullptr;
void* (*GEEXPORT_gloc)(void*, size_t) = nullptr;
void* (*GEEXPORT_regloc)(void*, void*, size_t) = nullptr;
int (*GEEXPORT_ssbgChartUpdateGroup)(void*, const char*, const char*, int, uintptr_t) = nullptr;
const char* (*WPEXPORT_WpLinkName)(void*, const char*) = nullptr;
const char* (*WPEXPORT_WpStyleName)(void*, const char*) = nullptr;
int16_t (*WPEXPORT_WpWritePassedDoc)(void*, void*, uintptr_t, uintptr_t) = nullptr;
// Each table doubles as its sibling's bound flag: the stubs test it to skip the load, and the
// set-up functions test it to leave bound pointers alone. The two siblings are bound
// independently.
const KvShlibEntry* GEExpFuncPtrTbl = nullptr;
const KvShlibEntry* WPExpFuncPtrTbl = nullptr;

namespace {

void** geCallPointer(const char* name) {
  struct Row {
    const char* name;
    void** pointer;
  };
  static const Row rows[] = {
      {"KvFreeGFXbyPID", slot(&GEEXPORT_KvFreeGFXbyPID)},
      {"KvGetGFXfromUID", slot(&GEEXPORT_KvGetGFXfromUID)},
      {"KvGetPIDfromGFX", slot(&GEEXPORT_KvGetPIDfromGFX)},
      {"KvRenderIconObject", slot(&GEEXPORT_KvRenderIconObject)},
      {"GEDeletePieGroup", slot(&GEEXPORT_GEDeletePieGroup)},
      {"GEIsPieChart", slot(&GEEXPORT_GEIsPieChart)},
      {"extractChartIndexFromKEL", slot(&GEEXPORT_extractChartIndexFromKEL)},
      {"getGroupIndex", slot(&GEEXPORT_getGroupIndex)},
      {"gfree", slot(&GEEXPORT_gfree)},
      {"gloc", slot(&GEEXPORT_gloc)},
      {"regloc", slot(&GEEXPORT_regloc)},
      {"ssbgChartUpdateGroup", slot(&GEEXPORT_ssbgChartUpdateGroup)},
  };
  // Names are compared exactly, case included. The linear search costs little, as it runs only
  // while the sibling is being bound.
  for (const Row& r : rows)
    if (std::strcmp(r.name, name) == 0) return r.pointer;
  return nullptr;
}

void** wpCallPointer(const char* name) {
  if (std::strcmp(name, "WpLinkName") == 0) return slot(&WPEXPORT_WpLinkName);
  if (std::strcmp(name, "WpStyleName") == 0) return slot(&WPEXPORT_WpStyleName);
  if (std::strcmp(name, "WpWritePassedDoc") == 0) return slot(&WPEXPORT_WpWritePassedDoc);
  return nullptr;
}

}  // namespace

// The index only selects the name handed to the loader; whichever import asks first, the whole
// table is bound. Calling this again after a success repeats the load, the binding and the macro
// installation.
int SHLoadAndSnap_GE(int index) {
  const char* wanted = index >= 0 && index < GE_COUNT ? kGeNames[index] : "";
  return loadAndSnap(KV_SHLIB_GRAPHICS, wanted, &GEExpFuncPtrTbl, gGeImports, geCallPointer);
}

int SHLoadAndSnap_WP(int index) {
  const char* wanted = index >= 0 && index < WP_COUNT ? kWpNames[index] : "";
  return loadAndSnap(KV_SHLIB_WORDS, wanted, &WPExpFuncPtrTbl, gWpImports, wpCallPointer);
}

// The chart functions are set on every call, even when the module is already bound. Each lambda
// reads its pointer when it is called, so it follows the change from stub to sibling; a copy of
// the pointer's value would keep going through the stub.
void InitShlibImportFuncPtrs_GE() {
  // The charts call through the import pointers, bound or not.
  ssChartGraphics = SSChartGraphics{
      [](int uid) { return GEEXPORT_KvGetGFXfromUID(uid); },
      [](void* ge, size_t size) { return GEEXPORT_gloc(ge, size); },
      [](void* ge, uintptr_t name, void** chart, int* index) {
        return GEEXPORT_extractChartIndexFromKEL(ge, name, chart, index);
      },
      [](void* ge, void* chart, const char* group, int* index) { return GEEXPORT_getGroupIndex(ge, chart, group, index); },
      [](void* ge, const char* chart, const char* group, int part, uintptr_t record) {
        return GEEXPORT_ssbgChartUpdateGroup(ge, chart, group, part, record);
      },
      [](void* ge, const char* chart) { return GEEXPORT_GEIsPieChart(ge, chart); },
      [](void* ge, const char* chart, const char* group) { return GEEXPORT_GEDeletePieGroup(ge, chart, group); },
  };
  // Once bound, the pointers must not go back to the stubs: with the table set, a stub skips the
  // load and calls through its pointer, which would be itself.
  if (GEExpFuncPtrTbl) return;
  GEEXPORT_KvFreeGFXbyPID = KvFreeGFXbyPID;
  GEEXPORT_KvGetGFXfromUID = KvGetGFXfromUID;
  GEEXPORT_KvGetPIDfromGFX = KvGetPIDfromGFX;
  GEEXPORT_KvRenderIconObject = KvRenderIconObject;
  GEEXPORT_GEDeletePieGroup = GEDeletePieGroup;
  GEEXPORT_GEIsPieChart = GEIsPieChart;
  GEEXPORT_extractChartIndexFromKEL = extractChartIndexFromKEL;
  GEEXPORT_getGroupIndex = getGroupIndex;
  GEEXPORT_gfree = gfree;
  GEEXPORT_gloc = gloc;
  GEEXPORT_regloc = regloc;
  GEEXPORT_ssbgChartUpdateGroup = ssbgChartUpdateGroup;
}

void InitShlibImportFuncPtrs_WP() {
  // The same guard as for the graphics module, so repeating the set-up after a load leaves the
  // bound pointers in place.
  if (WPExpFuncPtrTbl) return;
  WPEXPORT_WpLinkName = WpLinkName;
  WPEXPORT_WpStyleName = WpStyleName;
  WPEXPORT_WpWritePassedDoc = WpWritePassedDoc;
}

// Loads nothing itself; each sibling is loaded only when one of its own stubs is first called.
void InitShlibImportFuncPtrs() {
  InitShlibImportFuncPtrs_GE();
  InitShlibImportFuncPtrs_WP();
}
