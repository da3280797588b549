// The macro functions of a document's named hooks and structured comments, the last
// mouse point, the suppression of drawing and undo, the selection handles, extrusion,
// the extent of a page, the file options, loading from another graphic and merging a
// graphics file. Names and macro names a document keeps go through 1,024-character
// buffers on the host side, so a longer one is refused rather than cut.
#include <cstdio>
#include <cstring>
#include <string>

#include "chart.h"
#include "chartkel.h"
#include "chartmerge.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "geextrude.h"
#include "gefills.h"
#include "gemarks.h"
#include "gemerge.h"
#include "geopen.h"
#include "gefile.h"
#include "gesel.h"
#include "geshell.h"
#include "getemplate.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvhostsvc.h"

namespace {

// A name may have at most 1,023 characters, since fits compares with "less than" and the 1,024th
// place is for the terminating null.
constexpr size_t kNameBuffer = 1024;
constexpr const char* kDefaultHook = "DEFAULT";
constexpr uint8_t kDrawExposed = 0x01, kDrawSuppressed = 0x02, kDrawHeldBack = 0x04;  // drawFlags
constexpr uint8_t kHandlesHidden = 0x40;                                           // drawFlags
constexpr uint8_t kNoNotices = 0x10;                                               // fileRec.modFlags

// The copy belongs to whoever stores it and is released with gfree. It is null when the allocation
// fails; the text itself must not be null, as it is measured first.
char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text);
  auto* out = static_cast<char*>(gloc(ge, n + 1));
  if (out) std::memcpy(out, text, n + 1);
  return out;
}

// Null passes, so an omitted argument is not reported as too long and the caller settles what it
// means.
bool fits(const char* text) { return !text || std::strlen(text) < kNameBuffer; }

char* nameTooLong(GE* ge) { return grMessageString(ge, 23603); }

}  // namespace

