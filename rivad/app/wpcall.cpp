// The macro entries and the frame of the built-ins. A call by task switches the
// host's context into the addressed task for the built-in and back; an error raised
// inside comes back here as a KelMacroError. One raised by Dedir code (through
// WpKelAbort) is raised again in the calling task; any other (a value accessor given
// the wrong kind) ends the call through the task's exit with its number and texts.
#include "wpcall.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dsmain.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvmodules.h"
#include "kvpoke.h"
#include "kvsched.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "wpcolor.h"
#include "wpcreate.h"
#include "wpexecute.h"
#include "wpbltn.h"
#include "wpkel2.h"
#include "wpkelclip.h"
#include "wpkelcur.h"
#include "wpkeldoc.h"
#include "wpkeledit.h"
#include "wpkelfld.h"
#include "wpkelloc.h"
#include "wpkelfmt.h"
#include "wpkelpage.h"
#include "wpkelsrch.h"
#include "wpkelform.h"
#include "wpkelobj.h"
#include "wpkelprt.h"
#include "wpkeltab.h"
#include "wpkelview.h"
#include "wpkeleqn.h"
#include "wplegal.h"
#include "wplink.h"
#include "wputils.h"
#include "kvtaskmem.h"
#include "wpmain.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpread.h"
#include "kvregistry.h"
#include "wpcursor.h"
#include "wpundo.h"
#include "wpvars.h"
#include "xlt.h"

namespace {
// Dialog pokes of the instances reach the host's listeners wherever macros can run.
[[maybe_unused]] const bool gPokesInstalled =
    (WpPokeDialogsHook = TmPokeDialogsWithData, WpHavePokeListenersHook = TmHavePokeListeners, true);
// A form's macros get the area's bead index and name.
int callFormMacro(const char* macro, int bead, const char* name, KelData* result) {
  // The two argument values are built here and freed here whatever the call's status. `r` starts
  // at 0, so the caller gets a defined result word even if the macro stores none.
  KelData b = KvMakeIntData(bead), n = KvMakeStrData(-1, name);
  uintptr_t r = 0;
  const int status = KelCallByName(macro, &r, 2, b, n);
  KvFreeData(b);
  KvFreeData(n);
  *result = r;
  return status;
}
[[maybe_unused]] const bool gFormMacrosInstalled = (WpFormMacroCallHook = callFormMacro, true);
WpMemBlock gMemBlock;
}  // namespace

// Refills one static block for the calling task on each call. The returned pointer therefore stays
// valid, but its contents change with the next call.
const WpMemBlock* WpMemBlockInfo() {
  gMemBlock = {static_cast<WPX*>(KvGetTaskWPXData(THIMpid())), sizeof(WPX), 1};
  return &gMemBlock;
}

// ---- locations and ranges ---------------------------------------------------------------

KelData WpKelLocationArray(WPX*, WpLoc location) {
  // Each write hands back the array to go on with, so the return value is carried forward and not
  // dropped. Bead 7 with offset 3 gives [7, 3].
  KelData a = KvMakeArray(2);
  a = KvWriteArray(a, 0, KvMakeIntData(location.bead));
  return KvWriteArray(a, 1, KvMakeIntData(location.offset));
}

// Nests two location arrays: a range from bead 7, offset 3 to bead 9, offset 0 becomes [[7, 3],
// [9, 0]]. WpRangeFromKel reads the same shape back.
KelData WpKelRangeArray(WPX* wp, WpRange range) {
  KelData a = KvMakeArray(2);
  a = KvWriteArray(a, 0, WpKelLocationArray(wp, range.start));
  return KvWriteArray(a, 1, WpKelLocationArray(wp, range.end));
}

void WpLocationFromKel(WPX*, KelData value, WpLoc* location) {
  location->bead = KvIntFromArray(value, 0);
  location->offset = KvIntFromArray(value, 1);
}

void WpRangeFromKel(WPX* wp, KelData value, WpRange* range) {
  WpLocationFromKel(wp, KvArrayElement(value, 0), &range->start);
  WpLocationFromKel(wp, KvArrayElement(value, 1), &range->end);
}

// ---- the read-only state -------------------------------------------------------------------

