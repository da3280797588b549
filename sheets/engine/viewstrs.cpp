// The current window's view-name list on the task heap: an array of owned texts that
// grows by one entry per saved view.
#include "viewstrs.h"

#include <cstring>

#include "ofruntime.h"

void addViewNameToViewStrs(SSX* ctx, int index, const char* name) {
  SSWin* w = ctx->curWin;
  if (!w || !name) return;
  const int heap = ctx->om.heap;
  size_t n = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(TaskAlloc(heap, n));
  if (!copy) return;
  std::memcpy(copy, name, n);
  auto** list = static_cast<char**>(TaskRealloc(heap, w->viewStrs, size_t(w->nViewStrs + 1) * sizeof(char*)));
  if (!list) {
    TaskFree(heap, copy);
    return;
  }
  if (index < 0 || index > w->nViewStrs) index = w->nViewStrs;
  std::memmove(list + index + 1, list + index, size_t(w->nViewStrs - index) * sizeof(char*));
  list[index] = copy;
  w->viewStrs = list;
  ++w->nViewStrs;
}

void remViewNameFromViewStrs(SSX* ctx, const char* name) {
  SSWin* w = ctx->curWin;
  if (!w || !name) return;
  for (int i = 0; i < w->nViewStrs; ++i) {
    if (std::strcmp(w->viewStrs[i], name) != 0) continue;
    TaskFree(ctx->om.heap, w->viewStrs[i]);
    std::memmove(w->viewStrs + i, w->viewStrs + i + 1, size_t(w->nViewStrs - i - 1) * sizeof(char*));
    --w->nViewStrs;
    return;
  }
}

int getViewStrSize(SSX* ctx) { return ctx->curWin ? ctx->curWin->nViewStrs : 0; }

const char* getviewstr(SSX* ctx, int index) {
  SSWin* w = ctx->curWin;
  return w && index >= 0 && index < w->nViewStrs ? w->viewStrs[index] : nullptr;
}

void ssFreeViewStrs(SSX* ctx, SSWin* w) {
  for (int i = 0; i < w->nViewStrs; ++i) TaskFree(ctx->om.heap, w->viewStrs[i]);
  TaskFree(ctx->om.heap, w->viewStrs);
  w->viewStrs = nullptr;
  w->nViewStrs = 0;
}
