// Creation and look-up of the module's instances, the start-up sequence of a task
// (lock, read, lay out, start-up macros), the one-shot jobs of a batch task and the
// end of a task.
#include "wpcreate.h"
#include "wpstatus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsembed.h"
#include "errcodes.h"
#include "dsmain.h"
#include "dsprint.h"
#include "fmmain.h"
#include "kvfileinfo.h"
#include "fmwork.h"
#include "fontlayer.h"
#include "kvfsnotice.h"
#include "kvgrsvc.h"
#include "kvhandles.h"
#include "kvhostmain.h"
#include "kvmessagebox.h"
#include "kvregistry.h"
#include "kvsafefile.h"
#include "kvsched.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpasclyt.h"
#include "wpclip.h"
#include "wplink.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wputils.h"
#include "wpcompile.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpsavevars.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpnames.h"
#include "wputils.h"
#include "wpcompile.h"
#include "wpvars.h"
#include "xlt.h"

// ---- the table -------------------------------------------------------------------------

int WpRetrieveSlotIndex(int32_t uid) {
  for (int i = 0; i < WpNumWPX(); ++i)
    if (WpFetchWPX(i)->uid == uid) return i;
  return -1;
}

int WpRetrieveWPX(int32_t uid, int* slot, WPX** wp) {
  const int i = WpRetrieveSlotIndex(uid);
  if (i < 0) return -1;
  WPX* found = WpFetchWPX(i);
  if (slot) *slot = i;
  if (wp) *wp = found;
  return !found || found->beingDestroyed ? -1 : 0;
}

void WpFreeWPX(WPX* wp, int) { WpFreeGlobalStruct(wp); }
void wpFreeWPXObj(WPX* wp) { WpFreeGlobalStruct(wp); }

int WpFreeWPXbyUID(int32_t uid) {
  int slot;
  WPX* wp;
  if (int status = WpRetrieveWPX(uid, &slot, &wp)) return status;
  WpFreeWPX(wp, slot);
  return 0;
}

void KvFreeWPXbyPID(int pid) {
  for (int i = WpNumWPX() - 1; i >= 0; --i) {
    WPX* wp = WpFetchWPX(i);
    if (wp && !wp->beingDestroyed && wp->pid == pid) WpFreeWPX(wp, i);
  }
}

void KvFreeWPX(WPX* wp) {
  if (!wp || wp->beingDestroyed) return;
  // The task-end releases run once, also when the host ends the task.
  WpReleaseTaskResources(wp);
  WpFreeGlobalStruct(wp);
}

int WpGetWPInstancePid(WPX* wp) { return wp ? wp->pid : -1; }

bool KvIsWPTask(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t && t->appKind == KV_APP_WP;
}

int isDeletableWPX(WPX* wp) {
  const int top = RuveTopPidFromPid(THIMpid());
  return KvIsWPTask(top) && KvGetTaskWPXData(top) == wp ? 0 : 1;
}

int extractWPXFromDataPtr(KelData data, WPX** wp) {
  *wp = nullptr;
  WPX* found = nullptr;
  if (data != KV_NULL) {
    if (WpRetrieveWPX(KvIntFromDataPtr(data), nullptr, &found)) return -1;
  } else {
    found = static_cast<WPX*>(KvGetTaskWPXData(THIMpid()));
    if (!found || found->magic != WPX_MAGIC) found = static_cast<WPX*>(KvGetTaskWPXData(RuveTopPidFromPid(THIMpid())));
  }
  if (!found || found->beingDestroyed || found->magic != WPX_MAGIC) return -1;
  *wp = found;
  return 0;
}

KelData KvMakeWPXData(WPX* wp) { return wp && wp->uid > 0 ? KvMakeIntData(wp->uid) : KV_NULL; }

WPX* KvWPXFromArray(KelData array, int i) { return KvWPXFromData(KvIsArray(array) ? KvArrayElement(array, i) : KV_NULL); }

KelData KvAddWPXToArray(KelData array, int i, WPX* wp) {
  KelData v = KvMakeWPXData(wp);
  return v == KV_NULL ? KvAddDataToArray(array, i, KV_NULL) : KvAddIntToArray(array, i, KvIntFromDataPtr(v));
}

// ---- creation --------------------------------------------------------------------------

