// None of these records undo information: each ends with an empty undo step, so a
// macro that changed views leaves nothing to undo.
#include "kelviews.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docpos.h"
#include "funcs.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "kelsheets.h"
#include "kelstate.h"
#include "marks.h"
#include "names.h"
#include "objgeom.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "shared.h"
#include "ssedline.h"
#include "ssjava.h"
#include "startup.h"
#include "undo.h"
#include "uisvc.h"
#include "views.h"
#include "viewspans.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Carries out view commands for macros by handing them to the engine's view operations and then
// marking what has to be drawn again. Location texts and view names mostly go through a check
// first, and a bad one ends the command through SSKelAbort. Views are handled by id and looked up
// through ObjPtr when a field is needed. Commands aimed at one particular view put its id in
// ctx->viewOverride around engine calls that take no view argument. The two narrowing commands
// share narrowView, while saving, loading and deleting a view also notify the dialogs.
ViewObj* viewOf(SSX* ctx, uint32_t id) { return static_cast<ViewObj*>(ObjPtr(ctx, id)); }

void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

// The dialogs hear that the document and its list of views changed.
void viewListChanged(SSX* ctx) {
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  ssPokeDialogs(ctx, 10309, "");
  emptyUndoStep(ctx);
}

bool pageBreaksShown(SSX* ctx) { return ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS; }

// The windows that show the view are drawn again.
void repaintViewWindows(SSX* ctx, uint32_t view) {
  // The flag is set only if the id resolves to a view, but the repaint is asked for either way.
  if (ViewObj* v = viewOf(ctx, view)) v->dispChanged = 1;
  ssKelRepaintAll(ctx);
}

// An argument that is not a string, null included, becomes empty text, which findView takes as the
// window's own view.
std::string textArg(KelData v, size_t room = 1024) {
  return KvIsString(v) ? ssKelCut(KvStrPtrFromDataPtr(v), room) : std::string();
}

// The view a title or hide built-in names: empty is the window's view; a sheet
// prefix selects the sheet, none sheet 0.
uint32_t findView(SSX* ctx, const std::string& text) {
  if (text.empty()) return ctx->curWin ? ctx->curWin->view : 0;
  int length = 0, sheet = 0;
  // Both outputs are reset when there is no prefix, so the name is then looked up from its first
  // character on sheet 0.
  if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) length = 0, sheet = 0;
  const int index = GetView(ctx, text.c_str() + length, sheet);
  if (index < 0) SSKelAbort(ctx, 4135, text.c_str(), XLT("Unknow view name"));
  // The index is a place in the document's list of views, and the entry read there is the view's
  // id.
  return zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
}

const Rng kWholeSheet{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};

void touchItems(SSX* ctx, uint32_t view, const std::string& text) {
  const char* p = text.c_str();
  Rng r{};
  // ReadPrompt takes one item and moves p past it. Any result but PROMPT_OK ends the walk.
  while (ReadPrompt(ctx, 4, p, &r, &p) == PROMPT_OK) {
    ssVfyRange(ctx, &r);
    ssTouchDocPositionFlags(ctx, view, &r);
  }
}

}  // namespace

