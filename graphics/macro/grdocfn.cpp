// The document, set-up and session functions of the macro surface: the document as a
// file (name, access, save format, modified state, writing it to its own or another
// file, printing it) and as a window (paper set-up, view options, current colours and
// tool), and another task attached to it as a session.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errcodes.h"
#include "gecmds.h"
#include "gecodec.h"
#include "gedevice.h"
#include "gedoc.h"
#include "getextedit.h"
#include "gedraw.h"
#include "gefile.h"
#include "geopen.h"
#include "gelentdevice.h"
#include "geprint.h"
#include "gesel.h"
#include "geshell.h"
#include "gestroke.h"
#include "getools.h"
#include "geview.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "kvhostsvc.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "pxstate.h"

namespace {

// Paths and names are handed on through buffers of this size.
constexpr size_t kPathBuffer = 1024;
constexpr int kNameTooLong = 10315, kNoPath = 10251;
constexpr uint8_t kRulersBit = 0x01, kGridsBit = 0x02, kReadOutBit = 0x04, kPageBreaksBit = 0x08,
                  kFramesBit = 0x40;  // textBoxPrefs
constexpr uint8_t kAutoGrid = 0x40, kSticky = 0x80;  // stateFlags
constexpr uint8_t kGuides = 0x02;                     // aidFlags
constexpr uint32_t kFormatFirst = 0x08, kFormatSecond = 0x10;  // session.imageFormat

KelData element(KelData a, int i) {
  // Anything that is not an array, or an index outside it, gives KV_NULL, so given treats a short
  // argument list and an explicit null alike.
  return KvIsArray(a) && i >= 0 && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL;
}
bool given(KelData a, int i) { return !KvIsNullWord(element(a, i)); }

// Both the mode bit and the state are required; pixels may be used only after this has answered
// true, since its result is dereferenced.
bool pixelEditing(const GE* ge) { return (ge->modeFlags & kGeModePixels) && ge->pxState; }
PixedState* pixels(GE* ge) { return static_cast<PixedState*>(ge->pxState); }

char* pathError(GE* ge, int code, const char* path) {
  // The path shown is cut to 1023 characters, so reporting a name that is too long does not itself
  // hand on an oversized text.
  const std::string shown = path ? std::string(path).substr(0, kPathBuffer - 1) : "";
  return grErrorString(ge, code, shown.c_str());
}

// A text argument that fits the buffers it is handed on in, or the refusal.
char* fitting(GE* ge, const char* text) {
  // A text of 1023 characters fits with its terminator, one of 1024 is refused. A null text
  // passes, and callers that need a path test for it themselves.
  if (text && std::strlen(text) >= kPathBuffer) return pathError(ge, kNameTooLong, text);
  return nullptr;
}

char* copyOf(GE* ge, const char* s) {
  // Null stays null, and the result is also null when the allocation fails. The copy is released
  // with gfree.
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, s, n);
  return out;
}

// A copy of the file record that owns its own path and display name, so that it can
// be put back whole after a failed rename.
struct KeptRecord {
  GE* ge;
  GeFileRec rec;
  // Says who owns the strings of rec: the destructor frees them while this is false, and after
  // restore they belong to the document.
  bool restored = false;
  explicit KeptRecord(GE* g) : ge(g) {
    // The record is copied first and its two pointers replaced afterwards; the other way round the
    // copy would overwrite them and leave rec sharing strings that a rename frees.
    gCopyFileData(ge, &ge->fileRec, &rec);
    rec.path = copyOf(ge, ge->fileRec.path);
    rec.displayName = copyOf(ge, ge->fileRec.displayName);
  }
  // Frees the document's present strings and hands over the kept ones without copying. It may run
  // only once, since a second call would free the strings just handed over. rec can still be read
  // afterwards.
  void restore() {
    gfree(ge, ge->fileRec.path);
    gfree(ge, ge->fileRec.displayName);
    gfree(ge, ge->fileRec.text);
    ge->fileRec = rec;
    restored = true;
  }
  ~KeptRecord() {
    if (restored) return;
    gfree(ge, rec.path);
    gfree(ge, rec.displayName);
    gfree(ge, rec.text);
  }
};