namespace {

// Reads the variable afresh on each call, and the value must go back through WpFreeDocVar, so the
// flag is taken out before that.
bool backgroundSave(WPX* wp) {
  KelData v = WpGetDocVar(wp, "BackgroundSave$");
  const bool on = KvBoolFromDataPtr(v);
  WpFreeDocVar(wp, v);
  return on;
}

// Keeps the flags, the file record, the document variable and a remote client in step. State 1
// sets only `readOnly`, state 2 also sets `readOnlyByRequest`, and state 0 clears both. Writing
// one of these alone would make WpReadOnlyState disagree with what macros see.
void storeReadOnly(WPX* wp, int state) {
  WpAppState& a = WpAppOf(wp);
  a.readOnly = state != 0;
  a.readInfo.readOnly = a.readOnly;
  a.readOnlyByRequest = state == 2;
  KelData v = KvMakeIntData(state);
  WpSetDocVar(wp, "ReadOnly@", v);
  KvFreeData(v);
  if (wp->remoteClient) KvJavaNotifier(wp, 644, KvMakeIntData(state));
}

// A document the links service localized into a new path takes that path, writable.
void takePath(WPX* wp, const char* path) {
  // An instance without application state has no path or flags to update, and WpAppOf must not be
  // asked for them.
  if (!wp->app) return;
  WpAppState& a = WpAppOf(wp);
  a.path = path;
  a.readInfo.file.filePath = path;
  storeReadOnly(wp, 0);
}
const bool gTakesPath = (WpDocTakesPathHook = takePath, true);

}  // namespace

// The reverse of storeReadOnly: `readOnly` is tested first, so the by-request flag counts only for
// a document that is read-only at all.
int WpReadOnlyState(WPX* wp) {
  const WpAppState& a = WpAppOf(wp);
  return !a.readOnly ? 0 : a.readOnlyByRequest ? 2 : 1;
}

// Moves between the states by taking or releasing the file lock. The flags change only after the
// lock step has succeeded, so a failed lock on the way from 2 to 0 leaves the document in state 2.
int WpFixReadOnly(WPX* wp, int wanted) {
  WpAppState& a = WpAppOf(wp);
  const int state = WpReadOnlyState(wp);
  // With background saving on, an editable document ignores `wanted`: the lock is tried, a failure
  // turns the state to 1, and the answer is 0 either way. This stands before the equality test so
  // that a request for 0 also tries the lock.
  if (backgroundSave(wp) && state == 0) {
    if (WpLockFile(wp, &a.readInfo, a.path.c_str()) != 0) storeReadOnly(wp, 1);
    return 0;
  }
  if (wanted == state) return 0;
  // State 1 is final here: a request for 0 or 2 gets 1 back and nothing is touched.
  if (state == 1) return 1;
  // Leaving the editable state gives up the lock, and returning to it needs the lock again. Going
  // from 2 to 1 needs neither and only stores the new state.
  if (state == 0) {
    WpUnlockFile(wp, &a.readInfo);
  } else if (wanted == 0) {
    if (int lock = WpLockFile(wp, &a.readInfo, a.path.c_str())) return lock;
  }
  storeReadOnly(wp, wanted);
  return 0;
}

// ---- renaming --------------------------------------------------------------------------------

namespace {
// Keeps the part before the last slash, without the slash: "/docs/a/x" gives "/docs/a", and a bare
// "x" gives an empty string.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void WpRenameDocFixRelativeLinks(WPX* wp, const char* oldPath, const char* newPath) {
  // A rename within one directory leaves relative names pointing at the same files, so no field is
  // visited. A null path compares as an empty one.
  if (directoryOf(oldPath ? oldPath : "") == directoryOf(newPath ? newPath : "")) return;
  for (int i = 2; i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass != ED_FIELD_START) continue;
    auto* field = static_cast<EdFieldStartBead*>(wp->beads[i]);
    if (field->fieldType != 6) continue;
    int isUrl = 0, code = 0;
    char* name = WpEvalLinkFileFieldName(wp, field, &isUrl, &code);
    // Only a relative file name depends on the document's directory: "pics/a" is marked, while
    // "/pics/a" and a URL are left alone.
    if (name && !isUrl && name[0] != '/') {
      // The field flag says which field is stale and the document flag says that there is one.
      // Nothing is evaluated here.
      field->fieldFlags |= ED_FLD_OUTDATED;
      wp->fieldsNeedEval = true;
    }
    // The evaluated name is owned by this loop and is freed for each field, marked or not.
    if (name) TaskFree(wp->task, name);
  }
}

