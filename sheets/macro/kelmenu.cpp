// Menu items are numbered by the host's "ss_syms" module; the rules below are keyed by
// the local number. The range state the character items read is computed once per
// menu update (the host's update key) and kept with the context.
#include "kelmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "clipboard.h"
#include "entrysvc.h"
#include "kelcells.h"
#include "kelclip.h"
#include "kelobjects.h"
#include "kelrange.h"
#include "kelstate.h"
#include "kvfontsetup.h"
#include "kvgewidgets.h"
#include "kvmodules.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "marks.h"
#include "ofruntime.h"
#include "ssedline.h"
#include "sspreview.h"
#include "objgeom.h"
#include "ssobj.h"
#include "ssprofile.h"
#include "typeface.h"
#include "uisvc.h"
#include "viewspans.h"
#include "xlt.h"

namespace {

// Local ids greyed while the edit line is active. SSCmdStatus searches the list from end to end,
// so its order does not matter.
constexpr int kEditModeIds[] = {
    4,   5,   7,   8,   9,   26,  27,  33,  34,  35,  36,  10,  42,  43,  40,  41,  106, 107, 110, 111, 112, 113, 114,
    115, 117, 118, 116, 119, 120, 121, 136, 137, 138, 139, 140, 142, 143, 145, 146, 147, 156, 157, 159, 160, 162, 163,
    164, 165, 166, 167, 168, 169, 170, 171, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 193, 196, 195, 199,
    200, 45,  207, 208, 209, 210, 212, 213, 214, 215, 216, 217, 218, 222, 223, 224, 225, 226, 233, 234, 235, 236, 237,
    238, 239, 240, 241, 243, 244, 245, 247, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 279, 281, 282,
    283, 284, 285, 286, 287, 288, 290, 291, 292, 293, 294, 295, 296, 298, 299, 300, 301, 317, 303, 457};
static_assert(std::size(kEditModeIds) == 135);

// Ids and inclusive runs of ids greyed on a locked sheet.
constexpr std::pair<int, int> kLockedIds[] = {
    {6, 6},     {10, 10},   {34, 34},   {46, 46},   {125, 126}, {128, 128}, {130, 130}, {133, 135}, {148, 148},
    {150, 152}, {154, 155}, {176, 176}, {178, 178}, {182, 182}, {265, 270}, {273, 278}, {280, 282}, {289, 289},
    {297, 297}, {299, 299}, {304, 324}, {326, 327}, {329, 331}, {336, 338}, {371, 371}, {374, 415}, {423, 426},
    {430, 431}, {434, 434}, {437, 457}};

// Indexed by menu id in rule(): 265 to 270 take entries 0 to 5 and 273 to 277 take entries 6 to
// 10. Moving an entry ties the mark to the wrong menu item.
constexpr const char* kFaceItems[] = {"Times",   "",            "Courier",          "Symbol",
                                      "Bookman", "Zapf Dingbats", "Avant Garde",    "Helvetica Narrow",
                                      "New Century Schoolbook", "Palatino", "Zapf Chancery"};
// Entry i belongs to id 304 + i, so 12 points is id 307.
constexpr int kPointSizes[] = {6, 8, 10, 12, 14, 18, 24, 36};
// Entry i belongs to id 347 + i, so 100 percent is id 350. Id 356 is the choice for a zoom not
// listed here.
constexpr int kZooms[] = {40, 60, 80, 100, 120, 150, 200, 300, 400};

// The cached range state of a context's menu update.
struct MenuCache {
  // The update key the state was computed for; -1 before the first one.
  int key = -1;
  std::string range;
  SSRangeState state{};
  // The menu bar state of each window, by window index 0 to 3.
  int32_t menuBar[4] = {};
};
// The map is made on first use and never destroyed, so the callback can still use it late in the
// process. A freed context's entry is erased, which keeps a new context at the same address from
// reading old state.
std::map<const SSX*, MenuCache>& caches() {
  static auto* m = new std::map<const SSX*, MenuCache>;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m->erase(c); }), true);
  return *m;
}