// Argument 0 is the macro, argument 1 the hook. Without a macro the entry keeps its key and its
// value becomes null, which grGetHook treats like a hook that was never set.
char* grSetHook(GE* ge, KelData args, KelData*) {
  const char* macro = grTextArg(args, 0);
  const char* given = grTextArg(args, 1);
  const char* hook = given ? given : kDefaultHook;
  if (!fits(macro) || !fits(hook)) return nameTooLong(ge);
  GeTextPair* entry = nullptr;
  for (int i = 0; i < ge->hookCount && !entry; i++)
    if (ge->hooks[i].key && std::strcmp(ge->hooks[i].key, hook) == 0) entry = &ge->hooks[i];
  if (!entry) {
    entry = geGrowTable(ge, ge->hooks, ge->hookCount);
    if (!entry) return nullptr;
    entry->key = copyText(ge, hook);
  }
  // A new slot takes this path too, so geGrowTable must hand it back with a value that gfree
  // accepts.
  gfree(ge, entry->value);
  entry->value = macro ? copyText(ge, macro) : nullptr;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

// When the hook is unknown or has no macro, the result is left as the caller set it and no error
// is returned.
char* grGetHook(GE* ge, KelData args, KelData* result) {
  const char* given = grTextArg(args, 0);
  const char* hook = given ? given : kDefaultHook;
  for (int i = 0; i < ge->hookCount; i++)
    if (ge->hooks[i].key && std::strcmp(ge->hooks[i].key, hook) == 0) {
      if (const char* macro = ge->hooks[i].value) *result = KvMakeStrData(int(std::strlen(macro)), macro);
      break;
    }
  return nullptr;
}

char* grGetStructuredComments(GE* ge, KelData, KelData* result) {
  if (ge->commentCount <= 0) return nullptr;
  KelData names = KvMakeArray(ge->commentCount);
  // An entry without a key yields an empty string rather than being skipped, so array positions
  // stay equal to table positions.
  for (int i = 0; i < ge->commentCount; i++) KvAddStrToArray(names, i, ge->comments[i].key ? ge->comments[i].key : "");
  *result = names;
  return nullptr;
}

// A name that is not found gives an empty string if the table holds entries, but leaves the result
// untouched if the table is empty.
char* grGetStructuredComment(GE* ge, KelData args, KelData* result) {
  const char* name = grTextArg(args, 0);
  if (!name) return grMessageString(ge, 23603);
  if (ge->commentCount <= 0) return nullptr;
  const char* value = "";
  for (int i = 0; i < ge->commentCount; i++)
    if (ge->comments[i].key && std::strcmp(ge->comments[i].key, name) == 0) {
      value = ge->comments[i].value ? ge->comments[i].value : "";
      break;
    }
  *result = KvMakeStrData(int(std::strlen(value)), value);
  return nullptr;
}

char* grSetStructuredComment(GE* ge, KelData args, KelData*) {
  const char* name = grTextArg(args, 0);
  if (!name || !fits(name)) return grMessageString(ge, 23603);
  const char* given = grTextArg(args, 1);
  // An omitted value is stored as an empty string; the entry is not removed. The length limit
  // applies to the name alone.
  const char* value = given ? given : "";
  for (int i = 0; i < ge->commentCount; i++)
    if (ge->comments[i].key && std::strcmp(ge->comments[i].key, name) == 0) {
      gfree(ge, ge->comments[i].value);
      ge->comments[i].value = copyText(ge, value);
      return nullptr;
    }
  GeTextPair* entry = geGrowTable(ge, ge->comments, ge->commentCount);
  if (entry) entry->key = copyText(ge, name), entry->value = copyText(ge, value);
  return nullptr;
}

char* grLastMousePos(GE* ge, KelData, KelData* result) {
  KelData out = KvMakeArray(2);
  KvWriteArray(out, 0, KvMakeFloatData(grDotsToUnits(ge, ge->lastPointer.x)));
  KvWriteArray(out, 1, KvMakeFloatData(grDotsToUnits(ge, ge->lastPointer.y)));
  *result = out;
  return nullptr;
}

char* grSupressDrawing(GE* ge, KelData args, KelData*) {
  const uint8_t all = kDrawExposed | kDrawSuppressed | kDrawHeldBack;
  // Read before the flags change, because the redraw is due on what was pending at entry. With
  // flags 0x07 and argument 0 they go to 0x05, the screen is drawn, and they end at 0x01. With
  // argument 1 they end at 0x03.
  const bool held = (ge->drawFlags & all) == all;
  ge->drawFlags = grIntArg(args, 0, 0) ? uint8_t(ge->drawFlags | kDrawSuppressed)
                                        : uint8_t(ge->drawFlags & ~kDrawSuppressed);
  if (held) {
    // The window shows what the held-back redraw would have drawn.
    const uint8_t suppressed = ge->drawFlags & kDrawSuppressed;
    // The suppressed bit is down while drawScreen runs, even if the call asks for suppression to
    // go on; it is put back right after.
    ge->drawFlags &= uint8_t(~kDrawSuppressed);
    drawScreen(ge);
    ge->drawFlags |= suppressed;
  }
  ge->drawFlags &= uint8_t(~kDrawHeldBack);
  return nullptr;
}

char* grSuppressUndo(GE* ge, KelData args, KelData*) {
  ge->prefFlags = grIntArg(args, 0, 0) ? uint8_t(ge->prefFlags | kGeUndoOff) : uint8_t(ge->prefFlags & ~kGeUndoOff);
  return nullptr;
}

char* grSetSelectionHandles(GE* ge, KelData args, KelData*) {
  const bool show = grIntArg(args, 0, 0) != 0, hidden = ge->drawFlags & kHandlesHidden;
  // The same markPart call serves both showing and hiding, so a repeated request must stop here or
  // it would mark the selected parts a second time.
  if (show == !hidden) return nullptr;
  // The bit is cleared before the loop when showing and set after it when hiding, so markPart sees
  // it clear in both cases.
  if (show) ge->drawFlags &= uint8_t(~kHandlesHidden);
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) markPart(ge, g->members[i], 0, 1);
  if (!show) ge->drawFlags |= kHandlesHidden;
  return nullptr;
}

