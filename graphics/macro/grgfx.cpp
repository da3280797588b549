// The graphic table and the graphic built-ins. A graphic freed here keeps its record,
// emptied and marked freed, until its task ends (grEmptyGraphic), so a stale pointer
// read after the free meets the freed bit rather than released memory.
#include "grgfx.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "chart.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gefile.h"
#include "geopen.h"
#include "gesel.h"
#include "geshell.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "wphost.h"

namespace {

constexpr int kFreed = 23618, kTooFew = 23620, kNoGraphic = 23623, kNotTask = 23621, kNoPath = 23622,
              kNoBuffer = 23627, kNoTemp = 23582, kNotGraphic = 23577, kMissing = 10254, kNoAccess = 10265,
              kWriteBase = 10252, kConvert = 10409, kGraphicsDocType = 201;

// The vector is allocated once and never deleted, so the table stays usable even while static
// objects are being destroyed at exit.
std::vector<GE*>& table() {
  static auto* t = new std::vector<GE*>;
  return *t;
}
// The last id handed out. GrCreateGFX advances it only once grMainInit has succeeded, so a failed
// creation uses up no id.
int gLastId = 0;

// Looks up the text by the code, but the abort itself carries 4135. It does not return, and
// callers rely on that: they use the graphic right after a check without an else.
[[noreturn]] void raise(int code) { KelStrAbort(4135, KvGetStr(code), nullptr); }

// The built-in's argument array: its size, 0 for null or a value that is no array.
int argCount(KelData args) { return KvIsArray(args) ? KvArraySize(args) : 0; }
// An index past the end gives KV_NULL, so an optional argument that was left out and one passed as
// null look the same to the built-ins.
KelData arg(KelData args, int i) { return argCount(args) > i ? KvArrayElement(args, i) : KV_NULL; }
bool given(KelData args, int i) { return !KvIsNullWord(arg(args, i)); }

// Turns a handle into a live graphic or raises. A null handle means the calling window's graphic,
// so a built-in that needs an explicit handle must test given() first.
GE* resolve(KelData handle) {
  GE* ge = nullptr;
  if (const int code = extractGraphicFromDataPtr(handle, &ge)) raise(code);
  return ge;
}

// A task argument is a unique id that is turned into a pid. Without one, the top-level task of the
// running task is taken.
int taskArg(KelData args, int i) {
  return given(args, i) ? RuvePidFromUID(KvIntFromDataPtr(arg(args, i))) : RuveTopPidFromPid(THIMpid());
}

bool valid(const GE* ge) { return ge && !ge->freed; }

// The copy belongs to the graphic's own storage and counts the terminator, so "abc" takes 4 bytes.
// The text must not be null; the result is null when gloc gives nothing.
char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

void setReadOnly(GE* ge, bool on) {
  ge->fileRec.flags = on ? uint8_t(ge->fileRec.flags | kGeFileReadOnly) : uint8_t(ge->fileRec.flags & ~kGeFileReadOnly);
}
bool readOnly(const GE* ge) { return ge->fileRec.flags & kGeFileReadOnly; }

// The graphic's file record restored from a kept copy: the copy's path and display
// name become the record's again, the texts the read left go.
void restoreRecord(GE* ge, GeFileRec& kept) {
  GeFileRec& f = ge->fileRec;
  // Pointers are compared, not texts: a text the kept record still shares must not be freed,
  // because the assignment below puts that same pointer back.
  if (f.path != kept.path) gfree(ge, f.path);
  if (f.displayName != kept.displayName) gfree(ge, f.displayName);
  if (f.text != kept.text) gfree(ge, f.text);
  // The whole record goes back, flags included, so a caller that wants a different read-only state
  // has to set it after this call.
  f = kept;
}

}  // namespace

int GrCreateGFX(int task, int mainGraphic) {
  GE* ge = grMainInit(task, task, mainGraphic, gLastId + 1);
  if (!ge) return 0;
  ++gLastId;
  table().push_back(ge);
  return ge->gfxId;
}

