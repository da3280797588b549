// WpInstance handlers and inset services.
#include "wpkelbds.h"

#include <cstring>
#include <string>

#include "dsembed.h"
#include "fmmain.h"
#include "fmpage.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "kvmodules.h"
#include "kvsched.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpcreate.h"
#include "wpmain.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wpnames.h"
#include "wputils.h"
#include "wpcompile.h"
#include "wpvars.h"
#include "xlt.h"
#include "wpwrite.h"

namespace {

// A null text gives an empty message and keeps null away from XLT. Being noreturn, it lets the
// handlers use their checked values without an else branch.
[[noreturn]] void fail(const char* text) { KelStrAbort(4135, text ? XLT(text) : "", nullptr); }

// Checks that args is an array longer than i before reading the id, and aborts on a failed
// look-up. Handlers that call this first can therefore use KvArraySize(args) without testing again
// that it is an array.
WPX* instanceArg(KelData args, int i) {
  WPX* wp = nullptr;
  if (!KvIsArray(args) || KvArraySize(args) <= i) fail("Bad uid");
  if (WpRetrieveWPX(KvIntFromArray(args, i), nullptr, &wp)) fail("Bad uid");
  return wp;
}

// The task an optional task id names, else the calling task's top task; -1 when an
// id names no running task.
int taskArg(KelData args, int i) {
  // A missing element and an explicit null mean the same: use the caller's top task.
  if (KvIsArray(args) && KvArraySize(args) > i && KvArrayElement(args, i) != KV_NULL)
    return RuvePidFromUID(KvIntFromArray(args, i));
  return RuveTopPidFromPid(THIMpid());
}

// Keeps the application state and the session variable in step. The variable is deleted first, so
// an empty name leaves none behind.
void setTrueName(WPX* wp, const std::string& name) {
  WpAppState& a = WpAppOf(wp);
  a.trueName = name;
  WpDeleteSessionVar(wp, "TrueName$");
  if (!name.empty()) {
    KelData t = KvMakeStrData(-1, name.c_str());
    WpSetSessionVar(wp, "TrueName$", t);
    KvFreeData(t);
  }
}

}  // namespace

int KelbCreateWpInstance(KelData args) {
  const int task = taskArg(args, 0);
  if (task < 0 || !TaskInfo(task)) fail("Bad task");
  WPX* wp = nullptr;
  if (WpCreateSecondaryWPX(task, &wp)) fail(nullptr);
  WpAppState& a = WpAppOf(wp);
  // KelbWriteWpInstanceFile looks at this flag later and refuses to save what was read from a file
  // that is not text, because nobody is there to be asked.
  a.batch = true;
  // Gives the new instance a minimal document before its id is handed out, so a macro can use it
  // without reading anything first.
  WpMinimumDoc(wp, &a.readInfo);
  KelRetData = KvMakeWPXData(wp);
  return 0;
}

int KelbDestroyWpInstance(KelData args) {
  WPX* wp = instanceArg(args, 0);
  // A task's own instance stays: it ends with its task.
  if (isDeletableWPX(wp)) {
    int slot = WpRetrieveSlotIndex(wp->uid);
    WpFreeWPX(wp, slot);
  }
  // The result is null whether or not the instance was freed, so a macro cannot tell from it that
  // a task's own instance was kept.
  KelRetData = KV_NULL;
  return 0;
}

int KelbAssignWpInstance(KelData args) {
  // Called for its check alone: a bad id raises the error, and a good one changes nothing.
  instanceArg(args, 0);
  KelRetData = KV_NULL;
  return 0;
}

int KelbLoadWpInstance(KelData args) {
  WPX* wp = instanceArg(args, 0);
  const int task = taskArg(args, 1);
  // A task for which KvIsWPTask holds is refused, so the instance data of such a task is not
  // replaced from here.
  if (task < 0 || !TaskInfo(task) || KvIsWPTask(task)) fail("Bad task");
  // The host keeps the instance as an untyped pointer; the two callbacks restore its type, one to
  // free it and one to tell its process id. KelbGetWpInstance reads the same slot back.
  KvSetTaskWPXData(task, wp, [](void* d) { KvFreeWPX(static_cast<WPX*>(d)); },
                   [](void* d) { return WpGetWPInstancePid(static_cast<WPX*>(d)); });
  KelRetData = KV_NULL;
  return 0;
}