namespace {
using InitFn = WPX* (*)(int, int, WpStartInfo*);
int32_t create(InitFn init, int task, int isTask, WpStartInfo* info) {
  // Every instance a task owns goes with the task.
  static bool hooked = false;
  if (!hooked) {
    KvAddTaskEndHook([](int pid) { KvFreeWPXbyPID(pid); });
    hooked = true;
  }
  return WpAddWPX(init(task, isTask, info));
}
int createMain(InitFn init, WPX** wp, WpStartInfo* info) {
  const int32_t uid = create(init, THIMpid(), 1, info);
  return WpRetrieveWPX(uid, nullptr, wp) ? 4135 : 0;
}
}  // namespace

int32_t WPCreateWPX(int task, int isTask, WpStartInfo* info) { return create(WPinit, task, isTask, info); }
int32_t MECreateWPX(int task, int isTask, WpStartInfo* info) { return create(MEinit, task, isTask, info); }
int32_t EQCreateWPX(int task, int isTask, WpStartInfo* info) { return create(EQinit, task, isTask, info); }
int32_t HTMLCreateWPX(int task, int isTask, WpStartInfo* info) { return create(HTMLinit, task, isTask, info); }
int WPCreateMainWPX(WPX** wp, WpStartInfo* info) { return createMain(WPinit, wp, info); }
int MECreateMainWPX(WPX** wp, WpStartInfo* info) { return createMain(MEinit, wp, info); }
int EQCreateMainWPX(WPX** wp, WpStartInfo* info) { return createMain(EQinit, wp, info); }
int HTMLCreateMainWPX(WPX** wp, WpStartInfo* info) { return createMain(HTMLinit, wp, info); }

int WpCreateSecondaryWPX(int task, WPX** wp) {
  const int32_t uid = WPCreateWPX(task, 0, nullptr);
  return WpRetrieveWPX(uid, nullptr, wp) ? 4135 : 0;
}

// ---- start-up --------------------------------------------------------------------------

namespace {

int profNum(int code) { return WpProfileNumber(code); }

void setIntVar(WPX* wp, const char* name, int value, bool session) {
  KelData v = KvMakeIntData(value);
  if (session)
    WpSetSessionVar(wp, name, v);
  else
    WpSetDocVar(wp, name, v);
  KvFreeData(v);
}

std::string docStringVar(WPX* wp, const char* name) {
  KelData v = WpGetDocVar(wp, name);
  std::string s = KvIsString(v) ? KvStrPtrFromDataPtr(v) : "";
  WpFreeDocVar(wp, v);
  return s;
}

// The notices to the other tasks that the document was opened (18) or closed (6).
void issueDocPokes(WPX* wp, const WpStartInfo* info, int code) {
  WpAppState& a = WpAppOf(wp);
  if (a.readOnly || a.readInfo.readOnly) return;
  if (info && info->readOnly) return;
  if (!wp->taskInstance && (code == 18 || code == 6)) return;
  if (a.path.empty()) return;
  FSPokeAll(a.path.c_str(), code);
  if (a.htmlEditor && !a.trueName.empty() && a.trueName != a.path) FSPokeAll(a.trueName.c_str(), code);
}

// Ends the task during start-up with the releases of the task end.
// The task ends before it runs: the print request the command line made goes with it.
[[noreturn]] void startupFails(WPX* wp, WpStartInfo* info, int status) {
  if (info->printRequest) WpCleanAndFreePrintInfo(wp, info->printRequest);
  info->printRequest = nullptr;
  WpExit(wp, status);
}

// What taking a lock that another open file holds gives (EWOULDBLOCK).
constexpr int kLockHeldElsewhere = 10263;

}  // namespace

void WpSetAccessForNewDoc(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  const mode_t mask = umask(0);
  umask(mask);
  a.groupAccess = !(mask & 020) ? 2 : !(mask & 040) ? 1 : 0;
  a.otherAccess = !(mask & 002) ? 2 : !(mask & 004) ? 1 : 0;
  a.accessSettable = 1;
}

void WpSetAccessFromFile(WPX* wp, const char* path) {
  WpAppState& a = WpAppOf(wp);
  std::string dir = path;
  dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/') + 1);
  struct stat st;
  if (access(dir.c_str(), W_OK) == 0 && access(path, W_OK) == 0 && stat(path, &st) == 0) {
    a.groupAccess = (st.st_mode & 020) ? 2 : (st.st_mode & 040) ? 1 : 0;
    a.otherAccess = (st.st_mode & 002) ? 2 : (st.st_mode & 004) ? 1 : 0;
    a.accessSettable = 1;
  } else {
    a.accessSettable = 0;
    a.groupAccess = a.otherAccess = 1;
  }
}

