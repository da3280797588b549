// Colours are named by the document's colour table; the work area's own colours
// (indexes 253 and 254) by their translated names, in both directions.
#include "kelborders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "borders.h"
#include "colortab.h"
#include "comments.h"
#include "formatrange.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kvfontsetup.h"
#include "numfmt.h"
#include "refparse.h"
#include "rowheight.h"
#include "ssprofile.h"
#include "xlt.h"

namespace {

// Translated on each call, so a name that colorName hands out matches again in colorIndex as long
// as the translation stays the same.
const char* foregroundName() { return XLT("WorkArea Foreground"); }
const char* backgroundName() { return XLT("WorkArea Background"); }

// A colour name as a line colour or shade foreground (253) or shade background (254).
int colorIndex(SSX* ctx, const char* name, bool background) {
  // 255 stands for no colour: a missing or empty name gives it, and so does a name the colour
  // table does not know.
  if (!name || !*name) return 255;
  // The two work area names are tested before the table and by role: the foreground name asked for
  // as a background goes on to the table lookup.
  if (!background && std::strcmp(name, foregroundName()) == 0) return 253;
  if (background && std::strcmp(name, backgroundName()) == 0) return 254;
  const int i = SSGetColorIndexFromName(ctx, name);
  return i < 0 ? 255 : i;
}

const char* colorName(SSX* ctx, int index, bool background) {
  // An index past the table, such as 253 in a table of 200 colours, or a slot with an empty name
  // reads as a work area name. Callers leave out 255 before they get here.
  const char* name = index < ctx->doc->colorMap.count ? SSGetColorNameFromIndex(ctx, index) : nullptr;
  return name && *name ? name : background ? backgroundName() : foregroundName();
}

const char* textAt(KelData a, int i) {
  // An element of another kind, such as a number, gives null and not an error. The pointer is into
  // the element's own string, so the array has to outlive it.
  const KelData e = KvArrayElement(a, i);
  return KvIsString(e) ? KvStrPtrFromDataPtr(e) : nullptr;
}

}  // namespace

const BorderSide* build_border_attrs(SSX* ctx, int style, const char* color, BorderSide* out) {
  // The colour is looked up before the style is judged, because style -1 is valid when a colour
  // comes with it.
  const int colour = colorIndex(ctx, color, false);
  *out = BorderSide{0, 0, uint8_t(colour), 0};
  switch (style) {
    case -1:
      // Colour without style: type stays 0 and pad1 becomes 255. On the null return out has
      // already been written, so callers must go by the result and not by out.
      out->pad1 = 255;
      if (colour == 255) return nullptr;
      break;
    // Style 0 drops the colour too: the colour becomes index 0, not 255.
    case 0: *out = BorderSide{0, 0, 0, 0}; break;
    // pad1 follows from the style: 1, 4 and 6 give 1, 2 gives 2, 3 and 5 give 3. Style 5 is stored
    // as type 5 with pad1 3.
    case 1: case 4: case 6: out->type = uint8_t(style), out->pad1 = 1; break;
    case 2: out->type = 2, out->pad1 = 2; break;
    case 3: case 5: out->type = uint8_t(style), out->pad1 = 3; break;
    default: break;
  }
  return out;
}