// Two bits hold four formats: 1 is the second bit alone, 16 the first alone, 15 both and 11
// neither. Other codes leave the bits as they are. formatCode is the inverse and has to change
// along with this.
void setFormatBits(GE* ge, int code) {
  uint32_t& f = ge->session.imageFormat;
  switch (code) {
    case 1: f = (f & ~kFormatFirst) | kFormatSecond; break;
    case 16: f = (f & ~kFormatSecond) | kFormatFirst; break;
    case 15: f |= kFormatFirst | kFormatSecond; break;
    case 11: f &= ~(kFormatFirst | kFormatSecond); break;
    default: break;
  }
}
int formatCode(const GE* ge) {
  const uint32_t f = ge->session.imageFormat;
  const bool first = f & kFormatFirst, second = f & kFormatSecond;
  return first && second ? 15 : first ? 16 : second ? 1 : 11;
}

// The answer is the spacing's position in the table, so 250 gives 3 and a spacing not listed gives
// -1. The order is therefore part of what grGetGuides reports, and the loop bound must match the
// table's length.
int gridIndex(int32_t size) {
  static constexpr int32_t kSizes[] = {63, 100, 125, 250, 500, 394, 39, 83, 14};
  for (int i = 0; i < 9; i++)
    if (kSizes[i] == size) return i;
  return -1;
}

// True is -1 in these answers, while grGetGuides reports its switches as 1 or 0.
KelData bit(bool on) { return KvMakeIntData(on ? -1 : 0); }

}  // namespace

// The answer has six elements in both modes. Pixel editing fills the first two from the editor's
// colours and the rest with 0; otherwise five colours come from the current attributes, followed
// by a 0.
char* grGetColorAttrs(GE* ge, KelData, KelData* result) {
  KelData a = KvMakeArray(6);
  if (pixelEditing(ge)) {
    a = KvAddIntToArray(a, 0, pxGetColor(ge, pixels(ge), 0));
    a = KvAddIntToArray(a, 1, pxGetColor(ge, pixels(ge), 1));
    for (int i = 2; i < 6; i++) a = KvAddIntToArray(a, i, 0);
  } else {
    ThingAttr r{};
    GetAttrsForKel(ge, &r);
    const int words[5] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};
    for (int i = 0; i < 5; i++) a = KvAddIntToArray(a, i, r.w[words[i]]);
    a = KvAddIntToArray(a, 5, 0);
  }
  *result = a;
  return nullptr;
}

char* grGetGuides(GE* ge, KelData, KelData* result) {
  KelData a = KvMakeArray(9);
  // These six states stand in the order of switches 2 to 7 of grToggleControls: element 0, the
  // rulers, is flipped by switch 2, and element 5, the page breaks, by switch 7.
  const int values[6] = {(ge->controlsOnScreen & kGeShowRulers) ? 1 : 0, (ge->textBoxPrefs & kGridsBit) ? 1 : 0,
                         (ge->textBoxPrefs & kReadOutBit) ? 1 : 0,      (ge->stateFlags & kAutoGrid) ? 1 : 0,
                         (ge->stateFlags & kSticky) ? 1 : 0,             (ge->textBoxPrefs & kPageBreaksBit) ? 1 : 0};
  for (int i = 0; i < 6; i++) a = KvAddIntToArray(a, i, values[i]);
  a = KvAddIntToArray(a, 6, 0);
  a = KvAddIntToArray(a, 7, gridIndex(ge->cvt.gridSpacing));
  *result = a;
  return nullptr;
}

