// The status line: its texts and the messages of macros and of the program, the
// status record's macro form and the text made of it.
#include "wpstatus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kvtaskmem.h"
#include "wpnotice.h"
#include "xlt.h"

// Puts text on the status line, with WpSetStatusLine as the common way out: to the local status
// area through one hook, or to a remote client as a notice through the other. Two flags in
// WpUiNotes decide which message may replace which, and the message functions settle them before
// sending because the notice carries them. Taking a message back also drops the kept last status.
// Separately, a status record becomes a macro array in WpStatusToData, and WpStatusText makes the
// displayed line from such an array.
void (*WpStatusAreaHook)(WPX* wp, const char* text) = nullptr;
void (*WpStatusNoticeHook)(WPX* wp, int number, KelData value) = nullptr;

// The order must follow the WP_ST_ constants. One name too many fails to compile, but one too few
// leaves a null at the end.
const char* const WpStatusFieldNames[WP_STATUS_WORDS] = {
    "PAGENUM",     "PAGECOUNT",   "COLCOUNT",     "VERTICALPOSITION", "PAGEHEIGHT",      "INFOOTNOTE",
    "INHDRFTR",    "INFRAME",     "INTABLE",      "INHEADING",        "INFIELD",         "FIELDMETHOD",
    "OVERTYPEMODE", "MACROEDITING", "EQUATIONEDITING", "HELPMODE",    "FORMMODE",        "PARANUM",
    "PARACOUNT",   "READONLY",    "VIEWONLY",     "ZOOMFACTOR",       "MODIFIED",        "HTMLEDITING",
    "WINDOWLESS",
};

namespace {

// The last text a remote client was sent: one client channel serves the process.
std::string& lastSentText() {
  // Starts as a control character instead of empty, so that a first message of "" still differs
  // from it and is sent.
  static std::string text;
  static bool init = false;
  if (!init) text.assign(1, '\x01'), init = true;  // nothing sent yet
  return text;
}

}  // namespace

void WpFreeStatus(WPX* wp, WpStatus* s) {
  if (char* text = s->fieldText()) TaskFree(wp->task, text);
  // Clearing the word makes a second call find no text, so the same record can be freed again.
  s->w[WP_ST_FIELDMETHOD] = 0;
}

int wpCompareStatus(WPX*, const WpStatus* a, const WpStatus* b) {
  for (int i = 0; i < WP_STATUS_WORDS; ++i) {
    if (a->w[i] == b->w[i]) continue;
    // Only the field word gets a second chance: two separate copies of the same text are equal,
    // while null against an empty text counts as a difference.
    if (i != WP_ST_FIELDMETHOD || !a->fieldText() || !b->fieldText()) return 1;
    if (std::strcmp(a->fieldText(), b->fieldText()) != 0) return 1;
  }
  return 0;
}

KelData WpStatusToData(const WpStatus* s) {
  KelData array = KvMakeArray(0);
  for (int i = 0; i < WP_STATUS_WORDS; ++i) {
    if (i == WP_ST_FIELDMETHOD) {
      const char* text = s->fieldText();
      // The text itself goes into the array, not the word's pointer value; no field gives KV_NULL
      // at the same index.
      array = KvAddDataToArray(array, i, text ? KvMakeStrData(int(std::strlen(text)), text) : KV_NULL);
    } else {
      array = KvAddIntToArray(array, i, int(s->w[i]));
    }
  }
  return array;
}