const BorderSide* ssKelExtractBorders(SSX* ctx, KelData borders, BorderRecord* record, BorderSide* outline) {
  if (!KvIsArray(borders) || KvArraySize(borders) == 0) return nullptr;
  BorderSide lines[5];
  for (int i = 0; i < 5; ++i) {
    const KelData e = KvArrayElement(borders, i);
    // Type 255 marks a line as not given. It stays when the element is no array, is empty, or
    // build_border_attrs returns null; ssKelBordersToArray turns it back into -1.
    lines[i] = BorderSide{255, 0, 0, 0};
    if (KvIsArray(e) && KvArraySize(e) > 0) {
      BorderSide line;
      if (build_border_attrs(ctx, KvIntFromArray(e, 0), textAt(e, 1), &line)) lines[i] = line;
    }
  }
  ShadeRecord shade{255, 0, 0, 0};
  const KelData s = KvArrayElement(borders, 5);
  if (KvIsArray(s) && KvArraySize(s) > 0) {
    const int style = KvIntFromArray(s, 0);
    // Style 19 is the pattern 0 of the record, and its colours are ignored. Other styles are
    // stored one higher, so style 3 becomes pattern 4.
    if (style == 19) {
      shade = ShadeRecord{0, 0, 0, 0};
    } else {
      // With style -1 the pattern is 255, yet the colours are still read, so a colour can be given
      // without a pattern.
      shade.pattern = uint8_t(style == -1 ? 255 : style + 1);
      shade.fg = uint8_t(colorIndex(ctx, textAt(s, 1), false));
      shade.bg = uint8_t(colorIndex(ctx, textAt(s, 2), true));
    }
  }
  // Element 0 is the outline, so elements 1 to 4 land in sides 0 to 3. ssKelBordersToArray and
  // SSKelGetBorders rely on this same order.
  record->side[0] = lines[1];
  record->side[1] = lines[2];
  record->side[2] = lines[3];
  record->side[3] = lines[4];
  record->shade = shade;
  *outline = lines[0];
  return outline;
}

KelData ssKelBordersToArray(SSX* ctx, const BorderRecord& r) {
  KelData a = KvMakeArray(6);
  // The record holds no outline, so that element always says not given.
  a = KvAddArrayToArray(a, 0, KvAddIntToArray(KvMakeArray(1), 0, -1));
  for (int i = 0; i < 4; ++i) {
    const BorderSide& l = r.side[i];
    KelData line = KvAddIntToArray(KvMakeArray(2), 0, l.type == 255 ? -1 : l.type);
    // Without a colour, element 1 is left unfilled instead of naming a work area colour, which
    // colorName would do for 255.
    if (l.color != 255) line = KvAddStrToArray(line, 1, colorName(ctx, l.color, false));
    a = KvAddArrayToArray(a, 1 + i, line);
  }
  const ShadeRecord& s = r.shade;
  // The reverse of ssKelExtractBorders: 255 becomes -1, 0 becomes 19, and pattern 4 becomes style
  // 3.
  KelData shade = KvAddIntToArray(KvMakeArray(3), 0, s.pattern == 255 ? -1 : s.pattern == 0 ? 19 : s.pattern - 1);
  if (s.fg != 255) shade = KvAddStrToArray(shade, 1, colorName(ctx, s.fg, false));
  if (s.bg != 255) shade = KvAddStrToArray(shade, 2, colorName(ctx, s.bg, true));
  return KvAddArrayToArray(a, 5, shade);
}

KelData SSKelGetBorders(SSX* ctx, KelData textArg) {
  const char* text = KvStrPtrFromDataPtr(textArg);
  ssKelVfyLocation(ctx, text, 0, 0);
  SSRngList* list = ssConRngStr(ctx, text);
  BorderRecord r{};
  GetRangeBorders(ctx, list->ranges, list->count, &r.side[0], &r.side[1], &r.side[2], &r.side[3], &r.shade);
  // The result was written into the local record, so the list can go before the array is built.
  ssFreeRngList(list);
  return ssKelBordersToArray(ctx, r);
}

KelData SSKelSetDocAttrs(SSX* ctx, KelData args) {
  const int width = KvIntFromArray(args, 6);
  // The null test keeps a missing width apart from a given 0, which is accepted. A negative or
  // unchanged width skips the column update and the full repaint.
  if (KvArrayElement(args, 6) != KV_NULL && width >= 0 && width != ctx->docColWidth) {
    ctx->docColWidth = int16_t(width);
    GlblColWidth(ctx, width);
    ssKelRepaintAll(ctx);
  }
  const char* color = textAt(args, 3);
  // An unknown colour name is replaced by the foreground name, while a missing one is passed on as
  // an empty string.
  if (color && *color && SSGetColorIndexFromName(ctx, color) < 0) color = foregroundName();
  const KelData b = KvArrayElement(args, 0), i = KvArrayElement(args, 1), u = KvArrayElement(args, 2);
  // A missing value goes as -1, so it can be told from a given 0.
  SSSetDocAttrs(ctx, b == KV_NULL ? -1 : KvIntFromDataPtr(b), i == KV_NULL ? -1 : KvIntFromDataPtr(i),
                u == KV_NULL ? -1 : KvIntFromDataPtr(u), textAt(args, 4) ? textAt(args, 4) : "", color ? color : "",
                KvIntFromArray(args, 5));
  ssKelRedisplay(ctx);
  return KV_NULL;
}

