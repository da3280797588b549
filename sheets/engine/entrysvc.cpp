// Services of typed cell entry. Without a display, messages go to standard error.
#include "entrysvc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "attrpool.h"
#include "calcvalue.h"
#include "cellhelp.h"
#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "numfmt.h"
#include "objtable.h"
#include "refstr.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssdatestr.h"
#include "ssmacro.h"
#include "kvregistry.h"
#include "typeface.h"
#include "sshost.h"
#include "startup.h"
#include "xlt.h"
#include "zarray.h"
#include "sskeys.h"
#include "ssmacro.h"

int isSheetLocked(SSX* ctx, int sheet) {
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return 0;
  return (ctx->doc->plates[sheet].flags & PLATE_LOCKED) ? 1 : 0;
}

void ssThrowSheetLockError(SSX* ctx, int sheet) {
  char prefix[40] = "";
  if (sheet >= 0) getplatestr(ctx, prefix, sheet, 1);
  ctx->macroError = 1;
  if (sheet < 0) std::fprintf(stderr, "%s", XLT("Sheet is locked\n"));
  else std::fprintf(stderr, XLT("Sheet %s is locked\n"), prefix);
}

int IsProtected(SSX* ctx, const Coord* c) {
  uint32_t id = GetCell(ctx, c->col, c->row, c->sheet);
  return id && SS_GET_CELL_PROT_CP(ctx, CellPtr(ctx, id)) ? 1 : 0;
}

void SSBellMsg(SSX* ctx, int number, const char* first, const char* second) {
  ctx->macroError = number;
  if (!ctx->inMacro) {
    const int w = ctx->curWin ? int(ctx->curWin - ctx->wins) : 0;
    KvErrorMessage(w >= 0 && w < 4 ? ctx->hostWindows[w] : 0, number, first, second);
    return;
  }
  // A running built-in never stops here: the entry raises the error once it returns.
  // A text not given leaves the one stored before.
  ctx->kelError = number;
  if (first) std::snprintf(ctx->kelErrorSubject, sizeof ctx->kelErrorSubject, "%s", first);
  if (second) std::snprintf(ctx->kelErrorMsg, sizeof ctx->kelErrorMsg, "%s", second);
}

SSCallBackFn SSCallBackHook = nullptr;

namespace {

std::map<const SSX*, int>& defaultBits() {
  static std::map<const SSX*, int> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

const char* docName(const SSX* ctx, int which) {
  const char* n = ctx->doc ? ctx->doc->callbacks[which] : nullptr;
  return n && *n ? n : nullptr;
}


// A text as the macro language reads it inside double quotes.
void quoted(std::string* out, const char* text) {
  *out += " \"";
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') *out += '\\';
    *out += *p;
  }
  *out += '"';
}

}  // namespace

void ssSetDefaultCallbacks(SSX* ctx, int bits) { defaultBits()[ctx] = bits; }
int ssDefaultCallbacks(const SSX* ctx) {
  auto it = defaultBits().find(ctx);
  return it == defaultBits().end() ? 0 : it->second;
}

bool ssCallBackMacro(SSX* ctx, int kind, const Coord* coord, const char* const texts[4], std::string* name,
                     std::string* argument) {
  const int def = ssDefaultCallbacks(ctx);
  const char* chosen = nullptr;
  switch (kind) {
    case SSCB_USER:
      if (!(def & SSCB_DEF_USER) && !docName(ctx, CB_USER)) return false;
      chosen = docName(ctx, CB_USER) ? docName(ctx, CB_USER) : "user_callback$";
      break;
    case SSCB_DOUBLE_CLICK:
      if (docName(ctx, CB_DOUBLE_CLICK))
        chosen = docName(ctx, CB_DOUBLE_CLICK);
      else if (def & SSCB_DEF_DOUBLE)
        chosen = "dbl_click_user_callback$";
      break;
    case SSCB_BEFORE_CHANGE:
      if (docName(ctx, CB_BEFORE_CHANGE))
        chosen = docName(ctx, CB_BEFORE_CHANGE);
      else if (def & SSCB_DEF_BEFORE)
        chosen = "user_pre_cr_callback$";
      break;
    case SSCB_AFTER_CHANGE:
      if (docName(ctx, CB_AFTER_CHANGE))
        chosen = docName(ctx, CB_AFTER_CHANGE);
      else if (def & SSCB_DEF_AFTER)
        chosen = "user_post_cr_callback$";
      break;
    case SSCB_CELL_LOAD:
      if (!(def & (SSCB_DEF_LOAD_OWN | SSCB_DEF_LOAD))) return false;
      chosen = (def & SSCB_DEF_LOAD_OWN) && docName(ctx, CB_CELL_LOAD) ? docName(ctx, CB_CELL_LOAD)
                                                                       : "user_ui_loadcell_callback$";
      break;
    default:
      return false;
  }
  if (!chosen) return false;
  Coord cell{0, 0, 0};
  if (coord)
    cell = *coord;
  else if (ctx->curWin)
    cell = ctx->curWin->openCell;
  char ref[1100];
  getfullstrcord(ctx, ref, &cell);
  *name = chosen;
  *argument = std::string(ctx->doc ? ctx->doc->filePath : "") + " " + ref;
  for (int i = 0; i < 4; ++i)
    if (texts[i]) quoted(argument, texts[i]);
  return true;
}