// The context is found through the calling task's top process. It can be null, which the entry
// points below check first.
SSX* callerContext() { return KvGetSSTaskInfo(RuveTopPidFromPid(RuveMyPid())); }

bool editLineActive(const SSX* ctx) { return ssEditing(ctx); }

// The text the active editor holds, without its leading blanks.
std::string editLineText(SSX* ctx) {
  // No active editor, or an editor without text, gives an empty string.
  SSEditLine* e = ssActiveEditor(ctx);
  const char* t = e ? SSGetEditLineStr(ctx, e) : "";
  return t ? t : "";
}

// The preview's pages of its current view; 0 when there is none.
int previewPages(const PreviewState* pv) {
  // The current view must be a valid index and have a page list; otherwise there are no pages to
  // step through.
  if (pv->curView < 0 || size_t(pv->curView) >= pv->pageLists.size() || !pv->pageLists[size_t(pv->curView)].pages)
    return 0;
  return pv->pageLists[size_t(pv->curView)].pages->count;
}

bool previewOpen(SSX* ctx) { return ctx->preview && ctx->preview->previewActive; }

// The option bits of the document's second settings byte.
bool docOption(const SSDoc* d, int bit) { return (d->calcFlags[1] >> bit) & 1; }

// The range text is refreshed on every call, but the state only when the key differs from the
// cached one. Two items asked with the same key share one computation, even if the mark moves
// between them.
const SSRangeState& rangeState(SSX* ctx, int key) {
  MenuCache& c = caches()[ctx];
  char text[1025] = "";
  Rng mark;
  // GetMark returns 0 when it has filled in a mark; without one the open cell stands in as a
  // one-cell range.
  if (!GetMark(ctx, 1, 0, &mark)) {
    DspOneRange(ctx, &mark, text, sizeof text);
  } else if (ctx->curWin) {
    const Coord o = ctx->curWin->openCell;
    const Rng one{o.row, o.row, o.col, o.sheet, o.col, o.sheet};
    DspOneRange(ctx, &one, text, sizeof text);
  }
  c.range = text;
  if (key != c.key) {
    c.key = key;
    std::string over = c.range;
    // With this switch on, the state is read from the open cell alone, while the cached text still
    // names the mark.
    if (SSUseOpenCellForRanges && ctx->curWin) {
      const Coord o = ctx->curWin->openCell;
      const Rng one{o.row, o.row, o.col, o.sheet, o.col, o.sheet};
      char cell[64] = "";
      DspOneRange(ctx, &one, cell, sizeof cell);
      over = cell;
    }
    SSRngList* list = ssConRngStr(ctx, over.c_str());
    ssGetRangeState(ctx, list, &c.state);
    // The list is only needed to fill the state and is freed here; the state itself lives in the
    // cache.
    ssFreeRngList(list);
  }
  return c.state;
}

int check(bool on) { return on ? SS_MENU_CHECKED : SS_MENU_UNCHECKED; }
int option(bool chosen) { return chosen ? SS_MENU_CHOSEN : SS_MENU_OPTION; }
int greyIf(bool grey) { return grey ? SS_MENU_GREYED : SS_MENU_ENABLED; }

bool sysVarSet(const char* name) {
  const char* v = KelGetSysVar(name);
  return v && *v;
}

int objectCount(SSX* ctx) {
  int n = 0;
  for (int s = 0; s < ctx->doc->nPlates; ++s) n += ctx->doc->plates[s].nObjs;
  return n;
}

// Exactly one selected object of the kind (0 any) on all sheets.
bool oneSelected(SSX* ctx, uint32_t kind) { return ssExactlyOneObjSelected(ctx, kind ? int(kind) : 65535, 0) == 1; }

// Stops at the first chart on any sheet. The test is on one bit of the type, so other bits may be
// set beside it.
bool hasCharts(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s)
    for (int i = 0; i < ctx->doc->plates[s].nObjs; ++i)
      if (ctx->doc->plates[s].objs[i]->type & 2) return true;
  return false;
}

