// Text in graphics: call-outs (a label at a point) and text blocks (with margins,
// indents, tabs and alignment carried as in-band codes in the text buffer) become
// text records with their font, colour and alignment; fonts map onto four faces.
#include <cctype>
#include <cstring>
#include <string>

#include "vifrec.h"
#include "wmf.h"

namespace {
// The last... fields describe the font object written most recently and are compared with the
// current values in Omf5CreateFontIndirect. Margins and indents take effect while
// Omf5WriteMicroDoc works through a block.
struct FontState {
  uint32_t textColor;
  int32_t lastEscapement;
  int textAlign;
  int blockAlign;
  int32_t topMargin, leftMargin, rightMargin;
  int32_t leftIndent, rightIndent, paraIndent, hangIndent;
  int32_t height, width, lastHeight;
  int32_t weight, lastWeight;
  int italic, lastItalic, underline, lastUnderline, strike, lastStrike;
  uint8_t pitch;
  char face[32], lastFace[32];
};
FontState font;

// Holds characters mixed with in-band codes. A code is a 0 byte, the code number and its value, so
// 0 must not be stored as a character. The spare bytes leave room for the padding zero that
// Omf5WriteCallout puts behind the text.
uint8_t CalloutBuf[kOmfTextMax + 3];
int CallPos = 0;

// The index is the face number of kFontNames, and Omf5SetFontName derives the family bits from it,
// so the order matters.
const char* const wmfFonts[4] = {"Tms Rmn", "Helv", "Courier", "Corsiva"};

struct FontName {
  const char* name;
  int face;
};
// Compared exactly, case included, and the first match wins; names not listed fall back to their
// first letters in Omf5SetFontName.
const FontName kFontNames[] = {
    {"Times", 0}, {"timsps", 0}, {"Thames", 0}, {"thms", 0}, {"timesroman", 0}, {"Times Roman", 0},
    {"Times-Roman", 0}, {"Classic", 0}, {"clas", 0}, {"dutch", 0}, {"Bookman", 0}, {"bookps", 0},
    {"souvenir", 0}, {"Bs Charter", 0}, {"bschtfw", 0}, {"NewCenturySchbk", 0}, {"NewCenturySchlbk", 0},
    {"New Century Schoolbook", 0}, {"newcentury", 0}, {"newcsps", 0}, {"newbaskerville", 0},
    {"Helvetica", 1}, {"Swiss", 1}, {"swis", 1}, {"helvps", 1}, {"helvetica", 1}, {"Modern", 1}, {"modn", 1},
    {"Helvetica Light", 1}, {"helvltps", 1}, {"Helvetica Black", 1}, {"helvblps", 1}, {"HelveticaNarrow", 1},
    {"Helvetica Narrow", 1}, {"Helvetica-Narrow", 1}, {"helvnps", 1}, {"AvantGarde", 1},
    {"Avant Garde Gothic", 1}, {"avgaps", 1}, {"optima", 1}, {"ZapfDingbats", 1}, {"Zapf Dingbats", 1},
    {"zapfdingbats", 1}, {"Symbol", 1}, {"symbol", 1}, {"symb", 1}, {"Symbols", 1}, {"Symbol_A", 1},
    {"symba", 1}, {"Symbol_B", 1}, {"symbb", 1}, {"Greek", 1}, {"grk", 1}, {"Math A", 1}, {"mtha", 1},
    {"Math B", 1}, {"mthb", 1}, {"Math Ext.", 1}, {"mthex", 1},
    {"Courier", 2}, {"cour", 2}, {"courps", 2}, {"Typewriter", 2}, {"typw", 2}, {"courier", 2},
    {"LucidaSans", 2}, {"lucisps", 2}, {"Palatino", 2}, {"palaps", 2}, {"Garamond", 2}, {"garamond", 2},
    {"garaps", 2}, {"Korinna", 2}, {"korinps", 2}, {"goudy", 2},
    {"ZapfChanceryMed", 3}, {"ZapfChancery", 3}, {"Zapf Chancery", 3}, {"zapfchancery", 3}, {"zpfcmps", 3},
};

struct SpecChar {
  const char* name;
  uint8_t byte;
};
// Searched before the accent rule of Omf5SpecToAscii, so a bare "acute" gives an apostrophe and
// not its first letter.
const SpecChar specChars[] = {
    {"acute", 0x27}, {"apostrophe", 0x27}, {"ampersand", 0x26}, {"angleleft", 0x3C}, {"angleright", 0x3E},
    {"asteriskmath", 0x2A}, {"backslash", 0x5C}, {"bar", 0x7C}, {"braceleft", 0x7B}, {"braceright", 0x7D},
    {"bracketleft", 0x5B}, {"bracketright", 0x5D}, {"circumflex", 0x5E}, {"colon", 0x3A}, {"comma", 0x2C},
    {"dollar", 0x24}, {"equal", 0x3D}, {"exclam", 0x21}, {"fraction", 0x2F}, {"grave", 0x60},
    {"greater", 0x3E}, {"less", 0x3C}, {"logicaland", 0x26}, {"logicalor", 0x7C}, {"minus", 0x2D},
    {"dash", 0x2D}, {"minute", 0x27}, {"multiply", 0x78}, {"number", 0x23}, {"numbersign", 0x23},
    {"parenleft", 0x28}, {"parenright", 0x29}, {"percent", 0x25}, {"period", 0x2E}, {"dot", 0x2E},
    {"plus", 0x2B}, {"question", 0x3F}, {"quotesingle", 0x27}, {"quotesinglleft", 0x60},
    {"quotesinglright", 0x27}, {"second", 0x22}, {"semicolon", 0x3B}, {"similar", 0x7E}, {"slash", 0x2F},
    {"space", 0x14}, {"tilde", 0x7E}, {"underscore", 0x5F},
};

// Does not test for room; the caller must have checked CallPos for the whole code.
void storeCode(std::initializer_list<int> bytes) {
  for (int b : bytes) CalloutBuf[CallPos++] = uint8_t(b);
}

// A two-byte in-band code while there is room for it.
void storeValueCode(int code, int32_t v) {
  // Written whole or not at all, low byte first. -2 is stored as FE FF, and the reader extends the
  // sign from the high byte.
  if (currentImage && currentImage->microText && CallPos + 4 <= kOmfTextMax - 1)
    storeCode({0, code, int(v & 0xFF), int(v >> 8 & 0xFF)});
}

// Bit 1 makes text start at the current position, so a move record must come before the text. The
// background is made transparent here, and the writers set it back to opaque when they finish.
void writeTextAlign(int extra) {
  Omf1Record(4, 0x012E);
  Omf1WriteUShort(uint32_t(extra | font.textAlign | 1));
  Omf6SetBackroundMode(1);
}

void endText() {
  currentImage->calloutCapture = false;
  currentImage->textObject = false;
}

// Estimated average width, 58% of the height: 200 gives 116. The fallback keeps it positive, as
// lineCapacity divides by it.
void newWidth() {
  font.width = font.height * 58 / 100;
  if (font.width <= 0) font.width = 100;
}

// One line of block text: the characters of text[from, from + n).
void Omf5WriteExtTextOut(int32_t x, int32_t y, const std::string& text) {
  endText();
  // Longer lines are cut to 3999 characters.
  size_t n = std::min(text.size(), size_t(3999));
  if (n == 0) return;
  writeTextAlign(0);
  Omf5CreateFontIndirect(0);
  Omf6WriteMoveTo(x, y);
  // Seven words come before the text, which is padded to whole words: 5 characters give 7 + 3 = 10
  // and 4 give 7 + 2 = 9.
  Omf1Record(uint32_t((n & 1) ? (n + 15) / 2 : (n + 14) / 2), 0x0A32);
  Omf1WriteUShort(uint32_t(y));
  Omf1WriteUShort(uint32_t(x));
  Omf1WriteUShort(uint32_t(n));
  Omf1WriteUShort(0);
  Omf1WriteBlock(n, text.data());
  if (n & 1) Omf1WriteCh(0);
}

// Alignment 2 starts from the right edge, 6 from the middle between the indents, and anything else
// from the left. There the first line uses the paragraph indent, or the left indent if that is 0,
// and the following lines use the hanging indent. With a left margin of 200 and a paragraph indent
// of 400 the first line starts at 600.
int32_t Omf5SetStartPt(int a, bool first) {
  int32_t x;
  if (a == 2) {
    x = font.rightMargin - font.rightIndent;
  } else if (a == 6) {
    // The paragraph indent replaces the left indent here too, instead of adding to it.
    int32_t l = font.paraIndent ? font.leftMargin + font.paraIndent
                : font.leftIndent ? font.leftMargin + font.leftIndent : font.leftMargin;
    int32_t r = font.rightMargin - font.rightIndent;
    x = l + (r - l) / 2;
  } else {
    x = font.leftMargin + (first ? (font.paraIndent ? font.paraIndent : font.leftIndent) : font.hangIndent);
  }
  font.textAlign = a;
  return x;
}

// Estimates how many characters fit on a line, using the average width plus a few to spare, since
// no real character widths are known.
uint32_t lineCapacity() {
  uint32_t cw = uint32_t(font.width > 0 ? font.width : 100);
  int32_t right = font.rightMargin ? font.rightMargin : TextWide;
  int32_t d = (right - font.rightIndent - font.leftMargin) -
              (font.hangIndent ? font.hangIndent : font.leftIndent ? font.leftIndent : 0);
  if (!font.rightMargin && !font.hangIndent && !font.leftIndent) {
    int32_t d2 = TextWide - font.rightIndent - font.leftMargin;
    if (d2 != 0 && uint32_t(d2) < uint32_t(TextWide)) return uint32_t(d2) / cw + 9;
  }
  // As unsigned, a negative width becomes huge and falls back to TextWide just like 0 or one that
  // is too large. With TextWide 5000, 4800 left and a width of 116, the result is 41 + 4 = 45.
  uint32_t w = (d == 0 || uint32_t(d) >= uint32_t(TextWide)) ? uint32_t(TextWide) : uint32_t(d);
  return w / cw + 4;
}

// Lines are set slightly closer than the font height: 200 gives 190.
int32_t lineStep() { return font.height * 95 / 100; }

// Writes text as one or more lines; returns y after the last line. done: the
// characters of this line already written before a tab.
int32_t Omf5WriteMultiLineText(std::string text, int a, int32_t x, int32_t y, bool first, size_t done) {
  uint32_t cap = lineCapacity();
  if (done + text.size() <= cap) {
    Omf5SetStartPt(a, first);
    font.textAlign = a;
    Omf5WriteExtTextOut(x, y, text);
    return y + lineStep();
  }
  bool firstPiece = true;
  while (!text.empty()) {
    // Text already written before a tab shortens just the first line. At least 2 is needed because
    // a forced break takes room - 1 characters, and taking none would never end the loop.
    size_t room = cap > done ? cap - (firstPiece ? done : 0) : 1;
    if (room < 2) room = 2;
    std::string line;
    if (text.size() < room + 1) {
      line.swap(text);
    } else {
      // Breaks at the last blank within the room and drops that blank: "one two three" with room
      // for 9 gives "one two" and leaves "three". A blank at the very start does not count, as the
      // line would be empty.
      size_t blank = text.rfind(' ', room - 1);
      if (blank != std::string::npos && blank > 0) {
        line = text.substr(0, blank);
        text.erase(0, blank + 1);
      } else {
        line = text.substr(0, room - 1);
        text.erase(0, room - 1);
      }
    }
    // The given x holds for the first piece, which may follow a tab; continuation lines start at
    // the hanging indent.
    int32_t lx = firstPiece ? x : Omf5SetStartPt(a, false);
    font.textAlign = a;
    Omf5WriteExtTextOut(lx, y, line);
    y += lineStep();
    firstPiece = false;
  }
  return y;
}
}  // namespace