int GrRetrieveSlotIndex(int id) {
  int found = -1;
  for (size_t i = 0; i < table().size(); i++)
    if (table()[i] && table()[i]->gfxId == id) found = int(i);
  return found;
}

// The position is written even on failure, as -1. The graphic pointer stays untouched when no
// entry has the id, but is set for a freed graphic, so callers must go by the returned code.
int GrRetrieveGFX(int id, int* position, GE** ge) {
  const int found = GrRetrieveSlotIndex(id);
  *position = found;
  if (found < 0) return kNoGraphic;
  *ge = table()[size_t(found)];
  return valid(*ge) ? 0 : kFreed;
}

// The entry leaves the table before the graphic is emptied, so a lookup made meanwhile no longer
// finds it. Later entries move down by one, which makes positions fetched earlier stale. A
// position outside the table skips the removal but still empties the graphic.
int GrFreeGFX(GE* ge, int position) {
  std::vector<GE*>& t = table();
  if (position >= 0 && size_t(position) < t.size()) t.erase(t.begin() + position);
  t.shrink_to_fit();
  return grEmptyGraphic(ge);
}

int GrFreeGFXbyUID(int id) {
  int position = -1;
  GE* ge = nullptr;
  const int code = GrRetrieveGFX(id, &position, &ge);
  if (code == 0) GrFreeGFX(ge, position);
  return code;
}

// The record can still be passed on after GrFreeGFX because that call only empties it;
// grFreeGraphic then releases it, and no pointer to it may be used afterwards.
int GrDestroyGFXbyUID(int id) {
  int position = -1;
  GE* ge = nullptr;
  const int code = GrRetrieveGFX(id, &position, &ge);
  if (code == 0) {
    GrFreeGFX(ge, position);
    grFreeGraphic(ge);
  }
  return code;
}

// Task data of 0 means that the task has no graphic, which cannot clash with an id because ids
// start at 1.
GE* KvGetGFXfromPID(int task) {
  const intptr_t id = KvGetTaskData(task);
  return id ? KvGetGFXfromUID(int(id)) : nullptr;
}

GE* KvGetGFXfromUID(int id) {
  int position = -1;
  GE* ge = nullptr;
  return GrRetrieveGFX(id, &position, &ge) == 0 ? ge : nullptr;
}

extern "C" int KvGetPIDfromGFX(int id) {
  GE* ge = KvGetGFXfromUID(id);
  return ge ? ge->pid : 0;
}

// Each free shifts the table, so the scan starts again from the new end instead of trusting its
// old index. It finishes because a pass that frees removes an entry, and a pass that finds nothing
// ends the loop. KelbLoadGraphic also hands this function to the host.
extern "C" void KvFreeGFXbyPID(int task) {
  for (bool again = true; again;) {
    again = false;
    for (int i = int(table().size()) - 1; i >= 0; i--) {
      GE* ge = table()[size_t(i)];
      if (valid(ge) && ge->pid == task) {
        GrFreeGFX(ge, i);
        again = true;
        break;
      }
    }
  }
}

void KvFreeGFX(GE* ge) {
  if (!ge) return;
  for (size_t i = 0; i < table().size(); i++)
    if (table()[i] == ge && valid(ge)) {
      GrFreeGFX(ge, int(i));
      return;
    }
  // Reached for a graphic that is not in the table, or whose entry is already freed. The former is
  // emptied without a table change, the latter is left alone; the record must still exist for the
  // freed bit to be read.
  if (!ge->freed) grEmptyGraphic(ge);
}

void gfxDeviceInit(GE* ge) {
  ge->deviceRatio[0] = ge->deviceRatio[1] = 40;
  ge->deviceRatio[2] = ge->deviceRatio[3] = 3;
  ge->cellStepX = ge->cellStepY = 160;
  ge->pixelSizeX = ge->pixelSizeY = 14;
  // Five pixels of 14 make a handle of 70, the same figure as the pick aperture below.
  ge->handleSizeX = ge->handleSizeY = 5 * 14;
  ge->pickAperture = 70;
}

int GrNumGFX() { return int(table().size()); }

