// Text in the output manager: characters, named characters, Unicode runs and
// symbol-font characters passed to the module while the horizontal position is
// tracked; fonts written lazily and only as far as they changed; the colour table;
// cross-references, hyperlinks and autonumber definitions collected for the module.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ominternal.h"
#include "vdruns.h"

// Relative widths of the ASCII characters in 61ths of charUnit (61: an average
// character). Control bytes have no width.
static constexpr uint8_t charWidth[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 00
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 10
    42, 24, 31, 61, 61, 98, 79, 20, 37, 37, 61, 69, 24, 33, 24, 34,  // 20  !"#$%&'()*+,-./
    61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 24, 24, 69, 69, 69, 53,  // 30 0-9:;<=>?
    110, 79, 73, 79, 85, 73, 67, 85, 85, 37, 43, 79, 67, 98, 85, 85, // 40 @A-O
    67, 85, 79, 67, 73, 85, 79, 110, 79, 79, 73, 37, 34, 37, 58, 61, // 50 P-Z[\]^_
    24, 55, 61, 55, 61, 55, 37, 61, 61, 30, 30, 55, 30, 92, 61, 61,  // 60 `a-o
    61, 61, 43, 49, 37, 61, 55, 85, 55, 55, 49, 37, 24, 37, 65, 0,   // 70 p-z{|}~
};

static constexpr long kWidestChar = *std::max_element(charWidth, charWidth + 128);

static int charWidthOf(int c) { return c >= 0 && c < 128 ? charWidth[c] : 0; }
int omCharWidth(int c) { return charWidthOf(c); }

static void advance(long units) { om.position += int32_t(units); }
// The advance of each ASCII character at the current character unit. Fonts
// change back and forth within a paragraph, so the tables of the last few units
// are kept (all start as the table of unit 0, which is all zeros).
constexpr int kAdvanceTables = 4;
static long advanceTables[kAdvanceTables][128] = {};
static int32_t advanceTableUnits[kAdvanceTables] = {};
static int advanceTableNext = 0;
static int32_t advanceUnit = 0;
static const long* advanceWidths = advanceTables[0];

static void setAdvanceUnit(int32_t unit) {
  advanceUnit = unit;
  for (int t = 0; t < kAdvanceTables; ++t) {
    if (advanceTableUnits[t] == unit) {
      advanceWidths = advanceTables[t];
      return;
    }
  }
  int t = advanceTableNext;
  advanceTableNext = (t + 1) % kAdvanceTables;
  advanceTableUnits[t] = unit;
  for (int i = 0; i < 128; ++i) advanceTables[t][i] = long(charWidth[i]) * unit / 61;
  advanceWidths = advanceTables[t];
}

static inline void advanceChar(int c) {
  if (om.charUnit != advanceUnit) setAdvanceUnit(om.charUnit);
  advance(c >= 0 && c < 128 ? advanceWidths[c] : 0);
}

// Text of a right tab field does not move the position.
static void rightTabRule(int32_t p0) {
  if (om.tabType == 'q' && om.position > p0) om.position = p0;
}

// ---- Text ------------------------------------------------------------------------------

void Om_InitializeText() {
  if (omStatus(OMS_PARA_OPEN)) {
    if (omMode(OMM_CFMT_RUN) && omMode(OMM_CFMT_START) && om.activeCharFormat) {
      M().OmCharFmtStart(om.activeCharFormat);
      om.modeFlags &= ~OMM_CFMT_START;
    }
    Om_UpdateFont();
  } else {
    Om_StartPara();
  }
  om.status &= ~OMS_NO_TEXT_YET;
}

static void lineBreak() {
  Om_WriteHR(VIF_LINEBREAK);
  M().OmWriteParaAlignment(om.writtenFormat.paraAlign, om.leader);
  Om_ActivateParaIndents(&om.writtenFormat);
}

static void processBS() {
  int n = 1;
  int c;
  while ((c = omGetIn()) == VIF_BACKSPACE) n++;
  if (c >= 0) omUnget();
  om.currentFormat.indents.outdent += n * om.charUnit;
}

// Printable characters other than the quote and the hyphen: most of the text,
// taken before the dispatch of Om_ProcessText, as its default case takes them.
namespace {
struct PlainChars {
  bool plain[256] = {};
  constexpr PlainChars() {
    for (int c = 0x21; c <= 0x7E; ++c) plain[c] = c != '"' && c != '-';
  }
};
constexpr PlainChars kPlain{};
}  // namespace

