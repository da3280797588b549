// The document, file and variable built-ins. Failing operations raise their message
// number as the macro's error, with the instance's pending texts where the operation
// left them, else the document's path.
#include "wpkeldoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsmain.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "kvprompts.h"
#include "kvwindow.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpdebug.h"
#include "wpkel2.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wpstatus.h"
#include "wptempfile.h"
#include "wpput.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpvars.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

std::string text(KelData v) { return KvStrPtrFromDataPtr(v); }
// A macro passes the null word for an argument it leaves out, which handlers here treat
// differently from an explicit 0 or false.
bool given(KelData v) { return !KvIsNullWord(v); }
// Truth goes back to the macro as -1 and falsehood as 0.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
// The pointer borrows the string's own buffer, so the string must stay alive and unchanged while
// the pointer is used.
const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// The number as the macro's error with the read's pending texts, else the path.
[[noreturn]] void raiseWithPending(WPX* wp, int status) {
  WpAppState& a = WpAppOf(wp);
  // Both texts are chosen separately: the pending message wins over the instance's error text, and
  // the pending argument wins over the path. Whatever is still empty is passed as null by orNull.
  const std::string message = a.pendingMessage.empty() ? std::string(wp->errorText) : a.pendingMessage;
  const std::string detail = a.pendingArg.empty() ? a.path : a.pendingArg;
  WpKelAbort(status, orNull(detail), orNull(message));
}

// The notice is added to the action list instead of being acted on here; openFile and revert add
// it last, once the title and name variables match the new content.
void dialogNotice(WPX* wp) { WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, 10131, 1}); }

// 2002: the build's configuration.
KelData buildConfig(WPX*, int, const KelData*) {
  // Each entry after the first begins with its own newline, so plain joining gives one setting a
  // line with no newline at the end. A new entry has to follow the same form.
  static const char* const kLines[] = {"TURBO_BUILD is ON", "\nWP_DEBUG is OFF", "\nBUILD_WIDE is OFF",
                                       "\nBUILD_ORIENT is OFF", "\nBUILD_KANJI is OFF", "\nANLM is OFF",
                                       "\nKV_X11 is ON", "\nKVMS is OFF"};
  std::string s;
  for (const char* l : kLines) s += l;
  return KvMakeStrData(int(s.size()), s.c_str());
}

KelData rereadPrefs(WPX* wp, int, const KelData*) {
  WpRereadPrefs(wp, 1);
  return KV_NULL;
}

// 2019 and 2040: the macro editor's debug mode and its commands (wpdebug.h). Only a
// macro editor has a debugger panel, so only it enters debug mode.
KelData toggleDebugMode(WPX* wp, int, const KelData*) {
  clearEol(wp);
  // Outside a macro editor this answers false and raises no error, unlike debuggerCommand, so a
  // macro can try the toggle and look at the result.
  if (!WpAppOf(wp).macroEditor) return truth(false);
  return truth(WpToggleDebugMode(wp) != 0);
}