void Omf5ResetProgram() {
  memset(&font, 0, sizeof font);
  // Values unlike the defaults set below, so that the first font request does not look like a
  // repeat.
  font.lastItalic = font.lastUnderline = font.lastStrike = 1;
  snprintf(font.lastFace, sizeof font.lastFace, "Courier");
  CallPos = 0;
  Omf5InitGrText();
}

void Omf5InitGrText() {
  font.textColor = 0;
  font.textAlign = 0;
  font.leftMargin = font.rightMargin = 0;
  font.height = 200;
  font.width = 130;
  // The weight in use is 400 or 700, so a last weight of 0 cannot match either, and the next font
  // request writes a new object.
  font.lastHeight = 0;
  font.weight = 400;
  font.lastWeight = 0;
  font.italic = font.underline = font.strike = 0;
  font.pitch = 0x20;
  snprintf(font.face, sizeof font.face, "Helv");
  if (currentImage) endText();
}

// Starts collecting characters for a call-out or block; points and sizes still pending from an
// earlier object are dropped.
void Omf5InitCallout() {
  OmfImage& g = *currentImage;
  CallLeft = 0;
  g.sizeCount = g.pointCount = 0;
  g.calloutCapture = g.textObject = true;
}

void Omf5AddChar(int byte) {
  // Characters beyond the limit are dropped silently.
  if (CallPos < kOmfTextMax) CalloutBuf[CallPos++] = uint8_t(byte);
}