// Flips one switch per call and cannot set it to a given state; a caller wanting one reads
// grGetGuides first. A document without a window has its flags changed too, but nothing is drawn.
char* grToggleControls(GE* ge, KelData args, KelData*) {
  const bool window = ge->shell != nullptr;
  auto redraw = [&] {
    if (window) rePicture(ge, 1, ge->winRect);
  };
  switch (grIntArg(args, 0, -1)) {
    case 0:
      grTogglePalette(ge);
      if (window) loadColormapIntoRibbon(ge), setPalette(ge, 2);
      break;
    case 1:
      grToggleColorpal(ge);
      if (window) setPalette(ge, 2), loadColormapIntoRibbon(ge);
      break;
    case 2:
      if (pixelEditing(ge)) return nullptr;
      grToggleRulers(ge);
      if (window) {
        // The screen is drawn last, once the zoom, the window and the scroll bars have been
        // brought up to date.
        if (ge->zoomToFit) grZoomToFit(ge, 0, 0);
        geModifyWin(ge);
        newScrollBars(ge, 0, 0);
        drawScreen(ge);
      }
      break;
    case 3: ge->textBoxPrefs ^= kGridsBit, redraw(); break;
    case 4:
      ge->textBoxPrefs ^= kReadOutBit;
      ge->readOutShown = 0;
      resetStrokeHandler(ge);
      break;
    case 5: ge->stateFlags ^= kAutoGrid, resetStrokeHandler(ge); break;
    case 6: ge->stateFlags ^= kSticky, resetStrokeHandler(ge); break;
    case 7: ge->textBoxPrefs ^= kPageBreaksBit, redraw(); break;
    case 8: ge->textBoxPrefs ^= kFramesBit, redraw(); break;
    case 9:
      ge->aidFlags ^= kGuides;
      // The bit has just been flipped, so the guides are initialised when they are switched on and
      // not when they are switched off.
      if (ge->aidFlags & kGuides) gr_init_guides(ge);
      redraw();
      break;
    // An unknown or missing switch returns here, so the views and dialogs below are told only
    // after a switch that was handled.
    default: return nullptr;
  }
  gePackageViewPrefsForJava(ge);
  gePokeDialogs(ge, 10022, nullptr);
  textMsg(ge, nullptr);
  return nullptr;
}

char* grHitModify(GE* ge, KelData args, KelData*) {
  // Called without an argument, this marks the document as modified; an explicit 0 clears the
  // mark.
  if (grIntArg(args, 0, 1)) ge->fileRec.modFlags |= kGeModified;
  else ge->fileRec.modFlags &= uint8_t(~kGeModified);
  return nullptr;
}