// The lock comes first because it is the only step that can refuse the rename. The backup file,
// links, path and variables are touched after it, so an early return leaves them as they were.
int WpRenameDoc(WPX* wp, const char* path, int mode) {
  WpAppState& a = WpAppOf(wp);
  const std::string target = path ? path : "";
  if (target != a.path) {
    const bool background = backgroundSave(wp);
    struct stat st {};
    // Existence is read once, before any locking, and decides both whether to lock and which state
    // to store below.
    const bool exists = stat(target.c_str(), &st) == 0;
    // No lock is taken on the new path with background saving, in mode 1 or for a file that does
    // not exist yet. The old lock is just released.
    if (background || mode == 1 || !exists) {
      WpUnlockFile(wp, &a.readInfo);
    } else if (int lock = WpLockFile(wp, &a.readInfo, target.c_str())) {
      return lock;
    }
    // The backup and the relative links are worked out from the old path, so both steps must run
    // before `a.path` is overwritten.
    if (!a.path.empty()) KvRmBackupFile(a.path.c_str());
    WpRenameDocFixRelativeLinks(wp, a.path.c_str(), target.c_str());
    a.path = target;
    a.readInfo.file.filePath = target;
    if (!background && !a.trueName.empty()) {
      a.trueName.clear();
      WpDeleteSessionVar(wp, "TrueName$");
    }
    // A path with no file behind it makes the document editable in any mode. With an existing file
    // a nonzero mode gives state 1, and mode 0 keeps the state the document had.
    if (!exists) storeReadOnly(wp, 0);
    else if (mode != 0) storeReadOnly(wp, 1);
    WpDocNameVars(wp);
  } else if (!a.readFromFile && mode == 0) {
    storeReadOnly(wp, 0);
  }
  // Sent even when no branch above stored a state, for instance after a plain rename onto an
  // existing file, so a remote client still hears the current one.
  if (wp->remoteClient) KvJavaNotifier(wp, 644, KvMakeIntData(WpReadOnlyState(wp)));
  WpFixTitle(wp, &a.readInfo);
  return 0;
}

// ---- edit resources --------------------------------------------------------------------------

namespace {
// A local static is built at its first use, so the set is ready even for a call made during static
// initialization.
std::set<std::string>& heldResources() {
  static std::set<std::string> held;
  return held;
}
// Uid 42 gives "WpEditResource42$". The longest 32-bit number needs 11 characters, so 40 bytes are
// enough.
std::string resourceName(int32_t uid) {
  char name[40];
  std::snprintf(name, sizeof name, "WpEditResource%d$", int(uid));
  return name;
}
}  // namespace

// A set does not count: holding a uid twice is the same as once, a single release frees it, and
// releasing one that is not held does nothing.
void WpHoldEditResource(int32_t uid, bool hold) {
  if (hold) heldResources().insert(resourceName(uid));
  else heldResources().erase(resourceName(uid));
}

bool WpIsEditResourceLocked(int32_t uid) { return heldResources().count(resourceName(uid)) != 0; }

// ---- the frame ---------------------------------------------------------------------------------

