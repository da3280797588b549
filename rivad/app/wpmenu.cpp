#include "wpmenu.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cvtstate.h"
#include "dshit.h"
#include "dsmain.h"
#include "dscache.h"
#include "dswindow.h"
#include "fmrefs.h"
#include "fmtypes.h"
#include "kvgewidgets.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvmenubar.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvsymbols.h"
#include "kvtasks.h"
#include "wpapp.h"
#include "kvtaskcall.h"
#include "wpcall.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvprompts.h"
#include "wpcompile.h"
#include "wpcreate.h"
#include "wpframe.h"
#include "wplink.h"
#include "wpmain.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpstatus.h"
#include "wptable.h"
#include "wpundo.h"
#include "wputils.h"
#include "xlt.h"

namespace {

constexpr int kLastRule = 498;

// The id of the block's first symbol, asked once (as WPKelMacroId(0), without the
// packages' side of the module).
int blockStart() {
  static const int start = KelGetModuleStartInd("wp_syms");
  return start;
}
constexpr int kEntryField = 26;

// How a command number is answered when its rule is one of the plain kinds.
enum Rule : uint8_t { R_ZERO, R_GREY, R_READ_ONLY, R_MACRO, R_RESTRICTED, R_OWN };

struct Range {
  int first, last;
  Rule rule;
};

constexpr Range kRanges[] = {
    {1, 1, R_ZERO}, {4, 5, R_ZERO}, {10, 12, R_ZERO}, {14, 14, R_ZERO}, {16, 18, R_ZERO}, {20, 20, R_ZERO},
    {22, 22, R_ZERO}, {27, 27, R_ZERO}, {29, 31, R_ZERO}, {41, 42, R_ZERO}, {44, 49, R_ZERO}, {54, 58, R_ZERO},
    {60, 62, R_ZERO}, {101, 101, R_ZERO}, {129, 130, R_ZERO}, {262, 262, R_ZERO}, {279, 282, R_ZERO},
    {295, 295, R_ZERO}, {466, 467, R_ZERO}, {469, 470, R_ZERO}, {472, 474, R_ZERO}, {495, 496, R_ZERO},
    {435, 440, R_GREY}, {449, 449, R_GREY}, {454, 455, R_GREY}, {458, 465, R_GREY},
    {8, 9, R_READ_ONLY}, {13, 13, R_READ_ONLY}, {37, 37, R_READ_ONLY}, {110, 114, R_READ_ONLY},
    {116, 128, R_READ_ONLY}, {133, 158, R_READ_ONLY}, {160, 169, R_READ_ONLY}, {177, 177, R_READ_ONLY},
    {202, 202, R_READ_ONLY}, {209, 209, R_READ_ONLY}, {221, 229, R_READ_ONLY}, {231, 231, R_READ_ONLY},
    {233, 244, R_READ_ONLY}, {257, 261, R_READ_ONLY}, {285, 288, R_READ_ONLY}, {290, 290, R_READ_ONLY},
    {292, 292, R_READ_ONLY}, {297, 298, R_READ_ONLY}, {301, 301, R_READ_ONLY}, {441, 441, R_READ_ONLY},
    {452, 453, R_READ_ONLY}, {468, 468, R_READ_ONLY}, {471, 471, R_READ_ONLY}, {475, 475, R_READ_ONLY},
    {497, 497, R_READ_ONLY},
    {3, 3, R_MACRO}, {38, 39, R_MACRO}, {43, 43, R_MACRO}, {102, 102, R_MACRO}, {176, 176, R_MACRO},
    {181, 184, R_MACRO}, {204, 204, R_MACRO}, {211, 212, R_MACRO}, {246, 248, R_MACRO}, {256, 256, R_MACRO},
    {263, 278, R_MACRO}, {283, 284, R_MACRO}, {293, 294, R_MACRO}, {296, 296, R_MACRO}, {299, 300, R_MACRO},
    {302, 434, R_MACRO}, {444, 448, R_MACRO}, {450, 451, R_MACRO}, {456, 457, R_MACRO}, {476, 478, R_MACRO},
    {480, 494, R_MACRO},
    {6, 7, R_RESTRICTED}, {23, 25, R_RESTRICTED}, {28, 28, R_RESTRICTED},
};

struct Rules {
  Rule rule[kLastRule + 1];
  constexpr Rules() : rule() {
    for (Rule& r : rule) r = R_OWN;
    for (const Range& g : kRanges)
      for (int n = g.first; n <= g.last; ++n) rule[n] = g.rule;
  }
};
constexpr Rules kRules;

// The facts the rules read.
bool readOnly(WPX* wp) { return wp->viewOnly; }
bool buttonHeld(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  return (wp->app && wp->app->loop.buttonHeld) || (d && d->buttonDown);
}
bool emptySelection(WPX* wp) { return WpLocEqualToLoc(wp, wp->selStart, wp->selEnd); }
bool childDocument(WPX* wp) { return wp->childObject || wp->childLink; }
int zoomOf(WPX* wp) {
  if (const DsDisplay* d = DsStateOf(wp)) return d->zoom;
  return wp->zoom ? wp->zoom : 100;
}
int textModeOf(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  return d && d->imageText ? 1 : 0;
}
EdBead* bead(WPX* wp, int i) { return i > 0 && i < wp->numBeads ? wp->beads[i] : nullptr; }
int classOf(WPX* wp, int i) {
  const EdBead* b = bead(wp, i);
  return b ? b->beadClass : -1;
}

// A session variable is set: its value is freed here.
bool sessionVarSet(WPX* wp, const char* name) {
  KelData v = WpGetSessionVar(wp, name);
  const bool set = !KvIsNullWord(v);
  WpFreeSessionVar(wp, v);
  return set;
}

int check(bool on) { return on ? KV_CMD_CHECKED : KV_CMD_UNCHECKED; }
int radio(bool on) { return on ? KV_CMD_RADIO_ON : KV_CMD_RADIO_OFF; }

// The command-status macro of the instance answers for the command.
int statusMacro(WPX* wp, const char* name) {
  const std::string& macro = WpAppOf(wp).cmdStatusMacro;
  if (macro.empty()) return 0;
  KelData arg = KvMakeStrData(-1, name ? name : "");
  uintptr_t result = KV_NULL;
  const int status = KelCallByName(macro.c_str(), &result, 1, arg);
  KvFreeData(arg);
  int state = 0;
  if (status == 0 && KvIsNumber(result)) state = KvIntFromDataPtr(result);
  if (status == 0) KvFreeData(result);
  return state < 0 ? 0 : state;
}

// The link history, [position, [entries...]]: whether the position is at its end
// (forward) or at its start (back); a missing history counts as both.
int linkHistory(WPX* wp, bool forward) {
  KelData h = WpGetSessionVar(wp, "LinkHistory$");
  int state = 1;
  if (KvIsArray(h) && KvArraySize(h) >= 2 && KvIsNumber(KvArrayElement(h, 0))) {
    const int position = KvIntFromArray(h, 0);
    const KelData list = KvArrayElement(h, 1);
    const int entries = KvIsArray(list) ? KvArraySize(list) : 0;
    state = forward ? (position >= entries - 1 ? 1 : 0) : (position <= 0 ? 1 : 0);
  }
  WpFreeSessionVar(wp, h);
  return state;
}

// The row start holding the bead, or 0 when it is not in a table.
int rowOf(WPX* wp, int b) {
  for (int i = b; i > 0; --i) {
    const EdBead* e = bead(wp, i);
    if (!e) return 0;
    if (e->beadClass == ED_ROW_START) return i;
    if (!EdInTable(e)) return 0;
  }
  return 0;
}
bool inTableRow(WPX* wp, int b) { return rowOf(wp, b) != 0; }
bool headingRow(WPX* wp, int row) {
  const auto* r = static_cast<const EdRowStartBead*>(bead(wp, row));
  return r && r->heading != 0;
}

int sectionAfter(WPX* wp, int from) {
  for (int i = std::max(from, 1); i < wp->numBeads; ++i)
    if (classOf(wp, i) == ED_SECTION) return i;
  return 0;
}

// Whether the selection is wholly in one of the text attributes.
int textCheck(WPX* wp, uint32_t mask, uint16_t bits) {
  if (readOnly(wp)) return KV_CMD_GREYED;
  uint32_t flags = 0;
  WpTextAttrs a{};
  WpResolveSelectedTextAttrs(wp, &flags, &a);
  return check((flags & mask) && (a.textFlags & bits));
}

// 0 left, 1 right, 2 centre, 3 full, as the paragraph flags store them.
int justifyCheck(WPX* wp, int justify) {
  if (readOnly(wp)) return KV_CMD_GREYED;
  uint32_t agree = 0;
  WpParaAttrs a{};
  WpResolveSelectedParaAttrs(wp, &agree, &a);
  if (!(agree & WP_PM_JUSTIFY)) return KV_CMD_UNCHECKED;
  return check(((a.paraFlags & WP_PF_JUSTIFY) >> 3) == unsigned(justify));
}

int combo(WPX* wp, const char* name, char* text) {
  static constexpr const char* kEqn[][2] = {
      {"@EQ_MENU_COMBO_SPACER@", "d_spacer"},     {"@EQ_MENU_COMBO_FENCES@", "d_fence"},
      {"@EQ_MENU_COMBO_FRACTIONS@", "d_frac"},    {"@EQ_MENU_COMBO_SUBSUP@", "d_supscr"},
      {"@EQ_MENU_COMBO_SUMMATION@", "d_sumpie"},  {"@EQ_MENU_COMBO_INTEGRAL@", "d_intgl"},
      {"@EQ_MENU_COMBO_OVERBAR@", "d_bar"},       {"@EQ_MENU_COMBO_LABELARROW@", "d_arrow"},
      {"@EQ_MENU_COMBO_MATRIX@", "d_matrix"},
  };
  const auto put = [text](const char* s) {
    if (text) std::snprintf(text, KV_CMD_TEXT_SIZE, "%s", s ? s : "");
    return KV_CMD_COMBO_TEXT;
  };
  if (!name) return 0;
  char number[32];
  if (std::strcmp(name, "WP_Zoom_Combo") == 0) {
    std::snprintf(number, sizeof number, "%d%%", zoomOf(wp));
    return put(number);
  }
  if (std::strcmp(name, "@WP_MENU_COMBO_STYLE@") == 0) return put(WpResolveCurrentStyleName(wp));
  const bool face = std::strcmp(name, "@WP_MENU_COMBO_FACE@") == 0;
  if (face || std::strcmp(name, "WP_Size_Combo") == 0) {
    uint32_t flags = 0;
    WpTextAttrs a{};
    WpResolveSelectedTextAttrs(wp, &flags, &a);
    if (face) return put(flags & WP_TM_FACE ? a.face : "");
    std::snprintf(number, sizeof number, "%d", a.size);
    return put(flags & WP_TM_SIZE ? number : "");
  }
  for (const auto& e : kEqn)
    if (std::strcmp(name, e[0]) == 0) return put(e[1]);
  return 0;
}

int ownRule(WPX* wp, int n) {
  const bool ro = readOnly(wp);
  const DsDisplay* d = DsStateOf(wp);
  const WpAppState& a = WpAppOf(wp);
  const int zoom = zoomOf(wp), mode = textModeOf(wp);
  static constexpr int kZooms[] = {40, 60, 80, 100, 120, 150, 200, 300, 400};
  if (n >= 72 && n <= 80) return radio(zoom == kZooms[n - 72]);
  if (n >= 85 && n <= 93) return radio(zoom == kZooms[n - 85]);
  if (n >= 186 && n <= 201) n = 186;
  if (n == 207 || n == 208 || n == 498) n = 186;
  switch (n) {
    case 15: return childDocument(wp) || a.commandsBlocked || ro || wp->htmlMode ? 1 : 0;
    case 19: case 21: case 26: return a.commandsBlocked || ro ? 1 : 0;
    case 32: return WpUndoMenuState(wp);
    case 33: return WpRedoMenuState(wp);
    case 34: return WpCutMenuState(wp);
    case 35: return WpCopyMenuState(wp);
    case 36: return WpPasteMenuState(wp);
    case 40: return emptySelection(wp) || ro || buttonHeld(wp) ? 1 : 0;
    case 50: return linkHistory(wp, true);
    case 51: return linkHistory(wp, false);
    case 52: case 53: case 59: case 230: case 232: return ro || buttonHeld(wp) ? 1 : 0;
    // The host's windows have no tool bar.
    case 63: case 98: return KV_CMD_UNCHECKED;
    case 64: case 99: case 106: return check(d && d->rulersShown);
    case 65: return check(d && d->pilcrows);
    case 66: return check(d && d->breaks);
    case 67: return check(d && d->fieldCodes);
    case 68: case 100: return check(d && d->showAllBoundaries);
    case 69: return check(d && d->cellBoundaries);
    case 70: return check(d && d->hdrFtrBoundaries);
    case 71: return check(!d || d->picturesShown);
    case 81: case 94: return radio(zoom == 100 && mode == 0);
    case 82: case 95: return radio(zoom == 100 && mode == 1);
    case 83: case 96: return radio(mode == 0);
    case 84: case 97: return radio(mode == 1);
    case 103: return radio(wp->htmlMode == 2);
    case 104: return radio(wp->htmlMode != 2);
    case 105: return check(wp->viewHtmlTags);
    case 107: case 170: case 171: case 172: case 173: case 174: case 289: case 291: case 479:
      return !WpCursorInFlow(wp) || ro ? 1 : 0;
    case 108: {
      const int start = wp->selStart.bead;
      if (emptySelection(wp) && inTableRow(wp, start)) return 1;
      return WpFootnoteBeadRef(wp, start) || WpCursorInFrame(wp, start) || ro ? 1 : 0;
    }
    // The host has no audio.
    case 109: return KV_CMD_NOT_INSTALLED;
    case 115:
      return inTableRow(wp, wp->selStart.bead) || inTableRow(wp, wp->selEnd.bead) ||
                     WpCursorInFrame(wp, wp->selStart.bead) || ro
                 ? 1
                 : 0;
    case 131: case 132: {
      if (!WpCursorInFlow(wp) || ro) return 1;
      const auto* s = static_cast<const EdSectionBead*>(bead(wp, sectionAfter(wp, wp->selStart.bead)));
      if (!s) return 1;
      return s->hdrFtrMode[n == 131 ? WP_HF_ODD_HEADER : WP_HF_ODD_FOOTER] == 1 ? 1 : 0;
    }
    case 159: return !WpCursorInFrame(wp, wp->selStart.bead) || ro ? 1 : 0;
    case 175: return !WpLinksExist(wp) || ro ? 1 : 0;
    case 178: case 179: case 180: {
      static constexpr int kPictures[] = {2, 3, 1};
      return emptySelection(wp) || !WpHavePictureSelected(wp, kPictures[n - 178]) || ro ? 1 : 0;
    }
    case 185: case 203: return WpHaveTableInSelection(wp) || ro ? 1 : 0;
    case 186: return !WpHaveTableInSelection(wp) || ro ? 1 : 0;
    case 205: return WpTableHeadingMenuState(wp);
    case 206: {
      if (ro) return 1;
      const int start = wp->selStart.bead;
      if (emptySelection(wp)) return headingRow(wp, rowOf(wp, start)) ? 0 : 1;
      return classOf(wp, start) != ED_ROW_START && headingRow(wp, rowOf(wp, start)) ? 0 : 1;
    }
    case 210: return check(wp->formMode);
    // The host has no spelling library.
    case 2: case 213: case 214: case 215: case 216: case 217: case 218: case 219: case 220: return 1;
    case 245: return check(a.debugMode);
    case 249: return textCheck(wp, WP_TM_BOLD, WP_TF_BOLD);
    case 250: return textCheck(wp, WP_TM_ITALIC, WP_TF_ITALIC);
    case 251: return textCheck(wp, WP_TM_UNDERLINE, WP_TF_UNDERLINE);
    case 252: return justifyCheck(wp, 0);
    case 253: return justifyCheck(wp, 2);
    case 254: return justifyCheck(wp, 1);
    case 255: return justifyCheck(wp, 3);
    case 442: return ro || !wp->savedParaBead ? 1 : 0;
    case 443: return ro || !wp->savedParaBead ? 1 : check(a.savedParaFlag);
    default: break;
  }
  return 0;
}

WPX* taskInstance() {
  WPX* wp = nullptr;
  return extractWPXFromDataPtr(KV_NULL, &wp) == 0 ? wp : nullptr;
}

// A Dedir shell asks its menus' states here.
const bool kFrameHooked = (WpFrameCmdStatusHook = KvWPCmdStatus, true);

int forward(const char* name, int value, int* flag, int symbol, char* text) {
  WPX* wp = taskInstance();
  if (!wp) {
    if (flag) *flag = 0;
    return 0;
  }
  return WpCmdStatus(wp, name, value, flag, symbol, text);
}

}  // namespace

