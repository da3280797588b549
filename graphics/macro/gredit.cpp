// The editing macro functions that run the filing, marking, duplicating, arranging
// and delete commands by sub-command, and the modified state and zoom of a view.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gefile.h"
#include "gemarks.h"
#include "gepage.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "getools.h"
#include "geview.h"
#include "grmacro.h"

namespace {

// Element i of the argument array; a missing one gives the default.
int intArg(KelData args, int i, int fallback) {
  const KelData v = KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
}

double numberArg(KelData args, int i, double fallback) {
  const KelData v = KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsNullWord(v) ? fallback : KvFloatFromDataPtr(v);
}

void refreshMarks(GE* ge, int draw = 1) { markPart(ge, nullptr, 1, draw); }
void redraw(GE* ge) {
  setPalette(ge, 0);
  doPicture(ge, 1);
}
void selectionTool(GE* ge) { markPrim(ge, 0, 0); }
bool inSorter(const GE* ge) { return ge->docKind == 2 && ge->presView == 3; }
constexpr int kUndoPageInsert = 32;

char* pathError(GE* ge, int code) {
  return code ? grErrorString(ge, code, ge->fileRec.path ? ge->fileRec.path : "") : nullptr;
}

}  // namespace

char* grGetModified(GE* ge, KelData, KelData* result) {
  const bool modified = ge->fileRec.modFlags & kGeModified;
  *result = KvAddIntToArray(KvMakeArray(1), 0, modified ? -1 : 0);
  return nullptr;
}

char* grGetZoom(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(ge->zoomX / 10);
  return nullptr;
}

char* grSetRez(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int zoomX = KvIsArray(args) && KvArraySize(args) > 0 ? int(numberArg(args, 0, 100) * 10) : 1000;
  const int zoomY = KvIsArray(args) && KvArraySize(args) > 1 ? int(numberArg(args, 1, 100) * 10) : 1000;
  ge->session.zoomFlags &= ~0x20u;
  if ((ge->tool == 1 || ge->tool == 13 || ge->chosenTool == 1 || ge->chosenTool == 13) && ge->presView != 5) {
    terminateTextEdit(ge);
    noMarks(ge, 1, 1);
    selectionTool(ge);
  }
  statMsg(ge, 23574, 0);
  const int64_t width = int64_t(ge->winRect[2] - ge->winRect[0]), height = int64_t(ge->winRect[3] - ge->winRect[1]);
  const int64_t centreX = ge->viewX + width * 1000 / std::max(1, ge->zoomX) / 2;
  const int64_t centreY = ge->viewY + height * 1000 / std::max(1, ge->zoomY) / 2;
  ge->zoomX = std::max(100, zoomX);
  ge->zoomY = std::max(100, zoomY);
  rezImages(ge);
  const int64_t spanX = width * 1000 / ge->zoomX, spanY = height * 1000 / ge->zoomY;
  if (inSorter(ge)) {
    ge->viewX = ge->pageOriginX;
    ge->viewY = ge->pageOriginY;
  } else if (!(ge->docKind == 2 && ge->presView == 5)) {
    ge->viewX = int32_t(std::max<int64_t>(0, centreX - spanX / 2));
    ge->viewY = int32_t(std::max<int64_t>(0, centreY - spanY / 2));
  }
  updateScrollArea(ge, nullptr);
  const auto clampScroll = [](int64_t origin, int64_t span) {
    if (origin + span > 127999) origin = 128000 - span;
    return int32_t(std::max<int64_t>(0, origin));
  };
  geSetHScrollPos(ge, clampScroll(ge->viewX, spanX));
  geSetVScrollPos(ge, clampScroll(ge->viewY, spanY));
  gePokeDialogs(ge, 10230, nullptr);
  geJavaZoomInfo(ge);
  geSetRulerInfo(ge);
  return nullptr;
}

