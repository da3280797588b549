// The prefix of a Dedir document as the reader takes it: globals, paragraph
// styles with their parent chains (a style may name a parent defined after it),
// autonumber series, colour definitions, glossary entries and asterisk lines.
// Styles become FORMDEF groups and series ANUMDEF groups as they are read.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "ikw4.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

// Reads a document's opening statements one at a time and turns them into output controls and
// shared lists. Ikw4ProcPrefixCom names the statement, passes it to its reader and then skips
// whatever the reader left, except for glossaries and the start of the flow, whose handlers place
// the read position themselves. Styles, series and glossary entries stay in linked lists. Colours
// go into one global table, searched through a hash index that is rebuilt after a change.
// Ikw4ResetPrefix has to run before a document, because the palette, colour count and waiting flag
// outlive the previous one.
Kw4Color kw4RgbMap[kKw4MaxColors];
// Count of colours the document has defined and the slot the next one takes. It starts at 0, so
// document colours overwrite the built-in palette from the front.
int rgbIndex = 0;
uint32_t kw4ColorGen = 0;
int32_t docLevIndent = 0;
// Indexed by a series level's format number, which Ikw4ReadSeriesDef reduces to 0 to 4; a 3, for
// instance, gives symbol 1.
const uint8_t kwAnumSymMap[6] = {0, 3, 4, 1, 2, 5};

namespace {

constexpr int kBuiltInColors = 48;
const char* const kNoParent = "___NULL_UNDEFINED___";
// True once a style has been put in the list without its parent; Ikw4ProcUndefStyles clears it
// when a pass resolves nothing more.
bool gStyleWaits = false;

const char* const PrefixCommandList[] = {
    "series", "S_G", "E_G", "color", "style", "Globals", "start_styles", "end_styles",
    "start_flow", "Corvex Dedir", "start_glossary", "end_glossary", "asc",
};
const char* const GlobalPropList[] = {
    "levelIndent", "hyphMethod", "facingPages", "headerMargin", "footerMargin", "changeBarPos",
};
const char* const PellumaCommandList[] = {
    "*", "BEGIN RIVAD", "END RIVAD", "START GRAPHICS", "END GRAPHICS", "BEGIN EQUATION", "END EQUATION",
};

// The colour table by name, for the look-up that every border, shading and
// character colour goes through: each name maps to the first entry that bears
// it among those the look-up searches (up to the table's count or its first
// nameless entry). Built at the first look-up after the table changed.
struct ColorIndex {
  static constexpr int kSlots = 2 * kKw4MaxColors;  // never more than half full
  bool valid = false;
  int16_t slot[kSlots];