// Reduces the text to printable ASCII and 0x0A, the line break that Omf5WriteMicroDoc looks for. A
// 0 becomes a blank, so it cannot be taken for the start of an in-band code.
void Omf5ProcessTextChar(int c) {
  if (c == 1 || c == 2 || c == 3 || c == 0x1F) c = ' ';
  else if (c == 4) c = '"';
  else if (c == 8) return;
  else if (c == 0x0A || c == 0x0D) c = 0x0A;
  else if (c == 0x0B || c == 0x0C || c == 0x1E) c = '-';
  else if (c < 0x20 || c > 0x7E) c = ' ';
  Omf5AddChar(c);
}

int Omf5SpecToAscii(const char* name) {
  for (const SpecChar& s : specChars)
    if (strcmp(s.name, name) == 0) return s.byte;
  static const char* const kMarks[] = {"cedilla", "acute", "breve", "circumflex", "dieresis", "grave", "macron",
                                       "ogonek", "ring", "tilde", "fraktur", "apostrophe", "caron", "dash", "dot"};
  // An accented letter is reduced to its base letter, the first character of its name: "eacute"
  // gives e and "Adieresis" gives A.
  for (const char* m : kMarks)
    if (strstr(name, m)) return uint8_t(name[0]);
  return '?';
}

