// Text, fonts and characters of the Dedir-format writer: "T" statements holding a
// quoted run and the run's font properties where they differ from the paragraph
// style, and the characters that arrive by name, as extended stream bytes or as
// symbol-font Unicode codes (each written as a run in its symbol font).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "kw4.h"
#include "kw4chars.h"
#include "tokv4.h"
#include "vdkit.h"
#include "vdscan.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

namespace {

struct FontMapRow {
  int family;
  const char* face;
};
// Face names written, by family; family 16 writes the font's own name.
constexpr FontMapRow kwFontMap[16] = {
    {1, "Times"},        {2, "Helvetica"},     {3, "Courier"},     {4, "Avant Garde"},
    {5, "Bookman"},      {6, "New Century Schoolbook"},             {7, "Palatino"},
    {8, "Zapf Chancery"}, {9, "Shelley"},       {10, "Zapf Dingbats"}, {11, "Symbol"},
    {12, "Morewingbats"}, {15, "Palatino"},     {14, "Palatino"},   {13, "Helvetica Narrow"},
    {16, "Unknown"},
};

// Average character width per family (index = family), for position estimates.
constexpr int kCharWidthMap[16] = {102, 102, 112, 97, 112, 112, 96, 112,
                                   96,  96,  133, 118, 133, 98, 113, 114};

struct SymbolFont {
  int family;
  const char* face;
};
constexpr SymbolFont kSpecCharFonts[4] = {{0, ""}, {11, "Symbol"}, {10, "Zapf Dingbats"}, {12, "Morewingbats"}};

int FamilyOf(const OmFont& font) {
  int fam = font.family;
  if ((fam == 0 || fam == kOmUnset8) && font.name[0]) fam = Om_GetFontFaceID(font.name);
  return fam;
}

bool SameColour(const OmFont& a, const OmFont& b) { return memcmp(a.colour, b.colour, 3) == 0; }

// The stream's extended character bytes: character and symbol font.
struct ExtChar {
  int code, character, font;
};
constexpr ExtChar kwVifExtChars[] = {
    {1, 32, 0},   {2, 32, 0},   {3, 32, 0},   {4, 34, 0},   {5, 167, 1},  {6, 170, 1},
    {7, 183, 1},  {11, 45, 1},  {12, 190, 1}, {14, 82, 2},  {16, 115, 2}, {17, 116, 2},
    {18, 215, 2}, {19, 33, 0},  {20, 182, 0}, {21, 167, 0}, {23, 215, 2}, {24, 221, 1},
    {25, 223, 1}, {26, 222, 1}, {27, 220, 1}, {30, 45, 0},  {31, 160, 0},
};

// Code page 437 bytes 128..255: character and symbol font; -1 falls through to
// the name search.
struct DosChar {
  int16_t character;
  uint8_t font;
};
constexpr DosChar D(int c, int f = 0) { return DosChar{static_cast<int16_t>(c), static_cast<uint8_t>(f)}; }
constexpr int S = 1, Z = 2;
constexpr DosChar kwExtDosChars[128] = {
    D(199), D(252), D(233), D(226), D(228), D(224), D(229), D(231),          // 128
    D(234), D(235), D(232), D(239), D(238), D(236), D(195), D(197),          // 136
    D(201), D(230), D(198), D(244), D(246), D(242), D(251), D(249),          // 144
    D(255), D(214), D(220), D(162), D(163), D(165), D(-1), D(166, S),        // 152
    D(225), D(237), D(243), D(250), D(241), D(209), D(-1), D(186),           // 160
    D(191), D(-1), D(216, S), D(189), D(188), D(161), D(171), D(187),        // 168
    D(-1), D(-1), D(-1), D(124), D(124), D(124), D(124), D(249, S),          // 176
    D(249, S), D(124), D(124), D(249, S), D(251, S), D(251, S), D(251, S), D(249, S),  // 184
    D(235, S), D(45), D(45), D(124), D(45), D(43), D(124), D(124),           // 192
    D(235, S), D(233, S), D(45), D(45), D(124), D(45), D(43), D(45),         // 200
    D(45), D(45), D(45), D(235, S), D(235, S), D(233, S), D(233, S), D(124), // 208
    D(45), D(251, S), D(233, S), D(110, Z), D(110, Z), D(122, Z), D(122, Z), D(110, Z),  // 216
    D(97, S), D(98, S), D(71, S), D(112, S), D(83, S), D(115, S), D(109, S), D(116, S),  // 224
    D(70, S), D(113, S), D(87, S), D(100, S), D(165, S), D(198, S), D(206, S), D(199, S),  // 232
    D(186, S), D(177, S), D(179, S), D(163, S), D(243, S), D(245, S), D(184, S), D(187, S),  // 240
    D(176, S), D(183, S), D(215, S), D(214, S), D(-1), D(178, S), D(110, Z), D(-1),  // 248
};

}  // namespace

