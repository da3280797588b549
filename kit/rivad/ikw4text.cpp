// Text statements of the Dedir-format reader: plain and named characters, tab
// escapes that pick the stop the text has reached (the reader keeps an estimate
// of the horizontal position for that), line feeds, the character-property
// group, and footnotes: the stream definitions, the reference field and the
// replay of the footnote body listed by the logging pass.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ikw4.h"
#include "ikw4gr.h"
#include "ikw4text.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

char kwSerSufix[kKw4StrSize] = "";
uint8_t tabAlignChar = '.';
int ftnType = 0, prevFtnType = 0;
char ftnName[kKw4StrSize] = "";

namespace {

struct FontRow {
  const char* face;
  const char* vif;
  float factor;
};
constexpr FontRow kFonts[] = {
    {"Times", "Times", 1.0f}, {"Helvetica", "Helvetica", 1.019f},
    {"Helvetica Narrow", "Helvetica Narrow", 0.852f}, {"Palatino", "Palatino", 1.032f},
    {"Bookman", "Bookman", 1.09f}, {"Avant Garde", "Avant Garde", 1.038f},
    {"Zapf Chancery", "Zapf Chancery", 0.893f}, {"Courier", "Courier", 1.125f},
    {"Courier Swa", "Courier", 1.085f}, {"New Century Schoolbook", "New Century Schoolbook", 1.074f},
    {"Century Schoolbook", "New Century Schoolbook", 1.074f}, {"Dutch Swa", "Dutch 801 Swa", 1.0f},
    {"Swiss Swa", "Swiss 721 Swa", 1.022f}, {"Zapf Dingbats", "Zapf Dingbats", 1.0f},
    {"Symbol", "Symbol", 1.0f}, {"Symbol Swa", "Symbol", 1.0f}, {"Shelley", "Shelley", 1.0f},
    {"Cloisterblack", "Cloisterblack", 1.0f}, {"Dutch", "Dutch", 1.0f}, {"Freeform", "Freeform", 0.9f},
    {"Holidaypi", "Holidaypi", 1.0f}, {"Morewingbats", "Wingdings", 1.0f}, {"Snowcap", "Snowcap", 1.0f},
    {"Swiss", "Swiss", 1.0f}, {"Swiss Narrow", "Swiss Narrow", 0.9f},
    {"Zapf Calligraphic", "Zapf Calligraphic", 1.0f}, {"Nonsense", "Nonsense", 1.0f},
};
constexpr int kFontCount = int(sizeof kFonts / sizeof *kFonts);

// Widths of the characters 32 to 126, per point of font size.
constexpr int16_t chWidthMap[95] = {
    333, 442, 556, 707, 707, 1117, 1048, 452, 444, 444, 696, 784, 333, 453, 333, 375,
    731, 731, 731, 731, 731, 731, 731, 731, 731, 731, 374, 392, 757, 784, 757, 631,
    1278, 1028, 922, 922, 1028, 862, 779, 1028, 1028, 454, 555, 1028, 862, 1189, 1028, 1028,
    780, 1028, 922, 780, 862, 1028, 1028, 1260, 1028, 1028, 862, 434, 375, 434, 665, 722,
    452, 639, 722, 639, 722, 639, 450, 722, 722, 333, 361, 722, 333, 1083, 722, 722,
    722, 722, 470, 556, 383, 722, 722, 1027, 722, 722, 622, 655, 289, 655, 752,
};
constexpr int specChWidth = 150;

struct ByteChar {
  uint8_t cls, code, byte;
};
// Class letters: L 0, S 1, D 2, W 3.
constexpr ByteChar kw4VifExtChars[] = {
    {1, 167, 5}, {1, 170, 6}, {0, 173, 11}, {0, 190, 12}, {2, 82, 14}, {2, 215, 18}, {0, 182, 20},
    {0, 167, 21}, {2, 215, 23}, {1, 221, 24}, {1, 223, 25}, {1, 222, 26}, {1, 220, 27}, {0, 160, 31},
};
constexpr ByteChar kw4ExtDosChars[] = {
    {0, 199, 128}, {0, 252, 129}, {0, 233, 130}, {0, 226, 131}, {0, 228, 132}, {0, 224, 133},
    {0, 229, 134}, {0, 231, 135}, {0, 234, 136}, {0, 235, 137}, {0, 232, 138}, {0, 239, 139},
    {0, 238, 140}, {0, 236, 141}, {0, 195, 142}, {0, 197, 143}, {0, 201, 144}, {0, 230, 145},
    {0, 198, 146}, {0, 244, 147}, {0, 246, 148}, {0, 242, 149}, {0, 251, 150}, {0, 249, 151},
    {0, 255, 152}, {0, 214, 153}, {0, 220, 154}, {0, 162, 155}, {0, 163, 156}, {0, 165, 157},
    {1, 166, 159}, {0, 225, 160}, {0, 237, 161}, {0, 243, 162}, {0, 250, 163}, {0, 241, 164},
    {0, 209, 165}, {0, 186, 167}, {0, 191, 168}, {1, 216, 170}, {0, 189, 171}, {0, 188, 172},
    {0, 161, 173}, {0, 171, 174}, {0, 187, 175}, {1, 249, 183}, {1, 251, 188}, {1, 235, 192},
    {1, 233, 201}, {2, 110, 219}, {2, 122, 221}, {1, 97, 224}, {1, 98, 225}, {1, 71, 226},
    {1, 112, 227}, {1, 83, 228}, {1, 115, 229}, {1, 109, 230}, {1, 116, 231}, {1, 70, 232},
    {1, 113, 233}, {1, 87, 234}, {1, 100, 235}, {1, 165, 236}, {1, 198, 237}, {1, 206, 238},
    {1, 199, 239}, {1, 186, 240}, {1, 177, 241}, {1, 179, 242}, {1, 163, 243}, {1, 243, 244},
    {1, 245, 245}, {1, 184, 246}, {1, 176, 248}, {1, 183, 249}, {1, 215, 250}, {1, 214, 251},
    {1, 178, 253},
};

int fntSizeNdx = 0;

// Tab field state.
int curTabType = 0;
int32_t tabStartPos = 0, tabEndPos = 0, tabDecChars = 0;

// Footnote state.
struct {
  uint8_t active, state;
  long resume;
} curFtn;
int32_t ftnNum = 0, prevFtnNum = 0;
int ftnAlpha = 'A' - 1, prevFtnAlpha = 'A' - 1, ftnalpha = 'a' - 1, prevFtnalpha = 'a' - 1;
int prevFtnMethod = 255;

int fontClass() {
  switch (fntSizeNdx) {
    case 13: return 2;
    case 14: case 15: return 1;
    case 21: return 3;
    default: return 0;
  }
}

void special(std::string_view name) {
  char buf[kKw4StrSize];
  size_t n = name.size() < kKw4NameMax ? name.size() : kKw4NameMax;
  memcpy(buf, name.data(), n);
  buf[n] = 0;
  PutSControl(SPECIALC, buf);
}

// Text bytes other than a record's 00 start: a 00 in the text would open a record.
void plainByte(int c) {
  if (c != 0) PutOut(c);
}

int32_t leftEdge() { return curPg.left + curPara.leftIndent; }

void wrapEstimate(int c);

void advance(int w, bool factor) {
  int32_t step = (w * curPara.size + 50) / 100;
  CharPos += factor ? int32_t(kFonts[fntSizeNdx].factor * float(step)) : step;
}

// The advances of the characters 32 to 126 in the current font and size, kept
// for the last few fonts and sizes (every character of the text needs one).
struct Advances {
  int font = -1;
  int32_t size = -1;
  int32_t of[95];
};
Advances advCache[4];
int advNext = 0;
const int32_t* latinAdvance = advCache[0].of;

int32_t latinStep(int c) {
  static Advances* last = &advCache[0];
  if (last->font != fntSizeNdx || last->size != curPara.size) {
    last = nullptr;
    for (Advances& a : advCache)
      if (a.font == fntSizeNdx && a.size == curPara.size) last = &a;
    if (!last) {
      last = &advCache[advNext];
      advNext = (advNext + 1) % 4;
      for (int i = 0; i < 95; ++i) {
        int32_t step = (chWidthMap[i] * curPara.size + 50) / 100;
        last->of[i] = int32_t(kFonts[fntSizeNdx].factor * float(step));
      }
      last->font = fntSizeNdx;
      last->size = curPara.size;
    }
    latinAdvance = last->of;
  }
  return latinAdvance[c - 32];
}

}  // namespace