// Unlike GrRetrieveGFX this does not look at the freed bit; it only guards the range, giving null
// outside it.
GE* GrFetchGFX(int position) {
  return position >= 0 && size_t(position) < table().size() ? table()[size_t(position)] : nullptr;
}

void GfxDumpOne(GE* ge) {
  std::printf("%p  uid: %d  pid: %d  %s\n", static_cast<void*>(ge), ge->gfxId, ge->pid,
              ge->freed ? "***INVALID***" : "");
}

void GfxDumpInfo() {
  if (table().empty()) {
    std::printf("There are no GFX structures\n");
    return;
  }
  for (GE* ge : table()) GfxDumpOne(ge);
}

// A failed creation gives id 0, which no entry carries, so the lookup reports it as kNoGraphic and
// no separate test is needed. GrCreateSecondaryGFX relies on the same.
int GrCreateMainGFX(GE** ge) {
  int position = -1;
  return GrRetrieveGFX(GrCreateGFX(THIMpid(), 1), &position, ge);
}

int GrCreateSecondaryGFX(int task, GE** ge) {
  int position = -1;
  const int code = GrRetrieveGFX(GrCreateGFX(task, 0), &position, ge);
  if (code == 0) gfxDeviceInit(*ge);
  return code;
}

extern "C" KelData KvMakeGFXData(GE* ge) { return ge ? KvMakeIntData(ge->gfxId) : KV_NULL; }

int extractGraphicFromDataPtr(KelData handle, GE** ge) {
  int position = -1;
  if (!KvIsNullWord(handle)) return GrRetrieveGFX(KvIntFromDataPtr(handle), &position, ge);
  const intptr_t id = KvGetTaskData(RuveTopPidFromPid(THIMpid()));
  return id ? GrRetrieveGFX(int(id), &position, ge) : kNoGraphic;
}

extern "C" GE* KvGFXFromData(KelData handle) {
  GE* ge = nullptr;
  return extractGraphicFromDataPtr(handle, &ge) == 0 ? ge : nullptr;
}

GE* KvGFXFromArray(KelData array, int index) { return KvGFXFromData(KvArrayElement(array, index)); }

void KvAddGFXToArray(KelData array, int index, GE* ge) { KvAddDataToArray(array, index, KvMakeGFXData(ge)); }

// Only the graphic of the calling graphics window is protected. One attached by KelbLoadGraphic
// sits in the task data of a task that is not a graphics task, so it stays deletable.
int isDeletableGFX(GE* ge) {
  const int top = RuveTopPidFromPid(THIMpid());
  if (TaskInfo(top) && KvIsGraphicsTask(top) && KvGetGFXfromPID(top) == ge) return 0;
  return 1;
}

void gConvertDotsToUnits(GE* ge, int32_t x, int32_t y, double* ux, double* uy) {
  conv_i_p32(2, &x, &y);
  *ux = grDotsToUnits(ge, x);
  *uy = grDotsToUnits(ge, y);
}

// The results are zeroed first, so a caller that ignores the return value reads 0, 0 when the
// top-level task is no graphics task or has no live graphic.
extern "C" int grMouseDotsToUnits(int task, int32_t x, int32_t y, double* ux, double* uy) {
  *ux = *uy = 0.0;
  const int top = RuveTopPidFromPid(task);
  GE* ge = KvIsGraphicsTask(top) ? KvGetGFXfromPID(top) : nullptr;
  if (!ge) return 0;
  gConvertDotsToUnits(ge, x, y, ux, uy);
  return 1;
}

extern "C" KelData grPackageMouseData(int b1, int b2, int b3) {
  const int shift = RuveIsShifted(), control = RuveIsControled();
  // A plain press of the first button is reported as null. The same press with shift held gives an
  // array with -1 in elements 0, 1 and 6, and 0 in 2, 3, 7 and 8; elements 4 and 5 are not filled
  // here.
  if (b1 && !b2 && !b3 && !shift && !control) return KV_NULL;
  const auto flag = [](int on) { return on ? -1 : 0; };
  KelData a = KvMakeArray(9);
  const int values[] = {-1, flag(b1), flag(b2), flag(b3)};
  for (int i = 0; i < 4; i++) KvAddIntToArray(a, i, values[i]);
  KvAddIntToArray(a, 6, flag(shift));
  KvAddIntToArray(a, 7, flag(control));
  KvAddIntToArray(a, 8, 0);
  return a;
}