// Single ids are decided in the switch, runs of ids by the range tests after it, and an id that
// matches neither is enabled. SSCmdStatus has already dealt with the locked sheet, edit mode and
// window rules.
int rule(SSX* ctx, int id, int key) {
  const SSDoc* d = ctx->doc;
  // Called only by the cases that need it, so an item that does not depend on the range causes no
  // range computation.
  auto rs = [&]() -> const SSRangeState& { return rangeState(ctx, key); };
  switch (id) {
    // Only 1 shows a check; every other value of the state shows the item unchecked.
    case 6: return check(rs().bold == 1);
    case 10: case 178: case 282: return greyIf(!ssHasNames(ctx, 2));
    case 34: {
      int n = 0;
      getJustNamedViews(ctx, 1, &n, 1);
      return greyIf(n == 0);
    }
    case 46: return check(rs().protect == 1);
    case 115: case 166: case 176: case 182: return greyIf(!ssHasNames(ctx, 1));
    case 125: case 126: case 128: case 130: case 318: case 328: return greyIf(!hasCharts(ctx));
    case 133: return check(d->gridStyle != 0);
    case 134:
      // Page breaks cannot be switched while the page is fitted, so the item is greyed before its
      // check state is looked at.
      if (d->page.flags & PAGE_FIT) return SS_MENU_GREYED;
      return check(d->calcFlags[0] & CALC1_PAGE_BREAKS);
    case 135: return check(ctx->curWin && !ctx->curWin->noHeadings);
    case 148: return check(rs().italic == 1);
    case 150: return option(rs().hAlign == 3);
    case 151: return option(rs().hAlign == 0);
    case 152: return option(rs().hAlign == 1);
    case 154: return option(rs().hAlign == 4);
    case 155: return option(rs().hAlign == 2);
    case 157: {
      int n = 0;
      getJustNamedViews(ctx, 0, &n, 1);
      return greyIf(n == 0);
    }
    case 167: {
      // Greyed without a current view, and also for a view with no spans in either direction.
      const uint32_t view = ssGetCurView(ctx);
      return greyIf(!view || (ssViewSpans(ctx, view, true).empty() && ssViewSpans(ctx, view, false).empty()));
    }
    case 278: return option(rs().face == 0);
    case 280: return check(rs().underline == 1);
    case 281: return greyIf(d->undoState == 0);
    case 289: return check(rs().hidden == 1);
    case 297: {
      if (!ssHasNames(ctx, 3)) return SS_MENU_GREYED;
      // Outside editing, having names is enough. While editing, the text must begin like a
      // formula: "=A1" enables the item, "12" or an empty line greys it.
      if (!editLineActive(ctx)) return SS_MENU_ENABLED;
      const std::string t = editLineText(ctx);
      return greyIf(t.empty() || (t[0] != '+' && t[0] != '='));
    }
    case 299: case 336: case 337: case 338: case 343: case 344: return greyIf(objectCount(ctx) == 0);
    case 312: return check(rs().wrap == 1);
    case 313: case 314: case 315: case 316: return greyIf(SSNumChartsSelected(ctx, 0) >= 1);
    case 317: case 319: case 320: case 321: case 322: case 323: case 324: case 326: case 327: case 329: case 330:
    case 365:
      return greyIf(SSNumChartsSelected(ctx, 0) != 1);
    case 331: return greyIf(ssIOwnSelection(ctx) && d->clipState == 2);
    case 332: {
      // The variable means off, so the check is inverted: for uid 7, a non-empty "xoff$7$" shows
      // the item unchecked.
      char name[64];
      std::snprintf(name, sizeof name, "xoff$%d$", ctx->uid);
      return sysVarSet(name) ? SS_MENU_UNCHECKED : SS_MENU_CHECKED;
    }
    case 333: case 334: return SS_MENU_ENABLED;
    case 335: return greyIf(d->rtHash == 0);
    case 339: case 340: case 341: case 342: return greyIf(!oneSelected(ctx, 0));
    case 345: return check(!(ctx->curWin && ctx->curWin->noTabs));
    case 358: case 359: {
      const PreviewState* pv = ctx->preview;
      if (!pv) return SS_MENU_GREYED;
      const int views = int(pv->pageLists.size());
      if (views <= 1) return SS_MENU_GREYED;
      // Id 358 steps forward and 359 back. With three views, 358 is greyed at index 2 and 359 at
      // index 0.
      return greyIf(id == 358 ? pv->curView >= views - 1 : pv->curView <= 0);
    }
    case 360: case 361: {
      if (!previewOpen(ctx)) return SS_MENU_ENABLED;
      const PreviewState* pv = ctx->preview;
      const int pages = previewPages(pv);
      // The same for pages, 360 forward and 361 back: with five pages, 360 is greyed at index 4
      // and 361 at index 0. Without an open preview both stay enabled.
      return greyIf(pages <= 1 || (id == 360 ? pv->curPage >= pages - 1 : pv->curPage <= 0));
    }
    case 362: return check(previewOpen(ctx) && ctx->preview->trueSize);
    case 363: return check(previewOpen(ctx) && ctx->preview->marginsShown);
    // Chosen when the zoom is none of the listed ones: 110 chooses this item, 100 chooses id 350
    // instead.
    case 356: return option(std::find(std::begin(kZooms), std::end(kZooms), d->zoom) == std::end(kZooms));
    case 364: return check(ssKelUiState(ctx).syncScroll);
    case 368: return greyIf(d->rtHash != 0);
    case 369: {
      const char* v = KelGetSysVar("SS_ADDINS_INSTALLED");
      // An unset variable, or one that reads as zero, leaves the item enabled.
      return greyIf(v && std::atof(v) != 0);
    }
    case 423: return greyIf(!oneSelected(ctx, 1));
    case 424: return greyIf(!oneSelected(ctx, 32));
    case 425: return greyIf(!oneSelected(ctx, 64));
    case 426: return greyIf(!oneSelected(ctx, 16));
    case 427: return greyIf(!oneSelected(ctx, 0));
    case 371: return check(docOption(d, 1));
    // The host's windows carry no tool bar of their own.
    case 373: return SS_MENU_UNCHECKED;
    // The linguistic library is linked into the suite: spelling is always there.
    case 457: return SS_MENU_ENABLED;
    case 458: return greyIf(!docOption(d, 5));
    case 428: return check(ctx->curWin && ctx->curWin->showInCellEditLine);
    case 429: return check(ctx->curWin && ctx->curWin->showEditLine);
    case 430: return SS_MENU_MISSING;
    default: break;
  }
  if ((id >= 265 && id <= 270) || (id >= 273 && id <= 277)) {
    // The ids come in two runs with a gap at 271 and 272, so the second run is shifted: 273 gives
    // entry 6 and 277 entry 10.
    const char* face = kFaceItems[id <= 270 ? id - 265 : id - 273 + 6];
    // A table entry without text takes the host's default sans serif name.
    if (!*face) face = kvDefaultSansSerifFont;
    const int index = rs().face;
    const TypefaceTable& t = d->faceTable;
    // Index 0 has its own item, 278, so matching starts at 1. The bounds and null tests come
    // before the comparison because the index may lie outside the document's face table.
    return option(index >= 1 && index <= 255 && index < t.count && t.names[index] && std::strcmp(t.names[index], face) == 0);
  }
  if (id >= 304 && id <= 311) {
    const int size = rs().size;
    // The size must equal the item's exactly; with 13 points no item of the list is chosen.
    return option(size >= 1 && size <= 254 && size == kPointSizes[id - 304]);
  }
  if (id >= 347 && id <= 355) return option(d->zoom == kZooms[id - 347]);
  if (id >= 374 && id <= 422) {
    // The tests run upwards by the last id of each run, so their order matters: 380 fails the
    // first and takes the second name. Ids 416 to 422 fall through to the last name.
    const char* var = id <= 377 ? "bloom_installed$" : id <= 384 ? "mips_installed$" : id <= 398 ? "triarch_installed$"
                      : id <= 406 ? "tib_installed$" : id <= 415 ? "telerate_installed$" : "tib_installed$";
    // An item whose variable is unset or empty is reported missing, not greyed.
    return sysVarSet(var) ? SS_MENU_ENABLED : SS_MENU_MISSING;
  }
  if (id >= 433 && id <= 456) {
    const char* v = KelGetSysVar("RQ5_ADDIN_INSTALLED");
    // Only a non-empty value that reads as zero greys the run; an unset variable leaves it
    // enabled.
    if (v && *v && std::atof(v) == 0) return SS_MENU_GREYED;
    if ((id >= 451 && id <= 454) || id == 456) {
      const char* server = UPbyName("rq5NetworkServer");
      // For these ids a non-empty setting other than -1 greys the item; unset, empty or "-1"
      // leaves it enabled.
      if (server && *server && std::strtol(server, nullptr, 10) != -1) return SS_MENU_GREYED;
    }
    return SS_MENU_ENABLED;
  }
  return SS_MENU_ENABLED;
}

}  // namespace