static bool plainAhead() { return IRead >= 0 && IRead < ILimit && kPlain.plain[InBuf[IRead]]; }

// One plain character: written, the position advanced past it.
static inline void plainText(int c) {
  int32_t p0 = om.position;
  if (om.tabAlign && c == om.tabAlign) Om_EndTab();
  M().OmWriteTextChar(c);
  if (om.charUnit != advanceUnit) setAdvanceUnit(om.charUnit);
  advance(advanceWidths[c]);
  om.status |= OMS_TEXT;
  rightTabRule(p0);
}

// The manager's side of a blank: the advance over it and, past the right limit
// (callout text excepted), the soft line end it becomes, the position back at the
// left indent. True for a soft line end.
static bool blankPosition() {
  advance(long(om.charUnit) * 42 / 61);
  if (om.position <= long(om.rightLimit) + 4L * om.charUnit || omStatus(OMS_CALLOUT_TEXT)) return false;
  int32_t left = om.currentFormat.indents.leftEff;
  om.position = left > 0 ? left : om.writtenPage.left;
  om.savedRightLimit = 0;
  om.tabType = 'p';
  om.tabStart = om.position;
  om.tabAlign = 0;
  return true;
}

// The plain characters ahead in the buffer, up to the first that ends a tab's
// alignment; the module takes what it can at once and the position advances over
// it as it would character by character (a right tab field's text not at all).
// Outside tab fields a module that writes blanks as text takes the blanks between
// the words in the same run, the position following each as Om_WriteSpace would.
// False when the module took none.
static bool plainRun() {
  const uint8_t* text = InBuf + IRead;
  size_t n = 0, most = size_t(ILimit - IRead);
  if (om.charUnit != advanceUnit) setAdvanceUnit(om.charUnit);
  const int32_t unit = advanceUnit;
  uint32_t width = 0;  // the advances over the run, added up as advance() adds them
  int32_t blankExtra = 0;
  const bool blanks = om.tabType != 'q' && !om.tabAlign && M().OmBlanksAsText(&blankExtra);
  auto scan = [&](auto ends) {
    for (; n < most && kPlain.plain[text[n]] && !ends(text[n]); ++n) width += uint32_t(int32_t(advanceWidths[text[n]]));
  };
  if (blanks) {
    n = VdTextRun<' ', 0x7E, '"', '-'>(text, most);
  } else if (const uint8_t align = om.tabAlign) {
    scan([align](uint8_t c) { return c == align; });
  } else {
    scan([](uint8_t) { return false; });
  }
  if (n == 0) return false;
  size_t taken = M().OmWriteTextRun(text, n);
  if (taken == 0) return false;
  IRead += long(taken);
  int32_t p0 = om.position;
  if (blanks) {
    // blankPosition at every blank, with what it reads held: nothing else reads or
    // changes the tab fields it sets until the run is over.
    if (om.charUnit != advanceUnit) setAdvanceUnit(om.charUnit);
    const int32_t blankAdvance = int32_t(long(om.charUnit) * 42 / 61);
    const long limit = long(om.rightLimit) + 4L * om.charUnit;
    const bool callout = omStatus(OMS_CALLOUT_TEXT);
    const int32_t left = om.currentFormat.indents.leftEff > 0 ? om.currentFormat.indents.leftEff : om.writtenPage.left;
    int32_t position = om.position;
    bool softEnd = false;
    int32_t softEndAt = 0;
    // When a blank right after the left indent is already past the limit (as with
    // no right margin), every blank after a soft line end ends a line again: the
    // advances never go back, so nothing before the run's last blank counts.
    // Taken only where the advances cannot overflow.
    const bool everyBlankEnds = !callout && advanceUnit > 0 && blankExtra >= 0 && long(left) + blankAdvance > limit &&
                                long(left) + long(taken) * (kWidestChar * advanceUnit / 61 + blankAdvance + blankExtra) <= INT32_MAX;
    for (size_t i = 0; i < taken; ++i) {
      if (text[i] != ' ') {
        position = int32_t(uint32_t(position) + uint32_t(int32_t(advanceWidths[text[i]])));
        continue;
      }
      position += blankAdvance;
      if (position > limit && !callout) {
        position = left;
        softEnd = true;
        softEndAt = position;
        if (everyBlankEnds) {
          size_t last = taken - 1;
          while (text[last] != ' ') --last;  // stops at i at the latest
          i = last;
        }
      }
      position += blankExtra;
    }
    om.position = position;
    if (softEnd) {
      om.savedRightLimit = 0;
      om.tabType = 'p';
      om.tabStart = softEndAt;
      om.tabAlign = 0;
    }
  } else if (taken == n && om.charUnit == unit) {
    om.position = int32_t(uint32_t(om.position) + width);
  } else {
    if (om.charUnit != advanceUnit) setAdvanceUnit(om.charUnit);
    for (size_t i = 0; i < taken; ++i) advance(advanceWidths[text[i]]);
  }
  om.status |= OMS_TEXT;
  rightTabRule(p0);
  return true;
}

