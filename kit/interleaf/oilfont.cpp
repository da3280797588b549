// Fonts and named characters of the Interleaf writers: numbered font entries,
// font codes and Font lines, the face tables of the PostScript and Interleaf
// face sets, and the chain of tables that turns a character name into a code
// in the font that holds it.
#include <cstdio>
#include <cstring>
#include <string>

#include "ilchars.h"
#include "oil.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

// The attrs flags are indexed by OilFont::attr: 0 plain, then 1 to 3 in the order of
// kFontAttrList. CheckFontProps relies on attrs[0] being true, where its downward search ends.
struct Face {
  const char* name;
  const char* graph;
  bool attrs[4];
  const int* sizes;
  int sizeCount;
};

// Size lists must stay in ascending order, because CheckFontProps keeps the last entry that does
// not exceed the wanted size.
const int kAllSizes[] = {6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48, 60, 72};
const int kSymSizes[] = {8, 10, 12, 14, 18, 24};
const int kDingSizes[] = {10, 12, 14, 18, 24};
// The 16 is the length of kAllSizes and must change with it.
#define ALL {true, true, true, true}, kAllSizes, 16
// The argument must be an array, not a pointer, since the count comes from sizeof.
#define PLAIN(s) {true, false, false, false}, s, int(sizeof s / sizeof s[0])

// A face is known by its position here. kPs4Map points to these positions, and PutSpecString asks
// for 0, 2, 5 and 10 by number, so a new face can only go at the end, with the count of 13 raised
// wherever it is set.
const Face kPs4Faces[] = {
    {"Symbol_A", "symba", PLAIN(kSymSizes)},      {"Symbol_B", "symbb", PLAIN(kSymSizes)},
    {"Times", "timsps", ALL},                     {"Helvetica", "helvps", ALL},
    {"Courier", "courps", ALL},                   {"ZapfDingbats", "ding:zpfdbat", PLAIN(kDingSizes)},
    {"ITCGaramond", "wst:garaps", ALL},           {"AvantGarde", "avgaps", ALL},
    {"ITCBookman", "wst:bookps", ALL},            {"HelveticaNarrow", "helvnps", ALL},
    {"Century", "wst:centbs", ALL},               {"Palatino", "palaps", ALL},
    {"ZapfChanceryMed", "zpfcmps", ALL}};

// "Bs Charter" has to stay last: SetPsFonts hides it by giving a count of 15 instead of 16.
const Face kPs3Faces[] = {
    {"Symbol_A", "symba", PLAIN(kSymSizes)}, {"Symbol_B", "symbb", PLAIN(kSymSizes)},
    {"Times", "timsps", ALL},                {"Helvetica", "helvps", ALL},
    {"Courier", "courps", ALL},              {"Garamond", "garaps", ALL},
    {"HelveticaLight", "helvltps", ALL},     {"HelveticaBlack", "helvblps", ALL},
    {"Korinna", "korps", ALL},               {"AvantGarde", "avgaps", ALL},
    {"Bookman", "bookps", ALL},              {"HelveticaNarrow", "helvnps", ALL},
    {"NewCenturySchbk", "newcsps", ALL},     {"Palatino", "palaps", ALL},
    {"ZapfChanceryMed", "zpfcmps", ALL},     {"Bs Charter", "chrtps", ALL}};

// The five symbol faces come first, so SymFontCount = 5 is also the index of the first text face.
const Face kCxFaces[] = {
    {"Symbols", "symb", PLAIN(kSymSizes)},   {"Greek", "grk", PLAIN(kSymSizes)},
    {"Math A", "mtha", PLAIN(kSymSizes)},    {"Math B", "mthb", PLAIN(kSymSizes)},
    {"Math Ext.", "mthex", PLAIN(kSymSizes)}, {"Classic", "clas", ALL},
    {"Modern", "modn", ALL},                 {"Thames", "thms", ALL},
    {"Swiss", "swis", ALL},                  {"Typewriter", "typw", ALL}};

// Tables of this type end with a null name. OilLookupFace takes the first entry that matches, so
// order matters when two names share their first 19 characters.
struct NameMap {
  const char* name;
  int face;
};

