// A base cell moves the cursor while a name is defined, so that a relative area is
// made relative to it; the cursor goes back before the built-in returns, also when
// it raises afterwards.
#include "kelnames.h"

#include "ssjava.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "errcodes.h"
#include "formatrange.h"
#include "isrlinks.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "kelstate.h"
#include "sshost.h"
#include "kvlinks.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "names.h"
#include "objtable.h"
#include "extdocinfo.h"
#include "dumpstatus.h"
#include "refparse.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssgrid.h"
#include "ssobj.h"
#include "ssprofile.h"
#include "ssutil.h"
#include "undo.h"
#include "xlt.h"

namespace {

// Cuts the blanks at both ends but keeps inner ones: for "  TAX 1 " the first non-blank is at 2
// and the last at 6, so substr(2, 5) gives "TAX 1". Tabs stay, and a text of blanks alone comes
// back empty.
std::string trimmed(const char* text) {
  std::string s = ssKelCut(text);
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Unlike trimmed(), this keeps leading and trailing blanks.
std::string elementText(KelData a, int i) { return ssKelCut(KvStrPtrFromArray(a, i)); }

// The cursor on the base cell for the time of the built-in.
class BaseCell {
public:
  BaseCell(SSX* ctx, KelData args, int index) : ctx_(ctx) {
    // Without a base cell argument or a window nothing moves, and cursor() then gives the window's
    // own cursor.
    if (KvArrayElement(args, index) == KV_NULL || !ctx->curWin) return;
    const std::string text = elementText(args, index);
    Rng r{};
    // The abort comes before anything is saved or moved. A constructor that throws gets no
    // destructor call, so the cursor must still be untouched here.
    if (!PrsCell(ctx, text.c_str(), &r)) SSKelAbort(ctx, 20580, text.c_str(), nullptr);
    saved_ = ctx->curWin->openCell;
    moved_ = true;
    ctx->curWin->openCell = Coord{r.row1, r.col1, r.sheet1};
  }
  ~BaseCell() { restore(); }
  // May run twice: the built-in calls it before it redisplays, and the destructor calls it again.
  // Clearing moved_ makes the second call do nothing, so a later cursor is not overwritten with
  // the old one.
  void restore() {
    if (moved_ && ctx_->curWin) ctx_->curWin->openCell = saved_;
    moved_ = false;
  }
  // The base cell while it is in force, otherwise the window's cursor; the zero coordinate when
  // there is no window.
  Coord cursor() const { return ctx_->curWin ? ctx_->curWin->openCell : Coord{0, 0, 0}; }

private:
  SSX* ctx_;
  Coord saved_{};
  bool moved_ = false;
};

// Errors unwind through the destructor, which puts the cursor back.
[[noreturn]] void fail(SSX* ctx, int code, const std::string& subject) { SSKelAbort(ctx, code, subject.c_str(), nullptr); }

// The area has to be made relative before it is stored, because RedefName takes it as it stands.
// An area without relative parts goes in unchanged, whatever the base.
void defineArea(SSX* ctx, uint32_t id, RRng area, const Coord& base) {
  if (rngIsRelative(ctx, &area)) makeRngRelative(ctx, &area, &base);
  RedefName(ctx, id, &area);
}

// The common end of a change to names. It redisplays, so a caller holding a BaseCell must restore
// the cursor first.
void namesChanged(SSX* ctx) {
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  ctx->doc->modified = 1;
  ssKelRedisplay(ctx);
}

bool isLink(SSX* ctx, uint32_t id) { return IsISR(ctx, id) != 0; }

}  // namespace

// Arguments are the name, its area and an optional base cell. All checks run before UndoStart, so
// a refused argument leaves no undo step open.
KelData SSKelCreateName(SSX* ctx, KelData args) {
  const std::string name = trimmed(KvStrPtrFromArray(args, 0));
  if (!VfyRName(ctx, name.c_str())) SSKelAbort(ctx, 20505, name.c_str(), nullptr);
  BaseCell base(ctx, args, 2);
  const std::string area = elementText(args, 1);
  RRng rr{};
  if (!PrsRArea(ctx, area.c_str(), &rr)) fail(ctx, 20576, area);
  if (GetNameID(ctx, name.c_str())) fail(ctx, 20506, name);
  // Has to be asked before NameLookup gives the new name an id; afterwards the new name itself
  // could count.
  const bool hadNames = ssHasNames(ctx, 3);
  const uint32_t id = NameLookup(ctx, name.c_str());
  UndoStart(ctx, 16);
  NoteName(ctx, UNDO_NAME_NEW, id);
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  // Reads the cursor through base, so it must come before base.restore().
  defineArea(ctx, id, rr, base.cursor());
  UndoEnd(ctx);
  base.restore();
  ctx->doc->modified = 1;
  if (!hadNames) SSJVSetVariable(ctx, 13, 1);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// Arguments are the old name, the new name, the area and an optional base cell. The name keeps its
// id, and only its text and area change.
KelData SSKelChangeName(SSX* ctx, KelData args) {
  const std::string name = trimmed(KvStrPtrFromArray(args, 0));
  const uint32_t id = GetNameID(ctx, name.c_str());
  if (!id) SSKelAbort(ctx, 20508, name.c_str(), nullptr);
  const std::string newName = trimmed(KvStrPtrFromArray(args, 1));
  if (!VfyRName(ctx, newName.c_str())) SSKelAbort(ctx, 20505, newName.c_str(), nullptr);
  BaseCell base(ctx, args, 3);
  const std::string area = elementText(args, 2);
  RRng rr{};
  if (!PrsRArea(ctx, area.c_str(), &rr)) fail(ctx, 20576, area);
  UndoStart(ctx, 18);
  // The undo notes are old name, new name, then the name record, all taken before CngName and
  // defineArea so that they hold the earlier state.
  NoteNameText(ctx, name.c_str());
  NoteNameText(ctx, newName.c_str());
  NoteName(ctx, UNDO_NAME_CHANGE, id);
  // When only the area changes, the rename is skipped. The comparison is exact, so "Tax" to "TAX"
  // counts as a rename.
  if (newName != name) CngName(ctx, id, newName.c_str());
  defineArea(ctx, id, rr, base.cursor());
  UndoEnd(ctx);
  base.restore();
  namesChanged(ctx);
  return KV_NULL;
}

KelData SSKelDeleteName(SSX* ctx, KelData args) {
  const std::string name = trimmed(KvStrPtrFromArray(args, 0));
  const uint32_t id = GetNameID(ctx, name.c_str());
  if (!id) SSKelAbort(ctx, 20508, name.c_str(), nullptr);
  // Asked while the name still exists; the answer picks the undo kind and is needed again for the
  // link count after the record is noted.
  const bool live = isLink(ctx, id);
  UndoStart(ctx, live ? 20 : 17);
  NameObj* nm = NamePtr(ctx, id);
  if (live && nm) {
    // A missing text is noted as an empty one, so a link always notes source, path and name in
    // that order, while a plain name notes its name alone.
    NoteNameText(ctx, StrText(ctx, nm->linkSource) ? StrText(ctx, nm->linkSource) : "");
    NoteNameText(ctx, StrText(ctx, nm->linkPath) ? StrText(ctx, nm->linkPath) : "");
    Rng target{};
    const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
    // The target is found through the name record, so this has to happen before DelName.
    if (getRngFromNameP(ctx, nm, &target, &base)) Protect(ctx, &target, 0);
  }
  NoteNameText(ctx, name.c_str());
  NoteName(ctx, UNDO_NAME_GONE, id);
  if (live && ctx->doc->numLinks > 0) --ctx->doc->numLinks;
  DelName(ctx, name.c_str());
  // Every window has its own open cell, so each status line is refreshed, not just the current
  // one.
  for (int w = 0; w < ctx->nWins; ++w) SSUpdateStatusLine(ctx, &ctx->wins[w].openCell);
  SSJVUpdateNameFlags(ctx);
  namesChanged(ctx);
  UndoEnd(ctx);
  return KV_NULL;
}

// Writes the prepared text to result and returns 1 when it differs from the source. For a Lotus
// file "sales" becomes at least "SALES" and gives 1; for other types "sales" is copied as it is
// and gives 0.
int AdjustRangeNameForForeignSS(SSX* ctx, const char* source, char* result, int length, int fileType) {
  std::string text = ssKelCut(source, size_t(length > 0 ? length - 1 : 0));
  bool changed = false;
  // Only the other formats' range names are adjusted: a range text of our own files
  // ("A1..B2") must reach the link as written.
  if (fileType != KV_TYPE_LOTUS_WKS && fileType != KV_TYPE_LOTUS_WK1 && fileType != KV_TYPE_LOTUS_WK3) {
    std::snprintf(result, size_t(length), "%s", text.c_str());
    return 0;
  }
  // The casts matter: the ctype functions are undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  for (char& c : text)
    if (std::islower(static_cast<unsigned char>(c))) c = char(std::toupper(static_cast<unsigned char>(c))), changed = true;
  std::string valid(size_t(length > 0 ? length : 1), '\0');
  if (AssureValidRangeName(ctx, text.c_str(), valid.data(), length)) changed = true;
  // The buffer was filled as a C string, so it is cut at its terminator; if nothing was written,
  // the upper-cased text is used instead.
  valid.resize(std::strlen(valid.c_str()));
  if (valid.empty()) valid = text;
  std::snprintf(result, size_t(length), "%s", valid.c_str());
  return changed ? 1 : 0;
}

namespace {

std::string documentDir(SSX* ctx) {
  char dir[1100] = "";
  KvDirOfPath(ctx->doc->filePath, dir, sizeof dir);
  return dir;
}

// The file of a link, merged with the document's directory; a URL is fetched into a
// temporary file (local, empty otherwise), which goes with this record whatever
// happens next, also when the built-in raises.
struct LinkFile {
  std::string file, local;
  LinkFile(SSX* ctx, const std::string& text) {
    char merged[1026];
    KvMergePaths(documentDir(ctx).c_str(), text.c_str(), merged, sizeof merged);
    file = merged;
    if (KvIsURL(merged)) {
      char fetched[1026];
      // When the fetch fails local is still empty, and this abort leaves no half-made record
      // behind.
      if (KvFetchURL(merged, fetched, sizeof fetched) != 0) SSKelAbort(ctx, ErrnoErr(), merged, nullptr);
      local = fetched;
    }
  }
  ~LinkFile() {
    if (!local.empty()) unlink(local.c_str());
  }
  // Two copies of one record would both unlink the same temporary file, the first while the other
  // still needs it.
  LinkFile(const LinkFile&) = delete;
  LinkFile& operator=(const LinkFile&) = delete;
  // The path to open and inspect. Messages and the stored link use file instead, since the
  // temporary copy is gone after the built-in.
  const std::string& readable() const { return local.empty() ? file : local; }
};

void targetCheck(SSX* ctx, const std::string& cell) { ssKelVfyLocation(ctx, cell.c_str(), 1, 1); }

}  // namespace

// Arguments are the file, the source range, the name, the target cell and a flag for CrtISR. The
// sheet lock is tested first, before a URL is fetched.
KelData SSKelCreateISR(SSX* ctx, KelData args) {
  if (ctx->curWin) {
    const int sheet = ctx->curWin->openCell.sheet;
    if (sheet >= 0 && sheet < ctx->doc->nPlates && (ctx->doc->plates[sheet].flags & PLATE_LOCKED))
      ssKelThrowSheetLockError(ctx, sheet);
  }
  // Must live until the function ends, because CrtISR still reads the fetched copy.
  const LinkFile link(ctx, elementText(args, 0));
  const std::string& file = link.file;
  const std::string& readable = link.readable();
  const std::string& local = link.local;
  if (access(readable.c_str(), R_OK) != 0) fail(ctx, ErrnoErr(), file);
  char source[1026];
  AdjustRangeNameForForeignSS(ctx, elementText(args, 1).c_str(), source, sizeof source, RecognizeFile(readable.c_str()));
  std::string name = trimmed(KvStrPtrFromArray(args, 2));
  if (!VfyRName(ctx, name.c_str())) fail(ctx, 20505, name);
  const std::string cell = elementText(args, 3);
  if (const int number = VfyPrompt(ctx, 1, cell.c_str(), 1)) fail(ctx, number, cell);
  Rng r{};
  Read1(ctx, 1, cell.c_str(), &r);
  const Coord at{r.row1, r.col1, r.sheet1};
  const int flag = KvIntFromArray(args, 4);
  // ssFixName edits the text in place, so it gets a writable, zero-filled buffer of 1100 bytes
  // rather than the string's own storage.
  std::vector<char> fixed(name.begin(), name.end());
  fixed.resize(1100, '\0');
  ssFixName(ctx, fixed.data());
  name = fixed.data();
  UndoStart(ctx, 19);
  if (CrtISR(ctx, source, readable.c_str(), name.c_str(), 0, &at, flag)) {
    if (const uint32_t id = GetNameID(ctx, name.c_str())) {
      NameObj* nm = NamePtr(ctx, id);
      // The link keeps the document's own path, not the fetched copy's.
      if (nm && !local.empty()) nm->linkPath = mkstr(ctx, file.c_str());
      // Noted after the path is replaced, so the undo record is taken from the finished name.
      NoteName(ctx, UNDO_NAME_NEW, id);
    }
    UndoEnd(ctx);
    SSJVUpdateNameFlags(ctx);
    ctx->doc->modified = 1;
    ssKelRepaintAll(ctx);
  } else {
    // 20558 is the one error after which the name is kept; after others the name is removed again.
    if (ctx->kelError != 20558) DelName(ctx, name.c_str());
    UndoStart(ctx, 0);
    UndoEnd(ctx);
  }
  ssSetLinkPoll(ctx, nullptr);
  return KV_NULL;
}

// Arguments are the old name, new name, source, file, target cell, flag, and a last one that cuts
// the link. A changed link is deleted and created anew rather than edited.
KelData SSKelChangeISR(SSX* ctx, KelData args) {
  const std::string name = trimmed(KvStrPtrFromArray(args, 0));
  const uint32_t id = GetNameID(ctx, name.c_str());
  if (!id) SSKelAbort(ctx, 20508, name.c_str(), nullptr);
  NameObj* nm = NamePtr(ctx, id);
  // A plain name is no error here; the call just has no effect.
  if (!nm || !nm->linkDoc) return KV_NULL;
  const std::string newName = trimmed(KvStrPtrFromArray(args, 1));
  if (!VfyRName(ctx, newName.c_str())) SSKelAbort(ctx, 20505, newName.c_str(), nullptr);
  const std::string source = elementText(args, 2), fileText = elementText(args, 3), cell = elementText(args, 4);
  targetCheck(ctx, cell);
  // Cutting the link clears its path and document but keeps the name and its range.
  if (KvIntFromArray(args, 6)) {
    nm->linkPath = 0;
    nm->linkDoc = 0;
    if (ctx->doc->numLinks > 0) --ctx->doc->numLinks;
    SSJVUpdateNameFlags(ctx);
    return KV_NULL;
  }
  char merged[1026];
  KvMergePaths(documentDir(ctx).c_str(), fileText.c_str(), merged, sizeof merged);
  Rng r{};
  Read1(ctx, 1, cell.c_str(), &r);
  const Coord at{r.row1, r.col1, r.sheet1};
  Rng present{};
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  const bool haveTarget = getRngFromNameP(ctx, nm, &present, &base);
  const int flag = KvIntFromArray(args, 5);
  const char* oldSource = StrText(ctx, nm->linkSource);
  const char* oldPath = StrText(ctx, nm->linkPath);
  // Both sides are reduced to true or false, since the argument may be any non-zero number.
  const bool sameFlag = ((nm->flags & NAME_F_SOURCE_FORMATS) != 0) == (flag != 0);
  // Nothing to do when name, source, path, target and flag all agree. The merged path is compared
  // because that is what a fetched link stores, so an unchanged URL is not fetched again.
  if (newName == name && oldSource && source == oldSource && oldPath && std::string(merged) == oldPath && haveTarget &&
      present.col1 == at.col && present.row1 == at.row && present.sheet1 == at.sheet && sameFlag)
    return KV_NULL;
  const LinkFile link(ctx, fileText);
  const std::string& file = link.file;
  const std::string& readable = link.readable();
  const std::string& local = link.local;
  if (access(readable.c_str(), R_OK) != 0) fail(ctx, 27716, fileText);
  // For a spreadsheet file the source must be a name in that file or parse as an area; other
  // document types are not checked here.
  if (ssObjTypeFromDocType(ctx, RecognizeFile(readable.c_str())) == SSOBJ_SHEET &&
      !extNameExists(ctx, readable.c_str(), source.c_str())) {
    Rng probe{};
    if (!PrsArea(ctx, source.c_str(), &probe)) fail(ctx, 20557, source);
  }
  if (haveTarget) Protect(ctx, &present, 0);
  UndoStart(ctx, 21);
  // These notes use texts and the record of the old name, so all of them precede DelName.
  NoteNameText(ctx, oldSource ? oldSource : "");
  NoteNameText(ctx, oldPath ? oldPath : "");
  NoteNameText(ctx, newName.c_str());
  NoteNameText(ctx, name.c_str());
  NoteName(ctx, UNDO_NAME_CHANGE, id);
  DelName(ctx, name.c_str());
  if (CrtISR(ctx, source.c_str(), readable.c_str(), newName.c_str(), 1, &at, flag)) {
    // As on creation, a fetched link must store the URL and not the temporary file that is about
    // to be removed.
    if (!local.empty())
      if (const uint32_t nid = GetNameID(ctx, newName.c_str()))
        if (NameObj* n2 = NamePtr(ctx, nid)) n2->linkPath = mkstr(ctx, file.c_str());
    ssKelRepaintAll(ctx);
  }
  UndoEnd(ctx);
  return KV_NULL;
}

// Turns a link into a plain name that keeps its range. A name that is no link stays as it is,
// though the dialogs and the display are still refreshed.
KelData SSKelLocaliseNameRanges(SSX* ctx, KelData args) {
  const std::string name = trimmed(KvStrPtrFromArray(args, 0));
  const uint32_t id = GetNameID(ctx, name.c_str());
  if (!id) SSKelAbort(ctx, 20508, name.c_str(), nullptr);
  if (NameObj* nm = NamePtr(ctx, id); nm && nm->linkDoc) {
    nm->linkPath = 0;
    nm->linkDoc = 0;
    if (ctx->doc->numLinks > 0) --ctx->doc->numLinks;
  }
  namesChanged(ctx);
  UndoEnd(ctx);
  return KV_NULL;
}

KelData SSKelGenNewName(SSX* ctx, KelData args) {
  const std::string base = ssKelCut(KvStrPtrFromArray(args, 0));
  char out[1100] = "";
  if (!SSGenNewName(ctx, base.c_str(), out) || !*out) return KV_NULL;
  return KvAddStrToArray(KvMakeArray(1), 0, out);
}

namespace {
// A missing or null element means the hook "DEFAULT". The index differs by caller: SSKelGetHook
// has the hook first, SSKelSetHook has the macro first.
std::string hookName(KelData args, int i) {
  const KelData v = KvIsArray(args) ? KvArrayElement(args, i) : KV_NULL;
  return v == KV_NULL ? std::string("DEFAULT") : ssKelCut(KvStrPtrFromDataPtr(v), SS_HOOK_TEXT);
}
}  // namespace

KelData SSKelGetHook(SSX* ctx, KelData args) {
  const std::string hook = hookName(args, 0);
  const SSHookList& list = ctx->doc->hooks;
  // An entry without a macro gives an empty text, which a caller can tell from KV_NULL for no
  // entry.
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].event && hook == list.entries[i].event)
      return KvAddStrToArray(KvMakeArray(1), 0, list.entries[i].macro ? list.entries[i].macro : "");
  return KV_NULL;
}