void Om_ProcessText() {
  Om_InitializeText();
  om.status &= ~OMS_FTN_FIRST;
  while (!Done && ErrType == 0) {
    // A run of plain characters straight from the buffer, as omGetIn hands them out.
    if (plainAhead()) {
      if (plainRun()) continue;
      do plainText(InBuf[IRead++]);
      while (!Done && ErrType == 0 && plainAhead());
      continue;
    }
    // Text after a record often starts with a blank: a module that writes blanks
    // as text takes it with the words after it (plainRun declines otherwise).
    if (IRead >= 0 && IRead < ILimit && InBuf[IRead] == ' ' && om.tabType != 'q' && !om.tabAlign && plainRun()) continue;
    int32_t p0 = om.position;
    int c = IRead >= 0 && IRead < ILimit ? InBuf[IRead++] : omGetIn();  // as omGetIn hands it out
    if (c < 0) break;
    if (kPlain.plain[c]) {
      plainText(c);
      continue;
    }
    bool written = true;
    switch (c) {
      case 0x00: case VIF_PARAEND:
        omUnget();
        om.status |= OMS_TEXT;
        rightTabRule(p0);
        return;
      case 0x01: case 0x0B:
        M().OmWriteVifExtChar(c, 0);
        advance(om.charUnit);
        break;
      case 0x02: case 0x1F:
        M().OmWriteVifExtChar(0x02, 0);
        advance(om.charUnit);
        break;
      case 0x03:
        M().OmWriteVifExtChar(c, 0);
        advance(2L * om.charUnit);
        break;
      case 0x0C:
        M().OmWriteVifExtChar(c, 0);
        advance(long(om.charUnit) * 100 / 61);
        break;
      case 0x1D:
        M().OmWriteVifExtChar(c, 0);
        break;
      case VIF_BACKSPACE:
        written = false;
        if (int next = omGetIn(); next == VIF_BACKSPACE) processBS();
        else if (next >= 0) omUnget();
        break;
      case VIF_LINEBREAK:
        written = false;
        lineBreak();
        break;
      case 0x1E: case '-':
        M().OmWriteTextChar('-');
        advance(long(om.charUnit) * 33 / 61);
        break;
      case ' ':
        om.status |= OMS_TEXT;
        Om_WriteSpace();
        break;
      case '"':
        if (om.lastOutChar >= '0' && om.lastOutChar <= '9') {
          M().OmWriteTextChar('"');
        } else if (!omStatus(OMS_OPEN_QUOTE)) {
          M().OmWriteVifExtChar(VIF_OPENQUOTE, 1);
          om.status |= OMS_OPEN_QUOTE;
        } else {
          M().OmWriteVifExtChar(VIF_OPENQUOTE, 0);
          om.status &= ~OMS_OPEN_QUOTE;
        }
        advance(long(om.charUnit) * 33 / 61);
        break;
      case VIF_OPENQUOTE:
        om.status |= OMS_OPEN_QUOTE;
        M().OmWriteVifExtChar(VIF_OPENQUOTE, 1);
        advance(long(om.charUnit) * 33 / 61);
        break;
      default:
        if (om.tabAlign && c == om.tabAlign) Om_EndTab();
        if (c >= 0x21 && c <= 0x7E) {
          M().OmWriteTextChar(c);
          advanceChar(c);
        } else {
          written = false;
        }
        break;
    }
    if (written) {
      om.status |= OMS_TEXT;
      rightTabRule(p0);
    }
  }
}