KelData SSKelSetTitles(SSX* ctx, KelData viewArg, KelData titlesArg) {
  const std::string titles = textArg(titlesArg, 512);
  // Empty text skips the check because it is a valid request: the old titles go and none replace
  // them.
  if (!titles.empty()) ssKelVfyLocation(ctx, titles.c_str(), 4, 0);
  ctx->doc->modified = 1;
  const uint32_t id = findView(ctx, textArg(viewArg));
  ViewObj* v = viewOf(ctx, id);
  if (!v) return KV_NULL;
  // RvlCols, RvlRows and SetRstTitles take no view, so this id directs them. It must be 0 again
  // before the function returns.
  ctx->viewOverride = id;
  ssTouchDocPositionFlags(ctx, id, &kWholeSheet);
  // A window showing this view scrolls to its first title lines while the old lists still exist:
  // with title rows 2 and 3, its top row becomes 2.
  if (ctx->curWin && ctx->curWin->view == id) {
    if (v->nTitleRows) ctx->curWin->topLeft.row = v->titleRows[0];
    if (v->nTitleCols) ctx->curWin->topLeft.col = v->titleCols[0];
  }
  // Revealing lines may move the view's record: it is looked up again each time.
  for (int i = 0; i < viewOf(ctx, id)->nTitleCols; ++i) {
    const int col = viewOf(ctx, id)->titleCols[i];
    RvlCols(ctx, col, col);
  }
  for (int i = 0; i < viewOf(ctx, id)->nTitleRows; ++i) {
    const int row = viewOf(ctx, id)->titleRows[i];
    RvlRows(ctx, row, row);
  }
  v = viewOf(ctx, id);
  // The old lists are emptied only after the loops above have read them. New titles are then added
  // to none, so the command replaces titles rather than extending them.
  v->nTitleRows = v->nTitleCols = 0;
  const char* p = titles.c_str();
  Rng r{};
  // A whole-row item reads with first column -1; the title and break commands take
  // it from column 0.
  while (!titles.empty() && ReadPrompt(ctx, 4, p, &r, &p) == PROMPT_OK) {
    ssVfyRange(ctx, &r);
    SetRstTitles(ctx, &r, 1);
  }
  ctx->viewOverride = 0;
  ssSetAllObjsReFormat(ctx);
  repaintViewWindows(ctx, id);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelHideRowCol(SSX* ctx, KelData viewArg, KelData textArg_) {
  const std::string text = textArg(textArg_);
  // Unlike in SSKelSetTitles, an empty text is passed to the check as well.
  ssKelVfyLocation(ctx, text.c_str(), 4, 0);
  const uint32_t id = findView(ctx, textArg(viewArg));
  // The listed ranges are touched before HideSome runs, and the marks are dropped before it too,
  // so none stays on lines that disappear.
  touchItems(ctx, id, text);
  MarksKill(ctx);
  DspMarked(ctx);
  ctx->viewOverride = id;
  HideSome(ctx, text.c_str());
  ctx->viewOverride = 0;
  repaintViewWindows(ctx, id);
  ctx->doc->modified = 1;
  emptyUndoStep(ctx);
  return KV_NULL;
}

// Asks for no repaint and opens no undo step itself; SSKelViewAll adds both after the call.
void RevealAll(SSX* ctx) {
  RvlRows(ctx, 0, SS_LAST_ROW);
  RvlCols(ctx, 0, SS_LAST_COL);
  // This follows the reveals because they span the whole sheet and so bring out the title lines
  // too.
  HideTitles(ctx);
  if (pageBreaksShown(ctx)) SSGetPageBreaks(ctx, 1, 1, 0, 0);
  ssSetAllObjsReFormat(ctx);
  SSResetViewWinDocLoc(ctx);
  ctx->doc->modified = 1;
}

KelData SSKelViewAll(SSX* ctx) {
  const uint32_t id = ssGetCurView(ctx);
  ssTouchDocPositionFlags(ctx, id, &kWholeSheet);
  RevealAll(ctx);
  emptyUndoStep(ctx);
  repaintViewWindows(ctx, id);
  return KV_NULL;
}

KelData SSKelSaveView(SSX* ctx, KelData args) {
  // A longer name is kept under its first 30 characters.
  const std::string given = ssKelCut(KvStrPtrFromArray(args, 0));
  const std::string name = given.substr(0, VIEW_NAME_MAX);
  // The shortened name is what gets checked and saved, while the error quotes the name as given.
  if (name.empty() || !VfyVName(ctx, name.c_str())) SSKelAbort(ctx, 20606, given.c_str(), nullptr);
  // A null element counts as 1, so a flag is off only when the macro passes 0 itself.
  auto flag = [&](int i) { return KvArrayElement(args, i) == KV_NULL ? 1 : KvIntFromArray(args, i); };
  const int sheet = ctx->curWin ? ctx->curWin->openCell.sheet : 0;
  SaveView(ctx, flag(1), flag(2), name.c_str(), flag(3), sheet);
  viewListChanged(ctx);
  return KV_NULL;
}

KelData SSKelLoadView(SSX* ctx, KelData args) {
  const std::string text = ssKelCut(KvStrPtrFromArray(args, 0));
  // The comparison ignores case and comes before any lookup, so a saved view of that name is not
  // reached from here.
  if (strcasecmp(text.c_str(), AllStr ? AllStr : "All") == 0) {
    RevealAll(ctx);
    return KV_NULL;
  }
  int length = 0, sheet = 0;
  if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) length = 0, sheet = 0;
  // An open entry is closed first unless the user is pointing. If it cannot be closed, the load is
  // given up without an error.
  if (ssEditing(ctx) && !ssEditState(ctx).pointing && !AutoClose(ctx, ssActiveEditor(ctx))) {
    SSPlatesDisplayIsOutOfDate(ctx, -1);
    return KV_NULL;
  }
  // An unknown view is the macro's error, not a bell nobody hears.
  if (GetView(ctx, text.c_str() + length, sheet) < 0) SSKelAbort(ctx, 4135, text.c_str(), XLT("Unknow view name"));
  LoadView(ctx, text.c_str() + length, sheet);
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssKelRepaintAll(ctx);
  viewListChanged(ctx);
  return KV_NULL;
}

