// fromdca and fromdw: revisable-form text in EBCDIC, as one stream of
// structured fields (DCA) or as DisplayWrite's 512-byte blocks located through
// a table of text units. Both share one core: the structured fields (page,
// line and tab parameters, text fields for the body, headers and footers),
// the control sequences inside text, the paragraph and text loops and the
// EBCDIC character tables shared with the DCA writer (dcachars.h). They differ in the
// framing, in some parameter offsets, in overstrike, footnote and font
// handling, and in the characters of code page 437 that a merge name lacks.
#include "fromdca.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dcachars.h"
#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;
using dcachars::kEbcdic500;

namespace {

constexpr int kMaxTextUnits = 512;  // DisplayWrite's text-unit table
constexpr int kMaxUnitBlocks = 32;  // a text unit fits the 16 KB input window
constexpr size_t kMaxMergeName = 20;
constexpr int kMasterTabColumns = 49;  // the master format keeps columns 0 to 48
constexpr int kNoAlign = 255;

struct DcaState {
  bool Dca = false;
  const char* cut = nullptr;  // where a file cut short ends, as the run's note names it
  bool FieldCut = false;      // a structured field ran past the file's end
  int GFID = 0, GCID = 0;
  int TempAlign = kNoAlign;
  bool WordUnderScore = false;
  bool EosBold = false, EosStrike = false, EosUnder = false;
  bool InColumn = false;
  bool Ended = false;  // an end-of-document field was read
  int PrimeWidth = 12240, PrimeDepth = 15840, PrimeTM = 1440, PrimeBM = 14400, PrimeLM = 0, PrimeRM = 65;
  int PrimePitch = 100, PrimeGFID = 0, PrimeLS = 240, PrimeLPI = 6, PrimeAlign = 0;
  VdOldTab PrimeTabs[kMasterTabColumns] = {};
  int TabComma = -1, TabColon = -1;
};

DcaState R;

// The text being interpreted: a copy of one text field's bytes.
std::vector<uint8_t> T;

// Bytes of a field or control, read through the bounded reader: missing bytes
// -1. A number (big-endian) the field or control leaves out is a parameter
// given its default, 0; one of which only the first byte is there, that byte
// times 256.
struct Span {
  const uint8_t* p;
  long n;
  KvByteReader bytes() const { return KvByteReader(p, size_t(std::max(n, 0L))); }
  int at(long i) const { return bytes().fits(size_t(i), 1) ? p[i] : -1; }
  int u16(long i) const {
    KvByteReader in = bytes();
    if (!in.fits(size_t(i), 2)) return std::max(at(i), 0) << 8;
    in.seek(size_t(i));
    return in.be16();
  }
};

int tb(long i) { return i >= 0 && i < long(T.size()) ? T[size_t(i)] : -1; }

// ---- Characters ----

struct Lacking {
  uint8_t code;
  const char* dwName;  // DisplayWrite names the character
  uint8_t dcaByte;     // DCA gives a plain byte instead
};

// The characters of code page 500 that code page 437 lacks.
constexpr Lacking kLacking[] = {
    {0x46, "atilde", 'a'},       {0x59, "Sgerman", 'S'},      {0x62, "Acircumflex", 'A'}, {0x64, "Agrave", 'A'},
    {0x65, "Aacute", 'A'},       {0x66, "Atilde", 'A'},       {0x70, "Oslash", 'O'},      {0x72, "Ecircumflex", 'E'},
    {0x73, "Edieresis", 'E'},    {0x74, "Egrave", 'E'},       {0x75, "Iacute", 'I'},      {0x76, "Icircumflex", 'I'},
    {0x77, "Idieresis", 'I'},    {0x78, "Igrave", 'I'},       {0x80, "OSlash", 'O'},      {0x8C, "dstroke", 'd'},
    {0x8D, "yacute", 'y'},       {0x8E, "thorn", 'p'},        {0x9F, "currency", '$'},    {0xAA, "exclamopen", 173},
    {0xAB, "questionopen", 168}, {0xAC, "Dstroke", 'D'},      {0xAD, "Yacute", 'Y'},      {0xAE, "Thorn", 'P'},
    {0xAF, "register", 'R'},     {0xB9, "frac34", ' '},       {0xBA, "logicalnot", 170},  {0xBB, "logicalor", ' '},
    {0xBC, "overbar", ' '},      {0xBD, "dieresis", ' '},     {0xBE, "acute", '\''},      {0xCF, "otilde", 'o'},
    {0xDA, "idotless", 'i'},     {0xEB, "Ocircumflex", 'O'},  {0xED, "Ograve", 'O'},      {0xEE, "Oacute", 'O'},
    {0xEF, "Otilde", 'O'},       {0xFA, "sup3", 252},         {0xFB, "Ucircumflex", 'U'}, {0xFD, "Ugrave", 'U'},
    {0xFE, "Uacute", 'U'},       {0xFF, "8ones", ' '}};

// Latin-1 from A0 as code page 437 (0: not in it).
constexpr uint8_t kLatin437[96] = {
    0xFF, 0xAD, 0x9B, 0x9C, 0,    0x9D, 0,    0,    0,    0,    0xA6, 0xAE, 0xAA, 0,    0,    0,
    0xF8, 0xF1, 0xFD, 0,    0,    0xE6, 0,    0xFA, 0,    0,    0xA7, 0xAF, 0xAC, 0xAB, 0,    0xA8,
    0,    0,    0,    0,    0x8E, 0x8F, 0x92, 0x80, 0,    0x90, 0,    0,    0,    0,    0,    0,
    0,    0xA5, 0,    0,    0,    0,    0x99, 0,    0,    0,    0,    0,    0x9A, 0,    0,    0xE1,
    0x85, 0xA0, 0x83, 0,    0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0,    0xA4, 0x95, 0xA2, 0x93, 0,    0x94, 0xF6, 0,    0x97, 0xA3, 0x96, 0x81, 0,    0,    0x98};

// Bytes of the symbols code page in code page 437.
constexpr uint8_t kSymbol437[][2] = {{0x5B, 250}, {0x64, 177}, {0x8A, 218}, {0x8B, 195}, {0x8C, 192},
                                     {0x8D, 179}, {0x91, '_'}, {0x9A, 194}, {0x9B, 197}, {0x9C, 193},
                                     {0xAA, 191}, {0xAC, 217}, {0xAD, 196}, {0xB1, 180}, {0xBD, 156},
                                     {0xCF, 176}, {0xDA, 219}, {0xEA, 239}, {0xFA, 178}};

// One byte for one EBCDIC byte (merge names and the overstrike character):
// its byte in code page 437. A character that page lacks is a plain byte in
// DCA; DisplayWrite writes it as a named character at once and gives 0.
int Ebcdic(int b) {
  if (b == 0x16 || b == 0x1A || b == 0x36) return 8;
  if (b < 0x40) return ' ';
  switch (b) {
    case 0x41: return 31;
    case 0xCA: return 29;
    case 0x6A: return '|';
    case 0x9D: return 254;
    case 0xB3: return 158;
    case 0xB4: return 159;
    case 0xB5: return 21;
    case 0xB6: return 20;
    case 0xBF: return '_';
    default: break;
  }
  if (R.GCID)
    for (const auto& s : kSymbol437)
      if (s[0] == b) return s[1];
  for (const Lacking& l : kLacking) {
    if (l.code != b) continue;
    if (R.Dca) return l.dcaByte;
    PutSpecialC(l.dwName);
    return 0;
  }
  int lat = kEbcdic500[b];
  if (lat < 0x80) return lat;
  return lat >= 0xA0 && kLatin437[lat - 0xA0] ? kLatin437[lat - 0xA0] : ' ';
}

// The bytes that are printable ASCII as they stand (step one of putChar; the
// blank 40 included but where a blank ends a run), 0 for the others.
struct PlainTable {
  uint8_t ascii[256] = {};
  constexpr explicit PlainTable(bool blankEnds) {
    for (int b = 0x40; b < 256; b++) {
      int lat = b == 0x6A ? '|' : kEbcdic500[b];
      if (lat >= 0x20 && lat <= 0x7E && b != 0x5B && b != 0xBB) ascii[b] = uint8_t(lat);
    }
    ascii[0x40] = blankEnds ? 0 : ' ';
  }
};
constexpr PlainTable kPlain(false);
constexpr PlainTable kPlainWords(true);  // under word underscoring

void writeName(const char* name) {
  if (name[1] == 0) WriteNormalChar(uint8_t(name[0]));
  else PutSpecialC(name);
}

// A text byte from 40 on: printable ASCII where code page 500 gives it (not
// 5B or BB; 6A is "|"), else the character's name from the general list or
// the list of the character set in force; unnamed bytes become blanks.
void putChar(int b) {
  int lat = kEbcdic500[b];
  if (b == 0x6A) lat = '|';
  if (lat >= 0x20 && lat <= 0x7E && b != 0x5B && b != 0xBB) {
    if (R.GCID && ((lat >= 'a' && lat <= 'z') || (lat >= 'A' && lat <= 'Z')))
      if (const char* name = dcachars::NameOf(dcachars::kEbcdicCP259, b)) return writeName(name);
    return WriteNormalChar(lat);
  }
  const char* name = dcachars::NameOf(dcachars::kEbcdicChars, b);
  if (!name) name = R.GCID ? dcachars::NameOf(dcachars::kEbcdicCP259, b) : dcachars::NameOf(dcachars::kEbcdicCP256, b);
  if (name) writeName(name);
  else WriteNormalChar(' ');
}

// ---- Fonts, line, page and tab parameters ----

void PutGFID(int id) {
  static constexpr int kItalic[] = {6, 18, 23, 91, 92, 97, 155, 162};
  PutItalic(std::find(std::begin(kItalic), std::end(kItalic), id) != std::end(kItalic) ? 1 : 0);
  if (R.Dca) {
    if ((id >= 1 && id <= 25)) S.Pitch = 100;
    else if ((id >= 80 && id <= 97) || (id >= 155 && id <= 163) || id == 165) S.Pitch = 120;
    else if (id >= 221 && id <= 225) S.Pitch = 150;
  } else {
    S.Pitch = id >= 66 && id <= 153    ? 120
              : id >= 211 && id <= 239 ? 150
              : id >= 240 && id <= 249 ? 50
              : id >= 250 && id <= 259 ? 171
              : id >= 260 && id <= 279 ? 85
                                       : 100;
  }
  vdrl::PutIControl(FONTSIZE, S.Pitch);
  R.GFID = id;
}

// Line parameters from `p` in a field or control.
void ProcessLP(const Span& s, long p) {
  PutGFID(s.u16(p));
  // A zero character spacing or line density keeps the previous value.
  if (int spacing = s.u16(p + 2); spacing > 0) {
    int pitch = 1440 / spacing * 10;
    if (pitch != S.Pitch) {
      S.Pitch = pitch;
      vdrl::PutIControl(FONTSIZE, S.Pitch);
    }
  }
  int lm = s.u16(p + 9), rm = s.u16(p + 11);
  vdrl::PutIControl(LMARGIN, lm);
  S.LtMargin = std::min(lm / 144, 254);
  vdrl::PutIControl(RMARGIN, rm);
  S.RtMargin = S.LastColumn = std::clamp(rm / 144, 1, 255);
  if (int density = s.u16(p + 13); density > 0 && 1440 / density > 0) {
    S.LPI = 1440 / density;
    S.LineSpacing = 1440 / S.LPI * std::max(s.at(p + 15), 0) / 2;
    vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  }
  int j = s.at(p + (R.Dca ? 21 : 20));
  if (j >= 1 && j <= 4) {
    S.Alignment = j - 1;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
  }
}

// Tab parameters: 3-byte entries {type, reserved, column} from `from`.
void ProcessTP(const Span& s, long from) {
  if (from + 3 > s.n) {
    vdrl::PutBControl(TABCLR, 0);
    for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, 0, TABLEFT, 0};
    return;
  }
  InitializeTabs();
  for (long e = from; e + 3 <= s.n; e += 3) {
    int type = s.at(e), col = s.at(e + 2);
    static constexpr int kKinds[] = {TABLEFT, TABDECIM, ',', TABCENTR, TABRIGHT, ':'};
    if (type < 0 || type > 5) continue;
    if (type == 4) col--;
    if (col >= 1 && col < kOldColTabs) S.TabArray[col] = {0, 1, kKinds[type], 0};
  }
  SetTabs();
}