// Runs in stages: rename, compare read-only access with the file, move the lock, then set format
// (argument 2) and access (3 and 4). A failure in the first three puts the kept record back; the
// last changes are made only once nothing can fail any more.
char* grRename(GE* ge, KelData args, KelData*) {
  const char* path = grTextArg(args, 0);
  const char* display = grTextArg(args, 6);
  if (char* e = fitting(ge, path)) return e;
  if (char* e = fitting(ge, display)) return e;
  const std::string newPath = path ? path : "";
  const int renewTitle = grIntArg(args, 1, 1);
  const bool readOnlyGiven = given(args, 5);
  // Must be taken before the display name is replaced below, since restore would otherwise bring
  // back the new name.
  KeptRecord kept(ge);
  bool wantReadOnly = readOnlyGiven && grIntArg(args, 5, 0) != 0;
  if (display) {
    gfree(ge, ge->fileRec.displayName);
    ge->fileRec.displayName = copyOf(ge, display);
    ge->fileRec.modFlags |= kGeKnownByName;
    // Giving a display name makes the document read-only, even over an argument 5 that asks for
    // write access.
    wantReadOnly = true;
  }
  if (const int code = grRenameGraphic(ge, newPath.c_str(), renewTitle, wantReadOnly); code != 0) {
    kept.restore();
    return pathError(ge, code, ge->fileRec.path);
  }
  AFAccessInfo access{};
  AFGetAccessInfo(newPath.c_str(), &access);
  const bool effective = wantReadOnly || (access.exists && access.readOnly);
  // A file that is read-only on disk is an error only if the caller asked for write access:
  // argument 5 as 0 is refused, while leaving it out quietly makes the document read-only.
  if ((readOnlyGiven || display) && effective != wantReadOnly) {
    kept.restore();
    // errno is set after the restore, so that nothing the restore does can change it before
    // ErrnoErr reads it.
    errno = EACCES;
    return pathError(ge, ErrnoErr(), newPath.c_str());
  }
  ge->fileRec.flags = effective ? uint8_t(ge->fileRec.flags | kGeFileReadOnly) : uint8_t(ge->fileRec.flags & ~kGeFileReadOnly);
  ge->fileRec.flags = access.exists ? uint8_t(ge->fileRec.flags | kGeFileExists) : uint8_t(ge->fileRec.flags & ~kGeFileExists);
  if (needs_registration(ge, &ge->fileRec, &kept.rec)) {
    // The old path's lock is released before the new one is asked for, which is why a failure
    // below has to lock the old path again.
    if (kept.rec.path) grUnlockFile(ge, kept.rec.path, (kept.rec.flags & kGeFileReadOnly) ? 1 : 0);
    if (ge->fileRec.flags & kGeFileExists) {
      // The bit came over with the record and speaks of the old path's lock.
      ge->fileRec.modFlags &= uint8_t(~kGeLockHeld);
      int ro = effective ? 1 : 0;
      if (const int locked = grLockFile(ge, newPath.c_str(), readOnlyGiven ? 0 : 1, &ro); locked != 0) {
        const bool heldOld = kept.rec.modFlags & kGeLockHeld;
        kept.restore();
        // The old lock is taken again only if it was held, and the read-only flag follows what
        // that lock grants now, which may differ from before.
        if (heldOld && ge->fileRec.path) {
          ge->fileRec.modFlags &= uint8_t(~kGeLockHeld);
          int old = (ge->fileRec.flags & kGeFileReadOnly) ? 1 : 0;
          grLockFile(ge, ge->fileRec.path, 0, &old);
          ge->fileRec.flags = old ? uint8_t(ge->fileRec.flags | kGeFileReadOnly) : uint8_t(ge->fileRec.flags & ~kGeFileReadOnly);
        }
        grUpdateTitle(ge);
        return pathError(ge, locked, newPath.c_str());
      }
      // grLockFile may change ro; the flag and the title then follow the access really obtained.
      if (bool(ro) != effective) {
        ge->fileRec.flags = ro ? uint8_t(ge->fileRec.flags | kGeFileReadOnly) : uint8_t(ge->fileRec.flags & ~kGeFileReadOnly);
        grUpdateTitle(ge);
      }
    }
  }
  if (given(args, 2)) {
    const int code = grIntArg(args, 2, 11);
    if (code != ge->fileRec.docClass) {
      ge->fileRec.docClass = code;
      setFormatBits(ge, code);
      ge->fileRec.modFlags |= kGeModified;
    }
  }
  if (given(args, 3)) {
    // Access for others defaults to the group's, and the group never gets less than others: group
    // 1 with others 2 stores 2 for both.
    const int group = grIntArg(args, 3, 0), all = grIntArg(args, 4, group);
    const int32_t before[2] = {ge->fileRec.groupAccess, ge->fileRec.otherAccess};
    ge->fileRec.groupAccess = std::max(group, all);
    ge->fileRec.otherAccess = all;
    if (before[0] != ge->fileRec.groupAccess || before[1] != ge->fileRec.otherAccess) ge->fileRec.modFlags |= kGeModified;
  }
  if (ge->backupFlags & kGeBackupWritten) grRemoveBackupFile(ge, &ge->fileRec);
  return nullptr;
}

