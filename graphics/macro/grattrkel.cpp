// Attribute records in the macro language: one array per attribute group (fill, line
// fill, shadow, line style, text field, character, paragraph) and the whole record as
// the array of the seven; the current attributes of the selection, the text being
// edited or the document read into a record, and a record applied back to them.
#include "grattrkel.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtedit.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefills.h"
#include "geoutline.h"
#include "gesel.h"
#include "getextedit.h"
#include "getools.h"
#include "grattr.h"
#include "kvfont.h"
#include "kvtext.h"

namespace {

// Words 0 to 50 are the range that merging and reading walk, both ends included. Those loops step
// over the vertical alignment, so it is lost as soon as a record has been through one of them.
constexpr int kVertical = TA_VER_JUST, kLastFlagged = 50;

// Flags are packed eight to a byte, low bit first: word 10 is bit 2 of set[1]. Only the flag goes;
// the value in w[] stays behind, so test taIsSet before reading a word.
void clearFlag(ThingAttr& a, int w) { a.set[w / 8] = uint8_t(a.set[w / 8] & ~(1u << (w % 8))); }

// Turns a short array or a non-array into KV_NULL, so the extract functions accept arrays with
// fewer elements than the create functions write.
KelData elementOf(KelData array, int i) {
  return KvIsArray(array) && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
bool present(KelData v) { return !KvIsNullWord(v); }
// An element that fails this test leaves its item unflagged in the record, which means "do not
// change" when the record is applied later.
bool isNumber(KelData v) { return present(v) && (KvIsInt(v) || KvIsFloatable(v)); }
double numberOf(KelData v) { return KvFloatFromDataPtr(v); }

// The write calls return the array to go on with, so their result must be assigned back; hence the
// reference parameter in these three helpers.
void putText(KelData& a, int i, const std::string& s) { a = KvWriteArray(a, i, KvMakeStrData(int(s.size()), s.c_str())); }
void putInt(KelData& a, int i, int32_t v) { a = KvAddIntToArray(a, i, v); }
void putNumber(KelData& a, int i, double v) { a = KvAddFloatToArray(a, i, v); }

// Names are looked up in the first colour map only. A missing map, an index outside it or an
// unnamed entry gives an empty string, not an error.
std::string colourName(GE* ge, int index) {
  if (ge->cmapCount < 1 || !ge->cmaps || index < 0 || index >= ge->cmaps[0].count) return "";
  const char* n = ge->cmaps[0].entries[index].name;
  return n ? n : "";
}

// An unset item leaves its element as KvMakeArray made it, while a set item whose index has no
// name writes an empty string.
void putColour(GE* ge, KelData& a, int i, const ThingAttr& r, int w) {
  if (taIsSet(r, w)) putText(a, i, colourName(ge, r.w[w]));
}

// Counterpart of putColour: a name that is not in the map leaves the item as it was, so one
// unknown colour does not spoil the rest of the array.
void takeColour(GE* ge, ThingAttr& r, int w, KelData v) {
  int index = 0;
  if (grExtractColorIndexFromCmap(ge, v, 0, &index)) taSet(r, w, index);
}

std::string fontName(GE* ge, int index) {
  return index >= 0 && index < ge->fontCount && ge->fonts && ge->fonts[index] ? ge->fonts[index] : "";
}

double points(GE* ge, int32_t dots) { return grDotsToPoints(ge, dots); }
int32_t dots(GE* ge, double pts) { return grPointsToDots(ge, pts); }

// The position in this table is the value stored in TA_SHADOW_TYPE, and it is used for writing and
// for reading. Reordering the entries would change the meaning of stored records.
const char* const kShadows[] = {"none", "background drop shadow", "local drop shadow", "background emboss",
                                "local emboss"};

// The fill or the line fill: fields base (value), base + 1 (kind), base + 2, base + 3.
void fillOut(GE* ge, const ThingAttr& r, int base, KelData* out) {
  // The record keeps the value before the kind, but the array has one text for both at 0 and the
  // two colours at 1 and 2. Elements 3 and 4 are not written here.
  KelData a = KvMakeArray(5);
  if (taIsSet(r, base + 1)) {
    const int kind = r.w[base + 1], value = r.w[base];
    // Kinds 0, 1, 5 and 6 need the value to form their text. Without it the text stays empty and
    // element 0 is left unwritten, whereas the gradients 2 to 4 are named by their kind alone.
    const bool valued = taIsSet(r, base);
    char text[64] = "";
    switch (kind) {
      case 0: if (valued) std::snprintf(text, sizeof text, "built-in %d", value); break;
      case 1:
        if (valued) getNameFromFillList(ge, text, sizeof text, 1, value);
        break;
      case 2: std::snprintf(text, sizeof text, "linear gradient"); break;
      case 3: std::snprintf(text, sizeof text, "radial gradient"); break;
      case 4: std::snprintf(text, sizeof text, "rectangular gradient"); break;
      // The value is in tenths of a percent: 125 gives "percentage  12.5%", the whole part padded
      // to three places. fillIn reads by those fixed positions, so the two formats must change
      // together.
      case 5: if (valued) std::snprintf(text, sizeof text, "percentage %3d.%1d%%", value / 10, value % 10); break;
      case 6:
        if (valued) std::snprintf(text, sizeof text, "%s", getNameFromGradList(ge, value).c_str());
        break;
      default: break;
    }
    if (*text) putText(a, 0, text);
  }
  putColour(ge, a, 1, r, base + 2);
  putColour(ge, a, 2, r, base + 3);
  *out = a;
}

// Reads what fillOut writes. Kind and value are set as a pair, and text that is not recognised
// sets neither, so a record never gets a new kind with an old value from here.
void fillIn(GE* ge, ThingAttr& r, int base, KelData a) {
  if (!KvIsArray(a)) return;
  const KelData type = elementOf(a, 0);
  if (present(type) && KvIsString(type)) {
    const std::string t = KvStrPtrFromDataPtr(type);
    auto both = [&](int kind, int value) { taSet(r, base + 1, kind), taSet(r, base, value); };
    if (t.rfind("built-in ", 0) == 0) {
      char* end = nullptr;
      // The prefix is nine characters long, so "built-in 12" is parsed from "12". Comparing end
      // with the start rejects text without digits, and numbers outside 0 to 25 are ignored.
      const long v = std::strtol(t.c_str() + 9, &end, 10);
      if (end != t.c_str() + 9 && v >= 0 && v <= 25) both(0, int(v));
    } else if (t == "linear gradient") {
      both(2, 0);
    } else if (t == "radial gradient") {
      both(3, 0);
    } else if (t == "rectangular gradient") {
      both(4, 0);
    } else if (t.rfind("percentage ", 0) == 0) {
      // "percentage %3d.%1d%%": three places of the whole, the tenth after the point.
      if (t.size() >= 16) {
        // For "percentage  12.5%" the three places from 11 are " 12", whose blank strtol skips,
        // and position 15 holds '5': 12 * 10 + 5 = 125. The size test above guarantees that
        // position 15 exists.
        const std::string whole = t.substr(11, 3);
        char* end = nullptr;
        const long w = std::strtol(whole.c_str(), &end, 10);
        const char tenth = t[15];
        if (end != whole.c_str() && tenth >= '0' && tenth <= '9') {
          const long v = w * 10 + (tenth - '0');
          // 1000 stands for 100.0%, the largest share accepted.
          if (v >= 0 && v <= 1000) both(5, int(v));
        }
      }
    } else if (int f = 0; checkFillName(ge, &f, t.c_str(), int(t.size()))) {
      // The fill list is searched before the gradient list, so a name found in both is taken as a
      // fill.
      both(1, f);
    } else if (int g = 0; checkGradientName(ge, &g, t.c_str(), int(t.size()))) {
      both(6, g);
    }
  }
  // The colours are read even when the fill text was absent or not understood, so a macro can
  // change them alone.
  takeColour(ge, r, base + 2, elementOf(a, 1));
  takeColour(ge, r, base + 3, elementOf(a, 2));
}

}  // namespace

// Keeps just the items that both records set to the same value: two records with bold 1 but
// different sizes give bold alone. Used as a running merge, it can only lose items, so one that
// differs once stays unset whatever comes later.
void composeAttribute(GE*, const ThingAttr* a, const ThingAttr* b, ThingAttr* out) {
  // The result is built apart because callers pass the same record as `a` and `out`.
  ThingAttr r{};
  for (int w = 0; w <= kLastFlagged; w++)
    if (w != kVertical && taIsSet(*a, w) && taIsSet(*b, w) && a->w[w] == b->w[w]) taSet(r, w, a->w[w]);
  *out = r;
}

// Returns a copy in memory from gloc, terminator included, or null when that allocation fails. An
// unknown index still gives an allocated empty string.
char* getColorNameFromIndex(GE* ge, int index, int) {
  const std::string n = colourName(ge, index);
  auto* s = static_cast<char*>(gloc(ge, n.size() + 1));
  if (s) std::memcpy(s, n.c_str(), n.size() + 1);
  return s;
}

// An exact, case-sensitive search in which the first entry of that name wins. *index is written
// only when 1 is returned, so callers must test the result.
int grExtractColorIndexFromCmap(GE* ge, KelData name, int, int* index) {
  if (!present(name) || !KvIsString(name) || ge->cmapCount < 1 || !ge->cmaps) return 0;
  const char* n = KvStrPtrFromDataPtr(name);
  const cmap& m = ge->cmaps[0];
  for (int i = 0; i < m.count; i++)
    if (m.entries[i].name && std::strcmp(m.entries[i].name, n) == 0) return *index = i, 1;
  return 0;
}

// The fill and the line fill occupy four consecutive words each in the same layout, so one routine
// serves both and only the base word differs.
void createKELFillAttribute(GE* ge, const ThingAttr* r, KelData* out, int) { fillOut(ge, *r, TA_FILL_PAT, out); }
void createKELLinefillAttribute(GE* ge, const ThingAttr* r, KelData* out) { fillOut(ge, *r, TA_LINE_PAT, out); }

void createKELShadowAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  KelData a = KvMakeArray(4);
  if (taIsSet(*r, TA_SHADOW_TYPE) && r->w[TA_SHADOW_TYPE] >= 0 && r->w[TA_SHADOW_TYPE] <= 4)
    putText(a, 0, kShadows[r->w[TA_SHADOW_TYPE]]);
  putColour(ge, a, 1, *r, TA_SHADOW_COLOR);
  // Shadow offsets are converted with grDotsToUnits, not to points as the line weight is.
  // extractShadowAttrFromKELArray must use the matching inverse.
  if (taIsSet(*r, TA_SHADOW_X)) putNumber(a, 2, grDotsToUnits(ge, r->w[TA_SHADOW_X]));
  if (taIsSet(*r, TA_SHADOW_Y)) putNumber(a, 3, grDotsToUnits(ge, r->w[TA_SHADOW_Y]));
  *out = a;
}

void createKELLinestyleAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  KelData a = KvMakeArray(5);
  if (taIsSet(*r, TA_STYLE)) putInt(a, 0, r->w[TA_STYLE]);
  if (taIsSet(*r, TA_THICKNESS)) {
    // A thickness of exactly 1 dot is given as -1, which extractLinestyleAttrFromKELArray turns
    // back into 1. Other thicknesses are given in points.
    double weight = r->w[TA_THICKNESS] == 1 ? -1.0 : points(ge, r->w[TA_THICKNESS]);
    // Since a negative weight means the 1-dot line on the way back, another thickness that comes
    // out negative is written as 0.1 instead.
    if (r->w[TA_THICKNESS] != 1 && weight < 0) weight = 0.1;
    putNumber(a, 1, weight);
  }
  if (taIsSet(*r, TA_L_ARROW)) putInt(a, 2, r->w[TA_L_ARROW]);
  if (taIsSet(*r, TA_MARKER)) putInt(a, 3, r->w[TA_MARKER]);
  if (taIsSet(*r, TA_R_ARROW)) putInt(a, 4, r->w[TA_R_ARROW]);
  *out = a;
}

void createKELTextFieldAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  // Elements 0 to 2 are the two alignments and the line space, 3 to 6 the scaled factors, and 7 to
  // 10 the margins. extractTextFieldAttrFromKELArray relies on the same positions.
  KelData a = KvMakeArray(11);
  if (taIsSet(*r, TA_HOR_JUST)) putInt(a, 0, r->w[TA_HOR_JUST]);
  if (taIsSet(*r, TA_VER_JUST)) putInt(a, 1, r->w[TA_VER_JUST]);
  if (taIsSet(*r, TA_L_SPACE)) putNumber(a, 2, points(ge, r->w[TA_L_SPACE]));
  // These words hold ten-thousandths, so a stored 15000 is given as 1.5.
  const int scaled[4] = {TA_FLD_XSCALE, TA_FLD_YSCALE, TA_SHR_ANG0, TA_SHR_ANG1};
  for (int i = 0; i < 4; i++)
    if (taIsSet(*r, scaled[i])) putNumber(a, 3 + i, r->w[scaled[i]] / 10000.0);
  for (int i = 0; i < 4; i++)
    if (taIsSet(*r, TA_MARGIN0 + i)) putNumber(a, 7 + i, points(ge, r->w[TA_MARGIN0 + i]));
  *out = a;
}

void createKELTextCharAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  // Positions 10 and 11 are not written here and are not read by extractTextCharAttrFromKELArray;
  // TA_SUBSUP sits at 12 in both.
  KelData a = KvMakeArray(13);
  if (taIsSet(*r, TA_FONT)) putText(a, 0, fontName(ge, r->w[TA_FONT]));
  if (taIsSet(*r, TA_SIZE)) putNumber(a, 1, r->w[TA_SIZE] / 10000.0);
  // This order puts bold at element 4 and italics at element 5, positions that flipTextAttribute
  // depends on.
  const int flags[4] = {TA_UNDERLINE, TA_THRU, TA_BOLD, TA_ITALICS};
  for (int i = 0; i < 4; i++)
    if (taIsSet(*r, flags[i])) putInt(a, 2 + i, r->w[flags[i]]);
  const int scaled[3] = {TA_SCALE, TA_SHEAR, TA_ANGLE};
  for (int i = 0; i < 3; i++)
    if (taIsSet(*r, scaled[i])) putNumber(a, 6 + i, r->w[scaled[i]] / 10000.0);
  if (taIsSet(*r, TA_XYOFFS)) putNumber(a, 9, grDotsToUnits(ge, r->w[TA_XYOFFS]));
  if (taIsSet(*r, TA_SUBSUP)) putNumber(a, 12, grDotsToUnits(ge, r->w[TA_SUBSUP]));
  *out = a;
}

void createKELTextParaAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  KelData a = KvMakeArray(11);
  if (taIsSet(*r, TA_PARA0)) putNumber(a, 0, points(ge, r->w[TA_PARA0]));
  if (taIsSet(*r, TA_PARA0 + 1)) putNumber(a, 1, points(ge, r->w[TA_PARA0 + 1]));
  // The record stores this word with the opposite sign to the one macros see: -20 dots is given as
  // the points for 20. The extract function negates it again.
  if (taIsSet(*r, TA_PARA0 + 2)) putNumber(a, 2, points(ge, -r->w[TA_PARA0 + 2]));
  if (taIsSet(*r, TA_PARA0 + 3)) {
    // Values other than 1 and 2 are given as "none".
    const int b = r->w[TA_PARA0 + 3];
    putText(a, 3, b == 1 ? "bullet" : b == 2 ? "color_bullet" : "none");
  }
  // Stored in tenths: 125 is given as 12.5.
  if (taIsSet(*r, TA_PARA0 + 4)) putNumber(a, 4, r->w[TA_PARA0 + 4] / 10.0);
  putColour(ge, a, 5, *r, TA_PARA0 + 5);
  if (taIsSet(*r, TA_PARA0 + 6)) putText(a, 6, fontName(ge, r->w[TA_PARA0 + 6]));
  if (taIsSet(*r, TA_PARA0 + 7)) putInt(a, 7, r->w[TA_PARA0 + 7]);
  if (taIsSet(*r, TA_VSPACE0)) putNumber(a, 8, points(ge, r->w[TA_VSPACE0]));
  if (taIsSet(*r, TA_VSPACE1)) putNumber(a, 9, points(ge, r->w[TA_VSPACE1]));
  if (taIsSet(*r, TA_VSPACE2)) putNumber(a, 10, points(ge, r->w[TA_VSPACE2]));
  *out = a;
}

void createKELAttribute(GE* ge, const ThingAttr* r, KelData* out) {
  // The position of each group here is what extractAttributeFromKELArray expects: 5 is character
  // and 6 is paragraph. Each call below replaces `part`, so it has to be written into the array
  // before the next one.
  KelData a = KvMakeArray(7);
  KelData part = KV_NULL;
  createKELFillAttribute(ge, r, &part, 1), a = KvWriteArray(a, 0, part);
  createKELLinefillAttribute(ge, r, &part), a = KvWriteArray(a, 1, part);
  createKELShadowAttribute(ge, r, &part), a = KvWriteArray(a, 2, part);
  createKELLinestyleAttribute(ge, r, &part), a = KvWriteArray(a, 3, part);
  createKELTextFieldAttribute(ge, r, &part), a = KvWriteArray(a, 4, part);
  createKELTextCharAttribute(ge, r, &part), a = KvWriteArray(a, 5, part);
  createKELTextParaAttribute(ge, r, &part), a = KvWriteArray(a, 6, part);
  *out = a;
}

void extractFillAttrFromKELArray(GE* ge, ThingAttr* r, KelData a, int) { fillIn(ge, *r, TA_FILL_PAT, a); }
void extractLinefillAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) { fillIn(ge, *r, TA_LINE_PAT, a); }

void extractShadowAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  const KelData type = elementOf(a, 0);
  if (present(type) && KvIsString(type)) {
    // Text that matches no name gives type 0 and still flags the item. An integer outside 0 to 4,
    // handled below, leaves the item alone instead.
    int kind = 0;
    for (int i = 0; i < 5; i++)
      if (std::strcmp(KvStrPtrFromDataPtr(type), kShadows[i]) == 0) kind = i;
    taSet(*r, TA_SHADOW_TYPE, kind);
  } else if (present(type) && KvIsInt(type)) {
    const int kind = KvIntFromDataPtr(type);
    if (kind >= 0 && kind <= 4) taSet(*r, TA_SHADOW_TYPE, kind);
  }
  takeColour(ge, *r, TA_SHADOW_COLOR, elementOf(a, 1));
  if (isNumber(elementOf(a, 2))) taSet(*r, TA_SHADOW_X, grUnitsToDots(ge, numberOf(elementOf(a, 2))));
  if (isNumber(elementOf(a, 3))) taSet(*r, TA_SHADOW_Y, grUnitsToDots(ge, numberOf(elementOf(a, 3))));
}

void extractLinestyleAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  if (isNumber(elementOf(a, 0))) taSet(*r, TA_STYLE, KvIntFromDataPtr(elementOf(a, 0)));
  if (isNumber(elementOf(a, 1))) {
    const double w = numberOf(elementOf(a, 1));
    // A negative weight means 1 dot, the reverse of the -1 that createKELLinestyleAttribute
    // writes.
    taSet(*r, TA_THICKNESS, w < 0 ? 1 : dots(ge, w));
  }
  if (isNumber(elementOf(a, 2))) taSet(*r, TA_L_ARROW, KvIntFromDataPtr(elementOf(a, 2)));
  if (isNumber(elementOf(a, 3))) taSet(*r, TA_MARKER, KvIntFromDataPtr(elementOf(a, 3)));
  if (isNumber(elementOf(a, 4))) taSet(*r, TA_R_ARROW, KvIntFromDataPtr(elementOf(a, 4)));
}

void extractTextFieldAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  if (isNumber(elementOf(a, 0))) taSet(*r, TA_HOR_JUST, KvIntFromDataPtr(elementOf(a, 0)));
  if (isNumber(elementOf(a, 1))) taSet(*r, TA_VER_JUST, KvIntFromDataPtr(elementOf(a, 1)));
  // Only a height that is above zero once converted to dots is taken; zero or less keeps the item
  // unset.
  if (isNumber(elementOf(a, 2)))
    if (const int32_t h = dots(ge, numberOf(elementOf(a, 2))); h > 0) taSet(*r, TA_L_SPACE, h);
  const int scaled[4] = {TA_FLD_XSCALE, TA_FLD_YSCALE, TA_SHR_ANG0, TA_SHR_ANG1};
  // Factors are cut, not rounded, to ten-thousandths: 1.23456 becomes 12345.
  for (int i = 0; i < 4; i++)
    if (isNumber(elementOf(a, 3 + i))) taSet(*r, scaled[i], int32_t(std::trunc(numberOf(elementOf(a, 3 + i)) * 10000)));
  for (int i = 0; i < 4; i++)
    if (isNumber(elementOf(a, 7 + i))) taSet(*r, TA_MARGIN0 + i, dots(ge, numberOf(elementOf(a, 7 + i))));
}

void extractTextCharAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  const KelData face = elementOf(a, 0);
  if (present(face) && KvIsString(face)) taSet(*r, TA_FONT, GetFontIndex(ge, KvStrPtrFromDataPtr(face)));
  if (isNumber(elementOf(a, 1))) taSet(*r, TA_SIZE, int32_t(std::trunc(numberOf(elementOf(a, 1)) * 10000)));
  if (isNumber(elementOf(a, 2))) taSet(*r, TA_UNDERLINE, KvIntFromDataPtr(elementOf(a, 2)));
  if (isNumber(elementOf(a, 3))) taSet(*r, TA_THRU, KvIntFromDataPtr(elementOf(a, 3)));
  // Bold and italics are reduced to 0 or 1, while underline and TA_THRU above keep the integer
  // they are given.
  if (isNumber(elementOf(a, 4))) taSet(*r, TA_BOLD, KvIntFromDataPtr(elementOf(a, 4)) != 0);
  if (isNumber(elementOf(a, 5))) taSet(*r, TA_ITALICS, KvIntFromDataPtr(elementOf(a, 5)) != 0);
  const int scaled[3] = {TA_SCALE, TA_SHEAR, TA_ANGLE};
  for (int i = 0; i < 3; i++)
    if (isNumber(elementOf(a, 6 + i))) taSet(*r, scaled[i], int32_t(std::trunc(numberOf(elementOf(a, 6 + i)) * 10000)));
  if (isNumber(elementOf(a, 9))) taSet(*r, TA_XYOFFS, grUnitsToDots(ge, numberOf(elementOf(a, 9))));
  if (isNumber(elementOf(a, 12))) taSet(*r, TA_SUBSUP, grUnitsToDots(ge, numberOf(elementOf(a, 12))));
}

void extractTextParaAttrFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  if (isNumber(elementOf(a, 0))) taSet(*r, TA_PARA0, dots(ge, numberOf(elementOf(a, 0))));
  if (isNumber(elementOf(a, 1))) taSet(*r, TA_PARA0 + 1, dots(ge, numberOf(elementOf(a, 1))));
  // Negated to undo the sign change made when the array was written.
  if (isNumber(elementOf(a, 2))) taSet(*r, TA_PARA0 + 2, -dots(ge, numberOf(elementOf(a, 2))));
  const KelData bullet = elementOf(a, 3);
  if (present(bullet) && KvIsString(bullet)) {
    const std::string b = KvStrPtrFromDataPtr(bullet);
    // Unknown text counts as 0, and so does an integer out of range below; in both cases the item
    // is flagged, so an existing bullet is switched off.
    taSet(*r, TA_PARA0 + 3, b == "color_bullet" ? 2 : b == "bullet" ? 1 : 0);
  } else if (present(bullet) && KvIsInt(bullet)) {
    const int b = KvIntFromDataPtr(bullet);
    taSet(*r, TA_PARA0 + 3, b >= 0 && b <= 2 ? b : 0);
  }
  // Rounded to the nearest tenth by adding a half before the cut: 12.36 gives 123.6 + 0.5, hence
  // 124.
  if (isNumber(elementOf(a, 4))) taSet(*r, TA_PARA0 + 4, int32_t(std::trunc(numberOf(elementOf(a, 4)) * 10 + 0.5)));
  takeColour(ge, *r, TA_PARA0 + 5, elementOf(a, 5));
  const KelData face = elementOf(a, 6);
  if (present(face) && KvIsString(face)) taSet(*r, TA_PARA0 + 6, GetFontIndex(ge, KvStrPtrFromDataPtr(face)));
  if (isNumber(elementOf(a, 7))) taSet(*r, TA_PARA0 + 7, KvIntFromDataPtr(elementOf(a, 7)));
  if (isNumber(elementOf(a, 8))) taSet(*r, TA_VSPACE0, dots(ge, numberOf(elementOf(a, 8))));
  if (isNumber(elementOf(a, 9))) taSet(*r, TA_VSPACE1, dots(ge, numberOf(elementOf(a, 9))));
  if (isNumber(elementOf(a, 10))) taSet(*r, TA_VSPACE2, dots(ge, numberOf(elementOf(a, 10))));
}