int WpCmdStatus(WPX* wp, const char* name, int, int* flag, int symbol, char* text) {
  if (flag) *flag = 0;
  if (symbol == -1) return combo(wp, name, text);
  if (symbol == 0) return statusMacro(wp, name);
  const int start = blockStart();
  if (symbol < start) return 0;
  const int n = symbol - start;
  if (n < 1 || n > kLastRule) return statusMacro(wp, name);
  switch (kRules.rule[n]) {
    case R_ZERO: return 0;
    case R_GREY: return 1;
    case R_READ_ONLY: return readOnly(wp) ? 1 : 0;
    case R_MACRO: return statusMacro(wp, name);
    case R_RESTRICTED:
      return childDocument(wp) || (wp->htmlMode && sessionVarSet(wp, "htmlInsetTrueName$")) ? 1 : 0;
    case R_OWN: break;
  }
  return ownRule(wp, n);
}

int WpUndoMenuState(WPX* wp) {
  if (!wp->canUndo && !wp->typingStepOpen) return 1;
  const bool stepOpen = wp->undoDepth > (wp->typingStepOpen ? 1 : 0);
  return stepOpen || readOnly(wp) || buttonHeld(wp) ? 1 : 0;
}

int WpRedoMenuState(WPX* wp) {
  return wp->canRedo && wp->undoDepth == 0 && !readOnly(wp) && !buttonHeld(wp) ? 0 : 1;
}