const Kw4SpecChar* Okw4txtSpecCharSearch(const char* name) {
  // A document uses a few named characters again and again: the last one found
  // is compared first.
  static char lastName[33] = {};
  static const Kw4SpecChar* lastRow = nullptr;
  if (lastRow && strncmp(lastName, name, 32) == 0) return lastRow;
  const Kw4SpecChar* end = kwSpecChars + kKw4SpecCharCount;
  const Kw4SpecChar* it = std::lower_bound(kwSpecChars, end, name, [](const Kw4SpecChar& r, const char* n) {
    return strncmp(r.name, n, 32) < 0;
  });
  const Kw4SpecChar* found = it != end && strncmp(it->name, name, 32) == 0 ? it : nullptr;
  if (found) {
    const size_t n = strnlen(name, 32);
    memcpy(lastName, name, n);
    lastName[n] = 0;
    lastRow = found;
  }
  return found;
}

// ---- Attributes ----------------------------------------------------------------

enum : int { A_BOLD = 1, A_ITALIC = 2, A_UNDER = 4, A_DUNDER = 8, A_STRIKE = 16, A_BAR = 32, A_UP = 64, A_DOWN = 128 };

namespace {
// Attribute bits by the font's attribute, underline and script codes (codes past
// the tables have none).
constexpr int kAttrBits[6] = {0, A_ITALIC, A_BOLD, A_BOLD | A_ITALIC, A_BOLD, 0};
constexpr int kUnderlineBits[5] = {0, A_UNDER, A_DUNDER, A_UNDER, A_UNDER};
constexpr int kScriptBits[8] = {0, A_UP, A_UP, A_DOWN, A_UP, A_DOWN, A_UP, A_DOWN};
}  // namespace

int Okw4FontAttrBits(const OmFont& f) {
  int bits = f.attribute >= 0 && f.attribute < 6 ? kAttrBits[f.attribute] : 0;
  if (f.underline < 5) bits |= kUnderlineBits[f.underline];
  if (f.script < 8) bits |= kScriptBits[f.script];
  if (f.strikeOut != 0 && f.strikeOut != kOmUnset8) bits |= A_STRIKE;
  if (f.revisionBar != 0 && f.revisionBar != kOmUnset8) bits |= A_BAR;
  return bits;
}

void Okw4SetParaFontAttrs(const OmFont& font) { kw.paraFontAttr = Okw4FontAttrBits(font); }

// The attribute items of bits against base, each handed to add; the change-bar
// flag that goes with them, or -1 when it stays as it is.
template <class Add>
static int FontAttrItems(int bits, int base, bool forced, Add add) {
  int diff = forced ? bits : (bits ^ base);
  if (diff & A_BOLD) add(bits & A_BOLD ? "bold" : "no-bold");
  if (diff & A_ITALIC) add(bits & A_ITALIC ? "italic" : "no-italic");
  if (diff & (A_UNDER | A_DUNDER)) {
    if (bits & A_DUNDER)
      add("double-underline");
    else if (bits & A_UNDER)
      add("underline");
    else
      add("no-underline");
  }
  if (diff & A_STRIKE) add(bits & A_STRIKE ? "strikethru" : "no-strikethru");
  if (diff & (A_UP | A_DOWN)) add(bits & A_UP ? "position:3" : bits & A_DOWN ? "position:-3" : "position:0");
  return diff & A_BAR ? (bits & A_BAR) != 0 : -1;
}

void Okw4WriteFontAttrItems(int bits, int base, bool forced) {
  if (int bar = FontAttrItems(bits, base, forced, [](const char* item) { Okw4AddItem(item); }); bar >= 0)
    kw.changedBar = bar != 0;
}