char* grExtrude(GE* ge, KelData args, KelData*) {
  extrudeSelected(ge, grUnitsToDots(ge, grNumberArg(args, 0, 0)), grUnitsToDots(ge, grNumberArg(args, 1, 0)), 0, 0);
  return nullptr;
}

char* grGetBounder(GE* ge, KelData args, KelData* result) {
  int page = grIntArg(args, 0, ge->curPage + 1) - 1;
  // Pages count from 1 in the macro and from 0 here. Of 3 pages, argument 9 becomes 8 and then 2,
  // and argument 0 becomes -1 and then 0. The lower bound comes last so that a page count of 0
  // also ends at 0.
  if (page >= ge->pageCount) page = ge->pageCount - 1;
  if (page < 0) page = 0;
  Extent e{};
  getSizeOfGEPage(ge, &e, page, grIntArg(args, 1, 0));
  KelData out = KvMakeArray(4);
  // The result is left, top, width and height, the first two measured from the page origin. With
  // origin 100, left 150 and right 350, it holds 50 and 200 dots before conversion.
  const int64_t values[4] = {int64_t(e.left) - ge->pageOriginX, int64_t(e.top) - ge->pageOriginY,
                             int64_t(e.right) - e.left, int64_t(e.bottom) - e.top};
  for (int i = 0; i < 4; i++) KvWriteArray(out, i, KvMakeFloatData(grDotsToUnits(ge, int32_t(values[i]))));
  *result = out;
  return nullptr;
}

char* grFileOperation(GE* ge, KelData args, KelData*) {
  switch (grIntArg(args, 0, -1)) {
    case 0:
      // An omitted second argument leaves the bit as it is, instead of counting as 0 and clearing
      // it.
      if (KvIsArray(args) && KvArraySize(args) > 1 && !KvIsNullWord(KvArrayElement(args, 1)))
        ge->fileRec.modFlags = grIntArg(args, 1, 0) ? uint8_t(ge->fileRec.modFlags | kNoNotices)
                                                     : uint8_t(ge->fileRec.modFlags & ~kNoNotices);
      break;
    case 1: ge->fileRec.flags &= uint8_t(~kGeFileReadOnly); break;
    default: break;
  }
  return nullptr;
}

char* grLoadFromGfx(GE* ge, KelData args, KelData*) {
  const int what = grIntArg(args, 0, -1);
  GE* source = KvIsArray(args) && KvArraySize(args) > 1 && !KvIsNullWord(KvArrayElement(args, 1))
                   ? KvGFXFromData(KvArrayElement(args, 1))
                   : nullptr;
  // The source is checked before the operation, so an unknown operation passes silently only when
  // a graphic was given.
  if (!source) return grMessageString(ge, 23623);
  int code = 0;
  switch (what) {
    case 0: code = grLoadFills(source, ge); break;
    case 1:
      for (int i = 0; i < source->udoCount; i++) mergeUDPart(source, ge, i);
      ge->libCount = ge->udoCount;
      gePokeDialogs(ge, 10212, nullptr);
      gr_set_doc_modify_flag(ge);
      break;
    case 2: code = grLoadCmap(source, ge); break;
    case 3: grLoadTemplate(source, ge); break;
    case 4: code = grLoadCScheme(source, ge); break;
    case 5: code = grLoadChart(source, ge); break;
    case 6: code = grMergeFiles(source, ge); break;
    default: return nullptr;
  }
  return code ? grMessageString(ge, code) : nullptr;
}