  static uint32_t hash(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
    return h;
  }
  void build(int count) {
    for (int16_t& e : slot) e = -1;
    for (int i = 0; i < count && kw4RgbMap[i].name[0]; ++i) {
      // Linear probing: a colliding name moves to the next slot, wrapping at the end. The probe
      // also stops at an equal name, whose slot then keeps the earlier, lower entry.
      uint32_t k = hash(kw4RgbMap[i].name) % kSlots;
      while (slot[k] >= 0 && strcmp(kw4RgbMap[slot[k]].name, kw4RgbMap[i].name) != 0) k = (k + 1) % kSlots;
      if (slot[k] < 0) slot[k] = int16_t(i);
    }
    valid = true;
  }
  // The first entry named name, or -1.
  int find(const char* name) const {
    // An empty slot ends the probe. As at least half the slots are empty, one is always met, so an
    // unknown name cannot loop for ever.
    for (uint32_t k = hash(name) % kSlots; slot[k] >= 0; k = (k + 1) % kSlots)
      if (strcmp(kw4RgbMap[slot[k]].name, name) == 0) return slot[k];
    return -1;
  }
};
ColorIndex gColorIndex;
// Needed after a change to kw4RgbMap or rgbIndex: the index stores entry numbers and would
// otherwise lead names to the wrong colours.
void colorsChanged() {
  gColorIndex.valid = false;
  ++kw4ColorGen;
}

// Does not touch the index, so the caller must see to colorsChanged.
void setColor(int i, const char* name, int r, int g, int b, int pattern) {
  Ikw4CopyName(kw4RgbMap[i].name, name);
  kw4RgbMap[i].red = uint8_t(r);
  kw4RgbMap[i].green = uint8_t(g);
  kw4RgbMap[i].blue = uint8_t(b);
  kw4RgbMap[i].pattern = uint8_t(pattern);
}

// The built-in palette: names, shades and grey patterns.
void builtInColors() {
  colorsChanged();
  memset(kw4RgbMap, 0, sizeof kw4RgbMap);
  setColor(0, "Transparent", 255, 255, 255, 0);
  setColor(1, "Black", 0, 0, 0, 17);
  setColor(2, "White", 255, 255, 255, 13);
  const int greys[4] = {242, 222, 191, 127}, greyPat[4] = {14, 15, 16, 18};
  const char* greyNames[4] = {"Grey 95", "Grey 87", "Grey 75", "Grey 50"};
  for (int i = 0; i < 4; ++i) setColor(3 + i, greyNames[i], greys[i], greys[i], greys[i], greyPat[i]);
  const int shades[5] = {255, 242, 222, 191, 127};
  const char* suffix[5] = {"", " 95", " 87", " 75", " 50"};
  struct Family {
    const char* name;
    bool r, g, b;
    int pat[5];
  };
  const Family fams[6] = {
      {"Red", true, false, false, {19, 19, 19, 20, 20}},    {"Green", false, true, false, {19, 19, 19, 20, 20}},
      {"Blue", false, false, true, {19, 19, 19, 20, 20}},   {"Yellow", true, true, false, {16, 16, 16, 18, 19}},
      {"Magenta", true, false, true, {16, 16, 16, 18, 19}}, {"Cyan", false, true, true, {16, 16, 16, 18, 19}},
  };
  // Six families of five shades fill entries 7 to 36. Yellow (f = 3) at s = 2 lands in 7 + 15 + 2
  // = 24 as "Yellow 87", with 222, 222, 0 and pattern 16.
  for (int f = 0; f < 6; ++f)
    for (int s = 0; s < 5; ++s) {
      char name[kKw4StrSize];
      strcpy(name, fams[f].name);
      strcat(name, suffix[s]);
      int v = shades[s];
      setColor(7 + f * 5 + s, name, fams[f].r ? v : 0, fams[f].g ? v : 0, fams[f].b ? v : 0, fams[f].pat[s]);
    }
  setColor(37, "Tan", 255, 198, 124, 15);
  setColor(38, "Clay", 198, 124, 124, 16);
  setColor(39, "Brown", 195, 125, 5, 19);
  setColor(40, "Dark Brown", 130, 55, 0, 20);
  setColor(41, "Olive", 100, 125, 0, 19);
  setColor(42, "Light Orange", 255, 222, 0, 16);
  setColor(43, "Orange", 255, 165, 0, 18);
  setColor(44, "Dark Orange", 255, 123, 0, 18);
  setColor(45, "Light Purple", 224, 102, 255, 15);
  setColor(46, "Purple", 160, 32, 240, 18);
  setColor(47, "Dark Purple", 186, 85, 211, 16);
}

// A style without parent starts from these values.
void styleDefaults(Kw4Para* r) {
  // The memset would wipe the list link, so it is put back afterwards. It also leaves defined at
  // 0; a caller with a finished style must set it.
  VdLink keep = r->link;
  memset(r, 0, sizeof *r);
  r->link = keep;
  strcpy(r->face, "Times");
  strcpy(r->color, "Black");
  r->size = 10;
  r->hyphenate = 1;
  r->indentToLevel = 1;
  r->hyphZone = 150;
  r->hyphMinFrag = 2;
  for (Kw4Tab& t : r->tabs) {
    t.align = '.';
    t.fill = ' ';
  }
  r->xref = 3;
  r->ytype = 4;
  r->yref = 3;
}

// With definedOnly, styles still waiting for a parent are passed over, since their properties are
// only defaults. Of two styles with one name, the earlier in the list wins.
Kw4Para* findStyle(const char* name, bool definedOnly) {
  for (auto* s = static_cast<Kw4Para*>(_LListGetFirst(stylesLL)); s; s = static_cast<Kw4Para*>(_LListGetNext(stylesLL)))
    if (s->name[0] == name[0] && strcmp(s->name, name) == 0 && (!definedOnly || s->defined)) return s;
  return nullptr;
}

// Copies a whole style over a record, keeping the record's link.
void copyStyle(Kw4Para* to, const Kw4Para* from) {
  // Without this the record would take over the source's place in the list. Everything else is
  // copied, including name, parent, stmtPos and defined, so callers restore or reread what must
  // stay their own.
  VdLink keep = to->link;
  *to = *from;
  to->link = keep;
}

// Reads the style's own name and properties from the read position.
void readStyleBody(Kw4Para* r) {
  // The read position must stand before the quoted name, which is the place stmtPos records.
  Ikw4GetLitString();
  Ikw4CopyName(r->name, NameBuf);
  Ikw4SkipWhite();
  Ikw4ReadParaProps(r);
}

void skipToStatement(const char* a, const char* b) {
  // Lines up to the one whose first statement is a or b; that statement is skipped.
  while (!Ikw4AtEnd()) {
    long at = Itell();
    Ikw4SkipWhite();
    if (Ikw4Peek() == '<') {
      Ikw4Get();
      Ikw4GetName(0, 0, 0);
      if (strcmp(NameBuf, a) == 0 || strcmp(NameBuf, b) == 0) {
        Ikw4SkipCommand(0);
        return;
      }
    }
    // Skipping white space may have moved the position, so the search returns to where this round
    // began and then advances by one line.
    Ikw4Seek(at);
    Ikw4SkipLine();
  }
}

void readGlossary() {
  Ikw4GetLitString();
  char name[kKw4StrSize];
  Ikw4CopyName(name, NameBuf);
  Ikw4SkipLine();
  if (name[0]) {
    auto* g = static_cast<Kw4Body*>(calloc(1, sizeof(Kw4Body)));
    if (!g) {
      ReportError(VD_ERR_MEMORY);
      return;
    }
    Ikw4CopyName(g->name, name);
    // Only the position after the heading line is kept; the body itself is skipped below, also
    // when the entry has no name.
    g->pos = Itell();
    _LinkSetID(g, KWL_GLOSSARY);
    _LListInsertEnd(glossaryLL, g);
  }
  skipToStatement("E_G", "end_glossary");
}

void endPrefix() {
  kwClear(KWS_PREFIX);
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  if (Ikw4Peek() == '<') {
    long at = Itell();
    Ikw4Get();
    // The fourth byte stays 0 and ends the string for the comparison below.
    char k[4] = {};
    for (int i = 0; i < 3; ++i) k[i] = char(Ikw4Get());
    // Looking ahead may have run into the end of the input, so the flag is cleared before the
    // position goes back.
    Done = 0;
    Ikw4Seek(at);
    if (strcmp(k, "WP4") == 0) Ikw4SkipLine();
  }
  docDataStart = Itell();
}

}  // namespace