const char* Okw4FaceName(const OmFont& font) {
  int fam = FamilyOf(font);
  for (const FontMapRow& r : kwFontMap)
    if (r.family == fam) return fam == 16 && font.name[0] ? font.name : r.face;
  return "Times";
}

namespace {
// What of a font its items are made of: the face (its name matters only for the
// families that do not name it by number), the size, the colour and the attribute
// codes, the last ones read as two words from where they lie side by side.
struct FontKey {
  uint64_t sizes = 0, codes = 0;
  uint8_t family = 0;
  char name[sizeof OmFont::name] = {};
};
static_assert(offsetof(OmFont, attribute) == offsetof(OmFont, size) + 4 &&
              offsetof(OmFont, underline) == offsetof(OmFont, size) + 8 &&
              offsetof(OmFont, script) == offsetof(OmFont, size) + 11 &&
              offsetof(OmFont, colour) == offsetof(OmFont, size) + 12);
uint64_t FontSizes(const OmFont& f) {
  uint64_t w;
  memcpy(&w, &f.size, 8);  // size, attribute
  return w;
}
uint64_t FontCodes(const OmFont& f) {
  uint64_t w;
  memcpy(&w, &f.underline, 8);  // underline, strike-out, revision bar, script, colour
  return w;
}
bool FaceByFamily(uint8_t family) { return family != 0 && family != 16 && family != kOmUnset8; }
bool SameKey(const FontKey& k, const OmFont& f) {
  return k.sizes == FontSizes(f) && k.codes == FontCodes(f) && k.family == f.family &&
         (FaceByFamily(f.family) || strcmp(k.name, f.name) == 0);
}
void SetKey(FontKey& k, const OmFont& f) {
  k.sizes = FontSizes(f);
  k.codes = FontCodes(f);
  k.family = f.family;
  memcpy(k.name, f.name, sizeof k.name);
  k.name[sizeof k.name - 1] = 0;
}

// The items of one font against one base as they were last put together: a text
// statement closes at every change of font and the same few fonts come back, so
// the items of the last pairs are kept and written again as they are. The colour
// names in them depend on the colour table, which only grows while a document
// is written (Okw4ForgetFontItems when it is filled again); a face named
// "samefont" takes the current font's family.
struct FontItems {
  bool held = false;
  bool forced = false;
  int32_t colourCount = 0;
  uint8_t currentFamily = 0;
  FontKey font, base;
  int bar = -1;     // the change-bar flag the items set, -1 none
  int count = 0;
  uint16_t end[8] = {};
  char text[400];   // each item after a blank, as a statement holds them
  void add(std::string_view key, const char* name = nullptr, bool quoted = false) {
    size_t at = count ? end[count - 1] : 0;
    text[at++] = ' ';
    memcpy(text + at, key.data(), key.size());
    at += key.size();
    if (quoted) {
      const size_t n = strnlen(name, 128 - key.size() - 1);  // as a 128-byte item holds it
      memcpy(text + at, name, n);
      at += n;
      text[at++] = '"';
    }
    end[count++] = uint16_t(at);
  }
};
// Runs switch back and forth between a few fonts (plain, bold, italic): the
// items of the last eight pairs are kept, the oldest replaced.
constexpr int kFontItemSets = 8;
FontItems fontItemSets[kFontItemSets];
int fontItemNext = 0;

void BuildFontItems(FontItems& c, const OmFont& font, const OmFont& base, bool forced) {
  c.count = 0;
  const char* face = Okw4FaceName(font);
  if (forced || strcmp(face, Okw4FaceName(base)) != 0) c.add("face:\"", face, true);
  if (forced || font.size != base.size) {
    char item[24] = "size:";
    char* end = std::to_chars(item + 5, item + sizeof item, font.size).ptr;
    c.add(std::string_view(item, size_t(end - item)));
  }
  if (forced || !SameColour(font, base)) {
    uint8_t rgb[3] = {font.colour[0], font.colour[1], font.colour[2]};
    c.add("color:\"", Okw4ColorName(rgb), true);
  }
  c.bar = FontAttrItems(Okw4FontAttrBits(font), Okw4FontAttrBits(base), forced,
                        [&c](const char* item) { c.add(item); });
  c.forced = forced;
  c.colourCount = om.colourCount;
  c.currentFamily = om.currentFont.family;
  SetKey(c.font, font);
  SetKey(c.base, base);
  c.held = true;
}
}  // namespace