void Om_ProcUnicode() {
  int32_t p0 = om.position;
  for (unsigned ch; ErrType == 0 && (ch = GetUnicode()) != 0;) {
    // The character's name and byte first: starting a paragraph reads ahead and
    // overwrites the record views.
    const char* name = SControl;
    int b = BControl;
    Om_InitializeText();
    om.status = (om.status | OMS_TEXT) & ~OMS_FTN_FIRST;
    if (name && name[0]) {
      M().OmWriteSpecialC(name);
      advance(4L * om.charUnit / 3);
      continue;
    }
    if (b == VIF_PARAEND) {
      Om_EndPara();
      p0 = om.position;
    } else if (b == VIF_LINEBREAK) {
      lineBreak();
      p0 = om.position;
    } else {
      M().OmWriteTextChar(b);
      advanceChar(b);
    }
  }
  rightTabRule(p0);
}

void Om_WriteSpecUni(int value) {
  int32_t p0 = om.position;
  Om_InitializeText();
  om.status = (om.status | OMS_TEXT) & ~OMS_FTN_FIRST;
  if (value >= 256 && value <= 1023) {
    advance(4L * om.charUnit / 3);
    M().OmWriteSpecUni(value);
  } else {
    M().OmWriteTextChar('?');
    advanceChar('?');
  }
  rightTabRule(p0);
}

void Om_SpecialChar(const char* name) {
  // The name is copied first: starting a paragraph reads ahead and overwrites the
  // record view it points into.
  char own[256];
  snprintf(own, sizeof own, "%s", name ? name : "");
  Om_InitializeText();
  M().OmWriteSpecialC(own);
  advance(4L * om.charUnit / 3);
  om.status |= OMS_TEXT;
}

void Om_WriteSpace() {
  if (om.tabType == 'q') {
    M().OmWriteSpace();
    return;
  }
  if (blankPosition()) M().OmWriteSoftRtn();
  else M().OmWriteSpace();
}

// ---- Fonts ------------------------------------------------------------------------------

namespace {
struct FontFamily {
  const char* name;
  uint8_t family;
};
// Searched in order; a font name matches the first entry that is a prefix of it.
constexpr FontFamily omFontList[] = {
    {"Times", 1}, {"timsps", 1}, {"Thames", 1}, {"thms", 1}, {"timesroman", 1},
    {"Times Roman", 1}, {"Times-Roman", 1}, {"Classic", 1}, {"clas", 1}, {"dutch", 1},
    {"Helvetica", 2}, {"Swiss", 2}, {"swis", 2}, {"helvps", 2}, {"helvetica", 2},
    {"Modern", 2}, {"modn", 2}, {"Helvetica Light", 2}, {"helvltps", 2},
    {"Helvetica Black", 2}, {"helvblps", 2},
    {"Courier", 3}, {"cour", 3}, {"courps", 3}, {"Typewriter", 3}, {"typw", 3},
    {"courier", 3}, {"LucidaSans", 3}, {"lucisps", 3},
    {"Avant Garde", 4}, {"Avante Garde", 4}, {"AvantGarde", 4}, {"Avant Garde Gothic", 4},
    {"Gothic", 4}, {"avgaps", 4}, {"optima", 4},
    {"Bookman", 5}, {"ITCBookman", 5}, {"bookps", 5}, {"souvenir", 5}, {"Bs Charter", 5},
    {"bschtfw", 5},
    {"NewCentSchlbk", 6}, {"NewCenturySchbk", 6}, {"NewCenturySchlbk", 6},
    {"New Century Schoolbook", 6}, {"Century", 6}, {"newcentury", 6}, {"newcsps", 6},
    {"newbaskerville", 6},
    {"Palatino", 7}, {"palaps", 7}, {"Korinna", 7}, {"Karena", 7}, {"korinps", 7},
    {"goudy", 7},
    {"ParkAvenue", 8}, {"ZapfChanceryMed", 8}, {"ZapfChancery", 8}, {"Zapf Chancery", 8},
    {"zapfchancery", 8}, {"zpfcmps", 8},
    {"Shelley", 9}, {"Shelley Volante", 9},
    {"ZapfDingbats", 10}, {"Zapf Dingbats", 10}, {"zapfdingbats", 10},
    {"Wingdings", 12}, {"Morewingbats", 12},
    {"Symbol", 11}, {"symbol", 11}, {"symb", 11}, {"Symbols", 11}, {"Symbol_A", 11},
    {"symba", 11}, {"Symbol_B", 11}, {"symbb", 11}, {"Greek", 11}, {"grk", 11},
    {"Math A", 11}, {"mtha", 11}, {"Math B", 11}, {"mthb", 11}, {"Math Ext.", 11},
    {"mthex", 11},
    {"HelveticaNarrow", 13}, {"Helvetica Narrow", 13}, {"Swiss Narrow", 13},
    {"Helvetica-Narrow", 13}, {"helvnps", 13},
    {"Bodoni", 14},
    {"Garamond", 15}, {"ITCGaramond", 15}, {"garamond", 15}, {"garaps", 15},
};
}  // namespace

