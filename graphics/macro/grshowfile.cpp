// The macro functions that load a presentation's template, make a window-less
// graphic of a user-defined object, save the show as a copy of the document, press
// the show's buttons at a point, and switch the outline view's display options.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cvtprim.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "getextedit.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gefile.h"
#include "gemerge.h"
#include "geopen.h"
#include "geoutline.h"
#include "gepage.h"
#include "gepoint.h"
#include "gejava.h"
#include "geshell.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvhostsvc.h"
#include "kvtasks.h"

namespace {

constexpr uint8_t kOutlineTitles = 0x01, kOutlineRelayout = 0x04, kOutlineColour = 0x20, kOutlineFormat = 0x40;
constexpr uint32_t kPageTitlesOnly = 0x10;
constexpr int kPokeOutline = 10022;
constexpr uint8_t kSuppressDrawing = 0x08;  // stateFlags: drawing deferred

KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool present(KelData a, int i) { return !KvIsNullWord(element(a, i)); }
bool flagArg(KelData args) { return present(args, 0) && grIntArg(args, 0, 0) != 0; }
bool inOutline(const GE* ge) { return ge->docKind == 2 && ge->presView == 5 && ge->tmpl; }

char* copyText(GE* ge, const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, s, n);
  return out;
}

// Runs `work` with drawing deferred, then draws the window once.
template <class F>
void deferred(GE* ge, F work) {
  const uint8_t before = ge->stateFlags & kSuppressDrawing;
  ge->stateFlags |= kSuppressDrawing;
  work();
  ge->stateFlags = uint8_t((ge->stateFlags & ~kSuppressDrawing) | before);
  if (ge->shell) drawScreen(ge);
}

}  // namespace

char* grLoadTemplateFile(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (present(args, 0) && !KvIsString(element(args, 0))) return grMessageString(ge, 23576);
  const int view = ge->presView;
  if (view != 0 && view != 1 && view != 3 && view != 7) return grOwnText(ge, "Not Supported in this Mode.");
  const char* path = grTextArg(args, 0);
  terminateTextEdit(ge);
  doPoly(ge, 4);
  markPrim(ge, 0, 0);
  textMsg(ge, nullptr);
  grRestorePageInfo(ge);
  if (const int code = xTemplate(ge, path, 0)) return grErrorString(ge, code, path ? path : "");
  return nullptr;
}

char* grCreateGfxFromPart(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int index = grIntArg(args, 0, -1);
  if (index < 0 || index >= ge->udoCount || !ge->udos || !ge->udos[index].obj) return nullptr;
  GE* made = nullptr;
  if (GrCreateSecondaryGFX(RuveTopPidFromPid(THIMpid()), &made) != 0 || !made) return nullptr;
  clearGE(made);
  initGE(made, 1);
  GESetAccess(made);
  const thing* t = ge->udos[index].obj;
  if (const GroupData* g = geMembers(t); g && g->count == 1 && g->members) t = g->members[0];
  if (thing* copy = tCopy(made, t, 1, 0, 0, 0)) {
    mergeThing(ge, made, copy);
    tAddToPaintList(made, copy, -1, 0);
  }
  *result = KvMakeGFXData(made);
  return nullptr;
}

char* grSaveSlideShow(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const char* given = grTextArg(args, 0);
  const std::string path = given ? given : "";
  char* oldPath = copyText(ge, ge->fileRec.path);
  const GeFileRec kept = ge->fileRec;  // its words only: the texts change with the names
  const auto restoreName = [&] {
    grRenameGraphic(ge, oldPath ? oldPath : "", 0, 0);
    gfree(ge, oldPath);
  };
  if (const int code = grRenameGraphic(ge, path.c_str(), 0, 0)) {
    gfree(ge, oldPath);
    return grMessageString(ge, code);
  }
  if (present(args, 1)) ge->fileRec.docClass = grIntArg(args, 1, ge->fileRec.docClass);
  if (present(args, 2)) {
    const int group = grIntArg(args, 2, 0);
    const int others = grIntArg(args, 3, group);
    ge->fileRec.groupAccess = present(args, 3) ? std::max(group, others) : group;
    ge->fileRec.otherAccess = others;
  }
  // A file that is there already is locked against other tasks while it is written.
  int lock = 0;
  const bool exists = access(path.c_str(), F_OK) == 0;
  int code = exists ? AFTaskLockFile(path.c_str(), ge->pid, &lock, 0) : 0;
  if (code == 0) {
    code = noExitSave(ge, 1);
    if (exists) AFTaskUnlockFile(path.c_str(), ge->pid, lock);
  }
  const int32_t format = ge->fileRec.docClass, group = ge->fileRec.groupAccess, others = ge->fileRec.otherAccess;
  restoreName();
  if (code != 0) {
    // The copy's format and access stay as the macro asked for them.
    ge->fileRec.docClass = format;
    ge->fileRec.groupAccess = group;
    ge->fileRec.otherAccess = others;
    return grMessageString(ge, code);
  }
  ge->fileRec.docClass = kept.docClass;
  ge->fileRec.groupAccess = kept.groupAccess;
  ge->fileRec.otherAccess = kept.otherAccess;
  ge->fileRec.optE = kept.optE;
  ge->fileRec.flags = kept.flags;
  ge->fileRec.modFlags = kept.modFlags;
  return nullptr;
}