void WpDocNameVars(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  std::string name = docStringVar(wp, "PathNameReal$");
  if (name.empty()) {
    if (a.docSource == 1) name = "(From Clipboard)";
    else if (a.docSource == 2) name = "(From Data Buffer)";
    else if (a.docSource == 0) name = a.path;
    else return;
  }
  KelData v = KvMakeStrData(-1, name.c_str());
  WpSetDocVar(wp, "PathName$", v);
  KvFreeData(v);
  if (a.docSource == 0) {
    const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    KelData b = KvMakeStrData(-1, base.c_str());
    WpSetDocVar(wp, "DocName$", b);
    KvFreeData(b);
  }
}

// The view options each kind of task takes from the user's numbered preferences when
// it starts (the rulers are read when the frame is made; page boundaries by the
// preferences' re-reading). Help windows keep the display's own.
static void applyViewPreferences(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  DsDisplay* d = DsState(wp);
  auto on = [](int entry) { return profNum(entry) != 0; };
  auto fieldCodes = [&](bool shown) { d->fieldCodes = wp->showFieldMethods = shown; };
  switch (a.taskMode) {
    case WP_MODE_WP:
      if (a.helpMode) return;
      d->pilcrows = on(7348);
      d->breaks = on(7346);
      fieldCodes(on(7347));
      d->showAllBoundaries = on(7341);
      d->cellBoundaries = on(7342);
      d->hdrFtrBoundaries = on(7344);
      break;
    case WP_MODE_EQ:
      d->pilcrows = on(7348);
      d->breaks = on(7346);
      fieldCodes(false);
      d->showAllBoundaries = on(7341);
      d->cellBoundaries = d->frameBoundaries = false;
      d->hdrFtrBoundaries = on(7344);
      break;
    case WP_MODE_ME:
      a.macroEditor = wp->macroEditor = true;
      d->showAllBoundaries = on(7354);
      break;
    case WP_MODE_HTML:
      d->pilcrows = on(7348);
      d->breaks = on(7346);
      fieldCodes(false);
      d->showAllBoundaries = false;
      d->cellBoundaries = on(7342);
      d->frameBoundaries = d->hdrFtrBoundaries = false;
      break;
    default: break;
  }
}