int Om_GetFontFaceID(const char* name) {
  if (!name) return 16;
  if (strcmp(name, "samefont") == 0) return om.currentFont.family;
  for (const FontFamily& f : omFontList)
    if (strncmp(name, f.name, strlen(f.name)) == 0) return f.family;
  return 16;
}

void Om_FontFace(const char* name) {
  if (name && strlen(name) >= 2) {
    om.requestedFont.family = uint8_t(Om_GetFontFaceID(name));
    omCopy(om.requestedFont.name, name);
  } else {
    om.requestedFont.family = uint8_t(Om_GetFontFaceID("Times"));
    omCopy(om.requestedFont.name, "Times");
  }
  if (omStatus(kOmGraphicText)) M().OmgrSetFontFace(om.requestedFont.family);
}

void Om_SetFontAttr(int value, int code) {
  OmFont& f = om.requestedFont;
  switch (code) {
    case FONTATTR: f.attribute = M().OmSetFontAttr(value, FONTATTR) & 0xFF; break;
    case SUPERSUB: f.script = uint8_t(M().OmSetFontAttr(value, code)); break;
    case UNDERSCR: f.underline = uint8_t(M().OmSetFontAttr(value, code)); break;
    case STRIKOUT: case MARKDEL: f.strikeOut = uint8_t(M().OmSetFontAttr(value, code)); break;
    case MARKINS: f.revisionBar = uint8_t(M().OmSetFontAttr(value, code)); break;
    default: break;
  }
}

static void startAttrs(const OmFont& f) {
  if (f.attribute >= 0 && f.attribute <= 5) {
    if (f.attribute == 3) {
      M().OmStartFontAttr(2, FONTATTR);
      M().OmStartFontAttr(1, FONTATTR);
    } else {
      M().OmStartFontAttr(f.attribute, FONTATTR);
    }
  }
  if (f.underline <= 4) M().OmStartFontAttr(f.underline, UNDERSCR);
  if (f.strikeOut != kOmUnset8) M().OmStartFontAttr(f.strikeOut, STRIKOUT);
  if (f.revisionBar != kOmUnset8) M().OmStartFontAttr(f.revisionBar, MARKINS);
  if (f.script <= 7) M().OmStartFontAttr(f.script, SUPERSUB);
}

void Om_InitFont(const OmFont& font) {
  OmFont f = font;
  om.requestedFont = f;
  M().OmWriteFontDef(&f);
  om.status &= ~OMS_TEXTBLOCK;
  M().OmWriteTextColor(&f);
  startAttrs(f);
  om.currentFont = f;
  if (!omStatus(OMS_FORMAT_CONTENT)) om.writtenFont = f;
}

static void updateAttrs(const OmFont& o, const OmFont& n) {
  auto end = [](int v, int code) { M().OmEndFontAttr(v, code); };
  auto start = [](int v, int code) { M().OmStartFontAttr(v, code); };
  if (o.attribute != n.attribute) {
    switch (o.attribute) {
      case 1: if (n.attribute != 3) end(1, FONTATTR); break;
      case 2: if (n.attribute != 3) end(2, FONTATTR); break;
      case 3:
        if (n.attribute != 1) end(1, FONTATTR);
        if (n.attribute != 2) end(2, FONTATTR);
        break;
      case 4: case 5: end(o.attribute, FONTATTR); break;
      default: break;
    }
    switch (n.attribute) {
      case 0: start(0, FONTATTR); break;
      case 1: if (o.attribute != 3) start(1, FONTATTR); break;
      case 2: if (o.attribute != 3) start(2, FONTATTR); break;
      case 3:
        if (o.attribute == 1 || o.attribute == 2) {
          if (o.attribute != 2) start(2, FONTATTR);
          if (o.attribute != 1) start(1, FONTATTR);
        } else {
          start(3, FONTATTR);
        }
        break;
      case 4: case 5: start(n.attribute, FONTATTR); break;
      default: break;
    }
  }
  if (o.underline != n.underline) {
    if (o.underline >= 1 && o.underline <= 4) end(o.underline, UNDERSCR);
    if (n.underline <= 4) start(n.underline, UNDERSCR);
  }
  auto onOff = [&](uint8_t ov, uint8_t nv, int code) {
    if (ov == nv) return;
    if (ov != 0 && ov != kOmUnset8) end(ov, code);
    if (nv != kOmUnset8 && (ov != 0 || nv != 0)) start(nv, code);
  };
  onOff(o.strikeOut, n.strikeOut, STRIKOUT);
  onOff(o.revisionBar, n.revisionBar, MARKINS);
  if (o.script != n.script) {
    if (o.script >= 1 && o.script <= 7) end(o.script, SUPERSUB);
    if (n.script <= 7) start(n.script, SUPERSUB);
  }
  if (!omStatus(OMS_NO_TEXT_YET)) {
    om.writtenFont.attribute = n.attribute;
    om.writtenFont.underline = n.underline;
    om.writtenFont.strikeOut = n.strikeOut;
    om.writtenFont.revisionBar = n.revisionBar;
    om.writtenFont.script = n.script;
  }
}

