// Selection, callback and small macro-service built-ins of the macro entry.
#include "kelselect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entrysvc.h"
#include "isrlinks.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kvtaskcall.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "objdrag.h"
#include "pokemarks.h"
#include "refparse.h"
#include "rowcol.h"
#include "sshost.h"
#include "ssedline.h"
#include "ssprofile.h"
#include "ssscroll.h"
#include "kvtasks.h"
#include "uisvc.h"
#include "verify.h"
#include "xlt.h"

namespace {

constexpr int kMacroError = 4135;
// Range texts read from macro values are cut at the size of their buffers.
constexpr size_t kTextMax = 1024;

KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
std::string textOf(KelData v) {
  if (!KvIsString(v)) return "";
  const char* t = KvStrPtrFromDataPtr(v);
  return std::string(t, strnlen(t, kTextMax));
}

// What the first range read gives: the label, the new current cell and the kind of
// the notice (10303 whole columns, 10305 whole rows, whole columns winning).
struct FirstRange {
  bool any = false;
  std::string label;
  Coord cell{0, 0, 0};
  int kind = 10301;
};

void note(FirstRange* f, const Rng& r, const std::string& text, const char* start, const char* rest) {
  if (!f->any) {
    f->any = true;
    std::string label = text.substr(0, size_t(rest - start));
    while (!label.empty() && (label.back() == ',' || label.back() == ' ')) label.pop_back();
    f->label = label;
    f->cell = Coord{std::max(0, r.row1), int16_t(std::max<int>(0, r.col1)), int16_t(std::max<int>(0, r.sheet1))};
  }
  if (r.row1 == -1) f->kind = 10303;
  else if (r.col1 == -1 && f->kind != 10303) f->kind = 10305;
}

// Steps after the ranges went in: the cursor, the drawing, the edit line, the
// scrolling and the dialogs' notices.
void finish(SSX* ctx, const FirstRange& f) {
  if (!f.any) return;
  if (ctx->curWin) ctx->curWin->openCell = f.cell;
  DspMarked(ctx);
  ssRefreshEditLine(ctx);
  if (ctx->curWin && !CellOnScreen(ctx, &ctx->curWin->openCell)) CheckGoto(ctx, 0);
  ssPokeDialogs(ctx, 10301, f.label.c_str());
  if (f.kind != 10301) ssPokeDialogs(ctx, f.kind, f.label.c_str());
  ssKelRedisplay(ctx);
}

// The callback slots: the set kind, its query kind, the document's name slot the
// runner reads, its default bit and, where the file has a place of its own, the slot
// a saved name goes to.
struct CallbackSlot {
  int set, query, doc, defaultBit;
  char* SSDoc::*file;
};
constexpr CallbackSlot kSlots[] = {
    {1, 9, CB_USER, SSCB_DEF_USER, &SSDoc::selectCallback},
    {2, 10, CB_DOUBLE_CLICK, SSCB_DEF_DOUBLE, nullptr},
    {3, 11, CB_BEFORE_CHANGE, SSCB_DEF_BEFORE, nullptr},
    {4, 12, CB_AFTER_CHANGE, SSCB_DEF_AFTER, &SSDoc::crCallback},
    {13, 15, CB_CELL_LOAD, SSCB_DEF_LOAD, &SSDoc::uiCellLoadCallback},
};

void replace(SSX* ctx, char** slot, const std::string* name) {
  TaskFree(ctx->om.heap, *slot);
  *slot = nullptr;
  if (!name) return;
  *slot = static_cast<char*>(TaskAlloc(ctx->om.heap, name->size() + 1));
  if (*slot) std::memcpy(*slot, name->c_str(), name->size() + 1);
}

}  // namespace

KelData SSKelSelectMaterial(SSX* ctx, KelData args) {
  if (!KvIsArray(args)) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid argument"));
  const KelData first = element(args, 0);
  if (KvIsInt(first) && KvIntFromDataPtr(first) != 0) {
    SSSelectArrayMaterial(ctx, element(args, 1));
    return KV_NULL;
  }
  const std::string text = textOf(KvIsInt(first) ? element(args, 1) : first);
  ssKelVfyLocation(ctx, text.c_str(), 0, 0);
  MarksKill(ctx);
  FirstRange f;
  const char* cursor = text.c_str();
  Rng r{};
  const char* rest = nullptr;
  while (*cursor && ReadPrompt(ctx, 0, cursor, &r, &rest) == 0) {
    note(&f, r, text, text.c_str(), rest);
    PutMark(ctx, &r);
    if (!rest || rest == cursor) break;
    cursor = rest;
  }
  finish(ctx, f);
  return KV_NULL;
}

void SSSelectArrayMaterial(SSX* ctx, KelData texts) {
  if (!KvIsArray(texts)) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid argument"));
  MarksKill(ctx);
  std::vector<Rng> records;
  FirstRange f;
  for (int i = 0, n = KvArraySize(texts); i < n; ++i) {
    const std::string text = textOf(KvArrayElement(texts, i));
    if (VfyPrompt(ctx, 0, text.c_str(), 0) != 0) break;
    const char* cursor = text.c_str();
    Rng r{}, last{};
    const char* rest = nullptr;
    bool read = false;
    while (*cursor && ReadPrompt(ctx, 0, cursor, &r, &rest) == 0) {
      note(&f, r, text, text.c_str(), rest);
      last = r;
      read = true;
      if (!rest || rest == cursor) break;
      cursor = rest;
    }
    if (read) records.push_back(last);
  }
  // A text that failed its check leaves its message for no one: the selection stops.
  ctx->kelError = 0;
  ctx->kelErrorMsg[0] = ctx->kelErrorSubject[0] = '\0';
  if (!f.any) return;
  PutArrMark(ctx, int(records.size()), records.data());
  finish(ctx, f);
}

