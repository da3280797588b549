// The lazy imports. Each stub has its function's own signature, so a pointer a bound
// function returns is never cut to 32 bits.
#include "wpimports.h"

#include <type_traits>

#include "kvshlib.h"
#include "wpapp.h"
#include "wpgeexp.h"
#include "wplingu.h"

namespace {

// What a stub answers when its module is not there: 0, null, or nothing.
template <class T>
T none() {
  // For a void import the return is compiled away, which lets one macro body serve clearGE as well
  // as gloc.
  if constexpr (!std::is_void_v<T>) return T{};
}

// The import lists the host fills by name, ended by a null pair.
KvShlibEntry geImports[] = {
    {"KvGFXFromData", nullptr}, {"KvRenderIconObject", nullptr}, {"CvtAttrText", nullptr},
    {"badAssert", nullptr},     {"clearGE", nullptr},            {"colormapInit", nullptr},
    {"gloc", nullptr},          {"makeThing", nullptr},          {"tAddToGroup", nullptr},
    {nullptr, nullptr},
};
// The position of a row is part of the contract: the index passed to WP_STUB and the subscripts in
// SHLoadAndSnap_PROX must both follow this order. Moving a row without them would bind a pointer
// to a function of another signature.
KvShlibEntry proxImports[] = {
    {"pub_sahypref", nullptr}, {"pub_sahyspcl", nullptr}, {"pub_token", nullptr}, {"tokinit", nullptr}, {nullptr, nullptr},
};

// Each stub binds its module and calls the bound function; a function the module's
// table lacks answers 0 as an unloaded module does.
#define WP_STUB(module, index, name, ret, params, args)                          \
  ret stub_##name params {                                                        \
    if (!module##ExpFuncPtrTbl && !SHLoadAndSnap_##module(index)) return none<ret>(); \
    if (module##EXPORT_##name == stub_##name) return none<ret>();                 \
    return module##EXPORT_##name args;                                            \
  }

// Declared ahead of their bodies because the pointers below start out holding these stubs, while
// the bodies generated by WP_STUB read those same pointers.
GE* stub_KvGFXFromData(KelData);
intptr_t stub_KvRenderIconObject(void*, KelData, void*);
thing* stub_CvtAttrText(GE*, CvtState*, Point, const ThingAttr*, int, const char*, int, int);
void stub_badAssert(const char*, int);
void stub_clearGE(GE*);
void stub_colormapInit(GE*);
void* stub_gloc(GE*, size_t);
thing* stub_makeThing(GE*, int, const ThingAttr*);
int stub_tAddToGroup(GE*, thing*, thing*, int);
int stub_pub_sahypref(unsigned char);
int stub_pub_sahyspcl(unsigned char);
SpTokenizer* stub_pub_token();
int stub_tokinit(SpTokenizer*, int);

}  // namespace

// Null means not bound. The stubs test this before asking for a load, and the Init functions test
// it before putting stubs back; only a successful SHLoadAndSnap sets it.
const void* GEExpFuncPtrTbl = nullptr;
const void* PROXExpFuncPtrTbl = nullptr;

// Initialized with the stubs' addresses, so a call made before InitShlibImportFuncPtrs has run
// still reaches a stub and not a null pointer.
GE* (*GEEXPORT_KvGFXFromData)(KelData) = stub_KvGFXFromData;
intptr_t (*GEEXPORT_KvRenderIconObject)(void*, KelData, void*) = stub_KvRenderIconObject;
thing* (*GEEXPORT_CvtAttrText)(GE*, CvtState*, Point, const ThingAttr*, int, const char*, int, int) = stub_CvtAttrText;
void (*GEEXPORT_badAssert)(const char*, int) = stub_badAssert;
void (*GEEXPORT_clearGE)(GE*) = stub_clearGE;
void (*GEEXPORT_colormapInit)(GE*) = stub_colormapInit;
void* (*GEEXPORT_gloc)(GE*, size_t) = stub_gloc;
thing* (*GEEXPORT_makeThing)(GE*, int, const ThingAttr*) = stub_makeThing;
int (*GEEXPORT_tAddToGroup)(GE*, thing*, thing*, int) = stub_tAddToGroup;
int (*PROXEXPORT_pub_sahypref)(unsigned char) = stub_pub_sahypref;
int (*PROXEXPORT_pub_sahyspcl)(unsigned char) = stub_pub_sahyspcl;
SpTokenizer* (*PROXEXPORT_pub_token)() = stub_pub_token;
int (*PROXEXPORT_tokinit)(SpTokenizer*, int) = stub_tokinit;

namespace {

// A first GEEXPORT_gloc(ge, 64) enters stub_gloc, finds GEExpFuncPtrTbl null and calls
// SHLoadAndSnap_GE(6); that replaces the pointer, and the stub forwards the 64 to the real
// function. Later calls through the pointer skip the stub. The comparison of the pointer with the
// stub is what stops a name the module lacks from making the stub call itself without end.
WP_STUB(GE, 0, KvGFXFromData, GE*, (KelData d), (d))
WP_STUB(GE, 1, KvRenderIconObject, intptr_t, (void* drawable, KelData o, void* target), (drawable, o, target))
WP_STUB(GE, 2, CvtAttrText, thing*,
        (GE* ge, CvtState* s, Point p, const ThingAttr* a, int n, const char* t, int np, int fw),
        (ge, s, p, a, n, t, np, fw))
WP_STUB(GE, 3, badAssert, void, (const char* file, int line), (file, line))
WP_STUB(GE, 4, clearGE, void, (GE* ge), (ge))
WP_STUB(GE, 5, colormapInit, void, (GE* ge), (ge))
WP_STUB(GE, 6, gloc, void*, (GE* ge, size_t n), (ge, n))
WP_STUB(GE, 7, makeThing, thing*, (GE* ge, int kind, const ThingAttr* a), (ge, kind, a))
WP_STUB(GE, 8, tAddToGroup, int, (GE* ge, thing* g, thing* m, int i), (ge, g, m, i))
WP_STUB(PROX, 0, pub_sahypref, int, (unsigned char p), (p))
WP_STUB(PROX, 1, pub_sahyspcl, int, (unsigned char p), (p))
WP_STUB(PROX, 2, pub_token, SpTokenizer*, (), ())
WP_STUB(PROX, 3, tokinit, int, (SpTokenizer* t, int mode), (t, mode))

// A bound pointer of the list, or the stub when the module's table lacks the name
// (the stub then answers 0).
template <class F>
void take(F* slot, void* bound, F stub) {
  *slot = bound ? reinterpret_cast<F>(bound) : stub;
}

}  // namespace

// The index only tells the loader which import asked, 6 being "gloc"; whichever it is, all nine
// imports are bound in this one pass.
int SHLoadAndSnap_GE(int index) {
  const KvShlibEntry* table = KvLoadShlib(KV_SHLIB_GRAPHICS, geImports[index].name);
  // Leaves before any pointer or table is touched, so the stubs stay in place and the next call
  // tries the load again.
  if (!table) return 0;
  // Fills the function column of geImports by name, so it has to come before the take calls that
  // read that column. The subscripts there repeat the order of the list.
  KvBindShlibImportFuncs(geImports, table);
  take(&GEEXPORT_KvGFXFromData, geImports[0].function, stub_KvGFXFromData);
  take(&GEEXPORT_KvRenderIconObject, geImports[1].function, stub_KvRenderIconObject);
  take(&GEEXPORT_CvtAttrText, geImports[2].function, stub_CvtAttrText);
  take(&GEEXPORT_badAssert, geImports[3].function, stub_badAssert);
  take(&GEEXPORT_clearGE, geImports[4].function, stub_clearGE);
  take(&GEEXPORT_colormapInit, geImports[5].function, stub_colormapInit);
  take(&GEEXPORT_gloc, geImports[6].function, stub_gloc);
  take(&GEEXPORT_makeThing, geImports[7].function, stub_makeThing);
  take(&GEEXPORT_tAddToGroup, geImports[8].function, stub_tAddToGroup);
  // Marked as bound before the macro packages are installed, so a stub reached during that step
  // does not start a second load.
  GEExpFuncPtrTbl = table;
  KvKelInstallForShlib(KV_SHLIB_GRAPHICS);
  // The instance look-up of macro values goes through the bound module too.
  static const WpExportEntry bound[] = {{"KvGFXFromData", reinterpret_cast<void (*)()>(geImports[0].function)},
                                        {nullptr, nullptr}};
  // The list is static, so it outlives this call. Its initializer runs once and copies
  // geImports[0].function, which is why it stands after the binding and not at the top of the
  // function.
  WpBindGraphicsExports(bound);
  return 1;
}

// Works as SHLoadAndSnap_GE does for the four linguistic imports, with its own list and table, so
// either module can be bound while the other is not.
int SHLoadAndSnap_PROX(int index) {
  const KvShlibEntry* table = KvLoadShlib(KV_SHLIB_LINGU, proxImports[index].name);
  if (!table) return 0;
  KvBindShlibImportFuncs(proxImports, table);
  take(&PROXEXPORT_pub_sahypref, proxImports[0].function, stub_pub_sahypref);
  take(&PROXEXPORT_pub_sahyspcl, proxImports[1].function, stub_pub_sahyspcl);
  take(&PROXEXPORT_pub_token, proxImports[2].function, stub_pub_token);
  take(&PROXEXPORT_tokinit, proxImports[3].function, stub_tokinit);
  PROXExpFuncPtrTbl = table;
  KvKelInstallForShlib(KV_SHLIB_LINGU);
  return 1;
}

void InitShlibImportFuncPtrs_GE() {
  // A bound module must keep its pointers. With the table set and a pointer back at its stub, the
  // stub would skip the load, see itself in the pointer and answer 0 from then on.
  if (GEExpFuncPtrTbl) return;
  GEEXPORT_KvGFXFromData = stub_KvGFXFromData;
  GEEXPORT_KvRenderIconObject = stub_KvRenderIconObject;
  GEEXPORT_CvtAttrText = stub_CvtAttrText;
  GEEXPORT_badAssert = stub_badAssert;
  GEEXPORT_clearGE = stub_clearGE;
  GEEXPORT_colormapInit = stub_colormapInit;
  GEEXPORT_gloc = stub_gloc;
  GEEXPORT_makeThing = stub_makeThing;
  GEEXPORT_tAddToGroup = stub_tAddToGroup;
}

void InitShlibImportFuncPtrs_PROX() {
  // Guarded by its own table, so a bound graphics module does not keep these four from being
  // reset.
  if (PROXExpFuncPtrTbl) return;
  PROXEXPORT_pub_sahypref = stub_pub_sahypref;
  PROXEXPORT_pub_sahyspcl = stub_pub_sahyspcl;
  PROXEXPORT_pub_token = stub_pub_token;
  PROXEXPORT_tokinit = stub_tokinit;
}

void InitShlibImportFuncPtrs() {
  InitShlibImportFuncPtrs_GE();
  InitShlibImportFuncPtrs_PROX();
  // The line fitter and the spelling check reach the linguistic library through the
  // imports from now on, whatever they are bound to.
  WpHyphen = {[](unsigned char p) { return PROXEXPORT_pub_sahypref(p); },
              [](unsigned char p) { return PROXEXPORT_pub_sahyspcl(p); }};
  // The lambdas read the import pointer at the moment of the call, so hooks handed out now follow
  // a binding that happens later. Storing the pointer's present value would keep the stub, and
  // every call would go through its tests again.
  WpTokens = {[] { return PROXEXPORT_pub_token(); }, [](SpTokenizer* t, int mode) { return PROXEXPORT_tokinit(t, mode); }};
  // The graphics export makes its objects through the graphics module's imports.
  WpGeObjects = {[](GE* ge, CvtState* s, Point p, const ThingAttr* a, int n, const char* t, int np, int fw) {
                   // Reached through the same kind of late look-up: the first object the graphics
                   // export makes can be what loads the graphics module.
                   return GEEXPORT_CvtAttrText(ge, s, p, a, n, t, np, fw);
                 },
                 [](GE* ge) { GEEXPORT_colormapInit(ge); }, [](GE* ge, size_t n) { return GEEXPORT_gloc(ge, n); },
                 [](GE* ge, int kind, const ThingAttr* a) { return GEEXPORT_makeThing(ge, kind, a); },
                 [](GE* ge, thing* g, thing* m, int i) { return GEEXPORT_tAddToGroup(ge, g, m, i); }};
}