// The module's start is looked up on the first call and kept for the life of the process. With a
// start of 1000, global id 1034 is local 34; an id below the start gives a negative number, which
// SSCmdStatus answers as enabled.
int ssLocalMenuId(int globalId) {
  static const int start = KelGetModuleStartInd("ss_syms");
  return globalId - start;
}

// Only the cell's sheet counts. The runs include both ends: 304 and 324 are greyed, 325 is not. No
// cell, or an unlocked sheet, gives 0.
int ssGreyMBItemsWhenSheetLocked(SSX* ctx, int id, const Coord* cell) {
  if (!cell || !isSheetLocked(ctx, cell->sheet)) return 0;
  for (const auto& [first, last] : kLockedIds)
    if (id >= first && id <= last) return 1;
  return 0;
}

// Answers two kinds of question: item -1 with a text key fills the buffer with text, and any other
// item gets its menu state. For a state the first rule that matches decides: locked sheet, edit
// mode, window, then the item's own rule.
int SSCmdStatus(const char* textKey, int updateKey, int32_t* out, int itemId, char* buffer) {
  if (out) *out = 0;
  SSX* ctx = callerContext();
  if (itemId == -1 && ctx && textKey && buffer) {
    if (std::strcmp(textKey, "%Zoom%") == 0) {
      // The buffer must have room for 1096 characters, the bound used for each text here. A zoom
      // of 80 is written as "80%".
      std::snprintf(buffer, 1096, "%d%%", ctx->doc->zoom);
      return SS_MENU_TEXT;
    }
    const bool size = std::strcmp(textKey, "%FontSize%") == 0;
    if (size || std::strcmp(textKey, "@SS_MENU_COMBO_FONT_FACE@") == 0) {
      char marked[1096] = "";
      // Worked out afresh from the marked ranges, not from the cached state, so the update key
      // plays no part.
      TellMarked(ctx, 0, marked, sizeof marked);
      SSRngList* list = ssConRngStr(ctx, marked);
      SSRangeState s;
      ssGetRangeState(ctx, list, &s);
      ssFreeRngList(list);
      // Cleared first, because a size or face of 255 writes nothing; the answer is then an empty
      // text.
      buffer[0] = '\0';
      if (size && s.size != 255) {
        std::snprintf(buffer, 1096, "%d", s.size);
      } else if (!size && s.face != 255) {
        const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, s.face);
        std::snprintf(buffer, 1096, "%s", name ? name : "");
      }
      return SS_MENU_TEXT;
    }
  }
  if (!ctx || itemId < 0) return SS_MENU_ENABLED;
  const int id = ssLocalMenuId(itemId);
  if (id < 0) return SS_MENU_ENABLED;
  const Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  if (ssGreyMBItemsWhenSheetLocked(ctx, id, &cell)) return SS_MENU_GREYED;
  if (editLineActive(ctx) && std::find(std::begin(kEditModeIds), std::end(kEditModeIds), id) != std::end(kEditModeIds))
    return SS_MENU_GREYED;
  // The window's index is its distance from the start of the table; without a current window the
  // first window's rules apply.
  const int window = ctx->curWin ? int(ctx->curWin - ctx->wins) : 0;
  const bool embedded = ctx->dispName && std::strstr(ctx->dispName, "->");
  // In the first window these three items are greyed only for a display name with "->". In any
  // later window they are greyed for every document, together with 141 and 228.
  if (window == 0 && embedded && (id == 29 || id == 186 || id == 194)) return SS_MENU_GREYED;
  if (window > 0 && (id == 29 || id == 141 || id == 186 || id == 194 || id == 228)) return SS_MENU_GREYED;
  return rule(ctx, id, updateKey);
}