// Groups that are null or beyond the end of the array add nothing to the record, so a macro may
// supply only those it wants to change. Items already set in the record survive unless the array
// gives them.
void extractAttributeFromKELArray(GE* ge, ThingAttr* r, KelData a) {
  if (!KvIsArray(a)) return;
  if (present(elementOf(a, 0))) extractFillAttrFromKELArray(ge, r, elementOf(a, 0), 1);
  if (present(elementOf(a, 1))) extractLinefillAttrFromKELArray(ge, r, elementOf(a, 1));
  if (present(elementOf(a, 2))) extractShadowAttrFromKELArray(ge, r, elementOf(a, 2));
  if (present(elementOf(a, 3))) extractLinestyleAttrFromKELArray(ge, r, elementOf(a, 3));
  if (present(elementOf(a, 4))) extractTextFieldAttrFromKELArray(ge, r, elementOf(a, 4));
  if (present(elementOf(a, 6))) extractTextParaAttrFromKELArray(ge, r, elementOf(a, 6));
  if (present(elementOf(a, 5))) extractTextCharAttrFromKELArray(ge, r, elementOf(a, 5));
}

// --- The current attributes -------------------------------------------------------------

int createTypeAttr(GE* ge, thing* active, ThingAttr* r) {
  // Applies only to a bare cursor in the active text. With a selection it returns 0 and
  // applyToActiveText changes the selected characters instead.
  if (!active || ge->activeText != active || ge->textCursor[2] != ge->textCursor[3]) return 0;
  if (!ge->pendingTextAttrs) {
    auto* typing = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
    if (!typing) return 0;
    *typing = active->attr;
    // The new typing record starts with its character and paragraph words flagged from the thing's
    // own values; the call below then lays over them what the text has at the cursor.
    for (int w = TA_FONT; w <= TA_VSPACE2; w++) taSet(*typing, w, typing->w[w]);
    geGetCharAttr(ge, &ge->textEdit, ge->textCursor[2], ge->textCursor[2], typing);
    typing->w[TA_THICKNESS] = 0;
    ge->pendingTextAttrs = typing;
  }
  ThingAttr& typing = *ge->pendingTextAttrs;
  for (int w = 0; w <= TA_SUBSUP; w++) {
    // Character, fill and shadow items are moved, not copied: clearing them in the caller's record
    // keeps the later paragraph and field steps from seeing them.
    const bool chars = w >= TA_FONT, fills = w <= TA_LINE_JOIN, shadow = w >= TA_SHADOW_TYPE && w <= TA_SHADOW_Y;
    if (!(chars || fills || shadow) || !taIsSet(*r, w)) continue;
    taSet(typing, w, r->w[w]);
    clearFlag(*r, w);
  }
  // Paragraph items are copied but stay in the caller's record, because applyToActiveText still
  // has to give them to the paragraph at the cursor.
  for (int w = TA_PARA0; w <= TA_VSPACE2; w++)
    if (taIsSet(*r, w)) taSet(typing, w, r->w[w]);
  return 1;
}

// The record works both ways: on entry its flags name the items wanted, and on return it holds
// those with one value throughout the thing. A null thing leaves it untouched.
void getCurrentAttribute(GE* ge, thing* t, ThingAttr* r) {
  if (!t) return;
  if (const TemplateData* td = gePlaceholder(t)) {
    // A placeholder answers for the part it holds. An empty one answers with the whole current
    // record, whatever was asked for.
    if (td->part) return getCurrentAttribute(ge, td->part, r);
    *r = ge->curAttr;
    return;
  }
  if (const GroupData* g = geMembers(t); g && !(t->flags[1] & F1_TOP_ATTR)) {
    if (getCurrentChildAttribute(ge, t, r) > 0) return;
    // The request has to be saved because *r becomes the running result. Each member is asked for
    // the full set, and the first answer is taken as it is, since merging it with the request
    // would compare it with meaningless values.
    const ThingAttr wanted = *r;
    bool first = true;
    for (int i = 0; i < g->count; i++) {
      if (!g->members[i]) continue;
      ThingAttr m = wanted;
      getCurrentAttribute(ge, g->members[i], &m);
      if (first) *r = m, first = false;
      else composeAttribute(ge, r, &m, r);
    }
    return;
  }
  const ThingAttr wanted = *r;
  ThingAttr answer{};
  if (ge->activeText && tIsActive(ge, t)) {
    // Attributes waiting at the cursor take precedence over those of the text there, so what was
    // just chosen is reported before a character is typed.
    if (ge->pendingTextAttrs) {
      for (int w = 0; w <= TA_VSPACE2; w++)
        if ((w <= TA_LINE_JOIN || w >= TA_SHADOW_TYPE) && taIsSet(wanted, w) && taIsSet(*ge->pendingTextAttrs, w))
          taSet(answer, w, ge->pendingTextAttrs->w[w]);
    } else {
      answer = wanted;
      // The cursor ends may be in either order, depending on the direction of the selection.
      const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
      geGetCharAttr(ge, &ge->textEdit, a, b, &answer);
      // Line style and field items are dropped from the character answer. The field items are then
      // read from the open editor and the line style from the thing itself.
      for (int w = TA_STYLE; w <= TA_MARKER; w++) clearFlag(answer, w);
      for (int w = TA_HOR_JUST; w < TA_WORD_COUNT; w++) clearFlag(answer, w);
    }
    Kvtext* k = &ge->textEdit;
    if (taIsSet(wanted, TA_HOR_JUST)) taSet(answer, TA_HOR_JUST, kvtGetAlignment(k));
    const int32_t margins[4] = {k->leftMargin, k->rightMargin, k->topMargin, k->bottomMargin};
    for (int i = 0; i < 4; i++)
      if (taIsSet(wanted, TA_MARGIN0 + i)) taSet(answer, TA_MARGIN0 + i, margins[i]);
    // A height of 0 leaves the item unset.
    if (taIsSet(wanted, TA_L_SPACE))
      if (const int32_t h = geGetLineHeight(ge, k)) taSet(answer, TA_L_SPACE, h);
  } else {
    for (int w = 0; w <= kLastFlagged; w++)
      if (w != kVertical && (w < TA_STYLE || w > TA_MARKER) && taIsSet(wanted, w) && taIsSet(t->attr, w))
        taSet(answer, w, t->attr.w[w]);
    // The line space is reported in two words; when they disagree, the field's one is withheld.
    if (taIsSet(answer, TA_VSPACE2) && taIsSet(answer, TA_L_SPACE) && answer.w[TA_VSPACE2] != answer.w[TA_L_SPACE])
      clearFlag(answer, TA_L_SPACE);
    if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
      const auto* d = static_cast<const TextboxData*>(t->data);
      for (int i = 0; i < d->childCount; i++) {
        const thing* run = d->children[i];
        if (!run) continue;
        // An item survives only if each run has the same value as the answer so far, and once
        // cleared it is not tested again.
        for (int w = 0; w <= TA_VSPACE2; w++) {
          if (w >= TA_STYLE && w <= TA_MARKER) continue;
          if (!taIsSet(answer, w)) continue;
          // The first run's font replaces the box's own before the others are compared. With box
          // font 3, runs 5 and 5 report 5, while runs 5 and 7 report no font.
          if (i == 0 && w == TA_FONT) answer.w[w] = run->attr.w[w];
          else if (run->attr.w[w] != answer.w[w]) clearFlag(answer, w);
        }
      }
    }
  }
  // Line style is taken from the thing itself whether or not its text is being edited.
  for (int w = TA_STYLE; w <= TA_MARKER; w++)
    if (taIsSet(wanted, w) && taIsSet(t->attr, w)) taSet(answer, w, t->attr.w[w]);
  *r = answer;
}