KelData debuggerCommand(WPX* wp, int, const KelData* a) {
  // Both conditions must hold, and they are checked before the cursor state is touched, so a
  // refused command changes nothing.
  if (!WpAppOf(wp).debugMode || !WpAppOf(wp).macroEditor)
    WpKelAbort(4135, nullptr, XLT("ME_DEBUG_ functions can only be called in Macro Editor debug mode"));
  clearEol(wp);
  WpDebugCommand(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData isModified(WPX* wp, int, const KelData*) { return truth(wp->modified); }

void endDrag(WPX*) {}

// 2032: another file into this instance. An unreadable file is the macro's error and
// the current document stays (ending the task would lose its unsaved edits).
KelData openFile(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  clearEol(wp);
  const std::string path = text(a[0]);
  // Three outcomes matter: 0 means the file can be read, WP_FILE_MISSING goes on as a new
  // document, and any other status is raised here, before the lock, the path or the backup is
  // touched.
  const int readable = WpCanReadFile(path.c_str());
  if (readable != 0 && readable != WP_FILE_MISSING) WpKelAbort(readable, path.c_str(), nullptr);
  // The second argument has three states: true opens read-only without a lock, false insists on
  // the lock, and the null word takes the lock if it can be had and otherwise falls back to
  // read-only.
  bool readOnly = given(a[1]) && KvBoolFromDataPtr(a[1]);
  if (readOnly) {
    WpUnlockFile(wp, &s.readInfo);
  } else if (readable == 0) {
    if (int lock = WpLockFile(wp, &s.readInfo, path.c_str())) {
      // An explicit argument reaching this point can only be false, so the caller asked for write
      // access and the failed lock is an error. With the argument left out, the file opens
      // read-only instead.
      if (given(a[1])) {
        const std::string message = wp->errorText;
        WpKelAbort(lock, path.c_str(), orNull(message));
      }
      readOnly = true;
      WpUnlockFile(wp, &s.readInfo);
    }
  } else {
    // A new document under a name that does not exist yet: nothing to lock.
    WpUnlockFile(wp, &s.readInfo);
  }
  // This has to run while s.path still names the old document, since the backup to remove is found
  // by that path.
  if (!s.path.empty()) KvRmBackupFile(s.path.c_str());
  endDrag(wp);
  const std::string oldPath = s.path;
  s.path = path;
  // False for a new document under an unused name; fileInfo then skips the stat, and revert clears
  // the creation variables.
  s.readFromFile = readable == 0;
  s.trueName.clear();
  if (given(a[2]) && !text(a[2]).empty()) s.trueName = text(a[2]);
  // Records only a read-only state the caller asked for. With a null second argument and a failed
  // lock, readOnly is true but this stays false.
  s.readOnlyByRequest = given(a[1]) && readOnly;
  // The call is given no path, so the application state must already describe the new file when it
  // runs.
  const int status = WpReadMainDocNoINIT(wp, nullptr, readOnly);
  if (status) {
    WpUnlockFile(wp, &s.readInfo);
    // What a failed read leaves is the smallest document under a name of its own,
    // so that a later save does not write over the file that could not be read.
    {
      // Only the name is kept; the temporary file object itself ends with this block.
      WpTempFile temp;
      s.path = temp.path;
    }
    // The file record has to name the same path as s.path, because save writes through that
    // record.
    s.readInfo.file.filePath = s.path;
    s.readFromFile = false;
    s.title.clear();
    WpFixTitle(wp, &s.readInfo);
    WpDocNameVars(wp);
    // This does not return, so the path, title and name variables must all be settled before it.
    raiseWithPending(wp, status);
  }
  WpFixTitle(wp, &s.readInfo);
  WpDocNameVars(wp);
  dialogNotice(wp);
  return KV_NULL;
}

// Write permission outranks read: mode 0640 gives 1 for the group and 0 for others, while 0660
// gives 2 for the group. A write bit without a read bit also gives 2.
int accessOf(mode_t mode, int readBit, int writeBit) {
  return (mode & writeBit) ? 2 : (mode & readBit) ? 1 : 0;
}

KelData fileInfo(WPX* wp, int, const KelData*) {
  WpAppState& s = WpAppOf(wp);
  // The stored access values stand for a document not yet on disk, and also when the stat fails;
  // otherwise the file's real mode replaces them.
  int group = s.groupAccess, other = s.otherAccess;
  struct stat st {};
  if (s.readFromFile && stat(s.path.c_str(), &st) == 0) {
    group = accessOf(st.st_mode, S_IRGRP, S_IWGRP);
    other = accessOf(st.st_mode, S_IROTH, S_IWOTH);
  }
  // The directory is what precedes the last slash: "/docs/a" gives "/docs". Both "/a" and "a" give
  // an empty string here, which the next line turns into "/" for the first and "." for the second.
  std::string dir = s.path.substr(0, s.path.rfind('/') == std::string::npos ? 0 : s.path.rfind('/'));
  if (dir.empty()) dir.assign(1, s.path.rfind('/') == 0 ? '/' : '.');
  // The directory must be writable in every case; the file itself is tested only when the document
  // came from one, as a new document has no file to test.
  const bool writable = access(dir.c_str(), W_OK) == 0 && (!s.readFromFile || access(s.path.c_str(), W_OK) == 0);
  KelData info = KvMakeArray(9);
  info = KvWriteArray(info, 0, KvMakeStrData(-1, s.path.c_str()));
  info = KvWriteArray(info, 1, KvMakeIntData(999));
  info = KvWriteArray(info, 2, truth(s.readFromFile));
  info = KvWriteArray(info, 3, KvMakeIntData(s.readInfo.file.docFormat));
  info = KvWriteArray(info, 4, KvMakeIntData(group));
  info = KvWriteArray(info, 5, KvMakeIntData(other));
  info = KvWriteArray(info, 6, truth(writable));
  info = KvWriteArray(info, 7, KvMakeIntData(s.readInfo.fileVersion));
  return KvWriteArray(info, 8, truth(false));
}

// A save that failed, whether its file could not be taken (a folder that is not
// there) or not written: a window's user is told in an alert naming the file; the
// edits stay, unsaved.
void saveFailed(WPX* wp, int status, const char* detail, const std::string& message) {
  // The alert is shown only when the instance has its own window and the display is open; the
  // macro's error below is raised either way. That call does not return, so save goes no further
  // after a failure.
  if (wp->display && wp->display->ownDisplay && KvDisplayIsOpen()) KvShowMessage(message.c_str());
  WpKelAbort(status, detail, message.c_str());
}

KelData save(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  // The lock and the write both work from the read record, so it is brought in line with the
  // current path first.
  s.readInfo.file.filePath = s.path;
  if (int lock = WpLockCurrentDoc(wp, &s.readInfo))
    saveFailed(wp, lock, s.path.c_str(), s.path + ": " + KvGetStr(lock));
  // The true name is dropped only once the lock is held, so a save refused at the lock leaves it
  // and its session variable in place.
  if (!s.trueName.empty()) {
    s.trueName.clear();
    WpDeleteSessionVar(wp, "TrueName$");
  }
  WpDeleteSessionVar(wp, "ForceSaveAs@");
  WpDisplayTempStatusMsg(wp, XLT("Saving..."));
  WpSavePrep(wp);
  std::string message;
  const int status = WpWriteDoc(wp, &s.readInfo.file, KvIntFromDataPtr(a[0]), KvBoolFromDataPtr(a[1]) != 0,
                                KvBoolFromDataPtr(a[2]) != 0, &message);
  // Cleared before the status is looked at, because a failure leaves this function and the
  // "Saving..." text would otherwise stay up.
  WpDisplayTempStatusMsg(wp, nullptr);
  if (status) saveFailed(wp, status, nullptr, message.empty() ? s.path + ": " + KvGetStr(status) : message);
  // The backup goes only after a successful write; until then it may be the only copy of the edits
  // on disk.
  KvRmBackupFile(s.path.c_str());
  s.readFromFile = true;
  // Saved: no backup is due until the next change, and the window keeps its place.
  s.loop.savedChangeCount = wp->changeCount;
  s.loop.suppressNextScroll = true;
  WpSetSessionVar(wp, "IsRev2Doc@", KvMakeIntData(0));
  // The window says what it saved, by the name its title shows.
  if (wp->display && wp->display->ownDisplay) WpShowStatusNote(wp, (std::string(XLT("Saved")) + " " + s.path).c_str());
  // The value is made here and freed here, after the dialogs have been told of the saved path.
  KelData path = KvMakeStrData(-1, s.path.c_str());
  WpPokeDialogs(wp, 10129, path, true);
  KvFreeData(path);
  return KV_NULL;
}

KelData revert(WPX* wp, int, const KelData*) {
  WpAppState& s = WpAppOf(wp);
  clearEol(wp);
  // The current read-only state is passed back in, so rereading the file does not change whether
  // the document may be edited.
  const int status = WpReadMainDocNoINIT(wp, nullptr, WpReadOnlyState(wp) != 0);
  if (status) WpKelAbort(status, s.path.c_str(), nullptr);
  endDrag(wp);
  if (!s.readFromFile) WpClearCreationUpdateVars(wp);
  WpDocNameVars(wp);
  WpFixTitle(wp, &s.readInfo);
  KvRmBackupFile(s.path.c_str());
  dialogNotice(wp);
  return KV_NULL;
}

KelData processActions(WPX* wp, int, const KelData*) {
  WpProcessAllActionItems(wp);
  return KV_NULL;
}

KelData debugSwitch(WPX* wp, int, const KelData* a) {
  // The settings are fetched without an instance, so what case 4 changes is not confined to this
  // document.
  WpModuleSettings& m = WpSettings();
  switch (KvIntFromDataPtr(a[0])) {
    case 1: WpSavePrep(wp); break;
    case 2:
      // The replay function is a hook that may be null, hence the test before the call. An
      // argument that is not an array passes a null name.
      if (WpReplayKeystrokes) WpReplayKeystrokes(wp, KvIsArray(a[1]) ? KvStrPtrFromArray(a[1], 0) : nullptr);
      break;
    case 3: {
      KelData r = KvMakeArray(3);
      // The order matches what case 4 reads, so a macro can fetch the three switches, change them
      // and hand the same array back.
      r = KvWriteArray(r, 0, truth(m.incrementalQuickFormat));
      r = KvWriteArray(r, 1, truth(m.incrementalQuickBackgroundFormat));
      return KvWriteArray(r, 2, truth(m.incrementalBackgroundFormat));
    }
    case 4:
      m.incrementalQuickFormat = KvBoolFromArray(a[1], 0);
      m.incrementalQuickBackgroundFormat = KvBoolFromArray(a[1], 1);
      m.incrementalBackgroundFormat = KvBoolFromArray(a[1], 2);
      break;
    case 6:
      if (KvIsInt(a[1]) && KvIntFromDataPtr(a[1]) >= 1 && KvIntFromDataPtr(a[1]) <= 5) {
        std::fputs(" WpKelDoIt: You are not running a Quantify build.\n", stdout);
        std::fflush(stdout);
      }
      break;
    default: break;
  }
  return KV_NULL;
}

KelData creationVars(WPX* wp, int, const KelData* a) {
  // Clearing comes first in every case, so a null first argument just removes the variables.
  WpClearCreationUpdateVars(wp);
  if (given(a[0])) WpSetCreationVars(wp, text(a[0]).c_str(), KvIntFromDataPtr(a[1]));
  return KV_NULL;
}

KelData storedValue(WPX* wp, int, const KelData*) {
  const std::string& v = WpAppOf(wp).storedValue;
  // An empty string means nothing has been stored. A stored value takes at least one byte, as
  // storeValue copies one more than the length it is given.
  return v.empty() ? KV_NULL : KvMemRead(v.data());
}

KelData storeValue(WPX* wp, int, const KelData* a) {
  char* buffer = nullptr;
  const int length = KvMemWrite(a[0], 0, &buffer);
  // The value is kept in its serialized form, copied by count so that zero bytes inside it
  // survive. The buffer belongs to this function and is freed once copied.
  WpAppOf(wp).storedValue.assign(buffer, size_t(length) + 1);
  KvFree(buffer);
  return KV_NULL;
}

// 2171: the arrays as beads written as a document file.
KelData writeBeads(WPX* wp, int, const KelData* a) {
  const std::string path = given(a[0]) ? text(a[0]) : "";
  const int n = KvIsArray(a[1]) ? KvArraySize(a[1]) : 0;
  if (n == 0 || path.empty()) return KV_NULL;
  // Slot 0 stays null and the beads start at 1, as in the document's own array. Three elements
  // give five slots, with beads in 1 to 3 and a null at the end, and the writer is passed a count
  // of 4.
  std::vector<EdBead*> beads(size_t(n) + 2, nullptr);
  // Frees the beads built so far when the function is left, skipping slots still null. It is
  // declared after the vector it points to, so it is destroyed first, while the vector still
  // exists.
  struct Free {
    WPX* wp;
    std::vector<EdBead*>* beads;
    ~Free() {
      for (EdBead* b : *beads)
        if (b) EdFreeBead(wp, b);
    }
  } freeing{wp, &beads};
  for (int i = 0; i < n; ++i) {
    KelData element = KvArrayElement(a[1], i);
    if (!KvIsArray(element)) KelStrAbort(4116, "KvArrayElement arg is not an array", nullptr);
    beads[size_t(i) + 1] = WpBeadFromKel(wp, element);
    if (!beads[size_t(i) + 1]) WpKelAbort(4135, "WP_WRITE_BEADS$", XLT("Invalid bead class"));
  }
  // A copy of the record is handed to the writer, so the open document's own record keeps its path
  // and format.
  WpDocFile file = WpAppOf(wp).readInfo.file;
  std::string message;
  const int status = WpWritePassedDoc(wp, beads.data(), n + 1, &file, path.c_str(), &message);
  if (status) WpKelAbort(status, path.c_str(), orNull(message));
  return KV_NULL;
}

EdDocumentStartBead* documentStart(WPX* wp) {
  // The count includes the unused slot 0, so fewer than 2 means there is no bead 1 to look at. The
  // class test is what makes the cast below valid.
  if (wp->numBeads < 2 || wp->beads[1]->beadClass != ED_DOCUMENT_START)
    WpKelAbort(4135, nullptr, XLT("The document has no document start"));
  return static_cast<EdDocumentStartBead*>(wp->beads[1]);
}

KelData docAttrs(WPX* wp, int, const KelData*) {
  const EdDocumentStartBead* d = documentStart(wp);
  // The five values stand in the order setDocAttrs takes its arguments, so the two must be changed
  // together.
  KelData r = KvMakeArray(5);
  r = KvWriteArray(r, 0, KvMakeIntData(d->levelIndent));
  r = KvWriteArray(r, 1, truth(d->printIndex));
  r = KvWriteArray(r, 2, truth(d->printTOC));
  r = KvWriteArray(r, 3, truth(d->allowWidowOrphan));
  return KvWriteArray(r, 4, KvMakeIntData(d->hyphMethod));
}

KelData setDocAttrs(WPX* wp, int, const KelData* a) {
  // Fetched before the undo step opens, so a document without a start bead raises its error with
  // no step left open.
  const EdDocumentStartBead* start = documentStart(wp);
  WpUndoStart(wp, XLT("Set Document Attrs"));
  const int32_t levelIndent = KvIntFromDataPtr(a[0]);
  const bool printIndex = KvIntFromDataPtr(a[1]) != 0, printTOC = KvIntFromDataPtr(a[2]) != 0,
             widows = KvIntFromDataPtr(a[3]) != 0;
  const int32_t hyphMethod = KvIntFromDataPtr(a[4]);
  // The bead in the document is not edited in place: a copy takes the new values and replaces it
  // at index 1, inside the undo step.
  auto* copy = static_cast<EdDocumentStartBead*>(edCopyBead(wp, start));
  copy->levelIndent = levelIndent;
  copy->printIndex = printIndex;
  copy->printTOC = printTOC;
  copy->allowWidowOrphan = widows;
  copy->hyphMethod = hyphMethod;
  edReplaceBead(wp, 1, copy);
  WpUndoEnd(wp, XLT("Set Document Attrs"));
  return KV_NULL;
}

KelData debugFlags(WPX* wp, int, const KelData*) {
  const uint32_t f = WpAppOf(wp).debugFlags;
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, truth(f & 1));
  return KvWriteArray(r, 1, truth(f & 2));
}

KelData setDebugFlags(WPX* wp, int, const KelData* a) {
  uint32_t& f = WpAppOf(wp).debugFlags;
  const int n = KvIsArray(a[0]) ? KvArraySize(a[0]) : 0;
  // Element 0 governs bit 0 and element 1 bit 1; a null or absent element leaves its bit alone.
  // With flags at 1, an array of null and true gives 3.
  for (int i = 0; i < 2 && i < n; ++i)
    if (given(KvArrayElement(a[0], i))) f = KvBoolFromArray(a[0], i) ? f | (1u << i) : f & ~(1u << i);
  return KV_NULL;
}

KelData namesArray(const char** names) {
  KelData r = KvMakeArray(0);
  // The list ends at a null pointer, and a null list gives an empty array.
  for (int i = 0; names && names[i]; ++i) r = KvAddStrToArray(r, i, names[i]);
  return r;
}

KelData docVarNames(WPX* wp, int, const KelData* a) {
  const char** names = WpGetDocVarNames(wp, KvBoolFromDataPtr(a[0]) != 0);
  KelData r = namesArray(names);
  // The list is released only after its names have been put into the array.
  WpFreeNameList(wp, names);
  return r;
}

KelData deleteDocVar(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  // This variable stands for a state of the document, so read-only is switched off first and the
  // title redone. Status 1 ends the call with null and the variable kept; any other nonzero status
  // is raised.
  if (name == "ReadOnly@") {
    const int status = WpFixReadOnly(wp, 0);
    if (status == 1) return KV_NULL;
    if (status) WpKelAbort(status, WpAppOf(wp).path.c_str(), nullptr);
    WpFixTitle(wp, &WpAppOf(wp).readInfo);
  }
  return truth(WpDeleteDocVar(wp, name.c_str()) != 0);
}

KelData notViaCall(WPX*, int, const KelData*) {
  // This raises an error and does not return, which is why no value follows.
  WpKelAbort(4135, "KELC_WP_EXIT", XLT("Use wp_msg$ instead of wp_call$"));
}

KelData sessionVar(WPX* wp, int, const KelData* a) { return WpGetSessionVar(wp, text(a[0]).c_str()); }

KelData setSessionVar(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpSetSessionVar(wp, name.c_str(), a[1]);
  // The dialogs are told after the variable is set, so that one reading it in response finds the
  // new value.
  if (name == "LinkHistory$") WpPokeDialogs(wp, 10146);
  return KV_NULL;
}

KelData sessionVarNames(WPX* wp, int, const KelData* a) {
  const char** names = WpGetSessionVarNames(wp, KvIntFromDataPtr(a[0]) != 0);
  KelData r = namesArray(names);
  WpFreeNameList(wp, names);
  return r;
}

KelData deleteSessionVar(WPX* wp, int, const KelData* a) {
  return truth(WpDeleteSessionVar(wp, text(a[0]).c_str()));
}

KelData setReadOnly(WPX* wp, int, const KelData* a) {
  const int status = WpFixReadOnly(wp, KvIntFromDataPtr(a[0]));
  // Status 1 is not an error: the call ends quietly and the title is left as it was.
  if (status == 1) return KV_NULL;
  if (status) WpKelAbort(status, WpAppOf(wp).path.c_str(), nullptr);
  WpFixTitle(wp, &WpAppOf(wp).readInfo);
  return KV_NULL;
}

struct Row {
  int code;
  WpKelHandler fn;
};
// The rows must stay in ascending order of code, read across and then down, because the lookup is
// a binary search; a row out of place could make its own code or others come back as unknown.
const Row kRows[] = {
    {2002, buildConfig},      {2003, rereadPrefs},   {2019, toggleDebugMode}, {2031, isModified},
    {2032, openFile},         {2033, fileInfo},      {2034, save},            {2035, revert},
    {2038, processActions},   {2039, debugSwitch},   {2040, debuggerCommand}, {2104, creationVars},
    {2123, storedValue},      {2124, storeValue},    {2171, writeBeads},      {2172, docAttrs},
    {2173, setDocAttrs},      {2215, debugFlags},    {2216, setDebugFlags},   {2235, docVarNames},
    {2236, deleteDocVar},     {2237, notViaCall},    {2244, sessionVar},      {2245, setSessionVar},
    {2246, sessionVarNames},  {2247, deleteSessionVar}, {2253, setReadOnly},
};

}  // namespace

WpKelHandler WpKelDocHandler(int code) {
  // The search gives the first row whose code is not below the one asked for, so equality must
  // still be checked: 2036 lands on the row for 2038 and yields null. A code above 2253 lands on
  // the end, which is tested before the row is read.
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