bool Ikw4FtnReplaying() { return curFtn.resume != 0; }

void Ikw4ResetText() {
  fntSizeNdx = 0;
  curTabType = 0;
  tabStartPos = tabEndPos = tabDecChars = 0;
  tabAlignChar = '.';
  kwSerSufix[0] = 0;
  curFtn = {};
  ftnType = prevFtnType = 0;
  ftnName[0] = 0;
  ftnNum = prevFtnNum = 0;
  ftnAlpha = prevFtnAlpha = 'A' - 1;
  ftnalpha = prevFtnalpha = 'a' - 1;
  prevFtnMethod = 255;
}

namespace {
// The bytes a run of plain text takes: printable ASCII but the quote, the
// backslash and the caret, which start escapes.
struct RunBytes {
  bool take[256] = {};
  constexpr RunBytes() {
    for (int b = 32; b <= 126; ++b) take[b] = b != '"' && b != '\\' && b != '^';
  }
};
constexpr RunBytes kRunBytes{};

// Those bytes without the tab alignment character and the first byte of the
// series trailer, which also end a run; made again when either changes.
const bool* runTakes(int align, int stop) {
  static bool take[256];
  static int madeAlign = -2, madeStop = -2;
  if (align != madeAlign || stop != madeStop) {
    memcpy(take, kRunBytes.take, sizeof take);
    if (align >= 0 && align < 256) take[align] = false;
    if (stop >= 0 && stop < 256) take[stop] = false;
    madeAlign = align;
    madeStop = stop;
  }
  return take;
}
}  // namespace