void ProcessPIP(const Span& s) {
  int off = R.Dca ? 4 : 0;
  S.PageWidth = s.u16(5 + off);
  vdrl::PutIControl(PAGEWIDE, S.PageWidth);
  S.PageLength = s.u16(7 + off);
  vdrl::PutIControl(PAGEHIGH, S.PageLength);
  S.TopMargin = std::max(s.u16(9 + off) - 1440 / std::max(S.LPI, 1), 0);
  vdrl::PutIControl(TMARGIN, S.TopMargin);
  S.BotMargin = s.u16(13 + off);
  vdrl::PutIControl(BMARGIN, S.BotMargin);
}

// ---- Line ends, tabs and alignment ----

void wordUnderscoreOff() {
  if (!R.WordUnderScore) return;
  R.WordUnderScore = false;
  PutUnderScore(0);
}

void restoreLineAlign() {
  if (R.TempAlign == kNoAlign) return;
  vdrl::PutBControl(ALIGNTYP, S.Alignment);
  R.TempAlign = kNoAlign;
}

// A hard line end; every 15 directly after it is a further one.
void DwHardCr(long& i, long end) {
  wordUnderscoreOff();
  PutHardCr();
  KillIndents();
  restoreLineAlign();
  while (i < end && tb(i) == 0x15) {
    PutHardCr();
    i++;
  }
}