void Ikw4DefaultColors(Kw4Color* table, int count) {
  static Kw4Color keep[kKw4MaxColors];
  // The palette is built in the global table itself, so the document's colours are saved first and
  // restored afterwards. The static buffer makes this unfit for nested or parallel calls, and
  // count must not exceed kKw4MaxColors.
  memcpy(keep, kw4RgbMap, sizeof keep);
  builtInColors();
  memcpy(table, kw4RgbMap, sizeof(Kw4Color) * size_t(count));
  memcpy(kw4RgbMap, keep, sizeof keep);
  colorsChanged();
}

void Ikw4ResetPrefix() {
  builtInColors();
  rgbIndex = 0;
  colorsChanged();
  docLevIndent = 0;
  gStyleWaits = false;
}

void Ikw4ProcPrefixCom() {
  Ikw4GetName(0, 0, 0);
  Ikw4SkipWhite();
  // The case numbers are positions in PrefixCommandList, so a change to that list must be matched
  // here and in the count 13.
  switch (Ikw4CheckName(PrefixCommandList, 13)) {
    case 0: Ikw4ReadSeriesDef(); break;
    case 1:
    case 10: readGlossary(); return;
    case 3: Ikw4ReadColorDef(kw4RgbMap, &rgbIndex); break;
    case 4: Ikw4ReadStyleDef(); break;
    case 5: Ikw4ReadGlobals(); break;
    case 7:
      // The style list is complete at this point, so parents defined after their children can now
      // be found.
      if (gStyleWaits) Ikw4ProcUndefStyles();
      break;
    case 8: endPrefix(); return;
    default: break;
  }
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
}

