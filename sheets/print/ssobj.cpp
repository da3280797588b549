#include "ssobj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "objlist.h"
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