void DwSoftCr(int before) {
  PutSoftCr(before == 0x40 || before == 0x41 || before == 0x60 || before == 0xCA ? 0 : 1);
  restoreLineAlign();
}

// The text after a tab or an alignment control, from `from`: its width, the
// places of its first period, comma and colon, and where it ends. Text wider
// than the rest of the line, or running off the field, gives no field.
void FindTabEnd(long from) {
  S.TabDataWid = 0;
  S.TabDecimal = R.TabComma = R.TabColon = -1;
  S.TabEndPtr = -1;
  int count = 0, limit = S.RtMargin - S.IPos;
  for (long p = from; p < long(T.size());) {
    int b = tb(p);
    if (b == 0x05 || b == 0x06 || b == 0x0C || b == 0x0D || b == 0x15 || b == 0x39) {
      S.TabDataWid = count;
      S.TabEndPtr = p;
      return;
    }
    if (b == 0x2B) {
      int cls = tb(p + 1), type = tb(p + 3);
      if (cls == 0xD4 && (type == 0x0B || type == 0x0F)) {
        S.TabDataWid = count;
        S.TabEndPtr = p;
        return;
      }
      p += std::max(tb(p + 2) + 2, 2);
      continue;
    }
    p++;
    if (b == 0x09 || b == 0x23 || b == 0x38 || b == 0xCA) continue;
    if (b == 0x4B && S.TabDecimal < 0) S.TabDecimal = count;
    if (b == 0x6B && R.TabComma < 0) R.TabComma = count;
    if (b == 0x7A && R.TabColon < 0) R.TabColon = count;
    if (++count > limit) break;
  }
  S.TabDataWid = 0;
  S.TabEndPtr = -1;
}

