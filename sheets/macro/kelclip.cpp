// The deferred-paste record lives in the context: {code, copy of the argument} while
// a paste waits, {null, null, result} once one ran with something to report.
#include "kelclip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "clipboard.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "kvhostsvc.h"
#include "kvmsgq.h"
#include "kvselection.h"
#include "ssedline.h"
#include "ssjava.h"
#include "widefuncs.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "marks.h"
#include "arrayform.h"
#include "refparse.h"
#include "refstr.h"
#include "ssloop.h"
#include "ssobj.h"
#include "ssutil.h"
#include "undo.h"
#include "uisvc.h"
#include "xlt.h"
#include "ssmacrohooks.h"

namespace {

// The array's size is the state tag: two elements for a waiting request, three for a kept result.
// Readers test it before taking an element, so the two sizes have to stay different.
KelData record(const SSX* ctx) { return KelData(reinterpret_cast<uintptr_t>(ctx->deferredPaste)); }
void setRecord(SSX* ctx, KelData r) { ctx->deferredPaste = reinterpret_cast<void*>(uintptr_t(r)); }

// May be called with nothing stored. The slot is emptied along with the free, so that a second
// call finds null and does not free the same data again.
void freeRecord(SSX* ctx) {
  if (record(ctx) != KV_NULL) KvFreeData(record(ctx));
  setRecord(ctx, KV_NULL);
}

// A plain string or an array with a null first element does not count as a given range: copy and
// cut then go by the selection.
bool hasElement0(KelData args) { return KvIsArray(args) && KvArrayElement(args, 0) != KV_NULL; }

// The range text of a copy or cut: element 0 checked as one item, or the selection.
void rangeText(SSX* ctx, KelData args, char* out, size_t size) {
  if (hasElement0(args)) {
    std::snprintf(out, size, "%s", KvStrPtrFromArray(args, 0));
    ssKelVfyLocation(ctx, out, 0, 1);
  } else {
    // Emptied first, so the callers hold a terminated text even if no mark is written into it.
    out[0] = '\0';
    DspOneMark(ctx, 1, 0, out, int(size));
  }
}

void status(SSX* ctx, const char* format, const char* name) {
  char text[1200];
  std::snprintf(text, sizeof text, format, name);
  SSStatusMessage(ctx, text);
}

// The copy range: the text read and completed.
void noteRange(SSX* ctx, const char* text) {
  // Built in a local and stored last: if reading or checking leaves by a macro error, the document
  // keeps its earlier copy range.
  Rng r{};
  Read1(ctx, 0, text, &r);
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  ctx->doc->clipRange = r;
}

// The edit-line text the last copy took, per context; emptied by every copy and cut.
std::map<const SSX*, std::string>& copiedTexts() {
  // Allocated once and not destroyed, so a context freed late in the program's exit still finds
  // the map. The second static registers the clean-up on the first call; without it a new context
  // at a reused address would inherit the old text.
  static auto* m = new std::map<const SSX*, std::string>;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m->erase(c); }), true);
  return *m;
}

// Serves the copied edit-line text to a paste elsewhere: as text and its length.
void serveCopiedText(int, KvXferRequest* request, void* data) {
  // The context pointer serves just as a key and is not followed, so a request that comes after
  // the text was dropped finds no entry and is answered with target 0.
  const auto it = data ? copiedTexts().find(static_cast<const SSX*>(data)) : copiedTexts().end();
  if (it == copiedTexts().end() || (request->target != KvXA_STRING && request->target != KvXA_LENGTH)) {
    request->target = 0;
  } else if (request->target == KvXA_LENGTH) {
    request->length = it->second.size();
  } else {
    FSWriteFileObj(&request->file, it->second.data(), it->second.size());
  }
  // Reached on refusal too: each branch only fills in the request, and this call hands it back.
  KvDoneConvert(request);
}

// The editor a copy takes its text from: the window's own edit line when it is
// shown, else the editor the window points to.
SSEditLine* copyEditor(SSX* ctx) {
  if (!ctx->curWin) return nullptr;
  if (ctx->curWin->showEditLine) return ssEditLine(ctx);
  return ctx->curWin->activeEdit ? ctx->curWin->activeEdit : ssActiveEditor(ctx);
}