const NameMap kPs4Map[] = {
    {"Symbol_A", 0}, {"symba", 0}, {"Symbol", 0}, {"symbol", 0}, {"symb", 0}, {"Symbols", 0}, {"Greek", 0},
    {"grk", 0}, {"Math A", 0}, {"mtha", 0}, {"Symbol_B", 1}, {"symbb", 1}, {"Math B", 1}, {"mthb", 1},
    {"Math Ext.", 1}, {"mthex", 1}, {"Times", 2}, {"timsps", 2}, {"Thames", 2}, {"thms", 2},
    {"timesroman", 2}, {"Times-Roman", 2}, {"Times Roman", 2}, {"Classic", 2}, {"clas", 2}, {"dutch", 2},
    {"Arial", 3}, {"Helvetica", 3}, {"Swiss", 3}, {"swis", 3}, {"helvps", 3}, {"helvetica", 3}, {"Modern", 3},
    {"modn", 3}, {"Helvetica Light", 3}, {"helvltps", 3}, {"Helvetica Black", 3}, {"helvblps", 3},
    {"Courier", 4}, {"cour", 4}, {"courps", 4}, {"Typewriter", 4}, {"typw", 4}, {"courier", 4},
    {"LucidaSans", 4}, {"lucisps", 4}, {"Wingdings", 5}, {"ZapfDingbats", 5}, {"Zapf Dingbats", 5},
    {"zapfdingbats", 5}, {"Garamond", 6}, {"garaps", 6}, {"AvantGarde", 7}, {"avgaps", 7},
    {"Avant Garde Gothic", 7}, {"optima", 7}, {"Bookman", 8}, {"bookps", 8}, {"HelveticaNarrow", 9},
    {"Helvetica Narrow", 9}, {"Helvetica-Narrow", 9}, {"helvnps", 9}, {"NewCenturySchbk", 10},
    {"NewCenturySchlbk", 10}, {"New Century Schoolb", 10}, {"newcsps", 10}, {"newcentury", 10},
    {"newbaskerville", 10}, {"Palatino", 11}, {"palaps", 11}, {"goudy", 11}, {"ZapfChanceryMed", 12},
    {"ZapfChancery", 12}, {"zpfcmps", 12}, {"Zapf Chancery", 12}, {"zapfchancery", 12}, {"Shelley", 12},
    {nullptr, 0}};

const NameMap kCxMap[] = {
    {"Symbols", 0}, {"symb", 0}, {"Symbol", 0}, {"Symbol_A", 0}, {"Greek", 1}, {"grk", 1}, {"Math A", 2},
    {"mtha", 2}, {"Math B", 3}, {"mthb", 3}, {"Symbol_B", 3}, {"Math Ext.", 4}, {"mthex", 4}, {"Classic", 5},
    {"clas", 5}, {"Times", 5}, {"timsps", 5}, {"Times Roman", 5}, {"Times-Roman", 5}, {"dutch", 5},
    {"Modern", 6}, {"modn", 6}, {"Thames", 7}, {"thms", 7}, {"Swiss", 8}, {"swis", 8}, {"Helvetica", 8},
    {"helvps", 8}, {"Arial", 8}, {"helvetica", 8}, {"Typewriter", 9}, {"typw", 9}, {"Courier", 9},
    {"courps", 9}, {"courier", 9}, {"cour", 9}, {"Garamond", 7}, {"Palatino", 7}, {"Bookman", 7},
    {"NewCenturySchbk", 7}, {"AvantGarde", 8}, {"HelveticaNarrow", 8}, {"ZapfChancery", 5},
    {"ZapfDingbats", 0}, {"LucidaSans", 8}, {"Wingdings", 0}, {nullptr, 0}};

const NameMap kPs3Map[] = {
    {"Symbol_A", 0}, {"symba", 0}, {"Symbol", 0}, {"Symbol_B", 1}, {"symbb", 1}, {"Times", 2}, {"timsps", 2},
    {"Times-Roman", 2}, {"Times Roman", 2}, {"Helvetica", 3}, {"helvps", 3}, {"Arial", 3}, {"Courier", 4},
    {"courps", 4}, {"Garamond", 5}, {"garaps", 5}, {"HelveticaLight", 6}, {"HelveticaBlack", 7},
    {"Korinna", 8}, {"AvantGarde", 9}, {"Bookman", 10}, {"HelveticaNarrow", 11}, {"Helvetica-Narrow", 11},
    {"NewCenturySchbk", 12}, {"Palatino", 13}, {"ZapfChanceryMed", 14}, {"ZapfChancery", 14},
    {"Bs Charter", 15}, {nullptr, 0}};