int ssRunCellMacro(SSX* ctx, const char* name, const char* argument) {
  // A document's macros run only while the host allows them.
  if (!KvSSDocumentMacros() || !name || !*name) return 0;
  SetCurSSTask(ctx->task);
  KelData args = KvAddStrToArray(KvMakeArray(1), 0, argument ? argument : "");
  char error[256];
  const int rc = KelbNewTask(name, args, error, sizeof error);
  KvFreeData(args);
  if (rc == KEL_NO_SUCH_FUNCTION) {
    SSBellMsg(ctx, KEL_NO_SUCH_FUNCTION, name, nullptr);
    return 0;
  }
  if (rc != 0) SSBellMsg(ctx, rc, name, error[0] ? error : nullptr);
  return 1;
}

int SSCallBack(SSX* ctx, int kind, const Coord* coord, const char* oldEntry, const char* oldValue,
               const char* newEntry, const char* newValue) {
  if (SSCallBackHook) SSCallBackHook(ctx, kind, coord, oldEntry, oldValue, newEntry, newValue);
  const char* const texts[4] = {oldEntry, oldValue, newEntry, newValue};
  std::string name, argument;
  if (!ssCallBackMacro(ctx, kind, coord, texts, &name, &argument)) return 0;
  return ssRunCellMacro(ctx, name.c_str(), argument.c_str());
}

void ssGetCellEntryStr(SSX* ctx, int col, int row, int sheet, char* out) {
  constexpr size_t kSize = 1097;
  out[0] = 0;
  const uint32_t id = GetCell(ctx, col, row, sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c) return;
  // A member of an array formula shows the array's formula.
  if (c->arrayNum && ctx->doc->arrayRanges && int(c->arrayNum) < zSizeArray(ctx, ctx->doc->arrayRanges)) {
    const auto* r = static_cast<const Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, c->arrayNum));
    const uint32_t anchorId = r && r->row1 >= 0 ? GetCell(ctx, r->col1, r->row1, r->sheet1) : 0;
    const CellObj* anchor = anchorId ? CellPtr(ctx, anchorId) : nullptr;
    if (anchor && anchor->kind >= SS_KIND_FORM_NUM && anchor->kind <= SS_KIND_FORM_LAST)
      eGetDspForm(ctx, anchor->content, out, r->col1, r->row1, r->sheet1);
    return;
  }
  const int kind = c->kind;
  if (kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2) {
    std::string prefix;
    const int align = SS_GET_CELL_HALIGN_CP(ctx, c);
    if (SSPrefixText && align >= 1 && align <= 4) {
      // The label prefixes: 15 left (the general one), 16 right, 17 centred, 18 repeated.
      const char* p = ZstlStrings[align >= 2 ? 14 + align : 15];
      if (p && *p) prefix.assign(1, *p);
    }
    char text[SS_DSP_BUFFER];
    NewDspStr(ctx, id, c, -1, text, 0);
    std::snprintf(out, kSize, "%s%s", prefix.c_str(), text);
  } else if (kind == SS_KIND_NUMBER) {
    const int style = SS_GET_CELL_STYLE_CP(ctx, c);
    if (style == 8 || style == 10)
      NewDspStr(ctx, id, c, -1, out, 0);
    else
      FmtNumber(ssNumFmtSymbols(ctx->symbols), c->value, style == 4 ? 4 : 16, 15, out, kSize, 0);
  } else if (kind >= SS_KIND_BLANK && kind <= SS_KIND_ERROR) {
    NewDspStr(ctx, id, c, -1, out, 0);
  } else if (kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST) {
    eGetDspForm(ctx, c->content, out, col, row, sheet);
  }
}


