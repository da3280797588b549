// The export table holds the functions the host calls by name; rows are added as
// their functions are built, and the order is the host's look-up order.
#include "wpexports.h"

#include "dsembed.h"
#include "dsmain.h"
#include "kvhostsvc.h"
#include "kvsched.h"
#include "kvtasks.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpbltn.h"
#include "wpcall.h"
#include "wpcreate.h"
#include "wphost.h"
#include "wpimports.h"
#include "wpkelbds.h"
#include "wplink.h"
#include "wpmain.h"
#include "wpmenu.h"
#include "wpnames.h"
#include "wpwrite.h"

namespace {

// The table stores plain addresses, so the signature is lost here: whoever takes a row must cast
// the pointer back to the exact type of the named function before calling it.
template <class F>
void* fn(F f) {
  return reinterpret_cast<void*>(f);
}

// Goes from false to true once and is not reset, so the set-up below runs a single time per
// process.
bool gBound = false;

// Byte order puts capitals before small letters: "WPthimble" comes before "WpLinkName" because 'P'
// sorts below 'p', and the names starting with "html" and "wp" come last. A new row goes at its
// sorted place, above the null pair.
const KvShlibEntry WPexp_fntable[] = {
    {"AllowJavaWp", fn(AllowJavaWp)},
    {"DCCmdStatus", fn(DCCmdStatus)},
    {"EDtester", fn(EDtester)},
    {"EQCmdStatus", fn(EQCmdStatus)},
    {"EQthimble", fn(EQthimble)},
    {"HTMLCmdStatus", fn(HTMLCmdStatus)},
    {"HTMLthimble", fn(HTMLthimble)},
    {"KelbAssignWpInstance", fn(KelbAssignWpInstance)},
    {"KelbCreateWpInstance", fn(KelbCreateWpInstance)},
    {"KelbDestroyWpInstance", fn(KelbDestroyWpInstance)},
    {"KelbGetWpInstance", fn(KelbGetWpInstance)},
    {"KelbLoadWpInstance", fn(KelbLoadWpInstance)},
    {"KelbReadWpInstanceBuffer", fn(KelbReadWpInstanceBuffer)},
    {"KelbReadWpInstanceFile", fn(KelbReadWpInstanceFile)},
    {"KelbWpCall", fn(KelbWpCall)},
    {"KelbWpxCall", fn(KelbWpxCall)},
    {"KelbWriteWpInstanceBuffer", fn(KelbWriteWpInstanceBuffer)},
    {"KelbWriteWpInstanceFile", fn(KelbWriteWpInstanceFile)},
    {"KvFreeWPXbyPID", fn(KvFreeWPXbyPID)},
    {"KvfMeasureWpInsetObjectCoords", fn(KvfMeasureWpInsetObjectCoords)},
    {"MECmdStatus", fn(MECmdStatus)},
    {"MEthimble", fn(MEthimble)},
    {"WPAsserter", fn(WPAsserter)},
    {"WPKelInstall", fn(WPKelInstall)},
    {"WPUpdateMenuBarInfo", fn(WPUpdateMenuBarInfo)},
    {"WPthimble", fn(WPthimble)},
    {"WpLinkName", fn(WpLinkName)},
    {"WpSetRmInfo", fn(WpSetRmInfo)},
    {"WpStyleName", fn(WpStyleName)},
    {"WpWritePassedDoc", fn(WpWritePassedDoc)},
    {"WpxChangeDocLinksInfo", fn(WpxChangeDocLinksInfo)},
    {"WpxGetDocLinksInfo", fn(WpxGetDocLinksInfo)},
    {"WpxLocalizeDocLinks", fn(WpxLocalizeDocLinks)},
    {"htmlPackageInsetObject", fn(htmlPackageInsetObject)},
    {"wpMeasureInsetObject", fn(wpMeasureInsetObject)},
    {"wpMeasureInsetObjectCoords", fn(wpMeasureInsetObjectCoords)},
    {"wpPackageInsetObject", fn(wpPackageInsetObject)},
    {"wpRenderAssociatedGraphic", fn(wpRenderAssociatedGraphic)},
    {nullptr, nullptr},
};

}  // namespace

const KvShlibEntry* WPGetExportTable() {
  if (!gBound) {
    InitShlibImportFuncPtrs();
    // Temporary files of the module's tasks are the host's (exclusive, owner-only).
    KvServeHostTempFiles();
    // Set after both calls have returned, so WpExportsBound does not answer true for a set-up that
    // is half done.
    gBound = true;
  }
  return WPexp_fntable;
}

bool WpExportsBound() { return gBound; }

// There is no return statement because KelStrAbort does not come back: a call by this name ends in
// macro error 4135 carrying the function's name.
int EDtester(int, char**) { KelStrAbort(4135, "EDtester", nullptr); }

void wpRenderAssociatedGraphic(void* drawable, uintptr_t object, uintptr_t target) {
  // Element 1 is where packageInset in wpkelbds.cpp puts the instance. A value that is no array,
  // or names no instance, ends in the abort below, so DsRenderWpInstance gets a non-null wp.
  WPX* wp = KvIsArray(object) ? KvWPXFromArray(object, 1) : nullptr;
  if (!wp) KelStrAbort(4135, "", nullptr);
  DsRenderWpInstance(wp, static_cast<GdkDrawable*>(drawable), object, target);
}