void Ikw4ProcessText() {
  size_t sufLen = kwIs(KWS_ANUM_VALUE) ? strlen(kwSerSufix) : 0;
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '"' || (c == 26 && Done)) break;
  }
  while (!Ikw4AtEnd()) {
    if (sufLen && Ikw4Peek() == uint8_t(kwSerSufix[0])) {
      long at = Itell();
      size_t i = 0;
      while (i < sufLen && Ikw4Get() == uint8_t(kwSerSufix[i])) ++i;
      Done = 0;
      if (i == sufLen) {
        // The text stops where the series trailer begins.
        Ikw4SkipToClose(1);
        while (IRead > 0 && InBuf[IRead - 1] != '"' && Itell() > at) --IRead;
        break;
      }
      Ikw4Seek(at);
    }
    // Runs of plain characters of a Latin font go straight to the output.
    if (fontClass() == 0 && !Done && IRead >= 0 && IRead < ILimit) {
      int stop = sufLen ? uint8_t(kwSerSufix[0]) : -1;
      latinStep(' ');  // the advances of this font and size
      const int32_t L = leftEdge();
      long from = IRead;
      // The positions held here; wrapEstimate, which changes neither maxPos nor
      // tabAlignChar, gets and gives back the two it reads and sets.
      int32_t position = CharPos, blankAt = prevSpPos;
      const int32_t most = maxPos;
      const bool* take = runTakes(tabAlignChar, stop);
      while (IRead < ILimit) {
        int b = InBuf[IRead];
        if (!take[b]) break;
        ++IRead;
        position += latinAdvance[b - 32];
        if (b == ' ') {
          if (position > most) position = L;
          blankAt = position;
        } else if (position > most) {
          CharPos = position;
          prevSpPos = blankAt;
          wrapEstimate(b);
          position = CharPos;
          blankAt = prevSpPos;
        }
      }
      CharPos = position;
      prevSpPos = blankAt;
      // The run goes out in one block.
      if (IRead != from) {
        kwSet(KWS_PARA_TEXT);
        PutOutBytes(InBuf + from, size_t(IRead - from));
      }
      if (IRead != from) continue;  // the byte that ended the run is looked at anew
    }
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '\n' || c == '\r') {
      // A drawing's string goes on after a line end and one blank, the form its
      // writers fold a long string in: the blank is no text.
      if (kwIs(KWS_IN_GRAPHIC)) {
        if (c == '\r' && Ikw4Peek() == '\n') Ikw4Get();
        if (Ikw4Peek() == ' ') Ikw4Get();
      }
      continue;
    }
    if (c == '"') break;
    kwSet(KWS_PARA_TEXT);
    if (c == '\\') {
      int d = Ikw4Peek();
      if (d == 'n') {
        Ikw4Get();
        Ikw4WriteLineFeed();
      } else if (d == '\r' || d == '\n') {
        Ikw4Get();
        if (Ikw4Peek() == '\r' || Ikw4Peek() == '\n') Ikw4Get();
        Ikw4Get();
      } else if (d == '\\' && (Ikw4Prev(-1) == '\n' || Ikw4Prev(-1) == '\r')) {
        // An escape split by a continuation: the character after the blank.
        Ikw4Get();
        Ikw4Get();
        if (Ikw4Peek() == '\r' || Ikw4Peek() == '\n') Ikw4Get();
        Ikw4Get();
        int e = Ikw4Get();
        if (!(e == 26 && Done)) Ikw4TxtWriteChar(e);
      } else {
        Ikw4Get();
        if (!(d == 26 && Done)) Ikw4TxtWriteChar(d);
      }
      continue;
    }
    if (c == '^') {
      if (Ikw4Peek() == '^') {
        Ikw4Get();
        Ikw4TxtWriteChar('^');
      } else {
        Kw4Esc e;
        Ikw4ReadEscCode(&e);
        Ikw4WriteEscCode(e.code);
      }
      continue;
    }
    if (c == tabAlignChar && c != '>') {
      if (curTabType == TABDECIM && tabEndPos > 0) {
        CharPos = tabEndPos;
        tabEndPos = 0;
      }
      if (curTabType) Ikw4EndCurrentTab();
    }
    Ikw4TxtWriteChar(c);
  }
  kwClear(KWS_TEXT_KNOWN);
  Done = 0;
}