// The tab record of a stop kind at `col` with the text's offset before it.
void putTabRecord(int kind, int col) {
  int w = S.TabDataWid, offset = 0;
  auto at = [w](int pos) { return pos >= 0 ? pos : w - 1; };
  switch (kind) {
    case TABRIGHT: offset = w - 1; break;
    case TABCENTR: offset = w / 2; break;
    case TABDECIM: offset = at(S.TabDecimal); break;
    case ',': offset = at(R.TabComma); break;
    case ':': offset = at(R.TabColon); break;
    default: S.TabEndPtr = -1; break;
  }
  vdrl::PutBControl(TABWIDTH, offset);
  if (kind == ',' || kind == ':') {
    uint8_t arg[2] = {uint8_t(col), uint8_t(kind)};
    vdrl::PutControl(TABSPECL, 2, arg);
    S.TabType = TABSPECL;
  } else {
    vdrl::PutBControl(kind, col);
    S.TabType = kind;
  }
  S.IPos = std::max(col - offset, 1);
}

// A tab byte; `i` is just after it.
void PutTab(long i) {
  FindTabEnd(i);
  int stop = FindNextTab();
  if (!stop) {
    WriteNormalChar(' ');
    return;
  }
  S.IPos = stop;
  if (S.TabDataWid <= 0) return;
  putTabRecord(S.TabArray[stop].kind, stop);
}

// Blanks and tab records just written are taken back from the output still
// held in the buffer.
void SubtractSpaceTab() {
  for (;;) {
    long w = OWrite;
    if (w >= 5 && OutBuf[w - 5] == 0 && OutBuf[w - 4] == TABSPECL && OutBuf[w - 3] == 2) {
      OWrite -= 5;
    } else if (w >= 4 && OutBuf[w - 4] == 0 && OutBuf[w - 2] == 1 &&
               ((OutBuf[w - 3] >= TABLEFT && OutBuf[w - 3] <= TABDECIM) || OutBuf[w - 3] == TABWIDTH ||
                OutBuf[w - 3] == TABFILL)) {
      OWrite -= 4;
    } else if (w >= 1 && OutBuf[w - 1] == ' ') {
      OWrite--;
      S.IPos = std::max(S.IPos - 1, 1);
      continue;
    } else {
      return;
    }
    S.TabType = 0;
    S.TabEndPtr = -1;
    S.IPos = std::max(FindPreviousTab(), 1);
  }
}

// D4 0B: the following text aligned at a column.
void AlignTextField(const Span& c, long after) {
  int count = c.at(2), kind = c.at(4), col = c.u16(5);
  int acol = col;
  if (count == 3 || (count == 5 && col == 0)) {
    acol = S.IPos;
    // A line run past the last column has no stop beside it.
    if (acol > 1 && acol - 1 < kOldColTabs && S.TabArray[acol - 1].set == 1) acol--;
    else if (acol + 1 < kOldColTabs && S.TabArray[acol + 1].set == 1) acol++;
  }
  acol = std::clamp(acol, 1, kOldColTabs - 1);
  SubtractSpaceTab();
  FindTabEnd(after);
  if (S.TabDataWid <= 0) return;
  static constexpr int kKinds[] = {TABLEFT, TABDECIM, ',', TABCENTR, TABRIGHT, ':'};
  putTabRecord(kind >= 0 && kind <= 5 ? kKinds[kind] : TABLEFT, acol);
}

// D4 0F: the current line centred or set right.
void AlignTextLine(const Span& c) {
  int kind = c.at(4);
  R.TempAlign = kind == 1 ? 2 : kind == 2 ? 1 : 0;
  if (R.TempAlign) SubtractSpaceTab();
  vdrl::PutBControl(ALIGNTYP, S.CrFlag || R.TempAlign == 2 ? R.TempAlign : 7);
}

// ---- Master format ----

void keepMaster() {
  R.PrimeWidth = S.PageWidth, R.PrimeDepth = S.PageLength, R.PrimeTM = S.TopMargin, R.PrimeBM = S.BotMargin;
  R.PrimeLM = S.LtMargin, R.PrimeRM = S.RtMargin, R.PrimePitch = S.Pitch, R.PrimeGFID = R.GFID;
  R.PrimeLS = S.LineSpacing, R.PrimeLPI = S.LPI, R.PrimeAlign = S.Alignment;
  std::copy(S.TabArray, S.TabArray + kMasterTabColumns, R.PrimeTabs);
}

void ReturnMasterLine(long& i, long end) {
  if (!S.CrFlag) DwHardCr(i, end);
  vdrl::PutIControl(LMARGIN, R.PrimeLM * 144);
  vdrl::PutIControl(RMARGIN, R.PrimeRM * 144);
  S.LtMargin = R.PrimeLM;
  S.RtMargin = S.LastColumn = R.PrimeRM;
  S.LineSpacing = R.PrimeLS;
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  S.LPI = R.PrimeLPI;
  S.Alignment = R.PrimeAlign;
  vdrl::PutBControl(ALIGNTYP, S.Alignment);
  std::copy(R.PrimeTabs, R.PrimeTabs + kMasterTabColumns, S.TabArray);
  for (int c = kMasterTabColumns; c < kOldColTabs; c++) S.TabArray[c] = {0, 0, TABLEFT, 0};
  SetTabs();
}

void ReturnMasterFont() {
  S.Pitch = R.PrimePitch;
  PutGFID(R.PrimeGFID);
}

// ---- Controls ----