// The caller provides room for four integers in out. They stay untouched when the handle names no
// live graphic; otherwise the fourth result is also the returned value.
extern "C" KelData gConvertUnitsToDots(KelData handle, KelData numbers, int32_t* out) {
  GE* ge = KvGFXFromData(handle);
  if (!ge) return KV_NULL;
  for (int i = 0; i < 4; i++) out[i] = grUnitsToDots(ge, KvFloatFromArray(numbers, i));
  return KvMakeIntData(out[3]);
}

extern "C" int KelbCreateGraphic(KelData args) {
  // Cleared before anything can raise, so a failing built-in leaves null and not the result of an
  // earlier call. The other built-ins here begin the same way.
  KelRetData = KV_NULL;
  GE* ge = nullptr;
  if (const int code = GrCreateSecondaryGFX(taskArg(args, 0), &ge)) raise(code);
  reInitGe(ge);
  KelRetData = KvMakeGFXData(ge);
  return 0;
}

extern "C" int KelbDestroyGraphic(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 1) raise(kTooFew);
  // A null handle would resolve to the window's own graphic, so destroying requires an explicit
  // one.
  if (!given(args, 0)) KelStrAbort(4135, KvGetStr(4135), nullptr);
  GE* ge = resolve(arg(args, 0));
  if (!isDeletableGFX(ge)) raise(kNoGraphic);
  // The graphic is freed by id but its record is kept, so a pointer still held elsewhere meets the
  // freed bit. The handle itself is then no longer found in the table.
  if (const int code = GrFreeGFXbyUID(ge->gfxId)) raise(code);
  return 0;
}

extern "C" int KelbAssignGraphic(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raise(kTooFew);
  GE* ge = resolve(arg(args, 0));
  const int task = taskArg(args, 1);
  // Nothing happens, and nothing is raised, when the task could not be found or already owns the
  // graphic.
  if (task > 0 && grGetGraphicPid(ge) != task) assignGE(ge, task);
  return 0;
}

extern "C" int KelbLoadGraphic(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raise(kTooFew);
  if (!given(args, 0)) KelStrAbort(4135, KvGetStr(4135), nullptr);
  GE* ge = resolve(arg(args, 0));
  const int task = taskArg(args, 1);
  // The target must be a running task without a graphics window, since the task data of a graphics
  // task already names that window's graphic and would be overwritten.
  if (task <= 0 || !TaskInfo(task) || KvIsGraphicsTask(task)) raise(kNotTask);
  // The host stores the id and not a pointer, so each later use goes through the table and notices
  // a graphic freed in between.
  KvSetTaskData(task, ge->gfxId, KvFreeGFXbyPID, KvGetPIDfromGFX);
  return 0;
}

extern "C" int KelbGetGraphic(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 1) raise(kTooFew);
  KelRetData = KvMakeGFXData(KvGetGFXfromPID(taskArg(args, 0)));
  return 0;
}