void Omf5ProcUnicode() {
  for (;;) {
    unsigned u = GetUnicode();
    if (u == 0) break;
    int c;
    // A symbol name takes precedence over the code, of which only the low byte would be used.
    if (SControl && SControl[0]) {
      c = Omf5SpecToAscii(SControl);
    } else {
      c = int(u & 0xFF);
      if (c == 1 || c == 2 || c == 3 || c == 0x20) c = ' ';
      else if (c == 0x0A || c == 0x0D) c = 0x0A;
    }
    // The "space" entry of specChars is 0x14 and becomes a real blank here.
    if (c == 0x14) c = ' ';
    if (currentImage && currentImage->calloutCapture) Omf5AddChar(c);
  }
}

void Omf5SetFontAttr(int value) {
  bool micro = currentImage && currentImage->microText;
  font.weight = 400;
  font.italic = 0;
  // No in-band code carries weight or slant, so a text block stays plain throughout.
  if (micro) return;
  if (value == 1) font.italic = 1;
  else if (value == 2) font.weight = 700;
  else if (value == 3) font.weight = 700, font.italic = 1;
}

void Omf5FontUnderline(int value) { font.underline = value && !(currentImage && currentImage->microText); }
void Omf5FontStrikeout(int value) { font.strike = value && !(currentImage && currentImage->microText); }

// Unit 6 divides before it multiplies, so size 72 gives 10 * 20 + 50 = 250. In the other units
// 1000 gives 200. The test for 0 also prevents a division by zero.
int32_t Omf5FontConvertToTWIPS(uint32_t size) {
  if (size == 0) return 0;
  if (fontUnit == 6) return int32_t(10 * (1440u / size) + 50);
  return int32_t(size / 5);
}