void Ikw4TxtWriteChar(int c) {
  c &= 0xFF;
  switch (fontClass()) {
    case 0:
      if (c >= 32 && c <= 126) {
        PutOut(c);
        CharPos += latinStep(c);
      } else if (c >= 128) {
        special(VdGlyphName(CharHList, kCharHListFirst, c));
        advance(specChWidth, true);
      } else {
        plainByte(c);
        advance(specChWidth, true);
      }
      break;
    case 2:
      if (c >= 32 && c <= 127)
        special(VdGlyphName(CharZapfList, kCharZapfListFirst, c));
      else if (c >= 160)
        special(VdGlyphName(CharZapfHList, kCharZapfHListFirst, c));
      else
        plainByte(c);
      advance(1278, false);
      break;
    case 1:
      if (c >= '0' && c <= '9')
        plainByte(c);
      else if (c >= 32 && c <= 127)
        special(VdGlyphName(CharSymList, kCharSymListFirst, c));
      else if (c >= 160)
        special(VdGlyphName(CharSymHList, kCharSymHListFirst, c));
      else
        plainByte(c);
      advance(1048, false);
      break;
    default:
      if (c >= 33)
        special(VdGlyphName(CharWingdingList, kCharWingdingListFirst, c));
      else
        plainByte(c);
      advance(1278, false);
      break;
  }
  wrapEstimate(c);
}

namespace {

// The line-wrap estimate after a character: past maxPos the line is taken to
// wrap, at the last blank when there is one.
void wrapEstimate(int c) {
  int32_t L = leftEdge();
  if (c == ' ') {
    if (CharPos > maxPos) CharPos = L;
    prevSpPos = CharPos;
    return;
  }
  if (CharPos > maxPos) {
    if (curPara.hyphenate) {
      CharPos = L;
      prevSpPos = 0;
    }
    if (prevSpPos != 0 && CharPos >= prevSpPos) {
      CharPos = L + (CharPos - prevSpPos);
      prevSpPos = 0;
    } else if (prevSpPos == 0 && c == '-') {
      CharPos = L;
    }
  }
}

// For each class and code (-1 none): the first entry of kw4SpecCodes, and the
// byte that kw4VifExtChars, then kw4ExtDosChars, give. Made at first use:
// escapes are looked up for every named character of the text.
struct EscIndex {
  int16_t special[4][256];
  int16_t byte[4][256];
  EscIndex() {
    for (int cls = 0; cls < 4; ++cls)
      for (int code = 0; code < 256; ++code) special[cls][code] = byte[cls][code] = -1;
    for (int i = kKw4SpecCodeCount - 1; i >= 0; --i) special[kw4SpecCodes[i].cls & 3][kw4SpecCodes[i].code] = int16_t(i);
    auto add = [this](const auto& table) {
      for (const ByteChar& b : table)
        if (b.cls < 4 && byte[b.cls][b.code] < 0) byte[b.cls][b.code] = b.byte;
    };
    add(kw4VifExtChars);
    add(kw4ExtDosChars);
  }
};

const EscIndex& escIndex() {
  static const EscIndex index;
  return index;
}

}  // namespace