void GetMergeInsert(const Span& c) {
  for (long k = 4; k + 1 < c.n;) {
    int len = c.at(k), type = c.at(k + 1);
    if (len < 2) return;
    if (type == 0x07) {
      std::string name;
      for (long q = k + 2; q < std::min(k + len, c.n) && name.size() < kMaxMergeName; q++) {
        int b = Ebcdic(c.at(q));
        if (!b) break;  // a character that only a name gives ends the field name
        name += char(b);
      }
      if (!name.empty()) vdrl::PutSControl(DATABASE, name.c_str());
      return;
    }
    k += len;
  }
}

void GetFootnote() {
  if (!R.Dca) return;
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, 0);
  vdrl::PutBControl(FTNCONT, 0);
  S.FntNumber++;
}

void strikeWith(int b) {
  // A character that gives no byte strikes with the usual dash.
  int c = Ebcdic(b);
  S.StrikeChar = c > 0 && c != ' ' ? c : '-';
  PutStrike(1);
}

void overstrikeBegin(const Span& c) {
  if (!R.Dca) return strikeWith(c.at(6));
  if (c.at(9) == 0x40) {
    PutBold(1);
    R.EosBold = true;
  } else if (c.at(8) == 0x6D || c.at(8) == 0xBF) {
    PutUnderScore(1);
    R.EosUnder = true;
  } else {
    strikeWith(c.at(8));
    R.EosStrike = true;
  }
}

void overstrikeEnd() {
  if (!R.Dca) return PutStrike(0);
  if (R.EosStrike) PutStrike(0);
  else if (R.EosUnder) PutUnderScore(0);
  else if (R.EosBold) PutBold(0);
  R.EosBold = R.EosStrike = R.EosUnder = false;
}

// One control sequence at i (2B, class, count, type, parameters); i moves past it.
void ProcessMultiByte(long& i, long end) {
  long len = std::min(std::max(long(tb(i + 2)) + 2, 3L), end - i);
  Span c{T.data() + i, len};
  long after = i + len;
  int cls = c.at(1), type = c.at(3);
  switch (cls << 8 | type) {
    case 0xD101:
      R.GCID = c.at(4) == 0x01 && c.at(5) == 0x54 && c.at(6) == 0x01 && c.at(7) == 0x03 ? 1 : 0;
      break;
    case 0xD105: PutGFID(c.u16(4)); break;
    case 0xD18A: PutBold(1); break;
    case 0xD18E: PutBold(0); break;
    case 0xD201: ProcessTP(c, 5); break;
    case 0xD402:
      if (!S.CrFlag) {
        i = after;
        return DwHardCr(i, end);
      }
      break;
    case 0xD404: i = after; return ReturnMasterLine(i, end);
    case 0xD405: ProcessLP(c, R.Dca ? 6 : 4); break;
    case 0xD40A: PutUnderScore(1); break;
    case 0xD40E: PutUnderScore(0); break;
    case 0xD40B: AlignTextField(c, after); break;
    case 0xD40F: AlignTextLine(c); break;
    case 0xD413: ReturnMasterFont(); break;
    case 0xD447: case 0xD463: vdrl::PutBControl(MERGTYPE, 0); break;
    case 0xD472: overstrikeBegin(c); break;
    case 0xD476: overstrikeEnd(); break;
    case 0xD862: R.InColumn = true; break;
    case 0xD866: R.InColumn = false; break;
    case 0xD982: GetMergeInsert(c); break;
    case 0xD985: GetFootnote(); break;
    default: break;
  }
  i = after;
}

// ---- Text ----

bool wordBreak(int b) {
  switch (b) {
    case 0x00: case 0x05: case 0x06: case 0x0C: case 0x0D: case 0x15: case 0x25: case 0x39: case 0x3A:
    case 0x40: case 0x41: case 0xE1: return true;
    default: return false;
  }
}

// Each word-underscore byte moves from behind its word to the word's start,
// so that underlining begins with the word's first letter.
void ProcessWUS(long from, long end) {
  if (!memchr(T.data() + from, 0x23, size_t(end - from))) return;
  long start = from;
  for (long i = from; i < end;) {
    int b = T[size_t(i)];
    if (b == 0x2B) {
      i += std::max(tb(i + 2) + 2, 2);
      continue;
    }
    if (wordBreak(b)) {
      start = i + 1;
    } else if (b == 0x23 && start < i) {
      memmove(T.data() + start + 1, T.data() + start, size_t(i - start));
      T[size_t(start)] = 0x23;
      start++;
    }
    i++;
  }
}

