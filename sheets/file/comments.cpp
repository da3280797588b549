// Structured comments of a document, kept as name and value texts on the task heap.
#include "comments.h"

#include <cstdint>
#include <cstring>

#include "ofruntime.h"
#include "ssutil.h"
#include "startup.h"

// The value is copied before anything is freed, so running out of memory leaves the old comment
// intact, and the caller may even pass the text being replaced.
void ssDoAddCommentLine(SSX* ctx, const char* name, const char* value) {
  SSDoc* d = ctx->doc;
  char* v = ssTaskCopyText(ctx, value);
  if (!v) return;
  for (int i = 0; i < d->nComments; ++i)
    if (std::strcmp(d->comments[2 * i], name) == 0) {
      TaskFree(ctx->om.heap, d->comments[2 * i + 1]);
      d->comments[2 * i + 1] = v;
      return;
    }
  char* n = ssTaskCopyText(ctx, name);
  auto* list = n ? static_cast<char**>(TaskRealloc(ctx->om.heap, d->comments,
                                                   size_t(d->nComments + 1) * 2 * sizeof(char*)))
                 : nullptr;
  // A failed reallocation leaves the old list valid and still owned by the document, so only the
  // new texts are freed.
  if (!list) {
    TaskFree(ctx->om.heap, n);
    TaskFree(ctx->om.heap, v);
    return;
  }
  d->comments = list;
  list[2 * d->nComments] = n;
  list[2 * d->nComments + 1] = v;
  ++d->nComments;
}

void ssFreeComments(SSX* ctx) {
  SSDoc* d = ctx->doc;
  for (int i = 0; i < 2 * d->nComments; ++i) TaskFree(ctx->om.heap, d->comments[i]);
  TaskFree(ctx->om.heap, d->comments);
  // Leaves an empty list that a later add can start from.
  d->comments = nullptr;
  d->nComments = 0;
}

void ssInitWinInfo(SSX* ctx) {
  auto* info = static_cast<int16_t*>(ctx->winInfo);
  if (!info) return;
  const int16_t edit = info[0], inCell = info[1];
  std::memset(info, 0, WIN_INFO_SIZE);
  info[0] = edit;
  info[1] = inCell;
}
