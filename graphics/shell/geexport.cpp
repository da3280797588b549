// The module's 86 entry points, in byte order of their names (every upper-case
// initial before every lower-case one), then the null pair.
#include "geexport.h"

#include "chartkel.h"
#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gecodec.h"
#include "gedoc.h"
#include "gedoclinks.h"
#include "kvgrcodec.h"
#include "geopen.h"
#include "gepage.h"
#include "getemplate.h"
#include "gesel.h"
#include "geshell.h"
#include "gecmdstatus.h"
#include "gemenu.h"
#include "gethimble.h"
#include "geinsetsvc.h"
#include "geview.h"
#include "grattr.h"
#include "grgfx.h"
#include "grmacro.h"
#include "ssbgchart.h"

namespace {

// Hands the module's functions to callers that know them only by name. The first call of
// GEGetExportTable runs InitShlibImportFuncPtrs, so the chart and editor hooks and the graphics
// codec are in place before the caller gets the table. The binding function does not look at the
// flag itself, so a direct call installs everything again. The entries with empty bodies are in
// the table too, so looking up their names yields a function that can be called.
int gExportAsked = 0;

template <class F>
void* fn(F* f) {
  // The function's type is lost here, so a caller must cast the pointer back to the exact
  // signature before calling. Casting a function pointer to void* relies on a platform where both
  // have the same form, as dynamic symbol lookup does.
  return reinterpret_cast<void*>(f);
}

using PaintListAdd = int (*)(GE*, thing*, int, int);

// A new row goes at its byte-order place: GEUpdateMenuBarInfo stands before GEthimble because 'U'
// sorts below 't'. The null pair must stay last, since the table carries no count. The name is
// what callers look up and may differ from the function, as badAssert does from geBadAssert. The
// cast on tAddToPaintList names the four-argument form, so that fn gets one definite type.
const GeExportEntry kExports[] = {
    {"CvtAttrText", fn(CvtAttrText)},
    {"GECmdStatus", fn(GECmdStatus)},
    {"GEDeletePieGroup", fn(GEDeletePieGroup)},
    {"GEIsPieChart", fn(GEIsPieChart)},
    {"GEKelInstall", fn(GEKelInstall)},
    {"GEKelMacroId", fn(GEKelMacroId)},
    {"GEMenuBarInfoModified", fn(GEMenuBarInfoModified)},
    {"GETiffToGE", fn(GETiffToGE)},
    {"GEUpdateMenuBarInfo", fn(GEUpdateMenuBarInfo)},
    {"GEthimble", fn(GEthimble)},
    {"GetWashoutColor", fn(GetWashoutColor)},
    {"GrGetDocLinksInfo", fn(GrGetDocLinksInfo)},
    {"GrLocalizeDocLinks", fn(GrLocalizeDocLinks)},
    {"GrSetDocLinksInfo", fn(GrSetDocLinksInfo)},
    {"GrSetRmInfo", fn(GrSetRmInfo)},
    {"KelbAssignGraphic", fn(KelbAssignGraphic)},
    {"KelbCreateGraphic", fn(KelbCreateGraphic)},
    {"KelbDestroyGraphic", fn(KelbDestroyGraphic)},
    {"KelbGetGraphic", fn(KelbGetGraphic)},
    {"KelbGraphicFuncs", fn(KelbGraphicFuncs)},
    {"KelbLoadGraphic", fn(KelbLoadGraphic)},
    {"KelbReadGraphicBuffer", fn(KelbReadGraphicBuffer)},
    {"KelbReadGraphicFile", fn(KelbReadGraphicFile)},
    {"KelbReadRasterInfo", fn(KelbReadRasterInfo)},
    {"KelbWriteGraphicBuffer", fn(KelbWriteGraphicBuffer)},
    {"KelbWriteGraphicFile", fn(KelbWriteGraphicFile)},
    {"KvFreeGFXbyPID", fn(KvFreeGFXbyPID)},
    {"KvGFXFromData", fn(KvGFXFromData)},
    {"KvGetGFXfromUID", fn(KvGetGFXfromUID)},
    {"KvGetPIDfromGFX", fn(KvGetPIDfromGFX)},
    {"KvMakeGFXData", fn(KvMakeGFXData)},
    {"KvRenderIconObject", fn(KvRenderIconObject)},
    {"PXthimble", fn(PXthimble)},
    {"addStrToTextBox", fn(addStrToTextBox)},
    {"badAssert", fn(geBadAssert)},
    {"calcExtents", fn(calcExtents)},
    {"clearGE", fn(clearGE)},
    {"colormapInit", fn(colormapInit)},
    {"convertPath", fn(convertPath)},
    {"cvtInsertNewLines", fn(cvtInsertNewLines)},
    {"disposePaths", fn(disposePaths)},
    {"disposeThing", fn(disposeThing)},
    {"ellToPath", fn(ellToPath)},
    {"extractChartIndexFromKEL", fn(extractChartIndexFromKEL)},
    {"extractSizeAndAngle", fn(extractSizeAndAngle)},
    {"foundCmap", fn(foundCmap)},
    {"freeCmap", fn(freeCmap)},
    {"gClearPage", fn(gClearPage)},
    {"gConvertUnitsToDots", fn(gConvertUnitsToDots)},
    {"gInstantiateTxt", fn(gInstantiateTxt)},
    {"gJavaCursor", fn(gJavaCursor)},
    {"gJavaFillrect", fn(gJavaFillrect)},
    {"gJavaMaskBits", fn(gJavaMaskBits)},
    {"gResetPage", fn(gResetPage)},
    {"geFilterDocToCurRev", fn(geFilterDocToCurRev)},
    {"geVerifyPNameCollision", fn(geVerifyPNameCollision)},
    {"gematherr", fn(gematherr)},
    {"getEllPath", fn(getEllPath)},
    {"getGroupIndex", fn(getGroupIndex)},
    {"getTextInfo", fn(getTextInfo)},
    {"gfree", fn(gfree)},
    {"gloc", fn(gloc)},
    {"grApplyTemplateToChild", fn(grApplyTemplateToChild)},
    {"grCreateInsetImageGraphic", fn(grCreateInsetImageGraphic)},
    {"grDestroyInsetGraphic", fn(grDestroyInsetGraphic)},
    {"grInitBasePrint", fn(grInitBasePrint)},
    {"grInitPresentationPrint", fn(grInitPresentationPrint)},
    {"grMeasureInsetObject", fn(grMeasureInsetObject)},
    {"grMeasureInsetObjectArea", fn(grMeasureInsetObjectArea)},
    {"grMouseDotsToUnits", fn(grMouseDotsToUnits)},
    {"grPackageInsetObject", fn(grPackageInsetObject)},
    {"grPackageMouseData", fn(grPackageMouseData)},
    {"grRenderAssociatedGraphic", fn(grRenderAssociatedGraphic)},
    {"initDefaultMapWithDefaults", fn(initDefaultMapWithDefaults)},
    {"isRectForm", fn(isRectForm)},
    {"kvtNeedBullet", fn(kvtNeedBullet)},
    {"loadCmapEntry", fn(loadCmapEntry)},
    {"makeData", fn(makeData)},
    {"makePrim", fn(makePrim)},
    {"makeThing", fn(makeThing)},
    {"regloc", fn(regloc)},
    {"removeFromGroup", fn(removeFromGroup)},
    {"ssbgChartUpdateGroup", fn(ssbgChartUpdateGroup)},
    {"tAddToGroup", fn(tAddToGroup)},
    {"tAddToPaintList", fn(static_cast<PaintListAdd>(tAddToPaintList))},
    {"textMsg", fn(textMsg)},
    {"unionExtents", fn(unionExtents)},
    {nullptr, nullptr},
};

}  // namespace