namespace {

// A group that passes attributes on to its members instead of holding its own. The const_cast is
// there because geMembers is called with a non-const thing.
bool plainGroup(const thing* t) { return t && geMembers(const_cast<thing*>(t)) && !(t->flags[1] & F1_TOP_ATTR); }

// Looks at direct members only; a mark deeper down is not seen from here.
bool hasMarkedMember(const thing* t) {
  if (const GroupData* g = geMembers(const_cast<thing*>(t)))
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) return true;
  return false;
}

// The marked members in order, a marked plain group with marked members of its own
// descended into; each visited member reaches `each`.
template <typename Each>
int forMarkedMembers(const thing* t, Each each) {
  if (!plainGroup(t)) return 0;
  int n = 0;
  const GroupData* g = geMembers(const_cast<thing*>(t));
  for (int i = 0; i < g->count; i++) {
    thing* m = g->members[i];
    if (!m || !(m->flags[0] & F0_SELECTED)) continue;
    // A marked plain group without marked members counts as one visit itself. Marked A beside a
    // marked group holding marked B and C visits A, B and C and returns 3; with B and C unmarked
    // it visits A and the group and returns 2.
    if (plainGroup(m) && hasMarkedMember(m)) n += forMarkedMembers(m, each);
    else each(m), n++;
  }
  return n;
}

}  // namespace

// Returns how many members answered. With 0 the record is still the caller's request, which lets
// getCurrentAttribute go on to ask every member.
int getCurrentChildAttribute(GE* ge, thing* group, ThingAttr* r) {
  const ThingAttr wanted = *r;
  bool first = true;
  return forMarkedMembers(group, [&](thing* m) {
    ThingAttr one = wanted;
    getCurrentAttribute(ge, m, &one);
    if (first) *r = one, first = false;
    else composeAttribute(ge, r, &one, r);
  });
}

// Recurses through setCurrentAttribute, so a marked group without marked members hands the record
// to all of its own. A result of 0 tells the caller that nothing was changed.
int setCurrentChildAttribute(GE* ge, thing* group, const ThingAttr* r) {
  return forMarkedMembers(group, [&](thing* m) { setCurrentAttribute(ge, m, r); });
}

void setCurrentTemplateAttr(GE* ge, thing* placeholder, thing* content) {
  const TemplateData* td = placeholder ? gePlaceholder(placeholder) : nullptr;
  Template* tm = ge->tmpl;
  // Without a template, or with content other than a text box that has data, the styles stay as
  // they are.
  if (!td || !tm || !content || content->kind != TEXTBOX || !content->data) return;
  const auto* box = static_cast<const TextboxData*>(content->data);
  auto run = [&](int i) -> const ThingAttr* {
    return i < box->childCount && box->children[i] ? &box->children[i]->attr : nullptr;
  };
  // Copies the attributes of five runs into slots 1 to 5 of a style table and marks it changed.
  // With fewer than five runs neither the table nor the mark is touched.
  auto levels = [&](ThingAttr* style, uint8_t bit) {
    if (box->childCount < 5) return;
    // With nine children every second one is used, giving runs 0, 2, 4, 6 and 8; otherwise the
    // first five are.
    const int step = box->childCount == 9 ? 2 : 1;
    for (int k = 0; k < 5; k++)
      if (const ThingAttr* a = run(k * step)) style[1 + k] = *a;
    // Slot 0 repeats the first level, so it must be set after the loop.
    style[0] = style[1];
    tm->changeFlags[0] |= bit;
  };
  switch (td->placeholderKind) {
    case 8:
      if (const ThingAttr* a = run(0)) {
        tm->titleAttr[1] = *a;
        tm->titleAttr[0] = tm->titleAttr[1];
        tm->changeFlags[0] |= 0x02;
      }
      break;
    case 9: levels(tm->slideAttr, 0x02); break;
    case 11: levels(tm->notesAttr, 0x04); break;
    default: break;
  }
}

