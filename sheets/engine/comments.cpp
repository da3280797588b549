// Structured comments of a document, kept as name and value texts on the task heap,
// and its custom styles, kept as their texts.
#include "comments.h"

#include <cstdint>
#include <cstring>

#include "ofruntime.h"
#include "ssutil.h"
#include "startup.h"

// Names and values share one flat array: comment i has its name in slot 2 * i and its value in
// slot 2 * i + 1, so comment 1 fills slots 2 and 3. The value is copied first, so a failed copy
// leaves the list as it was.
void ssDoAddCommentLine(SSX* ctx, const char* name, const char* value) {
  SSDoc* d = ctx->doc;
  char* v = ssTaskCopyText(ctx, value);
  if (!v) return;
  for (int i = 0; i < d->nComments; ++i)
    if (std::strcmp(d->comments[2 * i], name) == 0) {
      // The new copy already exists here, so the value passed in may even be the old text that is
      // being freed.
      TaskFree(ctx->om.heap, d->comments[2 * i + 1]);
      d->comments[2 * i + 1] = v;
      return;
    }
  char* n = ssTaskCopyText(ctx, name);
  auto* list = n ? static_cast<char**>(TaskRealloc(ctx->om.heap, d->comments,
                                                   size_t(d->nComments + 1) * 2 * sizeof(char*)))
                 : nullptr;
  if (!list) {
    TaskFree(ctx->om.heap, n);
    TaskFree(ctx->om.heap, v);
    return;
  }
  d->comments = list;
  list[2 * d->nComments] = n;
  list[2 * d->nComments + 1] = v;
  // The count rises only once both slots are filled, since ssFreeComments frees every slot below
  // it.
  ++d->nComments;
}

void ssFreeComments(SSX* ctx) {
  SSDoc* d = ctx->doc;
  for (int i = 0; i < 2 * d->nComments; ++i) TaskFree(ctx->om.heap, d->comments[i]);
  TaskFree(ctx->om.heap, d->comments);
  d->comments = nullptr;
  d->nComments = 0;
}

namespace {

// The document's custom styles behind its customStyles pointer (task heap).
struct CustomStyles {
  int32_t count;
  char** texts;
};

CustomStyles* customStyles(SSX* ctx) { return static_cast<CustomStyles*>(ctx->doc->customStyles); }

}  // namespace

int ssAddCustomStyle(SSX* ctx, const char* style) {
  const int heap = ctx->om.heap;
  // The record is made by the first append and zeroed, so it starts with no texts and a count of
  // 0. If a later step fails it stays, as an empty list.
  if (!ctx->doc->customStyles) ctx->doc->customStyles = TaskCalloc(heap, 1, sizeof(CustomStyles));
  CustomStyles* list = customStyles(ctx);
  char* text = list ? ssTaskCopyText(ctx, style) : nullptr;
  auto* texts = text ? static_cast<char**>(TaskRealloc(heap, list->texts, size_t(list->count + 1) * sizeof(char*)))
                     : nullptr;
  if (!texts) {
    TaskFree(heap, text);
    return 0;
  }
  list->texts = texts;
  texts[list->count++] = text;
  return 1;
}

int ssCustomStyleCount(SSX* ctx) { return customStyles(ctx) ? customStyles(ctx)->count : 0; }

// The pointer is the list's own text and dies with freeCustomStyles. Without a record the count is
// 0, so no index gets as far as the null record.
const char* ssCustomStyle(SSX* ctx, int index) {
  return index >= 0 && index < ssCustomStyleCount(ctx) ? customStyles(ctx)->texts[index] : nullptr;
}

void freeCustomStyles(SSX* ctx) {
  CustomStyles* list = customStyles(ctx);
  if (!list) return;
  for (int i = 0; i < list->count; ++i) TaskFree(ctx->om.heap, list->texts[i]);
  TaskFree(ctx->om.heap, list->texts);
  TaskFree(ctx->om.heap, list);
  ctx->doc->customStyles = nullptr;
}

void ssInitWinInfo(SSX* ctx) {
  auto* info = static_cast<int16_t*>(ctx->winInfo);
  if (!info) return;
  // The memset below clears these two as well, so they are carried across it in locals.
  const int16_t edit = info[0], inCell = info[1];
  std::memset(info, 0, WIN_INFO_SIZE);
  info[0] = edit;
  info[1] = inCell;
}