int WpCutMenuState(WPX* wp) { return emptySelection(wp) || readOnly(wp) || buttonHeld(wp) ? 1 : 0; }
int WpCopyMenuState(WPX* wp) { return emptySelection(wp) ? 1 : 0; }
int WpPasteMenuState(WPX* wp) { return readOnly(wp) || buttonHeld(wp) ? 1 : 0; }

int WpTableHeadingMenuState(WPX* wp) {
  if (readOnly(wp)) return 1;
  const int from = std::min(wp->selStart.bead, wp->selEnd.bead), to = std::max(wp->selStart.bead, wp->selEnd.bead);
  int row = rowOf(wp, from);
  for (int i = from; !row && i <= to; ++i)
    if (classOf(wp, i) == ED_ROW_START) row = i;
  if (!row) return 1;
  const auto* first = static_cast<const EdRowStartBead*>(bead(wp, row));
  // Heading rows are the table's first rows: every row above must be one.
  for (int i = row - 1; i > 0; --i) {
    const EdBead* e = bead(wp, i);
    if (e->beadClass == ED_ROW_START) {
      const auto* r = static_cast<const EdRowStartBead*>(e);
      if (r->tableId != first->tableId) break;
      if (!r->heading) return 1;
    } else if (!EdInTable(e)) {
      break;
    }
  }
  for (int i = row; i <= to; ++i)
    if (classOf(wp, i) == ED_ROW_START && (headingRow(wp, i) != (first->heading != 0))) return 3;
  return first->heading ? 2 : 3;
}