namespace {

// A number as the grid shows it under the cell's number style, off the screen: no
// blank after it, and a date or time without a text shown as its number.
// The text into a buffer of size bytes, cut to fit (what snprintf's "%s" gives,
// without its cost on every cell shown).
void copyCut(char* out, size_t size, const char* text) {
  if (!size) return;
  const size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

void shownNumber(SSX* ctx, const CellObj* c, char* out, size_t size) {
  int style = SS_GET_CELL_STYLE_CP(ctx, c), precision = SS_GET_CELL_PREC_CP(ctx, c);
  if (style <= 0 || style == 255) {
    style = SS_GET_DEF_NUM_STYLE(ctx);
    precision = SS_GET_DEF_NUM_PREC(ctx);
  }
  const double v = c->value;
  // The empty value, which is also a formula's mark of not computed yet.
  if (v == SS_NOT_COMPUTED) return;
  switch (style) {
    case 1: std::snprintf(out, size, "%s ", v != 0 ? TrueStr : FalseStr); return;
    case 8: getDateStr(ctx, v, precision, out, size, 1); return;
    case 10: getTimeStr(ctx, v, precision, out, size, 1); return;
    case 9: {
      const double bars = std::trunc(std::min(v, 200.0));
      if (bars < 0) return;
      const std::string text = std::string(size_t(bars), GraphChar) + ' ';
      std::snprintf(out, size, "%s", text.c_str());
      return;
    }
    default:
      // The user formats give nothing without their macros: general then, as
      // every style FmtNumber does not know.
      if (style < 2 || (style > 7 && style != 11)) style = 2;
      char text[1097];
      FmtNumber(ssNumFmtSymbols(ctx->symbols), v, style, precision, text, sizeof text, 0);
      copyCut(out, size, text);
  }
}

}  // namespace

void ssNewDspStr(SSX* ctx, uint32_t cellId, char* out, size_t size, int edit) {
  if (!size) return;
  *out = 0;
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) {
    const char* t = StrText(ctx, c->content);
    copyCut(out, size, t ? t : "");
  } else if (!edit && c->kind == SS_KIND_FORM_TEXT) {
    // A text result is shown as the text its string object holds.
    const char* t = c->value > 0 ? StrText(ctx, uint32_t(c->value)) : nullptr;
    copyCut(out, size, t ? t : "");
  } else if (!edit && c->kind >= SS_KIND_FORM_OBS && c->kind <= SS_KIND_FORM_LAST) {
    std::snprintf(out, size, "%s", getErrorStr(ctx, c->kind));
  } else if (!edit && c->kind == SS_KIND_ERROR) {
    std::snprintf(out, size, "%s", getErrorStr(ctx, SS_STATE_ERROR));
  } else if (!edit && c->kind == SS_KIND_NA) {
    std::snprintf(out, size, "%s", SSArrayFormNAStr ? SSArrayFormNAStr : "");
  } else if (!edit && (c->kind == SS_KIND_NUMBER || c->kind == SS_KIND_FORM_NUM)) {
    shownNumber(ctx, c, out, size);
  } else if (edit && c->kind <= SS_KIND_NUMBER) {
    // %.17g reads back as the same double; the decimal character is the document's.
    std::snprintf(out, size, "%.17g", c->value);
    char dec = ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_DECIMAL]) : '.';
    if (dec && dec != '.')
      for (char* p = out; *p; ++p)
        if (*p == '.') *p = dec;
  }
}

// The profile's switches that the cell texts read, kept here
// so that the programs showing cells need no profile code: obsolete cells show their
// last value; a text's edit line shows its alignment prefix.
int SSCalcShowObsVals = 0;
int SSPrefixText = 0;
// Zero values are shown, on the screen and in the converted cells (dedirexp.h).
int showZeroValues = 1;

