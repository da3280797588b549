// Every check comes before the document changes: a built-in that raises leaves the
// sheets, views and options as they were.
#include "kelsheets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts.h"
#include "copypaste.h"
#include "errcodes.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kelstate.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "names.h"
#include "objgeom.h"
#include "objlist.h"
#include "objtable.h"
#include "recalc.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssedline.h"
#include "ssframe.h"
#include "ssjava.h"
#include "ssobj.h"
#include "sspoint.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "sstabs.h"
#include "ssutil.h"
#include "sswindows.h"
#include "shared.h"
#include "startup.h"
#include "structure.h"
#include "undo.h"
#include "uifiles.h"
#include "uisvc.h"
#include "verify.h"
#include "ssxinit.h"
#include "views.h"
#include "viewspans.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Takes an object id and gives its record. Callers hold on to the id and look the record up again
// after work that may move it. Ids that come from a list or a window are tested for null after
// this; those from namedView have already been tested.
ViewObj* viewOf(SSX* ctx, uint32_t id) { return static_cast<ViewObj*>(ObjPtr(ctx, id)); }

// getplatestr ends the name with a colon, which is cut here: "Costs:" becomes "Costs". Callers
// that need the prefix form add the colon again.
std::string sheetName(SSX* ctx, int sheet) {
  char out[1200];
  getplatestr(ctx, out, sheet, 0);
  std::string s = out;
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

// An undo step with nothing recorded between its start and its end. SSKelSetCalcOptions and
// SSKelUnHideRowCol call it last, when their change is already in place.
void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

// An edit in progress (not pointing) is committed first; false when it could not be.
bool commitOpenEdit(SSX* ctx) {
  // With no edit open, or one that is pointing at cells, there is nothing to commit. A pointing
  // edit stays open so that the caller's sheet change can still serve the formula being typed.
  if (!ssEditing(ctx) || ssEditState(ctx).pointing) return true;
  if (AutoClose(ctx, ssActiveEditor(ctx))) return true;
  // On false the callers return null at once and do not reach their own refresh of the tabs, so
  // the tab bar is marked stale here.
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  return false;
}

}  // namespace

// ---- sheet names and the tab bar ---------------------------------------------------

namespace {
// Gives a sheet index that can be used on doc->plates directly. Anything but an integer raises,
// and so does a number outside 0 to nPlates - 1: with three sheets, 0, 1 and 2 pass and 3 does
// not.
int checkedSheet(SSX* ctx, KelData sheet) {
  const int s = KvIntFromDataPtr(sheet);
  if (!KvIsInt(sheet) || s < 0 || s >= ctx->doc->nPlates) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid WorkSheet number"));
  return s;
}
}  // namespace

// A name that passes VfyPName is stored as the sheet's own. One that fails is still accepted when
// it is the name the sheet has without a stored one; the stored name is then dropped. All raising
// checks come before the old name is freed.
KelData SSKelSetWorkSheetName(SSX* ctx, KelData sheetArg, KelData nameArg) {
  const int sheet = checkedSheet(ctx, sheetArg);
  if (!KvIsString(nameArg)) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid WorkSheet name"));
  const std::string name = ssKelCut(KvStrPtrFromDataPtr(nameArg));
  PlateInfo& p = ctx->doc->plates[sheet];
  if (!VfyPName(ctx, name.c_str())) {
    char own[40];
    getplatestr(ctx, own, sheet, 1);
    // This text ends in a colon too, which must go before the comparison with the bare name from
    // the macro.
    own[std::strlen(own) - 1] = '\0';
    if (name != own) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid WorkSheet name"));
    // The sheet already goes by its built-in name, so nothing is redrawn and the document is not
    // marked as modified.
    if (!p.name) return KV_NULL;
    TaskFree(ctx->om.heap, p.name);
    p.name = nullptr;
  } else {
    // The names compared are those shown, built-in ones included, and case counts. The sheet
    // itself is part of the loop, so giving it the name it already shows raises as well.
    for (int s = 0; s < ctx->doc->nPlates; ++s)
      if (sheetName(ctx, s) == name) SSKelAbort(ctx, 4135, name.c_str(), XLT("Sheet name already exists"));
    TaskFree(ctx->om.heap, p.name);
    p.name = ssTaskCopyText(ctx, name.c_str());
  }
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssKelRedisplay(ctx);
  ctx->doc->modified = 1;
  return KV_NULL;
}

// The name comes without its colon and as the single element of an array, not as a plain string.
KelData SSKelGetWorkSheetName(SSX* ctx, KelData sheetArg) {
  const int sheet = checkedSheet(ctx, sheetArg);
  return KvAddStrToArray(KvMakeArray(1), 0, sheetName(ctx, sheet).c_str());
}

// On is -1 and off is 0, as in the other flag results of these built-ins. With no current window
// the answer is 0.
KelData SSKelGetSheetsDisplay(SSX* ctx) { return KvMakeIntData(ctx->curWin && !ctx->curWin->noTabs ? -1 : 0); }

// The window keeps the opposite of the flag, noTabs, so a flag other than 0 stores 0. A value that
// is not an integer changes nothing.
KelData SSKelSetSheetsDisplay(SSX* ctx, KelData flag) {
  if (!KvIsInt(flag) || !ctx->curWin) return KV_NULL;
  const int16_t hide = KvIntFromDataPtr(flag) ? 0 : 1;
  if (ctx->curWin->noTabs != hide) {
    ctx->curWin->noTabs = hide;
    ssKelRepaintAll(ctx);
  }
  // Sent even when the window's state did not change, and in the sense of the macro flag: 1 for
  // shown, 0 for hidden.
  SSJVSetVariable(ctx, 4, hide ? 0 : 1);
  return KV_NULL;
}