bool WpIsCommandAvailable(WPX* wp, const char* name) {
  const int symbol = KelCaselessLookupSymbol(name);
  if (symbol == 0) return true;
  int flag = 0;
  char text[KV_CMD_TEXT_SIZE] = "";
  const int state = WpCmdStatus(wp, name, 0, &flag, symbol, text);
  return state != KV_CMD_GREYED && state != KV_CMD_NOT_INSTALLED;
}

int WpInactiveKeyError(WPX* wp, const char* name) {
  const int start = blockStart();
  const int id = KelCaselessLookupSymbol(name);
  if (id == start + 32 || id == start + 33) {
    WpSetStatusLine(wp, XLT(id == start + 32 ? "Nothing to Undo" : "Nothing to Redo"));
    WpRingTheBell(wp);
    if (DsStateOf(wp) && DsStateOf(wp)->ownDisplay) gdk_beep();
    return id;
  }
  return start;
}

std::string WpChoiceArgument(int beadIndex, const char* choice) {
  std::string arg = "WP_PUT_TEXT_IN_CELL@ " + std::to_string(beadIndex) + " \"";
  for (const char* p = choice ? choice : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') arg += '\\';
    arg += *p;
  }
  return arg + "\"";
}

int KvWPCmdStatus(GtkWidget*, void* wpx, const char* name, int value, int* flag, int symbol, char* text) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp || wp->magic != WPX_MAGIC) return 0;
  switch (WpAppOf(wp).taskMode) {
    case WP_MODE_WP: case WP_MODE_ME: case WP_MODE_EQ: case WP_MODE_HTML:
      return WpCmdStatus(wp, name, value, flag, symbol, text);
    default: return 0;
  }
}