void Ikw4TxtWriteSpec(int code) {
  int cls = fontClass();
  bool done = false;
  int first = code >= 0 && code <= 255 ? escIndex().special[cls & 3][code] : -1;
  if (first >= 0) {
    special(kw4SpecCodes[first].name);
    done = true;
  }
  if (!done && cls >= 0 && cls < 4 && code >= 0 && code <= 255) {
    if (int byte = escIndex().byte[cls][code]; byte >= 0) {
      Ikw4TxtWriteChar(byte);
      done = true;
    }
  }
  if (!done) {
    const char* last = nullptr;
    for (int i = 0; i < kKw4SpecCodeCount; ++i)
      if (kw4SpecCodes[i].code == code && (!last || strcmp(kw4SpecCodes[i].name, last) > 0))
        last = kw4SpecCodes[i].name;
    if (last)
      special(last);
    else
      plainByte(code);
  }
  CharPos += 1278;
  int32_t L = leftEdge();
  if (CharPos > maxPos && prevSpPos != 0 && prevSpPos <= CharPos)
    CharPos = L + (CharPos - prevSpPos);
  else if (CharPos > curPg.width - curPg.right)
    CharPos = L;
}

void Ikw4WriteEscCode(int code) {
  if (code == 0) return;
  if (code == 9)
    Ikw4WriteNextTab(&curPara);
  else
    Ikw4TxtWriteSpec(code);
}

void Ikw4WriteNextTab(Kw4Para* record) {
  Ikw4EndCurrentTab();
  const Kw4Tab* stop = nullptr;
  for (int i = 0; i < record->tabCount; ++i) {
    const Kw4Tab& t = record->tabs[i];
    if (curPg.left + t.pos > CharPos + 10 && (!stop || t.pos < stop->pos)) stop = &t;
  }
  if (!stop || curPg.left + stop->pos > curPg.width - curPg.right - curPara.rightIndent) {
    Ikw4WriteLineFeed();
    return;
  }
  tabAlignChar = stop->align;
  switch (stop->kind) {
    case TABRIGHT: Ikw4PutNum(TABWIDTH, long{Ikw4TabFldChars()} * enSpaceSize); break;
    case TABCENTR: Ikw4PutNum(TABWIDTH, long{Ikw4TabFldChars()} * (enSpaceSize / 2)); break;
    case TABDECIM:
      Ikw4TabFldChars();
      Ikw4PutNum(TABWIDTH, long{tabDecChars} * enSpaceSize);
      PutBControl(TABCHAR, stop->align);
      break;
    default:
      PutBControl(TABWIDTH, 0);
      CharPos = curPg.left + stop->pos;
      break;
  }
  PutBControl(TABFILL, stop->fill);
  Ikw4PutNum(stop->kind, stop->pos);
  tabStartPos = CharPos;
  tabEndPos = curPg.left + stop->pos;
  curTabType = stop->kind == TABLEFT ? 0 : stop->kind;
}

int Ikw4TabFldChars() {
  long at = Itell();
  int count = 0;
  tabDecChars = -1;
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '"' || (c == 26 && Done)) break;
    if (c == '\\') {
      if (Ikw4Peek() == 'n') break;
      Ikw4Get();
      continue;
    }
    if (c == '^') {
      int d = Ikw4Get();
      if (d == 'a' && Ikw4Peek() == 'j') break;
      if (d >= 'a' && d <= 'p')
        Ikw4Get();
      else {
        Ikw4Get();
        Ikw4Get();
      }
      continue;
    }
    ++count;
    if (c == tabAlignChar && tabDecChars < 0) tabDecChars = count;
  }
  Done = 0;
  Ikw4Seek(at);
  if (tabDecChars < 0) tabDecChars = count;
  return count;
}