const Face* gFaces = kPs4Faces;
int gFaceCount = 13;
const NameMap* gMap = kPs4Map;

// Indexed by attr - 1, as plain text (attr 0) gets no word in the definitions.
const char* const kFontAttrList[3] = {"Italic", "Bold", "Bold Italic"};

// Names that PutSpecString writes as their own letters, so "ffi" comes out as the three characters
// f, f, i.
const char* const kLigatures[] = {"fi", "fl", "ff", "ffi", "ffl", "AE", "ae", "OE", "oe", "IJ", "ij", "ss", "Pt"};

struct Equiv {
  const char* name;
  const char* text;
};
// Spellings for characters that earlier tables in PutSpecString did not supply. A '<' stands here
// once and is doubled on output.
const Equiv kEquivs[] = {
    {"copyright", "(c)"}, {"copyrightsans", "(c)"}, {"copyrightserif", "(c)"}, {"register", "(R)"},
    {"registersans", "(R)"}, {"registerserif", "(R)"}, {"trademark", "(TM)"}, {"trademarksans", "(TM)"},
    {"trademarkserif", "(TM)"}, {"servicemark", "(SM)"}, {"yen", "Yen"}, {"careof", "c/o"}, {"cuadra", "c/u"},
    {"account", "a/c"}, {"frac14", "1/4"}, {"frac12", "1/2"}, {"frac34", "3/4"}, {"frac18", "1/8"},
    {"frac38", "3/8"}, {"frac58", "5/8"}, {"frac78", "7/8"}, {"frac13", "1/3"}, {"frac23", "2/3"},
    {"guillemotleft", "<<"}, {"guillemotright", ">>"}, {"cent", "cents"}, {"idotless", "i"},
    {"germandbls", "ss"}, {"acute", "'"}, {"paragraph", "par."}, {"questiondown", "?"},
    {"exclamdown", "!"}, {"dieresis", "\""}, {"eurocurrency", "EUR"}};

// A missing name gives 0, the same as an entry whose code is 0; inTable tells the two apart.
int lookupName(const IlCharName* table, const char* name) {
  for (const IlCharName* e = table; e && e->name; ++e)
    if (strcmp(e->name, name) == 0) return e->code;
  return 0;
}

// Leaves *code untouched when the name is missing. A null table counts as empty.
bool inTable(const IlCharName* table, const char* name, int* code) {
  for (const IlCharName* e = table; e && e->name; ++e)
    if (strcmp(e->name, name) == 0) {
      *code = e->code;
      return true;
    }
  return false;
}

// The position found is the result that matters: callers add 32 or 160 to it to get the character
// code, so the order of the lists is part of the encoding.
int findList(const std::string_view* list, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == name) return int(i);
  return -1;
}