// Builds the right-button menu from the state of the clipboard and the mark. On a locked sheet it
// sets no menu and returns the lock's non-zero value; otherwise it returns 0.
int SSSetRmInfo(void* widget) {
  SSX* ctx = callerContext();
  if (!ctx) return 0;
  const int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  if (const int locked = isSheetLocked(ctx, sheet)) return locked;
  std::vector<std::pair<const char*, const char*>> items = {
      {"Cut", "SS_MOVE_DLG@"}, {"Copy", "SS_COPY_DLG@"}, {"Paste", "SS_PASTE_ALL_DLG@"}};
  // At most one of the two is added, and both run the same macro. When paste special is not
  // allowed and the clip state is 2, neither appears.
  if (ssPasteSpecialAllowed(ctx)) items.push_back({"Paste Special...", "SS_PASTE_SPECIAL_DLG@"});
  else if (ctx->doc->clipState != 2) items.push_back({"Paste Values Only", "SS_PASTE_SPECIAL_DLG@"});
  items.push_back({"Numbers... ", "SS_NUMBERS_DLG@"});
  items.push_back({"Character Settings... ", "SS_TYPESTYLE_SELECTED@"});
  // The insert and delete items need exactly one mark, and its type picks them: 3 rows, 2 columns,
  // 1 cells.
  if (InfoMarks(ctx, 0) == 1) {
    switch (MarkType(ctx, 0)) {
      case 3:
        items.push_back({"Insert Rows...", "SS_INSERT_ROWS_DLG@"});
        items.push_back({"Delete Rows...", "SS_DELETE_ROWS_DLG@"});
        break;
      case 2:
        items.push_back({"Insert Columns...", "SS_INSERT_COLS_DLG@"});
        items.push_back({"Delete Columns...", "SS_DELETE_COLS_DLG@"});
        break;
      case 1:
        items.push_back({"Insert Cells...", "SS_INSERT_CELLS_DLG@"});
        items.push_back({"Delete Cells...", "SS_DELETE_CELLS_DLG@"});
        break;
      default: break;
    }
  }
  // Parallel lists: position i in each describes the same item, so all four must keep the length
  // and order of items.
  std::vector<const char*> labels, macros, extra(items.size(), nullptr);
  std::vector<int> active(items.size(), 1);
  for (const auto& [label, macro] : items) {
    labels.push_back(XLT(label));
    macros.push_back(macro);
  }
  // Records the host window the menu belongs to, so it is set before the menu is handed over. The
  // clamp keeps the index within 0 to 3.
  if (ctx->curWin) ctx->kelMacroWin = ctx->hostWindows[std::clamp(int(ctx->curWin - ctx->wins), 0, 3)];
  xmSetRmInfo(widget, int(items.size()), labels.data(), macros.data(), extra.data(), active.data());
  return 0;
}

void SSUpdateMenuBarInfo(int32_t state) {
  SSX* ctx = callerContext();
  if (!ctx) return;
  const int w = ctx->curWin ? std::clamp(int(ctx->curWin - ctx->wins), 0, 3) : 0;
  // Stored under the current window's index, the same one ssMenuBarState reads by. A context
  // without a cache entry gets one here, with its key still -1.
  caches()[ctx].menuBar[w] = state;
}

int32_t ssMenuBarState(const SSX* ctx) {
  // Looks up without inserting, so asking about a context that has no entry returns 0 and leaves
  // the map as it was.
  const auto it = caches().find(ctx);
  if (it == caches().end()) return 0;
  const int w = ctx->curWin ? std::clamp(int(ctx->curWin - ctx->wins), 0, 3) : 0;
  return it->second.menuBar[w];
}