// Checks access, sets the graphic's file record aside, points it at the file, then locks, reads,
// unlocks and restores the record. Access, rename and lock errors are raised here with their own
// number; a failed read is returned for the caller to raise.
int grReadGEorPXFile(GE* ge, const char* path, int explicitFlag, int readOnlyFlag, int option,
                     const char* displayName, int nonNative, int nonNativeValue, int pixelImage) {
  AFAccessInfo access{};
  AFGetAccessInfo(path, &access);
  // Asked for writing, a file this process may only read comes back read-only.
  const int mode = readOnlyFlag || (access.exists && access.readOnly) ? 1 : 0;
  int code = 0;
  if (!access.exists) code = kMissing;
  else if (mode != (readOnlyFlag ? 1 : 0) && explicitFlag) code = kNoAccess;
  // At first this copy shares its pointers with the record. Own copies of the texts are made only
  // once the file has passed the access checks.
  GeFileRec kept = ge->fileRec;
  if (code == 0) {
    // The graphic keeps its own record: the read works on a copy naming the file.
    kept.path = ge->fileRec.path ? copyText(ge, ge->fileRec.path) : nullptr;
    kept.displayName = ge->fileRec.displayName ? copyText(ge, ge->fileRec.displayName) : nullptr;
    // Without a kept text, restoreRecord releases whatever text the read leaves in the record.
    kept.text = nullptr;
    kept.textLen = 0;
    clearGE(ge);
    code = grRenameGraphic(ge, path, 0, 1);
  }
  if (code == 0) {
    ge->docKind = pixelImage ? 1 : 0;
    ge->fileRec.docClass = pixelImage ? 4 : 0;
    setReadOnly(ge, mode);
    ge->fileRec.flags |= kGeFileExists;
    ge->fileRec.modFlags &= uint8_t(~kGeLockHeld);
    int ro = mode;
    code = grLockFile(ge, path, explicitFlag ? 0 : 1, &ro);
    if (code == 0) {
      // The file is unlocked before the result is looked at, and the record is restored either
      // way, so a failed read leaves neither the lock nor the file's name behind.
      const int read = grReadFile(ge, 0, option);
      grUnlockFile(ge, path, ro);
      restoreRecord(ge, kept);
      if (read == 0) {
        // Set again because restoreRecord has just brought back the flags from before the read.
        setReadOnly(ge, mode);
        if (displayName && *displayName) {
          gfree(ge, ge->fileRec.displayName);
          ge->fileRec.displayName = copyText(ge, displayName);
          ge->fileRec.modFlags |= kGeKnownByName;
        }
        ge->fileRec.optE = nonNative ? nonNativeValue : ge->fileRec.optE;
      }
      return read;
    }
    restoreRecord(ge, kept);
  } else if (kept.path != ge->fileRec.path) {
    // Differing pointers show that copies were made, so the rename was what failed. After a
    // missing file or refused access the kept record still shares the pointers and there is
    // nothing to put back.
    restoreRecord(ge, kept);
  }
  KelStrAbort(code, KvGetStr(code), path);
}

