/*
 * Moves objects between the document and the clipboard by way of files: a linked object is read
 * from its own path, while an embedded one has its bytes written to a temporary file that is
 * unlinked after use. Outgoing requests are matched against the selected object's kind, filled
 * from such a file and then finished with KvDoneConvert. Incoming data takes the reverse path,
 * from request to temporary file to new object. Copying within the document reuses the same
 * temporary-file step, while a move keeps the existing object and only changes its sheet and
 * place.
 */
#include "clipobj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "clipboard.h"
#include "kvlinks.h"
#include "objlist.h"
#include "ofruntime.h"
#include "sshost.h"

namespace {

constexpr const char* kGraphicsError = "Error copying graphics data from Spreadsheet";

// Both the flag and a path are required, so callers may use the path of a linked object without
// testing it; a flag without a path counts as embedded.
bool linked(const SSObj* obj) { return (obj->flags[3] & OBJ_F4_LINKED) && obj->path; }

// A new temporary file holding the object's bytes; empty when it cannot be written.
std::string bytesToTempFile(SSX* ctx, const SSObj* obj) {
  char path[1024];
  if (!SSGenObjTempFile(ctx, obj->kind, path, sizeof path)) return std::string();
  FILE* f = std::fopen(path, "w");
  const bool ok = f && std::fwrite(obj->bytes, 1, obj->length, f) == obj->length;
  // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
  // write and the partial file is removed.
  if (f && std::fclose(f) != 0) return unlink(path), std::string();
  if (!ok) return unlink(path), std::string();
  return path;
}

// Without a current window the first cell of sheet 0 stands in.
Coord currentCell(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

// Sets the anchor and the document position together so that they agree. The object's sheet is
// left alone: callers set it beforehand.
void place(SSX* ctx, SSObj* obj, Coord cell) {
  obj->anchorRow = cell.row;
  obj->anchorCol = cell.col;
  SSCvtCellToDocLoc(ctx, cell, &obj->docX, &obj->docY);
  obj->isNew = 1;
  ctx->doc->modified = 1;
}

}  // namespace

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

// Returns 1 even when the write below fails, because the request has then been refused and
// finished there. A 0 means the request was not touched.
int ssCanProvideXferStuff(SSX* ctx, KvXferRequest* request) {
  const SSObj* obj = GetNamedObj(ctx, ctx->doc->selObjName);
  if (!obj) return 0;
  const intptr_t target = ssObjXferTarget(obj->kind);
  if (target == 0 || request->target != target) return 0;
  SSWriteGraphicObjToClipBoard(ctx, request, obj->name);
  return 1;
}

int SSWriteGraphicObjToClipBoard(SSX* ctx, KvXferRequest* request, const char* name) {
  SSObj* obj = GetNamedObj(ctx, name);
  // A zero target marks the refusal. Every way out of the function finishes the request exactly
  // once, either here or after a successful read.
  auto refuse = [&] {
    request->target = 0;
    KvDoneConvert(request);
    return 0;
  };
  if (!obj || obj->kind == SSOBJ_BUTTON) return refuse();
  int status;
  std::string path;
  if (linked(obj)) {
    path = obj->path;
    status = FSReadFileIntoFileObj(obj->path, &request->file);
  } else {
    // A chart's current picture comes from the graphics module: only bytes the chart
    // already holds can be given.
    path = obj->bytes ? bytesToTempFile(ctx, obj) : std::string();
    status = path.empty() ? -1 : FSReadFileIntoFileObj(path.c_str(), &request->file);
    // The contents have been read into the request by now, so the file can go; the path text stays
    // for the error message.
    if (!path.empty()) unlink(path.c_str());
  }
  if (status != 0) {
    KvErrorMessage(ssSelectionWindow(ctx), 0, kGraphicsError, path.c_str());
    return refuse();
  }
  KvDoneConvert(request);
  // A cut object is released only after its data was handed over, so a failed transfer leaves it
  // in place. Resetting the state keeps a second fetch from releasing anything.
  if (request->clipboard && ctx->doc->clipState == 2) {
    ssHandleHideDeleteObj(ctx, obj, 1);
    ctx->doc->selObjName[0] = '\0';
    ctx->doc->clipState = 0;
  }
  return 1;
}

int SSxferInGraphicObj(SSX* ctx, KvXferRequest* request) {
  char path[1024];
  if (!SSGenObjTempFile(ctx, SSOBJ_GRAPHICS, path, sizeof path)) return -1;
  int status = FSWriteFileObjAsFile(&request->file, path, 0700);
  if (status == 0 && chmod(path, 0700) != 0) status = -1;
  // The kind of the new object comes from the received file itself, not from the request.
  const int docType = status == 0 ? RecognizeFile(path) : -1;
  if (status != 0 || docType < 0) {
    unlink(path);
    return status != 0 ? status : -1;
  }
  const int kind = ssObjTypeFromDocType(ctx, docType);
  char name[SSOBJ_NAME_MAX + 1];
  const Coord cell = currentCell(ctx);
  SSObj* obj = SSGenObjName(ctx, kind, name) ? SSCreateObj(ctx, name, kind, path, 0, cell.sheet) : nullptr;
  if (obj) {
    obj->docType = docType;
    place(ctx, obj, cell);
    // Must run before the unlink, as the object takes its contents from this file.
    SSReadGraphicObjFile(ctx, obj, path);
  }
  unlink(path);   // the object is not linked: it keeps its bytes
  if (obj) {
    // The path names a file that is now gone, so the object must not keep it.
    TaskFree(ctx->om.heap, obj->path);
    obj->path = nullptr;
  }
  return obj ? 1 : -1;
}

void ssRemoveObjFromScreen(SSX*, SSObj* obj) {
  // No screen is kept here: the object is unmarked and redrawn at its new place.
  obj->flags[3] |= OBJ_F4_REDRAW;
}

void SSHandleObjCopyMove(SSX* ctx, int copyState, const char* name) {
  const Coord cell = currentCell(ctx);
  CopyMoveObj(ctx, copyState, name, 0, cell);
}

// State 2 moves the object itself, state 1 makes a copy under a new name, and any other state
// changes nothing. An unknown name or a sheet outside the document is ignored.
void CopyMoveObj(SSX* ctx, int copyState, const char* name, int view, Coord cell) {
  SSObj* old = GetNamedObj(ctx, name);
  if (!old || cell.sheet < 0 || cell.sheet >= ctx->doc->nPlates) return;
  SSObj* result = nullptr;
  if (copyState == 2) {
    if (old->sheet != cell.sheet) {
      // This call runs while the object still carries its old sheet number; only then is the
      // number changed and the object listed on the new sheet.
      ssHandleHideDeleteObj(ctx, old, 0);
      old->sheet = cell.sheet;
      ssAddObjToList(ctx, old, cell.sheet);
    }
    place(ctx, old, cell);
    ssObjDstSizeFromSrcSize(ctx, old, view);
    ssRemoveObjFromScreen(ctx, old);
    result = old;
  } else if (copyState == 1) {
    char newName[SSOBJ_NAME_MAX + 1];
    // Giving up here, before the temporary file is made, leaves nothing to remove.
    if (!SSGenObjName(ctx, old->kind, newName)) return;
    const bool isLinked = linked(old);
    const std::string temp = isLinked || !old->bytes ? std::string() : bytesToTempFile(ctx, old);
    // A linked copy shares the original's path. An embedded object without bytes, or whose file
    // could not be written, still gets a copy, but no contents are read into it.
    const char* from = isLinked ? old->path : temp.empty() ? nullptr : temp.c_str();
    result = SSCreateObj(ctx, newName, old->kind, isLinked ? old->path : nullptr, isLinked, cell.sheet);
    if (result) {
      if (!isLinked && from) SSReadGraphicObjFile(ctx, result, from);
      result->docType = old->docType;
      result->macro = ssObjStrCopy(ctx, old->macro);
      result->filterMacro = ssObjStrCopy(ctx, old->filterMacro);
      constexpr uint8_t kept = OBJ_F1_PROP_MASK | OBJ_F1_HIDDEN | OBJ_F1_LOCKED;
      // Only the kept bits come from the original; the others stay as creation set them. Were the
      // kept bits 0x0F, a new 0xA0 and an old 0x53 would give 0xA3.
      result->flags[0] = uint8_t((result->flags[0] & ~kept) | (old->flags[0] & kept));
      result->flags[1] = uint8_t((result->flags[1] & ~OBJ_F2_PRINT) | (old->flags[1] & OBJ_F2_PRINT));
      result->flags[2] = uint8_t((result->flags[2] & ~OBJ_F3_NO_BORDER) | (old->flags[2] & OBJ_F3_NO_BORDER));
      // Copied after the contents are read, so the original's sizes and scales have the last word.
      result->srcWidth = old->srcWidth;
      result->srcHeight = old->srcHeight;
      result->dstWidth = old->dstWidth;
      result->dstHeight = old->dstHeight;
      result->hScale = old->hScale;
      result->vScale = old->vScale;
      place(ctx, result, cell);
    }
    if (!temp.empty()) unlink(temp.c_str());
  }
  if (result) {
    result->isNew = 1;
    ctx->doc->modified = 1;
  }
}
