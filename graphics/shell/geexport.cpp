// The rows are the entry points that exist in this build, in byte order of their
// names (every upper-case initial before every lower-case one); later work adds
// its rows in their places.
#include "geexport.h"

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "geopen.h"
#include "gepage.h"
#include "gesel.h"
#include "grgfx.h"
#include "grmacro.h"

namespace {

int gExportAsked = 0;

template <class F>
void* fn(F* f) {
  return reinterpret_cast<void*>(f);
}

using PaintListAdd = int (*)(GE*, thing*, int, int);

const GeExportEntry kExports[] = {
    {"CvtAttrText", fn(CvtAttrText)},
    {"GEKelInstall", fn(GEKelInstall)},
    {"GEKelMacroId", fn(GEKelMacroId)},
    {"GETiffToGE", fn(GETiffToGE)},
    {"GetWashoutColor", fn(GetWashoutColor)},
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
    {"extractSizeAndAngle", fn(extractSizeAndAngle)},
    {"foundCmap", fn(foundCmap)},
    {"freeCmap", fn(freeCmap)},
    {"gClearPage", fn(gClearPage)},
    {"gConvertUnitsToDots", fn(gConvertUnitsToDots)},
    {"gInstantiateTxt", fn(gInstantiateTxt)},
    {"gResetPage", fn(gResetPage)},
    {"geFilterDocToCurRev", fn(geFilterDocToCurRev)},
    {"geVerifyPNameCollision", fn(geVerifyPNameCollision)},
    {"getEllPath", fn(getEllPath)},
    {"getTextInfo", fn(getTextInfo)},
    {"gfree", fn(gfree)},
    {"gloc", fn(gloc)},
    {"grInitBasePrint", fn(grInitBasePrint)},
    {"grInitPresentationPrint", fn(grInitPresentationPrint)},
    {"grMouseDotsToUnits", fn(grMouseDotsToUnits)},
    {"grPackageMouseData", fn(grPackageMouseData)},
    {"initDefaultMapWithDefaults", fn(initDefaultMapWithDefaults)},
    {"isRectForm", fn(isRectForm)},
    {"kvtNeedBullet", fn(kvtNeedBullet)},
    {"loadCmapEntry", fn(loadCmapEntry)},
    {"makeData", fn(makeData)},
    {"makePrim", fn(makePrim)},
    {"makeThing", fn(makeThing)},
    {"regloc", fn(regloc)},
    {"removeFromGroup", fn(removeFromGroup)},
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
    gExportAsked = 1;
  }
  return kExports;
}

extern "C" void InitShlibImportFuncPtrs() {}

extern "C" void GETiffToGE() {}

int geExportTableAsked() { return gExportAsked; }