// Replaces the whole record, flags included, where setCurrentAttribute merges only the set items.
// It also ignores member marks and F1_TOP_ATTR: containers and their contents all receive the
// record.
void setAttributeOnThing(GE* ge, thing* t, const ThingAttr* r) {
  if (!t || !r) return;
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int i = 0; i < box->childCount; i++) setAttributeOnThing(ge, box->children[i], r);
  } else if (const GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++) setAttributeOnThing(ge, g->members[i], r);
  } else if (TemplateData* td = gePlaceholder(t)) {
    setAttributeOnThing(ge, td->part, r);
  }
  t->attr = *r;
}

namespace {

// Scheme positions as the array gives them: 0 to 7, then 23, then 8 to 22 as one array.
constexpr int kSchemeLead = 8, kSchemeLast = 23, kSchemeRest = 15;

}  // namespace

void createCShemeForKEL(GE* ge, const int32_t* scheme, KelData* out) {
  // Ten elements: positions 0 to 7, then position 23 at element 8, then an array at element 9. The
  // scheme must therefore have at least 24 entries.
  KelData a = KvMakeArray(kSchemeLead + 2);
  for (int i = 0; i < kSchemeLead; i++) putText(a, i, colourName(ge, scheme[i]));
  putText(a, kSchemeLead, colourName(ge, scheme[kSchemeLast]));
  KelData rest = KvMakeArray(kSchemeRest);
  // Element 0 of the inner array is position 8 and element 14 is position 22.
  for (int i = 0; i < kSchemeRest; i++) putText(rest, i, colourName(ge, scheme[kSchemeLead + i]));
  a = KvWriteArray(a, kSchemeLead + 1, rest);
  *out = a;
}

// Writes *colour only when it returns 1, which lets the caller keep the old entry for a missing or
// unknown name.
int extractCSchemeElement(GE* ge, KelData array, int index, int* colour) {
  const KelData v = elementOf(array, index);
  if (!present(v) || !KvIsString(v) || ge->cmapCount < 1 || !ge->cmaps) return 0;
  const int found = getColormapEntryByName(ge, &ge->cmaps[0], KvStrPtrFromDataPtr(v));
  if (found < 0) return 0;
  *colour = found;
  return 1;
}

void extractCSchemeFromKEL(GE* ge, KelData args, int32_t* scheme) {
  // The scheme array is the first element of the argument array, not the argument itself.
  const KelData a = elementOf(args, 0);
  if (!KvIsArray(a)) return;
  const int s = KvArraySize(a);
  int c = 0;
  for (int i = 0; i < std::min(s, kSchemeLead); i++)
    if (extractCSchemeElement(ge, a, i, &c)) scheme[i] = c;
  // Element 8 goes to position 23, out of sequence, as createCShemeForKEL writes it. A
  // nine-element array is accepted and simply leaves positions 8 to 22 alone.
  if (s > kSchemeLead && extractCSchemeElement(ge, a, kSchemeLead, &c)) scheme[kSchemeLast] = c;
  if (s < kSchemeLead + 2) return;
  const KelData rest = elementOf(a, kSchemeLead + 1);
  if (!KvIsArray(rest)) return;
  // Bounded by the array and by the 15 positions, so extra elements cannot overwrite position 23.
  for (int i = 0; i < std::min(KvArraySize(rest), kSchemeRest); i++)
    if (extractCSchemeElement(ge, rest, i, &c)) scheme[kSchemeLead + i] = c;
}

namespace {
bool outlineView(const GE* ge) { return ge->docKind == 2 && ge->presView == 5 && ge->tmpl && ge->tmpl->segmentCount > 0; }
}  // namespace

// Tries three sources in turn: the selected top-level things, the text being edited, and the
// document's current attributes. A selection hides the other two.
void GetAttrsForKel(GE* ge, ThingAttr* out) {
  ThingAttr all{};
  // Every flag is set because getCurrentAttribute reads the flags as the list of items wanted.
  std::memset(all.set, 0xFF, sizeof all.set);
  bool found = false;
  if (const GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      if (!t || !(t->flags[0] & F0_SELECTED)) continue;
      ThingAttr m = all;
      getCurrentAttribute(ge, t, &m);
      // The first answer goes through copyAttribute, which leaves out the vertical alignment and
      // the trailing fields; later ones are merged, so only values common to the selection remain.
      if (!found) *out = ThingAttr{}, copyAttribute(ge, &m, out), found = true;
      else composeAttribute(ge, out, &m, out);
    }
  if (found) return;
  if (ge->activeText) {
    ThingAttr m = all;
    getCurrentAttribute(ge, ge->activeText, &m);
    *out = ThingAttr{};
    copyAttribute(ge, &m, out);
    return;
  }
  std::memset(out->set, 0xFF, sizeof out->set);
  // With every item flagged, -1 remains in those the current attributes do not supply here: the
  // vertical alignment and the words past 50.
  for (int w = 0; w < TA_WORD_COUNT; w++) out->w[w] = -1;
  for (int w = 0; w <= kLastFlagged; w++)
    if (w != kVertical) out->w[w] = ge->curAttr.w[w];
  // In the outline view the characters come from the slides' text under the
  // selection.
  if (outlineView(ge)) {
    geGetOCharAttr(ge, std::min(ge->textCursor[2], ge->textCursor[3]), std::max(ge->textCursor[2], ge->textCursor[3]),
                   out);
    // What waits at the cursor for the next characters is what they will be.
    if (const ThingAttr* typing = geOutlineTypingAttr(ge))
      for (int w = 0; w < TA_WORD_COUNT; w++)
        if (taIsSet(*typing, w)) taSet(*out, w, typing->w[w]);
  }
}