void Okw4ForgetFontItems() {
  for (FontItems& c : fontItemSets) c.held = false;
}

void Okw4WriteFontItems(const OmFont& font, const OmFont& base, bool forced) {
  const FontItems* found = nullptr;
  for (const FontItems& c : fontItemSets)
    if (c.held && SameKey(c.font, font) && SameKey(c.base, base) && c.forced == forced &&
        c.colourCount == om.colourCount && c.currentFamily == om.currentFont.family) {
      found = &c;
      break;
    }
  if (!found) {
    FontItems& c = fontItemSets[fontItemNext];
    fontItemNext = (fontItemNext + 1) % kFontItemSets;
    BuildFontItems(c, font, base, forced);
    found = &c;
  }
  const FontItems& c = *found;
  if (c.count) {
    // All of them on the line at once when the last fits, item by item otherwise.
    const size_t total = c.end[c.count - 1];
    if (Kw4ItemFitsInBody(total - 1)) {
      memcpy(kw4Body + kw4BodyLen, c.text, total);
      kw4BodyLen += total;
      kw.lineIndex += int(total);
      om.lastOutChar = static_cast<uint8_t>(c.text[total - 1]);
    } else {
      for (int i = 0, at = 0; i < c.count; at = c.end[i++])
        Okw4AddToStmnt(1, c.text + at + 1, size_t(c.end[i] - at - 1));
    }
  }
  if (c.bar >= 0) kw.changedBar = c.bar != 0;
}

// ---- Text statements -------------------------------------------------------------

void Okw4StartTextStmnt() {
  Okw4StartStmnt(KW_T);
  Kw4Put(' ');
  Kw4Put('"');
  kw.lineIndex += 2;
  kw.textOpen = true;
  kw.textCount = 0;
  kw.paraHasText = true;
}

void Okw4EndTextString() {
  if (!kw.textOpen || kw.inTextProps) return;
  Kw4Put('"');
  ++kw.lineIndex;
  if (!Kw4InGraphicText()) kw.inTextProps = true;
}

void Okw4EndTextStmnt() {
  if (!kw.textOpen) return;
  Okw4EndTextString();
  if (!Kw4InGraphicText()) {
    const Kw4Style* style = Okw4StyleOf(kw.paraFmt);
    const OmFont& base = style ? style->format.font : om.defaultFont;
    kw.changedBar = false;
    Okw4WriteFontItems(om.currentFont, base, false);
    const uint8_t bar = om.currentFont.revisionBar;  // the A_BAR bit of its attribute bits
    kw.changedBar = bar != 0 && bar != kOmUnset8;
  }
  if (kw.inTextProps && kw.changedBar) Okw4AddItem("Changes:changed");
  Okw4EndStmnt();
  kw.inTextProps = false;
  kw.textOpen = false;
  kw.textCount = 0;
}

void Okw4InitTextStmnt() {
  if (kw.textOpen) {
    Okw4EndTextStmnt();
    Okw4WriteLineEnd(1, 2);
  }
  kw.textCount = 0;
}

static void WriteTextByteSlow(int byte) {
  if (!kw.textOpen) Okw4StartTextStmnt();
  Okw4WriteKwChar(byte);
  ++kw.textCount;
}

// Nearly every text byte is a plain one inside an open text statement: it goes
// straight to the body's buffer without a call.
static inline void WriteTextByte(int byte) {
  uint8_t b = static_cast<uint8_t>(byte);
  if (kw.textOpen && kKw4Plain.plain[b] && Kw4BodyHasRoom()) {
    Kw4PutPlain(b);
    ++kw.textCount;
    return;
  }
  WriteTextByteSlow(byte);
}

void Tokv4::OmWriteTextChar(int byte) {
  if (Kw4InGraphicText()) {
    void Okw4grTextChar(int);
    Okw4grTextChar(byte);
    return;
  }
  WriteTextByte(byte);
}