void Ikw4ProcPellumaCom() {
  char text[16] = {};
  long at = Itell();
  int n = 0;
  // Fourteen characters are enough for the longest keyword, "BEGIN EQUATION". A 26 counts as the
  // end only once IRead has passed ILast; otherwise it is an ordinary character.
  while (n < 14) {
    int c = Ikw4Peek();
    if (c == '\r' || c == '\n' || (c == 26 && IRead > ILast)) break;
    text[n++] = char(Ikw4Get());
  }
  Ikw4Seek(at);
  int kw = -1;
  for (int i = 0; i < 7; ++i)
    if (strncmp(text, PellumaCommandList[i], strlen(PellumaCommandList[i])) == 0) {
      kw = i;
      break;
    }
  if (kw == 2) {  // END RIVAD
    // The position stays at the start of the keyword, since the text was only looked at.
    Done = 1;
    return;
  }
  Ikw4SkipLine();
  if (kw == 5) {  // BEGIN EQUATION: up to the line that begins "*END EQ"
    while (!Ikw4AtEnd()) {
      Ikw4SkipWhite();
      long l = Itell();
      char e[8] = {};
      for (int i = 0; i < 7; ++i) {
        int c = Ikw4Peek();
        if (c == '\n' || c == '\r' || (c == 26 && IRead > ILast)) break;
        e[i] = char(Ikw4Get());
      }
      Ikw4Seek(l);
      Ikw4SkipLine();
      if (strcmp(e, "*END EQ") == 0) break;
    }
  }
}

void Ikw4ReadGlobals() {
  docLevIndent = 0;
  while (!Ikw4AtEnd() && Ikw4Peek() != '>') {
    Ikw4GetName(0, 0, ':');
    switch (Ikw4CheckName(GlobalPropList, 6)) {
      case 0: docLevIndent = Ikw4GetLength(); break;
      // Only the value 2 gives 0; any other number gives 1.
      case 1: PutBControl(HYPHMODE, Ikw4GetInteger() != 2 ? 1 : 0); break;
      case 3:
      // The margins are read to move past their values and are then dropped.
      case 4: Ikw4GetInteger(); break;
      case 5: {
        int32_t v = Ikw4GetInteger();
        PutBControl(PAGEPROP, 15);
        PutBControl(PAGEPROP, v == 1 ? 18 : 17);
        break;
      }
      default: break;
    }
    Ikw4SkipWhite();
    // When no name could be read, one character is consumed so that the loop gets past stray
    // input.
    if (!NameBuf[0] && Ikw4Peek() != '>') Ikw4Get();
  }
  Done = 0;
}

void Ikw4ReadColorDef(Kw4Color* table, int* index) {
  Ikw4GetLitString();
  if (*index >= kKw4MaxColors) return;  // the table is full: the statement is ignored
  Kw4Color& e = table[*index];
  Ikw4CopyName(e.name, NameBuf);
  // Declarators are evaluated from left to right, so the four numbers are read in the order of the
  // statement.
  int32_t cyan = Ikw4GetInteger(), magenta = Ikw4GetInteger(), yellow = Ikw4GetInteger(),
          black = Ikw4GetInteger();
  int r, g, b;
  Cmyk2Rgb(&r, &g, &b, cyan, magenta, yellow, black, 255);
  e.red = uint8_t(r);
  e.green = uint8_t(g);
  e.blue = uint8_t(b);
  e.pattern = uint8_t(Rgb2Pattern(r, g, b));
  // In the global table a document colour always beats a built-in one of the same name: by the
  // time slot i is filled, all slots before it hold document colours. "Red" defined first sits in
  // slot 0, ahead of the built-in entry 7.
  ++*index;
  colorsChanged();
}