namespace {

// Codes that do nothing, and those the second switch serves or leaves unassigned.
bool doesNothing(int code) {
  static const int kNothing[] = {2001, 2292, 2293, 2296, 2297, 2422, 2423};
  return std::find(std::begin(kNothing), std::end(kNothing), code) != std::end(kNothing) ||
         (code >= 2299 && code <= 2306);
}

// Codes outside 2001 to 2522 also answer true, so WpKelDoIt2 and not the handler search deals with
// them.
bool secondSwitch(int code) {
  static const int kSingles[] = {2043, 2044, 2060, 2119, 2133, 2141, 2161, 2162, 2167, 2205, 2224, 2238,
                                 2239, 2280, 2286, 2319, 2320, 2328, 2330, 2356, 2381, 2387, 2388, 2409,
                                 2421, 2463, 2464};
  // Both ends belong to the range: {2073, 2075} covers 2073, 2074 and 2075.
  static const int kRanges[][2] = {{2073, 2075}, {2082, 2092}, {2098, 2102}, {2107, 2111}, {2220, 2222},
                                   {2311, 2313}, {2358, 2368}, {2459, 2461}, {2499, 2509}, {2512, 2520}};
  if (code < 2001 || code > 2522) return true;
  if (std::find(std::begin(kSingles), std::end(kSingles), code) != std::end(kSingles)) return true;
  for (const auto& r : kRanges)
    if (code >= r[0] && code <= r[1]) return true;
  return false;
}

// Asks each family in turn, and the first to return a handler gets the code. Null after the last
// one makes dispatch report the code as not implemented.
WpKelHandler handlerOf(int code) {
  if (WpKelHandler h = WpKelDocHandler(code)) return h;
  if (WpKelHandler h = WpKelEditHandler(code)) return h;
  if (WpKelHandler h = WpKelLocHandler(code)) return h;
  if (WpKelHandler h = WpKelFmtHandler(code)) return h;
  if (WpKelHandler h = WpKelPageHandler(code)) return h;
  if (WpKelHandler h = WpKelFormHandler(code)) return h;
  if (WpKelHandler h = WpKelCursorHandler(code)) return h;
  if (WpKelHandler h = WpKelTableHandler(code)) return h;
  if (WpKelHandler h = WpKelFieldHandler(code)) return h;
  if (WpKelHandler h = WpKelClipHandler(code)) return h;
  if (WpKelHandler h = WpKelViewHandler(code)) return h;
  if (WpKelHandler h = WpKelEqnHandler(code)) return h;
  if (WpKelHandler h = WpKelDiagHandler(code)) return h;
  if (WpKelHandler h = WpKelObjectHandler(code)) return h;
  if (WpKelHandler h = WpKelPrintHandler(code)) return h;
  if (WpKelHandler h = WpKelSearchHandler(code)) return h;
  return nullptr;
}

// With the document check on, a built-in that closed an undo step is followed by one
// check of the document's structure.
void checkDocument(WPX* wp, int code) {
  WpAppState& a = WpAppOf(wp);
  // Runs only with bit 2 of the debug flags set and no undo step open. The step count is compared
  // in its low 16 bits, so 65537 is kept as 1. An unchanged count means no step has closed since
  // the last check.
  if (!(a.debugFlags & 2) || wp->undoDepth != 0 || uint16_t(wp->undoCount) == a.lastDocCheckStep) return;
  // Noted before the check, so a damaged document is reported once for the step and not again
  // after every later built-in.
  a.lastDocCheckStep = uint16_t(wp->undoCount);
  int count = 0;
  char** lines = nullptr;
  WpCheckDocumentLegality(wp, 1, true, 0, nullptr, &count, &lines);
  if (count <= 0) {
    WpFreeLegalityLines(wp, lines);
    return;
  }
  // The first line is copied because the list is freed before the message is built.
  std::string first = lines && lines[0] ? lines[0] : "";
  WpFreeLegalityLines(wp, lines);
  while (!first.empty() && first.back() == '\n') first.pop_back();
  char message[2200], title[200];
  std::snprintf(message, sizeof message, "%s\n%s %s", XLT("Operation may have caused document corruption, as follows:"),
                XLT2("Bead in WP document structure", "Bead"), first.c_str());
  std::snprintf(title, sizeof title, "%s %d", XLT2("Debugging code in WP", "Command code"), code);
  // Does not return. The error leaves through WpKelDoIt's handler as if the built-in itself had
  // failed.
  WpKelAbort(4135, title, message);
}

// The order matters: codes of the second switch go first, then those that do nothing, and only the
// rest are looked up by name and handler.
KelData dispatch(WPX* wp, int code, const KelData* a) {
  if (secondSwitch(code)) return WpKelDoIt2(wp, code, a[0], a[1], a[2], a[3], a[4]);
  if (doesNothing(code)) return KV_NULL;
  // A code that changes the document refuses a view-only one before it reads an argument.
  const WpKelName* name = WpKelNameOf(code);
  if (name && name->guarded && wp->viewOnly) WpKelAbort(19480, name->name, nullptr);
  if (WpKelHandler h = handlerOf(code)) return h(wp, code, a);
  WpKelAbort(4135, name ? name->name : nullptr, XLT("Not yet implemented"));
}

}  // namespace

KelData WpKelDoIt(WPX* wp, int code, KelData a1, KelData a2, KelData a3, KelData a4, KelData a5) {
  // Error texts left by an earlier call must not be taken for this one's.
  WpClearError(wp);
  // The heap check around the built-in; the status query is asked too often for it.
  const bool checkHeap = (WpAppOf(wp).debugFlags & 1) && code != 2384;
  if (checkHeap) RuveMemCheck();
  const KelData args[5] = {a1, a2, a3, a4, a5};
  // Steps that were already open at entry belong to the caller. With depth 1 at entry and 3 at the
  // failure, two steps are closed and the caller's stays open.
  const int32_t depth = wp->undoDepth;
  KelData result = KV_NULL;
  try {
    result = dispatch(wp, code, args);
    if (checkHeap) RuveMemCheck();
    // Inside the try block, so that an error raised by the check gets the same undo clean-up as
    // one from the built-in.
    checkDocument(wp, code);
  } catch (...) {
    // An undo step the failing built-in opened would swallow the edits after it.
    while (wp->undoDepth > depth) WpUndoEnd(wp, "");
    // The same exception goes on, since callTask tells its two kinds apart by type.
    throw;
  }
  WpUpdateTypingAttrs(wp, 0);
  if (wp->display) wp->display->cursorUpdatePending = true;
  return result;
}