namespace {

// The document takes back the name it had before a read through a temporary file;
// a document that had none has none again.
void restoreName(GE* ge, const std::string& name, bool wasReadOnly) {
  if (!name.empty()) {
    grRenameGraphic(ge, name.c_str(), 0, wasReadOnly);
    return;
  }
  gfree(ge, ge->fileRec.path);
  ge->fileRec.path = nullptr;
  setReadOnly(ge, wasReadOnly);
}

// Raises a code with the number itself in place of 4135.
[[noreturn]] void raiseAs(int code) { KelStrAbort(code, KvGetStr(code), nullptr); }

// A temporary file of the host's (unique, the owner's only) holding the bytes; its
// path, or empty after a failure (the code set).
std::string writeTemp(const char* pattern, const char* bytes, size_t length, int* code) {
  char path[1100];
  if (!KvHostTempFile(pattern, path)) {
    *code = kNoTemp;
    return {};
  }
  FILE* f = std::fopen(path, "w+");
  if (!f) {
    // KvHostTempFile has already succeeded for this path, so a failed open must not leave its file
    // behind.
    unlink(path);
    *code = kNoTemp;
    return {};
  }
  const bool written = std::fwrite(bytes, 1, length, f) == length;
  // Saved before fclose can change it. The code is errno added to kWriteBase, so EIO, which is 5
  // on Linux, gives 10257.
  const int err = errno;
  // The close comes first in the condition so that it also runs after a short write; buffered
  // bytes may fail to reach the file only at this point.
  if (std::fclose(f) != 0 || !written) {
    unlink(path);
    *code = kWriteBase + (err ? err : EIO);
    return {};
  }
  *code = 0;
  return path;
}

// Removes a temporary file when the scope ends, on every path.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

extern "C" int KelbReadRasterInfo(KelData args, KelData fromData) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raise(kTooFew);
  const bool data = KvIntFromDataPtr(fromData) != 0;
  if (!data) {
    if (!KvIsString(arg(args, 1))) raise(kNoPath);
    GE* ge = resolve(arg(args, 0));
    const bool explicitFlag = given(args, 2);
    // Without a third argument the file is opened read-only, and explicitFlag tells the reader
    // that this was not the macro's own choice.
    const int ro = explicitFlag ? KvIntFromDataPtr(arg(args, 2)) != 0 : 1;
    const std::string path = KvStrPtrFromDataPtr(arg(args, 1));
    if (const int code = grReadGEorPXFile(ge, path.c_str(), explicitFlag, ro, 0, nullptr, 0, 0, 1)) raise(code);
    return 0;
  }
  if (!KvIsString(arg(args, 1))) raise(kNoBuffer);
  GE* ge = resolve(arg(args, 0));
  const std::string bytes = KvStrPtrFromDataPtr(arg(args, 1));
  const bool ro = given(args, 2) ? KvIntFromDataPtr(arg(args, 2)) != 0 : true;
  int code = 0;
  TempFile temp{writeTemp("rd%%%%%%%.im", bytes.data(), bytes.size(), &code)};
  if (code) raise(code);
  // Copied into a string because the rename to the temporary file replaces the path in the record;
  // restoreName needs the old one afterwards.
  const std::string oldName = ge->fileRec.path ? ge->fileRec.path : "";
  const bool oldReadOnly = readOnly(ge);
  clearGE(ge);
  if ((code = grRenameGraphic(ge, temp.path.c_str(), 0, 1)) != 0) {
    setReadOnly(ge, oldReadOnly);
    raise(code);
  }
  ge->docKind = 1;
  ge->fileRec.docClass = 4;
  // The requested read-only state holds only during the read. The old one returns below before the
  // code is examined, so a failed read restores it too.
  setReadOnly(ge, ro);
  code = grReadFile(ge, 0, 0);
  setReadOnly(ge, oldReadOnly);
  restoreName(ge, oldName, oldReadOnly);
  if (code) raise(code);
  return 0;
}

extern "C" int KelbReadGraphicFile(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raiseAs(kTooFew);
  GE* ge = nullptr;
  // The handle is looked up directly because resolve() would raise with 4135, while argument
  // errors of this built-in carry their own number.
  if (const int code = extractGraphicFromDataPtr(arg(args, 0), &ge)) raiseAs(code);
  if (!KvIsString(arg(args, 1))) raiseAs(kNoPath);
  const bool explicitFlag = given(args, 2);
  const int ro = explicitFlag ? KvIntFromDataPtr(arg(args, 2)) != 0 : 1;
  const int option = given(args, 3) ? KvIntFromDataPtr(arg(args, 3)) != 0 : 0;
  const std::string display = KvIsString(arg(args, 4)) ? KvStrPtrFromDataPtr(arg(args, 4)) : "";
  const std::string path = KvStrPtrFromDataPtr(arg(args, 1));
  const int code = grReadGEorPXFile(ge, path.c_str(), explicitFlag, ro, option, display.empty() ? nullptr : display.c_str(),
                                    given(args, 5), KvIntFromDataPtr(arg(args, 5)), 0);
  if (code) raise(code);
  return 0;
}