static bool nameOrSizeDiffer(const OmFont& a, const OmFont& b) {
  return strcmp(a.name, b.name) != 0 || a.size != b.size;
}
static bool colourDiffers(const OmFont& a, const OmFont& b) {
  return memcmp(a.colour, b.colour, 4) != 0 || strcmp(a.colourName, b.colourName) != 0;
}

void Om_UpdateFont() {
  // Every character passes here: nothing to do while the requested font is the
  // current one (whatever was written, nothing would change).
  if (om.currentFont == om.requestedFont) return;
  const OmFont& cur = om.currentFont;
  const OmFont& req = om.requestedFont;
  if (!om.fontLock && om.writtenFont == cur) {
    M().OmFontChangePending();
  } else {
    // The fonts as they are now: the module's calls below may change the state's.
    OmFont o = om.fontLock ? om.currentFont : om.writtenFont;
    OmFont n = om.fontLock ? om.requestedFont : om.currentFont;
    M().OmFontUpdate(1);
    if (omStatus(OMS_TEXTBLOCK)) {
      M().OmWriteFontDef(&n);
      om.status &= ~OMS_TEXTBLOCK;
    } else if (nameOrSizeDiffer(o, n) || nameOrSizeDiffer(cur, req)) {
      M().OmWriteFontDef(&n);
    }
    if (colourDiffers(o, n) || colourDiffers(cur, req)) M().OmWriteTextColor(&n);
    updateAttrs(o, n);
    if (!omStatus(OMS_NO_TEXT_YET)) om.writtenFont = om.currentFont;
    M().OmFontUpdate(0);
  }
  om.currentFont = om.requestedFont;
}

void Om_ClearFontAttrs() {
  OmFont& f = om.currentFont;
  auto end = [](int v, int code) { M().OmEndFontAttr(v, code); };
  if (f.attribute != 0 && f.attribute != kOmAttrUnset) {
    if (f.attribute == 3) {
      end(1, FONTATTR);
      end(2, FONTATTR);
    } else if (f.attribute >= 1 && f.attribute <= 5 && f.attribute != 3) {
      end(f.attribute, FONTATTR);
    }
    if (f.underline >= 1 && f.underline <= 4) end(f.underline, UNDERSCR);
    if (f.strikeOut != 0 && f.strikeOut != kOmUnset8) end(f.strikeOut, STRIKOUT);
    if (f.revisionBar != 0 && f.revisionBar != kOmUnset8) end(f.revisionBar, MARKINS);
    if (f.script >= 1 && f.script <= 7) end(f.script, SUPERSUB);
  }
  auto clear = [](OmFont& x) {
    x.attribute = 0;
    x.underline = x.strikeOut = x.revisionBar = x.script = 0;
  };
  clear(f);
  if (!omStatus(OMS_NO_TEXT_YET)) clear(om.writtenFont);
}

// ---- Colours -----------------------------------------------------------------------------

