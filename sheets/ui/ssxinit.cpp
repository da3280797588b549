// Context creation in the order the engine's start-up expects, and its release.
#include "ssxinit.h"

#include "ssobj.h"

#include "views.h"
#include "viewstrs.h"

#include "attrpool.h"
#include "celltimers.h"
#include "charts.h"
#include "comments.h"
#include "objtable.h"
#include "rowcol.h"
#include "shared.h"
#include "ofruntime.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssutil.h"
#include "startup.h"
#include "typeface.h"
#include "undo.h"
#include "zarray.h"
#include "rangegrid.h"

// Builds a spreadsheet context in a fixed order and takes it apart again. The context, its windows
// and their fixed buffers come from the task's own heap, while the document's data is freed on
// ctx->om.heap, so each free must name the matching heap. Releasing the context first releases the
// document, which can also be released alone: the context and its window array then survive with
// their document pointers cleared.
SSX* initSS(int task) {
  // Zeroed memory matters: the release code reads null pointers and zero counts as nothing held.
  auto* ctx = static_cast<SSX*>(TaskCalloc(task, 1, sizeof(SSX)));
  if (!ctx) return nullptr;
  ctx->task = task;
  SSInitSSStructStrs(ctx);
  ssInitWindow(ctx, 0);
  SSInitGlobals(ctx);
  ssSetPrintProfiles();
  ssInitDocStuff(ctx);
  return ctx;
}

void ssInitDocStuff(SSX* ctx) {
  ssInitBoom(ctx);
  makeSS(ctx);
  ssCreateRevisionComments(ctx);
  LoadForeignChars(ctx);
}

void freeColorMap(SSX* ctx, SSColorTable* table) {
  // Names are reached through the entries array, so they go before it.
  for (int i = 0; i < table->count; ++i) TaskFree(ctx->om.heap, table->entries[i].name);
  TaskFree(ctx->om.heap, table->entries);
  *table = SSColorTable{};
}

void freeHfLines(SSX* ctx, SSHfPart (&lines)[HF_LINES][HF_PARTS]) {
  for (auto& line : lines)
    for (SSHfPart& part : line) {
      TaskFree(ctx->om.heap, part.text);
      part = SSHfPart{};
    }
}

void SSFreeDocSpecificStuff(SSX* ctx) {
  SSDoc* d = ctx->doc;
  // The document pointer is cleared at the end, so a second call returns here.
  if (!d) return;
  const int heap = ctx->om.heap;
  // Views hold work areas, tables and texts outside the object table.
  for (uint32_t registry : {d->views, d->tempViews})
    for (int i = 0, nv = zSizeArray(ctx, registry); i < nv; ++i)
      if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, zReadArray(ctx, registry, nullptr, i, nullptr))))
        ssFreeViewAreas(ctx, v);
  // The null test on w covers a context without windows; with nWins 2 the loop visits wins[0] and
  // wins[1].
  for (SSWin* w = ctx->wins; w && w < ctx->wins + ctx->nWins; ++w) {
    ssFreeViewStrs(ctx, w);
    TaskFree(heap, w->docBuf);
    TaskFree(heap, w->winRecord);
    // The windows outlive the document, so no pointer to a freed buffer may stay in them.
    w->docBuf = w->winRecord = nullptr;
  }
  ssFreeAllCharts(ctx);
  // Needs the cell pool still alive; KvPoolDestroy comes later.
  memClose(ctx, nullptr, ctx->cellPool);
  ssFreeSharedIndex(ctx);
  TossAttrPool(ctx);
  freeFontFaceTable(ctx, &d->faceTable);
  freeColorMap(ctx, &d->colorMap);
  SSTossTodoList(ctx);
  for (SSHfPage& p : d->hdrsFtrs.pages) {
    freeHfLines(ctx, p.header);
    freeHfLines(ctx, p.footer);
  }
  for (int i = 0; i < d->hooks.count; ++i) {
    TaskFree(heap, d->hooks.entries[i].event);
    TaskFree(heap, d->hooks.entries[i].macro);
  }
  TaskFree(heap, d->hooks.entries);
  for (char* macro : d->callbacks) TaskFree(heap, macro);
  // The list holds copies of the pointers; the fields keep their old values until the document
  // record itself is freed.
  for (char* macro : {d->selectCallback, d->crCallback, d->uiCellLoadCallback}) TaskFree(heap, macro);
  for (int i = 0; i < d->nKeptObjectLines; ++i) TaskFree(heap, d->keptObjectLines[i]);
  TaskFree(heap, d->keptObjectLines);
  ssFreeComments(ctx);
  freeCustomStyles(ctx);
  KvPoolDestroy(ctx->cellPool);
  KvPoolDestroy(ctx->listPool);
  ctx->cellPool = ctx->listPool = nullptr;
  SSFreePlateGridMap(ctx);
  SSFreeRngHash(ctx);
  // The evaluation's last macro-call error detail belongs to the document's calculation.
  if (ctx->macroErrDetail) KvTaskFreeData(ctx->task, ctx->macroErrDetail);
  ctx->macroErrDetail = 0;
  if (ctx->rtPending) KvTaskFreeData(ctx->task, ctx->rtPending);
  ctx->rtPending = 0;
  // Runs while ctx->doc and the plates array still stand, since the helpers get just the context
  // and a sheet index.
  for (int s = 0; s < d->nPlates; ++s) {
    SSFreePlateRowColFormat(ctx, s);
    SSFreeSheetObjs(ctx, s);
    TaskFree(heap, d->plates[s].name);
    TaskFree(heap, d->plates[s].password);
  }
  TaskFree(heap, d->plates);
  TaskFree(heap, d);
  TaskFree(heap, ctx->rngHash);
  TaskFree(heap, ctx->nameHash);
  TaskFree(heap, ctx->ffBytes);
  TaskFree(heap, ctx->shrinkTable);
  ctx->rngHash = ctx->nameHash = nullptr;
  ctx->ffBytes = nullptr;
  ctx->shrinkTable = nullptr;
  ctx->doc = nullptr;
  ctx->symbols = nullptr;
}

void ssFreeSSXObj(SSX* ctx) {
  if (!ctx) return;
  SSFreeDocSpecificStuff(ctx);
  // By now ctx->doc is null, so undo release cannot rely on a document.
  ssFreeUndo(ctx);
  for (SSWin* w = ctx->wins; w && w < ctx->wins + ctx->nWins; ++w) {
    TaskFree(ctx->task, w->buf4096);
    TaskFree(ctx->task, w->buf88);
  }
  TaskFree(ctx->task, ctx->wins);
  TaskFree(ctx->task, ctx->winInfo);
  for (char* s : ctx->structStrs) TaskFree(ctx->task, s);
  // Last, because every free above reads ctx->task or a pointer held in the context.
  TaskFree(ctx->task, ctx);
}