// Appends the decimal digits of a non-negative v.
size_t putDigits(char* out, size_t len, long v) {
  // Digits come out lowest first and are copied back in reverse; 24 places are enough for a 64-bit
  // value.
  char t[24];
  size_t n = 0;
  // The body runs once even for 0, so zero is written as "0" and not as nothing.
  do {
    t[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n) out[len++] = t[--n];
  out[len] = 0;
  return len;
}

// Builds a font code from the number and the pending properties: font 12 with script 2, strikeout
// and colour 7 gives "F12@T@S@Z7". With 32-bit ints the longest result is 31 characters and the
// closing null, which the 64-byte buffers of both callers hold.
void codeText(char* out, size_t size, int n) {
  const OilComp& p = oil.CompPropPend;
  (void)size;
  out[0] = 'F';
  size_t len = putDigits(out, 1, n < 0 ? 0 : n);
  auto add = [&](const char* s) {
    while (*s) out[len++] = *s++;
    out[len] = 0;
  };
  if (p.script == 1 || p.script == 2) add("@T");
  else if (p.script == 3) add("@B");
  if (p.underscore == 1) add("@U");
  else if (p.underscore == 2 || p.underscore == 3) add("@D");
  else if (p.underscore == 4) add("@O");
  if (p.strikeout) add("@S");
  if (p.revision) add("@R");
  add("@Z");
  len = putDigits(out, len, p.colour < 0 ? 0 : p.colour);
}

// The number and face index are left out on purpose of the match: two requests are one font when
// name, size and attribute agree.
bool sameFont(const OilFont& e, const OilFont& f) {
  return e.size == f.size && e.attr == f.attr && strcmp(e.name, f.name) == 0;
}

// The entry found last is tried first, as text returns to the same few fonts;
// the list holds every font once, so it is the one the search would find.
int findEntry(const OilFont& f) {
  // This index outlives a cleared FontList, so it is checked against the current size and compared
  // again before use.
  static size_t last = 0;
  if (last < oil.FontList.size() && sameFont(oil.FontList[last], f)) return int(last);
  for (size_t i = 0; i < oil.FontList.size(); ++i) {
    if (sameFont(oil.FontList[i], f)) {
      last = i;
      return int(i);
    }
  }
  return -1;
}

// Upper bound on FontList. SetCurrFontPtr falls back to the first entry when it is reached, while
// PutFontCode writes no code.
size_t fontLimit() { return oil.Early ? 150 : 120; }

// The index is used unchecked, so callers must pass one below gFaceCount. The name is cut to fit
// the field.
void setFaceOf(OilFont& f, int face) {
  f.face = face;
  snprintf(f.name, sizeof f.name, "%s", gFaces[face].name);
}

// Writes the character code in face F (under another name when one is given)
// and returns to the text's font.
void inFace(int face, int code, const char* name = nullptr) {
  // SetCurrFontPtr and PutFontNumCode below overwrite all of these values, so they are saved
  // first; otherwise the text after the character would go on in the symbol face.
  OilFont keepNext = oil.NextFont;
  int keepCurr = oil.CurrFont;
  int32_t keepWidth = oil.Prop.avgWidth;
  int keepPendFont = oil.CompPropPend.font, keepPendNum = oil.CompPropPend.fontNum;
  setFaceOf(oil.NextFont, face);
  // Only the name is replaced. CheckFontProps still takes the allowed sizes and attributes from
  // the face index.
  if (name) OilCopy(oil.NextFont.name, sizeof oil.NextFont.name, name);
  SetCurrFontPtr();
  PutFontNumCode(oil.NextFont.number);
  PutOutSpecCh(code);
  oil.NextFont = keepNext;
  oil.CurrFont = keepCurr;
  oil.Prop.avgWidth = keepWidth;
  oil.CompPropPend.font = keepPendFont;
  oil.CompPropPend.fontNum = keepPendNum;
  // Runs after the restore, because the code is built from the pending properties and the width
  // from CurrFont.
  PutFontNumCode(keepPendNum ? keepPendNum : oil.NextFont.number);
}

}  // namespace

const char* OilFaceName(int face) { return face >= 0 && face < gFaceCount ? gFaces[face].name : "Times"; }
const char* OilGraphName(int face) { return face >= 0 && face < gFaceCount ? gFaces[face].graph : "timsps"; }
int OilFaceCount() { return gFaceCount; }

// Compares 19 characters at most, with case, so "New Century Schoolbook" matches the entry "New
// Century Schoolb". The result may lie beyond gFaceCount, as with face 15 when only 15 faces are
// in use, so callers check it before indexing.
int OilLookupFace(const char* name) {
  for (const NameMap* m = gMap; m->name; ++m)
    if (strncmp(m->name, name, 19) == 0) return m->face;
  return -1;
}

// Selects the face table, name map and count together, as they share one numbering, then restarts
// the font list with a single 10-point font numbered 1.
void SetPsFonts() {
  oil.FinalOutput = "ps";
  oil.SymFontCount = oil.NewFaceNum = 7;
  if (oil.Early && oil.GraphVersion < 40) {
    gFaces = kPs3Faces;
    gFaceCount = oil.BsFontsUsed ? 16 : 15;
    gMap = kPs3Map;
  } else {
    gFaces = kPs4Faces;
    gFaceCount = 13;
    gMap = kPs4Map;
  }
  // Entries keep face indexes of the table in use when they were added, so the list is emptied
  // when the table is chosen.
  oil.FontList.clear();
  OilFont f{};
  int first = oil.Early && oil.BsFontsUsed && oil.GraphVersion < 40 ? 15 : 2;
  setFaceOf(f, first);
  f.size = 10;
  f.number = 1;
  // The list must not stay empty: SetCurrFontPtr and SetColThous use entry 0 as their fallback.
  // Numbers run one ahead of positions, so entry 0 is F1.
  oil.FontList.push_back(f);
}