// Element 3 comes from the session's format bits and not from docClass, and element 6 says
// writable, the opposite of the read-only flag. An unnamed document gives "" as its path.
char* grGetDocInfo(GE* ge, KelData, KelData* result) {
  const GeFileRec& f = ge->fileRec;
  KelData a = KvMakeArray(9);
  a = KvAddStrToArray(a, 0, f.path ? f.path : "");
  a = KvAddIntToArray(a, 1, 0);
  a = KvAddDataToArray(a, 2, bit(f.flags & kGeFileExists));
  a = KvAddIntToArray(a, 3, formatCode(ge));
  a = KvAddIntToArray(a, 4, f.groupAccess);
  a = KvAddIntToArray(a, 5, f.otherAccess);
  a = KvAddDataToArray(a, 6, bit(!(f.flags & kGeFileReadOnly)));
  a = KvAddIntToArray(a, 7, f.revision);
  a = KvAddDataToArray(a, 8, bit(f.modFlags & kGePasteIsImport));
  *result = a;
  return nullptr;
}

char* grDocStr(GE* ge, KelData, KelData* result) {
  *result = KvAddStrToArray(KvMakeArray(1), 0, ge->fileRec.path ? ge->fileRec.path : "");
  return nullptr;
}

char* grWriteTheFile(GE* ge, KelData, KelData*) {
  // The text edit is snapshotted before the document is written, here and in grWriteLocal.
  geSnapshotTextEdit(ge, 1);
  ge->fileRec.docClass = 11;
  ge->fileRec.modFlags |= kGeWriteToFile;
  if (const int code = GCthimble(ge, &ge->fileRec, 1, 0, 1); code != 0) return pathError(ge, code, ge->fileRec.path);
  return nullptr;
}

char* grWriteLocal(GE* ge, KelData args, KelData*) {
  const char* path = grTextArg(args, 0);
  if (!path) return pathError(ge, kNoPath, "");
  if (char* e = fitting(ge, path)) return e;
  const std::string target = path;
  if (const int code = AFTaskLockFile(target.c_str()); code != 0) return pathError(ge, code, target.c_str());
  geSnapshotTextEdit(ge, 1);
  // Writing through a record of its own leaves the document's path, access and modified state
  // untouched. The braces zero the remaining members, so pointers not set here are null when they
  // are freed.
  GeFileRec rec{};
  rec.groupAccess = rec.otherAccess = 2;
  rec.path = copyOf(ge, target.c_str());
  rec.docClass = 11;
  rec.modFlags = kGeWriteToFile;
  const int code = GCthimble(ge, &rec, 1, 0, 0);
  // The unlock and the frees come before the result is looked at, so a failed write releases them
  // as well.
  AFTaskUnlockFile(target.c_str());
  gfree(ge, rec.path);
  gfree(ge, rec.text);
  if (code != 0) return pathError(ge, code, target.c_str());
  return nullptr;
}

char* grNextPasteisImport(GE* ge, KelData, KelData*) {
  ge->fileRec.modFlags |= kGePasteIsImport;
  return nullptr;
}

char* grGetSetUp(GE* ge, KelData, KelData* result) {
  const GePrintInfo* p = grGetPrint(ge);
  KelData a = KvMakeArray(3);
  char text[64];
  // Measures are kept in thousandths and shown with three decimals: a paperHeight of 11000 gives
  // "11.000". Height comes before width, and without print information both read "0.000".
  std::snprintf(text, sizeof text, "%.3f", p ? p->paperHeight / 1000.0 : 0.0);
  a = KvAddStrToArray(a, 0, text);
  std::snprintf(text, sizeof text, "%.3f", p ? p->paperWidth / 1000.0 : 0.0);
  a = KvAddStrToArray(a, 1, text);
  a = KvAddDataToArray(a, 2, bit(p && (p->flags & 0x10)));
  *result = a;
  return nullptr;
}