namespace {

bool isTextKind(int kind) { return kind == SS_KIND_FORM_TEXT || (kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2); }
bool isStateKind(int kind) {
  return (kind >= SS_KIND_FORM_OBS && kind <= SS_KIND_FORM_LAST) || kind == SS_KIND_NA || kind == SS_KIND_ERROR;
}

// A number in the style, with the screen's trailing blank unless it opens with "(".
void styledNumber(SSX* ctx, double v, int style, int precision, char* out, int forScreen) {
  FmtNumber(ssNumFmtSymbols(ctx->symbols), v, style, precision, out, SS_DSP_BUFFER, 0);
  if (forScreen && style != 7 && out[0] != '(') {
    const size_t n = std::strlen(out);
    if (n < SS_DSP_BUFFER - 1) {
      out[n] = ' ';
      out[n + 1] = 0;
    }
  }
}

}  // namespace

void ssNewDspStr(SSX* ctx, uint32_t cellId, const CellObj* cell, int width, char* out, int forScreen, int options) {
  out[0] = 0;
  const CellObj* c = cell ? cell : CellPtr(ctx, cellId);
  if (!c) return;
  if (forScreen && !(options & 1) && SS_GET_CELL_VISIB_CP(ctx, c)) return;
  const int kind = c->kind;
  const bool numeric = kind == SS_KIND_NUMBER || kind == SS_KIND_FORM_NUM;
  if (!showZeroValues && numeric && c->value == 0 && (forScreen || (options & 4))) return;
  if (ctx->doc->calcMode != 1 && c->hasFlag(CELL_F_OBS) && !SSCalcShowObsVals && kind < SS_KIND_NUMBER) {
    std::snprintf(out, SS_DSP_BUFFER, "%s", ObsolStr);
    return;
  }
  if (kind == SS_KIND_BLANK) return;
  if (isTextKind(kind) || isStateKind(kind)) {
    // Texts and state texts as the entry texts have them; never cut here.
    ssNewDspStr(ctx, cellId, out, SS_DSP_BUFFER, 0);
    return;
  }
  int style = SS_GET_CELL_STYLE_CP(ctx, c), precision = SS_GET_CELL_PREC_CP(ctx, c);
  if (style <= 0 || style == 255) {
    style = SS_GET_DEF_NUM_STYLE(ctx);
    precision = SS_GET_DEF_NUM_PREC(ctx);
  }
  const double v = c->value;
  if (v == SS_NOT_COMPUTED && !ctx->fileFlag) return;
  switch (style) {
    case 1: std::snprintf(out, SS_DSP_BUFFER, "%s ", v != 0 ? TrueStr : FalseStr); break;
    case 8: getDateStr(ctx, v, precision, out, SS_DSP_BUFFER, forScreen ? 0 : 1); break;
    case 10: getTimeStr(ctx, v, precision, out, SS_DSP_BUFFER, forScreen ? 0 : 1); break;
    case 9: {
      // A bar of graph characters and a blank; the width rules do not apply.
      if (v < 0) return;
      const int bars = int(std::trunc(std::min(v, 200.0)));
      std::memset(out, GraphChar, size_t(bars));
      out[bars] = ' ';
      out[bars + 1] = 0;
      return;
    }
    case 12:
    case 13:
      if (getXYStr(ctx, v, precision, out, cellId, style)) break;
      style = 2;
      styledNumber(ctx, v, style, precision, out, forScreen);
      break;
    default:
      if (style < 2 || (style > 7 && style != 11)) style = 2;
      if (style == 11) style = 2;
      styledNumber(ctx, v, style, precision, out, forScreen);
  }
  if (width == -1) return;
  // Too wide: a general number with its decimal separator inside the width is
  // shown fixed with the digits that fit; any other is cut to the width and ends in
  // two too-big characters.
  const char dec = ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_DECIMAL]) : '.';
  while (int(std::strlen(out)) > width) {
    const char* point = std::strchr(out, dec ? dec : '.');
    const int p = point ? int(point - out) : -1;
    if (style == 2 && p >= 0 && p < width && width - p - 2 >= 0) {
      style = 3;
      styledNumber(ctx, v, 3, width - p - 2, out, forScreen);
      continue;
    }
    const int w = std::max(width, 1);
    out[w] = 0;
    if (w == 1) {
      out[0] = TooBigChar;
    } else {
      out[w - 1] = out[w - 2] = TooBigChar;
    }
    break;
  }
  if (SS_GET_CELL_HALIGN_CP(ctx, c) == 4 && out[0]) {
    // Fill: the number's trailing blank goes, then the text repeats to the width.
    size_t n = std::strlen(out);
    if (n > 1 && out[n - 1] == ' ') out[--n] = 0;
    const std::string unit(out, n);
    std::string filled = unit;
    const size_t want = size_t(width) + (forScreen ? 1 : 0);
    while (filled.size() < want && filled.size() < SS_DSP_BUFFER - 1) filled += unit;
    if (filled.size() > want + 1) filled.resize(want + 1);
    std::snprintf(out, SS_DSP_BUFFER, "%s", filled.c_str());
  }
}

