// Fuzz target of drawings holding foreign pictures: the input read as a native
// drawing and scan-converted at a low resolution, each inset's picture (embedded as
// HEX text or linked, of any document type) read, fitted and drawn.
#include "gfxfuzz.h"
#include "imgraster.h"
#include "inset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfxInstallInsetDrawing();
  return gfxFuzzRead(readGraphicsDocument, data, size, [](GE* ge, GfxState*) {
    auto* raster = new GfxState;
    mlInit(ge, &raster->cvt);
    raster->tmpDir = "/tmp";
    raster->sysDir = KV_GFXCONV_SUITE;
    raster->langDir = KV_GFXCONV_SUITE "/eng";
    gfxPrimeState(ge, raster);
    raster->cvt.imgDepth = 24;
    raster->cvt.xRes = raster->cvt.yRes = 18;
    if (ge->curPage >= 0 && ge->curPage < ge->pageCount) ge->paintList = &ge->pages[ge->curPage].group;
    digitizeDrawing(ge, &raster->cvt);
    mlCleanupCvt(ge, &raster->cvt);
    delete raster;
  });
}