extern "C" int KelbReadGraphicBuffer(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raise(kTooFew);
  if (!KvIsString(arg(args, 1))) raise(kNoBuffer);
  GE* ge = resolve(arg(args, 0));
  const std::string text = KvStrPtrFromDataPtr(arg(args, 1));
  const bool oldReadOnly = readOnly(ge);
  clearGE(ge);
  const bool ro = given(args, 2) ? KvIntFromDataPtr(arg(args, 2)) != 0 : true;
  const int option = given(args, 3) ? KvIntFromDataPtr(arg(args, 3)) != 0 : 0;
  if (text.empty() || text[0] != '*') raise(kNotGraphic);
  AFileInfo info{};
  // With no line break, find gives npos and the whole text is taken as the header.
  const std::string header = text.substr(0, text.find('\n'));
  const int parsed = AFileInfoFromHeader(header.c_str(), &info);
  int code = 0;
  if (parsed == 0) {
    if (info.docType != kGraphicsDocType) raise(1);
    GeFileRec rec{};
    // The record only borrows the string's bytes for the length of grReadBuffer; the string keeps
    // ownership, so this text must not be freed through the graphic.
    rec.text = const_cast<char*>(text.c_str());
    rec.textLen = int(text.size());
    setReadOnly(ge, ro);
    code = grReadBuffer(ge, &rec, option);
    setReadOnly(ge, oldReadOnly);
  } else if (parsed == kConvert) {
    // The conversion works from file to file, so the text is written out first. Both temporary
    // files are removed when this block ends, after the read has finished with them.
    TempFile temp{writeTemp(nullptr, text.data(), text.size(), &code)};
    if (code) KelStrAbort(4135, "", nullptr);
    char converted[1100] = "";
    if (!geFilterDocToCurRev(ge, temp.path.c_str(), converted)) raise(kConvert);
    TempFile convertedFile{converted};
    const std::string oldName = ge->fileRec.path ? ge->fileRec.path : "";
    if ((code = grRenameGraphic(ge, converted, 0, 1)) != 0) {
      setReadOnly(ge, oldReadOnly);
      raise(code);
    }
    ge->fileRec.docClass = 0;
    setReadOnly(ge, ro);
    code = grReadFile(ge, 0, option);
    setReadOnly(ge, oldReadOnly);
    restoreName(ge, oldName, oldReadOnly);
  } else {
    raise(kNotGraphic);
  }
  if (code) raise(code);
  // Reached only after a successful read: the dropper and device attributes follow the current
  // attributes, and the path attributes are marked stale.
  ge->dropperAttr = ge->curAttr;
  ge->devAttr = ge->curAttr;
  ge->viewFlags |= kGePathAttrStale;
  gRedrawCharts(ge);
  return 0;
}

extern "C" int KelbWriteGraphicBuffer(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 1) raise(kTooFew);
  GE* ge = resolve(arg(args, 0));
  const bool oldReadOnly = readOnly(ge);
  // The save runs with the read-only flag off. The flag returns before the code is checked, so a
  // failed save does not leave the graphic writable.
  setReadOnly(ge, false);
  const int code = noExitSave(ge, 0);
  setReadOnly(ge, oldReadOnly);
  if (code) raise(code);
  GeFileRec& f = ge->fileRec;
  KelRetData = KvMakeStrData(f.textLen, f.text ? f.text : "");
  // The text is released only after the macro value has been made from it, and the record is
  // cleared so that the pointer is not freed twice.
  gfree(ge, f.text);
  f.text = nullptr;
  f.textLen = 0;
  return 0;
}

extern "C" int KelbWriteGraphicFile(KelData args) {
  KelRetData = KV_NULL;
  if (argCount(args) < 2) raise(kTooFew);
  if (!KvIsString(arg(args, 1))) raise(kNoPath);
  GE* ge = resolve(arg(args, 0));
  const std::string path = KvStrPtrFromDataPtr(arg(args, 1));
  GeFileRec kept = ge->fileRec;
  kept.path = ge->fileRec.path ? copyText(ge, ge->fileRec.path) : nullptr;
  kept.displayName = ge->fileRec.displayName ? copyText(ge, ge->fileRec.displayName) : nullptr;
  int code = grRenameGraphic(ge, path.c_str(), 0, 0);
  if (code == 0) {
    int ro = 0;
    code = grLockFile(ge, path.c_str(), 0, &ro);
    if (code == 0) {
      // The second argument selects the target: 1 here saves to the renamed file, while 0 in
      // KelbWriteGraphicBuffer leaves the text in the record.
      code = noExitSave(ge, 1);
      grUnlockFile(ge, path.c_str(), ro);
    }
  }
  // The document takes its own name back; what the save set stays.
  GeFileRec& f = ge->fileRec;
  gfree(ge, f.path);
  gfree(ge, f.displayName);
  f.path = kept.path;
  f.displayName = kept.displayName;
  if (code) raise(code);
  return 0;
}