char* grPutSetup(GE* ge, KelData args, KelData*) {
  GePrintInfo* p = grGetPrint(ge);
  if (!p) return nullptr;
  auto inches = [&](int i) {
    const char* t = grTextArg(args, i);
    // "8.5" becomes 8500, and digits past the third are cut, so "8.2659" gives 8265. A missing or
    // unreadable size becomes 0, unlike the flag below, which stays as it is when left out.
    const double v = t ? std::strtod(t, nullptr) : 0.0;
    // Sizes beyond what a measure holds are kept at its bounds.
    return int32_t(std::clamp(std::trunc(v * 1000), -2147483648.0, 2147483647.0));
  };
  p->paperHeight = inches(0);
  p->paperWidth = inches(1);
  if (given(args, 2)) p->flags = grIntArg(args, 2, 0) ? p->flags | 0x10u : p->flags & ~0x10u;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grPrint(GE* ge, KelData args, KelData*) {
  auto textOf = [&](int i) { return grTextArg(args, i) ? grTextArg(args, i) : ""; };
  const std::string target = textOf(0), printer = textOf(1), classAndType = textOf(3);
  for (const std::string* s : {&target, &printer, &classAndType})
    if (char* e = fitting(ge, s->c_str())) return e;
  char first[kPathBuffer] = {}, second[kPathBuffer] = {};
  // The device is named so that it lives until the function returns; an unnamed temporary would be
  // gone before GEPrintDoc runs.
  const GeLentDevice device;
  const int code = GEPrintDoc(ge, target.c_str(), grIntArg(args, 2, 0), printer.c_str(), classAndType.c_str(),
                              grIntArg(args, 4, 0), grIntArg(args, 5, 0), grIntArg(args, 6, 0), grIntArg(args, 7, 0),
                              grIntArg(args, 8, 0), uintptr_t(element(args, 9)), grIntArg(args, 10, 0), first, second);
  // Only the low 16 bits decide, so a code with nothing but higher bits set counts as success.
  if (int16_t(code) == 0) return nullptr;
  // Room for the two texts, the colon between them and the terminator.
  const size_t n = std::strlen(first) + std::strlen(second) + 2;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::snprintf(out, n, "%s:%s", first, second);
  return out;
}

// A document without a window answers -1 rather than the tool it has stored.
char* grGetToolInfo(GE* ge, KelData, KelData* result) {
  *result = KvAddIntToArray(KvMakeArray(1), 0, ge->shell ? ge->tool : -1);
  return nullptr;
}

char* grUdoInfo(GE* ge, KelData, KelData* result) {
  int flag = 0;
  char* name = udoInfo(ge, &flag);
  KelData a = KvMakeArray(2);
  // With no name, element 0 is left unset; the flag is reported either way.
  if (name) a = KvAddStrToArray(a, 0, name);
  a = KvAddIntToArray(a, 1, flag);
  gfree(ge, name);
  *result = a;
  return nullptr;
}

// Answers [0] whatever the graphic or the arguments.
char* grIsBg(GE*, KelData, KelData* result) {
  *result = KvAddIntToArray(KvMakeArray(1), 0, 0);
  return nullptr;
}

namespace {

// The task at the top of a task's chain of masters.
int topTask(int pid) {
  // The limit of 64 steps ends the walk if masters form a ring. Otherwise it stops at a task that
  // is unknown, has no master or is its own: with 7 under 4, 4 under 2 and 2 without a master, 7
  // gives 2.
  for (int guard = 0; guard < 64; guard++) {
    const KvTask* t = TaskInfo(pid);
    if (!t || t->master < 0 || t->master == pid) break;
    pid = t->master;
  }
  return pid;
}

// The session is noted at the top task, so tasks under the same top share one entry and a later
// session replaces the earlier. If the top has no slot, nothing is noted.
void noteSession(GE* ge, int pid) {
  if (KvTask* top = KvTaskSlot(topTask(ge->pid))) top->parasite = pid;
}

}  // namespace

char* grOpenSession(GE* ge, KelData args, KelData*) {
  noteSession(ge, RuvePidFromUID(grIntArg(args, 0, -1)));
  return nullptr;
}

char* grCloseSession(GE* ge, KelData, KelData*) {
  // -1 stands for no session, whichever one was noted before.
  noteSession(ge, -1);
  return nullptr;
}