extern "C" const GeExportEntry* GEGetExportTable() {
  if (!gExportAsked) {
    InitShlibImportFuncPtrs();
    // Set only after the binding has returned; later calls skip straight to the table.
    gExportAsked = 1;
  }
  // The table is static and constant: the pointer stays valid between calls and the caller must
  // not free it.
  return kExports;
}

// The module imports nothing through a table; binding it gives the charts and the
// object library their hooks (the editor's window drawing of texts among them).
extern "C" void InitShlibImportFuncPtrs() {
  geInstallChartHooks();
  geInstallEditorHooks();
  // Other modules convert graphics texts through the host with the module's codec.
  static const KvGraphicsCodec codec = {
      [](void* ge, void* rec, int direction, int a, int b) {
        // The host sees only untyped pointers, so each callback restores the module's own types.
        // None of them captures anything, which is what lets them convert to the plain function
        // pointers of the codec.
        return GCthimble(static_cast<GE*>(ge), static_cast<GeFileRec*>(rec), direction, a, b);
      },
      [](void* ge) { mlFreeDocument(static_cast<GE*>(ge)); },
      [](void* ge, void* block) { gfree(static_cast<GE*>(ge), block); }};
  // The host is given the address, so the codec is static and outlives this call.
  KvSetGraphicsCodec(&codec);
}

extern "C" void GETiffToGE() {}

extern "C" void gematherr() {}

// The pixel editor runs inside the graphics task; its own task main has nothing to do.
extern "C" void PXthimble() {}

// Reads the flag without asking for the table, so it never triggers the binding.
int geExportTableAsked() { return gExportAsked; }