int KelbGetWpInstance(KelData args) {
  const int task = taskArg(args, 0);
  auto* wp = task < 0 ? nullptr : static_cast<WPX*>(KvGetTaskWPXData(task));
  // An id that names no running task gives null here, where KelbLoadWpInstance raises an error.
  // The magic number and the destruction flag are tested so that no id is made for an instance on
  // its way out.
  KelRetData = wp && wp->magic == WPX_MAGIC && !wp->beingDestroyed ? KvMakeWPXData(wp) : KV_NULL;
  return 0;
}

int KelbReadWpInstanceBuffer(KelData args) {
  WPX* wp = instanceArg(args, 0);
  KelData buffer = KvArraySize(args) > 1 ? KvArrayElement(args, 1) : KV_NULL;
  std::string text;
  if (KvIsString(buffer)) {
    text = KvStrPtrFromDataPtr(buffer);
  } else if (KvIsBinary(buffer)) {
    text.assign(reinterpret_cast<const char*>(KvBinaryBytesPtr(buffer)), size_t(KvBinarySize(buffer)));
  } else {
    fail("Bad buffer");
  }
  WpAppState& a = WpAppOf(wp);
  a.readFromFile = false;
  // The path is replaced before the read, so the old one is kept to be put back if the read fails.
  const std::string oldPath = a.path;
  a.path = "buffer";
  a.docSource = 2;
  const int status = WpReadMainDoc(wp, text.c_str(), nullptr, true);
  if (status == 0) {
    a.readOnly = true;
  } else {
    a.path = oldPath;
    a.docSource = 0;
  }
  WpDocNameVars(wp);
  // A failed read is reported as a non-zero number in the result and not as a macro error, unlike
  // in KelbReadWpInstanceFile; the macro has to look at it.
  KelRetData = KvMakeIntData(status);
  return 0;
}

int KelbReadWpInstanceFile(KelData args) {
  WPX* wp = instanceArg(args, 0);
  if (KvArraySize(args) < 2 || !KvIsString(KvArrayElement(args, 1))) fail("Bad file");
  const std::string path = KvStrPtrFromArray(args, 1);
  // Tested before any field of the instance changes, so a file that cannot be read leaves its path
  // and true name as they were.
  if (int status = WpCanReadFile(path.c_str())) KelStrAbort(status, "", path.c_str());
  WpAppState& a = WpAppOf(wp);
  a.path = path;
  a.docSource = 0;
  a.readFromFile = true;
  setTrueName(wp, "");
  const int status = WpReadMainDoc(wp, nullptr, nullptr, true);
  if (status == 0) {
    // The optional third argument is stored only when it differs from the path: reading "/tmp/a"
    // with the name "/docs/b" sets the true name to "/docs/b", while passing "/tmp/a" twice leaves
    // it empty.
    if (KvArraySize(args) > 2 && KvIsString(KvArrayElement(args, 2)) && path != KvStrPtrFromArray(args, 2))
      setTrueName(wp, KvStrPtrFromArray(args, 2));
    WpDocNameVars(wp);
    KelRetData = KV_NULL;
    return 0;
  }
  // A failed read leaves an empty document under a temporary name, which is not
  // kept on disk.
  const std::string message = a.pendingMessage;
  // Starts out empty, so if KvTempFile writes no name the path becomes empty and nothing is
  // deleted.
  char temp[1100] = "";
  KvTempFile(nullptr, temp);
  a.path = temp;
  a.readFromFile = false;
  if (*temp) KvDeleteTempfile(temp);
  KelStrAbort(status, message.c_str(), path.c_str());
}

int KelbWriteWpInstanceBuffer(KelData args) {
  WPX* wp = instanceArg(args, 0);
  WpSavePrep(wp);
  std::string text;
  const int status = WpWriteDocBuffer(wp, &WpAppOf(wp).readInfo.file, 0, true, &text);
  if (status) KelStrAbort(4135, KvGetStr(status), nullptr);
  // An empty result counts as a failure even when the status is 0.
  if (text.empty()) fail("Could not write buffer");
  KelRetData = KvMakeStrData(int(text.size()), text.c_str());
  return 0;
}