namespace {

// A whole selection made: drawn, and the dialogs told.
KelData shown(SSX* ctx) {
  DspMarked(ctx);
  ssPokeMarks(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

}  // namespace

KelData SSKelSelectProtected(SSX* ctx) {
  MarkProtected(ctx);
  return shown(ctx);
}

KelData SSKelSelectPageBrks(SSX* ctx) {
  MarkPageBrk(ctx);
  return shown(ctx);
}

KelData SSKelSelectAll(SSX* ctx, KelData allSheets) {
  const bool all = allSheets != KV_NULL && KvIntFromDataPtr(KvIsArray(allSheets) ? element(allSheets, 0) : allSheets);
  MarkAll(ctx, all ? -1 : (ctx->curWin ? ctx->curWin->openCell.sheet : 0));
  return shown(ctx);
}

KelData SSKelClearMarks(SSX* ctx) {
  MarksKill(ctx);
  DspMarked(ctx);
  SSDeselectAllObjs(ctx, ctx->curWin ? ctx->curWin->openCell.sheet : 0);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelSetCursorMovement(SSX*, KelData args) {
  if (const KelData v = element(args, 0); v != KV_NULL) set_cursormovement(nullptr, KvIntFromDataPtr(v));
  return KV_NULL;
}

KelData SSKelUpdateRefs(SSX* ctx) {
  UpdtISRs(ctx, 1, 0);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelSetCallbackState(SSX* ctx, KelData args) {
  const int kind = KvIntFromDataPtr(element(args, 0));
  const KelData nameValue = element(args, 2);
  const std::string name = textOf(nameValue);
  const bool given = !name.empty();
  const KelData notSavedValue = element(args, 3);
  const bool notSaved = !given || (notSavedValue != KV_NULL && KvIntFromDataPtr(notSavedValue) != 0);
  SSDoc* d = ctx->doc;
  for (const CallbackSlot& s : kSlots) {
    if (kind == s.query) {
      const char* stored = d->callbacks[s.doc];
      const bool named = stored && *stored && (s.set != 13 || (ssDefaultCallbacks(ctx) & SSCB_DEF_LOAD_OWN));
      return named ? KvMakeStrData(-1, stored) : KV_NULL;
    }
    if (kind != s.set) continue;
    int bits = ssDefaultCallbacks(ctx);
    if (KvIntFromDataPtr(element(args, 1)) == 0) {
      // Only the default macro is switched; the stored name stays.
      ssSetDefaultCallbacks(ctx, given ? bits | s.defaultBit : bits & ~s.defaultBit);
      return KV_NULL;
    }
    replace(ctx, &d->callbacks[s.doc], given ? &name : nullptr);
    if (s.file) replace(ctx, &(d->*s.file), given && !notSaved ? &name : nullptr);
    // The load-cell runner takes the document's own name only under its own bit.
    if (s.set == 13) ssSetDefaultCallbacks(ctx, given ? bits | SSCB_DEF_LOAD_OWN : bits & ~SSCB_DEF_LOAD_OWN);
    return KV_NULL;
  }
  return KV_NULL;
}

KelData SSKelSetRecMode(SSX* ctx, KelData args) {
  ctx->recMode = KvIntFromDataPtr(KvIsArray(args) ? element(args, 0) : args);
  return KV_NULL;
}

// The object's reference is its two words, the handle and the datum, which an object
// value does not own; the context keeps them in a block of its heap and makes a new
// object value of them on request.
KelData SSKelSetKelObj(SSX* ctx, KelData object) {
  TaskFree(ctx->om.heap, reinterpret_cast<void*>(ctx->kelObj));
  ctx->kelObj = 0;
  if (!KvIsObject(object)) return KV_NULL;
  const auto* rec = reinterpret_cast<const KelObjectRec*>(KvRecordOf(object));
  auto* words = static_cast<KelData*>(TaskAlloc(ctx->om.heap, 2 * sizeof(KelData)));
  if (!words) return KV_NULL;
  words[0] = rec->handle;
  words[1] = rec->datum;
  ctx->kelObj = reinterpret_cast<uintptr_t>(words);
  return KV_NULL;
}

KelData SSKelGetKelObj(SSX* ctx) {
  if (!ctx->kelObj) return KV_NULL;
  const auto* words = reinterpret_cast<const KelData*>(ctx->kelObj);
  return KvMakeObjectData(words[0], words[1]);
}

KelData SSKelIsSafeCallingMacros(SSX*, KelData args) {
  if (!KvIsArray(args)) return KvMakeIntData(1);
  const int task = RuvePidFromUID(KvIntFromDataPtr(element(args, 0)));
  if (KvSSFuncCallCounter(task) < 1) return KvMakeIntData(1);
  return KvMakeIntData(ssMacroIsSafe(KvIntFromDataPtr(element(args, 1))) ? 1 : 0);
}

KelData SSKelStatusMessage(SSX* ctx, KelData args) {
  if (const KelData t = element(args, 0); KvIsString(t)) SSStatusMessage(ctx, textOf(t).c_str());
  return KV_NULL;
}

KelData SSKelRPCRefused(SSX* ctx) { SSKelAbort(ctx, kMacroError, XLT("Spreadsheet RPC not supported"), nullptr); }

int KvSSDefineMathErr(int code) {
  SSX* ctx = KvGetSSTaskInfo(RuveTopPidFromPid(RuveMyPid()));
  return ctx ? KvSSSetMathErr(ctx, code) : code;
}