namespace {

// The date and time format names, by format number (the display's formats).
constexpr const char* kDateNames[] = {"mmmm d, yyyy", "mmmm d, yyyy", "mmm d, yyyy", "d mmm yy",  "mm/dd/yy",
                                      "dd.mm.yy",     "yyyy-mm-dd",   "yy-mm-dd",    "yyyy mm dd", "yy mm dd",
                                      "yyyymmdd",     "yymmdd",       "dd/mm/yy",    "dd.mm.yyyy", "mmm dd, yyyy",
                                      "mmmm yyyy"};
constexpr const char* kTimeNames[] = {"hh:mm:ss AM/PM", "hh:mm AM/PM", "hh:mm:ss", "hh:mm"};

const char* kindName(int kind) {
  switch (kind) {
    case 1: return "Boolean";
    case 3: return "Fixed";
    case 4: return "Scientific";
    case 5: return "Currency";
    case 7: return "Percentage";
    case 8: return "Date";
    case 9: return "Graph";
    case 10: return "Time";
    case 16: case -1: return "Unstyled";
    default: return "General";
  }
}

// The field may fill its width with no terminator, so the length is bounded by width. A missing
// table or an empty field gives the fallback.
std::string symbolText(const NumberSymbols* s, int at, int width, const char* fallback) {
  if (!s) return fallback;
  std::string t(reinterpret_cast<const char*>(s->bytes + at), strnlen(reinterpret_cast<const char*>(s->bytes + at), size_t(width)));
  return t.empty() ? fallback : t;
}

}  // namespace

KelData ssGetNumberFormatForBg(SSX* ctx, int kind, int precision) {
  // Kind -1 overrides the precision passed in: SSKelGetDefaultNumberFormat sends -1 and the array
  // reports 15.
  if (kind == -1) precision = 15;
  const NumFmtSymbols sym = ssNumFmtSymbols(ctx->symbols);
  KelData a = KvMakeArray(14);
  a = KvAddStrToArray(a, 0, XLT(kindName(kind)));
  if (kind == 5) {
    a = KvAddStrToArray(a, 1, XLT(sym.currencyFirst ? "Leading Symbol" : "Trailing Symbol"));
  } else if (kind == 8) {
    // For dates and times the precision is an index into the name table: kind 8 with precision 6
    // gives "yyyy-mm-dd". An index outside the table falls back to a fixed name, though element 3
    // still carries the number as passed.
    const bool known = precision >= 0 && precision < int(std::size(kDateNames));
    a = KvAddStrToArray(a, 1, XLT(known ? kDateNames[precision] : "mm/dd/yy"));
  } else if (kind == 10) {
    const bool known = precision >= 0 && precision < int(std::size(kTimeNames));
    a = KvAddStrToArray(a, 1, XLT(known ? kTimeNames[precision] : "hh:mm:ss AM/PM"));
  }
  a = KvAddIntToArray(a, 2, 1);
  a = KvAddIntToArray(a, 3, precision);
  // Changed in a copy, so the symbols stay as they are; an underscore in the currency text comes
  // out as a space.
  std::string currency = sym.currency;
  for (char& c : currency)
    if (c == '_') c = ' ';
  a = KvAddStrToArray(a, 4, currency.c_str());
  a = KvAddStrToArray(a, 5, currency.c_str());
  a = KvAddStrToArray(a, 6, XLT(symbolText(ctx->symbols, NUMSYM_AM, 5, "AM").c_str()));
  a = KvAddStrToArray(a, 7, XLT(symbolText(ctx->symbols, NUMSYM_PM, 5, "PM").c_str()));
  a = KvAddStrToArray(a, 8, XLT("TRUE"));
  a = KvAddStrToArray(a, 9, XLT("FALSE"));
  const char thousands[2] = {sym.thousandsSep, 0}, decimal[2] = {sym.decimalChar, 0};
  a = KvAddStrToArray(a, 10, thousands);
  a = KvAddStrToArray(a, 11, decimal);
  a = KvAddIntToArray(a, 12, -1);
  return KvAddIntToArray(a, 13, -1);
}