std::string WpStatusText(KelData status) {
  const auto word = [&](int i) {
    return KvIsArray(status) && KvArraySize(status) > i ? KvIntFromArray(status, i) : 0;
  };
  const char* tag = "WP status line (short string please)";
  std::string text;
  if (word(WP_ST_PAGENUM) > 0)
    text = std::string(XLT2(tag, "Page")) + " " + std::to_string(word(WP_ST_PAGENUM)) + " " + XLT2(tag, "of") +
           " " + std::to_string(word(WP_ST_PAGECOUNT));
  else
    text = std::string(XLT2(tag, "Page")) + " -";
  // The line's place from the top of its page, in inches to a hundredth.
  const int y = word(WP_ST_VERTICALPOSITION);
  char line[32];
  // The position is in thousandths of an inch and is cut, not rounded: 2345 gives 2 and 345 / 10 =
  // 34, shown as 2.34".
  std::snprintf(line, sizeof line, "%d.%02d\"", y / 1000, (y % 1000) / 10);
  text += std::string("   ") + XLT2(tag, "Line") + " " + line;
  if (word(WP_ST_INFRAME)) text += std::string("   ") + XLT2(tag, "Frame");
  if (word(WP_ST_INTABLE)) text += std::string("   ") + XLT2(tag, "Table");
  if (word(WP_ST_COLCOUNT) > 0)
    text += std::string("   ") + XLT2(tag, "Cols") + " " + std::to_string(word(WP_ST_COLCOUNT));
  if (KvIsArray(status) && KvArraySize(status) > WP_ST_FIELDMETHOD) {
    const char* field = KvStrPtrFromArray(status, WP_ST_FIELDMETHOD);
    if (field && *field) text += std::string("  ") + field;
  }
  return text;
}

// ---- the status line and its messages -------------------------------------------

void WpSetStatusLine(WPX* wp, const char* text) {
  WpUiNotes& n = WpUiNotesOf(wp);
  const std::string shown = text ? text : "";
  if (wp->remoteClient) {
    if (shown == lastSentText()) return;
    // Bit 1 marks a temporary message and bit 2 a user message, so callers must set the flags
    // before they call.
    KelData notice = KvAddIntToArray(KvMakeArray(0), 0, (n.tempStatusMsg ? 1 : 0) | (n.userStatusMsg ? 2 : 0));
    notice = KvAddDataToArray(notice, 1, KvMakeStrData(int(shown.size()), shown.c_str()));
    // The hook takes the notice over; with no hook set it has to be freed here.
    if (WpStatusNoticeHook)
      WpStatusNoticeHook(wp, 633, notice);
    else
      KvFreeData(notice);
    lastSentText() = shown;
    n.statusLine = shown;
    return;
  }
  n.statusLine = shown;
  if (WpStatusAreaHook) WpStatusAreaHook(wp, shown.c_str());
}

void WpDisplayUserStatusMsg(WPX* wp, const char* text) {
  WpUiNotes& n = WpUiNotesOf(wp);
  // A user message displaces a temporary one, whose flag is dropped so that the two do not stand
  // together.
  n.userStatusMsg = true;
  n.tempStatusMsg = false;
  WpSetStatusLine(wp, text);
}

void WpClearUserStatusMsg(WPX* wp) {
  WpUiNotes& n = WpUiNotesOf(wp);
  if (n.userStatusMsg) {
    // The next refresh shows the status again, changed or not.
    n.lastStatusKept = false;
    WpFreeStatus(wp, &n.lastStatus);
    n.userStatusMsg = n.tempStatusMsg = false;
  }
  WpSetStatusLine(wp, "");
}

// Sets neither flag, so its text holds no place: the next message of either sort, or another call,
// replaces it.
void WpDisplayTempUserStatusMsg(WPX* wp, const char* text) {
  const WpUiNotes& n = WpUiNotesOf(wp);
  if (!n.userStatusMsg && !n.tempStatusMsg) WpSetStatusLine(wp, text);
}

void WpDisplayTempStatusMsg(WPX* wp, const char* text) {
  WpUiNotes& n = WpUiNotesOf(wp);
  // Tested before the empty-text case, so while a user message stands even a request to clear does
  // nothing.
  if (n.userStatusMsg) return;
  // An empty message is how the program takes its message back.
  if (!text || !*text) return WpClearTempStatusMsg(wp);
  n.tempStatusMsg = true;
  n.tempStatus.emplace_back(text ? text : "");
  WpSetStatusLine(wp, text);
}

void WpClearTempStatusMsg(WPX* wp) {
  WpUiNotes& n = WpUiNotesOf(wp);
  if (!n.tempStatusMsg || n.userStatusMsg) return;
  // Lowered before the blank text is sent, so that a remote notice reports no message standing.
  n.tempStatusMsg = false;
  WpSetStatusLine(wp, "");
  // Forgetting the kept status makes the next refresh show it again even if the cursor's status is
  // the same.
  n.lastStatusKept = false;
  WpFreeStatus(wp, &n.lastStatus);
}