void Omf5SetFontSize(uint32_t value) {
  font.height = Omf5FontConvertToTWIPS(value);
  newWidth();
  if (currentImage && currentImage->microText) {
    // A height of 200 is stored as 00 12 C8 00. The room is tested byte by byte, so a full buffer
    // can cut the code short; Omf5WriteMicroDoc stops at such a code.
    int bytes[4] = {0, 0x12, font.height & 0xFF, font.height >> 8 & 0xFF};
    for (int b : bytes)
      if (CallPos <= kOmfTextMax - 1) CalloutBuf[CallPos++] = uint8_t(b);
  }
}

void Omf5SetFontName(const char* name) {
  int face = -1;
  if (strlen(name) < 2) {
    face = 1;
  } else {
    for (const FontName& f : kFontNames)
      if (strcmp(f.name, name) == 0) {
        face = f.face;
        break;
      }
    // Unlisted names are judged by their first letters, and whatever is still unknown becomes
    // Helv.
    if (face < 0) face = strncmp(name, "tim", 3) == 0 ? 0 : strncmp(name, "helv", 4) == 0 ? 1
                         : strncmp(name, "cour", 4) == 0 ? 2 : 1;
  }
  snprintf(font.face, sizeof font.face, "%s", wmfFonts[face]);
  // Gives 0x10, 0x20, 0x30 and 0x40, the metafile's family values for roman, swiss, modern and
  // script.
  font.pitch = uint8_t((face + 1) * 16);
  // The mapped face name is stored with a closing 0, so the reader can copy it straight into the
  // font state.
  if (currentImage && currentImage->microText && CallPos + 26 <= kOmfTextMax - 1) {
    storeCode({0, 0x11});
    for (const char* p = font.face; *p; ++p) CalloutBuf[CallPos++] = uint8_t(*p);
    CalloutBuf[CallPos++] = 0;
  }
}

void Omf5SetTab(int code, int32_t value) {
  if (code < TABLEFT || code > TABCENTR) return;
  // Tab positions count from the left edge of the block and are stored as positions in the
  // drawing. A negative TextLeft counts as 0, as it does in Omf5WriteMicroDoc.
  storeValueCode(code, value + std::max(TextLeft, 0));
}

void Omf5SetMargin(int code, int32_t value) {
  // Margins become positions in the drawing, whereas Omf5SetIndent stores plain distances that are
  // added to them later.
  if (code == TMARGIN) storeValueCode(code, value + TextTop);
  else if (code == LMARGIN || code == RMARGIN) storeValueCode(code, value + std::max(TextLeft, 0));
}

void Omf5SetIndent(int code, int32_t value) {
  if (code >= LBLKIND && code <= HANGIND) storeValueCode(code, value);
}

void Omf5ProcessTextAlign(int value) {
  // Turns the stream's values into the metafile's alignment bits: 2 for right, 6 for centred and 0
  // for left.
  int a = value == 1 ? 2 : value == 2 ? 6 : 0;
  font.textAlign = a;
  if (currentImage && currentImage->microText) {
    // This code has a single value byte and so takes 3 bytes, unlike the 4 of the other numeric
    // codes. The alignment is applied when the block is written, so the current one goes back to
    // left.
    if (CallPos + 3 <= kOmfTextMax - 1) storeCode({0, ALIGNTYP, a});
    font.textAlign = 0;
  }
}

void Omf5DefineTextAttrib(int extra) {
  currentImage->calloutCapture = true;
  currentImage->textObject = false;
  writeTextAlign(extra);
}

void Omf5SetTextColor(uint32_t color) {
  Omf1Record(5, 0x0209);
  Omf1WriteULong(color);
  font.textColor = color;
}