KelData SSKelGetSheets(SSX* ctx) {
  KelData a = KvMakeArray(ctx->doc->nPlates);
  for (int s = 0; s < ctx->doc->nPlates; ++s) a = KvAddStrToArray(a, s, sheetName(ctx, s).c_str());
  return a;
}

// Adds a sheet after the last one, loads its main view and moves to the same row and column there.
// The text returned is the name with its colon, a form SSKelSetSheetText reads.
KelData SSKelNewSheetView(SSX* ctx) {
  SSDoc* d = ctx->doc;
  // SS_LAST_SHEET is an index, so the number of sheets allowed is one more than it.
  if (d->nPlates >= SS_LAST_SHEET + 1) {
    char message[128];
    std::snprintf(message, sizeof message, "%s %d", XLT("Allowed number of sheets is "), SS_LAST_SHEET + 1);
    SSKelAbort(ctx, 4135, XLT("Cannot create any more sheets"), message);
  }
  // Sheets count from 0, so the present count is the index of the new one. It is taken before
  // mkplate adds the sheet.
  const int sheet = d->nPlates;
  if (!mkplate(ctx, sheet)) SSKelAbort(ctx, 4135, XLT("Cannot create any more sheets"), nullptr);
  if (!commitOpenEdit(ctx)) return KV_NULL;
  // Copied before LoadView, which may change the window's current cell.
  const Coord at = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  LoadView(ctx, "", sheet);
  GotoPlace(ctx, at.col, at.row, sheet, 1);
  ssKelRedisplay(ctx);
  // The sheet must have its main view, the one with the empty name, by now; going on without it
  // would leave a sheet that cannot be shown.
  if (GetView(ctx, "", sheet) < 0) SSFault(ctx, __FILE__, __LINE__);
  const std::string text = sheetName(ctx, sheet) + ":";
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssPokeDialogs(ctx, 10306, d->filePath);
  return KvMakeStrData(-1, text.c_str());
}

// Switches to the sheet and view named by "sheet:view". A bare sheet name gets a colon and so
// means the main view: "Costs" becomes "Costs:", a prefix of 6 characters with an empty view name
// after it. "Costs:Wide" leaves "Wide".
KelData SSKelSetSheetText(SSX* ctx, KelData value) {
  if (!KvIsString(value)) return KV_NULL;
  std::string text = ssKelCut(KvStrPtrFromDataPtr(value), 1023);
  if (text.find(':') == std::string::npos) text += ':';
  int length = 0, sheet = 0;
  if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet))
    SSKelAbort(ctx, VIEW_MSG_MISSING, text.c_str(), nullptr);
  // An edit that is already pointing skips this block and goes straight to the view change.
  if (ssEditing(ctx) && !ssEditState(ctx).pointing) {
    // Where the editor can take a reference, the edit stays open and the current cell's row and
    // column on the chosen sheet are handed to it as a one-cell range. Otherwise the edit has to
    // be committed before the view may change.
    if (ShouldSSBeInPointMode(ctx, ssActiveEditor(ctx))) {
      const Coord c = ctx->curWin->openCell;
      SSHandlePointMode(ctx, sheet, c.row, c.col, c.row, c.col);
    } else if (!commitOpenEdit(ctx)) {
      return KV_NULL;
    }
  }
  if (LoadView(ctx, text.c_str() + length, sheet)) {
    ssKelRepaintAll(ctx);
    // The dialogs hear of the new cell and view only when no edit is open; while a formula is
    // pointing, the cell being edited has not been left.
    if (!ssEditing(ctx) && ctx->curWin) {
      char cell[2300];
      getfullstrcord(ctx, cell, &ctx->curWin->openCell);
      ssPokeDialogs(ctx, 10301, cell);
      ssPokeDialogs(ctx, 10309, text.c_str());
    }
  }
  return KV_NULL;
}

// Finds the kind of a range text by trying the checks in the order 3, 2, 1. The first that passes
// decides, so the order matters for a text that more than one would accept. A text that passes
// none gives null and does not raise.
KelData SSKelGetSelectionType(SSX* ctx, KelData value) {
  if (!KvIsString(value)) return KV_NULL;
  const std::string text = ssKelCut(KvStrPtrFromDataPtr(value));
  int type = 0;
  if (VfyPrompt(ctx, 3, text.c_str(), 1) == 0) type = 27;
  else if (VfyPrompt(ctx, 2, text.c_str(), 1) == 0) type = 7;
  else if (VfyPrompt(ctx, 1, text.c_str(), 1) == 0) type = 2;
  // A failed check leaves its error in the context. It is cleared, since a failed try is a normal
  // outcome here and must not show up as the error of this call.
  ctx->kelError = 0;
  ctx->kelErrorMsg[0] = ctx->kelErrorSubject[0] = '\0';
  return type ? KvMakeIntData(type) : KV_NULL;
}

// ---- grid lines and currency -----------------------------------------------------

