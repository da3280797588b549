// The shell's services. The ribbon belongs to the window, so a document without
// one (a test's) has nothing to refill.
#include "geshell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gehooks.h"
#include "grmacro.h"
#include "kvgrhost.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "xlt.h"

void loadColormapIntoRibbon(GE* ge) {
  if (!ge->shell) return;
}

int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k) {
  return loadCmapEntry(ge, map, name, transparent, value, c, m, y, k);
}

void geInstallEditorHooks() {
  geInstallHooks({loadColormapIntoRibbon, geAddColorToCmap, gePokeDialogs, grSwitchPresentationMode,
                  grDestroyInsetData, pxGetRez, pxGetColinfo, nullptr, gr_set_doc_modify_flag});
}

namespace {

// A profile value by its catalogue number; null when unset or empty.
const char* setting(int key) {
  char name[16];
  std::snprintf(name, sizeof name, "%d", key);
  const char* v = UPbyName(name);
  return v && *v ? v : nullptr;
}

char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

}  // namespace

void grReadProfile(GE* ge, int) {
  if (const char* v = setting(5262)) {
    const int n = std::atoi(v);
    ge->pickAperture = n <= 1 ? 3 : n >= 100 ? 199 : 2 * n;
  }
  if (const char* v = setting(5263)) ge->dragDetailLimit = std::max(1, std::atoi(v));
  if (const char* v = setting(5196)) ge->autosaveInterval = std::max(0, std::atoi(v)) * 60;
}

char* GEFetchUserName(GE* ge) {
  const char* name = setting(5205);
  if (!name) name = Agetuser();
  return name && *name ? copyText(ge, name) : nullptr;
}

void grUnlockFile(GE* ge, const char* path, int) {
  if (!(ge->fileRec.modFlags & kGeLockHeld)) return;
  if (path) AFTaskUnlockFile(path);
  ge->fileRec.modFlags &= uint8_t(~kGeLockHeld);
}

GE* grMainInit(int task, int mainGraphic, int gfxId) {
  auto* ge = static_cast<GE*>(TaskCalloc(task, 1, sizeof(GE)));
  if (!ge) return nullptr;
  ge->pid = task;
  ge->gfxId = gfxId;
  if (mainGraphic) ge->taskFlags |= kGeMainGraphic;
  ge->zoomX = ge->zoomY = 1000;
  ge->fileRec.docClass = 11;
  const int metric = KvMetric();
  GeCodecFields& c = ge->cvt;
  c.dotsPerInch = 1000;
  c.gridSpacing = metric ? 394 : 250;
  c.unitDigits = metric ? 2 : 3;
  c.unitSize = metric ? 394 : 1000;
  c.unitName = copyText(ge, metric ? XLT("cm") : XLT2("Measurement unit", "in."));
  ge->aidFlags = uint8_t(0x08 | (metric ? kGeMetric : 0));
  grInitBasePrint(ge, &ge->printInfo, metric, 0, 0);
  ge->viewFlags = 0x08;
  ge->eventWord = 0xFF;
  ge->lastPointer = {32767, 32767};
  ge->strokeFollows = 1;
  ge->pickAperture = 90;
  ge->dragDetailLimit = 5;
  ge->smoothPasses = 1;
  ge->defTransition[1] = -1;
  ge->defTransition[2] = 1;
  ge->defPageExtras[4] = -1;
  ge->defPageExtras[7] = 1;
  ge->defPageExtras[10] = 50;
  c.slideShowFlags = 0x03;
  c.slideShowValues[1] = -1;  // the last slide of no page
  ge->pointBuffer = static_cast<GePathEntry*>(gloc(ge, sizeof(GePathEntry)));
  if (ge->pointBuffer) {
    ge->pointBufferSlots = 1;
    ge->pointBuffer[0] = {256, 256, 0, 0, static_cast<Point*>(gloc(ge, 256 * sizeof(Point))),
                          static_cast<Point*>(gloc(ge, 256 * sizeof(Point)))};
  }
  grReadProfile(ge, mainGraphic);
  if (ge->autosaveInterval > 0) ge->textFlags |= kGeAutosaveSet;
  const GePrintInfo& p = ge->printInfo;
  ge->pageOriginX = p.margins[0] + p.pageX;
  ge->pageOriginY = p.margins[1] + p.pageY;
  ge->viewX = ge->scrollPosX = ge->pageOriginX;
  ge->viewY = ge->scrollPosY = ge->pageOriginY;
  ge->winRect[2] = 5500;
  ge->winRect[3] = 5200;
  ge->dragStart = {1000 / ge->zoomX * 2750 + ge->viewX, 1000 / ge->zoomY * 2600 + ge->viewY};
  ge->textCursor[0] = ge->dragStart.x;
  ge->textCursor[1] = ge->dragStart.y;
  return ge;
}

void grZoomToFit(GE* ge, int percentage, int) {
  if (!ge->shell) return;
  int zoom = percentage * 10;
  const GePrintInfo& p = ge->printInfo;
  if (zoom <= 0 && p.pageWidth > 0 && p.pageHeight > 0) {
    const int64_t across = int64_t(ge->winRect[2] - ge->winRect[0]) * 1000 / p.pageWidth;
    const int64_t down = int64_t(ge->winRect[3] - ge->winRect[1]) * 1000 / p.pageHeight;
    zoom = int(std::max<int64_t>(1, std::min(across, down)));
  }
  ge->zoomX = ge->zoomY = zoom;
  ge->viewX = ge->pageOriginX;
  ge->viewY = ge->pageOriginY;
}
