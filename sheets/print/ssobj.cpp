/*
 * Creates, stacks, sizes, reads, opens and frees the objects placed on sheets. An object is an
 * SSObj record in the task heap, held in its sheet's list, while its content lives in an instance
 * of another application that is reached by named macros and tied to the record by instanceId. A
 * new or loaded object gets its instance, then its content, then its size, then its position, as
 * each step uses what the one before left in the record. Source sizes are in mils, on-sheet sizes
 * in pixels. Tasks that edit an object's document report back by file path, which drives its lock,
 * content and redraw state.
 */
#include "ssobj.h"

#include "ssxinit.h"
#include "sheetstore.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>
#include <fcntl.h>

#include "charts.h"
#include "chartfix.h"
#include "docpos.h"
#include "entrysvc.h"
#include "kvlinks.h"
#include "kvvalue.h"
#include "kvtasks.h"
#include "objgeom.h"
#include "objlist.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sshost.h"
#include "ssmacro.h"
#include "ssunits.h"
#include "verify.h"
#include "zarray.h"
#include "xlt.h"

// Both places that call the hook test it first: with none set, SSCreateObjFull falls back to a
// fixed size and SSInitObjects leaves the button's size as it is.
SSButtonSizer ssButtonSizerHook = nullptr;

namespace {

// Copies the text at full length. A null text and a failed allocation both give null, so a caller
// cannot tell them apart. The object that stores the copy owns it, and ssFreeObj releases it.
char* heapCopy(SSX* ctx, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Texts an object keeps are cut at 1024 characters.
char* boundedCopy(SSX* ctx, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::min<size_t>(std::strlen(text), SSOBJ_NAME_MAX - 1);
  auto* copy = static_cast<char*>(TaskAlloc(ctx->om.heap, n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

// The name is an array inside the record, so it needs no freeing and travels with a plain copy of
// the record. A null name becomes the empty one.
void setName(SSObj* obj, const char* name) {
  std::snprintf(obj->name, sizeof obj->name, "%.1024s", name ? name : "");
}

// A missing document or a zoom of zero or less counts as 100, which sends the sizing functions
// down their direct mils-to-pixels path.
int zoomOf(const SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

// The index of a listed, finished object in its sheet's list; -1 when absent.
int stackIndex(SSX* ctx, const SSObj* obj, SSObj*** list, int* count) {
  // The list and count are filled in before the tests below, so the caller has them even when the
  // answer is -1.
  const int sheet = ssObjSheet(obj);
  *list = ssGetObjList(ctx, sheet);
  *count = ssGetNumObjs(ctx, sheet);
  if (ssObjIncomplete(obj)) return -1;
  for (int i = 0; i < *count; ++i)
    if ((*list)[i] == obj) return i;
  return -1;
}

// Callers hand their arguments over: they build them in the call and do not free them, and only
// the array is freed here. The result stays the caller's to free, also after a failure, because
// the error texts are read from it.
int callIntMacro(const char* name, uintptr_t* result, std::initializer_list<KelData> args) {
  KelData array = KvMakeArray(0);
  int i = 0;
  for (KelData a : args) array = KvAddDataToArray(array, i++, a);
  const int status = KelCallByNameKelArgArray(name, result, array);
  KvFreeData(array);
  return status;
}

// Null becomes an empty string here, whereas textOrNull sends KV_NULL for null and empty alike.
// Which of the two is used decides whether a macro sees an empty text or no value.
KelData text(const char* s) { return KvMakeStrData(int(std::strlen(s ? s : "")), s ? s : ""); }

// An index for which ssViewAtIndex gives 0 falls back to the main view of the object's own sheet,
// not of the sheet now shown.
uint32_t viewFor(SSX* ctx, const SSObj* obj, int view) {
  const uint32_t id = ssViewAtIndex(ctx, view);
  return id ? id : ssMainViewOfSheet(ctx, ssObjSheet(obj));
}

}  // namespace

// A failed macro's result is read as [body, title]. Any other shape shows the status with empty
// texts. The result is not freed here, so callers free it afterwards.
void ssShowMacroError(int status, KelData result) {
  const char* title = KvIsArray(result) ? KvStrPtrFromDataPtr(KvArrayElement(result, 1)) : nullptr;
  const char* body = KvIsArray(result) ? KvStrPtrFromDataPtr(KvArrayElement(result, 0)) : nullptr;
  KvErrorMessage(0, status, title ? title : "", body ? body : "");
}

SSObj* SSAllocObj(SSX* ctx, int sheet) {
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return nullptr;
  auto* obj = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
  if (!obj) return nullptr;
  // Zeroing makes every owned pointer null, so an object given up half way can still be freed. The
  // instance id then needs its own -1, because ssReadInsetObj and ssMeasureInsetSize take 0 for a
  // usable id.
  std::memset(obj, 0, sizeof *obj);
  obj->instanceId = -1;
  obj->rng.sheet1 = obj->rng.sheet2 = int16_t(sheet);
  // The object is in the sheet's list from here on, so a creator that stops early leaves a listed
  // object behind and not a lost one.
  ssAddObjToList(ctx, obj, sheet);
  return obj;
}

// Makes the record alone: no instance is asked for and no position or size is set. The path is
// kept whether the object is linked or not, while SSCreateObjFull keeps it for linked objects
// only.
SSObj* SSCreateObj(SSX* ctx, const char* name, uint32_t kind, const char* path, int linked, int sheet) {
  SSObj* obj = SSAllocObj(ctx, sheet);
  if (!obj) return nullptr;
  obj->type = kind;
  setName(obj, name);
  obj->path = boundedCopy(ctx, path);
  obj->xScale = obj->yScale = 100;
  obj->appType = uint16_t(ssAppTypeFromObjType(int(kind)));
  ssObjSetProperty(obj, 1);
  ssObjSetClipMode(obj, kind == SSOBJ_CHART ? 0 : 1);
  obj->flags[1] |= OBJ_F2_PRINT;
  // At this level SSInitObjects takes the object's destination size as given and does not measure
  // the instance to find one.
  obj->sizeLevel = SIZE_LEVEL_DST;
  if (linked) obj->flags[3] |= OBJ_F4_LINKED;
  return obj;
}

// An instanceId of -1 asks the application for a new instance; any other value adopts an instance
// that exists. Null comes back only when the record could not be made, so a caller that needs a
// finished object has to look at the placed field as well.
SSObj* SSCreateObjFull(SSX* ctx, const char* name, uint32_t kind, const char* path, int linked, const char* macro,
                       const char* filterMacro, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char* title, int buttonKind, int32_t instanceId, Coord anchor, KelData sourceInfo,
                       int docType, int newDoc) {
  const uint32_t view = ssCurView(ctx);
  SSObj* obj = SSAllocObj(ctx, anchor.sheet);
  if (!obj) return nullptr;
  setName(obj, name);
  ctx->doc->modified = 1;
  obj->type = kind;
  ssObjSetFlag(obj, 3, OBJ_F4_LINKED, linked);
  obj->x = x;
  obj->y = y;
  obj->width = width;
  obj->height = height;
  obj->docType = uint16_t(docType);
  ssObjSetFlag(obj, 3, OBJ_F4_NEW_DOC, newDoc);
  obj->flags[1] |= OBJ_F2_PRINT;
  if (macro) obj->macro = boundedCopy(ctx, macro);
  if (filterMacro) obj->filterMacro = heapCopy(ctx, filterMacro);
  if (linked) obj->path = boundedCopy(ctx, path);
  // The kind has to be set before the instance is asked for, since ssCreateInsetObj decides by it
  // whether a button needs an instance at all.
  ssObjSetButtonKind(obj, buttonKind);
  ssObjSetProperty(obj, 1);
  obj->xScale = obj->yScale = 100;
  ssObjSetClipMode(obj, 1);
  // The range starts as the anchor cell alone; the sizing calls below are given the object so that
  // its range follows its real position and size.
  obj->rng = Rng{anchor.row, anchor.row, anchor.col, anchor.sheet, anchor.col, anchor.sheet};
  if (instanceId == -1) {
    // Without an instance the object is returned listed, but not measured, not entered in the
    // views and not marked placed.
    if (!ssCreateInsetObj(ctx, obj, path)) return obj;
    if (sourceInfo) {
      if (!obj->sourceInfo) obj->sourceInfo = KvMakeArray(0);
      // Slot 2 is the information slot of the descriptor that ssMakeKvInsetObjP builds. A copy
      // goes in, so the caller still owns the value it passed.
      obj->sourceInfo = KvAddDataToArray(obj->sourceInfo, 2, KvCopyData(sourceInfo));
    }
  } else {
    obj->instanceId = instanceId;
  }
  const int viewIndex = -1;
  if (kind == SSOBJ_CHART) {
    // A chart undoes two settings made above: its clip mode is 0, not 1, and it keeps no path even
    // when linked. Its size comes from the caller's width and height in pixels.
    ssObjSetClipMode(obj, 0);
    TaskFree(ctx->om.heap, obj->path);
    obj->path = nullptr;
    ssObjSrcSizeFromDstSize(ctx, obj, viewIndex);
    obj->appType = 2;
  } else {
    // A button of kind 1 has an instance and takes the last branch, read and measured like a
    // document. The other kinds have none and are sized from the given width or from their title.
    if (kind == SSOBJ_BUTTON && buttonKind != 1) {
      obj->title = boundedCopy(ctx, title);
      if (width > 0) {
        ssObjSrcSizeFromDstSize(ctx, obj, viewIndex);
      } else {
        // Sized from its title by the window's text measures; without a window the
        // button is the bare margins.
        if (ssButtonSizerHook) {
          ssButtonSizerHook(ctx, obj, obj->title, 1);
        } else {
          // The 30 by 20 pixels are stored as mils because ssObjDstSizeFromSrcSize, called next,
          // starts from a source size in mils.
          obj->srcWidth = SSxpixtomil(ctx, 30);
          obj->srcHeight = SSypixtomil(ctx, 20);
          obj->flags[1] &= uint8_t(~OBJ_F2_PRINT);
        }
        ssObjDstSizeFromSrcSize(ctx, obj, viewIndex);
      }
    } else {
      // Reading comes before measuring, since the application can only measure what it holds. A
      // failed read drops the instance; the measuring then returns 0 and the source size stays at
      // the zeros set on allocation. An adopted instance without a path has nothing to read and is
      // left as it is.
      ssReadInsetObj(ctx, obj, path);
      ssMeasureInsetSize(ctx, obj);
      ssObjDstSizeFromSrcSize(ctx, obj, viewIndex);
    }
    obj->flags[3] |= OBJ_F4_REDRAW;
    ctx->redrawAllObjs = 1;
    ctx->objDisplayUpdate |= 1;
  }
  // The views are told last, when the sizing above has settled the position and size.
  ssObjAddDocPosToAllViews(ctx, obj, view, obj->x, obj->y, obj->width, obj->height);
  obj->placed = 1;
  // Sent after the sizing because it passes on the object's cell range, which the sizing may have
  // changed. It does nothing for kinds other than a builder.
  ssSetBuilderContainerContext(ctx, obj);
  return obj;
}

// Frees the record and what it owns but does not take it out of its sheet's list. The caller must
// do that, as ssHandleHideDeleteObj does, or drop the whole list, as SSFreeObjsOnPlate does;
// otherwise the list keeps a dangling pointer.
void ssFreeObj(SSX* ctx, SSObj* obj) {
  if (!obj) return;
  const int heap = ctx->om.heap;
  // The file on disk goes only for an embedded object, whose path names a working copy. A linked
  // object's path is the user's own document, and a button of a non-zero kind names its face file.
  if (!ssObjLinked(obj) && obj->path && *obj->path && ssObjButtonKind(obj) == 0) unlink(obj->path);
  // The instance goes while the record still holds its id, kind and flags. The call also frees
  // sourceInfo and sets it to 0 when there was an instance, so the KvFreeData below does not free
  // it twice.
  ssDestroyInsetObj(ctx, obj);
  // A chart edited in a graphics task holds a cache copy of its definition.
  if (obj->type == SSOBJ_CHART && (obj->flags[1] & OBJ_F2_GRAPH_CACHED) && obj->graphCacheId) {
    SSCacheDestroyGid(ctx, obj->graphCacheId);
    obj->graphCacheId = 0;
  }
  // The hot object is a bare pointer into the same records, so it is cleared before the memory
  // goes.
  if (ctx->hotObj == obj) ctx->hotObj = nullptr;
  TaskFree(heap, obj->path);
  TaskFree(heap, obj->macro);
  TaskFree(heap, obj->filterMacro);
  TaskFree(heap, obj->title);
  KvFreeData(obj->sourceInfo);
  TaskFree(heap, obj->buf);
  TaskFree(heap, obj);
}

void SSFreeObj(SSX* ctx, SSObj* obj) { ssFreeObj(ctx, obj); }

// Frees the objects, then the array that held them, and sets the sheet's list to null with a count
// of 0, so that a second call finds nothing to free.
void SSFreeObjsOnPlate(SSX* ctx, int sheet) {
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  for (int i = 0; i < n; ++i) ssFreeObj(ctx, list[i]);
  TaskFree(ctx->om.heap, list);
  if (sheet >= 0 && sheet < ctx->doc->nPlates) ssUpdateObjList(ctx, sheet, nullptr, 0);
}

void SSFreeSheetObjs(SSX* ctx, int sheet) { SSFreeObjsOnPlate(ctx, sheet); }

// Only the pointer leaves the list; the object itself is not freed. Removing the last object frees
// the array too, so an empty sheet has a null list. Taking B out of [A, B, C] moves one pointer
// down and leaves a count of 2, with the array not made smaller.
void ssRemoveObjFromList(SSX* ctx, SSObj* obj, int sheet) {
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return;
  SSObj** list = ssGetObjList(ctx, sheet);
  int n = ssGetNumObjs(ctx, sheet);
  for (int i = 0; i < n; ++i) {
    if (list[i] != obj) continue;
    if (n == 1) {
      TaskFree(ctx->om.heap, list);
      ssUpdateObjList(ctx, sheet, nullptr, 0);
      return;
    }
    std::memmove(list + i, list + i + 1, size_t(n - i - 1) * sizeof(SSObj*));
    ssUpdateObjList(ctx, sheet, list, --n);
    return;
  }
}

void removeObjFromList(SSX* ctx, SSObj* obj) { ssRemoveObjFromList(ctx, obj, ssObjSheet(obj)); }

// Hiding only sets a flag and can be undone. Deleting goes from the outside in: the views, the
// chart's application and definition, the sheet's list, and last the memory, so nothing is left
// pointing at a freed record.
void ssHandleHideDeleteObj(SSX* ctx, SSObj* obj, int deleteIt) {
  if (!deleteIt) {
    obj->flags[0] |= OBJ_F1_HIDDEN;
    return;
  }
  ssObjRemoveObjFromAllViews(ctx, obj);
  if (obj->type == SSOBJ_CHART) {
    SetCurSSTask(ctx->task);
    uintptr_t result = 0;
    const int status = callIntMacro("ss_do_close_chart$", &result,
                                    {KvMakeIntData(obj->instanceId), text(obj->name), KvMakeIntData(obj->openTask)});
    // A host without the closing macro is no error to show the user; the instance is then
    // destroyed directly below.
    if (status != 0 && status != KEL_NO_SUCH_FUNCTION) {
      ssShowMacroError(status, result);
    }
    KvFreeData(result);
    // An instance the closing macro did not take is the object's to destroy.
    if (status != 0) ssDestroyInsetObj(ctx, obj);
    obj->openTask = 0;
    // With the id at -1 the ssDestroyInsetObj inside ssFreeObj does nothing, so the chart's
    // instance is not destroyed a second time.
    obj->instanceId = -1;
    // The chart's definition is found by the object's name, so this must come before the record is
    // freed.
    if (const uint32_t chart = SSGetChartId(ctx, obj->name)) GraphObjRelease(ctx, chart);
    else SSFault(ctx, __FILE__, __LINE__);
  }
  removeObjFromList(ctx, obj);
  ssFreeObj(ctx, obj);
}

// The list runs from back to front, so forward means one index up. The answer is 1 only when the
// order changed: an object that is absent, unfinished or already in front gives 0.
int SSMoveObjForward(SSX* ctx, SSObj* obj) {
  SSObj** list;
  int n;
  const int i = stackIndex(ctx, obj, &list, &n);
  if (i < 0 || i == n - 1) return 0;
  // With two objects one step forward is the same as moving to the front.
  if (n <= 2) return SSMoveObjToFront(ctx, obj);
  std::swap(list[i], list[i + 1]);
  return 1;
}

int SSMoveObjBackWard(SSX* ctx, SSObj* obj) {
  SSObj** list;
  int n;
  const int i = stackIndex(ctx, obj, &list, &n);
  // Covers both an object that is not found (-1) and one already at the back (0).
  if (i <= 0) return 0;
  if (n <= 2) return SSMoveObjToBack(ctx, obj);
  std::swap(list[i], list[i - 1]);
  return 1;
}

int SSMoveObjToFront(SSX* ctx, SSObj* obj) {
  SSObj** list;
  int n;
  const int i = stackIndex(ctx, obj, &list, &n);
  if (i < 0 || i == n - 1) return 0;
  // Moving A to the front of [A, B, C, D] shifts three pointers down, giving [B, C, D, D], and the
  // last slot then takes A. The others keep their order.
  std::memmove(list + i, list + i + 1, size_t(n - i - 1) * sizeof(SSObj*));
  list[n - 1] = obj;
  return 1;
}

int SSMoveObjToBack(SSX* ctx, SSObj* obj) {
  SSObj** list;
  int n;
  const int i = stackIndex(ctx, obj, &list, &n);
  if (i <= 0) return 0;
  // Moving C to the back of [A, B, C, D] has i = 2, so two pointers shift up, giving [A, A, B, D],
  // and slot 0 then takes C.
  std::memmove(list + 1, list, size_t(i) * sizeof(SSObj*));
  list[0] = obj;
  return 1;
}

// Turns the content's size in mils into the on-sheet size in pixels, and refits the cell range to
// it. ssObjSrcSizeFromDstSize goes the other way.
void ssObjDstSizeFromSrcSize(SSX* ctx, SSObj* obj, int view) {
  const uint32_t v = viewFor(ctx, obj, view);
  // The row and column positions are brought up to date first, because the range and rectangle
  // steps below are worked out from them.
  ssUpdateRowColDocPosition(ctx, v);
  if (zoomOf(ctx) == 100) {
    obj->dstWidth = obj->srcWidth;
    obj->dstHeight = obj->srcHeight;
    obj->width = SSxmiltopix(ctx, obj->srcWidth);
    obj->height = SSymiltopix(ctx, obj->srcHeight);
    ssSetObjRngFromPos(ctx, v, obj, SSRect{obj->x, obj->y, obj->width, obj->height});
    return;
  }
  // At another zoom the converted source size is not the size on screen. The range is found from
  // the unzoomed size, and the view's rectangle for that range then gives position and size, so x
  // and y may change here as well.
  SSCvtNonZoomObjPosToRng(ctx, obj, v, SSxmiltopix(ctx, obj->srcWidth), SSymiltopix(ctx, obj->srcHeight));
  const SSRect r = ssGetObjDocPos(ctx, v, &obj->rng, obj->topXOff, obj->topYOff, obj->botXOff, obj->botYOff);
  obj->x = r.x;
  obj->y = r.y;
  obj->width = r.width;
  obj->height = r.height;
  obj->dstWidth = obj->srcWidth;
  obj->dstHeight = obj->srcHeight;
}

void ssObjSrcSizeFromDstSize(SSX* ctx, SSObj* obj, int view) {
  const uint32_t v = viewFor(ctx, obj, view);
  ssUpdateRowColDocPosition(ctx, v);
  // The range is set from the pixels on screen before the zoom is looked at, because the zoomed
  // path below measures the object through that range.
  ssSetObjRngFromPos(ctx, v, obj, SSRect{obj->x, obj->y, obj->width, obj->height});
  if (zoomOf(ctx) == 100) {
    obj->dstWidth = obj->srcWidth = SSxpixtomil(ctx, obj->width);
    obj->dstHeight = obj->srcHeight = SSypixtomil(ctx, obj->height);
    return;
  }
  // The width on screen includes the zoom, so the mils come from the range's true rectangle
  // instead. Converting obj->width directly would make the recorded size change with the zoom.
  const SSRect r = ssGetTrueObjPos(ctx, v, &obj->rng, obj->topXOff, obj->topYOff, obj->botXOff, obj->botYOff);
  obj->dstWidth = obj->srcWidth = SSxpixtomil(ctx, r.width);
  obj->dstHeight = obj->srcHeight = SSypixtomil(ctx, r.height);
}

// Brings the objects of a loaded document to life. It must run once for a load: width and height
// arrive in mils and are replaced by pixels in the same fields, so a second run would convert
// pixels as if they were mils.
void SSInitObjects(SSX* ctx) {
  bool first = true;
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    const int n = ssGetNumObjs(ctx, s);
    if (n <= 0) continue;
    const uint32_t main = ssMainViewOfSheet(ctx, s);
    bool sheetFirst = true;
    // The count and the list are fetched again on each turn, since the macros called in the loop
    // body could change the list.
    for (int i = 0; i < ssGetNumObjs(ctx, s); ++i) {
      SSObj* o = ssGetObjList(ctx, s)[i];
      if (!o || ssObjIncomplete(o)) continue;
      // A clip mode of 15 is replaced by the default the creators use, 0 for a chart and 1 for the
      // rest.
      if (ssObjClipMode(o) == 15) ssObjSetClipMode(o, o->type == SSOBJ_CHART ? 0 : 1);
      const int32_t storedW = o->width, storedH = o->height;   // mils, as read
      o->width = SSxmiltopix(ctx, storedW);
      o->height = SSymiltopix(ctx, storedH);
      if (ssObjLinked(o) && o->path && *o->path && ctx->doc->filePath[0]) {
        std::string dir = ctx->doc->filePath;
        // The document's folder is the path up to its last slash: "/docs/a.ks" has it at index 5,
        // which gives "/docs". A path without a slash gives an empty folder.
        dir = dir.substr(0, dir.find_last_of('/') == std::string::npos ? 0 : dir.find_last_of('/'));
        char merged[SSOBJ_NAME_MAX + 1];
        KvMergePaths(dir.c_str(), o->path, merged, sizeof merged);
        TaskFree(ctx->om.heap, o->path);
        o->path = boundedCopy(ctx, merged);
      }
      // The application and document types are filled in before the instance is asked for, because
      // ssCreateInsetObj passes both on to the application.
      if (!o->appType) o->appType = uint16_t(ssAppTypeFromObjType(int(o->type)));
      if (!o->docType) {
        if (o->type == SSOBJ_GRAPHICS || o->type == SSOBJ_CHART) o->docType = 201;
        else if (o->type == SSOBJ_AUDIO) o->docType = 150;
      }
      // An object on a sheet without a main view, or one whose instance is refused, stops here:
      // its sizes are already in pixels but it is not read or marked placed.
      if (!main || !ssCreateInsetObj(ctx, o, o->path)) continue;
      if (o->type == SSOBJ_BUTTON && ssButtonSizerHook) ssButtonSizerHook(ctx, o, nullptr, 0);
      // A linked object is read from its file. An embedded one gets no file name, which makes
      // ssReadInsetObj use the bytes kept in the record.
      if (ssObjLinked(o)) ssReadInsetObj(ctx, o, o->path);
      else ssReadInsetObj(ctx, o, nullptr);
      // A button's face file is its own, not an embedded document's copy.
      if (!ssObjLinked(o) && o->path && !(o->type == SSOBJ_BUTTON && ssObjButtonKind(o) != 0)) {
        // Were the stored path kept, ssFreeObj would take it for a working copy and delete the
        // file it names.
        TaskFree(ctx->om.heap, o->path);
        o->path = nullptr;
      }
      o->flags[3] |= OBJ_F4_REDRAW;
      // The views' positions are marked out of date once for the whole load, and the row and
      // column positions are refreshed once for each sheet, both before the first rectangle is
      // worked out from them.
      if (first) {
        ssTouchDocPosForAllViews(ctx);
        first = false;
      }
      if (sheetFirst) {
        ssUpdateRowColDocPosition(ctx, main);
        sheetFirst = false;
      }
      // A record below this level has no destination size of its own, so one is derived. At zoom
      // 100 the stored mils are used as they are, which avoids the rounding of going through
      // pixels; otherwise the range's true rectangle is converted.
      if (o->sizeLevel < SIZE_LEVEL_DST) {
        ssMeasureInsetSize(ctx, o);
        if (o->sizeLevel <= 399) ssGetObjRightOffsetPos(ctx, main, o, storedW, storedH);
        if (zoomOf(ctx) == 100 && storedW > 0 && storedH > 0) {
          o->dstWidth = storedW;
          o->dstHeight = storedH;
        } else {
          const SSRect r = ssGetTrueObjPos(ctx, main, &o->rng, o->topXOff, o->topYOff, o->botXOff, o->botYOff);
          o->dstWidth = SSxpixtomil(ctx, r.width);
          o->dstHeight = SSypixtomil(ctx, r.height);
        }
      } else if (o->type == SSOBJ_CHART && zoomOf(ctx) == 100 &&
                 (std::abs(o->dstWidth - storedW) > 10 || std::abs(o->dstHeight - storedH) > 10)) {
        // The chart is drawn again at the size it is wanted at.
        o->flags[3] |= OBJ_F4_CHART_STALE;
      }
      const SSRect r = ssGetObjDocPos(ctx, main, &o->rng, o->topXOff, o->topYOff, o->botXOff, o->botYOff);
      o->x = r.x;
      o->y = r.y;
      // The range's size is taken only when both sides are below one pixel. If just one is, the
      // stored pair is kept.
      if (o->width < 1 && o->height < 1) {
        o->width = r.width;
        o->height = r.height;
      }
      ssObjAddDocPosToAllViews(ctx, o, main, o->x, o->y, o->width, o->height);
      o->placed = 1;
      o->flags[0] &= uint8_t(~OBJ_F1_RELAYOUT);
    }
  }
  ctx->redrawAllObjs = 1;
  ctx->objDisplayUpdate |= 1;
}

// Overwrites the named object in place with the source's fields, so its address and the list slot
// that points to it stay valid. The name and the instance id are the source's afterwards. No
// object of that name gives null.
SSObj* SSEditObj(SSX* ctx, const SSObj* source, const char* name) {
  SSObj* obj = GetNamedObj(ctx, name);
  // When source and target are one object, the frees below would destroy the very texts to be
  // copied, so it is returned untouched.
  if (!obj || obj == source) return obj;
  const int heap = ctx->om.heap;
  TaskFree(heap, obj->path);
  TaskFree(heap, obj->macro);
  TaskFree(heap, obj->filterMacro);
  TaskFree(heap, obj->title);
  KvFreeData(obj->sourceInfo);
  TaskFree(heap, obj->buf);
  std::memcpy(obj, source, sizeof *obj);
  // After the memcpy the pointers are still the source's. Each is replaced by a copy of its own,
  // or both records would free the same memory.
  obj->path = heapCopy(ctx, source->path);
  obj->macro = heapCopy(ctx, source->macro);
  obj->filterMacro = heapCopy(ctx, source->filterMacro);
  obj->title = heapCopy(ctx, source->title);
  obj->sourceInfo = source->sourceInfo ? KvCopyData(source->sourceInfo) : 0;
  // Cleared before ssSetObjBuffer is called, because that function frees the buffer the object
  // holds, which at this point is still the source's.
  obj->buf = nullptr;
  obj->bufLen = 0;
  if (source->buf) ssSetObjBuffer(ctx, obj, source->buf, size_t(source->bufLen));
  return obj;
}

// Answers 1 when the name is free and 0 when an object already has it.
int SSUniqueObjName(SSX* ctx, const char* name) { return GetNamedObj(ctx, name) ? 0 : 1; }

SSObj* SSSetObjUpdate(SSX* ctx, const char* name) {
  SSObj* obj = GetNamedObj(ctx, name);
  if (obj) obj->flags[3] |= OBJ_F4_UPDATE;
  return obj;
}

// Swaps the pointers only, in the list of the new object's sheet, and frees neither object. The
// hot object follows, so it does not point at the replaced record.
void SSUpdateGraphicObjList(SSX* ctx, SSObj* oldObj, SSObj* newObj) {
  const int sheet = ssObjSheet(newObj);
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i)
    if (list[i] == oldObj) list[i] = newObj;
  if (ctx->hotObj == oldObj) ctx->hotObj = newObj;
}

int ssGetAllPlatesObjects(SSX* ctx) {
  int total = 0;
  for (int s = 0; s < ctx->doc->nPlates; ++s) total += ssGetNumObjs(ctx, s);
  return total;
}

namespace {

// The base starts an object's generated name; the prefix and suffix shape its temporary file's
// name.
struct KindNames {
  uint32_t kind;
  const char* base;
  const char* prefix;
  const char* suffix;
};
constexpr KindNames kKindNames[] = {
    {SSOBJ_GRAPHICS, "Graphics", "gr", ".kg"}, {SSOBJ_CHART, "Chart", "ch", ".kg"},
    {SSOBJ_EQUATION, "Equations", "wp", ".kw"}, {SSOBJ_AUDIO, "Audio", "kv", ".au"},
    {SSOBJ_BUTTON, "Button", "gr", ".kg"},     {SSOBJ_SHEET, "Sheet", "ss", ".ks"},
    {SSOBJ_DEDIR, "Dedir", "wp", ".kw"},       {SSOBJ_DATA, "Data", "db", ".kq"},
    {SSOBJ_HTML, "HTML", "ht", ".html"},       {SSOBJ_BUILDER, "Builder", "db", ".kb"},
};

// An unlisted kind gets a usable fallback, so callers need no null test. It is static because a
// reference to it is returned.
const KindNames& namesOf(uint32_t kind) {
  static constexpr KindNames unknown{0, "Unknown", "gr", ".kg"};
  for (const KindNames& k : kKindNames)
    if (k.kind == kind) return k;
  return unknown;
}

}  // namespace

// The bare base is tried first, so the first chart is called "Chart"; ssGenNewObjName is asked
// only when that is taken. The caller's buffer must hold SSOBJ_NAME_MAX + 1 bytes.
int SSGenObjName(SSX* ctx, uint32_t kind, char* out) {
  const char* base = namesOf(kind).base;
  std::snprintf(out, SSOBJ_NAME_MAX + 1, "%s", base);
  if (!GetNamedObj(ctx, out)) return 1;
  return ssGenNewObjName(ctx, base, out);
}

// On success the file exists, empty and closed, and the caller must write it or remove it.
// Creating it at once reserves the name, so two objects cannot be given the same file.
int SSGenObjTempFile(SSX*, uint32_t kind, char* out, size_t size) {
  const KindNames& k = namesOf(kind);
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + k.prefix + "XXXXXX" + k.suffix;
  const int fd = mkstemps(path.data(), int(std::strlen(k.suffix)));   // mode 0600
  if (fd < 0) return 0;
  close(fd);
  // The path must fit both the caller's buffer and the limit of boundedCopy. A path cut short in
  // the record would name another file, so the new file is removed and the call fails.
  if (path.size() >= size || path.size() > SSOBJ_NAME_MAX - 1) {
    unlink(path.c_str());
    return 0;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

// Only these four names are known, matched with case. Null and everything else give 0.
int SSCvtStrToObjType(const char* t) {
  if (!t) return 0;
  if (std::strcmp(t, "Graphics") == 0) return SSOBJ_GRAPHICS;
  if (std::strcmp(t, "Chart") == 0) return SSOBJ_CHART;
  if (std::strcmp(t, "Audio") == 0) return SSOBJ_AUDIO;
  if (std::strcmp(t, "Button") == 0) return SSOBJ_BUTTON;
  return 0;
}

// Writes at most six letters, in the order M, R, A, P, L, H, so out needs seven bytes with the
// terminator.
void SSCvtPropertiesToStr(const SSObj* o, char* out) {
  char* p = out;
  const int prop = ssObjProperty(o);
  if (prop & 1) *p++ = 'M';
  if (prop & 2) *p++ = 'R';
  if (o->flags[0] & OBJ_F1_BIT6) *p++ = 'A';
  if (o->flags[1] & OBJ_F2_PRINT) *p++ = 'P';
  // While the document is open in a task the lock flag is set by SSHandleACOpen, so the user's own
  // setting is read from the saved copy.
  if (o->openTask > 0 ? (o->flags[1] & OBJ_F2_SAVED_LOCK) : (o->flags[0] & OBJ_F1_LOCKED)) *p++ = 'L';
  if (o->flags[0] & OBJ_F1_HIDDEN) *p++ = 'H';
  *p = 0;
}

void SSExtractProperties(const SSObj* o, int* m, int* r, int* h, int* l, int* a, int* p) {
  const int prop = ssObjProperty(o);
  *m = (prop & 1) ? 1 : 0;
  *r = (prop & 2) ? 1 : 0;
  *h = ssObjHidden(o) ? 1 : 0;
  *l = (o->flags[0] & OBJ_F1_LOCKED) ? 1 : 0;
  // The last two answers are written only when their flag is set, unlike the four above, so the
  // caller must set them to 0 beforehand.
  if (o->flags[0] & OBJ_F1_BIT6) *a = 1;
  if (o->flags[1] & OBJ_F2_PRINT) *p = 1;
}

void ssInitGrObjAttrs(SSObj* o) {
  o->flags[3] |= OBJ_F4_REDRAW | OBJ_F4_UPDATE;
  ssObjSetProperty(o, 1);
}

// The new copy is made before the old buffer is freed, so a failure leaves the old content in
// place and the bytes may even come from the old buffer. One extra zero byte ends the copy but is
// not counted in bufLen. Hence the length limit, which keeps bufLen within 32 bits.
int ssSetObjBuffer(SSX* ctx, SSObj* obj, const void* bytes, size_t length) {
  if (length > size_t(INT32_MAX) - 1) return 0;
  auto* copy = static_cast<unsigned char*>(TaskAlloc(ctx->om.heap, length + 1));
  if (!copy) return 0;
  if (length) std::memcpy(copy, bytes, length);
  copy[length] = 0;
  TaskFree(ctx->om.heap, obj->buf);
  obj->buf = copy;
  obj->bufLen = int32_t(length);
  return 1;
}

// Refreshes the bytes kept for an object: a native document is asked of its application by macro,
// any other is read again from its file. If no new content is obtained, the old buffer stays.
void SSGetNewObjBuffer(SSX* ctx, SSObj** objp) {
  SSObj* obj = *objp;
  if (!obj || obj->type == SSOBJ_AUDIO) return;
  if (KvDocTypeIsNative(obj->docType)) {
    SetCurSSTask(ctx->task);
    uintptr_t result = 0;
    const int status =
        callIntMacro("ss_ins_write_buffer$", &result, {KvMakeIntData(obj->appType), KvMakeIntData(obj->instanceId)});
    if (status == 0) {
      const char* t = KvStrPtrFromDataPtr(result);
      if (t) ssSetObjBuffer(ctx, obj, t, std::strlen(t));
    } else if (status != KEL_NO_SUCH_FUNCTION) {
      ssShowMacroError(status, result);
    }
    KvFreeData(result);
    return;
  }
  if (obj->path && *obj->path) SSReadGraphicObjFile(ctx, obj, obj->path);
}

void SSGetAllNewChartFiles(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s)
    for (int i = 0; i < ssGetNumObjs(ctx, s); ++i) {
      SSObj* o = ssGetObjList(ctx, s)[i];
      if (o && o->type == SSOBJ_CHART && !ssObjIncomplete(o)) SSGetNewObjBuffer(ctx, &o);
    }
}

// Asks the host which application owns the document type and maps that to a kind; an answer of 2
// or 8 gives a graphic, for example. A failed call or an answer that is not an immediate value
// becomes -1 and ends as SSOBJ_BUILDER2.
uint32_t ssObjTypeFromDocType(SSX*, int docType) {
  uintptr_t result = 0;
  KelData arg = KvMakeIntData(docType);
  const int status = KelCallByName("KV_APP_TYPE_FROM_DOC_TYPE@", &result, 1, arg);
  KvFreeData(arg);
  const int app = status == 0 && KvIsImmediate(result) ? KvImmediateValue(result) : -1;
  KvFreeData(result);
  switch (app) {
    case 1: return SSOBJ_DEDIR;
    case 2: case 8: return SSOBJ_GRAPHICS;
    case 3: return SSOBJ_SHEET;
    case 5: return SSOBJ_AUDIO;
    case 6: return SSOBJ_EQUATION;
    case 7: return SSOBJ_DATA;
    case 9: return SSOBJ_HTML;
    case 11: return SSOBJ_BUILDER;
    default: return SSOBJ_BUILDER2;
  }
}

char* ssObjStrCopy(SSX* ctx, const char* text) { return heapCopy(ctx, text); }

// The whole file is gathered before the object is touched, so a read error part way leaves the
// earlier bytes in place. An empty file succeeds and gives a buffer of length 0.
int SSReadGraphicObjFile(SSX* ctx, SSObj* obj, const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return 0;
  return ssSetObjBuffer(ctx, obj, data.data(), data.size());
}

// The owning application is asked by macro; the answers it gives are kept in the
// record. A kind without an application (a text button) needs no instance.
namespace {

// Gives KV_NULL for a value that is no array or is too short, so nested lookups into a macro's
// answer need no checks in between. The element still belongs to the array and must not be used
// after that is freed.
KelData elementOf(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
KelData textOrNull(const char* s) { return s && *s ? text(s) : KV_NULL; }

// The unique id of the task at the top of the own task's masters.
int topTaskUid(SSX* ctx) {
  int task = ctx->task;
  // The climb stops after 64 steps and answers 0, so a ring of masters cannot loop for ever.
  for (int guard = 0; guard < 64; ++guard) {
    const KvTask* t = TaskInfo(task);
    if (!t) return 0;
    if (t->master < 0) return t->uid;
    task = t->master;
  }
  return 0;
}

// A measure in an instance's units ([units per inch, scale, origin, name]) in mils.
// A measure may come as a whole number or, from a module that keeps fractions of
// its units, as a real one.
bool isMeasure(KelData d) { return KvIsInt(d) || KvIsFloat(d); }
double measureOf(KelData d) { return KvIsFloat(d) ? KvFloatFromDataPtr(d) : KvIsInt(d) ? double(KvIntFromDataPtr(d)) : 0; }

// With 72 units to the inch and a scale of 1, a value of 144 gives 144 * 1000 / 72 = 2000 mils.
// Missing or non-positive units count as 1000 and a missing scale as 1, so such a value passes
// unchanged. Fractions are cut off, not rounded.
int32_t toMils(KelData units, KelData value) {
  const double v = measureOf(value);
  const KelData per = elementOf(units, 0), scale = elementOf(units, 1);
  const double perInch = KvIsInt(per) && KvIntFromDataPtr(per) > 0 ? double(KvIntFromDataPtr(per)) : 1000;
  const double by = KvIsInt(scale) && KvIntFromDataPtr(scale) > 0 ? double(KvIntFromDataPtr(scale)) : 1;
  return int32_t(v * 1000.0 * by / perInch);
}

}  // namespace

// The answer is read as [filter, macro, application, information], with the instance id in slot 1
// of the information. A return of 1 means the macro succeeded, or that the button needs none; the
// id can still be -1 if the answer carried none.
int ssCreateInsetObj(SSX* ctx, SSObj* obj, const char* file) {
  if (obj->type == SSOBJ_BUTTON && ssObjButtonKind(obj) != 1) return 1;
  obj->instanceId = -1;
  uintptr_t result = 0;
  const int newDoc = (obj->flags[3] & OBJ_F4_NEW_DOC) ? -1 : 0;
  const int status = callIntMacro("ss_insert_inset$", &result,
                                  {KvMakeIntData(topTaskUid(ctx)), textOrNull(file), KvMakeIntData(obj->appType),
                                   KvMakeIntData(obj->docType), KvMakeIntData(newDoc)});
  if (status != 0) {
    KvFreeData(result);
    return 0;
  }
  if (obj->type != SSOBJ_BUTTON) {
    const KelData filter = elementOf(result, 0), macro = elementOf(result, 1);
    // The application's filter and macro only fill gaps; values the object already has are kept.
    if (KvIsString(filter) && (!obj->filterMacro || !*obj->filterMacro)) {
      TaskFree(ctx->om.heap, obj->filterMacro);
      obj->filterMacro = heapCopy(ctx, KvStrPtrFromDataPtr(filter));
    }
    if (KvIsString(macro) && (!obj->macro || !*obj->macro)) {
      TaskFree(ctx->om.heap, obj->macro);
      obj->macro = boundedCopy(ctx, KvStrPtrFromDataPtr(macro));
    }
  }
  if (const KelData app = elementOf(result, 2); KvIsInt(app)) obj->appType = uint16_t(KvIntFromDataPtr(app));
  if (const KelData info = elementOf(result, 3); KvIsArray(info)) {
    const KelData id = elementOf(info, 1);
    obj->instanceId = KvIsInt(id) ? KvIntFromDataPtr(id) : -1;
    // A descriptor the file gave is kept (a text one as it was read).
    if (KvIsArray(obj->sourceInfo)) obj->sourceInfo = KvAddDataToArray(obj->sourceInfo, 1, KvMakeIntData(obj->instanceId));
    else if (!obj->sourceInfo) obj->sourceInfo = KvCopyData(info);
  }
  KvFreeData(result);
  return 1;
}

// Loads from the file if one is named, else from the kept bytes. An object with neither counts as
// read, so an empty new document is no failure.
int ssReadInsetObj(SSX* ctx, SSObj* obj, const char* file) {
  if (obj->instanceId < 0) return 0;
  const int newDoc = (obj->flags[3] & OBJ_F4_NEW_DOC) ? -1 : 0;
  uintptr_t result = 0;
  int status;
  if (file && *file) {
    status = callIntMacro("ss_ins_read_file$", &result,
                          {KvMakeIntData(obj->instanceId), text(file), KvMakeIntData(obj->appType),
                           KvMakeIntData(obj->docType), textOrNull(obj->filterMacro), KvMakeIntData(newDoc)});
    // An embedded document keeps the bytes it was read from.
    if (status == 0 && !ssObjLinked(obj)) SSReadGraphicObjFile(ctx, obj, file);
  } else if (!obj->buf || obj->bufLen <= 0) {
    return 1;
  } else {
    status = callIntMacro("ss_ins_read_buffer$", &result,
                          {KvMakeIntData(obj->appType), KvMakeIntData(obj->instanceId),
                           KvMakeBinaryData(obj->bufLen, obj->buf), KvMakeIntData(obj->docType),
                           textOrNull(obj->filterMacro)});
  }
  KvFreeData(result);
  if (status == 0) return 1;
  // A document its application cannot read shows as an empty frame.
  ssDestroyInsetObj(ctx, obj);
  // Set here too, because ssDestroyInsetObj returns early for some kinds, audio among them, with
  // the id still in place.
  obj->instanceId = -1;
  return 0;
}

int ssMeasureInsetSize(SSX* ctx, SSObj* obj) {
  if (obj->instanceId < 0) return 0;
  uintptr_t result = 0;
  bool ok = false;
  if (obj->type == SSOBJ_CHART) {
    const int status =
        callIntMacro("ss_gfx_object_get_extent$", &result, {KvMakeIntData(obj->instanceId), text(obj->name)});
    KelData x1 = elementOf(result, 0), y1 = elementOf(result, 1), x2 = elementOf(result, 2), y2 = elementOf(result, 3);
    if (status == 0 && KvIsInt(x1) && KvIsInt(y1) && KvIsInt(x2) && KvIsInt(y2)) {
      obj->srcX = KvIntFromDataPtr(x1);
      obj->srcY = KvIntFromDataPtr(y1);
      // The corners are both inside the extent, hence the added 1: from 10 to 109 is a width of
      // 100.
      obj->srcWidth = KvIntFromDataPtr(x2) - obj->srcX + 1;
      obj->srcHeight = KvIntFromDataPtr(y2) - obj->srcY + 1;
      ok = true;
    }
  } else if (obj->type != SSOBJ_BUTTON || ssObjButtonKind(obj) == 1) {
    const bool fresh = (obj->flags[3] & OBJ_F4_NEW_DOC) || !obj->sourceInfo;
    // A new document, or an object without a stored descriptor, is measured through one built on
    // the spot. Otherwise a copy is passed, since callIntMacro frees its arguments with the array.
    KelData info = fresh ? ssMakeKvInsetObjP(ctx, obj, KV_NULL) : KvCopyData(obj->sourceInfo);
    const int status = callIntMacro("measure_inset_object$", &result, {info});
    const KelData units = elementOf(result, 0), size = elementOf(result, 1);
    const KelData w = elementOf(size, 0), h = elementOf(size, 1);
    if (status == 0 && isMeasure(w) && isMeasure(h)) {
      obj->srcX = obj->srcY = 0;
      obj->srcWidth = toMils(units, w);
      obj->srcHeight = toMils(units, h);
      // Only at zoom 100 does the destination size follow at once; at other zooms
      // ssObjDstSizeFromSrcSize sets it after fitting the range.
      if (zoomOf(ctx) == 100) {
        obj->dstWidth = obj->srcWidth;
        obj->dstHeight = obj->srcHeight;
      }
      ok = true;
    }
  }
  KvFreeData(result);
  return ok ? 1 : 0;
}

void ssDestroyInsetObj(SSX* ctx, SSObj* obj) {
  if (obj->instanceId < 1) return;
  KvFreeData(obj->sourceInfo);
  // The descriptor carries the instance id in slot 1, so it goes with the instance; cleared, it
  // lets ssCreateInsetObj store a new one.
  obj->sourceInfo = 0;
  // A document made new for the object is a graphic whatever its kind; audio and
  // other applications' documents keep their instance.
  const bool newDoc = obj->flags[3] & OBJ_F4_NEW_DOC;
  if (!newDoc && (obj->type == SSOBJ_AUDIO || obj->type == SSOBJ_BUILDER2)) return;
  if (!newDoc && obj->type == SSOBJ_BUTTON && ssObjButtonKind(obj) == 0) {
    obj->instanceId = -1;
    return;
  }
  uintptr_t result = 0;
  const KelData id = KvMakeIntData(obj->instanceId);
  const bool picture = newDoc || obj->type == SSOBJ_GRAPHICS || obj->type == SSOBJ_CHART || obj->type == SSOBJ_BUTTON;
  // The picture and text applications take the id inside an array of its own, the others take it
  // bare. Whatever the macro answers, the object forgets the instance below.
  if (picture) callIntMacro("destroy_graphic$", &result, {KvAddDataToArray(KvMakeArray(1), 0, id)});
  else if (obj->type == SSOBJ_EQUATION || obj->type == SSOBJ_DEDIR || obj->type == SSOBJ_HTML)
    callIntMacro("wp_destory_instance$", &result, {KvAddDataToArray(KvMakeArray(1), 0, id)});
  else if (obj->type == SSOBJ_SHEET || obj->type == SSOBJ_DATA) callIntMacro("ssx_destroy$", &result, {id});
  else if (obj->type == SSOBJ_BUILDER) callIntMacro("destroy_builder@", &result, {id});
  KvFreeData(result);
  (void)ctx;
  obj->instanceId = -1;
}

// Returns the macro's whole-number answer, or -1 when the object could not be opened. The open
// state is not set here: it comes with the notice handled by SSHandleACOpen, which finds the
// object by the path stored below.
int ssDoOpenInsetObject(SSX* ctx, SSObj* obj, int fromMacro) {
  if (obj->openTask != 0) {
    // While a built-in runs the message becomes its error (the macro is aborted).
    SSBellMsg(ctx, 1, obj->name, fromMacro ? XLT("object alreay open") : XLT("object already open"));
    return -1;
  }
  std::string dir = ctx->doc->filePath;
  dir = dir.substr(0, dir.find_last_of('/') == std::string::npos ? 0 : dir.find_last_of('/'));
  // A chart's bytes are fetched from its application first, so that the file written below holds
  // the chart as it now stands.
  if (obj->type == SSOBJ_CHART) SSGetNewObjBuffer(ctx, &obj);
  std::string file, title;
  if (ssObjLinked(obj)) {
    char merged[SSOBJ_NAME_MAX + 1];
    KvMergePaths(dir.c_str(), obj->path ? obj->path : "", merged, sizeof merged);
    file = title = merged;
  } else {
    // The embedded document is handed over in a file of its own, readable by the
    // user alone; it goes when the object goes or its editing task ends.
    if (obj->path && *obj->path) unlink(obj->path);
    TaskFree(ctx->om.heap, obj->path);
    obj->path = nullptr;
    char temp[SSOBJ_NAME_MAX + 1];
    if (!SSGenObjTempFile(ctx, obj->type, temp, sizeof temp)) return -1;
    // The file already exists and is only emptied here. O_NOFOLLOW makes the open fail if the name
    // has become a symbolic link.
    const int fd = open(temp, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    bool written = fd >= 0;
    // A write may take only part of the bytes, so it goes on from where it stopped, and a return
    // of zero or less ends it as a failure. An empty buffer skips the loop and leaves a valid
    // empty file.
    for (int32_t at = 0; written && at < obj->bufLen;) {
      const ssize_t n = write(fd, obj->buf + at, size_t(obj->bufLen - at));
      written = n > 0;
      at += written ? int32_t(n) : 0;
    }
    if (fd >= 0) close(fd);
    if (!written) {
      unlink(temp);
      return -1;
    }
    // Stored only once the file is complete. From here the later notices are matched against this
    // path, and ssFreeObj or SSHandleACTerm removes the file.
    obj->path = boundedCopy(ctx, temp);
    file = temp;
    const char* slash = std::strrchr(ctx->doc->filePath, '/');
    title = std::string(slash ? slash + 1 : ctx->doc->filePath) + "->" + obj->name;
  }
  // The object's own macro runs only while the host allows a document's macros.
  const bool macroAllowed = KvSSDocumentMacros() != 0;
  if (obj->macro && *obj->macro && !macroAllowed) {
    SSBellMsg(ctx, 1, obj->name, XLT("The document's macros may not run"));
    return -1;
  }
  // A builder form is marked as just started and given its files' root path first.
  if (obj->type == SSOBJ_BUILDER) {
    uintptr_t started = 0;
    callIntMacro("bldrSetTaskJustStartedFlag", &started, {KvMakeIntData(obj->instanceId), KvMakeIntData(1)});
    KvFreeData(started);
    ssSetBuilderInsetFilename(ctx, obj->instanceId, dir.c_str());
  }
  uintptr_t result = 0;
  // The document's task is started for this sheet's task, which hears of its end.
  SetCurSSTask(ctx->task);
  const int status = callIntMacro(
      "ss_start_inset_obj$", &result,
      {textOrNull(obj->macro), KvMakeIntData(obj->docType), text(file.c_str()),
       text(ssObjLinked(obj) ? file.c_str() : dir.c_str()), text(title.c_str()), KvMakeIntData(0),
       KvMakeIntData(obj->type == SSOBJ_CHART ? -1 : 0)});
  // Set again because the macro ran other code in between, which could have changed the current
  // task.
  SetCurSSTask(ctx->task);
  int answer = -1;
  // A macro that succeeds without giving a whole number counts as 0, so -1 stays the mark of a
  // failure.
  if (status == 0) answer = KvIsInt(result) ? KvIntFromDataPtr(result) : 0;
  else ssShowMacroError(status, result);
  KvFreeData(result);
  return answer;
}

void ssSetBuilderContainerContext(SSX*, const SSObj* obj) {
  if (!obj || obj->type != SSOBJ_BUILDER || obj->instanceId < 1) return;
  // The range is laid out byte by byte, lowest byte first, so it depends neither on the machine's
  // byte order nor on how Rng is padded. A row of 258 is stored as 2, 1, 0, 0.
  unsigned char record[16];
  auto put = [&](int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) record[at + i] = uint8_t(v >> (8 * i));
  };
  put(0, uint32_t(obj->rng.row1), 4);
  put(4, uint32_t(obj->rng.row2), 4);
  put(8, uint16_t(obj->rng.col1), 2);
  put(10, uint16_t(obj->rng.sheet1), 2);
  put(12, uint16_t(obj->rng.col2), 2);
  put(14, uint16_t(obj->rng.sheet2), 2);
  uintptr_t result = 0;
  callIntMacro("bldrSetContainerInfo", &result,
               {KvMakeIntData(obj->instanceId), KvMakeIntData(3), KvMakeBinaryData(int(sizeof record), record)});
  KvFreeData(result);
}

void ssSetBuilderInsetFilename(SSX*, int32_t instanceId, const char* file) {
  // Both values travel inside one array, which is the macro's single argument. ssDoOpenInsetObject
  // passes the document's folder as the file.
  KelData a = KvAddIntToArray(KvMakeArray(2), 0, instanceId);
  a = KvAddStrToArray(a, 1, file ? file : "");
  uintptr_t result = 0;
  callIntMacro("KvfBuilderSetRootPathname", &result, {a});
  KvFreeData(result);
}

KelData ssMakeKvInsetObjP(SSX*, const SSObj* obj, KelData info) {
  // [application, instance, information, units, null]: a document made new for the
  // object is a graphic's; the application as the inset services name it.
  KelData d = KvMakeArray(5);
  d = KvAddIntToArray(d, 0, (obj->flags[3] & OBJ_F4_NEW_DOC) ? 2 : obj->appType);
  d = KvAddIntToArray(d, 1, obj->instanceId);
  // The information is copied in, so the caller keeps its own and frees it, as
  // ssChartPaintInsetObj does.
  if (info != KV_NULL) d = KvAddDataToArray(d, 2, KvCopyData(info));
  KelData units = KvMakeArray(4);
  // With 1000 units to the inch, a scale of 1 and an origin of 0, toMils returns a measure in
  // these units unchanged.
  units = KvAddIntToArray(units, 0, 1000);
  units = KvAddIntToArray(units, 1, 1);
  units = KvAddIntToArray(units, 2, 0);
  units = KvAddStrToArray(units, 3, "mils");
  return KvAddDataToArray(d, 3, units);
}

// The four numbers, in mils, sit in an array that is slot 0 of an outer array of two. The caller
// owns the result.
KelData ssChartAreaInfo(const SSObj* obj) {
  KelData area = KvMakeArray(4);
  area = KvAddIntToArray(area, 0, obj->srcX);
  area = KvAddIntToArray(area, 1, obj->srcY);
  area = KvAddIntToArray(area, 2, obj->srcWidth);
  area = KvAddIntToArray(area, 3, obj->srcHeight);
  return KvAddArrayToArray(KvMakeArray(2), 0, area);
}

KelData ssChartPaintInsetObj(SSX* ctx, const SSObj* obj) {
  // A descriptor that is not an array, such as a text one read from the file, is passed on as it
  // is. In the other cases a fresh one is built from the present extent. Either way the caller
  // frees the result.
  if (obj->sourceInfo && !KvIsArray(obj->sourceInfo)) return KvCopyData(obj->sourceInfo);
  KelData info = ssChartAreaInfo(obj);
  KelData datum = ssMakeKvInsetObjP(ctx, obj, info);
  KvFreeData(info);
  return datum;
}

void ssFreePlacing(SSX* ctx) {
  SSObj* p = ctx->placing;
  if (!p) return;
  for (char* t : {p->path, p->title, p->macro, p->filterMacro}) TaskFree(ctx->om.heap, t);
  TaskFree(ctx->om.heap, p);
  // Cleared so that the next call of ssPlacingRecord makes a new, empty record and does not hand
  // out freed memory.
  ctx->placing = nullptr;
}

// The record is made on first use and the same one is returned until ssFreePlacing, so settings
// made by several calls gather in it. Null means the allocation failed.
SSObj* ssPlacingRecord(SSX* ctx) {
  if (!ctx->placing) {
    ctx->placing = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
    if (!ctx->placing) return nullptr;
    std::memset(ctx->placing, 0, sizeof(SSObj));
    ctx->placing->instanceId = -1;
  }
  return ctx->placing;
}

// Places the pending object at the window's open cell. Width and height go in as 0, so a titled
// button is sized from its title and a document from its measured content. The texts are copied,
// so the pending record still owns its own.
SSObj* ssCreateGraphicObjNow(SSX* ctx, SSObj* pending) {
  if (!ctx->curWin) return nullptr;
  const Coord cell = ctx->curWin->openCell;
  const SSRect at = SSCvtCellToDocLoc(ctx, cell);
  const int linked = ssObjLinked(pending) ? 1 : 0;
  SSObj* obj = SSCreateObjFull(ctx, pending->name, pending->type, pending->path, linked, pending->macro,
                               pending->filterMacro, at.x, at.y, 0, 0, pending->title, ssObjButtonKind(pending),
                               pending->instanceId, cell, KV_NULL, pending->docType, 0);
  if (obj) {
    // The settings made for the placement carry over: property, hidden, locked, print.
    ssObjSetProperty(obj, ssObjProperty(pending) ? ssObjProperty(pending) : 1);
    ssObjSetFlag(obj, 0, OBJ_F1_HIDDEN, ssObjHidden(pending));
    ssObjSetFlag(obj, 0, OBJ_F1_LOCKED, pending->flags[0] & OBJ_F1_LOCKED);
    ssObjSetFlag(obj, 1, OBJ_F2_PRINT, pending->flags[1] & OBJ_F2_PRINT);
  }
  return obj;
}

// ---- other tasks' notices about the documents of objects -----------------------------

namespace {

// The object's document as a full path: a relative one lies in the document's folder.
std::string objFullPath(SSX* ctx, const SSObj* obj) {
  // Paths are compared as plain text by the callers, so a relative path is completed with the
  // document's folder first. A document path without a slash gives "./" and the name.
  if (!obj->path || !*obj->path) return {};
  if (obj->path[0] == '/') return obj->path;
  std::string dir = ctx->doc->filePath;
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/" + obj->path;
}

// Calls the function on each listed object of every sheet and counts those for which it answers
// true. One match is enough to ask for a redraw of all objects, so the functions passed in need
// not do that themselves.
template <typename Fn>
int eachObject(SSX* ctx, Fn fn) {
  int matched = 0;
  for (int s = 0; s < ctx->doc->nPlates; ++s)
    for (int i = 0; i < ctx->doc->plates[s].nObjs; ++i)
      if (SSObj* o = ctx->doc->plates[s].objs[i]; o && fn(o)) ++matched;
  if (matched) {
    ctx->redrawAllObjs = 1;
    ctx->objDisplayUpdate |= 1;
  }
  return matched;
}

}  // namespace

int SSHandleACOpen(SSX* ctx, const char* path) {
  if (!path) return 0;
  const std::string opened = path;
  return eachObject(ctx, [&](SSObj* o) {
    if (objFullPath(ctx, o) != opened) return false;
    // A task number that is already known is kept; 1 only marks the object as open.
    if (o->openTask == 0) o->openTask = 1;
    // The user's lock setting is saved before the next line locks the object for the time of the
    // editing. SSHandleACTerm puts it back, so an unlocked object ends unlocked again.
    o->flags[1] = uint8_t((o->flags[1] & ~OBJ_F2_SAVED_LOCK) | ((o->flags[0] & OBJ_F1_LOCKED) ? OBJ_F2_SAVED_LOCK : 0));
    o->flags[0] |= OBJ_F1_LOCKED;
    o->flags[3] |= OBJ_F4_REDRAW;
    // While the chart's document is edited elsewhere, definitions go to a copy of its
    // groups, merged back at its first change.
    if (o->type == SSOBJ_CHART && !(o->flags[1] & OBJ_F2_GRAPH_CACHED))
      if (const uint32_t cache = SSCacheCopyGraphs(ctx, o->name)) {
        o->graphCacheId = cache;
        o->flags[1] |= OBJ_F2_GRAPH_CACHED;
      }
    return true;
  });
}

int SSHandleACDocMod(SSX* ctx, const char* path) {
  if (!path) return 0;
  const std::string changed = path;
  return eachObject(ctx, [&](SSObj* o) {
    if (objFullPath(ctx, o) != changed) return false;
    // Remembered because reading and measuring may move the object, and a changed document is to
    // stay where it was.
    const int32_t x = o->x, y = o->y;
    if (o->type == SSOBJ_CHART && (o->flags[1] & OBJ_F2_GRAPH_CACHED)) {
      const uint32_t cache = o->graphCacheId;
      const std::string name = o->name;
      SSCacheUpdateFromCache(ctx, ssGetGidFromName(ctx, name.c_str()), cache);
      // The object is looked up again by a copied name, because the merge may have replaced or
      // removed the record. If it is gone, the notice still counts as matched.
      o = GetNamedObj(ctx, name.c_str());
      if (!o) return true;
      o->flags[1] &= uint8_t(~OBJ_F2_GRAPH_CACHED);
    }
    // A document made new for the object gets an instance of the file it now is.
    const bool wasNew = o->flags[3] & OBJ_F4_NEW_DOC;
    if (wasNew) {
      // The order matters: ssDestroyInsetObj picks its macro by the new-document flag, so the flag
      // must still be set there, and ssCreateInsetObj sends it on, so it must be cleared before
      // that call.
      ssDestroyInsetObj(ctx, o);
      o->flags[3] &= uint8_t(~OBJ_F4_NEW_DOC);
      if (!ssCreateInsetObj(ctx, o, changed.c_str())) return true;
    }
    // Noted before the read, since a failed read sets the id to -1 and would look the same as
    // never having had an instance.
    const bool hadInstance = o->instanceId >= 0;
    ssReadInsetObj(ctx, o, changed.c_str());
    // An embedded document whose application made no instance keeps what was saved
    // to its file all the same: the file goes when its task ends.
    if (!hadInstance && !ssObjLinked(o)) SSReadGraphicObjFile(ctx, o, changed.c_str());
    o->flags[1] &= uint8_t(~OBJ_F2_OLD_REV);
    if (o->type == SSOBJ_CHART || wasNew) {
      // Its size may have changed with it: measured again and placed at that size.
      const uint32_t main = ssMainViewOfSheet(ctx, ssObjSheet(o));
      if (ssMeasureInsetSize(ctx, o) && main) {
        ssObjDstSizeFromSrcSize(ctx, o, -1);
        // At a zoom other than 100 the sizing also rewrites x and y. The old corner is put back
        // before the range and the views' positions are worked out again from the new size.
        o->x = x;
        o->y = y;
        ssSetObjRngFromPos(ctx, main, o, SSRect{o->x, o->y, o->width, o->height});
        ssObjAddDocPosToAllViews(ctx, o, main, o->x, o->y, o->width, o->height);
      }
    }
    o->x = x;
    o->y = y;
    o->flags[3] |= OBJ_F4_REDRAW;
    return true;
  });
}

int SSHandleACTerm(SSX* ctx, const char* path) {
  if (!path) return 0;
  // A copy is kept because the loop frees the matched object's path, and the caller's pointer
  // could be that very string.
  const std::string ended = path;
  return eachObject(ctx, [&](SSObj* o) {
    if (objFullPath(ctx, o) != ended) return false;
    // An embedded document's working copy has been read back: it goes with the task.
    if (!ssObjLinked(o) && o->path) {
      unlink(ended.c_str());
      TaskFree(ctx->om.heap, o->path);
      o->path = nullptr;
    }
    o->openTask = 0;
    // Gives back the lock setting saved when the document was opened, in place of the lock held
    // during the editing.
    o->flags[0] = uint8_t((o->flags[0] & ~OBJ_F1_LOCKED) | ((o->flags[1] & OBJ_F2_SAVED_LOCK) ? OBJ_F1_LOCKED : 0));
    o->flags[3] |= OBJ_F4_REDRAW;
    if (SSChangeNotes.objectChanged) SSChangeNotes.objectChanged(ctx, o->name, o, 0);
    return true;
  });
}


// A freed document frees its sheets' objects and the next placement's record through
// these calls.
[[maybe_unused]] const bool kObjectReleaseInstalled =
    (SSReleaseParts.sheetObjs = SSFreeSheetObjs, SSReleaseParts.placing = ssFreePlacing, true);
