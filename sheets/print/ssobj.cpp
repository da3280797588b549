#include "ssobj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "kvvalue.h"
#include "objlist.h"
#include "zarray.h"
#include "objtable.h"
#include "sshost.h"
#include "ofruntime.h"

namespace {

char* heapCopy(SSX* ctx, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

SSObj* SSCreateObj(SSX* ctx, const char* name, int kind, const char* path, int linked, int sheet) {
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return nullptr;
  auto* obj = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
  if (!obj) return nullptr;
  std::memset(obj, 0, sizeof *obj);
  obj->kind = kind;
  std::snprintf(obj->name, sizeof obj->name, "%s", name ? name : "");
  obj->path = heapCopy(ctx, path);
  obj->sheet = int16_t(sheet);
  obj->hScale = obj->vScale = 100;
  obj->appType = ssAppTypeFromObjType(kind);
  if (linked) obj->flags[3] |= OBJ_F4_LINKED;
  ssAddObjToList(ctx, obj, sheet);
  return obj;
}

void SSFreeObj(SSX* ctx, SSObj* obj) {
  if (!obj) return;
  const int heap = ctx->om.heap;
  TaskFree(heap, obj->path);
  TaskFree(heap, obj->macro);
  TaskFree(heap, obj->filterMacro);
  TaskFree(heap, obj->title);
  KvFreeData(obj->sourceInfo);
  TaskFree(heap, obj->bytes);
  TaskFree(heap, obj);
}

void SSFreeSheetObjs(SSX* ctx, int sheet) {
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  for (int i = 0; i < n; ++i) SSFreeObj(ctx, list[i]);
  TaskFree(ctx->om.heap, list);
  if (sheet < ctx->doc->nPlates) ssUpdateObjList(ctx, sheet, nullptr, 0);
}

int SSGenObjName(SSX* ctx, int kind, char* out) {
  return ssGenNewObjName(ctx, getObjTokenStrFromType(ctx, kind), out);
}

int SSGenObjTempFile(SSX*, int kind, char* out, size_t size) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + (kind == SSOBJ_CHART ? "/chXXXXXX.kg" : "/obXXXXXX.kd");
  const int fd = mkstemps(path.data(), 3);   // mode 0600
  if (fd < 0) return 0;
  close(fd);
  if (path.size() >= size) {
    unlink(path.c_str());
    return 0;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

namespace {

// Row heights are kept in points; the screen has as many pixels per inch as the
// character width is measured in.
constexpr int kScreenDpi = 75;
int pointsToPixels(int points) { return (points * kScreenDpi + 71) / 72; }

void cellToDocLoc(SSX* ctx, const ViewObj* v, Coord cell, int32_t* x, int32_t* y) {
  if (!v) {
    const int width = ctx->docColWidth > 0 ? ctx->docColWidth : 64;
    const int height = ctx->stdRowHeight > 0 ? ctx->stdRowHeight : 17;
    *x = int32_t(cell.col) * width;
    *y = cell.row * height;
    return;
  }
  long px = 0;
  for (int c = 0; c < cell.col && c < SS_NUM_COLS; ++c)
    px += long(v->colWidths[c] == 255 ? v->defColWidth : v->colWidths[c]) * ctx->charWidthUnit;
  const int standard = pointsToPixels(v->defRowHeight);
  long py = long(cell.row) * standard;
  for (int i = 0, n = v->rowHeights ? zSizeArray(ctx, v->rowHeights) : 0; i < n; ++i) {
    const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i));
    if (e && e->row < cell.row) py += pointsToPixels(e->height) - standard;
  }
  *x = int32_t(px);
  *y = int32_t(py);
}

}  // namespace

void SSCvtVpCellToDocLoc(SSX* ctx, int view, Coord cell, int32_t* x, int32_t* y) {
  const uint32_t id = view >= 0 && view < zSizeArray(ctx, ctx->doc->views)
                          ? zReadArray(ctx, ctx->doc->views, nullptr, view, nullptr)
                          : 0;
  cellToDocLoc(ctx, id ? static_cast<const ViewObj*>(ObjPtr(ctx, id)) : nullptr, cell, x, y);
}

void SSCvtCellToDocLoc(SSX* ctx, Coord cell, int32_t* x, int32_t* y) {
  const uint32_t id = ctx->curWin ? ctx->curWin->view : 0;
  cellToDocLoc(ctx, id ? static_cast<const ViewObj*>(ObjPtr(ctx, id)) : nullptr, cell, x, y);
}

void ssObjDstSizeFromSrcSize(SSX*, SSObj* obj, int) {
  obj->dstWidth = int32_t(obj->srcWidth * obj->hScale / 100.0);
  obj->dstHeight = int32_t(obj->srcHeight * obj->vScale / 100.0);
  obj->docWidth = obj->dstWidth;
  obj->docHeight = obj->dstHeight;
}

void ssHandleHideDeleteObj(SSX* ctx, SSObj* obj, int deleteIt) {
  const int sheet = obj->sheet;
  if (sheet >= 0 && sheet < ctx->doc->nPlates) {
    SSObj** list = ssGetObjList(ctx, sheet);
    int n = ssGetNumObjs(ctx, sheet);
    for (int i = 0; i < n; ++i) {
      if (list[i] != obj) continue;
      std::memmove(list + i, list + i + 1, size_t(n - i - 1) * sizeof(SSObj*));
      ssUpdateObjList(ctx, sheet, list, --n);
      break;
    }
  }
  if (deleteIt) SSFreeObj(ctx, obj);
}

int ssObjTypeFromDocType(SSX*, int docType) {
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
  auto* bytes = static_cast<unsigned char*>(TaskAlloc(ctx->om.heap, data.size() + 1));
  if (!bytes) return 0;
  std::memcpy(bytes, data.data(), data.size());
  TaskFree(ctx->om.heap, obj->bytes);
  obj->bytes = bytes;
  obj->length = data.size();
  return 1;
}
