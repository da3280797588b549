// The editing core's requests of host, display and application, recorded.
#include "wpnotice.h"
#include "wpsession.h"

#include <cstring>
#include <map>
#include <utility>

#include "wpapp.h"
#include "wpmarks.h"

namespace {
// The table is built on first use. A map does not move its entries, so a reference from
// WpUiNotesOf stays valid while other instances are added, until its own entry is forgotten.
std::map<const WPX*, WpUiNotes>& notesTable() {
  static std::map<const WPX*, WpUiNotes> table;
  return table;
}
}  // namespace

// Asking creates an empty record when there is none. Records are keyed by address, so
// WpForgetUiNotes must come after the last request of an instance; otherwise a new instance at the
// same address would inherit the old notes.
WpUiNotes& WpUiNotesOf(WPX* wp) { return notesTable()[wp]; }
void WpForgetUiNotes(WPX* wp) {
  // The lookup uses find so that forgetting an unknown instance does not create a record.
  auto it = notesTable().find(wp);
  if (it == notesTable().end()) return;
  // The kept status is released first, while the record that holds it still exists.
  WpFreeStatus(wp, &it->second.lastStatus);
  notesTable().erase(it);
}

void WpRingTheBell(WPX* wp) { ++WpUiNotesOf(wp).bells; }

int (*WpPokeDialogsHook)(const void* owner, int code, KelData data) = nullptr;
int (*WpHavePokeListenersHook)(const void* owner, int code) = nullptr;

void WpPokeDialogs(WPX* wp, int code, KelData data, bool allTasks) {
  // The poke is recorded before delivery, so it is noted even when no hook is installed. A null
  // owner tells the hook to address all tasks.
  WpUiNotesOf(wp).dialogPokes.push_back(code);
  if (WpPokeDialogsHook) WpPokeDialogsHook(allTasks ? nullptr : wp, code, data);
}

int WpHavePokeListeners(WPX* wp, int code) { return WpHavePokeListenersHook ? WpHavePokeListenersHook(wp, code) : 0; }

void WpInfoMessage(WPX* wp, int number, const char* arg) {
  WpUiNotes& n = WpUiNotesOf(wp);
  n.infoMessages.push_back(number);
  // A null argument is stored as an empty text so that both lists stay in step: infoArgs[i]
  // belongs to infoMessages[i].
  n.infoArgs.emplace_back(arg ? arg : "");
}

void WpErrorBox(WPX* wp, const char* text) { WpUiNotesOf(wp).errorBoxes.emplace_back(text ? text : ""); }

void WpSetUndoMenuTexts(WPX* wp, const char* undoText, const char* redoText) {
  WpUiNotes& n = WpUiNotesOf(wp);
  // Neither text may be null: both are assigned to strings here and measured with strlen below.
  n.undoMenu = undoText;
  n.redoMenu = redoText;
  // The menus read their entries from the instance's session variables.
  for (auto [name, text] : {std::pair{"UndoStr$", undoText}, std::pair{"RedoStr$", redoText}}) {
    KelData value = KvMakeStrData(int(std::strlen(text)), text);
    WpSetSessionVar(wp, name, value);
    // The value stays this function's own to free after the session variable is set.
    KvFreeData(value);
  }
  if (wp->remoteClient) WpJavaSetUndoState(wp);
}

void WpJavaSetUndoState(WPX* wp) { ++WpUiNotesOf(wp).undoStateSends; }

void (*WpActionListHook)(WPX* wp, int phase, int force) = nullptr;
void WpProcessActionList(WPX* wp, int phase, int force) {
  ++WpUiNotesOf(wp).actionListRuns;
  if (WpActionListHook)
    WpActionListHook(wp, phase, force);
  else
    WpProcessAllActionItems(wp);
}

void (*WpScrollToQuickFormatLineHook)(WPX* wp) = nullptr;
void DsScrollToQuickFormatLine(WPX* wp) {
  ++WpUiNotesOf(wp).scrolls;
  if (wp->display && WpScrollToQuickFormatLineHook) WpScrollToQuickFormatLineHook(wp);
}