void SetCxFonts() {
  oil.FinalOutput = "cx";
  gFaces = kCxFaces;
  gFaceCount = 10;
  gMap = kCxMap;
  oil.SymFontCount = oil.NewFaceNum = 5;
  oil.FontList.clear();
  OilFont f{};
  setFaceOf(f, 5);
  f.size = 10;
  f.number = 1;
  oil.FontList.push_back(f);
}

// Records the face in NextFont and writes nothing; PutFontCode or SetCurrFontPtr later turns the
// request into a numbered entry.
void PutOutFace(const char* name) {
  OilFont& f = oil.NextFont;
  size_t n = strlen(name);
  // A name of one character or none is a label, not a font name. Each new label takes the next
  // text face: with 13 faces and a start at 7, six labels get 7 to 12 and the seventh gets 7
  // again. A 0 in FontNumMap means no face has been given yet.
  if (n <= 1) {
    uint8_t key = n ? uint8_t(name[0]) : 0;
    if (!oil.FontNumMap[key]) {
      if (oil.NewFaceNum >= gFaceCount) oil.NewFaceNum = oil.SymFontCount;
      oil.FontNumMap[key] = uint8_t(oil.NewFaceNum++);
    }
    setFaceOf(f, oil.FontNumMap[key]);
    f.number = 0;
    return;
  }
  if (strcmp(name, "samefont") == 0) return;
  std::string cand;
  if (oil.Early) {
    cand = name;
  } else {
    // The fragments lack the first letter, so "Times" and "times" both match.
    auto has = [&](const char* s) { return strstr(name, s) != nullptr; };
    if (has("imes")) cand = "Times";
    else if (has("ourier")) cand = "Courier";
    else if (has("elvetica")) cand = has("arrow") ? "HelveticaNarrow" : "Helvetica";
    else if (has("aramond")) cand = "Garamond";
    else if (has("vant") && has("ard")) cand = "AvantGarde";
    else if (has("ookman")) cand = "Bookman";
    else if (has("entury")) cand = "NewCenturySchbk";
    else if (has("alatino")) cand = "Palatino";
    else if (has("hancery") || has("helley") || has("cript")) cand = "ZapfChancery";
    else cand = std::string(name).substr(0, 47);
  }
  // "Univers 55" becomes "Univers_55", since a font definition puts the size after a space
  // following the name. The bound i + 1 < size() also covers an empty name.
  for (size_t i = 0; i + 1 < cand.size(); ++i)
    if (cand[i] == ' ' && isdigit(uint8_t(cand[i + 1]))) cand[i] = '_';
  int face = OilLookupFace(cand.c_str());
  if (face < 0 && oil.Early && oil.GraphVersion >= 40 && oil.PsFontsUsed) {
    for (const NameMap* m = kPs4Map; m->name; ++m)
      if (strncmp(m->name, cand.c_str(), 19) == 0) face = m->face;
  }
  if (face >= 0 && face < gFaceCount) {
    setFaceOf(f, face);
  } else {
    // An unknown name is kept as it is for the definitions. Unless Early is set, the face index
    // stays that of the previous request, and CheckFontProps takes its sizes from there.
    snprintf(f.name, sizeof f.name, "%s", cand.c_str());
    if (oil.Early) f.face = oil.SymFontCount < gFaceCount ? oil.SymFontCount : 0;
  }
  f.number = 0;
}

// Unit 4 holds hundredths, so 1250 gives 13. Unit 6 is an inverse measure: 100 gives (120 + 5) /
// 10 = 12, and 0 is skipped to avoid a division by zero. With any other unit the size stays as it
// was.
void PutOutSize(long v) {
  int u = oil.Prop.fontUnit;
  long size;
  if (u == 4)
    size = (v + 50) / 100;
  else if (u == 6 && v != 0)
    size = (12000 / v + 5) / 10;
  else
    return;
  if (size < 4) size = 4;
  if (size > 72) size = 72;
  oil.NextFont.size = int(size);
  oil.NextFont.number = 0;
  // Uses the clamped size: 12 gives 100.
  if (Progname == 8) oil.TabColSize = int32_t(size * 25 / 3);
}

// Values above 3 become plain; negative ones pass here and are put right by CheckFontProps.
void PutOutAttr(int b) {
  oil.NextFont.attr = b > 3 ? 0 : b;
  oil.NextFont.number = 0;
}