KelData SSKelDeleteView(SSX* ctx, KelData args) {
  const KelData v = KvArrayElement(args, 0);
  // A null name deletes nothing and raises nothing, whereas an empty string aborts further down.
  if (v == KV_NULL) return KV_NULL;
  const std::string text = ssKelCut(KvStrPtrFromDataPtr(v));
  std::string name = text;
  int sheet = ctx->curWin ? ctx->curWin->openCell.sheet : 0;
  // Without a colon the view is sought on the open cell's sheet, not on sheet 0 as findView does.
  if (text.find(':') != std::string::npos) {
    const char* viewName = nullptr;
    if (!PrsViewPlate(ctx, text.c_str(), &viewName, &sheet)) SSKelAbort(ctx, 20606, text.c_str(), nullptr);
    name = viewName ? viewName : "";
  }
  // The empty name stands for a sheet's main view, as in the LoadView call below, and that view
  // cannot be deleted.
  if (name.empty()) SSKelAbort(ctx, 4135, text.c_str(), XLT("Cannot delete this view"));
  const int index = GetView(ctx, name.c_str(), sheet);
  if (index < 0) SSKelAbort(ctx, 4135, text.c_str(), XLT("Unknow view name"));
  // The id is read before DelView, since afterwards the index no longer leads to this view. The
  // loop needs the id to find the windows that showed it.
  const uint32_t id = zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
  DelView(ctx, name.c_str(), sheet);
  // A window that showed the view falls back to its sheet's main view.
  SSWin* current = ctx->curWin;
  for (int w = 0; w < ctx->nWins; ++w) {
    if (ctx->wins[w].view != id) continue;
    // LoadView takes no window, so curWin is pointed at each affected window in turn and put back
    // after the loop.
    ctx->curWin = &ctx->wins[w];
    ctx->wins[w].view = 0;
    LoadView(ctx, "", sheet);
  }
  ctx->curWin = current;
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssKelRepaintAll(ctx);
  viewListChanged(ctx);
  return KV_NULL;
}

namespace {
// The current view narrowed by the command; a refusal that names a subject is the
// macro's error with the message.
template <typename Narrow>
KelData narrowView(SSX* ctx, Narrow narrow, const char* message, bool relayout) {
  const uint32_t id = ssGetCurView(ctx);
  ssTouchDocPositionFlags(ctx, id, &kWholeSheet);
  MarksKill(ctx);
  DspMarked(ctx);
  // The subject is copied before it is passed on, so the abort does not read the context's own
  // buffer. A refusal without a subject raises nothing and the repaint follows.
  if (!narrow() && ctx->kelErrorSubject[0]) SSKelAbort(ctx, 4135, std::string(ctx->kelErrorSubject).c_str(), message);
  if (relayout) ssSetAllObjsReFormat(ctx);
  repaintViewWindows(ctx, id);
  emptyUndoStep(ctx);
  return KV_NULL;
}
}  // namespace