void WpUpdateTypingAttrs(WPX* wp, int mode) {
  if (mode != -1 && WpAreTypingAttrsCurrent(wp)) return;
  // Declaring the present attributes current needs attributes taken once.
  const bool known = wp->typingAttrsKnown;
  WpDontUpdateTypingAttrs(wp);
  // Mode 1 stops here only when attributes were taken before; the first time it goes on and
  // calculates them like the other modes.
  if (mode == 1 && known) return;
  WpCalculateTypingAttrsOfSelection(wp, {wp->selStart, wp->selEnd}, &wp->typingAttrs, &wp->typingFlags);
  // The low 16 bits are set after the calculation, because that call is given typingFlags to write
  // to.
  wp->typingFlags |= 0xFFFFu;
}

void (*WpKelRecordHook)(int code, int value) = nullptr;
int (*WpNewMacroTaskHook)(WPX* wp, const char* macro, const char* argument) = nullptr;
void WpKelRecord(int code, int value) {
  if (WpKelRecordHook) WpKelRecordHook(code, value);
}

int (*WpMacroSecurityForbiddenHook)(const char* macro) = nullptr;
int (*WpKelCallByNameHook)(const char* macro, int bead) = nullptr;

int WpRunContentMacro(const char* macro, int bead) {
  // The tests run left to right, so the security hook sees only a non-empty name, and without that
  // hook nothing runs. A refusal and a missing call hook both give -1.
  if (!macro || !*macro || !WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro)) return -1;
  return WpKelCallByNameHook ? WpKelCallByNameHook(macro, bead) : -1;
}

void (*WpJavaRulerEventHook)(WPX* wp, KelData rulerEvent) = nullptr;
void WpJavaRulerEvent(WPX* wp, KelData rulerEvent) {
  if (WpJavaRulerEventHook) WpJavaRulerEventHook(wp, rulerEvent);
}
void (*WpJavaTypedTextHook)(WPX* wp, const char* text) = nullptr;
bool (*WpAttachRemoteClientHook)(WPX* wp) = nullptr;
int (*WpRemoteRequestHook)(WPX* wp, int code, KelData data) = nullptr;
void WpJavaKeyPress(WPX* wp, KelData keyEvent) {
  // The key is counted before its data is checked, so a malformed event shows in the count too.
  ++WpUiNotesOf(wp).remoteKeys;
  // The client's key is [length, text]: its text is typed at the cursor, no longer
  // than the length says.
  if (!WpJavaTypedTextHook || !KvIsArray(keyEvent) || KvArraySize(keyEvent) < 2 ||
      !KvIsInt(KvArrayElement(keyEvent, 0)) || !KvIsString(KvArrayElement(keyEvent, 1)))
    return;
  std::string text = KvStrPtrFromArray(keyEvent, 1);
  const int length = KvIntFromArray(keyEvent, 0);
  // A negative length would turn into a huge size_t in the comparison below, so the key is dropped
  // here.
  if (length < 0) return;
  // Length 3 with "hello" types "hel"; length 9 leaves the five characters as they are. The length
  // counts bytes.
  if (size_t(length) < text.size()) text.resize(size_t(length));
  if (!text.empty()) WpJavaTypedTextHook(wp, text.c_str());
}
void (*WpDebuggerButtonHook)(WPX* wp, const char* label) = nullptr;
void (*WpErrorBreakHook)(WPX* wp, bool on) = nullptr;
void WpJavaDebuggerButton(WPX* wp, const char* label) {
  // A null label is recorded as an empty text, but the hook gets the pointer as it came and must
  // accept null.
  WpUiNotesOf(wp).debuggerButtons.push_back(label ? label : "");
  if (WpDebuggerButtonHook) WpDebuggerButtonHook(wp, label);
}
void WpJavaSetErrorBreak(WPX* wp, bool on) {
  WpUiNotesOf(wp).errorBreak = on ? 1 : 0;
  if (WpErrorBreakHook) WpErrorBreakHook(wp, on);
}