// The leading bytes of a run of the manager's text that fit on the line and in
// the body's buffer (Kw4PutPlainRun): the run holds printable ASCII other than the
// quote, so only a backslash or a caret ends them.
static size_t PutTextRun(const uint8_t* text, size_t length) {
  return Kw4PutRun(text, length, [](const uint8_t* t, size_t most) { return VdStopLength<'\\', '^'>(t, most); });
}

size_t Tokv4::OmWriteTextRun(const uint8_t* text, size_t length) {
  if (Kw4InGraphicText()) return 0;
  size_t i = 0;
  // As many bytes at once as fit on the line; the byte after them (an escape, a
  // line end, a full buffer) on its own. A failed write stops the text there.
  while (i < length && ErrType == 0) {
    size_t n = kw.textOpen ? PutTextRun(text + i, length - i) : 0;
    if (n > 0) {
      kw.textCount += int(n);
      i += n;
    } else {
      WriteTextByte(text[i++]);
    }
  }
  return i;
}

void Tokv4::OmWriteSpace() {
  OmWriteTextChar(' ');
  if (FamilyOf(om.currentFont) == 3) om.position += om.charUnit / 2;
}

void Tokv4::OmWriteSoftRtn() { OmWriteSpace(); }

// Both are the text blank, in a graphic's text too, where runs are declined.
bool Tokv4::OmBlanksAsText(int32_t* extra) {
  *extra = FamilyOf(om.currentFont) == 3 ? om.charUnit / 2 : 0;
  return true;
}

// Writes one character as a run of its own in a symbol font (or in Times when
// symbolFont is -1), the font being restored afterwards.
void Okw4WriteCharInFont(int character, int symbolFont) {
  if (symbolFont == 0) {
    Tokv4Module().OmWriteTextChar(character);
    return;
  }
  if (Kw4InGraphicText()) {
    Tokv4Module().OmWriteTextChar(character);
    return;
  }
  Okw4EndTextStmnt();
  OmFont saved = om.currentFont;
  if (symbolFont < 0) {
    snprintf(om.currentFont.name, sizeof om.currentFont.name, "Times");
    om.currentFont.family = 1;
  } else {
    snprintf(om.currentFont.name, sizeof om.currentFont.name, "%s", kSpecCharFonts[symbolFont].face);
    om.currentFont.family = static_cast<uint8_t>(kSpecCharFonts[symbolFont].family);
  }
  WriteTextByte(character);
  Okw4EndTextStmnt();
  om.currentFont = saved;
}

void Tokv4::OmWriteSpecialC(const char* name) {
  if (!name) return;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (first >= 128 && name[1] == 0) {
    const DosChar& d = kwExtDosChars[first - 128];
    if (d.character >= 0) {
      Okw4WriteCharInFont(d.character, d.font);
      return;
    }
  }
  const Kw4SpecChar* row = Okw4txtSpecCharSearch(name);
  if (!row) {
    OmWriteTextChar('?');
    return;
  }
  if (strstr(name, "quote") && strstr(name, "dbl") && !strstr(name, "pretty")) {
    int c = strstr(name, "left") ? '`' : '\'';
    OmWriteTextChar(c);
    OmWriteTextChar(c);
    return;
  }
  if (strcmp(name, "primetriple") == 0) {
    OmWriteTextChar('\'');
    return;
  }
  Okw4WriteCharInFont(row->code, row->font);
}

void Tokv4::OmWriteVifExtChar(int byte, int) {
  if (byte == 29) return;
  for (const ExtChar& e : kwVifExtChars)
    if (e.code == byte) {
      Okw4WriteCharInFont(e.character, e.font ? e.font : -1);
      return;
    }
  Okw4WriteCharInFont('?', -1);
}

void Tokv4::OmWriteSpecUni(int value) {
  if (value >= 256 && value <= 511)
    Okw4WriteCharInFont(value % 256, 3);
  else if (value >= 512 && value <= 767)
    Okw4WriteCharInFont(value % 256, 1);
  else if (value >= 768 && value <= 1023)
    Okw4WriteCharInFont(value % 256, 2);
  else
    OmWriteTextChar('?');
}

// ---- Fonts -------------------------------------------------------------------------