void ProcessText(long& i, long end) {
  while (i < end && !ErrType) {
    int b = T[size_t(i)];
    switch (b) {
      case 0x06: case 0x0C: case 0x33: case 0x3A: return;
      case 0x05: PutTab(++i); break;
      case 0x09: i++; PutScript(S.SubScript ? 0 : 1); break;
      case 0x38: i++; PutScript(S.SuperScript ? 0 : 2); break;
      case 0x0D:
        i++;
        PutOut(10);
        S.IPos = S.Lindent ? S.Lindent : 1;
        break;
      case 0x15: case 0x25: {
        int next = tb(i + 1);
        if (next == 0x05 || next == 0x39 || next == 0x40 || next == 0x41 || next == 0xE1 || R.InColumn || next == b) {
          T[size_t(i)] = 0x06;
          return;
        }
        DwSoftCr(tb(i - 1));
        i++;
        break;
      }
      case 0x16: case 0x1A: case 0x36:
        i++;
        PutOut(8);
        S.IPos = std::max(S.IPos - 1, 1);
        break;
      case 0x23:
        i++;
        if (!R.WordUnderScore) PutUnderScore(1);
        R.WordUnderScore = true;
        break;
      case 0x2B:
        ProcessMultiByte(i, end);
        if (S.CrFlag) return;
        break;
      case 0x39: i++; IndentToTab(); IndentOrNot(); break;
      case 0x40: i++; wordUnderscoreOff(); WriteNormalChar(' '); break;
      case 0x41: case 0xE1: i++; wordUnderscoreOff(); WriteNormalChar(31); break;
      case 0xCA: i++; WriteNormalChar(29); break;
      default: {
        // A run of plain characters outside the symbols set and tab fields
        // goes out at once.
        if (!R.GCID && !S.TabType && kPlain.ascii[b]) {
          const uint8_t* t = T.data();
          // The run is translated straight into the output buffer; the room
          // it did not use is given back. Under word underscoring a blank
          // ends the run.
          const uint8_t* tab = R.WordUnderScore ? kPlainWords.ascii : kPlain.ascii;
          long cap = std::min(end - i, 4096L), j = i;
          uint8_t* room = VdOutRoom(size_t(cap));
          if (!room && !VdOutRedirect && OWrite >= 0 && OLimit <= kVdBufSize && OLimit - OWrite > 64) {
            // Near the buffer's limit the run takes the room there is; the
            // rest follows once the buffer has been written out.
            cap = std::min(cap, OLimit - OWrite - 1);
            room = VdOutRoom(size_t(cap));
          }
          if (room) {
            for (uint8_t a; j < i + cap && (a = tab[t[j]]) != 0; j++) *room++ = a;
            OWrite -= cap - (j - i);
          } else {
            while (j < end && tab[t[j]]) PutOut(tab[t[j++]]);
          }
          long n = j - i;
          S.IPos += int(n);
          S.TextChars += n;
          i = j;
          continue;
        }
        i++;
        if (b >= 0x40) putChar(b);
        break;
      }
    }
    CheckTabEnd(i);
  }
}

void ProcessPara(long i, long end) {
  while (i < end && !ErrType) {
    int b = T[size_t(i)];
    switch (b) {
      case 0x06: case 0x33: i++; DwHardCr(i, end); break;
      case 0x0C:
        i++;
        if (!S.Footnote) PutSoftPage();
        break;
      case 0x16: case 0x1A: case 0x36: {
        long n = 1;
        while (tb(i + n) == b) n++;
        i += n;
        if (S.CrFlag && S.IPos != 1) S.Hindent += int(n);
        else vdrl::PutBControl(LNEGIND, int(std::min(n, 255L)));
        S.IPos -= int(std::min(n, 255L));
        if (S.IPos < 1 || S.IPos > 127) S.IPos = 1;
        break;
      }
      case 0x2B: ProcessMultiByte(i, end); break;
      case 0x39: i++; IndentToTab(); break;
      case 0x3A:
        i++;
        PutHardPage();
        if (tb(i) == 0x0C) i++;
        break;
      default: {
        if (S.CrFlag) InitPara();
        long before = i;
        ProcessText(i, end);
        if (i == before && tb(i) != 0x06 && tb(i) != 0x0C && tb(i) != 0x33 && tb(i) != 0x3A) i++;
        break;
      }
    }
  }
}

std::vector<uint8_t> FieldBuf;

// A text field's bytes from `from` to the end of the field. The DCA field
// buffer is taken over as it is; a DisplayWrite unit's field is copied.
void textField(const Span& f, long from) {
  from = std::min(from, f.n);
  bool taken = f.p == FieldBuf.data() && f.n == long(FieldBuf.size());
  if (taken) T.swap(FieldBuf);
  else T.assign(f.p, f.p + f.n);
  ProcessWUS(from, long(T.size()));
  ProcessPara(from, long(T.size()));
  if (taken) T.swap(FieldBuf);
}

// ---- Structured fields ----

// Interprets the field at f; the bytes to step to the next field.
long ProcessStructure(const Span& f) {
  long len = f.u16(0);
  int cls = f.at(2), type = f.at(3);
  if (cls == 0xE1) {
    if (type == 0x06) R.Ended = true;
    return len;
  }
  if (cls == 0xE2 && (type == 0x04 || (type == 0x03 && !R.Dca))) return 5;
  if (cls == 0xE5 && type == 0x07) {
    ProcessPIP(f);
  } else if (cls == 0xE6 && type == 0x01) {
    ProcessLP(f, R.Dca ? 7 : 5);
  } else if (cls == 0xE6 && type == 0x02) {
    ProcessTP(f, R.Dca ? 7 : 5);
  } else if (cls == 0xE8 && type >= 0x01 && type <= 0x07) {
    if (R.Dca) {
      CancelAlignment();
      KillIndents();
      S.IPos = 1;
    }
    if (type == 0x07) {
      textField(f, 5);
    } else {
      static constexpr int kKinds[] = {0, 1, 5, 3, 2, 6, 4};
      StartHeadFoot(kKinds[type]);
      textField(f, 5);
      if (!S.CrFlag) PutHardCr();
      EndHeadFoot();
    }
  }
  // Other fields are stepped over by their length: one the reader does not
  // know (margin placements among them) must not cut the document short.
  return len;
}