int16_t WpReadMainDoc(WPX* wp, const char* buffer, WpStartInfo* info, bool readOnly) {
  WpAppState& a = WpAppOf(wp);
  a.readState = 2;
  WpExitClipboard(wp);
  WpClearActionItems(wp);
  WpDeleteAllNamedMarks(wp);
  if (wp->taskInstance) WpNeedNewStylesOnRuler(wp);
  const bool undoWasOn = wp->undoRecording;
  wp->undoRecording = false;
  a.docReady = false;
  if (wp->taskInstance && !buffer && a.readFromFile) WpDisplayTempStatusMsg(wp, XLT("Reading..."));
  a.readInfo.file.filePath = a.path;
  a.readInfo.errorText.clear();
  int status = 0;
  if (!buffer && a.readFromFile && KvRecognizeDocType(a.path.c_str()) == KV_DOC_MSWORD97) {
    // A Word file is no Dedir document: it is refused with the way to convert it,
    // not with what the Dedir reader makes of its first bytes.
    status = 10411;
    const size_t dot = a.path.rfind('.'), slash = a.path.rfind('/');
    const std::string converted =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? a.path.substr(0, dot) : a.path) + ".kw";
    a.readInfo.errorText = "This is a Word document, not a Dedir one. Convert it with the Word filter first: "
                           "kvhost filter libkvmsw.so " + a.path + " " + converted;
  } else {
    status = buffer ? WpReadDocBuffer(wp, &a.readInfo, buffer) : WpReadDoc(wp, &a.readInfo, readOnly);
  }
  WpClearTempStatusMsg(wp);
  a.readOnly = a.readInfo.readOnly;
  wp->viewOnly = a.readInfo.viewOnly;
  WpRereadPrefs(wp, 0);
  if (status == 0 && a.batch) {
    // "PathNameReal$" names the path the document stands for: only the names change,
    // the file that was read is never written through it.
    const std::string real = docStringVar(wp, "PathNameReal$");
    if (!real.empty()) {
      a.path = real;
      a.readInfo.file.filePath = real;
      a.readFromFile = false;
    }
  }
  WpDeleteSessionVar(wp, "TrueName$");
  if (!a.trueName.empty()) {
    KelData t = KvMakeStrData(-1, a.trueName.c_str());
    WpSetSessionVar(wp, "TrueName$", t);
    KvFreeData(t);
  }
  issueDocPokes(wp, info, 18);
  WpClearCaches(wp);
  if (a.readFromFile)
    WpSetAccessFromFile(wp, a.path.c_str());
  else
    WpSetAccessForNewDoc(wp);
  if (status == 0) {
    const char* noVerify = UPbyName("wpNoVerifyDocStruct$");
    if (!noVerify || !std::atoi(noVerify)) WpVerifyDocumentStructure(wp, true);
    wp->selAnchor = {wp->selStart, wp->selEnd};
    WpLegalizeCursor(wp);
    KelData form = WpGetDocVar(wp, "DocIsForm@");
    wp->formMode = KvBoolFromDataPtr(form) && !a.htmlEditor;
    WpFreeDocVar(wp, form);
    KelData emulate = WpGetDocVar(wp, "Emulate21@");
    wp->emulate21 = KvBoolFromDataPtr(emulate);
    WpFreeDocVar(wp, emulate);
    WpSetHyphenation(wp);
    if (info && !info->sizeGiven) {
      KelData type = WpGetDocVar(wp, "DocWindowAttrType@");
      if (type == KV_NULL) type = WpGetDocVar(wp, "DocWindowAttrType$");
      KelData size = WpGetDocVar(wp, "DocWindowSize$");
      if (KvIntFromDataPtr(type) && KvIsArray(size) && KvArraySize(size) >= 2) {
        info->width = KvIntFromArray(size, 0);
        info->height = KvIntFromArray(size, 1);
      }
      WpFreeDocVar(wp, type);
      WpFreeDocVar(wp, size);
    }
    // The display is made by the display layer when the task shows a window; a batch
    // task is laid out without one.
    FmInit(wp);
    // A main document heads its own list of enclosing documents.
    if (!wp->childObject && !a.path.empty()) DsResetInstanceParents(wp, a.path.c_str());
    WpCompileAllFields(wp);
    a.linksUpdatedAtLoad = false;
    WpSetUnaryCursor(wp, WpNextVisibleBead(wp, wp->flowStart), 0, true);
    WpUpdateTypingAttrs(wp, 0);
    WpUndoClear(wp);
  }
  wp->undoRecording = undoWasOn;
  wp->modified = false;
  a.docReady = true;
  // The debugging checks around the built-ins; the heap check needs guarded blocks.
  auto key = [](const char* name, bool* present) {
    const char* t = UPbyName(name);
    if (present) *present = t != nullptr;
    return t ? std::atoi(t) : 0;
  };
  if (key("wpDebugCheckMemory", nullptr)) {
    a.debugFlags |= 1;
    KvSetTaskMemGuards(true);
  }
  if (key("wpDebugCheckDoc", nullptr)) a.debugFlags |= 2;
  bool present = false;
  const int lineCache = key("wpDebugReadFromLineCache", &present);
  if (present) readfromlinecache = lineCache != 0;
  // A fault the read mended (an equation template given the parts it lacked) is
  // said to the user, as the conversion programs say it; the document opens mended.
  if (!status && !a.readInfo.errorText.empty()) SuperMessage((a.path + ": " + a.readInfo.errorText).c_str());
  if (status) {
    a.pendingMessage = a.readInfo.errorText;
    a.pendingArg = a.path;
    // What a failed read left is no document: the instance gets the smallest one, laid
    // out, so that nothing reaches the half-read beads or a layout of earlier ones.
    WpMinimumDoc(wp, &a.readInfo);
    FmInit(wp);
  }
  a.readState = 3;
  return int16_t(status);
}

int16_t WpReadMainDocNoINIT(WPX* wp, const char* buffer, bool readOnly) { return WpReadMainDoc(wp, buffer, nullptr, readOnly); }