void Ikw4GetColor(Kw4Color* result, char* name) {
  // Writes into the caller's buffer, which must have room for "Black" and its terminator.
  if (!name[0]) strcpy(name, "Black");
  // At least the 48 palette slots are searched: after three document colours, entries 3 to 47 are
  // still built-in ones and can be found.
  if (!gColorIndex.valid) gColorIndex.build(std::min(std::max(rgbIndex, kBuiltInColors), kKw4MaxColors));
  int i = gColorIndex.find(name);
  *result = kw4RgbMap[i >= 0 ? i : 1];
}

void Ikw4ReadStyleDef() {
  Ikw4SkipWhite();
  auto* r = static_cast<Kw4Para*>(calloc(1, sizeof(Kw4Para)));
  if (!r) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  // Marks the place before the style's name. The statement is passed over once to find its end,
  // scanned for a parent, and then read properly from here.
  long at = Itell();
  // The statement's text, at most 1500 characters, is searched for a parent.
  Ikw4SkipCommand(0);
  long end = Itell();
  Done = 0;
  Ikw4Seek(at);
  static char text[kKw4StylePrescan + 1];
  int n = 0;
  while (n < kKw4StylePrescan && at + n < end) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    text[n++] = char(c);
  }
  text[n] = 0;
  Done = 0;
  Ikw4Seek(at);
  char parent[kKw4StrSize] = {};
  const char* p = strstr(text, "parent");
  bool found = p != nullptr;
  if (found) {
    const char* q = strchr(p, '"');
    if (q) {
      const char* e = strchr(q + 1, '"');
      // Without a closing quote the name runs to the end of the scanned text; either way it is cut
      // to kKw4NameMax.
      size_t len = e ? size_t(e - q - 1) : strlen(q + 1);
      if (len > kKw4NameMax) len = kKw4NameMax;
      memcpy(parent, q + 1, len);
      parent[len] = 0;
    }
  }
  if (found && parent[0]) {
    Kw4Para* ps = findStyle(parent, true);
    if (ps) {
      // The parent is a defined style, so the copy also sets defined to 1. readStyleBody then
      // replaces the name and overrides the inherited properties.
      copyStyle(r, ps);
    } else {
      // The parent comes later: the style waits for it.
      styleDefaults(r);
      r->defined = 0;
      Ikw4GetLitString();
      Ikw4CopyName(r->name, NameBuf);
      Ikw4CopyName(r->parent, parent);
      // Ikw4ProcUndefStyles returns to this position to read the whole body once the parent is
      // known. No FORMDEF is written until then.
      r->stmtPos = int32_t(at);
      _LinkSetID(r, KWL_STYLE);
      _LListInsertEnd(stylesLL, r);
      gStyleWaits = true;
      return;
    }
    Ikw4CopyName(r->parent, parent);
  } else {
    styleDefaults(r);
    r->defined = 1;
    strcpy(r->parent, kNoParent);
  }
  r->stmtPos = int32_t(at);
  readStyleBody(r);
  _LinkSetID(r, KWL_STYLE);
  _LListInsertEnd(stylesLL, r);
  Ikw4WriteStyleDef(r);
}

void Ikw4WriteStyleDef(Kw4Para* style) {
  PutSControl(FORMDEF, style->name);
  // The flag is up only while the properties are written, between the control that opens the group
  // and the one that closes it.
  kwSet(KWS_WRITING_STYLE);
  Ikw4WriteParaProps(style);
  kwClear(KWS_WRITING_STYLE);
  PutBControl(FORMDEF, 0);
}

void Ikw4ProcUndefStyles() {
  long back = Itell();
  // Each pass resolves one style and starts again from the front. With C waiting for B, B for A,
  // and A defined, the first pass resolves B, the second C, and the third finds nothing and clears
  // the flag. Styles whose parent is missing, or that name each other, stay undefined.
  while (gStyleWaits && !Ikw4AtEnd()) {
    bool resolved = false;
    int count = _LListGetCount(stylesLL);
    for (int i = 0; i < count && !resolved; ++i) {
      auto* s = static_cast<Kw4Para*>(_LListGetSpecific(stylesLL, i));
      if (!s || s->defined) continue;
      Kw4Para* parent = findStyle(s->parent, true);
      if (!parent) continue;
      // The waiting record keeps its place, its name, parent and position.
      char name[kKw4StrSize], parentName[kKw4StrSize];
      // copyStyle overwrites these fields with the parent's, so they are set aside first.
      strcpy(name, s->name);
      strcpy(parentName, s->parent);
      int32_t pos = s->stmtPos;
      copyStyle(s, parent);
      strcpy(s->name, name);
      strcpy(s->parent, parentName);
      s->stmtPos = pos;
      s->defined = 1;
      Ikw4Seek(pos);
      readStyleBody(s);
      Ikw4WriteStyleDef(s);
      resolved = true;
    }
    if (!resolved) gStyleWaits = false;
  }
  Done = 0;
  // Reading the bodies moved the position back into earlier styles; the caller continues from
  // where it stood.
  Ikw4Seek(back);
}