// ---- DCA: one stream of fields ----

// The field at a file offset into FieldBuf; false (error 4) when its length is
// below its introducer or runs past the end of the file.
bool readField(long pos, bool report = true) {
  const std::vector<uint8_t> word = DosBytesAt(pos, 2);
  const long len = word.size() == 2 ? KvByteReader(word.data(), word.size()).be16() : 0;
  // A field the file's end cuts (its length or its bytes) is a file cut short.
  if (word.size() < 2 || (len >= 5 && pos + len > OldInSize())) R.FieldCut = true;
  if (len < 5 || pos + len > OldInSize()) {
    if (report) ReportError(VD_ERR_READ);
    return false;
  }
  // Group introducers are read alone: their fields follow.
  int cls = DosByteAt(pos + 2), type = DosByteAt(pos + 3);
  long n = cls == 0xE2 && (type == 0x03 || type == 0x04) ? 5 : len;
  FieldBuf.resize(size_t(n));
  if (!DosReadBytes(pos, n, FieldBuf.data())) return false;
  FieldBuf[0] = uint8_t(len >> 8), FieldBuf[1] = uint8_t(len);
  return true;
}

Span fieldSpan() { return {FieldBuf.data(), long(FieldBuf.size())}; }

// The part of a field the file's end cuts that the file holds, interpreted as
// a field of that length: a text field keeps the text before the cut.
void readCutField(long pos) {
  const long n = OldInSize() - pos;
  if (n < 5 || DosByteAt(pos + 2) != 0xE8) return;  // only a text field has anything to keep
  FieldBuf.resize(size_t(n));
  if (!DosReadBytes(pos, n, FieldBuf.data())) return;
  FieldBuf[0] = uint8_t(n >> 8), FieldBuf[1] = uint8_t(n);
  ProcessStructure(fieldSpan());
}

// The master format from `pos`: fields up to the first of class E5 or type 07,
// then the page, line and tab parameters. The position after them.
long PrimaryMasterFormat(long pos) {
  for (int guard = 0; guard < 4096 && !ErrType; guard++) {
    if (!readField(pos, false)) return -1;
    Span f = fieldSpan();
    if (f.at(2) == 0xE5 || f.at(3) == 0x07) break;
    pos += ProcessStructure(f);
  }
  for (int k = 0; k < 3 && !ErrType; k++) {
    if (!readField(pos, false)) return -1;
    pos += ProcessStructure(fieldSpan());
  }
  keepMaster();
  return pos;
}

// A number of the file's bytes (big-endian), which lies inside it.
int u16At(long p) {
  const std::vector<uint8_t> b = DosBytesAt(p, 2);
  return KvByteReader(b.data(), b.size()).be16();
}

long findBytes(long from, long to, const uint8_t* what, int n) {
  for (long p = std::max(from, 0L); p + n <= to; p++) {
    int k = 0;
    while (k < n && DosByteAt(p + k) == what[k]) k++;
    if (k == n) return p;
  }
  return -1;
}

constexpr uint8_t kMasterMark[3] = {0xE2, 0x01, 0x00};

void resetForText() {
  R.GCID = 0;
  R.WordUnderScore = false;
  R.EosBold = R.EosStrike = R.EosUnder = false;
  R.TempAlign = kNoAlign;
}

// Where the master format begins and where the document body starts (the
// field of class E1 and type 04 whose length's low byte is 0B).
long DcaMark = -1, DcaBody = -1;

// The DCA signature lies in the first input buffer (4096 bytes); the fields
// after it, stepped over by their lengths, must reach the document body's
// start. Nothing is interpreted yet.
bool InitRftDca() try {
  DcaMark = findBytes(0, std::min(OldInSize(), 4096L), kMasterMark, 3);
  if (DcaMark < 0) return false;
  for (long pos = DcaMark + 3; pos + 5 <= OldInSize();) {
    long len = u16At(pos);
    int cls = DosByteAt(pos + 2), type = DosByteAt(pos + 3);
    if (len < 5 || pos + len > OldInSize()) return false;
    if ((len & 0xFF) == 0x0B && cls == 0xE1 && type == 0x04) {
      DcaBody = pos;
      return true;
    }
    if (cls == 0xE1 && type == 0x06) return false;
    pos += cls == 0xE2 && type == 0x04 ? 5 : len;
  }
  return false;
} catch (const KvByteError&) {
  return false;
}

// ---- DisplayWrite: text units in 512-byte blocks ----

struct Unit {
  int first, blocks;
};

// The signature 80 00 00 09, and E2 01 00 after the header block (the master
// format): a file without it is no DisplayWrite document.
long DwMark = -1;
bool InitDisplayWrite() {
  if (DosByteAt(0) != 0x80 || DosByteAt(1) != 0x00 || DosByteAt(2) != 0x00 || DosByteAt(3) != 0x09) return false;
  DwMark = findBytes(513, OldInSize(), kMasterMark, 3);
  return DwMark >= 0;
}