void WpInitAll(WPX* wp, WpStartInfo* info) {
  WpAppState& a = WpAppOf(wp);
  // The text fonts' metrics come from the suite's directory ($KVHOME); without them
  // no line could be measured and every export would be wrong, so the task ends.
  static int fonts = 0;
  if (!fonts) {
    int flag = 0;
    fonts = kvtInitFonts(&flag) == 1 ? 1 : -1;
  }
  if (fonts != 1) {
    a.pendingMessage = XLT("The font metrics of the suite cannot be read (is KVHOME set?)");
    startupFails(wp, info, 4135);
  }
  int status = WpCanReadFile(a.path.c_str());
  if (status == WP_FILE_MISSING && a.readFromFile && (info->printJob || info->conversion)) {
    // In a window a missing name opens a new document; a batch job of printing or
    // converting a document that is not there would write an empty result.
    a.pendingArg = a.path;
    a.pendingMessage = std::string(std::strerror(ENOENT)) + XLT("; there is nothing to print or convert");
    startupFails(wp, info, status);
  } else if (status == WP_FILE_MISSING) {
    a.readFromFile = false;
  } else if (status) {
    a.pendingArg = a.path;
    startupFails(wp, info, status);
  }
  // A task the host runs for a remote display client is shown by that client: it is
  // told of every layout change, typing included, instead of anything being drawn.
  if (!a.batch && WpAttachRemoteClientHook && WpAttachRemoteClientHook(wp)) {
    WpSettings().incrementalQuickFormat = WpSettings().incrementalQuickBackgroundFormat = true;
    DsState(wp)->imageText = 0;
  }
  a.readOnly = info->readOnly != 0;
  if (!info->readOnly && status == 0) {
    if (int lock = WpLockFile(wp, &a.readInfo, a.path.c_str())) {
      if (!info->tryLock) {
        a.pendingArg = a.path;
        // The lock is refused at once when another task holds it (a window open on
        // the document, here or in another process): say so, and how to read it anyway.
        if (lock == kLockHeldElsewhere)
          a.pendingMessage = XLT("The document is locked by another task that has it open (-r opens it read only)");
        startupFails(wp, info, lock);
      }
      info->readOnly = 1;
    }
  }
  a.initializing = true;
  // Page boundaries are shown unless the preferences of the mode say otherwise.
  DsState(wp)->pageBoundaries = true;
  WpRereadPrefs(wp, 0);
  a.printDevice = WpSetPrintDevice(wp, UPbyName("kvPrintDefaultType"), nullptr);
  const char* sep = nullptr;
  a.decimalSeparator = profNum(5151) ? ',' : '.';
  if ((sep = UPbyCode(5277)) && *sep) a.showPictures = std::atoi(sep) != 0;
  applyViewPreferences(wp);
  status = WpReadMainDoc(wp, nullptr, info, info->readOnly != 0);
  if (status) startupFails(wp, info, status);
  setIntVar(wp, "ReadOnly@", a.readOnly ? -1 : 0, false);
  setIntVar(wp, "ViewOnly$", wp->viewOnly ? -1 : 0, true);
  if (!a.readFromFile) {
    KelData bg = WpGetDocVar(wp, "BackgroundSave$");
    if (!KvBoolFromDataPtr(bg)) WpClearCreationUpdateVars(wp);
    WpFreeDocVar(wp, bg);
  }
  WpDeleteDocVar(wp, "BackgroundSave$");
  WpFixTitle(wp, &a.readInfo);
  WpDocNameVars(wp);
  // The start-up macros of the mode; a non-zero result ends the task.
  static const char* const kWp[] = {"WP_INITIALIZE_DOC$", "WP_INSTALL_MACROS$", nullptr};
  static const char* const kMe[] = {"ME_INITIALIZE_DOC$", nullptr};
  static const char* const kHtml[] = {"HTML_INITIALIZE_DOC$", nullptr};
  static const char* const kNone[] = {nullptr};
  const char* const* macros = a.taskMode == WP_MODE_WP ? kWp : a.taskMode == WP_MODE_ME ? kMe
                              : a.taskMode == WP_MODE_HTML ? kHtml : kNone;
  for (; *macros; ++macros) {
    const int result = KelCallByName(*macros, nullptr, 0);
    if (result && result != KEL_NO_SUCH_FUNCTION) startupFails(wp, info, result);
  }
  WpUndoEnable(wp, true);
  a.initializing = false;
  wp->modified = false;
}

// ---- one-shot jobs ---------------------------------------------------------------------