bool Ikw4GetStyle(Kw4Para* record, const char* name, int mode) {
  Kw4Para* s = findStyle(name, true);
  bool whole = false;
  // A record that names itself is left as it is. An unknown or still waiting style changes nothing
  // either, and the result is false.
  if (s && s != record) {
    if (mode == 1) {
      copyStyle(record, s);
      whole = true;
    } else {
      // In other modes only the character attributes are taken over; the remaining paragraph
      // properties stay as they were.
      memcpy(record->face, s->face, sizeof record->face);
      memcpy(record->color, s->color, sizeof record->color);
      record->size = s->size;
      record->bold = s->bold;
      record->italic = s->italic;
      record->strike = s->strike;
      record->underline = s->underline;
      record->position = s->position;
      record->caps = s->caps;
      record->hidden = s->hidden;
      record->hyphenate = s->hyphenate;
      Ikw4SetEnSpace(s->size);
    }
  }
  Ikw4SkipWhite();
  return whole;
}

namespace {

// A quoted string into a series string field.
void seriesString(char* to) {
  Ikw4GetLitString();
  Ikw4CopyName(to, NameBuf);
}

const char* const SeriesPropList[] = {
    "leader", "trailer", "multiLevel", "level", "set", "noIncrement",
    "leaders0", "leaders1", "leaders2", "leaders3", "leaders4", "leaders5", "leaders6", "leaders7", "leaders8", "leaders9",
    "trailers0", "trailers1", "trailers2", "trailers3", "trailers4", "trailers5", "trailers6", "trailers7", "trailers8", "trailers9",
    "sep1", "sep2", "sep3", "sep4", "sep5", "sep6", "sep7", "sep8", "sep9",
    "from1", "from2", "from3", "from4", "from5", "from6", "from7", "from8", "from9",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};
constexpr int kSeriesProps = int(sizeof SeriesPropList / sizeof *SeriesPropList);

// a followed by b, each part at most 80 characters.
void joined(char* out, const char* a, const char* b) {
  // out needs room for 161 bytes: two parts of 80 and the terminator.
  size_t na = strnlen(a, 80), nb = strnlen(b, 80);
  memcpy(out, a, na);
  memcpy(out + na, b, nb);
  out[na + nb] = 0;
}

void writeSeries(Kw4Series* s) {
  PutSControl(ANUMDEF, s->name);
  char buf[2 * kKw4StrSize];
  // Levels are written up to the first one without a symbol, so properties given for later levels
  // have no effect here.
  for (int L = 0; L < kKw4MaxLevels && s->levels[L].symSet; ++L) {
    Kw4Level& S = s->levels[L];
    PutBControl(ANUMLEV, L + 1);
    PutBControl(ANUMSYM, S.sym);
    // True if the level starts its number at a higher level. It is never true for level 0, nor
    // when from is still -1.
    bool fromInRange = S.from >= 0 && S.from <= L - 1;
    if (s->multiLevel) {
      PutSControl(ANUMLSEP, S.sep);
      int mask = 0;
      // Sets bit k + 1 for each level shown. With L = 2 and from = 1 the mask is 4 + 8 = 12; with
      // from unset it is 2 + 4 + 8 = 14.
      for (int k = 0; k <= L; ++k)
        if (k >= S.from) mask |= 1 << (k + 1);
      PutIControl(ANUMLDIS, mask);
    }
    if (L == 0 && s->leader[0]) {
      joined(buf, s->leader, s->levels[0].leader);
      PutSControl(ANUMPRE, buf);
    } else if (!s->multiLevel && !(fromInRange && S.sep[0])) {
      if (s->leader[0] || S.leader[0]) {
        joined(buf, s->leader, S.leader);
        PutSControl(ANUMPRE, buf);
      } else {
        PutBControl(ANUMPRE, 0);
      }
    } else {
      // Here the separator becomes the prefix, and the joined leaders go to ANUMLPRE instead.
      PutSControl(ANUMPRE, S.sep);
      if (s->leader[0] || S.leader[0]) {
        joined(buf, s->leader, S.leader);
        PutSControl(ANUMLPRE, buf);
      } else {
        PutBControl(ANUMLPRE, 0);
      }
    }
    bool fromUnset = S.from == -1;
    if (s->trailer[0] && !s->multiLevel && fromUnset) {
      // The level's trailer comes before that of the series, the reverse of the leaders, so the
      // series text is outermost on both sides.
      joined(buf, S.trailer, s->trailer);
      PutSControl(ANUMSUF, buf);
    } else if (S.trailer[0] && !s->multiLevel && fromUnset) {
      PutSControl(ANUMSUF, S.trailer);
      PutSControl(ANUMLSUF, S.trailer);
    } else {
      PutBControl(ANUMSUF, 0);
      if (S.trailer[0] || s->trailer[0]) {
        joined(buf, S.trailer, s->trailer);
        PutSControl(ANUMLSUF, buf);
      } else {
        PutBControl(ANUMLSUF, 0);
      }
    }
    PutBControl(ANUMSET, S.start);
    S.display = s->multiLevel || fromInRange ? 1 : 2;
    PutBControl(ANUMDIS, S.display);
  }
  PutBControl(ANUMDEF, 0);
}

}  // namespace

