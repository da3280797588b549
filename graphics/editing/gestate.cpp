// Setting up the content of a graphics document and releasing a graphic. These
// reach the editor's page list and shell, so the programs that only convert
// documents never link this file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "gepage.h"
#include "grlockfile.h"
#include "kvgrhost.h"
#include "ofutil.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvtext.h"

char* geCopyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

namespace {

// The system attributes by attribute number; 18 and 35 are font indexes, set apart.
constexpr int32_t kSysAttr[TA_WORD_COUNT] = {
    0, 0, 2, 1, 1000, 5, 2, 1, 6, 0, 1, 0, 0, 0, 0, 2, 15, 15, 0, 180000, 0, 0, 0, 0, 10000, 0, 0,
    0, 0, 0, 0, 0, 0, 1000, 1, 0, 111, 0, 0, 250, 0, 0, 250, 10000, 10000, 0, 0, 125, 125, 250, 62, 0, 0, 0};

}  // namespace

int initAttrFlags(GE*, ThingAttr* attr) {
  for (int k = 0; k < TA_WORD_COUNT; k++)
    if (k != TA_STYS && k != TA_CBACK && k != TA_TAG) attr->set[k / 8] = uint8_t(attr->set[k / 8] | (1u << (k % 8)));
  return 0;
}

int initSysAttr(GE* ge) {
  ThingAttr& a = ge->sysAttr;
  a = ThingAttr{};
  initAttrFlags(ge, &a);
  std::memcpy(a.w, kSysAttr, sizeof a.w);
  a.w[TA_FONT] = GetFontIndex(ge, kvDefaultSerifFont ? kvDefaultSerifFont : "Times");
  a.w[TA_PARA0 + 6] = GetFontIndex(ge, "Zapf Dingbats");
  return 0;
}

int commentInit(GE* ge) {
  char version[64];
  std::snprintf(version, sizeof version, "%g (%s)", 5.0, "1416005");
  char* user = geWindowHooks().GEFetchUserName(ge);
  const char* name = user ? user : "???";
  const std::string now = KvGetTimeStr();
  const char* pairs[6][2] = {{"Creator", name},         {"Creation Date", now.c_str()},
                             {"Creation Version", version}, {"Revisor", name},
                             {"Last Modified", now.c_str()}, {"Last Modified Version", version}};
  auto* comments = static_cast<GeTextPair*>(gloc(ge, sizeof(GeTextPair) * 6));
  if (comments) {
    for (int i = 0; i < 6; i++) comments[i] = {geCopyText(ge, pairs[i][0]), geCopyText(ge, pairs[i][1])};
    ge->comments = comments;
    ge->commentCount = 6;
  }
  gfree(ge, user);
  return 0;
}

int printsetupInit(GE* ge) {
  const int metric = KvMetric();
  grInitBasePrint(ge, &ge->printInfo, metric, 0, 1);
  ge->pageOriginX = ge->printInfo.margins[0] + ge->printInfo.pageX;
  ge->pageOriginY = ge->printInfo.margins[1] + ge->printInfo.pageY;
  if (ge->docKind == 2) grInitPresentationPrint(ge, metric, 0, 1);
  return 0;
}

int initGE(GE* ge, int withPage) {
  commentInit(ge);
  ge->chartCount = ge->fontCount = ge->fillCount = ge->styleCount = ge->callbackCount = ge->tagCount = 0;
  ge->udoCount = 0;
  ge->charts = nullptr;
  ge->fonts = nullptr;
  ge->fills = nullptr;
  ge->styles = nullptr;
  ge->callbacks = nullptr;
  ge->tags = nullptr;
  ge->udos = nullptr;
  printsetupInit(ge);
  colormapInit(ge);
  initSysAttr(ge);
  ThingAttr& cur = ge->curAttr;
  cur = ge->sysAttr;
  cur.w[TA_FILL_FG] = 1;      // "Black"
  cur.w[TA_FILL_BG] = 0;      // "Transparent"
  cur.w[TA_LINE_FG] = 1;
  cur.w[TA_LINE_BG] = 2;      // "White"
  cur.w[TA_LINE_JOIN] = 3;    // the drawing mode: copy
  cur.w[TA_SHADOW_COLOR] = 6; // "Grey 50"
  ge->defAttr = ge->devAttr = cur;
  static constexpr int32_t widths[4] = {28, 42, 56, 70};
  std::memcpy(ge->cvt.palLineWidths, widths, sizeof widths);
  ge->curLayer = 0;
  ge->cvt.slideShowFlags |= 0x03;
  ge->cvt.slideShowValues[0] = 0;
  ge->cvt.slideShowValues[1] = ge->pageCount - 1;
  ge->cvt.slideShowValues[2] = 0;
  ge->pages = nullptr;
  ge->pageCount = 0;
  if (withPage && gAppendPage(ge) >= 0) {
    ge->loadedPageMirror = ge->curPage;
    ge->loadedCountMirror = ge->pageCount;
    ge->paintList = &ge->pages[ge->curPage].group;
    ge->nextPage = ge->curPage + 1 < ge->pageCount ? ge->curPage + 1 : 0;
  }
  return 0;
}

int grEmptyGraphic(GE* ge) {
  if (ge->freed) return 0;  // emptied once already
  grUnlockFile(ge, ge->fileRec.path, ge->fileRec.flags & kGeFileReadOnly);
  clearUndoList(ge);
  clearGE(ge);
  ge->freed = 1;
  gfree(ge, ge->cvt.unitName);
  gfree(ge, ge->statusText);
  for (int i = 0; ge->pointBuffer && i < ge->pointBufferSlots; i++) {
    gfree(ge, ge->pointBuffer[i].points);
    gfree(ge, ge->pointBuffer[i].controls);
  }
  gfree(ge, ge->pointBuffer);
  for (int i = 0; ge->partNames && ge->partNames[i]; i++) gfree(ge, ge->partNames[i]);
  gfree(ge, ge->partNames);
  // What would otherwise wait for the task's end goes now too, so that a graphic freed
  // inside a long-lived task leaves nothing behind.
  gfree(ge, ge->fileRec.path);
  gfree(ge, ge->fileRec.displayName);
  gfree(ge, ge->pendingTextAttrs);
  gResetClipPath(ge);
  geForgetPathAttr(ge);  // the text engine's records, not blocks of the task
  gfree(ge, ge->savedAttr);
  ge->savedAttr = nullptr;
  return 0;
}

int grFreeGraphic(GE* ge) {
  grEmptyGraphic(ge);
  gfree(ge, ge->macroImage);
  gfree(ge, ge);
  return 0;
}

int GESetAccess(GE* ge) {
  const mode_t mask = umask(0);
  umask(mask);
  auto access = [mask](mode_t write, mode_t read) { return (mask & write) ? ((mask & read) ? 0 : 1) : 2; };
  ge->fileRec.groupAccess = access(S_IWGRP, S_IRGRP);
  ge->fileRec.otherAccess = access(S_IWOTH, S_IROTH);
  return 0;
}

int reInitGe(GE* ge) {
  // A fresh document starts from the codec's defaults, as a document read from a file
  // does (resolution, tab size, slide style): they are what its first save writes.
  ResetGEstate(ge);
  initGE(ge, 1);
  GESetAccess(ge);
  setUndo(ge, 0, 0);
  return 0;
}