// Values 1 and 2 share one code in codeText, so they are stored alike as 2; anything above 3 turns
// script off.
void PutOutScript(int b) {
  if (b > 3) b = 0;
  if (b == 1) b = 2;
  oil.CompPropPend.script = uint8_t(b);
}

void PutUnderscore(int b) {
  // Under these settings the double and other underscore kinds are reduced to the single one.
  if (oil.Early && oil.GraphVersion < 40 && b > 1) b = 1;
  oil.CompPropPend.underscore = uint8_t(b);
}

void PutStrikeout(int b) { oil.CompPropPend.strikeout = uint8_t(b); }

void PutOutFntColor(int index) { oil.CompPropPend.colour = index > 255 ? 255 : index; }

// Fits a request to what its face offers. This has to happen before findEntry, or sizes that end
// up equal would fill the list with duplicates.
void CheckFontProps(OilFont& f) {
  int face = f.face >= 0 && f.face < gFaceCount ? f.face : 2 % gFaceCount;
  const Face& fc = gFaces[face];
  if (f.attr < 0 || f.attr > 3) f.attr = 0;
  while (f.attr > 0 && !fc.attrs[f.attr]) f.attr--;
  if (fc.sizeCount == 0) {
    f.size = 10;
    return;
  }
  // Picks the largest size not above the request, or the smallest one if all are larger. With
  // kDingSizes, 16 becomes 14 and 8 becomes 10.
  int best = fc.sizes[0];
  for (int i = 0; i < fc.sizeCount; ++i)
    if (fc.sizes[i] <= f.size) best = fc.sizes[i];
  f.size = best;
}

// Finds or adds the entry for NextFont and makes it current and pending, without writing a code.
// With a full list the first entry is used, so that a valid font always results.
void SetCurrFontPtr() {
  OilFont& f = oil.NextFont;
  f.number = 0;
  CheckFontProps(f);
  int i = findEntry(f);
  if (i < 0) {
    if (oil.FontList.size() < fontLimit()) {
      // The number is set before the push, because the list stores a copy.
      f.number = int(oil.FontList.size()) + 1;
      oil.FontList.push_back(f);
      i = int(oil.FontList.size()) - 1;
    } else {
      i = 0;
    }
  }
  f.number = oil.FontList[size_t(i)].number;
  oil.CurrFont = i;
  oil.CompPropPend.font = i;
  oil.CompPropPend.fontNum = f.number;
}

void SetColThous() {
  // An index out of range selects entry 0, which requires a list that is not empty.
  size_t i = size_t(oil.CurrFont >= 0 && oil.CurrFont < int(oil.FontList.size()) ? oil.CurrFont : 0);
  const OilFont& f = oil.FontList[i];
  // The width of the last font asked for stands until another comes.
  static char lastName[sizeof f.name] = {};
  static int lastSize = -1;
  static int32_t lastWidth = 69;
  if (f.size == lastSize && strcmp(f.name, lastName) == 0) {
    oil.Prop.avgWidth = lastWidth;
    return;
  }
  bool mono = strstr(f.name, "ourier") || strstr(f.name, "ypewriter");
  // The width grows with the size: 12 points give 82, or 100 for a fixed-pitch face.
  oil.Prop.avgWidth = f.size * (mono ? 84 : 69) / 10;
  if (oil.Prop.avgWidth <= 0) oil.Prop.avgWidth = 69;
  memcpy(lastName, f.name, sizeof lastName);
  lastSize = f.size;
  lastWidth = oil.Prop.avgWidth;
}

// Settles the request gathered by PutOutFace, PutOutSize and PutOutAttr and writes its code. Call
// it after all three, or a half-changed font is added to the list.
void PutFontCode() {
  OilFont& f = oil.NextFont;
  oil.Monospaced = strstr(f.name, "ourier") || strstr(f.name, "ypewriter");
  CheckFontProps(f);
  int i = findEntry(f);
  if (i < 0) {
    if (oil.FontList.size() >= fontLimit()) return;
    f.number = int(oil.FontList.size()) + 1;
    oil.FontList.push_back(f);
    i = int(oil.FontList.size()) - 1;
  }
  f.number = oil.FontList[size_t(i)].number;
  oil.CompPropPend.fontNum = f.number;
  oil.CompPropPend.font = i;
  PutFontNumCode(f.number);
}