int (*SSApplyStyleFormatHook)(SSX* ctx, uint32_t cellId, KelData format, int allowTiming) = nullptr;

int getXYStr(SSX* ctx, double value, int precision, char* out, uint32_t cellId, int style) {
  out[0] = 0;
  const bool x = style == 12;
  const CellObj* c = cellId ? CellPtr(ctx, cellId) : nullptr;
  const int dex = c ? c->attr : ctx->defaultAttr;
  const FontRecord* font = SS_GET_FONT_INFO_DEX(ctx, dex);
  const int face = font ? font->face : 255;
  const char* faceName = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, face == 255 ? 0 : face);
  const int colour = SS_GET_COLOR_DEX(ctx, dex);
  // The colour's name from the document's table (the colour services draw, and the
  // programs that show cells link no display).
  const SSColorTable& colours = ctx->doc->colorMap;
  const char* colourName = colour == 253                              ? "WorkArea Foreground"
                           : colour >= 0 && colour < colours.count ? colours.entries[colour].name
                                                                    : "";
  KelData cell = KvMakeArray(9);
  cell = KvAddIntToArray(cell, 0, SS_GET_BOLD_DEX(ctx, dex) == 1 ? -1 : 0);
  cell = KvAddIntToArray(cell, 1, SS_GET_ITALIC_DEX(ctx, dex) == 1 ? -1 : 0);
  cell = KvAddIntToArray(cell, 2, SS_GET_ULINE_DEX(ctx, dex));
  cell = KvAddStrToArray(cell, 3, faceName ? faceName : "");
  cell = KvAddStrToArray(cell, 4, colourName ? colourName : "");
  cell = KvAddIntToArray(cell, 5, SS_GET_FSIZE_DEX(ctx, dex));
  cell = KvAddIntToArray(cell, 6, SS_GET_HALIGN_DEX(ctx, dex));
  cell = KvAddStrToArray(cell, 7, x ? "user_format_x" : "user_format_y");
  cell = KvAddIntToArray(cell, 8, precision);
  const KelData number = KvMakeFloatData(value);
  SetCurSSTask(ctx->task);
  const int calls = KvSSFuncCallCounter(ctx->task);
  KvSSSetFuncCallCounter(ctx->task, calls + 1);
  uintptr_t result = 0;
  const int status = KelCallByName(x ? "ss_user_format_x" : "ss_user_format_y", &result, 2, number, cell);
  KvSSSetFuncCallCounter(ctx->task, calls);
  KvFreeData(number);
  KvFreeData(cell);
  int given = 0;
  if (status == 0) {
    const KelData r = KelData(result);
    KelData text = r;
    if (KvIsArray(r)) {
      text = KvArraySize(r) > 0 ? KvArrayElement(r, 0) : KV_NULL;
      if (cellId && KvArraySize(r) > 1 && SSApplyStyleFormatHook)
        SSApplyStyleFormatHook(ctx, cellId, KvArrayElement(r, 1), 1);
    }
    if (text != KV_NULL && KvIsString(text)) {
      copyCut(out, SS_DSP_BUFFER, KvStrPtrFromDataPtr(text));
      given = 1;
    } else if (text != KV_NULL && KvIsNumber(text)) {
      std::snprintf(out, SS_DSP_BUFFER, "%.15g", KvFloatFromDataPtr(text));
      given = 1;
    }
  }
  KvFreeData(KelData(result));
  return given;
}

void NewDspStr(SSX* ctx, uint32_t cellId, const CellObj* cell, int width, char* out, int forScreen) {
  ssNewDspStr(ctx, cellId, cell, width, out, forScreen, forScreen ? 0 : 2 | 4);
}

SSMacroRecorder* SSRecorder = nullptr;

int SSKelMacroId(int localId) { return localId + (SSRecorder ? SSRecorder->firstId : 0); }