// In edit mode a copy takes the editor's highlighted characters (both ends
// inclusive) and offers them as the clipboard; without a highlight it is refused.
void copyEditLineText(SSX* ctx) {
  SSEditLine* e = copyEditor(ctx);
  // Equal ends are a highlight of one character and pass. The code below follows e, so it relies
  // on SSKelAbort not returning.
  if (!e || !e->highlighted || e->hlStart < 0 || e->hlEnd < e->hlStart)
    SSKelAbort(ctx, 4135, nullptr, XLT("Nothing selected in editline"));
  const size_t length = strnlen(e->text, sizeof e->text);
  // Both ends are held to the text's length and the end becomes exclusive. In "TOTAL", highlight 1
  // to 3 gives from 1, to 4 and the text "OTA"; an end of 9 is cut to 5.
  const size_t from = std::min(size_t(e->hlStart), length), to = std::min(size_t(e->hlEnd) + 1, length);
  const std::string wide(e->text + from, e->text + to);
  // Room for two bytes per character and the terminator, so 3 characters get 8 bytes; the unused
  // zeros are cut off after the conversion.
  std::string bytes(wide.size() * 2 + 2, '\0');
  WToMbStr(wide.c_str(), bytes.data());
  bytes.resize(std::strlen(bytes.c_str()));
  // Stored before the selection is offered, because serveCopiedText answers from this map.
  copiedTexts()[ctx] = bytes;
  const intptr_t targets[] = {KvXA_STRING, KvXA_LENGTH, 0};
  KvRegisterSelectionAndConverters(1, ssSelectionWindow(ctx), targets, serveCopiedText, ctx);
  SSJVSetVariable(ctx, 18, 1);
}

}  // namespace

const char* ssKelCopiedText(const SSX* ctx) {
  // Looked up with find, so asking adds no entry. The pointer returned lasts until the next copy
  // or cut erases the text.
  const auto it = copiedTexts().find(ctx);
  return it == copiedTexts().end() ? "" : it->second.c_str();
}

// Without a given range the choice goes in order: the edit line's text in edit mode, else the
// first visible selected object, else the selected range. A given range skips the first two.
KelData SSKelCopy(SSX* ctx, KelData args) {
  char text[1026];
  rangeText(ctx, args, text, sizeof text);
  copiedTexts().erase(ctx);
  ctx->doc->selObjName[0] = '\0';
  ctx->doc->clipState = 1;
  if (!hasElement0(args) && ssEditing(ctx)) {
    copyEditLineText(ctx);
    return KV_NULL;
  }
  if (!hasElement0(args)) {
    for (int s = 0; s < ctx->doc->nPlates; ++s) {
      const PlateInfo& p = ctx->doc->plates[s];
      for (int i = 0; i < p.nObjs; ++i) {
        SSObj* o = p.objs[i];
        if (ssObjHidden(o) || !(o->flags[3] & OBJ_F4_SELECTED)) continue;
        std::snprintf(ctx->doc->selObjName, sizeof ctx->doc->selObjName, "%s", o->name);
        ssRegisterSelection(ctx, 1);
        status(ctx, XLT("Graphic Object '%s' noted for copying"), o->name);
        return KV_NULL;
      }
    }
  }
  ssRegisterSelection(ctx, 1);
  UndoStart(ctx, 2);
  noteRange(ctx, text);
  UndoEnd(ctx);
  status(ctx, XLT("Range '%s' noted for copying"), text);
  return KV_NULL;
}

KelData SSKelCut(SSX* ctx, KelData args) {
  char text[1026];
  rangeText(ctx, args, text, sizeof text);
  copiedTexts().erase(ctx);
  ctx->doc->selObjName[0] = '\0';
  if (!hasElement0(args)) {
    int selected = 0;
    for (int s = 0; s < ctx->doc->nPlates; ++s) {
      const PlateInfo& p = ctx->doc->plates[s];
      for (int i = 0; i < p.nObjs; ++i) {
        SSObj* o = p.objs[i];
        const bool isSelected = !ssObjHidden(o) && (o->flags[3] & OBJ_F4_SELECTED);
        if (!isSelected) {
          if (selected) SSKelAbort(ctx, 1, nullptr, XLT(" Graphic Object(s) is locked, did not cut"));
          continue;
        }
        ++selected;
        if (o->flags[0] & OBJ_F1_LOCKED) continue;
        ctx->doc->clipState = 2;
        std::snprintf(ctx->doc->selObjName, sizeof ctx->doc->selObjName, "%s", o->name);
        ssRegisterSelection(ctx, 1);
        status(ctx, XLT("Graphic Object '%s' noted for moving"), o->name);
        return KV_NULL;
      }
    }
  }
  Rng r{};
  Read1(ctx, 0, text, &r);
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  ssKelCheckSheetLock(ctx, &r);
  char formula[1026] = "";
  if (RangeContainsArrayOutput(ctx, &r, formula))
    SSKelAbort(ctx, 1, formula, XLT("Did not cut, range to cut contains array output"));
  if (ssRangeProtected(ctx, &r, 0)) SSKelAbort(ctx, 1, text, XLT("Range is protected ,did not cut"));
  // The transfer state changes only here, after the lock, array and protection checks, so a
  // refused range does not become the pending move.
  ctx->doc->clipState = 2;
  ssRegisterSelection(ctx, 1);
  noteRange(ctx, text);
  status(ctx, XLT("Range '%s' noted for moving"), text);
  return KV_NULL;
}

