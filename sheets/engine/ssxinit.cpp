// Context creation in the order the engine's start-up expects, and its release.
#include "ssxinit.h"

#include "kvvalue.h"


#include "views.h"
#include "viewstrs.h"

#include "attrpool.h"
#include "celltimers.h"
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

#include <cstring>
#include <vector>

#include "recalc.h"

// Builds a spreadsheet context in a fixed order, takes it apart again, and finds contexts by uid.
// ssNewContext fills the zeroed record, its texts, first window and globals, and only then sets up
// the document through ssInitDocStuff. Release runs the other way: ssFreeSSXObj drops the scratch
// arrays, then the document, then the context's own buffers, and the record last. Document memory
// is freed through om.heap, context memory through the task. CrtTemps and DelTemps manage scratch
// arrays that need a document, while the look-ups scan one process-wide list.
SSX* initSS(int task) { return ssNewContext(task, nullptr); }

SSX* ssNewContext(int task, void (*readSettings)(SSX*)) {
  // The zero fill matters: a null wins sends ssInitWindow down its first-window path, and a null
  // undoPath keeps SSInitGlobals from closing a descriptor that was never opened.
  auto* ctx = static_cast<SSX*>(TaskCalloc(task, 1, sizeof(SSX)));
  if (!ctx) return nullptr;
  ctx->task = task;
  ctx->exitCode = 20717;
  ctx->lockMode = 1;
  ctx->slot = -1;
  ctx->winState = 3;
  // These three keep their order, because SSInitGlobals writes into the struct texts only once
  // haveStructStrs is set, and sets edit values in the windows that already exist.
  SSInitSSStructStrs(ctx);
  ssInitWindow(ctx, 0);
  SSInitGlobals(ctx);
  if (readSettings)
    readSettings(ctx);
  else
    ssSetPrintProfiles();
  ssInitDocStuff(ctx);
  return ctx;
}

void initTaskDoc(SSX* ctx) {
  // The test lets this run again on the same context without losing the first buffer; CrtTemps
  // likewise drops the earlier arrays before making new ones.
  if (!ctx->workBuf) ctx->workBuf = static_cast<char*>(TaskCalloc(ctx->task, 1, 10000));
  CrtTemps(ctx);
  SSInitPixMills(ctx);
}

// ssInitBoom goes first because it sets om.heap and opens the object table that the document's
// objects live in.
void ssInitDocStuff(SSX* ctx) {
  ssInitBoom(ctx);
  makeSS(ctx);
  ssCreateRevisionComments(ctx);
  LoadForeignChars(ctx);
}

// The names go before the entries array that points to them. The reset leaves a count of 0, so a
// second call walks no names.
void freeColorMap(SSX* ctx, SSColorTable* table) {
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

// Does nothing without a document, so a second call is harmless. The context itself survives,
// which is why the pointers and handles it keeps are cleared after their release.
void SSFreeDocSpecificStuff(SSX* ctx) {
  SSDoc* d = ctx->doc;
  if (!d) return;
  const int heap = ctx->om.heap;
  // Views hold work areas, tables and texts outside the object table.
  for (uint32_t registry : {d->views, d->tempViews})
    for (int i = 0, nv = zSizeArray(ctx, registry); i < nv; ++i)
      if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, zReadArray(ctx, registry, nullptr, i, nullptr))))
        ssFreeViewAreas(ctx, v);
  // The bound is worked out from ctx->wins on each pass, and a null wins ends the loop before the
  // first one.
  for (SSWin* w = ctx->wins; w && w < ctx->wins + ctx->nWins; ++w) {
    ssFreeViewStrs(ctx, w);
    TaskFree(heap, w->docBuf);
    TaskFree(heap, w->winRecord);
    // The window records outlive the document and are freed only in ssFreeSSXObj, so they must not
    // keep these addresses.
    w->docBuf = w->winRecord = nullptr;
  }
  if (SSReleaseParts.charts) SSReleaseParts.charts(ctx);
  // This call still uses cellPool, so it has to stay ahead of the KvPoolDestroy calls further
  // down.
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
  // Texts are released before the array that holds their addresses; the callbacks, kept lines and
  // plates below follow the same rule.
  for (int i = 0; i < d->hooks.count; ++i) {
    TaskFree(heap, d->hooks.entries[i].event);
    TaskFree(heap, d->hooks.entries[i].macro);
  }
  TaskFree(heap, d->hooks.entries);
  for (char* macro : d->callbacks) TaskFree(heap, macro);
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
  // The record a drag began from shares its texts with the object: only it goes.
  TaskFree(heap, ctx->dragCopy);
  ctx->dragCopy = nullptr;
  TaskFree(heap, ctx->rangeObj);
  ctx->rangeObj = nullptr;
  if (SSReleaseParts.placing) SSReleaseParts.placing(ctx);
  TaskFree(heap, reinterpret_cast<void*>(ctx->kelObj));
  ctx->kelObj = 0;
  // The windows' lists of shown objects go with the objects.
  for (int i = 0; ctx->wins && i < ctx->nWins && SSReleaseParts.winObjs; ++i) SSReleaseParts.winObjs(ctx, &ctx->wins[i], 0);
  // The per-sheet helpers get a sheet index rather than an address, so the plates array and the
  // document stay in place until this loop is over.
  for (int s = 0; s < d->nPlates; ++s) {
    SSFreePlateRowColFormat(ctx, s);
    if (SSReleaseParts.sheetObjs) SSReleaseParts.sheetObjs(ctx, s);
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
  // Cleared after d is freed, so no code that reads ctx->doc may be put between that release and
  // this line.
  ctx->doc = nullptr;
  ctx->symbols = nullptr;
}