char* grLoadDataSource(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  Chart* chart = nullptr;
  int index = 0;
  if (extractChartIndexFromKEL(ge, KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL,
                               &chart, &index) != 0 ||
      !chart)
    return grMessageString(ge, 23584);
  if (chart->noRanges) return nullptr;
  char* path = nullptr;
  int temporary = 0;
  if (grChartGetPathname(ge, chart, &path, &temporary) != 0 || !path) return nullptr;
  const int uid = KvReturnSSUidForGE(path, grIntArg(args, 1, 0), grIntArg(args, 2, 0));
  // The result stays KV_NULL when the host returns a negative id.
  if (uid >= 0) *result = KvMakeIntData(uid);
  // The chart's embedded data was written out only to be found: it goes again.
  if (temporary) std::remove(path);
  gfree(ge, path);
  return nullptr;
}

namespace {

// A graphics file read into a graphic of its own, which the caller frees
// (grFreeGraphic); null when it cannot be read (the reader's code in *code).
GE* openGraphicFile(int pid, const char* path, bool readOnly, int* code) {
  *code = 0;
  GE* ge = grMainInit(pid, 0, 0);
  if (!ge) return nullptr;
  ge->fileRec.path = copyText(ge, path);
  // The flag must be set before GEOpenDoc, which is handed this file record.
  if (readOnly) ge->fileRec.flags |= kGeFileReadOnly;
  *code = ge->fileRec.path ? GEOpenDoc(ge, &ge->fileRec, 0) : 0;
  // A failed path copy leaves the code at 0, so callers must test the returned pointer and not the
  // code alone.
  if (!ge->fileRec.path || *code) {
    grFreeGraphic(ge);
    return nullptr;
  }
  return ge;
}

}  // namespace

char* grMergeFile(GE* ge, KelData args, KelData*) {
  const char* path = grTextArg(args, 0);
  if (!path) return grMessageString(ge, 23577);
  int code = 0;
  if (GE* temp = openGraphicFile(ge->pid, path, true, &code)) {
    // This comes after the file has opened, so an unreadable file leaves the undo state and the
    // document as they were.
    setUndo(ge, 1, 1);
    // The offsets go in as vertical, then horizontal, hence argument 2 before argument 1.
    mergeGE(ge, temp, grIntArg(args, 2, 0), grIntArg(args, 1, 0), 0, 0, 0);
    doPicture(ge, 0);
    grFreeGraphic(temp);
  }
  return nullptr;
}

int grMergeFilesAt(int pid, const char* target, KelData list, std::string* failed) {
  int code = 0;
  // The target is opened without the read-only flag because it is saved at the end; the parts are
  // opened with it.
  GE* out = openGraphicFile(pid, target, false, &code);
  if (!out) {
    *failed = target;
    return code ? code : 23577;
  }
  for (int i = 0; KvIsArray(list) && i < KvArraySize(list); i++) {
    // An entry holds path, x and y. For x 100, target origin 20 and part origin 50 the shift is
    // 70, which takes the part's origin from 50 to 120, 100 past the target's.
    const KelData entry = KvArrayElement(list, i);
    const char* path = grTextArg(entry, 0);
    GE* part = path ? openGraphicFile(pid, path, true, &code) : nullptr;
    if (!part) {
      *failed = path ? path : "";
      // A missing path or a failed allocation brings no code of its own, and a nonzero one is
      // needed to stop the save below.
      code = code ? code : 23577;
      break;
    }
    // The place is of the target's page: the shift takes the part's own page origin
    // to the target's.
    mergeGE(out, part, grIntArg(entry, 2, 0) + out->pageOriginY - part->pageOriginY,
            grIntArg(entry, 1, 0) + out->pageOriginX - part->pageOriginX, 0, 1, 1);
    grFreeGraphic(part);
  }
  // Parts merged before a failure exist in memory alone: the save is skipped, and the first
  // failing path stays in *failed.
  if (!code && (code = noExitSave(out, 1)) != 0) *failed = target;
  grFreeGraphic(out);
  return code;
}