// ---- the entries ------------------------------------------------------------------------------

namespace {

bool isDedirKind(int32_t kind) { return kind == 105 || kind == 117 || kind == 185 || kind == 208 || kind == 211; }

[[noreturn]] void deadTask() { KelStrAbort(4124, XLT("Macro communicating with dead task"), ""); }

// A pid can be taken over by a new task, so the uid has to match as well.
bool inUse(int pid, int32_t uid) {
  const KvTask* t = TaskInfo(pid);
  return t && t->uid == uid;
}

// Validates the task, waits for its edit resource, switches into its context, runs the built-in
// and brings the result or the error back. The instance is fetched only after the wait, because
// the task may end meanwhile.
KelData callTask(int32_t uid, int code, const KelData* args) {
  const int caller = THIMpid();
  const int target = RuvePidFromUID(uid);
  const KvTask* t = TaskInfo(target);
  if (target < 0 || !t) deadTask();
  if (!isDedirKind(t->appKind)) KelAbort(4124);
  if (WpIsEditResourceLocked(uid)) {
    TaskRecycle();
    // Other tasks run during TaskRecycle, which lets the holder finish. There is no time limit on
    // the wait.
    while (WpIsEditResourceLocked(uid)) {
      KvSleepSeconds(1);
      TaskRecycle();
    }
    // The earlier checks no longer count after a wait: the task may have ended and its pid may
    // belong to another.
    if (!inUse(target, uid)) deadTask();
  }
  auto* wp = static_cast<WPX*>(KvGetTaskWPXData(target));
  if (!wp || wp->magic != WPX_MAGIC || wp->beingDestroyed) deadTask();
  const int inTask = KvInTask();
  if (target != inTask) ACImOk();
  // Calls can nest, so the previous value is kept and put back by `leave`, not reset to 0.
  const int32_t savedFor = KvTaskWorkingFor(target);
  KvSetTaskWorkingFor(target, target == inTask ? 0 : inTask);
  VfyContext(target);
  KvAllowReschedule(target);
  auto leave = [&] {
    VfyContext(caller);
    KvSetTaskWorkingFor(target, savedFor);
  };
  // Cleared first, so that a nonzero value in the handler below can only come from this call.
  WPrethrowKelError = 0;
  KelData result = KV_NULL;
  int number = 0;
  std::string message, detail;
  bool fromDedir = false;
  // The handlers only note the number and texts. The error is raised again after them, once it is
  // settled which task it belongs to.
  try {
    result = WpKelDoIt(wp, code, args[0], args[1], args[2], args[3], args[4]);
  } catch (const KelMacroError& e) {
    number = e.code;
    message = e.text;
    detail = e.path;
    fromDedir = WPrethrowKelError != 0;
  } catch (const KvException& e) {
    number = e.code;
    message = e.message;
    detail = e.source;
  }
  if (number) {
    WPrethrowKelError = 0;
    // The switch back comes before the raise, so the error surfaces in the calling task. The other
    // path stays in the addressed task's context and exits with [message, detail].
    if (fromDedir) {
      leave();
      KelStrAbort(number, message.c_str(), detail.c_str());
    }
    KelData texts = KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, message.c_str()), 1, detail.c_str());
    KvExitWithData(number, texts);
  }
  // The result belongs to the addressed task. It is copied for the caller and then freed with its
  // owner's pid, both before the context is switched back.
  KelData copy = result == KV_NULL ? KV_NULL : KvTaskCopyKelData(caller, result);
  if (result != KV_NULL) KvTaskFreeKelData(target, result);
  leave();
  return copy;
}

}  // namespace