// At most one request waits per context: a new paste drops the earlier request or an uncollected
// result. The argument is copied because the event loop runs the paste after this call has
// returned. A null argument leaves element 1 unset, and the array still has the two elements that
// mark a request.
KelData ssKelDeferredPaste(SSX* ctx, KelData args, int code) {
  freeRecord(ctx);
  KelData r = KvMakeArray(2);
  r = KvAddIntToArray(r, 0, code);
  if (args != KV_NULL) r = KvAddDataToArray(r, 1, KvCopyData(args));
  // Stored before the message is sent, since the message carries only its type and the handler
  // finds the request through the context.
  setRecord(ctx, r);
  unsigned char message[SS_XFER_BYTES] = {};
  const int32_t type = SS_XFER_PASTE;
  std::memcpy(message, &type, sizeof type);
  KvSendMes(ctx->task, SS_XFER_MESSAGE, message, sizeof message);
  return KV_NULL;
}

KelData SSKelPaste(SSX* ctx, KelData args) { return ssKelDeferredPaste(ctx, args, 1123); }
KelData SSKelPasteSpecial(SSX* ctx, KelData args) { return ssKelDeferredPaste(ctx, args, 1164); }

namespace {

// Returns a message number from the target check, or the paste's own result. When that check
// fails, done keeps the caller's value, so the request counts as finished and is not kept for
// another try.
int pasteAt(SSX* ctx, KelData args, int* done, bool special) {
  char target[1026];
  std::snprintf(target, special ? 1025 : 1001, "%s", KvStrPtrFromArray(args, 0));
  if (const int number = VfyPrompt(ctx, 0, target, special ? 1 : 0)) return number;
  Rng r{};
  ReadPrompt(ctx, 0, target, &r, nullptr);
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  const Coord saved = ctx->curWin ? ctx->curWin->openCell : Coord{};
  // The open cell is moved to the target's first corner for the transfer and put back below,
  // whether or not the paste ran to its end.
  if (ctx->curWin) ctx->curWin->openCell = Coord{r.row1, r.col1, r.sheet1};
  const int savedPut = ctx->macroPut;
  ctx->macroPut = 1;
  int result;
  if (special)
    result = XferPaste(ctx, target, KvIntFromArray(args, 1), KvIntFromArray(args, 2), done, KvIntFromArray(args, 3),
                       KvIntFromArray(args, 4));
  else
    result = XferPaste(ctx, target, KvIntFromArray(args, 2) ? 3 : 0, 0, done, 0, 0);
  ctx->macroPut = savedPut;
  if (ctx->curWin) ctx->curWin->openCell = saved;
  if (!*done) return 0;
  ssPokeDialogs(ctx, 10301, target);
  ssKelRedisplay(ctx);
  if (!special) ctx->redrawAllObjs = 1;
  return result;
}

}  // namespace

int ssDoKelPaste(SSX* ctx, KelData args, int* done) { return pasteAt(ctx, args, done, false); }
int ssDoKelPasteSpecial(SSX* ctx, KelData args, int* done) { return pasteAt(ctx, args, done, true); }