void Ikw4ReadSeriesDef() {
  Ikw4SkipWhite();
  Ikw4GetLitString();
  Ikw4SkipWhite();
  if (!NameBuf[0]) return;
  auto* s = static_cast<Kw4Series*>(calloc(1, sizeof(Kw4Series)));
  if (!s) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  // calloc leaves 0, which would name the first level as the starting one; -1 stands for not
  // given.
  for (Kw4Level& l : s->levels) l.from = -1;
  s->curLevel = 1;
  Ikw4CopyName(s->name, NameBuf);
  // One number per level. A 1003 becomes 3, and anything then outside 0 to 4 becomes 0. Numbers
  // beyond kKw4MaxLevels are still read, so that the properties after them are reached.
  for (int level = 0; !Ikw4AtEnd() && isdigit(Ikw4Peek()); ++level) {
    int32_t v = Ikw4GetInteger();
    if (v > 1000) v -= 1000;
    if (v > 4 || v < 0) v = 0;
    if (level < kKw4MaxLevels) {
      s->levels[level].symSet = true;
      s->levels[level].sym = kwAnumSymMap[v];
    }
    Ikw4SkipWhite();
  }
  while (!Ikw4AtEnd() && Ikw4Peek() != '>') {
    Ikw4GetName(0, 0, ':');
    // The ranges below follow the order of SeriesPropList. Leaders and trailers count from 0, but
    // separators and from values start at 1: "sep3" is entry 28 and goes to levels[28 - 25], that
    // is levels[3].
    int k = Ikw4CheckName(SeriesPropList, kSeriesProps);
    if (k == 0) seriesString(s->leader);
    else if (k == 1) seriesString(s->trailer);
    else if (k == 2) s->multiLevel = 1;
    else if (k >= 6 && k <= 15) seriesString(s->levels[k - 6].leader);
    else if (k >= 16 && k <= 25) seriesString(s->levels[k - 16].trailer);
    else if (k >= 26 && k <= 34) seriesString(s->levels[k - 25].sep);
    else if (k >= 35 && k <= 43) s->levels[k - 34].from = Ikw4GetInteger();
    Ikw4SkipWhite();
    if (!NameBuf[0] && Ikw4Peek() != '>') Ikw4Get();
  }
  // Written only now because the properties may come in any order and the controls depend on their
  // combination.
  writeSeries(s);
  _LinkSetID(s, KWL_SERIES);
  _LListInsertEnd(seriesLL, s);
}