void (*ssFreePrintStateHook)(SSX* ctx) = nullptr;
SSReleaseHooks SSReleaseParts = {nullptr, nullptr, nullptr, nullptr};

// Accepts null. The order counts: each step may still use what the later ones release.
void ssFreeSSXObj(SSX* ctx) {
  if (!ctx) return;
  // Runs while the context is whole, so the registered functions can still look into it as they
  // forget it.
  SSContextFreed(ctx);
  if ((ctx->preview || ctx->inset) && ssFreePrintStateHook) ssFreePrintStateHook(ctx);
  // Must come before the document goes, since DelTemps returns at once when ctx->doc is null and
  // the arrays would not be killed.
  DelTemps(ctx);
  SSFreeDocSpecificStuff(ctx);
  TaskFree(ctx->task, ctx->workBuf);
  TaskFree(ctx->task, ctx->memData);
  for (char* text : {ctx->basePath, ctx->title, ctx->dispName, ctx->iconTitle, ctx->viewText, ctx->dedirPath,
                     ctx->localPath, ctx->errorTitle, ctx->errorText})
    TaskFree(ctx->task, text);
  ssFreeUndo(ctx);
  // A macro's paste still waiting, or its result never collected (a KEL value).
  if (ctx->deferredPaste) KvFreeData(KelData(reinterpret_cast<uintptr_t>(ctx->deferredPaste)));
  // Only the buffers made by ssInitWindow are left here; docBuf and winRecord went with the
  // document.
  for (SSWin* w = ctx->wins; w && w < ctx->wins + ctx->nWins; ++w) {
    TaskFree(ctx->task, w->buf4096);
    TaskFree(ctx->task, w->buf88);
  }
  TaskFree(ctx->task, ctx->wins);
  TaskFree(ctx->task, ctx->winInfo);
  for (char* s : ctx->structStrs) TaskFree(ctx->task, s);
  TaskFree(ctx->task, ctx);
}


// The old text is freed before the new one is read, so text must not point into the field's
// present string. The field ends null when text is null or the allocation fails.
void ssSetTaskText(SSX* ctx, char** field, const char* text) {
  TaskFree(ctx->task, *field);
  *field = nullptr;
  if (!text) return;
  // One more than the length, for the closing zero: "abc" takes 4 bytes.
  const size_t n = std::strlen(text) + 1;
  *field = static_cast<char*>(TaskAlloc(ctx->task, n));
  if (*field) std::memcpy(*field, text, n);
}

// ---- scratch arrays and measures --------------------------------------------------

void CrtTemps(SSX* ctx) {
  DelTemps(ctx);
  // In each pair the first number is the element size and the second is passed for both size
  // arguments after it. The position in the table decides the scratch index, so {8, 256} makes
  // scratch[2].
  static constexpr int kSizes[4][2] = {{52, 20}, {20, 256}, {8, 256}, {4, 256}};
  for (int i = 0; i < 4; ++i) ctx->scratch[i] = xMakeArray(ctx, kSizes[i][0], 0, kSizes[i][1], kSizes[i][1], 0, 0);
  ctx->scratchMarks[0] = -1;
  ctx->scratchMarks[1] = -1;
  ctx->scratchMarks[2] = 0;
}

// Without a document the ids are left as they are. Otherwise each is zeroed through the reference,
// so a repeated call kills nothing twice.
void DelTemps(SSX* ctx) {
  if (!ctx->doc) return;
  for (uint32_t& id : ctx->scratch) {
    if (id) KillArray(ctx, id);
    id = 0;
  }
}

// The recalculation needs the caller's request, a document, a pending need and calcMode 1
// together; the scratch arrays are made anew in every case.
void SaveMem(SSX* ctx, int recalc) {
  if (recalc && ctx->doc && ctx->recalcNeeded && ctx->doc->calcMode == 1) ReCalc(ctx, 1);
  CrtTemps(ctx);
}

// Sets the same two values as SSInitGlobals, so a change to one belongs in the other too.
void SSInitPixMills(SSX* ctx) {
  // Without a display the character cell is the stand-in's: 7 by 18 pixels.
  ctx->charWidthUnit = 7;
  ctx->rowHeightUnit = 18;
}


// ---- the registry's look-up (its changes are in ssxreg.cpp) -----------------------

std::vector<SSX*>& ssContextRegistry() {
  // Created on first use and never deleted, so the list stays usable during static construction
  // and while the process exits.
  static auto* list = new std::vector<SSX*>;
  return *list;
}

namespace {
std::vector<SSX*>& ssxs() { return ssContextRegistry(); }
}  // namespace

// A linear search that passes over null entries. The result is a position in the list, not a uid.
int SSRetrieveSlotIndex(int32_t uid) {
  for (size_t i = 0; i < ssxs().size(); ++i)
    if (ssxs()[i] && ssxs()[i]->uid == uid) return int(i);
  return -1;
}

// Either output may be null. For an unknown uid the outputs are still written, -1 and null, so a
// caller never reads a stale value.
int SSRetrieveSSX(int32_t uid, int* index, SSX** ctx) {
  const int i = SSRetrieveSlotIndex(uid);
  if (index) *index = i;
  if (ctx) *ctx = i < 0 ? nullptr : ssxs()[size_t(i)];
  return i < 0 ? -1 : 0;
}

int SSGetSSXFromUid(int32_t uid, SSX** ctx) { return SSRetrieveSSX(uid, nullptr, ctx); }