// Runs a waiting request and turns its outcome into the kept record. A kept result has three
// elements and is passed over, so a stray message does not disturb it.
int ssDoWinXferPaste(SSX* ctx) {
  const KelData r = record(ctx);
  if (r == KV_NULL || KvArraySize(r) != 2) return 0;
  ctx->inMacro = 1;
  ++ctx->kelCalls;
  ssInitKelErrorVars(ctx);
  const int code = KvIntFromArray(r, 0);
  const KelData args = KvArrayElement(r, 1);
  // Starts as done, so an unknown code or a caught error also releases the request; only a paste
  // that clears it leaves the request stored.
  int done = 1, result = 0;
  try {
    if (code == 1123) result = ssDoKelPaste(ctx, args, &done);
    else if (code == 1164) result = ssDoKelPasteSpecial(ctx, args, &done);
  } catch (const KelMacroError& e) {
    // A value of the wrong kind in the stored request: reported as a pending error.
    ctx->kelError = e.code;
    std::snprintf(ctx->kelErrorMsg, sizeof ctx->kelErrorMsg, "%s", e.text.c_str());
  }
  ctx->inMacro = 0;
  if (!done) return 0;
  // The arguments are an element of this record, so it can go only after the paste has finished
  // with them.
  freeRecord(ctx);
  KelData kept = KV_NULL;
  // A nonzero result wins over a pending error. A result of 7 is kept as {7}, an error 1 with a
  // text as {1, text}; a paste with neither leaves no record.
  if (result != 0) {
    kept = KvAddIntToArray(KvMakeArray(1), 0, result);
  } else if (ctx->kelError) {
    kept = KvAddIntToArray(KvMakeArray(1), 0, ctx->kelError);
    if (ctx->kelErrorMsg[0]) kept = KvAddStrToArray(kept, 1, ctx->kelErrorMsg);
    if (ctx->kelErrorSubject[0]) kept = KvAddStrToArray(kept, 2, ctx->kelErrorSubject);
  }
  ssInitKelErrorVars(ctx);
  if (kept != KV_NULL) setRecord(ctx, KvAddArrayToArray(KvMakeArray(3), 2, kept));
  ssResetCurWin(ctx);
  if (ssLoopState(ctx).displayDirty) KvAllowReschedule(ctx->task);
  return result;
}

int ssDoWinXferIn(SSX* ctx, int window, KvXferRequest* data) {
  (void)window;  // the data goes to the current window's sheet
  ++ctx->kelCalls;
  const KelData r = record(ctx);
  const Coord saved = ctx->curWin ? ctx->curWin->openCell : Coord{};
  if (r != KV_NULL && KvArraySize(r) == 2) {
    const KelData args = KvArrayElement(r, 1);
    const char* given = KvIsArray(args) ? KvStrPtrFromArray(args, 0) : nullptr;
    char target[1026];
    std::snprintf(target, sizeof target, "%s", given ? given : "");
    // An unusable target drops the request and returns before the data is placed, with the cursor
    // not yet moved.
    if (const int number = VfyPrompt(ctx, 0, target, 0)) {
      freeRecord(ctx);
      return number;
    }
    Rng at{};
    ReadPrompt(ctx, 0, target, &at, nullptr);
    ssVfySwapRange(&at);
    ssVfyRange(ctx, &at);
    if (ctx->curWin) ctx->curWin->openCell = Coord{at.row1, at.col1, at.sheet1};
  }
  SSnewXferIn(ctx, data, 0);
  if (ctx->curWin) ctx->curWin->openCell = saved;
  freeRecord(ctx);
  return 0;
}

// A waiting request has two elements and is left alone. The copy comes before the free because the
// result is part of the record.
KelData ssKelTakePasteResult(SSX* ctx) {
  const KelData r = record(ctx);
  if (r == KV_NULL || KvArraySize(r) != 3) return KV_NULL;
  KelData copy = KvCopyData(KvArrayElement(r, 2));
  freeRecord(ctx);
  return copy;
}

void ssKelFreeDeferredPaste(SSX* ctx) { freeRecord(ctx); }

// The hooks are set while the program's statics are initialised, by a comma expression whose value
// is just true.
[[maybe_unused]] const bool kXferPasteInstalled =
    (SSXferPasteHook = ssDoWinXferPaste, SSXferInHook = ssDoWinXferIn,
     SSForgetCopiedTextHook = [](SSX* ctx) { copiedTexts().erase(ctx); }, true);

// Refused when nothing is noted, when the pending transfer is a cut (state 2), or when this
// context no longer owns the selection.
int ssPasteSpecialAllowed(SSX* ctx) {
  if (ctx->doc->clipState == 0) return 0;
  return ssIOwnSelection(ctx) && ctx->doc->clipState != 2 ? 1 : 0;
}

KelData SSKelGetClipBoardRng(SSX* ctx) {
  if (!ssPasteSpecialAllowed(ctx)) return KV_NULL;
  char text[1026] = "";
  getrngstr(ctx, text, &ctx->doc->clipRange);
  return KvAddStrToArray(KvMakeArray(1), 0, text);
}

// The window's remote client offers Paste Special when it applies.
[[maybe_unused]] const bool kPasteSpecialInstalled = (SSMacroHook.pasteSpecialAllowed = ssPasteSpecialAllowed, true);