namespace {
struct NamedColour {
  const char* name;
  uint8_t r, g, b;
};
constexpr NamedColour kDefaultColours[32] = {
    {"black1", 0, 0, 0},          {"blue", 0, 0, 170},          {"green", 0, 170, 0},
    {"cyan", 0, 170, 170},        {"red", 170, 0, 0},           {"magenta", 170, 0, 170},
    {"brown", 170, 85, 0},        {"lt_grey", 170, 170, 170},   {"dk_grey", 85, 85, 85},
    {"lt_blue", 85, 85, 255},     {"lt_green", 85, 255, 85},    {"lt_cyan", 85, 255, 255},
    {"lt_red", 255, 85, 85},      {"lt_magenta", 255, 85, 255}, {"yellow", 255, 255, 85},
    {"white1", 255, 255, 255},    {"black2", 0, 0, 0},          {"grey93", 20, 20, 20},
    {"grey86", 32, 32, 32},       {"grey79", 44, 44, 44},       {"grey72", 56, 56, 56},
    {"grey65", 69, 69, 69},       {"grey58", 81, 81, 81},       {"grey51", 97, 97, 97},
    {"grey44", 113, 113, 113},    {"grey37", 130, 130, 130},    {"grey30", 146, 146, 146},
    {"grey24", 162, 162, 162},    {"grey18", 182, 182, 182},    {"grey12", 203, 203, 203},
    {"grey6", 227, 227, 227},     {"white2", 255, 255, 255},
};
}  // namespace

int Om_InitColorMap(OmColourEntry* table) {
  for (int i = 0; i < 32; i++) {
    table[i].rgb[0] = kDefaultColours[i].r;
    table[i].rgb[1] = kDefaultColours[i].g;
    table[i].rgb[2] = kDefaultColours[i].b;
    omCopy(table[i].name, kDefaultColours[i].name);
  }
  return 32;
}

// The table holds kOmColours entries; once it is full a new colour takes the
// nearest entry instead of running past the table.
int Om_GetColorIndex(int32_t* count, OmColourEntry* table, const uint8_t* rgb) {
  int n = std::clamp(int(*count), 0, kOmColours);
  for (int i = 0; i < n; i++)
    if (memcmp(table[i].rgb, rgb, 3) == 0) return i;
  if (n < kOmColours) {
    memcpy(table[n].rgb, rgb, 3);
    snprintf(table[n].name, sizeof table[n].name, "color%d", n);
    *count = n + 1;
    return n;
  }
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < n; i++) {
    long d = 0;
    for (int k = 0; k < 3; k++) d += long(table[i].rgb[k] - rgb[k]) * (table[i].rgb[k] - rgb[k]);
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return best;
}

void Om_ColorRecord(uint32_t value) {
  int r, g, b;
  IdentifyRgbColor(value, &r, &g, &b);
  uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
  uint32_t roles = value & 0x1F000000u;
  int i = Om_GetColorIndex(&om.colourCount, om.colourTable, rgb);
  if (roles & VIFCOLOR_TEXT) {
    memcpy(om.requestedFont.colour, rgb, 3);
    om.requestedFont.colour[3] = 0;
    omCopy(om.requestedFont.colourName, om.colourTable[i].name);
  }
  M().OmWriteColor(roles, &om.colourTable[i]);
}

// ---- Cross-references and hyperlinks ----------------------------------------------------

static std::unique_ptr<OmXref> xrefBuf;
static std::unique_ptr<OmHyper> hyperBuf;

static std::vector<OmAnumDef> anumList;

void Om_TextReset() {
  anumList.clear();
  xrefBuf.reset();
  hyperBuf.reset();
  om.xref = nullptr;
  om.hyper = nullptr;
}

// The common part of a link record: the first record opens the buffer with its
// text, content records announce the content, a zero record writes and frees the
// buffer. Returns the buffer when the caller is to store the record's value.
template <class Buf>
static Buf* linkRecord(std::unique_ptr<Buf>& buf, Buf*& view, const char* text, int value,
                       bool content, uint32_t modeBit, void (OmCallbacks::*create)(Buf*, int)) {
  if (!buf) {
    buf.reset(new (std::nothrow) Buf());
    view = buf.get();
    if (buf) omCopy(buf->text1, text);
    om.modeFlags &= ~(OMM_XREF | OMM_HYPER);
    return nullptr;
  }
  if (content) {
    if (value == 1) om.modeFlags |= modeBit;
    (M().*create)(buf.get(), value);
    if (value != 1) om.modeFlags &= ~modeBit;
    return nullptr;
  }
  if (value == 0) {
    (M().*create)(buf.get(), 0);
    buf.reset();
    view = nullptr;
    return nullptr;
  }
  return buf.get();
}