int KelbWpCall(KelData args) {
  const int32_t uid = KvIntFromArray(args, 0);
  const int code = KvIntFromArray(args, 1);
  KelData a[5];
  // Elements 2 to 6 of the call become a1 to a5.
  for (int i = 0; i < 5; ++i) a[i] = KvArrayElement(args, 2 + i);
  // Cleared before the call, so a raised error leaves null behind and not the result of an earlier
  // built-in.
  KelRetData = KV_NULL;
  KelRetData = callTask(uid, code, a);
  return 0;
}

int KelbWpxCall(KelData args) {
  const int code = KvIntFromArray(args, 0);
  const KelData instance = KvArrayElement(args, 1);
  const KelData list = KvArrayElement(args, 2);
  KelData a[5] = {KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL};
  // Missing arguments stay null and those past the fifth are ignored: a list of 7 gives n = 5. A
  // value that is no array counts as no arguments.
  const int n = KvIsArray(list) ? std::min(5, KvArraySize(list)) : 0;
  for (int i = 0; i < n; ++i) a[i] = KvArrayElement(list, i);
  KelRetData = KV_NULL;
  WPX* wp = nullptr;
  if (!KvIsNullWord(instance)) {
    // An instance that is no longer listed has no document to run on.
    if (extractWPXFromDataPtr(instance, &wp) != 0) deadTask();
    // Runs straight in the current context: no task switch, no wait for the edit resource and no
    // copying of the result.
    KelRetData = WpKelDoIt(wp, code, a[0], a[1], a[2], a[3], a[4]);
    return 0;
  }
  // A null instance resolves to the calling task's document. Its task's uid then leads through
  // callTask, with the wait and the error handling there.
  if (extractWPXFromDataPtr(KV_NULL, &wp) != 0) deadTask();
  const KvTask* t = TaskInfo(wp->pid);
  if (!t) deadTask();
  KelRetData = callTask(t->uid, code, a);
  return 0;
}

// ---- names --------------------------------------------------------------------------------------

const WpKelName* WpKelNameOf(int code) {
  // A binary search, so the table from WpKelNames must stay sorted by ascending code.
  int n = 0;
  const WpKelName* names = WpKelNames(&n);
  const WpKelName* r =
      std::lower_bound(names, names + n, code, [](const WpKelName& e, int c) { return e.code < c; });
  // For a code that is not in the table the search stops at the next higher one or at the end,
  // hence both tests.
  return r != names + n && r->code == code ? r : nullptr;
}

namespace {

// A registered name calls its code on the calling task's document with the call's
// arguments.
int callByName(uintptr_t args, const void* context) {
  // The context pointer carries the code itself, as NameTable packed it, and is never followed.
  const int code = int(reinterpret_cast<intptr_t>(context));
  // Element 1, the instance, is not written: the call relies on its reading as null, which selects
  // the calling task's document.
  KelData call = KvMakeArray(3);
  call = KvWriteArray(call, 0, KvMakeIntData(code));
  // The arguments go in as copies because `call` is freed here while `args` remains the caller's.
  // At most five are passed on.
  KelData list = KvMakeArray(0);
  for (int i = 0; KvIsArray(args) && i < KvArraySize(args) && i < 5; ++i)
    list = KvAddDataToArray(list, i, KvCopyData(KvArrayElement(args, i)));
  call = KvWriteArray(call, 2, list);
  // Freed by a destructor because a failing built-in leaves KelbWpxCall by an exception.
  struct Free {
    KelData v;
    ~Free() { KvFreeData(v); }
  } freeing{call};
  return KelbWpxCall(call);
}

// Both lists are filled together, so an index means the same name in each. When a name occurs
// twice, the first entry in the table wins and the later code is not registered under it.
struct NameTable {
  std::vector<KelPackageMacro> natives;
  std::vector<const char*> names;
  NameTable() {
    int n = 0;
    const WpKelName* all = WpKelNames(&n);
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i)
      if (seen.insert(all[i].name).second) {
        natives.push_back({all[i].name, callByName, reinterpret_cast<const void*>(intptr_t(all[i].code))});
        names.push_back(all[i].name);
      }
  }
};
// Built once and not changed afterwards, so the pointers given out by WpKelNameNatives and
// WpKelNameList stay valid while the program runs.
const NameTable& nameTable() {
  static const NameTable t;
  return t;
}

}  // namespace

const KelPackageMacro* WpKelNameNatives(int* count) {
  *count = int(nameTable().natives.size());
  return nameTable().natives.data();
}

const char* const* WpKelNameList(int* count) {
  *count = int(nameTable().names.size());
  return nameTable().names.data();
}