int KelbWriteWpInstanceFile(KelData args) {
  WPX* wp = instanceArg(args, 0);
  if (KvArraySize(args) < 2 || !KvIsString(KvArrayElement(args, 1))) fail("Bad file");
  WpAppState& a = WpAppOf(wp);
  // A batch task has no user to ask whether the text a file that is not text gave
  // is what they meant to save: it refuses, as its conversions do.
  if (a.batch && !a.readInfo.file.notTextFile.empty())
    KelStrAbort(4135, XLT(kWpNotDocumentNorText), a.readInfo.file.notTextFile.c_str());
  // Both paths are set before the write and are not put back if it fails, so the instance goes by
  // the new name either way.
  a.path = KvStrPtrFromArray(args, 1);
  a.readInfo.file.filePath = a.path;
  WpSavePrep(wp);
  std::string message;
  const int status = WpWriteDoc(wp, &a.readInfo.file, 0, true, false, &message);
  // Has to come before the status test: KelStrAbort does not return, and a failed write would
  // otherwise leave the file locked.
  WpUnlockFile(wp, &a.readInfo);
  if (status) KelStrAbort(4135, message.empty() ? KvGetStr(status) : message.c_str(), a.path.c_str());
  KelRetData = KV_NULL;
  return 0;
}

// ---- inset services -------------------------------------------------------------------

namespace {
// Lays out the five elements the measuring and drawing functions rely on: kind, instance, view,
// extra and a null. The three values are copied, so the caller still owns what it passed in.
KelData packageInset(int kind, KelData instance, KelData view, KelData extra) {
  KelData o = KvAddIntToArray(KvMakeArray(5), 0, kind);
  o = KvAddDataToArray(o, 1, KvCopyData(instance));
  o = KvAddDataToArray(o, 2, KvCopyData(view));
  o = KvAddDataToArray(o, 3, KvCopyData(extra));
  return KvAddDataToArray(o, 4, KV_NULL);
}
}  // namespace

// The two packagers differ only in the kind stored in element 0, 1 here and 14 for the other.
KelData wpPackageInsetObject(KelData instance, KelData view, KelData extra) { return packageInset(1, instance, view, extra); }
KelData htmlPackageInsetObject(KelData instance, KelData view, KelData extra) {
  return packageInset(14, instance, view, extra);
}

int wpMeasureInsetObjectCoords(KelData object, KelData* units, KelData* coords) {
  *units = *coords = KV_NULL;
  WPX* wp = KvIsArray(object) ? KvWPXFromArray(object, 1) : nullptr;
  if (!wp) KelStrAbort(4135, "", nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  // A document that was never shown has its pages but not their lines yet: the
  // measure reads the lines, so they are laid out first.
  FmFormatDoc(wp);
  // The page count is read after FmFormatDoc has run, so the loop covers the pages that call
  // leaves.
  for (int p = 0; p < wp->numPages; ++p) FmFormatPageRects(wp, &wp->pages[p]);
  // A zero answer means the object has no measurable source; the function then returns 1 with both
  // outputs still null.
  if (!DsCalcWpInstanceSourceFromObj(wp, object, &x, &y, &w, &h)) return 1;
  *units = WpMakeUnitsStruct();
  KelData c = KvMakeArray(4);
  // The order is fixed for the callers: wpMeasureInsetObject picks elements 2 and 3 as width and
  // height.
  const int v[4] = {x, y, w, h};
  for (int i = 0; i < 4; ++i) c = KvAddIntToArray(c, i, v[i]);
  *coords = c;
  return 0;
}

// Measures through the function above and keeps only the extent: coordinates of 10, 20, 300, 200
// give a size of 300, 200. The coordinates are freed here, while the units go to the caller.
int wpMeasureInsetObject(KelData object, KelData* units, KelData* size) {
  KelData coords = KV_NULL;
  const int status = wpMeasureInsetObjectCoords(object, units, &coords);
  *size = KV_NULL;
  if (status == 0) {
    *size = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, KvIntFromArray(coords, 2)), 1, KvIntFromArray(coords, 3));
  }
  KvFreeData(coords);
  return status;
}

int KvfMeasureWpInsetObjectCoords(KelData args) {
  // Cleared first, so an abort further down leaves a null result and not that of an earlier
  // handler.
  KelRetData = KV_NULL;
  KelData units = KV_NULL, coords = KV_NULL;
  const KelData object = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  if (wpMeasureInsetObjectCoords(object, &units, &coords)) KelStrAbort(4135, "", nullptr);
  // Units and coordinates are placed in the result without a copy and are not freed here; the
  // macro gets the units first, then the array of four numbers.
  KelRetData = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, coords);
  return 0;
}