KelData SSKelSetGridLines(SSX* ctx, KelData args) {
  // Read first, because modes 1 and 2 both take their style from SSGridStyle.
  SSGetProfileInfo(ctx);
  const int mode = KvIntFromArray(args, 0);
  SSDoc* d = ctx->doc;
  // Mode 2 follows the profile exactly, including a style of 0, which means no grid. The sheet is
  // repainted only when the style differs.
  if (mode == 2) {
    if (d->gridStyle != SSGridStyle) {
      d->gridStyle = int16_t(SSGridStyle);
      ssKelRepaintAll(ctx);
    }
    return KV_NULL;
  }
  // Mode 1 must end with a visible grid, so a profile style of 0 is replaced by 1: profile 3 gives
  // 3, profile 0 gives 1. Any other mode value turns the grid off.
  d->gridStyle = int16_t(mode == 1 ? (SSGridStyle ? SSGridStyle : 1) : 0);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelGridToggle(SSX* ctx) {
  SSDoc* d = ctx->doc;
  if (d->gridStyle) {
    d->gridStyle = 0;
  } else {
    SSGetProfileInfo(ctx);
    // The former style is not remembered: switching on again takes the profile's style, or 1 when
    // that is 0.
    d->gridStyle = int16_t(SSGridStyle ? SSGridStyle : 1);
  }
  d->modified = 1;
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

// Sets up to three things: the symbol, the comma as decimal sign, and the place of the symbol. An
// element of another type leaves its setting alone, so a macro can pass null for what it does not
// want to change.
KelData SSKelSetCurrency(SSX* ctx, KelData args) {
  if (!ctx->symbols) return KV_NULL;
  unsigned char* b = ctx->symbols->bytes;
  bool changed = false;
  if (KvIsString(KvArrayElement(args, 0))) {
    const std::string sym = ssKelCut(KvStrPtrFromArray(args, 0), 6);
    // The whole field is zeroed before the copy. The symbol is read up to the first zero byte, so
    // "kr" written over "EUR" would otherwise read back as "krR".
    std::memset(b + NUMSYM_CURRENCY, 0, NUMSYM_CUR_SETTING - NUMSYM_CURRENCY);
    std::memcpy(b + NUMSYM_CURRENCY, sym.data(), sym.size());
    changed = true;
  }
  if (KvIsInt(KvArrayElement(args, 1))) {
    // The two separators change together and so cannot become the same character. A flag other
    // than 0 shows 1,234.5 as 1.234,5.
    const bool comma = KvIntFromArray(args, 1) != 0;
    b[NUMSYM_DECIMAL] = uint8_t(comma ? ',' : '.');
    b[NUMSYM_GROUP] = uint8_t(comma ? '.' : ',');
    changed = true;
  }
  if (KvIsNumber(KvArrayElement(args, 2))) {
    b[NUMSYM_CUR_PLACE] = uint8_t(KvIntFromArray(args, 2) ? 1 : 0);
    changed = true;
  }
  // The full stop as the thousands separator leaves the comma to numbers: formula
  // arguments are then separated by semicolons.
  ctx->argSep = b[NUMSYM_GROUP] == '.' ? ';' : ',';
  if (changed) ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelGetCurrency(SSX* ctx) {
  const unsigned char* b = ctx->symbols ? ctx->symbols->bytes : nullptr;
  std::string sym;
  // A symbol that fills its field has no zero byte behind it, so the end of the field stops the
  // loop as well. Without a symbol table the result is an empty symbol and two zeros.
  for (int i = NUMSYM_CURRENCY; b && i < NUMSYM_CUR_SETTING && b[i]; ++i) sym += char(b[i]);
  KelData a = KvMakeArray(3);
  a = KvAddStrToArray(a, 0, sym.c_str());
  a = KvAddIntToArray(a, 1, b && b[NUMSYM_DECIMAL] == ',' ? -1 : 0);
  return KvAddIntToArray(a, 2, b && b[NUMSYM_CUR_PLACE] ? -1 : 0);
}

// ---- calculation options -----------------------------------------------------------

namespace {
// A place in doc->calcFlags: the byte's index and the mask of one bit in it. Setter and getter
// walk the same table, so an entry that moves changes the meaning of a macro argument in both.
struct SwitchBit {
  int byte;
  uint8_t bit;
};
// Elements 4 to 15 of the options array.
constexpr SwitchBit kSwitches[12] = {{0, 1 << 2}, {0, 1 << 6}, {0, 1 << 7}, {1, 1 << 0}, {0, 1 << 5}, {1, 1 << 2},
                                     {1, 1 << 3}, {2, 1 << 0}, {2, 1 << 2}, {2, 1 << 3}, {2, 1 << 4}, {2, 1 << 5}};
// The table begins at element 4, so element 9 of the options array is entry 5: byte 1, mask 4.
constexpr int kTypeConversion = 9 - 4;
}  // namespace

// Elements that are null keep their present setting. The mode and the style are stored first,
// because the passes and the interval are judged against the new values, not the old ones.
KelData SSKelSetCalcOptions(SSX* ctx, KelData args) {
  SSDoc* d = ctx->doc;
  auto has = [&](int i) { return KvArrayElement(args, i) != KV_NULL; };
  if (has(0)) {
    const int m = KvIntFromArray(args, 0);
    // A mode outside 0 to 2 is passed over silently, as is such a style below; passes and seconds
    // out of range raise instead.
    if (m >= 0 && m <= 2) d->calcMode = int16_t(m);
  }
  if (has(1)) {
    const int o = KvIntFromArray(args, 1);
    if (o >= 0 && o <= 2) d->calcStyle = int16_t(o);
  }
  // With style 0 the number of passes has no use and is ignored, even when it is out of range.
  if (has(2) && d->calcStyle != 0) {
    const int passes = KvIntFromArray(args, 2);
    if (passes < 1 || passes > 10) SSKelAbort(ctx, 27711, std::to_string(passes).c_str(), nullptr);
    d->iterations = int16_t(passes);
  }
  if (has(3) && d->calcMode == 2) {
    const int seconds = KvIntFromArray(args, 3);
    if (seconds < 1 || seconds > 3600)
      SSKelAbort(ctx, 4135, std::to_string(seconds).c_str(), XLT("Invalid Calculation interval"));
    // Kept in milliseconds: 90 seconds are stored as 90000, and the upper limit of 3600 gives
    // 3600000, which fits an int. SSKelGetCalcOptions divides by 1000 again.
    d->calcInterval = seconds * 1000;
  }
  // Taken before the switches are written; the comparison after them tells whether cell values
  // have to be worked out anew.
  const bool conversionBefore = d->calcFlags[1] & kSwitches[kTypeConversion].bit;
  for (int i = 0; i < 12; ++i) {
    if (!has(4 + i)) continue;
    uint8_t& byte = d->calcFlags[kSwitches[i].byte];
    byte = KvIntFromArray(args, 4 + i) ? uint8_t(byte | kSwitches[i].bit) : uint8_t(byte & ~kSwitches[i].bit);
  }
  // The calculation list is rebuilt once all options are in. The list for the screen follows only
  // for a style other than 0, or for mode 1 limited to visible cells.
  ssComputeCalcList(ctx, &ctx->calcQueue);
  if (d->calcStyle != 0 || (d->calcMode == 1 && (d->calcFlags[2] & CALC3_VISIBLE_ONLY)))
    ssComputeCalcList(ctx, &ctx->screenQueue);
  // A change of type conversion can alter the result of formulas whose inputs stayed the same, so
  // all cells are tagged before the recalculation. The other switches do not force one.
  if (conversionBefore != bool(d->calcFlags[1] & kSwitches[kTypeConversion].bit)) {
    ObsTagAll(ctx);
    ReCalc(ctx, 1);
    ssKelRedisplay(ctx);
    ssSetIntervalReCalc(ctx, nullptr);
  }
  emptyUndoStep(ctx);
  return KV_NULL;
}

// Uses the setter's layout of 16 elements. Switches come back as -1 or 0, and the setter takes any
// value other than 0 as on.
KelData SSKelGetCalcOptions(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  KelData a = KvMakeArray(16);
  a = KvAddIntToArray(a, 0, d->calcMode == 0 ? 0 : d->calcMode == 2 ? 2 : 1);
  a = KvAddIntToArray(a, 1, d->calcStyle >= 0 && d->calcStyle <= 2 ? d->calcStyle : 0);
  a = KvAddIntToArray(a, 2, d->iterations);
  a = KvAddIntToArray(a, 3, d->calcInterval / 1000);
  for (int i = 0; i < 12; ++i)
    a = KvAddIntToArray(a, 4 + i, (d->calcFlags[kSwitches[i].byte] & kSwitches[i].bit) ? -1 : 0);
  return a;
}

// ---- zoom, print scale, charts, saving --------------------------------------------

KelData SSKelSetZoomFactor(SSX* ctx, KelData args) {
  const int zoom = KvIntFromArray(args, 0);
  SSDoc* d = ctx->doc;
  // The same zoom, or one outside 10 to 500, is ignored without an error. At the low end
  // whole-number division gives 8 * 10 / 100 = 0, which is why the cell size sent below is held at
  // 1 or more.
  if (zoom == d->zoom || zoom < 10 || zoom > 500) return KV_NULL;
  ctx->zoomToggle = 0;
  d->zoom = zoom;
  ssModifyDisplayForZoom(ctx, 1);
  // The client draws its own grid: it gets the zoomed character cell of the
  // display's default font (8 by 15 pixels at 100%).
  SSJVSetZoomFactor(ctx, zoom, std::max(1, 8 * zoom / 100), std::max(1, 15 * zoom / 100));
  return KV_NULL;
}

// A document with no zoom set holds 0 and reads as 100.
KelData SSKelGetZoomFactor(SSX* ctx) { return KvAddIntToArray(KvMakeArray(1), 0, ctx->doc->zoom > 0 ? ctx->doc->zoom : 100); }

// Values outside 1 to 500 are ignored. The percentage is stored together with the flag that puts
// it in force; without that flag SSKelGetPrintScaleFactor answers null.
KelData SSKelSetPrintScaleFactor(SSX* ctx, KelData args) {
  const int scale = KvIntFromArray(args, 0);
  if (scale < 1 || scale > 500) return KV_NULL;
  ctx->doc->page.scalePercent = uint16_t(scale);
  ctx->doc->page.scaleByPercent = 1;
  return KV_NULL;
}

KelData SSKelGetPrintScaleFactor(SSX* ctx) {
  if (!ctx->doc->page.scaleByPercent) return KV_NULL;
  return KvAddIntToArray(KvMakeArray(1), 0, ctx->doc->page.scalePercent);
}

KelData SSKelUpdateCharts(SSX* ctx) {
  SSDoc* d = ctx->doc;
  // The flag has to be up while the recalculation and the drawing run, and comes down after them.
  // The byte also holds calculation switches, so just this one bit is set and cleared.
  d->calcFlags[0] |= CALC1_CHARTS_STALE;
  if (d->calcMode == 1) ReCalc(ctx, 1);
  DrawGraphs(ctx);
  d->calcFlags[0] &= uint8_t(~CALC1_CHARTS_STALE);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelSave(SSX* ctx) {
  SaveMem(ctx, 1);
  return KV_NULL;
}

// Gives a graphics or chart object a new empty temporary file and returns its path for the caller
// to fill. The object keeps its own copy of the path, and the next call for the same object
// deletes that file. The name may come as a string or as the first element of an array.
KelData SSKelObjLoadFile(SSX* ctx, KelData value) {
  const KelData nameArg = KvIsString(value) ? value : KvIsArray(value) ? KvArrayElement(value, 0) : KV_NULL;
  if (!KvIsString(nameArg)) SSKelAbort(ctx, 4135, nullptr, XLT("Unknown Object"));
  const std::string name = ssKelCut(KvStrPtrFromDataPtr(nameArg));
  SSObj* obj = GetNamedObj(ctx, name.c_str());
  if (!obj) SSKelAbort(ctx, 4135, name.c_str(), XLT("Unknown Object"));
  // Linked objects and those of other types keep what they have; the caller gets null, not an
  // error.
  if ((obj->type != SSOBJ_GRAPHICS && obj->type != SSOBJ_CHART) || ssObjLinked(obj)) return KV_NULL;
  if (obj->path) {
    // The file is removed while its path is still at hand, since the text is freed right after.
    unlink(obj->path);
    TaskFree(ctx->om.heap, obj->path);
    obj->path = nullptr;
  }
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/pcXXXXXX.kg";
  // mkstemps writes the unique name into the pattern itself, so it needs a writable buffer ending
  // in a zero byte.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // The 3 is the length of the suffix ".kg", which stays as it is while the six X characters
  // before it are replaced. The two must be changed together.
  const int fd = mkstemps(path.data(), 3);
  if (fd < 0) SSKelAbort(ctx, 4135, nullptr, XLT("Could not create tempfile"));
  // Only the name is needed from here on; closing leaves the empty file in place.
  close(fd);
  obj->path = ssTaskCopyText(ctx, path.data());
  return KvMakeStrData(-1, path.data());
}

// Reads just until the first line that begins with "CHART" and answers 1 in a one-element array,
// or 0 when the file has none. A file that cannot be opened raises.
KelData SSKelFileContainsCharts(SSX* ctx, KelData args) {
  const std::string path = ssKelCut(KvStrPtrFromArray(args, 0));
  int lock = 0;
  FILE* f = SSReadOnlyfopen(ctx, path.c_str(), &lock);
  if (!f) SSKelAbort(ctx, ErrnoErr(), path.c_str(), nullptr);
  char line[2049];
  int found = 0;
  while (!found && std::fgets(line, sizeof line, f)) found = std::strncmp(line, "CHART", 5) == 0;
  std::fclose(f);
  return KvAddIntToArray(KvMakeArray(1), 0, found);
}

// ---- moving, copying and locking sheets -------------------------------------------

int ssKelSheetArg(SSX* ctx, KelData value) {
  // A number is passed on unchecked, so each caller has to test the range itself, as sheetPair and
  // SSKelSheetLock do.
  if (!KvIsString(value)) return KvIntFromDataPtr(value);
  std::string text = ssKelCut(KvStrPtrFromDataPtr(value), 511);
  if (text.find(':') == std::string::npos) text += ':';
  int length = 0, sheet = 0;
  // The whole text must be the sheet prefix. "Costs" becomes "Costs:" and matches with all 6
  // characters; "Costs:Wide" matches with 6 of 10 and gives -1.
  return IsPlatePrefix(ctx, text.c_str(), &length, &sheet) && length == int(text.size()) ? sheet : -1;
}

namespace {

// Both sheets resolved and checked; an unknown name is refused rather than taken as
// sheet 0.
void sheetPair(SSX* ctx, KelData a, KelData b, int* from, int* to) {
  *from = ssKelSheetArg(ctx, a);
  *to = ssKelSheetArg(ctx, b);
  const int n = ctx->doc->nPlates;
  if (*from < 0 || *from >= n || *to < 0 || *to >= n) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid sheets specified"));
}

// The area starts at the first cell, not at the first used one, so cells keep their positions when
// it is pasted to another sheet. Bounds below 0 are raised to 0, which leaves a single cell for an
// empty sheet.
Rng usedArea(SSX* ctx, int sheet) {
  Coord all{}, data{};
  ssComputeBounds(ctx, sheet, sheet, &all, &data);
  return Rng{0, std::max<int32_t>(all.row, 0), 0, int16_t(sheet), int16_t(std::max<int16_t>(all.col, 0)),
             int16_t(sheet)};
}

// The common end of moving and copying, called after the undo step is closed, when the sheets have
// their final numbers.
void afterSheetChange(SSX* ctx) {
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssKelRepaintAll(ctx);
  ctx->doc->modified = 1;
  ssPokeDialogs(ctx, 10309, "");
}

// Clears the way for a view of the source to become the main view. Without this the sheet could
// end up with two views of the empty name.
void deleteMainView(SSX* ctx, int sheet) {
  if (GetView(ctx, "", sheet) >= 0) ssDelView(ctx, "", sheet);
}

}  // namespace

// Inserts an empty sheet at the target, moves everything over and deletes the source, all in one
// undo step. Moving sheet 3 to 1 makes the source number 4 for a while and leaves the sheet at 1.
// Moving 0 to 2 leaves it at 1, since the deletion of sheet 0 closes the gap: it stands before the
// former sheet 2.
KelData SSKelMoveSheet(SSX* ctx, KelData sourceArg, KelData targetArg) {
  int from, to;
  sheetPair(ctx, sourceArg, targetArg, &from, &to);
  if (from == to) return KV_NULL;
  SSDoc* d = ctx->doc;
  const Rng at{0, 0, 0, int16_t(to), 0, int16_t(to)};
  UndoStart(ctx, 0);
  if (!InsertSheets(ctx, &at, 1)) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid sheets specified"));
  // The insertion pushed up every sheet from the target on; the source's number has to follow
  // before it is used again.
  if (from >= to) ++from;
  const Rng source = usedArea(ctx, from);
  Rng target = source;
  target.sheet1 = target.sheet2 = int16_t(to);
  DoPasteCut(ctx, &source, &target, 0, 0, 0, 0);
  // The new sheet takes the source's name, lock, formats and objects; its cells
  // arrived by the move, and with them its grid map.
  PlateInfo& dst = d->plates[to];
  PlateInfo& src = d->plates[from];
  // The inserted sheet's own texts are freed first, because their pointers are overwritten by the
  // source's just below.
  TaskFree(ctx->om.heap, dst.name);
  TaskFree(ctx->om.heap, dst.password);
  dst.name = src.name;
  dst.password = src.password;
  dst.flags = src.flags;
  // Swapped, not copied, so that each list keeps one owner. What the inserted sheet held goes to
  // the source and leaves with it.
  std::swap(dst.formats, src.formats);
  std::swap(dst.nObjs, src.nObjs);
  std::swap(dst.objs, src.objs);
  // The texts now belong to the new sheet. The source must let go of them before DeleteSheets, or
  // both records would own the same memory.
  src.name = src.password = nullptr;
  src.flags = 0;
  // The objects came over with ranges that still name the old sheet.
  for (int i = 0; i < dst.nObjs; ++i)
    if (SSObj* o = dst.objs[i]) o->rng.sheet1 = o->rng.sheet2 = int16_t(to);
  deleteMainView(ctx, to);
  // Views and windows are pointed at the new sheet before the source is deleted, so that none of
  // them still refers to a sheet that goes away.
  for (uint32_t id : ssDocViews(ctx))
    if (ViewObj* v = viewOf(ctx, id); v && v->sheet == from) {
      v->sheet = int16_t(to);
      v->topLeft.sheet = v->current.sheet = int16_t(to);
    }
  for (int w = 0; w < ctx->nWins; ++w)
    if (ctx->wins[w].openCell.sheet == from) {
      ctx->wins[w].openCell.sheet = ctx->wins[w].topLeft.sheet = ctx->wins[w].curSheet = int16_t(to);
    }
  Rng gone{0, 0, 0, int16_t(from), 0, int16_t(from)};
  DeleteSheets(ctx, &gone);
  UndoEnd(ctx);
  afterSheetChange(ctx);
  return KV_NULL;
}

// Source and target may be the same: copying 0 to 0 puts the copy at 0 and moves the source to 1.
// Cells are pasted first, then the views are copied, and the whole is one undo step.
KelData SSKelCopySheet(SSX* ctx, KelData sourceArg, KelData targetArg, KelData allArg) {
  int from, to;
  sheetPair(ctx, sourceArg, targetArg, &from, &to);
  SSDoc* d = ctx->doc;
  const Rng at{0, 0, 0, int16_t(to), 0, int16_t(to)};
  UndoStart(ctx, 0);
  if (!InsertSheets(ctx, &at, 1)) SSKelAbort(ctx, 4135, nullptr, XLT("Failed to create a copy"));
  if (from >= to) ++from;
  const uint32_t windowView = ctx->curWin ? ctx->curWin->view : 0;
  const Rng source = usedArea(ctx, from);
  // MultiPaste takes its source from the document's clip range. The range is borrowed for this one
  // paste and put back, so a copy the user has pending stays as it was.
  const Rng savedClip = d->clipRange;
  d->clipRange = source;
  Rng target = source;
  target.sheet1 = target.sheet2 = int16_t(to);
  MultiPaste(ctx, &target, 0, 0, 0, 0);
  d->clipRange = savedClip;
  deleteMainView(ctx, to);
  // With the flag set, all views of the source are copied under their names. Otherwise just the
  // window's view is copied, and it takes the empty name to become the copy's main view.
  if (KvIntFromDataPtr(allArg)) {
    for (uint32_t id : ssDocViews(ctx))
      if (ViewObj* v = viewOf(ctx, id); v && v->sheet == from) {
        const uint32_t copy = ssCopyView(ctx, id, to);
        // ssCopyView gives the id of the new view, or 0; the view must be added to the document's
        // list here to be found by name later.
        if (copy) zAppendId(ctx, d->views, copy);
      }
  } else if (windowView) {
    if (const uint32_t copy = ssCopyView(ctx, windowView, to)) {
      if (ViewObj* v = viewOf(ctx, copy)) v->name = mkstr(ctx, "");
      zAppendId(ctx, d->views, copy);
    }
  }
  // A sheet always has its main view, also when the remembered view was no copy's.
  if (GetView(ctx, "", to) < 0) ssfmkview(ctx, "", to);
  UndoEnd(ctx);
  afterSheetChange(ctx);
  return KV_NULL;
}

// Mode 0 reports the lock; any other mode sets it from an array of a flag and a password. The
// sheet can be given by number or by name.
KelData SSKelSheetLock(SSX* ctx, KelData modeArg, KelData sheetArg, KelData lock) {
  int sheet;
  if (KvIsString(sheetArg)) {
    sheet = ssKelSheetArg(ctx, sheetArg);
    if (sheet < 0) SSKelAbort(ctx, 1, ssKelCut(KvStrPtrFromDataPtr(sheetArg)).c_str(), XLT("Invalid Sheet:"));
  } else {
    sheet = KvIntFromDataPtr(sheetArg);
  }
  if (sheet < 0 || sheet >= ctx->doc->nPlates) SSKelAbort(ctx, 1, nullptr, XLT("Invalid Sheet"));
  PlateInfo& p = ctx->doc->plates[sheet];
  if (KvIntFromDataPtr(modeArg) == 0) {
    // The password is never handed out.
    return KvAddIntToArray(KvMakeArray(2), 0, (p.flags & PLATE_LOCKED) ? 1 : 0);
  }
  if (!KvIsArray(lock)) SSKelAbort(ctx, 1, nullptr, XLT("Invalid Sheet Information"));
  // The password is cut at 10 characters here and again in the comparison below; both cuts must
  // stay equal.
  const std::string password = ssKelCut(KvStrPtrFromArray(lock, 1), 10);
  if (KvIntFromArray(lock, 0)) {
    p.flags |= PLATE_LOCKED;
    TaskFree(ctx->om.heap, p.password);
    p.password = ssTaskCopyText(ctx, password.c_str());
  } else {
    // The password is compared only for a locked sheet that has one that is not empty. A mismatch
    // raises before the flag or the text is touched.
    if ((p.flags & PLATE_LOCKED) && p.password && *p.password && password != ssKelCut(p.password, 10))
      SSKelAbort(ctx, 1, nullptr, XLT("Password Authentication Failed"));
    p.flags &= ~PLATE_LOCKED;
    TaskFree(ctx->om.heap, p.password);
    p.password = nullptr;
  }
  ctx->doc->modified = 1;
  return KV_NULL;
}

// ---- views and windows ------------------------------------------------------------------

uint32_t ssGetViewIDFromName(SSX* ctx, const char* name) {
  // No name means the view of the current window, and 0 stands for no view at all.
  if (!name || !*name) return ctx->curWin ? ctx->curWin->view : 0;
  const std::string text = ssKelCut(name);
  int length = 0, sheet = 0;
  // A text without a sheet prefix is taken whole as the name of a view on sheet 0. Both values are
  // set again, as the failed call may have written to them.
  if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) length = 0, sheet = 0;
  // GetView gives a place in the document's list, negative when there is none; the id is then read
  // from that place.
  const int index = GetView(ctx, text.c_str() + length, sheet);
  if (index < 0) return 0;
  return zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
}

namespace {

// Anything but a string counts as the empty name and so as the current window's view. The record
// is tested too, so callers can use viewOf on the id at once.
uint32_t namedView(SSX* ctx, KelData name, const char* message) {
  const std::string text = KvIsString(name) ? ssKelCut(KvStrPtrFromDataPtr(name)) : "";
  const uint32_t id = ssGetViewIDFromName(ctx, text.c_str());
  if (!id || !viewOf(ctx, id)) SSKelAbort(ctx, 4135, text.c_str(), message);
  return id;
}

// Builds an array of two-element arrays. The KvAdd calls return the array to go on with, so each
// result is assigned back.
KelData pairs(const std::vector<std::pair<int, int>>& list) {
  KelData a = KvMakeArray(int(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    KelData p = KvMakeArray(2);
    p = KvAddIntToArray(p, 0, list[i].first);
    p = KvAddIntToArray(p, 1, list[i].second);
    a = KvAddArrayToArray(a, int(i), p);
  }
  return a;
}

// The order is column, row, sheet, while a Coord begins with the row.
KelData cellLoc(const Coord& c) {
  KelData a = KvMakeArray(3);
  a = KvAddIntToArray(a, 0, c.col);
  a = KvAddIntToArray(a, 1, c.row);
  return KvAddIntToArray(a, 2, c.sheet);
}

}  // namespace

// The nine elements are the sheet, the default column width and row height, the title rows and
// columns, the rows and columns with sizes of their own as [index, size] pairs, and the spans of
// rows and columns shown.
KelData SSKelGetViewInfo(SSX* ctx, KelData name) {
  const uint32_t id = namedView(ctx, name, XLT("Unknown view name"));
  const ViewObj* v = viewOf(ctx, id);
  KelData a = KvMakeArray(9);
  a = KvAddIntToArray(a, 0, v->sheet);
  a = KvAddIntToArray(a, 1, v->defColWidth);
  a = KvAddIntToArray(a, 2, v->defRowHeight);
  KelData rows = KvMakeArray(v->nTitleRows), cols = KvMakeArray(v->nTitleCols);
  for (int i = 0; i < v->nTitleRows; ++i) rows = KvAddIntToArray(rows, i, v->titleRows[i]);
  for (int i = 0; i < v->nTitleCols; ++i) cols = KvAddIntToArray(cols, i, v->titleCols[i]);
  a = KvAddArrayToArray(a, 3, rows);
  a = KvAddArrayToArray(a, 4, cols);
  std::vector<std::pair<int, int>> heights, widths;
  // A view may have no list of row heights; its header is tested before the size is asked for, and
  // the pairs are then empty.
  const int nh = v->rowHeights && ArrayHdr(ctx, v->rowHeights) ? zSizeArray(ctx, v->rowHeights) : 0;
  for (int i = 0; i < nh; ++i) {
    const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i));
    if (e) heights.emplace_back(e->row, e->height);
  }
  // 0xFF marks a column with no width of its own; it is left out of the pairs.
  for (int c = 0; c <= SS_LAST_COL - 1; ++c)
    if (v->colWidths[c] != 0xFF) widths.emplace_back(c, v->colWidths[c]);
  a = KvAddArrayToArray(a, 5, pairs(heights));
  a = KvAddArrayToArray(a, 6, pairs(widths));
  std::vector<std::pair<int, int>> shownRows, shownCols;
  for (const auto& s : ssViewSpans(ctx, id, true)) shownRows.emplace_back(s.first, s.second);
  for (const auto& s : ssViewSpans(ctx, id, false)) shownCols.emplace_back(s.first, s.second);
  a = KvAddArrayToArray(a, 7, pairs(shownRows));
  return KvAddArrayToArray(a, 8, pairs(shownCols));
}

// Null means the current window. The range is tested a second time below, because the current
// index has not been checked yet and the window table may not exist.
KelData SSKelGetWinInfo(SSX* ctx, KelData indexArg) {
  int w = ctx->curWinIndex;
  if (indexArg != KV_NULL) {
    w = KvIntFromDataPtr(indexArg);
    if (w < 0 || w >= ctx->nWins) SSKelAbort(ctx, 4135, nullptr, XLT("Not a valid window number"));
  }
  if (!ctx->wins || w < 0 || w >= ctx->nWins) SSKelAbort(ctx, 4135, nullptr, XLT("Not a valid window number"));
  const SSWin& win = ctx->wins[w];
  KelData a = KvMakeArray(5);
  char name[2300] = "";
  if (const ViewObj* v = viewOf(ctx, win.view)) xgetviewstr(ctx, name, v, 1, 0);
  a = KvAddStrToArray(a, 0, ssKelCut(name).c_str());
  a = KvAddArrayToArray(a, 1, cellLoc(win.topLeft));
  a = KvAddArrayToArray(a, 2, cellLoc(win.openCell));
  // The grid rows and columns the window's screen rows and columns show.
  SSWin* saved = ctx->curWin;
  // ssGridView works on the current window, so the one asked for takes its place for a moment. The
  // lists are copied out before the former window is put back, as g is a reference.
  ctx->curWin = const_cast<SSWin*>(&win);
  const SSGridView& g = ssGridView(ctx);
  KelData rows = KvMakeArray(int(g.rows.size())), cols = KvMakeArray(int(g.cols.size()));
  for (size_t i = 0; i < g.rows.size(); ++i) rows = KvAddIntToArray(rows, int(i), g.rows[i]);
  for (size_t i = 0; i < g.cols.size(); ++i) cols = KvAddIntToArray(cols, int(i), g.cols[i]);
  ctx->curWin = saved;
  a = KvAddArrayToArray(a, 3, rows);
  return KvAddArrayToArray(a, 4, cols);
}

KelData SSKelViewHidden(SSX* ctx, KelData name) {
  const ViewObj* v = viewOf(ctx, namedView(ctx, name, XLT("Unknown view name")));
  return KvMakeIntData((v->dispFlags & VIEW_F_HIDDEN) ? -1 : 0);
}

// Asking for the state the view already has does nothing. The last visible view cannot be hidden.
void SSKelHideView(SSX* ctx, KelData name, KelData hideArg) {
  ViewObj* v = viewOf(ctx, namedView(ctx, name, XLT("Unknown view name")));
  const bool hide = KvIntFromDataPtr(hideArg) != 0;
  if (bool(v->dispFlags & VIEW_F_HIDDEN) == hide) return;
  // The view to be hidden is still visible and is part of the count, so a count of 1 means that it
  // is the last one.
  int shown = 0;
  for (uint32_t id : ssDocViews(ctx))
    if (const ViewObj* o = viewOf(ctx, id); o && !(o->dispFlags & VIEW_F_HIDDEN)) ++shown;
  if (hide && shown <= 1)
    SSKelAbort(ctx, 4135, KvIsString(name) ? ssKelCut(KvStrPtrFromDataPtr(name)).c_str() : "",
               XLT("Attemp to hide all views ignored"));
  v->dispFlags = hide ? v->dispFlags | VIEW_F_HIDDEN : v->dispFlags & ~VIEW_F_HIDDEN;
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssKelRepaintAll(ctx);
}

// Either argument can be left out by passing something other than a string. A new title is shown
// on all windows; the path is just stored in the context.
KelData SSKelSetWinTitle(SSX* ctx, KelData title, KelData refPath) {
  if (KvIsString(title)) {
    TaskFree(ctx->om.heap, ctx->title);
    ctx->title = ssTaskCopyText(ctx, ssKelCut(KvStrPtrFromDataPtr(title)).c_str());
    for (int w = 0; w < ctx->nWins; ++w) UpdateWinTitle(ctx, w, 1);
  }
  if (KvIsString(refPath)) {
    TaskFree(ctx->om.heap, ctx->basePath);
    ctx->basePath = ssTaskCopyText(ctx, ssKelCut(KvStrPtrFromDataPtr(refPath)).c_str());
  }
  return KV_NULL;
}

KelData SSKelGetWinTitle(SSX* ctx) { return KvMakeStrData(-1, ctx->title ? ctx->title : ""); }

// Mode 1 reads the two flags, the edit line and the line inside the cell, and mode 2 sets them
// from an array in the same order. Other modes, or no current window, give null.
KelData SSKelEditlineState(SSX* ctx, KelData modeArg, KelData args) {
  SSWin* w = ctx->curWin;
  if (!w) return KV_NULL;
  switch (KvIntFromDataPtr(modeArg)) {
    case 1: {
      KelData a = KvMakeArray(2);
      a = KvAddIntToArray(a, 0, w->showEditLine ? 1 : 0);
      return KvAddIntToArray(a, 1, w->showInCellEditLine ? 1 : 0);
    }
    case 2:
      // An open editor sits on one of these lines, so they may change only when no edit is going
      // on.
      if (ssEditing(ctx)) SSKelAbort(ctx, 4135, nullptr, XLT("Cannot change the state of the editline in edit mode"));
      if (!KvIsArray(args)) return KV_NULL;
      w->showEditLine = int16_t(KvIntFromArray(args, 0) != 0);
      w->showInCellEditLine = int16_t(KvIntFromArray(args, 1) != 0);
      // Set before the repaint, so that the edit line's place is worked out anew for the new
      // state.
      w->repositionEdit = 1;
      ssKelRepaintAll(ctx);
      SSJVSetVariable(ctx, 6, KvIntFromArray(args, 0));
      return KV_NULL;
    default: return KV_NULL;
  }
}

// The range text and the view name are both checked before the view is touched. A view argument
// that is not a string means the current window's view.
KelData SSKelUnHideRowCol(SSX* ctx, KelData viewArg, KelData textArg) {
  const std::string text = ssKelCut(KvStrPtrFromDataPtr(textArg), 1023);
  ssKelVfyLocation(ctx, text.c_str(), 4, 0);
  const std::string name = KvIsString(viewArg) ? ssKelCut(KvStrPtrFromDataPtr(viewArg)) : "";
  const uint32_t id = ssGetViewIDFromName(ctx, name.c_str());
  if (!id) SSKelAbort(ctx, 4135, name.c_str(), XLT("Unknow view name"));
  viewOf(ctx, id)->viewFlags |= 4;
  // RvlSome and HideTitles are not told which view to work on; the override directs them to this
  // one. It must be back at 0 afterwards, or later calls would keep working on the same view.
  ctx->viewOverride = id;
  RvlSome(ctx, text.c_str(), 0);
  HideTitles(ctx);
  ctx->viewOverride = 0;
  // Revealing lines may move the view's record: it is looked up again.
  viewOf(ctx, id)->dispChanged = 1;
  ssKelRepaintAll(ctx);
  ctx->doc->modified = 1;
  emptyUndoStep(ctx);
  return KV_NULL;
}