KelData SSKelSetHook(SSX* ctx, KelData args) {
  const KelData macroArg = KvIsArray(args) ? KvArrayElement(args, 0) : KV_NULL;
  const std::string hook = hookName(args, 1);
  SSHookList& list = ctx->doc->hooks;
  for (int i = 0; i < list.count; ++i) {
    SSHook& e = list.entries[i];
    if (!e.event || hook != e.event) continue;
    if (macroArg == KV_NULL) {
      // Both texts are freed before the shift, because e refers to slot i, which the shift
      // overwrites. With four entries and i at 1, slots 2 and 3 move to 1 and 2 and the count
      // drops to 3.
      TaskFree(ctx->om.heap, e.event);
      TaskFree(ctx->om.heap, e.macro);
      for (int j = i; j + 1 < list.count; ++j) list.entries[j] = list.entries[j + 1];
      --list.count;
    } else {
      TaskFree(ctx->om.heap, e.macro);
      e.macro = ssTaskCopyText(ctx, ssKelCut(KvStrPtrFromDataPtr(macroArg), SS_HOOK_TEXT).c_str());
    }
    return KV_NULL;
  }
  SSAddHook(ctx, hook.c_str(), macroArg == KV_NULL ? "" : ssKelCut(KvStrPtrFromDataPtr(macroArg), SS_HOOK_TEXT).c_str());
  return KV_NULL;
}

void SSRemoveDocName(SSX* ctx) {
  KelData arg = KvMakeStrData(-1, ctx->dispName ? ctx->dispName : "");
  uintptr_t result = 0;
  KelCallByName("SS_NEW_NAME_DELETE$", &result, 1, uintptr_t(arg));
  KvFreeData(arg);
  KvFreeData(KelData(result));
}

int SSDocIsOpen(void*, const char* name) {
  KelData arg = KvMakeStrData(-1, name ? name : "");
  uintptr_t raw = 0;
  KelCallByName("ss_doc_is_open_", &raw, 1, uintptr_t(arg));
  const KelData result = KelData(raw);
  // A result that is not an integer counts as not open. The number is read before the result is
  // freed.
  const int open = KvIsInt(result) ? KvIntFromDataPtr(result) : 0;
  KvFreeData(arg);
  KvFreeData(result);
  return open;
}