// Writes a font object only when something differs from the last one; r is the rotation in whole
// degrees, and -90 is treated as 270.
void Omf5CreateFontIndirect(int32_t r) {
  if (r < 0) r += 360;
  if (font.height == font.lastHeight && font.weight == font.lastWeight && font.italic == font.lastItalic &&
      font.underline == font.lastUnderline && font.strike == font.lastStrike && r == font.lastEscapement &&
      strcmp(font.face, font.lastFace) == 0)
    return;
  // The old object is deleted before the new one is written, and the id slot is then used to
  // select the new one.
  int32_t* id = Omf2FontId();
  Omf2DeleteObject(*id);
  // Three header words, five for height, width, two angles and weight, four for the attribute
  // bytes and sixteen for the face name make 28.
  Omf1Record(28, 0x02FB);
  Omf1WriteUShort(uint32_t(font.height));
  Omf1WriteUShort(0);
  // The record takes the angle in tenths of a degree, so 90 becomes 900.
  Omf1WriteUShort(uint32_t(r * 10));
  Omf1WriteUShort(0);
  Omf1WriteUShort(uint32_t(font.weight));
  uint8_t tail[8] = {uint8_t(font.italic), uint8_t(font.underline), uint8_t(font.strike), 0, 0, 0, 0, font.pitch};
  Omf1WriteBlock(8, tail);
  // Cleared first so that the fixed 32-byte field ends in zeros whatever the length of the name.
  char face[32] = {};
  memcpy(face, font.face, strnlen(font.face, 31));
  Omf1WriteBlock(32, face);
  font.lastHeight = font.height, font.lastWeight = font.weight, font.lastItalic = font.italic;
  font.lastUnderline = font.underline, font.lastStrike = font.strike, font.lastEscapement = r;
  memcpy(font.lastFace, font.face, sizeof font.lastFace);
  Omf2SelectObject(id);
}

// Writes the collected characters as one text record at TextLeft and TextTop, turned by the
// rotation of the image. The buffer and points are emptied even when there was nothing to write,
// so the next text starts fresh.
void Omf5WriteCallout() {
  OmfImage& g = *currentImage;
  endText();
  if (CallPos > 0) {
    writeTextAlign(24);
    Omf5SetTextColor(g.textColor);
    Omf5CreateFontIndirect(g.rotation);
    Omf6WriteMoveTo(TextLeft, TextTop);
    uint32_t len, bytes;
    if (CallPos <= 3998) {
      len = uint32_t(CallPos);
      // An odd length is padded with the zero stored behind the text, which the count leaves out:
      // 7 characters take 8 bytes and a record of 10 words.
      bytes = len + (len & 1);
      CalloutBuf[CallPos] = 0;
    } else {
      len = 3997;
      bytes = 3998;
    }
    Omf1Record((bytes + 12) / 2, 0x0521);
    Omf1WriteUShort(len);
    Omf1WriteBlock(bytes, CalloutBuf);
    Omf1WriteUShort(uint32_t(TextTop));
    Omf1WriteUShort(uint32_t(TextLeft));
    Omf6SetBackroundMode(2);
  }
  CallLeft = 0;
  CallPos = 0;
  g.rotation = 0;
  g.sizeCount = g.pointCount = 0;
}