void Tokv4::OmFontSize(int value) {
  if (value <= 0) return;
  long unit = srcUnits[1];
  long size;
  if (unit == 985)
    size = 1200 / value;
  else if (unit == 7200)
    size = (value + 50) / 100;
  else if (unit > 0)
    size = (static_cast<long>(value) * 72 + unit / 2) / unit;  // other units: to points, rounded
  else
    return;
  if (Kw4InGraphicText()) {
    OmgrSetFontSize(size);
  }
  size = std::clamp(size, 1L, 1000L);
  om.requestedFont.size = static_cast<int32_t>(size);
  om.tabSlack = static_cast<int32_t>(size * 125 / 27);
  // Streams of program 8 give tab positions from an offset of a sixth of the size.
  if (Progname == 8) om.columnUnit = static_cast<int32_t>(std::max(size / 6, 1L));
}

int Tokv4::OmSetFontAttr(int value, int code) {
  if (Kw4InGraphicText()) OmgrSetFontAttr(code, value);
  switch (code) {
    case 0x10: case 0x30: case 0xB0: case 0xB1: case 0xD3: case 0xD4:
      // Paragraph styles carry no character attributes; character formats do.
      return Om_IsInCodeBlock(224, 0) && !(om.modeFlags & OMM_CFMT_DEF) ? 0 : value;
    default:
      return 0;
  }
}

// Attribute, face, size and colour items are written from the run's font when its
// text statement closes (Okw4EndTextStmnt), so these only track the estimate.
void Tokv4::OmStartFontAttr(int, int) {}
void Tokv4::OmEndFontAttr(int, int) {}
void Tokv4::OmFontUpdate(int before) {
  if (before == 1 && !Kw4InGraphicText()) Okw4EndTextStmnt();
}
void Tokv4::OmFontChangePending() {
  if (!Kw4InGraphicText()) Okw4EndTextStmnt();
}
void Tokv4::OmWriteFontDef(OmFont* font) {
  if (!font || Kw4InGraphicText()) return;
  int fam = FamilyOf(*font);
  int width = fam >= 1 && fam <= 15 ? kCharWidthMap[fam] : kCharWidthMap[1];
  if (font->size > 0) om.charUnit = font->size * width / 10;
}
void Tokv4::OmWriteTextColor(OmFont*) {}

void Tokv4::OmWriteColor(uint32_t roles, OmColourEntry* entry) {
  if (!(roles & 0x04) || !entry) return;
  memcpy(om.requestedFont.colour, entry->rgb, 3);
  snprintf(om.requestedFont.colourName, sizeof om.requestedFont.colourName, "%s", Okw4ColorName(entry->rgb));
}

// ---- Skipped and passive material ----------------------------------------------------

void Tokv4::OmWriteHideBlk(int value) {
  if (value) SkipControl();
}
// A table-of-contents mark's text stays in the flow as ordinary text when the
// mark asks to keep it; otherwise the mark's group is left out, and with it its
// end, so the manager's open-mark flag is cleared here.
void Tokv4::OmProcTocMark() {
  if (om.tocMark[2]) return;
  SkipControl();
  om.modeFlags &= ~OMM_TOC;
}
// A drop capital inside a table cell is left out; elsewhere its text is ordinary text.
void Tokv4::OmStartDropCap() {
  if (Om_IsInCodeBlock(140, 0)) SkipToCtrlArg(INT_CTRL, 0, 0, nullptr);
}
void Tokv4::OmEndText() {}
void Tokv4::OmProcessBS() {}
void Tokv4::OmWriteHTMLTag(const char*) {}
// The manager switches the font of a character format at once: the run before it
// and the formatted run are closed so that each keeps its own font.
void Tokv4::OmApplyCharFormat(OmCharFormat*) {
  if (!Kw4InGraphicText()) Okw4EndTextStmnt();
}
void Tokv4::OmCharFmtStart(OmCharFormat*) {}
void Tokv4::OmStartingCharFmtDef(OmCharFormat*) {}
void Tokv4::OmEndCharFmtDef(OmCharFormat*) {}
int Tokv4::OmCharFmtEnd(OmCharFormat*, int) {
  if (!Kw4InGraphicText()) Okw4EndTextStmnt();
  return 1;
}
void Tokv4::OmEndTocMark() {}
void Tokv4::OmEndIC_Def() {}
void Tokv4::OmEndDropCap() {}