void Ikw4EndCurrentTab() {
  if (!curTabType) return;
  bool known = true;
  int32_t pos = 0;
  if (curTabType == TABCENTR)
    pos = (CharPos - tabStartPos) / 2 + tabEndPos;
  else if (curTabType == TABRIGHT)
    pos = tabEndPos;
  else if (tabEndPos > 0)
    pos = tabEndPos;
  else
    known = false;
  if (known) CharPos = prevSpPos = pos;
  PutBControl(curTabType, 0);
  curTabType = 0;
}

void Ikw4WriteLineFeed() {
  Ikw4EndCurrentTab();
  PutOut(10);
  CharPos = leftEdge();
}

int Ikw4FontRow() { return fntSizeNdx; }
void Ikw4SetFontRow(int row) { fntSizeNdx = row; }

void Ikw4WriteTextProps(Kw4Para* record) {
  int row = 0;
  for (int i = 0; i < kFontCount; ++i)
    if (strcmp(kFonts[i].face, record->face) == 0) {
      row = i;
      break;
    }
  PutSControl(FONTNAME, kFonts[row].vif);
  fntSizeNdx = row;
  Ikw4PutNum(FONTSIZE, long(record->size) * 100);
  PutBControl(FONTATTR, record->bold * 2 + record->italic);
  PutBControl(STRIKOUT, record->strike);
  PutBControl(UNDERSCR, record->underline);
  // Text of an embedded graphic takes its colour from the graphic's back fill.
  if (kwIs(KWS_IN_GRAPHIC))
    Ikw4grTxtWriteColor();
  else
    Ikw4PutColor(COLOR, record->color, 0x84000000u);
  PutBControl(SUPERSUB, record->position);
  PutBControl(MARKINS, record->changed ? 1 : 0);
}

namespace {

struct FtnStream {
  const char* name;
  int style;
};
constexpr FtnStream kFtnStreams[] = {
    {"eop_lc_roman", 7}, {"eop_uc_roman", 8}, {"eop_lc_alpha", 9}, {"eop_uc_alpha", 10},
    {"eop_string", 6},   {"eod_arabic", 6},   {"eod_lc_roman", 7}, {"eod_uc_roman", 8},
    {"eod_lc_alpha", 9}, {"eod_uc_alpha", 10}, {"eod_string", 6},  {"eop_arabic", 6},
};

// Whether the statement on the line at the read position begins with one of the
// keywords (compared right after its "<"); the position stays.
bool lineBegins(const char* a, const char* b) {
  long at = Itell();
  Ikw4SkipWhite();
  bool hit = false;
  if (Ikw4Get() == '<') {
    char k[16] = {};
    for (int i = 0; i < 15; ++i) {
      int c = Ikw4Peek();
      if (c == '>' || Ikw4Space(c) || (c == 26 && IRead > ILast)) break;
      k[i] = char(Ikw4Get());
    }
    hit = strncmp(k, a, strlen(a)) == 0 || (b && strncmp(k, b, strlen(b)) == 0);
  }
  Done = 0;
  Ikw4Seek(at);
  return hit;
}

void stream(const char* kind) {
  char name[32];
  strcpy(name, ftnType == 11 ? "eod_" : "eop_");
  strcat(name, kind);
  PutSControl(FTNSTRM, name);
}

}  // namespace

bool Ikw4LineBegins(const char* a, const char* b) { return lineBegins(a, b); }

void Ikw4BackToLastClose() {
  long i = IRead - 1;
  while (i >= 0 && i > IRead - 1024 && InBuf[i] != '>') --i;
  if (i >= 0 && InBuf[i] == '>') IRead = i;
}

void Ikw4DefineFtns() {
  for (const FtnStream& s : kFtnStreams) {
    PutSControl(FTNDEF, s.name);
    PutBControl(FTNPOSIT, 0);
    PutBControl(FTNNUMB, 2);
    PutBControl(FTNNUMB, s.style);
    PutBControl(FTNDEF, 0);
  }
  PutSControl(FTNSTRM, "eop_arabic");
}