namespace {

// A flagged size or field line space gives the line spaces and the margins that
// go with it; explicitly flagged margins still win.
void writeWithSizes(GE*, const ThingAttr& r, ThingAttr& to) {
  // Derives the spacing from one line height: 200 gives both line spaces 200 and the margins 100,
  // 100, 200 and 50.
  auto spaces = [&](int32_t h) {
    taSet(to, TA_VSPACE2, h), taSet(to, TA_L_SPACE, h);
    taSet(to, TA_MARGIN0, int32_t(h * 0.5)), taSet(to, TA_MARGIN0 + 1, int32_t(h * 0.5));
    taSet(to, TA_MARGIN0 + 2, h), taSet(to, TA_MARGIN0 + 3, int32_t(h * 0.25));
  };
  if (taIsSet(r, TA_FONT)) taSet(to, TA_FONT, r.w[TA_FONT]);
  // The size sets the spacing first, so that items flagged in the record itself can overwrite it
  // in the passes below.
  if (taIsSet(r, TA_SIZE)) taSet(to, TA_SIZE, r.w[TA_SIZE]), spaces(sizeToLineHeight(r.w[TA_SIZE]));
  for (int w = TA_UNDERLINE; w <= TA_VSPACE2; w++)
    if (taIsSet(r, w)) taSet(to, w, r.w[w]);
  // A flagged field line space outranks the size, and also replaces a TA_VSPACE2 copied just
  // above.
  if (taIsSet(r, TA_L_SPACE)) spaces(r.w[TA_L_SPACE]);
  // Has to follow both uses of `spaces`; run earlier, it would lose the record's own margins to
  // the derived ones.
  for (int w : {int(TA_HOR_JUST), 43, 44, 45, 46, 47, 48, 49, 50})
    if (taIsSet(r, w)) taSet(to, w, r.w[w]);
  for (int w = 0; w <= TA_MARKER; w++)
    if (taIsSet(r, w)) taSet(to, w, r.w[w]);
  for (int w = TA_SHADOW_TYPE; w <= TA_SHADOW_Y; w++)
    if (taIsSet(r, w)) taSet(to, w, r.w[w]);
}

// Takes the record by value because createTypeAttr removes items from it, and the caller's copy
// must stay whole.
void applyToActiveText(GE* ge, ThingAttr record) {
  Kvtext* k = &ge->textEdit;
  geLiftHilite(ge);
  geLiftTextCursor(ge);
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  // With a bare cursor the character items wait for the next typing; with a selection they go to
  // the characters in it.
  if (!createTypeAttr(ge, ge->activeText, &record)) geSetCharAttr(ge, k, a, b, &record);
  // Runs in both cases, on what is left in the record, so paragraph items take effect even without
  // a selection.
  geSetParaAttr(ge, k, a, b, &record, 1);
  geSetFieldAttr(ge, k, &record);
  kvtSetZoom(k, ge->zoomX, ge->zoomY);
  // An error is reported, but the steps after it still run, so the cursor is put back.
  if (char* err = constructForPrint(k)) postSysErr(ge, err);
  if (k->length > 0) snapshotTextEdit(ge, k, ge->activeText, 0);
  // The ends are passed in their stored order, not sorted, so the direction of the selection is
  // kept.
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
}

}  // namespace

void SetAttrsForKel(GE* ge, ThingAttr* r) {
  const int32_t from = std::min(ge->textCursor[2], ge->textCursor[3]), to = std::max(ge->textCursor[2], ge->textCursor[3]);
  if (outlineView(ge) && from < to) {
    // A selection in the outline: its text in the slides takes the attributes; the
    // outline's own horizontal scale stays.
    setUndo(ge, 0, 1);
    // A copy, since the caller's record must keep its scale flag.
    ThingAttr only = *r;
    clearFlag(only, TA_SCALE);
    geOutlineSetAttr(ge, &only, from, to, to - from);
    if (ge->outlineEdit) grOResetLineSpace(ge, ge->outlineEdit->text);
    if (ge->shell) drawScreen(ge);
    return;
  }
  if (outlineView(ge)) {
    // A cursor in the outline: the characters typed next there take the attributes;
    // the document's current ones stay.
    geOutlineSetTypingAttr(ge, r);
    return;
  }
  bool marked = false;
  if (const GroupData* g = geMembers(ge->paintList)) {
    for (int i = 0; i < g->count; i++) {
      thing* t = g->members[i];
      // The thing whose text is being edited is skipped, as applyToActiveText deals with it below.
      if (!t || !(t->flags[0] & F0_SELECTED) || tIsActive(ge, t)) continue;
      // Undo is opened once, at the first thing changed, so the whole selection shares it and
      // nothing is opened when no thing qualifies.
      if (!marked) setUndo(ge, 5, 1), marked = true;
      // Must precede the change, so that the undo list gets the thing with its old attributes.
      copyThingToUndoList(ge, i, t);
      // Called before the change, with the old extents, and again after calcExtents, with the new
      // ones.
      hidePart(ge, t);
      setCurrentAttribute(ge, t, r);
      calcExtents(ge, t);
      hidePart(ge, t);
    }
  }
  if (ge->activeText) applyToActiveText(ge, *r), marked = true;
  if (marked) {
    doPicture(ge, 1);
  } else {
    // Reached when neither a selected thing nor active text took the record: it then becomes part
    // of the document's current attributes.
    ThingAttr to = ge->curAttr;
    writeWithSizes(ge, *r, to);
    // Cleared because writeWithSizes may have copied the vertical alignment, which the current
    // attributes do not carry as set.
    clearFlag(to, kVertical);
    ge->curAttr = to;
  }
  ge->fileRec.modFlags |= kGeModified;
}

// Goes through the character array so that `element` can be a macro position: 4 is bold, and other
// values are treated as italics.
void flipTextAttribute(GE* ge, int element) {
  ThingAttr r{};
  GetAttrsForKel(ge, &r);
  KelData chars = KV_NULL;
  createKELTextCharAttribute(ge, &r, &chars);
  const KelData v = elementOf(chars, element);
  // An absent element means the selection is mixed or has no answer, and it counts as off. Partly
  // bold text therefore becomes bold throughout, and a second call turns it off.
  const int flipped = present(v) && KvIntFromDataPtr(v) != 0 ? 0 : 1;
  chars = KvAddIntToArray(chars, element, flipped);
  ThingAttr change{};
  extractTextCharAttrFromKELArray(ge, &change, chars);
  KvFreeData(chars);
  // `change` holds every character item read from the selection. Passing on just the flipped one
  // keeps font, size and the rest from being applied again.
  ThingAttr only{};
  const int w = element == 4 ? TA_BOLD : TA_ITALICS;
  if (taIsSet(change, w)) taSet(only, w, change.w[w]);
  SetAttrsForKel(ge, &only);
}