int16_t WpProcessLinksServices(WPX* wp, WpStartInfo* info) {
  WpAppState& a = WpAppOf(wp);
  const int request = info->linksRequest;
  if (request < 2 || request > 5) return 0;
  // The calling task names its record by a handle it registered with the host; a
  // number that is no such handle is refused, never taken as an address.
  const int kind = request == 2 ? WP_HANDLE_LINKS_ANSWER : WP_HANDLE_LINKS_RECORD;
  void* record = a.linksHandle > 0 && a.linksHandle <= INT32_MAX ? KvLookupTaskHandle(int32_t(a.linksHandle), kind) : nullptr;
  if (!record) {
    a.pendingMessage = XLT("The links service was given no registered handle");
    std::fprintf(stderr, "%s: %lld\n", a.pendingMessage.c_str(), (long long)a.linksHandle);
    return 4135;
  }
  switch (request) {
    case 2:
      *static_cast<int32_t*>(record) = WpDocHasLinks(wp);
      return 0;
    case 3: return int16_t(WpGetDocLinksInfo(wp, static_cast<WpDocLinksInfo*>(record)));
    default: {
      auto* links = static_cast<WpDocLinksInfo*>(record);
      const int status = request == 4 ? WpChangeDocLinksInfo(wp, links) : WpLocalizeDocLinks(wp, links);
      if (status) return int16_t(status);
      // The document is written to its own path or to the -saveFile path, never to a
      // path the document's variables name.
      const std::string target = a.linksSaveFile.empty() ? a.readInfo.file.filePath : a.linksSaveFile;
      return int16_t(WpWriteDocToPath(wp, target.c_str()));
    }
  }
}

int16_t WpRefuseBatchOutput(WPX* wp, const char* target) {
  // An output written over the document it is made from would lose it; a file read
  // as text that holds bytes no text has is no document to convert, print or save.
  WpAppState& a = WpAppOf(wp);
  const char* refused = target && *target && KvSameFile(a.readInfo.file.filePath.c_str(), target) ? kKvOutputIsInput
                        : !a.readInfo.file.notTextFile.empty() ? kWpNotDocumentNorText
                                                                : nullptr;
  if (!refused) return 0;
  const char* file = refused == kKvOutputIsInput ? target : a.readInfo.file.filePath.c_str();
  a.pendingMessage = std::string(file) + ": " + XLT(refused);
  std::fprintf(stderr, "%s\n", a.pendingMessage.c_str());
  return 4135;
}

int16_t WpProcessStartConversion(WPX* wp, WpStartInfo* info) {
  // A batch task has no idle time: the fields the document was read with out of
  // date (a list's bullets and numbers) are evaluated before it is converted.
  if (const int16_t refused = WpRefuseBatchOutput(wp, info->conversionTarget)) return refused;
  if (wp->fieldsNeedEval) WpFixOutOfDateFields(wp);
  const WpConversionRequest request{info->conversion, info->conversionTarget};
  const int16_t status = WpProcessConversion(wp, &request);
  // A write that failed names its file and the system's reason.
  if (const int err = status ? KvErrnoOfErr(status) : 0; err > 0 && request.path)
    std::fprintf(stderr, "%s: %s\n", request.path, std::strerror(err));
  if (request.kind == 2 && request.path && WpAscLytSymbolsLeftOut())
    std::fprintf(stderr, XLT("%d characters of the Symbol face have no form in the text: written as \"?\"\n"),
                 WpAscLytSymbolsLeftOut());
  return status;
}

// ---- the end of a task -----------------------------------------------------------------

void WpReleaseTaskResources(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  if (a.exited) return;
  a.exited = true;
  WpExitClipboard(wp);
  if (a.autosaveSeconds > 0 && !a.path.empty()) KvRmBackupFile(a.path.c_str());
  WpUndoClear(wp);
  WpUnlockFile(wp, &a.readInfo);
  issueDocPokes(wp, nullptr, 6);
}

void WpExit(WPX* wp, int status) {
  WpReleaseTaskResources(wp);
  WpAppState& a = WpAppOf(wp);
  if (status && (!a.pendingMessage.empty() || !a.pendingArg.empty())) {
    KelData data = KvAddStrToArray(KvMakeArray(0), 0, a.pendingMessage.c_str());
    data = KvAddStrToArray(data, 1, a.pendingArg.c_str());
    KvExitWithData(status, data);
  }
  THIMexit(status);
}