// The text-unit table of the header block and its continuation blocks.
bool readUnitTable(std::vector<Unit>& units) {
  auto add = [&units](long p, int count) {
    for (int k = 0; k < count && int(units.size()) < kMaxTextUnits; k++, p += 7) {
      if (p + 7 > OldInSize()) return false;
      units.push_back({u16At(p), (u16At(p + 2) + 511) / 512});
    }
    return true;
  };
  if (!add(110, std::max(DosByteAt(85) - 3, 0))) return false;
  long next = DosByteAt(83) == 0xFF ? -1 : u16At(83);
  for (int chain = 0; next >= 0 && int(units.size()) < kMaxTextUnits; chain++) {
    long block = next * 512;
    if (chain >= kMaxTextUnits || block + 512 > OldInSize()) return false;
    long off = block + (DosByteAt(block + 1) == 0x80 ? 7 : 6);
    next = DosByteAt(off) == 0xFF ? -1 : u16At(off);
    if (!add(block + 12, u16At(off + 2))) return false;
  }
  return true;
}

std::vector<uint8_t> UnitBuf;

// A text unit's blocks without their 2-byte block headers, trailing zeros
// dropped.
bool ProcessPage(const Unit& u) {
  CancelAlignment();
  KillIndents();
  S.IPos = 1;
  if (u.blocks > kMaxUnitBlocks) return false;
  UnitBuf.assign(size_t(u.blocks) * 510, 0);
  for (int b = 0; b < u.blocks; b++) {
    long at = (long(u.first) + b) * 512;
    if (at + 512 > OldInSize()) {
      // A file cut short: the unit's text up to the cut, the blocks past it gone.
      R.cut = "inside its text";
      const long n = std::min(OldInSize() - at - 2, 510L);
      if (n > 0 && !DosReadBytes(at + 2, n, UnitBuf.data() + size_t(b) * 510)) return false;
      break;
    }
    if (!DosReadBytes(at + 2, 510, UnitBuf.data() + size_t(b) * 510)) return false;
  }
  while (!UnitBuf.empty() && UnitBuf.back() == 0) UnitBuf.pop_back();
  return true;
}

void walkUnit() {
  long stop = long(UnitBuf.size());
  for (long pos = 0; pos + 5 <= stop && !ErrType && !R.Ended;) {
    Span f{UnitBuf.data() + pos, stop - pos};
    long len = f.u16(0);
    if (R.cut && len >= 5 && pos + len > stop) return;  // the field the cut fell in
    if (len < 5 || pos + len > stop) {
      ReportError(VD_ERR_READ);
      return;
    }
    f.n = len;
    if (f.at(2) == 0xE1 && f.at(3) == 0x01) {
      if ((len & 0xFF) == 5) {
        pos += len;
        if (pos + 2 <= stop) pos += std::max(Span{UnitBuf.data() + pos, stop - pos}.u16(0), 5);
        continue;
      }
      if (f.at(5) == 0xF9) return;
    }
    // A group introducer is a field of its own here.
    Span g{UnitBuf.data() + pos, f.at(2) == 0xE2 && (f.at(3) == 0x03 || f.at(3) == 0x04) ? 5 : len};
    pos += ProcessStructure(g);
  }
}

void finish() {
  if (S.Header || S.Footer) EndHeadFoot();
  if (!S.CrFlag) PutHardCr();
  if (S.TabType) EndTab();
}

void begin(bool dca) {
  R = DcaState{};
  R.Dca = dca;
  T.clear();
}

}  // namespace

int DcaReadInput() {
  begin(true);
  if (!DosStart(1, InitRftDca)) return ErrType;
  return DosBounded([] {
    long pos = PrimaryMasterFormat(DcaMark + 3);
    while (pos >= 0 && pos < DcaBody && !ErrType && readField(pos, false)) pos += ProcessStructure(fieldSpan());
    // A file cut short keeps the text before the cut: one cut in its formats
    // has none.
    if (R.FieldCut && !ErrType) return DosReportCut("inside its formats");
    if (pos < 0 && !ErrType) ReportError(VD_ERR_READ);
    resetForText();
    R.Ended = false;
    pos = DcaBody + u16At(DcaBody);
    while (!ErrType && !R.Ended && pos + 5 <= OldInSize()) {
      if (!readField(pos, false)) {
        if (!R.FieldCut) ReportError(VD_ERR_READ);
        else readCutField(pos);  // its text up to the cut
        break;
      }
      pos += ProcessStructure(fieldSpan());
    }
    finish();
    // The text ends with its end field (E1 06): a file without it is cut.
    if (!R.Ended && !ErrType) DosReportCut(R.FieldCut ? "inside a field of its text" : "before the field that ends its text");
  });
}

int DwReadInput() {
  begin(false);
  if (!DosStart(2, InitDisplayWrite)) return ErrType;
  return DosBounded([] {
    std::vector<Unit> units;
    if (!readUnitTable(units)) {
      ReportError(VD_ERR_READ);
      return;
    }
    R.TempAlign = kNoAlign;
    if (PrimaryMasterFormat(DwMark + 3) < 0 && !ErrType) ReportError(VD_ERR_READ);
    resetForText();
    R.Ended = false;
    for (const Unit& u : units) {
      if (ErrType || R.Ended || R.cut) break;
      if (!ProcessPage(u)) {
        ReportError(VD_ERR_READ);
        break;
      }
      walkUnit();
    }
    finish();
    if (R.cut && !ErrType) DosReportCut(R.cut);
  });
}