KelData SSKelGetDefaultNumberFormat(SSX* ctx) { return ssGetNumberFormatForBg(ctx, -1, -1); }

KelData SSKelGetRngNumFormatForBg(SSX* ctx, KelData args) {
  if (!KvIsArray(args)) return KV_NULL;
  char text[1026];
  std::snprintf(text, sizeof text, "%s", KvStrPtrFromArray(args, 0));
  Rng r;
  // Text that is neither a range nor a cell answers null here, before a range list is made. The
  // parsed r serves just for this test.
  if (!PrsRange(ctx, text, &r) && !PrsCell(ctx, text, &r)) return KV_NULL;
  SSRngList* list = ssConRngStr(ctx, text);
  int kind = 0, precision = 15, hidden = 0;
  GetRangeStyle(ctx, list, &kind, &precision, &hidden);
  ssFreeRngList(list);
  // Kind 0 would be named "General" by kindName; here it is reported as 16, "Unstyled", with
  // precision 15.
  if (kind == 0) kind = 16, precision = 15;
  return ssGetNumberFormatForBg(ctx, kind, precision);
}

KelData SSKelGetFontSizes(SSX*) {
  static constexpr int kSizes[] = {6, 8, 10, 12, 14, 18, 24, 36};
  KelData a = KvMakeArray(8);
  // The count 8 is repeated here and in KvMakeArray, so a change to the list of sizes must change
  // both.
  for (int i = 0; i < 8; ++i) a = KvAddIntToArray(a, i, kSizes[i]);
  return a;
}

KelData SSKelListFontFamilies(SSX* ctx) {
  const TypefaceTable& t = ctx->doc->faceTable;
  KelData a = KvMakeArray(0);
  // Counts names added, not slots seen, so unnamed slots leave no gaps: slots "A", empty, "B" give
  // elements 0 and 1.
  int n = 0;
  for (int i = 0; i < t.count; ++i)
    if (t.names[i] && *t.names[i]) a = KvAddStrToArray(a, n++, t.names[i]);
  return a;
}

KelData SSKelGetEditTypeface(SSX*) {
  return KvMakeStrData(-1, SSEditTypeFaceStr[0] ? SSEditTypeFaceStr : kvDefaultSansSerifFont);
}

KelData SSKelGetRev2Typefaces() {
  static constexpr const char* kFaces[] = {"Times",     "Bookman", "New Century Schoolbook", "Zapf Chancery",
                                           "Palatino",  "Courier", "Helvetica",              "Helvetica Narrow",
                                           "Avant Garde", "Symbol", "Zapf Dingbats"};
  KelData a = KvMakeArray(11);
  for (int i = 0; i < 11; ++i) a = KvAddStrToArray(a, i, kFaces[i]);
  return a;
}

KelData SSKelGetCustomStyles(SSX* ctx) {
  const int n = ssCustomStyleCount(ctx);
  if (n == 0) return KV_NULL;
  KelData a = KvMakeArray(n);
  for (int i = 0; i < n; ++i) a = KvAddStrToArray(a, i, ssCustomStyle(ctx, i));
  return a;
}

KelData SSKelSetCustomStyles(SSX* ctx, KelData names) {
  // The old styles go first, so a null or an empty array simply clears the list. Elements that are
  // not strings are skipped.
  freeCustomStyles(ctx);
  for (int i = 0; KvIsArray(names) && i < KvArraySize(names); ++i)
    if (KvIsString(KvArrayElement(names, i))) ssAddCustomStyle(ctx, KvStrPtrFromArray(names, i));
  return KV_NULL;
}