char* grDoFiling(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  int code = 0;
  switch (intArg(args, 0, -1)) {
    case 1: code = exitNoSave(ge); break;
    case 2: code = deleteDoc(ge); break;
    case 3: {
      const uint8_t readOnly = ge->fileRec.flags & kGeFileReadOnly;
      code = noExitNoSave(ge);
      if (code == 0) {
        setPalette(ge, 0);
        doPicture(ge, 1);
        if ((ge->fileRec.flags & kGeFileReadOnly) != readOnly) grUpdateTitle(ge);
      }
      break;
    }
    case 4: code = exitSave(ge); break;
    default: code = noExitSave(ge, 1); break;
  }
  return pathError(ge, code);
}

char* grDoMarking(GE* ge, KelData args, KelData*) {
  terminateTextEdit(ge);
  setUndo(ge, 0, 0);
  switch (intArg(args, 0, -1)) {
    case 1: unMarkAll(ge); break;
    case 2: markLast(ge); break;
    case 3: revMark(ge); break;
    case 4: markType(ge); break;
    case 5: markNext(ge); break;
    case 6: markPrev(ge); break;
    default: markAll(ge); break;
  }
  selectionTool(ge);
  setPalette(ge, 0);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grSingleDuplicate(GE* ge, KelData, KelData*) {
  if (inSorter(ge)) {
    copyMarkedSlides(ge);
  } else {
    refreshMarks(ge);
    selectionTool(ge);
    copyMarked(ge);
    redraw(ge);
  }
  geJavaSelectionChange(ge);
  return nullptr;
}

namespace {

}  // namespace

void grScaleRatio(double factor, int32_t* numerator, int32_t* denominator) {
  if (factor < -1 || factor > 1) {
    *numerator = 32767;
    *denominator = int32_t(32767 / factor);
  } else {
    *numerator = int32_t(32767 * factor);
    *denominator = 32767;
  }
}

namespace {

bool degenerate(const thing* t) {
  const Extent& e = t->extent;
  if (t->kind == LINE && t->npaths > 0 && t->paths[0].npts >= 2)
    return t->paths[0].pts[0].x == t->paths[0].pts[1].x && t->paths[0].pts[0].y == t->paths[0].pts[1].y;
  return e.right == e.left || e.bottom == e.top;
}

// The copy's corner (x1, y1) on the device: an open side counts as its opposite.
Point corner(GE* ge, const thing* t) {
  Extent e = t->extent;
  if (e.right == INT32_MAX) e.right = e.left;
  if (e.bottom == INT32_MAX) e.bottom = e.top;
  int32_t r[4] = {std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right),
                  std::max(e.top, e.bottom)};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

}  // namespace

char* grArrayDuplicate(GE* ge, KelData args, KelData*) {
  if (!KvIsArray(args) || KvArraySize(args) != 6 || intArg(args, 0, 0) <= 0) return grMessageString(ge, 23602);
  const int count = intArg(args, 0, 0);
  if (inSorter(ge)) {
    selectionTool(ge);
    if (noObjs(ge, 23557)) return nullptr;
    grRestorePageInfo(ge);
    setUndo(ge, kUndoPageInsert, 1);
    ge->stateFlags |= 0x08;
    int made = 0;
    const GroupData* g = geMembers(ge->paintList);
    for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
      const int page = g->members[i] && (g->members[i]->flags[0] & F0_SELECTED) ? slidePage(g->members[i]) : -1;
      for (int pass = 0; page >= 0 && pass < count && geCopyInsertPage(ge, page, 0) == 0; pass++, made++)
        addPositionToUndoList(ge, page + 1);
    }
    if (made) {
      grUpdatePagelist(ge);
      drawScreen(ge);
    }
    geJavaSelectionChange(ge);
    return nullptr;
  }
  const int32_t ox = int32_t(int64_t(grUnitsToDots(ge, numberArg(args, 1, 0))) * ge->zoomX / 1000);
  const int32_t oy = int32_t(int64_t(grUnitsToDots(ge, numberArg(args, 2, 0))) * ge->zoomY / 1000);
  const double angle = numberArg(args, 5, 0) * 0.017453292519943295;
  const float cosine = float(std::cos(angle)), sine = float(std::sin(angle));
  selectionTool(ge);
  if (noObjs(ge, 23557)) return nullptr;
  setUndo(ge, kUndoAppend, 1);
  noMarks(ge, 0, 1);
  const int n = geMembers(ge->paintList)->count;
  ge->stateFlags |= 0x08;
  int32_t numX, denX, numY, denY;
  grScaleRatio(numberArg(args, 3, 1), &numX, &denX);
  grScaleRatio(numberArg(args, 4, 1), &numY, &denY);
  GeTransform& x = ge->cvt.xform;
  std::vector<thing*> kept;
  for (int i = 0; i < n; i++) {
    thing* t = geMembers(ge->paintList)->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    thing* source = t;
    if (TemplateData* td = gePlaceholder(t); td && td->part) source = td->part;
    t->flags[0] = uint8_t((t->flags[0] & ~(F0_SELECTED | kPointEdit)) | F0_SAVED_MARK);
    updateMarkCounts(ge, t, 0);
    for (int pass = 0; pass < count; pass++) {
      thing* copy = tCopy(ge, source, 1, 0, 0, 1);
      if (!copy) break;
      if (copy->flags[2] & F2_CHART_PART) clearChartFlags(ge, copy);
      copy->flags[0] &= uint8_t(~(F0_SELECTED | F0_SAVED_MARK));
      if (!numX || !denX || !numY || !denY) {
        disposeThing(ge, copy, 1);
        continue;
      }
      const Point before = corner(ge, copy);
      x.fromX = x.fromY = x.toX = x.toY = 0;
      x.scaleNumX = numX, x.scaleDenX = denX, x.scaleNumY = numY, x.scaleDenY = denY;
      updatePart(ge, copy, 1);
      calcExtents(ge, copy);
      const Point after = corner(ge, copy);
      const int32_t dx1 = before.x - after.x, dy1 = before.y - after.y;
      int32_t centre[4] = {copy->extent.left, copy->extent.top, copy->extent.right, copy->extent.bottom};
      vectToVp(ge, centre);
      x.rotA = cosine, x.rotB = sine, x.rotD = cosine;
      x.flags |= 0x02;
      x.fromX = x.toX = int32_t((int64_t(centre[0]) + centre[2]) / 2);
      x.fromY = x.toY = int32_t((int64_t(centre[1]) + centre[3]) / 2);
      x.scaleNumX = x.scaleDenX = x.scaleNumY = x.scaleDenY = 1;
      updatePart(ge, copy, 0);
      x.flags &= ~0x02u;
      x.rotA = 1, x.rotB = 0, x.rotD = 1;
      x.fromX = x.fromY = 0;
      x.toX = dx1 + ox, x.toY = dy1 + oy;
      updatePart(ge, copy, 1);
      calcExtents(ge, copy);
      if (degenerate(copy)) {
        disposeThing(ge, copy, 1);
        continue;
      }
      kept.push_back(copy);
      source = copy;
    }
  }
  for (thing* c : kept) {
    tAddToPaintList(ge, c, -1, 1);
    incrementUndoCounter(ge);
  }
  resizeGroup(ge, ge->paintList);
  calcExtents(ge, ge->paintList);
  for (thing* c : kept) drawPart(ge, c, 0);
  doPicture(ge, 0);
  for (thing* c : kept) markPart(ge, c, 1, 1);
  gr_set_doc_modify_flag(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grDoArranging(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  switch (intArg(args, 0, 0)) {
    case 1: ungroupMarked(ge, 0); break;
    case 2: markToBack(ge); break;
    case 3: markToFront(ge); break;
    case 4: markBackward(ge); break;
    case 5: markFrontward(ge); break;
    case 6: composeMarked(ge); break;
    case 7: uncomposeMarked(ge); break;
    case 8: associateMarked(ge); break;
    case 9: unassociateMarked(ge); break;
    default: groupMarked(ge); break;
  }
  redraw(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grDelete(GE* ge, KelData, KelData*) {
  if (inSorter(ge)) {
    grRestorePageInfo(ge);
    const int suppressed = ge->drawingSuppressed;
    ge->drawingSuppressed = 1;
    delMarkedSlides(ge);
    ge->drawingSuppressed = suppressed;
    drawScreen(ge);
  } else {
    refreshMarks(ge);
    delMarked(ge);
    doPicture(ge, 1);
  }
  updateScrollArea(ge, nullptr);
  setPalette(ge, 0);
  geJavaSelectionChange(ge);
  return nullptr;
}