void Om_ProcXref(const char* text, int value, bool content) {
  OmXref* x = linkRecord(xrefBuf, om.xref, text, value, content, OMM_XREF, &OmCallbacks::OmCreateXRef);
  if (!x) return;
  if (value == 4) x->flag = 1;
  else if (value >= 6 && value <= 24) x->values[0] = uint8_t(value);
  else if (value >= 25 && value <= 29) x->values[1] = uint8_t(value);
  else if (value >= 30 && value <= 34) x->values[2] = uint8_t(value);
  else if (value >= 35) omCopy(x->text2, text);
  else x->kind = uint8_t(value);
}

void Om_ProcHyper(const char* text, int value, bool content) {
  OmHyper* h = linkRecord(hyperBuf, om.hyper, text, value, content, OMM_HYPER, &OmCallbacks::OmCreateHyper);
  if (!h) return;
  if (value <= 9) h->kind = uint8_t(value);
  else if (value <= 29) h->value = uint8_t(value);
  else omCopy(h->text2, text);
}

// ---- Autonumbers ---------------------------------------------------------------------------

static void anumAdd(const OmAnumDef& d) {
  try {
    anumList.push_back(d);
  } catch (const std::bad_alloc&) {
  }
}

static void anumInit(OmAnumDef* d) {
  if (!d->name[0]) return;
  for (const OmAnumDef& e : anumList)
    if (e.name[0] && strcmp(e.name, d->name) == 0) {
      *d = e;
      return;
    }
}

static void anumGroup(int code, bool open) {
  if (open) {
    Om_SetCodeBlock(code, 0);
    Om_InitializeText();
    om.status |= OMS_TEXT;
    M().OmProcANum(code);
  } else {
    M().OmProcANum(code);
    Om_ClearCodeBlock(code, 0);
  }
}

void Om_AnumRecord(int code) {
  OmAnumDef& d = om.anumDef;
  OmAnumLevel& lv = d.levels[d.level < kOmAnumLevels ? d.level : 0];
  bool zero = VifIsZeroRecord();
  switch (code) {
    case ANUMDEF:
      if (!zero) {
        Om_SetCodeBlock(ANUMDEF, 0);
        memset(&d, 0, sizeof d);
        omCopy(d.name, SControl);
        for (OmAnumLevel& l : d.levels) {
          l.start = 1;
          l.display = 2;
        }
      } else {
        if (d.level <= 10) {
          if (memcmp(d.levels[0].prefix, d.levels[0].levelPrefix, sizeof d.levels[0].prefix) == 0)
            memset(d.levels[0].prefix, 0, sizeof d.levels[0].prefix);
          for (int i = d.level + 1; i < kOmAnumLevels; i++) {
            d.levels[i].symbol = lv.symbol;
            memcpy(d.levels[i].prefix, lv.prefix, sizeof lv.prefix);
            memcpy(d.levels[i].suffix, lv.suffix, sizeof lv.suffix);
            d.levels[i].display = lv.display;
          }
          anumAdd(d);
        }
        M().OmProcANum(ANUMDEF);
        Om_ClearCodeBlock(ANUMDEF, 0);
      }
      break;
    case ANUMBER:
      if (!zero) {
        omCopy(d.name, SControl);
        anumInit(&d);
      }
      anumGroup(ANUMBER, !zero);
      break;
    case ANUMVAL: case ANUMREF:
      anumGroup(code, !zero);
      break;
    case ANUMLEV:
      // The records hold 12 levels; a level outside 1 to 12 leaves the current one.
      if (BControl >= 1 && BControl <= kOmAnumLevels) d.level = uint8_t(BControl - 1);
      break;
    case ANUMSYM: lv.symbol = BControl; break;
    case ANUMSET:
      if (Om_IsInCodeBlock(ANUMDEF, 0)) lv.start = BControl;
      else lv.next = BControl;
      break;
    case ANUMPRE: omCopy(lv.prefix, SControl); break;
    case ANUMSUF: omCopy(lv.suffix, SControl); break;
    case ANUMDIS: lv.display = BControl; break;
    case ANUMLPRE: omCopy(lv.levelPrefix, SControl); break;
    case ANUMLSUF: omCopy(lv.levelSuffix, SControl); break;
    case ANUMLDIS: lv.levelDisplay = int16_t(IControl); break;
    default: break;
  }
}