KelData SSKelViewSelectedRowCol(SSX* ctx, KelData args) {
  const std::string text = ssKelCut(KvStrPtrFromArray(args, 0));
  ssKelVfyLocation(ctx, text.c_str(), 4, 0);
  return narrowView(ctx, [&] { return ViewSelect(ctx, text.c_str()); }, XLT("Objects must be in the view"), false);
}

KelData SSKelViewRange(SSX* ctx, KelData args) {
  const std::string text = ssKelCut(KvStrPtrFromArray(args, 0));
  // ViewAnyRanges expects an array of texts and a count, so the whole list travels as an array of
  // one.
  const char* texts[1] = {text.c_str()};
  return narrowView(ctx, [&] { return ViewAnyRanges(ctx, texts, 1); }, XLT("Objects must be in the view "), true);
}

KelData SSKelLoadDbSavedView(SSX* ctx) {
  SSKelUiState& s = ssKelUiState(ctx);
  s.dbViewMode = false;
  if (s.dbSavedView.empty()) return KV_NULL;
  const char* name = nullptr;
  int sheet = 0;
  // A saved text that cannot be parsed is kept, and the current view stays as it is.
  if (PrsViewPlate(ctx, s.dbSavedView.c_str(), &name, &sheet)) {
    ssCopyTempViewOnToCurrentView(ctx, name ? name : "", sheet);
    // Cleared only after the copy, because name may point into this very string. A second call
    // then finds it empty and does nothing.
    s.dbSavedView.clear();
    repaintViewWindows(ctx, ssGetCurView(ctx));
  }
  return KV_NULL;
}

KelData SSKelGetCurView(SSX* ctx) {
  const ViewObj* v = ctx->curWin ? viewOf(ctx, ctx->curWin->view) : nullptr;
  // Without a window or a view the macro receives empty text, not null.
  char out[2300] = "";
  if (v) xgetviewstr(ctx, out, v, 1, 0);
  return KvMakeStrData(-1, ssKelCut(out).c_str());
}

KelData SSKelSetPageBrks(SSX* ctx, KelData args) {
  const std::string text = ssKelCut(KvStrPtrFromArray(args, 0));
  ssKelVfyLocation(ctx, text.c_str(), 4, 0);
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};
  // The text was checked above, before any old break is removed. The second argument is 1 for this
  // clearing call, 2 for each item and 3 for the closing call, which is made even if no item was
  // read.
  SetRstPageBrks(ctx, 1, &all, PAGEBRK_CLEAR);
  const char* p = text.c_str();
  Rng r{};
  while (ReadPrompt(ctx, 4, p, &r, &p) == PROMPT_OK) {
    ssVfyRange(ctx, &r);
    SetRstPageBrks(ctx, 2, &r, PAGEBRK_SET);
  }
  SetRstPageBrks(ctx, 3, &all, PAGEBRK_SET);
  if (pageBreaksShown(ctx)) repaintViewWindows(ctx, ssGetCurView(ctx));
  // The client greys its "clear breaks" item while the view has no manual breaks.
  const ViewObj* v = ctx->curWin ? viewOf(ctx, ctx->curWin->view) : nullptr;
  SSJVSetVariable(ctx, 14, !v || !v->pageBreaks || zSizeArray(ctx, v->pageBreaks) == 0 ? 1 : 0);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelClearPageBrks(SSX* ctx) {
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};
  SetRstPageBrks(ctx, 1, &all, PAGEBRK_CLEAR);
  if (pageBreaksShown(ctx)) {
    // Breaks are worked out again before the client is told and the windows are repainted, and
    // only while they are shown.
    SSGetPageBreaks(ctx, 1, 1, 0, 0);
    SSJVUpdatePageBreaks(ctx);
    repaintViewWindows(ctx, ssGetCurView(ctx));
  }
  SSJVSetVariable(ctx, 14, 0);
  emptyUndoStep(ctx);
  return KV_NULL;
}