// Writes the code for font n with the pending properties; 0 means the pending font.
void PutFontNumCode(int n) {
  OilComp& pend = oil.CompPropPend;
  OilComp& curr = oil.CompPropCurr;
  const OilComp& start = oil.CompPropStart;
  if (n == 0) n = pend.fontNum;
  int written = n;
  curr.fontNum = n;
  // Plain text in the component's start font is written as number 0. With start font 1, going back
  // to it writes "F0@Z7", and asking again writes nothing because LastFontNum is already 0. One
  // active property or another colour on either side forces the full number.
  if (pend.script == 0 && pend.underscore == 0 && pend.revision == 0 && pend.strikeout == 0 &&
      start.script == 0 && start.underscore == 0 && start.revision == 0 && start.strikeout == 0 &&
      pend.colour == 7 && start.colour == 7 && n == start.fontNum) {
    if (oil.LastFontNum == 0) return;
    written = 0;
  }
  // Holds the number as written, which may be 0, whereas curr.fontNum keeps the real one.
  oil.LastFontNum = written;
  char text[64];
  codeText(text, sizeof text, written);
  curr.script = pend.script;
  curr.underscore = pend.underscore;
  curr.strikeout = pend.strikeout;
  curr.revision = pend.revision;
  curr.colour = pend.colour;
  PutStreamString(text);
  SetColThous();
}

void PutFontPropLine() {
  PutCompProp(7);
  char text[64];
  codeText(text, sizeof text, oil.CompPropPend.fontNum ? oil.CompPropPend.fontNum : 1);
  PutOutString(text);
  // The line itself sets the start font, so a return to it needs no code until another font has
  // been written.
  oil.LastFontNum = 0;
}

// Lists what FontList holds at the time of the call, so fonts added later are not defined. An
// entry looks like "F2 = Helvetica 12 Bold", with tabs before the F and after the equals sign.
void PutFontDefinitions() {
  PutOutString("<!Font Definitions");
  char b[96];
  for (const OilFont& f : oil.FontList) {
    // The comma closes the line before, the heading included, so the last entry is followed by '>'
    // alone.
    PutOutCh(',');
    PutLineEnd(1);
    snprintf(b, sizeof b, "\tF%d =\t%s %d", f.number, f.name, f.size);
    PutOutString(b);
    if (f.attr > 0 && f.attr <= 3) {
      PutOutCh(' ');
      PutOutString(kFontAttrList[f.attr - 1]);
    }
  }
  PutOutCh('>');
}

// Tries the exact graphics name first, then the name map, then the first text face. In the 13-face
// set "swis" is no graphics name, but the map gives face 3 and so "helvps".
void PutOutGraphFace(const char* name) {
  int face = -1;
  for (int i = 0; i < gFaceCount; ++i)
    if (strcmp(gFaces[i].graph, name) == 0) face = i;
  if (face < 0) face = OilLookupFace(name);
  if (face < 0 || face >= gFaceCount) face = oil.SymFontCount < gFaceCount ? oil.SymFontCount : 0;
  oil.GraphFont.face = face;
  snprintf(oil.GraphFont.name, sizeof oil.GraphFont.name, "%s", gFaces[face].graph);
}

void PutOutSpecCh(int code) {
  if (code < 128 && code >= 32 && code != 127) {
    // A single '<' opens markup, so a literal one is doubled.
    if (code == '<')
      PutOutString("<<");
    else
      PutOutCh(code);
  } else {
    PutSpecChar(code);
  }
}

void PutSpecChar(int code) {
  char b[16];
  // Codes have at least two hex digits: 9 gives "#09" and 0x102 gives "#102".
  snprintf(b, sizeof b, "#%02x", unsigned(code) & 0xFFFFu);
  // The line is ended before and after the code once it is past column 65, so the break does not
  // fall inside the code.
  if (oil.Column > 65) PutLineEnd(1);
  PutStreamString(b);
  if (oil.Column > 65) PutLineEnd(1);
}

void PutVifExtChar(int b) {
  // A 0 marks a value without a counterpart, written as a plain '?'. Value 1 gives "#102", and 31
  // gives "#20".
  static const int kExt[32] = {0, 0x102, 0x104, 0x105, 0x7f, 0x3f, 0x3f, 0x3f, 0, 0, 0, 0x106, 0x10a, 0, 0x3f,
                               0, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0, 0,
                               0x106, 0x20};
  if (b == 29) return;
  if (b >= 0 && b < 32 && kExt[b])
    PutSpecChar(kExt[b]);
  else
    PutOutCh('?');
}