void Ikw4LogFTN() {
  char name[kKw4StrSize];
  Ikw4ReadBodyName(name);
  Ikw4SkipWhite();
  const long text = Itell();
  // The body's own number field is passed over; a body without one (the form the
  // suite's library writes) starts right here. The search ends with the body, so
  // that a later body's field is never taken for this one's.
  while (!Ikw4AtEnd() && !lineBegins("start_field", "S_F")) {
    if (lineBegins("end_footnote", "start_footnote") || lineBegins("start_hdrftr", nullptr)) {
      Ikw4Seek(text);
      Ikw4LogBody(ftnLL, KWL_FTN, name);
      return;
    }
    Ikw4SkipLine();
    Ikw4SkipWhite();
  }
  if (Ikw4AtEnd()) return;
  Ikw4FldSkip();
  Ikw4SkipWhite();
  Ikw4LogBody(ftnLL, KWL_FTN, name);
}

int Ikw4FldProcFtn() {
  if (ftnType == 0 || !ftnName[0]) return 0;
  // A reference saved without its command and value (the suite's library makes
  // them again on reading) takes the next number.
  const bool value = Ikw4FldSkipToValue();
  if (!value && Ikw4AtEnd()) return 0;
  int c = '0';
  if (value) {
    Ikw4SkipWhite();
    kwSet(KWS_FLD_VALUE);
    while (!Ikw4AtEnd()) {
      int q = Ikw4Get();
      if (q == '"' || (q == 26 && Done)) break;
    }
    c = Ikw4Peek();
  }
  int method = 2;
  if (isdigit(c)) {
    // The numbers run on from the last one; at the top of the range they stay there.
    int32_t next = prevFtnNum < INT32_MAX ? prevFtnNum + 1 : prevFtnNum;
    int32_t n = value ? Ikw4GetInteger() : next;
    ftnNum = n;
    if (n != next) Ikw4PutNum(FTNSET, n);
    prevFtnNum = n;
    stream("arabic");
  } else if (c >= 'A' && c <= 'Z') {
    if (strchr("IVXC", c)) {
      stream("uc_roman");
    } else {
      ftnAlpha = c;
      if (c != prevFtnAlpha + 1) PutBControl(FTNSET, c - 64);
      prevFtnAlpha = c;
      stream("uc_alpha");
    }
  } else if (c >= 'a' && c <= 'z') {
    if (strchr("ivxc", c)) {
      stream("lc_roman");
    } else {
      ftnalpha = c;
      if (c != prevFtnalpha + 1) PutBControl(FTNSET, c - 96);
      prevFtnalpha = c;
      stream("lc_alpha");
    }
  } else {
    stream("string");
    Ikw4GetName(0, 0, '"');
    PutSControl(FTNSTRNG, NameBuf);
    if (ftnNum < INT32_MAX) ++ftnNum;
    method = 3;
  }
  if (value) {
    Ikw4SkipCommand(1);
    Ikw4SkipWhite();
  }
  Ikw4FldSkipValue();
  if (method != prevFtnMethod) {
    if (method == 3) ftnNum = 1;
    PutBControl(FTNNUMB, method);
    prevFtnMethod = method;
  }
  long resume = Itell();
  Kw4Body* body = nullptr;
  for (auto* e = static_cast<Kw4Body*>(_LListGetFirst(ftnLL)); e; e = static_cast<Kw4Body*>(_LListGetNext(ftnLL)))
    if (strcmp(e->name, ftnName) == 0) {
      body = e;
      break;
    }
  // A reference met inside a replayed body (a body that runs on past its end into
  // the flow) starts no replay of its own: replays would nest without end.
  if (body && !curFtn.active) {
    Ikw4PutNum(FTNREFER, ftnNum);
    Ikw4PutNum(FTNCONT, ftnNum);
    curFtn = {1, 2, resume};
    Ikw4Seek(body->pos);
    Ikw4SaveState();
    kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN);
    kwSet(KWS_SECT_KNOWN | KWS_IN_FTN);
  }
  Ikw4BackToLastClose();
  return 0;
}

void Ikw4EndFootnote() {
  PutBControl(FTNCONT, 0);
  Ikw4RestoreState();
  Ikw4Seek(curFtn.resume);
  curFtn = {};
  kwClear(KWS_TEXT_KNOWN | KWS_IN_FTN);
}

void Ikw4WrapEstimate(int c) { wrapEstimate(c); }