char* grSlideshowActivateAt(GE* ge, KelData args, KelData* result) {
  const Point at{ge->pageOriginX + grUnitsToDots(ge, grNumberArg(args, 0, 0)),
                 ge->pageOriginY + grUnitsToDots(ge, grNumberArg(args, 1, 0))};
  const int ran = geExecSlideshowButton(ge, at, grIntArg(args, 2, 1));
  *result = KvMakeIntData(ran ? -1 : 0);
  return nullptr;
}

namespace {

// Switches an outline-view display bit: nothing when it is as asked; else the change,
// the redraw `after` gives, and the dialogs told.
template <class F>
char* switchOutlineBit(GE* ge, KelData args, uint8_t bit, F after) {
  if (!inOutline(ge)) return grOwnText(ge, "Not in Outline Editor Mode.");
  const bool on = flagArg(args);
  uint8_t& f = ge->tmpl->outlineFlags;
  if (bool(f & bit) == on) return nullptr;
  f = on ? uint8_t(f | bit) : uint8_t(f & ~bit);
  after();
  gePokeDialogs(ge, kPokeOutline, nullptr);
  geJavaOutlineInfo(ge);
  return nullptr;
}

// The outline view built again from the slides, its text shown as the switches now
// say, the cursor and selection kept.
void reshowOutline(GE* ge) {
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  grUpdatePagelist(ge);
  ge->textCursor[2] = a, ge->textCursor[3] = b;
  geOutlineUpdateCursorInfo(ge, a);
}

}  // namespace

char* grOutlineColor(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  return switchOutlineBit(ge, args, kOutlineColour, [ge] {
    reshowOutline(ge);
    if (ge->shell) drawScreen(ge);
  });
}

char* grOutlineFormat(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  return switchOutlineBit(ge, args, kOutlineFormat, [ge] {
    deferred(ge, [ge] {
      reshowOutline(ge);
      if (ge->shell) newScrollBars(ge, 1, 1);
    });
  });
}

char* grOutlineTitleState(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!inOutline(ge)) return grOwnText(ge, "Not in Outline Editor Mode.");
  const bool on = flagArg(args);
  bool changed = false;
  for (int i = 0; i < ge->pageCount; i++) {
    Page& p = ge->pages[i];
    const uint32_t was = p.pageFlags;
    p.pageFlags = on ? p.pageFlags | kPageTitlesOnly : p.pageFlags & ~kPageTitlesOnly;
    changed = changed || was != p.pageFlags;
  }
  if (!changed) return nullptr;
  ge->tmpl->outlineFlags |= kOutlineRelayout;
  deferred(ge, [&] {
    ge->viewX = ge->pageOriginX;
    ge->viewY = ge->pageOriginY;
    if (ge->shell) newScrollBars(ge, 1, 1);
  });
  return nullptr;
}

namespace {
KelData outlineBit(const GE* ge, uint8_t bit) {
  return KvMakeIntData(inOutline(ge) && (ge->tmpl->outlineFlags & bit) ? -1 : 0);
}
}  // namespace

char* grOutlineGetColor(GE* ge, KelData, KelData* result) { return *result = outlineBit(ge, kOutlineColour), nullptr; }
char* grOutlineGetFormat(GE* ge, KelData, KelData* result) { return *result = outlineBit(ge, kOutlineFormat), nullptr; }
char* grOutlineGetTitleState(GE* ge, KelData, KelData* result) {
  return *result = outlineBit(ge, kOutlineTitles), nullptr;
}

namespace {

// Moves the outline's current list, the segments made again from the slides first
// (things may have come and gone since they were made), then shows the slides.
char* moveOutline(GE* ge, KelData* result, int (*move)(GE*)) {
  *result = KV_NULL;
  if (!inOutline(ge)) return grOwnText(ge, "Not in Outline Editor Mode.");
  Template* tm = ge->tmpl;
  // The selection decides what moves: it outlives the segments made again.
  const int32_t cursor = ge->textCursor[2], other = ge->textCursor[3];
  if (tm->pageCount > 0)
    gCreateSegInfo(ge, tm->pages, tm->pageCount);
  else
    gCreateSegInfo(ge, ge->pages, ge->pageCount);
  ge->textCursor[2] = cursor, ge->textCursor[3] = other;
  if (!move(ge)) return nullptr;
  deferred(ge, [ge] {
    if (ge->shell) grUpdatePagelist(ge);
  });
  return nullptr;
}

}  // namespace

char* grOutlineMoveDown(GE* ge, KelData, KelData* result) { return moveOutline(ge, result, geOutlineTextMoveDown); }
char* grOutlineMoveUp(GE* ge, KelData, KelData* result) { return moveOutline(ge, result, geOutlineTextMoveUp); }