// Goes through the tables in a fixed order and stops at the first hit, so a name found in several
// is written from the earliest. Null is taken as an empty name.
void PutSpecString(const char* given) {
  std::string name = given ? given : "";
  if (name == "quotesinglright") name = "quotesingle";
  const char* n = name.c_str();
  int code = 0;
  if (inTable(kIlHighPSChars, n, &code)) {
    if (oil.Early)
      PutOutSpecCh(code);
    else
      inFace(2, code);
    return;
  }
  if (!oil.Early && inTable(kIlCenturyChars, n, &code)) {
    inFace(10, code);
    return;
  }
  if (oil.Column > 65) PutLineEnd(1);
  bool done = false;
  // The first family holding the name wins; its own family name replaces that of the face.
  for (int i = 0; i < kIlSymbolFamilies && !done; ++i) {
    if (inTable(kIlSymbolFamily[i].chars, n, &code)) {
      inFace(i < gFaceCount ? i : 0, code, kIlSymbolFamily[i].family);
      done = true;
    }
  }
  if (!done && name.size() == 1) {
    PutOutSpecCh(uint8_t(name[0]));
    done = true;
  }
  for (const char* l : kLigatures)
    if (!done && name == l) {
      PutOutString(l);
      done = true;
    }
  for (const Equiv& e : kEquivs)
    if (!done && name == e.name) {
      // The format's character sets have no euro sign: its letters stand in.
      if (name == "eurocurrency") ReportLoss("The euro sign has no character in this format: it was written as \"EUR\".\n");
      for (const char* s = e.text; *s; ++s) {
        // With the doubling, "guillemotleft" is written as four '<' characters, which read as two.
        if (*s == '<') PutOutCh('<');
        PutOutCh(uint8_t(*s));
      }
      done = true;
    }
  int i;
  if (!done && (i = findList(CharZapfList.data(), CharZapfList.size(), n)) >= 0) {
    // The list starts at code 32, so entry 1 is character 33; the upper list below starts at 160
    // in the same way.
    inFace(5, 32 + i);
    done = true;
  }
  if (!done) {
    // Two names differ from the spelling in the list and are translated for this search only.
    std::string z = name == "deltarightconvex" ? "deltaconvex" : name == "deltarightconvexbot" ? "deltaconvexbot" : name;
    if ((i = findList(CharZapfHList.data(), CharZapfHList.size(), z.c_str())) >= 0) {
      inFace(5, 160 + i);
      done = true;
    }
  }
  if (!done && (i = findList(CharSymList.data(), CharSymList.size(), n)) >= 0) {
    inFace(0, 32 + i);
    done = true;
  }
  if (!done && (i = findList(CharSymHList.data(), CharSymHList.size(), n)) >= 0) {
    inFace(0, 160 + i);
    done = true;
  }
  if (!done) {
    // A name found nowhere is either written out in quotes or shown as a question mark in the text
    // face that "Times" maps to.
    if (Display > 2) {
      PutQuotedString(n);
    } else {
      int face = OilLookupFace("Times");
      inFace(face < 0 ? 0 : face, '?');
    }
  }
  if (oil.Column > 65) PutLineEnd(1);
}

// The high byte selects a set and the low byte a character, which is turned into a name so that
// PutSpecString can choose the font. For 0x0241 the set is 2 and the character 65, giving
// CharSymList[33].
void OilWriteSpecUni(int value) {
  int sel = (value >> 8) & 0xFF, c = value & 0xFF;
  StartText();
  std::string_view name = "dummy";
  // The low byte can reach 255, so the list needs 224 entries.
  if (sel == 1 && c >= 32) name = CharWingdingList[size_t(c - 32)];
  else if ((sel == 2 || sel == 3) && c >= 32 && c <= 127) name = (sel == 2 ? CharSymList : CharZapfList)[size_t(c - 32)];
  else if ((sel == 2 || sel == 3) && c >= 160) name = (sel == 2 ? CharSymHList : CharZapfHList)[size_t(c - 160)];
  std::string s(name.empty() ? "dummy" : name);
  PutSpecString(s.c_str());
}

// Returns 0 when the table does not hold the name.
int OilLiteralValue(const char* name, const IlCharName* table) { return lookupName(table, name); }

}  // namespace oilw