// The context menu.
namespace {

struct RmList {
  std::vector<WpRmItem> items;
  void add(const char* label, const char* macro, const std::string& arg, int on) {
    items.push_back({label, macro, arg, on});
  }
};

char* trueCopy(const std::string& s) {
  auto* out = static_cast<char*>(TrueMalloc(s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// The pointer's gob in the window, or null when it is outside.
FmGob* gobUnderPointer(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d || !d->workWidget || !d->workWidget->window) return nullptr;
  int x = 0, y = 0;
  gdk_window_get_pointer(d->workWidget->window, &x, &y, nullptr);
  if (x < 0 || y < 0 || x >= d->winWidth || y >= d->winHeight) return nullptr;
  return DsGetGobFromXY(wp, x, y, false);
}

// Whether the bead lies after the split of the field that starts at f.
bool inFieldValue(WPX* wp, int f, int b) {
  int depth = 0;
  for (int i = f + 1; i < b && i < wp->numBeads; ++i) {
    const int c = classOf(wp, i);
    if (c == ED_FIELD_START) ++depth;
    else if (c == ED_FIELD_END) --depth;
    else if (c == ED_FIELD_SPLIT && depth == 0) return true;
  }
  return false;
}

// The choice list of the bead: the entry field or cell holding it, and its entry id's
// document variable when that holds an array.
bool choiceList(WPX* wp, int b, RmList* menu) {
  int owner = 0;
  const char* id = nullptr;
  const int f = EdEnclosingFieldStart(wp, b);
  if (f && inFieldValue(wp, f, b)) {
    const auto* field = static_cast<const EdFieldStartBead*>(bead(wp, f));
    if (field->fieldType == kEntryField) owner = f, id = field->entryNames[WP_ENTRY_TAG];
  }
  if (!id && inTableRow(wp, b)) {
    for (int i = b; i < wp->numBeads; ++i)
      if (classOf(wp, i) == ED_CELL_END) {
        owner = i, id = static_cast<const EdCellEndBead*>(bead(wp, i))->entryId;
        break;
      }
  }
  if (!id || !*id) return false;
  // The variable's value is decoded afresh for each look-up: it is ours to free.
  KelData v = WpGetDocVar(wp, id);
  if (!KvIsArray(v)) {
    KvFreeData(v);
    return false;
  }
  for (int i = 0; i < KvArraySize(v); ++i) {
    const KelData e = KvArrayElement(v, i);
    const char* s = KvIsString(e) ? KvStrPtrFromArray(v, i) : nullptr;
    if (!s || !*s) continue;
    const std::string label = std::string("\"") + s + "\"";
    menu->add(label.c_str(), "WP_RUN_MACRO$", WpChoiceArgument(owner, s), 1);
  }
  KvFreeData(v);
  return true;
}

// The Undo or Redo item, labelled by its macro; left out when the macro fails.
void undoItem(RmList* menu, const char* typeMacro, const char* macro, int state) {
  uintptr_t label = KV_NULL;
  if (KelCallByName(typeMacro, &label, 0) != 0) return;
  if (KvIsString(label)) menu->add(KvStrPtrFromDataPtr(label), macro, "", state == 0);
  KvFreeData(label);
}

void htmlItems(WPX* wp, RmList* menu) {
  int f = wp->selStart.bead;
  if (classOf(wp, f) != ED_FIELD_START) f = EdEnclosingFieldStart(wp, f);
  const auto* field = static_cast<const EdFieldStartBead*>(bead(wp, f));
  if (!field || field->beadClass != ED_FIELD_START) return;
  const int type = field->fieldType;
  if ((type == 7 || type == 6) && field->block[2] == 2) {
    menu->add(XLT("Graphics URL..."), "HTML_EDIT_GRAPHICS_DLG@", "", 1);
    menu->add(XLT("Hyperlink..."), "HTML_EDIT_LINK_DLG@", "", 1);
  } else if (type == 16 && strcasecmp(field->compiledName, "WP_HTML_HYPERLINK@") == 0) {
    menu->add(XLT("Hyperlink..."), "HTML_EDIT_LINK_DLG@", "", 1);
  } else if (type == 17) {
    menu->add(XLT("Hypertarget..."), "HTML_EDIT_TARGET_DLG@", "", 1);
  }
}

}  // namespace

std::vector<WpRmItem> WpBuildRmMenu(WPX* wp, int pointerBead) {
  RmList menu;
  if (wp->formMode && pointerBead > 0 && choiceList(wp, pointerBead, &menu)) return menu.items;
  if (WpAppOf(wp).debugMode) {
    static constexpr const char* kDebug[][2] = {
        {"Break", "ME_DEBUG_BREAK$"}, {"Clear", "ME_DEBUG_CLEAR$"}, {"Clear All", "ME_DEBUG_CLEAR_ALL$"},
        {"Cont", "ME_DEBUG_CONT$"},   {"Run", "ME_DEBUG_RUN$"},     {"Print", "ME_DEBUG_PRINT$"},
    };
    for (const auto& d : kDebug) menu.add(XLT2("ME Debug command", d[0]), d[1], "", 1);
    return menu.items;
  }
  undoItem(&menu, "WP_UNDO_TYPE@", "WP_UNDO@", WpUndoMenuState(wp));
  undoItem(&menu, "WP_REDO_TYPE@", "WP_REDO@", WpRedoMenuState(wp));
  menu.add(XLT("Cut"), "WP_CUT@", "", WpCutMenuState(wp) == 0);
  menu.add(XLT("Copy"), "WP_COPY@", "", WpCopyMenuState(wp) == 0);
  menu.add(XLT("Paste"), "WP_PASTER@", "", WpPasteMenuState(wp) == 0);
  if (wp->htmlMode == 1) htmlItems(wp, &menu);
  return menu.items;
}

// The context-menu builder needs a pointer position only for a form's choice lists.
int WpSetRmInfo(void* menu) {
  WPX* wp = taskInstance();
  if (!wp) return 0;
  const FmGob* g = wp->formMode ? gobUnderPointer(wp) : nullptr;
  const std::vector<WpRmItem> m = WpBuildRmMenu(wp, g ? g->start.bead : 0);
  const size_t n = m.size();
  auto** labels = static_cast<char**>(TrueMalloc((n + 1) * sizeof(char*)));
  auto** macros = static_cast<char**>(TrueMalloc((n + 1) * sizeof(char*)));
  auto** args = static_cast<char**>(TrueMalloc((n + 1) * sizeof(char*)));
  auto* enabled = static_cast<int*>(TrueMalloc((n + 1) * sizeof(int)));
  for (size_t i = 0; i < n; ++i) {
    labels[i] = trueCopy(m[i].label);
    macros[i] = trueCopy(m[i].macro);
    args[i] = m[i].args.empty() ? nullptr : trueCopy(m[i].args);
    enabled[i] = m[i].enabled;
  }
  xmSetRmInfo(menu, int(n), labels, macros, args, enabled);
  return 0;
}

WPX* WPUpdateMenuBarInfo(int mode) {
  WPX* wp = taskInstance();
  if (!wp) return nullptr;
  WpAppOf(wp).menuBarMode = mode;
  return wp;
}

int DCCmdStatus(const char* name, int value, int* flag, int symbol, char* text) {
  return forward(name, value, flag, symbol, text);
}
int EQCmdStatus(const char* name, int value, int* flag, int symbol, char* text) {
  return forward(name, value, flag, symbol, text);
}
int HTMLCmdStatus(const char* name, int value, int* flag, int symbol, char* text) {
  return forward(name, value, flag, symbol, text);
}
int MECmdStatus(const char* name, int value, int* flag, int symbol, char* text) {
  return forward(name, value, flag, symbol, text);
}

// The package functions of the menus.
namespace {

WPX* callingInstance() {
  WPX* wp = taskInstance();
  if (!wp) KelStrAbort(4135, XLT("No document"), nullptr);
  return wp;
}

// "Undo Typing" from the undo log's label of the step, "Undo" when it has none.
int undoType(uintptr_t, const void* redo) {
  WPX* wp = callingInstance();
  int undos = 0, redos = 0, depth = 0;
  char *undoLabel = nullptr, *redoLabel = nullptr;
  WpUndoStatus(wp, &undos, &undoLabel, &redos, &redoLabel, &depth);
  const char* label = redo ? redoLabel : undoLabel;
  std::string text = XLT(redo ? "Redo" : "Undo");
  if (label && *label) text += std::string(" ") + label;
  if (undoLabel) TaskFree(wp->task, undoLabel);
  if (redoLabel) TaskFree(wp->task, redoLabel);
  KelRetData = KvMakeStrData(int(text.size()), text.c_str());
  return 0;
}

// The Tab key: in a table (or a form) the cursor goes to the start of the next cell
// (after the last one, past the table), else a tab is typed at the cursor.
int tabKey(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  if (wp->formMode || wp->selColumns || WpBeadInRow(wp, wp->selEnd.bead)) {
    KvFreeData(WpKelDoIt(wp, 2275, KvMakeIntData(0), KV_NULL, KV_NULL, KV_NULL, KV_NULL));
    // The cell comes selected whole: typing goes in at its start.
    if (wp->selColumns) {
      wp->selEnd = wp->selStart;
      wp->selColumns = 0;
      WpLegalizeCursor(wp);
    }
  } else {
    KelData tab = KvMakeStrData(1, "\t");
    struct Free {
      KelData v;
      ~Free() { KvFreeData(v); }
    } freeing{tab};
    KvFreeData(WpKelDoIt(wp, 2257, tab, KV_NULL, KV_NULL, KV_NULL, KV_NULL));
  }
  KelRetData = KV_NULL;
  return 0;
}

// A view setting of the display, by the place of its command.
bool* viewFlag(DsDisplay* d, intptr_t n) {
  switch (n) {
    case 64: return &d->rulersShown;
    case 65: return &d->pilcrows;
    case 66: return &d->breaks;
    case 67: return &d->fieldCodes;
    case 68: return &d->showAllBoundaries;
    case 69: return &d->cellBoundaries;
    case 70: return &d->hdrFtrBoundaries;
    case 71: return &d->picturesShown;
    default: return nullptr;
  }
}

int viewToggle(uintptr_t, const void* place) {
  WPX* wp = callingInstance();
  DsDisplay* d = DsState(wp);
  if (bool* on = viewFlag(d, reinterpret_cast<intptr_t>(place))) {
    *on = !*on;
    if (on == &d->fieldCodes) {
      wp->showFieldMethods = *on;
      WpLegalizeCursor(wp);
      // Methods and values take other room: the fields' lines are laid out again.
      if (wp->numBeads > 1) FmBeadsChanged(wp, 1, wp->numBeads - 1);
    }
    // The frame shows or hides its rulers.
    if (on == &d->rulersShown) (*on ? RuveAddWpRuler : RuveRemoveWpRuler)(wp);
    DsRedrawScreen(wp);
  }
  KelRetData = KV_NULL;
  return 0;
}

int viewTextMode(uintptr_t, const void* mode) {
  WPX* wp = callingInstance();
  DsDisplay* d = DsState(wp);
  const int m = int(reinterpret_cast<intptr_t>(mode));
  if (d->imageText != m) {
    d->imageText = m;
    DsTossCache(wp);
    DsRedrawScreen(wp);
  }
  KelRetData = KV_NULL;
  return 0;
}

int zoomTo(uintptr_t, const void* percent) {
  WPX* wp = callingInstance();
  const int z = int(reinterpret_cast<intptr_t>(percent));
  DsChangeZoomFactor(wp, z, z);
  DsRedrawScreen(wp);
  KelRetData = KV_NULL;
  return 0;
}

// Runs a built-in for a menu command; a failure is told in the host's alert (the
// message box without a display), after the subject given when there is one.
// Whether it ran.
bool doItShowingFailure(WPX* wp, int code, KelData a1, KelData a2, const std::string& subject,
                        KelData* result = nullptr) {
  try {
    KelData r = WpKelDoIt(wp, code, a1, a2, KV_NULL, KV_NULL, KV_NULL);
    if (result) *result = r;
    else KvFreeData(r);
    return true;
  } catch (const KelMacroError& e) {
    const char* known = e.text.empty() ? KvGetStr(e.code) : e.text.c_str();
    KvShowFailure(subject, known);
    return false;
  }
}

// File > Print: the whole document printed as PostScript to the file beside it (the
// document's name with ".ps"), which the status line names; a failure is told.
int printDocument(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  KelRetData = KV_NULL;
  const std::string path = WpAppOf(wp).path.empty() ? std::string("untitled") : WpAppOf(wp).path;
  const std::string out = path + ".ps";
  KelData request = KvMakeArray(0);
  const char* texts[] = {"", out.c_str(), "", ""};
  for (int i = 0; i < 4; ++i) request = KvAddStrToArray(request, i, texts[i]);
  const int numbers[] = {1, 0, 0, 0, -1, 1, 1};
  for (int i = 0; i < 7; ++i) request = KvAddIntToArray(request, 4 + i, numbers[i]);
  if (doItShowingFailure(wp, 2378, request, KV_NULL, out))
    WpSetStatusLine(wp, (std::string(XLT("Printed to")) + " " + out).c_str());
  KvFreeData(request);
  return 0;
}

// Insert > Table...: the columns and rows asked in the host's dialog, the table of
// that size (the cells sharing the width of the text) inserted at the cursor.
int insertTable(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  KelRetData = KV_NULL;
  int rows = 2, columns = 2;
  if (!KvAskForTableSize(&rows, &columns)) return 0;
  KelData settings = KvMakeArray(0);
  const int values[9] = {rows, columns, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) settings = KvAddIntToArray(settings, i, values[i]);
  KelData at = WpKelLocationArray(wp, wp->selStart);
  KelData first = KV_NULL;
  // The typing goes on in the new table's first cell.
  if (doItShowingFailure(wp, 2213, settings, at, "", &first)) {
    WpLoc loc{};
    WpLocationFromKel(wp, first, &loc);
    wp->selStart = wp->selEnd = loc;
    wp->selColumns = 0;
    WpLegalizeCursor(wp);
  }
  KvFreeData(first);
  KvFreeData(settings);
  KvFreeData(at);
  return 0;
}

// Text > Paragraph Style...: the document's styles offered in the host's dialog, the
// one the selected paragraphs share (the style combo's text) in its entry; the chosen
// style is applied to them, and a name the document has no style of is told.
int paragraphStyle(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  KelRetData = KV_NULL;
  KelData list = WpKelDoIt(wp, 2025, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  std::vector<std::string> names;
  for (int i = 0; KvIsArray(list) && i < KvArraySize(list); ++i)
    if (const char* n = KvStrPtrFromArray(list, i); n && *n) names.push_back(n);
  KvFreeData(list);
  char current[KV_CMD_TEXT_SIZE] = "";
  int flag = 0;
  WpCmdStatus(wp, "@WP_MENU_COMBO_STYLE@", 0, &flag, -1, current);
  std::string chosen;
  if (!KvAskForChoice(XLT("Paragraph Style"), XLT("Apply the paragraph style:"), names, current, &chosen)) return 0;
  if (std::find(names.begin(), names.end(), chosen) == names.end()) {
    KvShowMessage((chosen + ": " + XLT("The document has no style of this name.")).c_str());
    return 0;
  }
  KelData name = KvMakeStrData(int(chosen.size()), chosen.c_str());
  doItShowingFailure(wp, 2477, name, KV_NULL, chosen);
  KvFreeData(name);
  return 0;
}

// File > Close: the window's close request, as its close button makes it, so that
// unsaved changes are asked about.
int closeWindow(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  KelRetData = KV_NULL;
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!f || !f->shell || !f->shell->window) return 0;
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(f->shell->window));
  ev->any.send_event = TRUE;
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  return 0;
}

// File > Save As: the name asked in the host's dialog (a name without a folder goes
// beside the document), a file already there replaced only when the user says so,
// then the document renamed as after a save under a new name, saved, and its window
// titled by it. A save that fails gives the document its old name back; a name the
// document cannot take (its folder is not there) is told in an alert, as a failed
// save is.
int saveAs(uintptr_t, const void*) {
  WPX* wp = callingInstance();
  KelRetData = KV_NULL;
  const std::string old = WpAppOf(wp).path;
  std::string name;
  if (!KvAskForSaveAsPath(old, &name)) return 0;
  const bool existed = access(name.c_str(), F_OK) == 0;
  if (const int status = WpRenameDoc(wp, name.c_str(), 0)) {
    // Told in an alert, as a failed save is (a folder that is not there).
    KvShowFailure(name, KvGetStr(status));
    return 0;
  }
  if (!WpSaveShowingFailure(wp)) {
    // The save takes its file before it writes: a new file it could not fill goes.
    struct stat st {};
    if (!existed && stat(name.c_str(), &st) == 0 && st.st_size == 0) unlink(name.c_str());
    WpRenameDoc(wp, old.c_str(), 0);
  }
  WpKelDoIt(wp, 2497, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  return 0;
}

const void* place(intptr_t n) { return reinterpret_cast<const void*>(n); }

const char* const kNames[] = {
    "WP_CLOSE_WINDOW$",     "WP_INSERT_TABLE$",       "WP_PARAGRAPH_STYLE$",   "WP_PRINT$",
    "WP_REDO_TYPE@",        "WP_SAVE_AS$",            "WP_TAB_KEY@",           "WP_UNDO_TYPE@",
    "WP_VIEW_ALL_BOUNDS$",  "WP_VIEW_BREAKS$",
    "WP_VIEW_CELL_BOUNDS$", "WP_VIEW_DRAFT_TEXT$",    "WP_VIEW_FIELD_METHODS$", "WP_VIEW_GRAPHICS$",
    "WP_VIEW_HDRFTR_BOUNDS$", "WP_VIEW_PILCROWS$",    "WP_VIEW_RULER$",        "WP_VIEW_WYSIWYG_TEXT$",
    "WP_ZOOM_100$",         "WP_ZOOM_120$",           "WP_ZOOM_150$",          "WP_ZOOM_200$",
    "WP_ZOOM_300$",         "WP_ZOOM_400$",           "WP_ZOOM_40$",           "WP_ZOOM_60$",
    "WP_ZOOM_80$",
};
const KelPackageMacro kNatives[] = {
    {"WP_CLOSE_WINDOW$", closeWindow, nullptr},
    {"WP_INSERT_TABLE$", insertTable, nullptr},
    {"WP_PARAGRAPH_STYLE$", paragraphStyle, nullptr},
    {"WP_PRINT$", printDocument, nullptr},
    {"WP_REDO_TYPE@", undoType, place(1)},
    {"WP_SAVE_AS$", saveAs, nullptr},
    {"WP_TAB_KEY@", tabKey, nullptr},
    {"WP_UNDO_TYPE@", undoType, nullptr},
    {"WP_VIEW_ALL_BOUNDS$", viewToggle, place(68)},
    {"WP_VIEW_BREAKS$", viewToggle, place(66)},
    {"WP_VIEW_CELL_BOUNDS$", viewToggle, place(69)},
    {"WP_VIEW_DRAFT_TEXT$", viewTextMode, place(0)},
    {"WP_VIEW_FIELD_METHODS$", viewToggle, place(67)},
    {"WP_VIEW_GRAPHICS$", viewToggle, place(71)},
    {"WP_VIEW_HDRFTR_BOUNDS$", viewToggle, place(70)},
    {"WP_VIEW_PILCROWS$", viewToggle, place(65)},
    {"WP_VIEW_RULER$", viewToggle, place(64)},
    {"WP_VIEW_WYSIWYG_TEXT$", viewTextMode, place(1)},
    {"WP_ZOOM_100$", zoomTo, place(100)},
    {"WP_ZOOM_120$", zoomTo, place(120)},
    {"WP_ZOOM_150$", zoomTo, place(150)},
    {"WP_ZOOM_200$", zoomTo, place(200)},
    {"WP_ZOOM_300$", zoomTo, place(300)},
    {"WP_ZOOM_400$", zoomTo, place(400)},
    {"WP_ZOOM_40$", zoomTo, place(40)},
    {"WP_ZOOM_60$", zoomTo, place(60)},
    {"WP_ZOOM_80$", zoomTo, place(80)},
};
static_assert(sizeof kNames / sizeof kNames[0] == sizeof kNatives / sizeof kNatives[0]);

}  // namespace

const char* const* WpMenuNativeNames(int* count) {
  *count = int(sizeof kNames / sizeof kNames[0]);
  return kNames;
}

const KelPackageMacro* WpMenuNatives(int* count) {
  *count = int(sizeof kNatives / sizeof kNatives[0]);
  return kNatives;
}

// Here, in the library, rather than beside the event loop: the menu's Save As calls
// it, and programs that link the library without the task's loop take the menus.
bool WpSaveShowingFailure(WPX* wp) {
  try {
    WpKelDoIt(wp, 2034, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
    return !wp->modified;
  } catch (const KelMacroError& e) {
    const char* known = e.text.empty() ? KvGetStr(e.code) : e.text.c_str();
    const std::string path = WpAppOf(wp).path + ": ";
    std::string shown = known && *known ? known : XLT("The document could not be saved.");
    if (shown.compare(0, path.size(), path) != 0) shown.insert(0, path);
    if (!e.path.empty() && e.path != WpAppOf(wp).path) shown += " (" + e.path + ")";
    WpUiNotesOf(wp).errorBoxes.push_back(shown);
    SuperMessage(shown.c_str());
    return false;
  }
}