// Works through CalloutBuf once: codes change the font state, while characters gather in a piece
// that is written at a tab, at a line end or at the end of the buffer. The position moves down
// from TextTop line by line.
void Omf5WriteMicroDoc(int) {
  OmfImage& g = *currentImage;
  font.textAlign = 0;
  font.blockAlign = 0;
  if (CallPos > kOmfTextMax) CallPos = kOmfTextMax;
  if (CallPos > 0) {
    // Line breaks at the end of the text would add nothing visible and are left off.
    int end = CallPos;
    while (end > 0 && CalloutBuf[end - 1] == 0x0A) --end;
    if (TextLeft < 0) TextLeft = 0;
    if (!font.rightMargin) font.rightMargin = TextWide + TextLeft;
    if (!font.leftMargin) font.leftMargin = TextLeft;
    font.leftIndent = font.rightIndent = font.paraIndent = font.hangIndent = 0;
    font.topMargin = 0;
    int32_t y = TextTop;
    Omf5SetTextColor(g.textColor);
    bool firstLine = true, anyWritten = false;
    std::string piece;
    int pieceAlign = -1;  // -1: the line's own start point
    int32_t pieceX = 0;
    size_t writtenOnLine = 0;
    // Writes the pending piece at its tab position or, if no tab came before it on this line, at
    // the start point of the block alignment.
    auto flushPiece = [&]() {
      if (piece.empty()) return;
      int a = pieceAlign < 0 ? font.blockAlign : pieceAlign;
      int32_t x = pieceAlign < 0 ? Omf5SetStartPt(a, firstLine) : pieceX;
      int32_t ny = Omf5WriteMultiLineText(piece, a, x, y, firstLine, writtenOnLine);
      writtenOnLine += piece.size();
      // The returned y lies one step below the last line written. A piece that fits leaves y
      // alone, so that text after a tab stays on the same line; one broken into three lines moves
      // it two steps.
      if (ny > y + lineStep()) y = ny - lineStep();  // a broken piece moved on by its extra lines
      anyWritten = true;
      piece.clear();
    };
    auto endLine = [&]() {
      flushPiece();
      y += lineStep();
      pieceAlign = -1;
      writtenOnLine = 0;
      firstLine = true;
    };
    int i = 0;
    while (i < end) {
      uint8_t c = CalloutBuf[i];
      if (c != 0) {
        if (c == 0x0A) {
          // Blank lines move the text down only after something has been written; those at the
          // start are ignored.
          if (!piece.empty() || writtenOnLine) endLine();
          else if (anyWritten) y += lineStep();
          ++i;
          while (i < end && CalloutBuf[i] == 0x0A) {
            if (anyWritten) y += lineStep();
            ++i;
          }
          continue;
        }
        piece.push_back(char(c));
        ++i;
        continue;
      }
      if (i + 1 >= end) break;
      uint8_t code = CalloutBuf[i + 1];
      // The one code of variable length: the name runs up to its closing 0, and without that 0 the
      // rest of the buffer is given up.
      if (code == FONTNAME) {
        int j = i + 2;
        while (j < end && CalloutBuf[j]) ++j;
        if (j >= end) break;
        snprintf(font.face, sizeof font.face, "%s", reinterpret_cast<const char*>(CalloutBuf + i + 2));
        i = j + 1;
        continue;
      }
      int need = code == ALIGNTYP ? 3 : 4;
      if (i + need > end) break;  // a code cut short at the end of the buffer
      // The high byte carries the sign: FE FF gives 254 - 256 = -2.
      int32_t v = need == 4 ? int32_t(CalloutBuf[i + 2] | int(int8_t(CalloutBuf[i + 3])) * 256) : CalloutBuf[i + 2];
      // Apart from the tabs, these codes do not flush the pending piece, so characters gathered
      // before a change are written with the newer setting.
      switch (code) {
        case FONTSIZE: font.height = v; newWidth(); break;
        case LBLKIND: font.leftIndent = v; break;
        case RBLKIND: font.rightIndent = v; break;
        case PARAIND: font.paraIndent = v; break;
        case HANGIND: font.hangIndent = v; break;
        case ALIGNTYP: font.blockAlign = v; break;
        case TMARGIN: font.topMargin = v; break;
        case LMARGIN: font.leftMargin = v; break;
        case RMARGIN: font.rightMargin = v; break;
        case TABLEFT: case TABRIGHT: case TABCENTR:
          // Text before the tab has to go out under its own position and alignment before both are
          // replaced.
          flushPiece();
          pieceAlign = code == TABRIGHT ? 2 : code == TABCENTR ? 6 : 0;
          pieceX = v;
          break;
        default: break;
      }
      i += need;
    }
    flushPiece();
  }
  font.textAlign = 0;
  font.blockAlign = 0;
  Omf6SetBackroundMode(2);
  g.rotation = 0;
  g.sizeCount = g.pointCount = 0;
  CallLeft = 0;
  CallPos = 0;
  // With microText off, the font and margin setters stop adding codes to the buffer.
  g.microText = g.calloutCapture = g.textObject = false;
  // Cleared so that the next block takes its right margin from its own TextWide and TextLeft.
  font.rightMargin = 0;
}
