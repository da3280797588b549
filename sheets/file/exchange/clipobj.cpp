/*
 * Moves embedded objects such as charts, equations and documents through the selections and within
 * the document. Outgoing requests come through ssCanProvideXferStuff to
 * SSWriteGraphicObjToClipBoard, which sends either an inset description or the object's file
 * bytes. SSxferInGraphicObj does the reverse and builds a new object at the current cell, while
 * CopyMoveObj copies or moves one without any transfer. Linked objects travel by path and embedded
 * ones by their bytes, often through a temporary file that is deleted afterwards. The inset
 * array's element positions are shared by SSGetClipBoardDataForInset and takeInset and must change
 * together.
 */
#include "clipobj.h"

#include "chartfix.h"
#include "docpos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "clipboard.h"
#include "isrlinks.h"
#include "kvclipkel.h"
#include "kvlinks.h"
#include "objlist.h"
#include "ofruntime.h"
#include "sshost.h"
#include "startup.h"

namespace {

constexpr const char* kGraphicsError = "Error copying graphics data from Spreadsheet";
constexpr const char* kInsetError = "Error copying inset data from Spreadsheet";
// Indexed by clip mode. These words are sent in inset element 8 and compared exactly by fitModeAt,
// so changing one breaks the exchange.
constexpr const char* kFitModes[] = {"clip to fit", "scale to fit", "scale if clips"};

// Both the flag and a path are required, so callers may use obj->path once this is true.
bool linked(const SSObj* obj) { return (obj->flags[3] & OBJ_F4_LINKED) && obj->path; }

// A new temporary file holding the object's bytes; empty when it cannot be written.
std::string bytesToTempFile(SSX* ctx, const SSObj* obj) {
  char path[1024];
  if (!SSGenObjTempFile(ctx, obj->type, path, sizeof path)) return std::string();
  FILE* f = std::fopen(path, "w");
  // The object must have a buffer; callers test obj->buf first.
  const bool ok = f && std::fwrite(obj->buf, 1, size_t(obj->bufLen), f) == size_t(obj->bufLen);
  // Closing flushes the buffered bytes, so a full disk may show up only here. The incomplete file
  // is removed before the empty name is returned.
  if (f && std::fclose(f) != 0) return unlink(path), std::string();
  if (!ok) return unlink(path), std::string();
  return path;
}

Coord currentCell(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

// At the cell in the view (an index of the document's views); -1 for the current
// window's view.
void place(SSX* ctx, SSObj* obj, Coord cell, int view = -1) {
  // The range shrinks to the one cell and the offsets to 0, so the object's corner sits on the
  // cell's corner. Its sheet numbers are not touched: a caller moving it to another sheet sets
  // them first.
  obj->rng.row1 = obj->rng.row2 = cell.row;
  obj->rng.col1 = obj->rng.col2 = cell.col;
  obj->topXOff = obj->topYOff = 0;
  const uint32_t viewId = view >= 0 ? ssViewAtIndex(ctx, view) : ssCurView(ctx);
  // Row and column positions are updated for the view before the cell is converted to a document
  // location.
  ssUpdateRowColDocPosition(ctx, viewId);
  const SSRect at = SSCvtVpCellToDocLoc(ctx, viewId, cell);
  obj->x = at.x;
  obj->y = at.y;
  obj->flags[3] |= OBJ_F4_REDRAW;
  ctx->doc->modified = 1;
}

}  // namespace

// The file form in which a kind is exchanged, or 0 when it has none, as for buttons and builders.
intptr_t ssObjXferTarget(int kind) {
  switch (kind) {
    case SSOBJ_CHART: case SSOBJ_GRAPHICS: return KvXA_GEGE_FILE;
    case SSOBJ_EQUATION: return KvXA_EQN_FILE;
    case SSOBJ_SHEET: return KvXA_SS_FILE;
    case SSOBJ_DEDIR: case SSOBJ_HTML: return KvXA_WP_FILE;
    case SSOBJ_DATA: return KvXA_QUERY_DATA;
    default: return 0;
  }
}

// Fills the targets and returns how many count. A chart gives 2 (inset and its file form), a
// builder 1 (inset only) and a button 0. Entries past the count must not be read: a builder's
// second is 0.
int ssObjXferTargets(int kind, intptr_t targets[2]) {
  const intptr_t document = ssObjXferTarget(kind);
  if (!document && kind != SSOBJ_BUILDER) return 0;
  targets[0] = KvXA_INSET;
  targets[1] = document;
  return document ? 2 : 1;
}

int ssCanProvideXferStuff(SSX* ctx, KvXferRequest* request) {
  const SSObj* obj = GetNamedObj(ctx, ctx->doc->selObjName);
  if (!obj) return 0;
  intptr_t targets[2];
  const int n = ssObjXferTargets(obj->type, targets);
  // Returning 0 leaves the request unanswered for the caller to refuse. From here on the write
  // below answers it, even if with a refusal, so the result is 1 either way.
  if (std::find(targets, targets + n, request->target) == targets + n) return 0;
  SSWriteGraphicObjToClipBoard(ctx, request, obj->name);
  return 1;
}

// The caller frees the returned array. Absent fields are left unset instead of shifting later
// ones, since a receiver finds each by its position.
KelData SSGetClipBoardDataForInset(SSX* ctx, const SSObj* obj) {
  KelData inset = KvMakeArray(13);
  const bool isLinked = linked(obj);
  inset = KvAddStrToArray(inset, 0, isLinked ? "linked" : "embedded");
  inset = KvAddIntToArray(inset, 1, obj->docType);
  inset = KvAddIntToArray(inset, 2, obj->appType);
  if (obj->filterMacro) inset = KvAddStrToArray(inset, 3, obj->filterMacro);
  if (obj->macro && *obj->macro) inset = KvAddStrToArray(inset, 4, obj->macro);
  // The descriptor itself goes, so that its source datum is element 2 of element 5 as
  // a receiver reads it.
  if (obj->sourceInfo) inset = KvWriteArray(inset, 5, KvCopyData(obj->sourceInfo));
  inset = KvAddFloatToArray(inset, 6, obj->xScale);
  inset = KvAddFloatToArray(inset, 7, obj->yScale);
  // A mode above 2 has no word of its own and is sent as the first one.
  inset = KvAddStrToArray(inset, 8, kFitModes[ssObjClipMode(obj) <= 2 ? ssObjClipMode(obj) : 0]);
  inset = KvAddIntToArray(inset, 9, (obj->flags[2] & OBJ_F3_PROPORTIONAL) ? 1 : 0);
  inset = KvAddIntToArray(inset, 10, (obj->flags[2] & OBJ_F3_CENTERED) ? 1 : 0);
  // Element 11 carries the content: the path for a linked object, the bytes for an embedded one.
  // An embedded object without a buffer leaves it unset.
  if (isLinked) {
    inset = KvAddStrToArray(inset, 11, ssMergedLinkPath(ctx, obj->path).c_str());
  } else if (obj->buf) {
    // A text stops at its first NUL: a document holding one goes as bytes.
    if (std::memchr(obj->buf, 0, size_t(obj->bufLen)))
      inset = KvAddBinaryToArray(inset, 11, obj->bufLen, obj->buf);
    else
      inset = KvWriteArray(inset, 11, KvMakeStrData(obj->bufLen, reinterpret_cast<const char*>(obj->buf)));
  }
  return inset;
}

int SSWriteGraphicObjToClipBoard(SSX* ctx, KvXferRequest* request, const char* name) {
  SSObj* obj = GetNamedObj(ctx, name);
  // Every failure path ends here, so a request is finished exactly once, with target 0.
  auto refuse = [&] {
    request->target = 0;
    KvDoneConvert(request);
    return 0;
  };
  // Buttons have no exchange form.
  if (!obj || obj->type == SSOBJ_BUTTON) return refuse();
  int status;
  std::string path;
  if (request->target == KvXA_INSET) {
    KelData inset = SSGetClipBoardDataForInset(ctx, obj);
    status = KvWriteKelDataToClipboard(request, inset);
    KvFreeData(inset);
    if (status != 0) {
      KvErrorMessage(ssSelectionWindow(ctx), status, kInsetError, obj->name);
      return refuse();
    }
  } else {
    // A linked file is read where it lies and must not be deleted; the temporary file of the other
    // branch is removed after reading, whether or not that worked.
    if (linked(obj)) {
      path = obj->path;
      status = FSReadFileIntoFileObj(obj->path, &request->file);
    } else {
      // A chart's current picture comes from the graphics module: only bytes the chart
      // already holds can be given.
      path = obj->buf ? bytesToTempFile(ctx, obj) : std::string();
      status = path.empty() ? -1 : FSReadFileIntoFileObj(path.c_str(), &request->file);
      if (!path.empty()) unlink(path.c_str());
    }
    if (status != 0) {
      KvErrorMessage(ssSelectionWindow(ctx), 0, kGraphicsError, path.c_str());
      return refuse();
    }
  }
  KvDoneConvert(request);
  // A cut object is deleted only after its data has been handed over. Name and state are cleared
  // with it, so the document no longer offers an object that is gone.
  if (request->clipboard && ctx->doc->clipState == 2) {
    ssHandleHideDeleteObj(ctx, obj, 1);
    ctx->doc->selObjName[0] = '\0';
    ctx->doc->clipState = 0;
  }
  return 1;
}

namespace {

KelData at(KelData array, int i) { return KvIsArray(array) && i < KvArraySize(array) ? KvArrayElement(array, i) : 0; }
const char* textAt(KelData array, int i) {
  const KelData v = at(array, i);
  return v && KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
}
// The given default stands in for a missing element or one that is not a number.
double numberAt(KelData array, int i, double absent) {
  const KelData v = at(array, i);
  return v && KvIsNumber(v) ? KvFloatFromDataPtr(v) : absent;
}
// Accepts the mode as a word or a number. The word "scale to fit" gives 1 and the number 2 gives
// 2; an unknown word, or a number such as 2.5 or 7, falls back to 0.
int fitModeAt(KelData array, int i) {
  if (const char* text = textAt(array, i)) {
    for (int m = 0; m < 3; ++m)
      if (std::strcmp(text, kFitModes[m]) == 0) return m;
    return 0;
  }
  const double n = numberAt(array, i, 0);
  return n == 0 || n == 1 || n == 2 ? int(n) : 0;
}

// What a received inset description says of the object to make.
void takeInset(SSX* ctx, SSObj* obj, KelData inset) {
  if (const char* filter = textAt(inset, 3)) obj->filterMacro = ssObjStrCopy(ctx, filter);
  if (const char* macro = textAt(inset, 4)) obj->macro = ssObjStrCopy(ctx, macro);
  // Only the source datum is taken over, placed at the same index 2 of a new descriptor. It is
  // copied because the caller frees the inset afterwards.
  if (const KelData source = at(at(inset, 5), 2)) {
    obj->sourceInfo = KvMakeArray(5);
    obj->sourceInfo = KvWriteArray(obj->sourceInfo, 2, KvCopyData(source));
  }
  // Without a scale in the description the object gets 100 in both directions.
  obj->xScale = numberAt(inset, 6, 100);
  obj->yScale = numberAt(inset, 7, 100);
  ssObjSetClipMode(obj, fitModeAt(inset, 8));
  ssObjSetFlag(obj, 2, OBJ_F3_PROPORTIONAL, numberAt(inset, 9, 0) != 0);
  ssObjSetFlag(obj, 2, OBJ_F3_CENTERED, numberAt(inset, 10, 0) != 0);
}

}  // namespace

// Returns 1 when an object was made, otherwise -1 or an error code. For an inset the type comes
// from the description; for other targets the bytes are written to a file and RecognizeFile
// decides, so the requested target does not fix the kind.
int SSxferInGraphicObj(SSX* ctx, KvXferRequest* request) {
  char path[1024];
  KelData inset = 0;
  int docType = -1;
  bool isLinked = false;
  if (request->target == KvXA_INSET) {
    if (const int code = KvInsetKelDataFromClipboard(request, &inset, path, sizeof path)) return code;
    // No file from the host: the description names the linked file.
    isLinked = path[0] == '\0';
    if (isLinked) std::snprintf(path, sizeof path, "%s", textAt(inset, 11));
    docType = int(numberAt(inset, 1, 0));
  } else {
    if (!SSGenObjTempFile(ctx, SSOBJ_GRAPHICS, path, sizeof path)) return -1;
    int status = FSWriteFileObjAsFile(&request->file, path, 0700);
    if (status == 0 && chmod(path, 0700) != 0) status = -1;
    docType = status == 0 ? RecognizeFile(path) : -1;
    // Data that cannot be written or recognized makes no object, and its file is removed here
    // because the cleanup below is not reached.
    if (status != 0 || docType < 0) {
      unlink(path);
      return status != 0 ? status : -1;
    }
  }
  const int kind = ssObjTypeFromDocType(ctx, docType);
  char name[SSOBJ_NAME_MAX + 1];
  const Coord cell = currentCell(ctx);
  // A null object, from a failed name or creation, still runs through the cleanup below, so the
  // file and the inset are released.
  SSObj* obj = SSGenObjName(ctx, kind, name) ? SSCreateObj(ctx, name, kind, path, isLinked, cell.sheet) : nullptr;
  if (obj) {
    obj->docType = docType;
    if (inset) takeInset(ctx, obj, inset);
    place(ctx, obj, cell);
    // An embedded object must take in its bytes before the file is unlinked below.
    if (!isLinked) SSReadGraphicObjFile(ctx, obj, path);
  }
  if (!isLinked) {
    unlink(path);   // the object is not linked: it keeps its bytes
    if (obj) {
      // The path names the file just deleted, so it is released and cleared.
      TaskFree(ctx->om.heap, obj->path);
      obj->path = nullptr;
    }
  }
  KvFreeData(inset);
  return obj ? 1 : -1;
}

void ssRemoveObjFromScreen(SSX*, SSObj* obj) {
  // No screen is kept here: the object is unmarked and redrawn at its new place.
  obj->flags[3] |= OBJ_F4_REDRAW;
}

void SSHandleObjCopyMove(SSX* ctx, int copyState, const char* name) {
  // The object goes where the current cell lies in its sheet's unnamed view.
  const Coord cell = currentCell(ctx);
  CopyMoveObj(ctx, copyState, name, GetView(ctx, "", cell.sheet), cell);
}

// State 2 moves the object itself and state 1 makes a copy under a new name; other states change
// nothing. An unknown name or a sheet outside the document is ignored. A view of -1 means the
// current window's view.
void CopyMoveObj(SSX* ctx, int copyState, const char* name, int view, Coord cell) {
  SSObj* old = GetNamedObj(ctx, name);
  if (!old || cell.sheet < 0 || cell.sheet >= ctx->doc->nPlates) return;
  SSObj* result = nullptr;
  if (copyState == 2) {
    // On a change of sheet the object leaves its views and its old list before its sheet numbers
    // change, then joins the new sheet's list. Within one sheet only its place changes.
    if (ssObjSheet(old) != cell.sheet) {
      ssObjRemoveObjFromAllViews(ctx, old);
      removeObjFromList(ctx, old);
      old->rng.sheet1 = old->rng.sheet2 = cell.sheet;
      ssAddObjToList(ctx, old, cell.sheet);
    }
    place(ctx, old, cell, view);
    ssObjDstSizeFromSrcSize(ctx, old, view);
    ssRemoveObjFromScreen(ctx, old);
    result = old;
  } else if (copyState == 1) {
    char newName[SSOBJ_NAME_MAX + 1];
    if (!SSGenObjName(ctx, old->type, newName)) return;
    const bool isLinked = linked(old);
    const bool isButton = old->type == SSOBJ_BUTTON;
    // A linked object's file and a button's own face file are shared, never copied.
    const bool ownFile = isLinked || (isButton && old->path);
    // Only an embedded object with bytes needs this file: it carries them from the old object into
    // the new one through SSReadGraphicObjFile.
    const std::string temp = ownFile || !old->buf ? std::string() : bytesToTempFile(ctx, old);
    result = SSCreateObj(ctx, newName, old->type, ownFile ? old->path : nullptr, isLinked, cell.sheet);
    if (result) {
      if (!temp.empty()) SSReadGraphicObjFile(ctx, result, temp.c_str());
      if (isButton) {
        result->title = ssObjStrCopy(ctx, old->title);
        ssObjSetButtonKind(result, ssObjButtonKind(old));
      }
      result->docType = old->docType;
      result->macro = ssObjStrCopy(ctx, old->macro);
      result->filterMacro = ssObjStrCopy(ctx, old->filterMacro);
      constexpr uint8_t kept = OBJ_F1_PROP_MASK | OBJ_F1_HIDDEN | OBJ_F1_LOCKED;
      // Only the bits in the mask come from the original; the rest keep what SSCreateObj gave the
      // copy. The next two lines do the same for the print and border flags.
      result->flags[0] = uint8_t((result->flags[0] & ~kept) | (old->flags[0] & kept));
      result->flags[1] = uint8_t((result->flags[1] & ~OBJ_F2_PRINT) | (old->flags[1] & OBJ_F2_PRINT));
      result->flags[2] = uint8_t((result->flags[2] & ~OBJ_F3_NO_BORDER) | (old->flags[2] & OBJ_F3_NO_BORDER));
      result->srcWidth = old->srcWidth;
      result->srcHeight = old->srcHeight;
      result->dstWidth = old->dstWidth;
      result->dstHeight = old->dstHeight;
      result->xScale = old->xScale;
      result->yScale = old->yScale;
      place(ctx, result, cell, view);
      // A copied chart gets a chart record of its own over the same cells.
      if (old->type == SSOBJ_CHART) ssHandleChartCopy(ctx, GetNamedObj(ctx, name), result);
    }
    // Removed even when no copy could be created.
    if (!temp.empty()) unlink(temp.c_str());
  }
  if (result) {
    result->flags[3] |= OBJ_F4_REDRAW;
    const uint32_t viewId = view >= 0 ? ssViewAtIndex(ctx, view) : ssCurView(ctx);
    // Done after placing, since it passes on the position and size the object has now.
    ssObjAddDocPosToAllViews(ctx, result, viewId, result->x, result->y, result->width, result->height);
    result->placed = 1;
    ctx->doc->modified = 1;
  }
}
