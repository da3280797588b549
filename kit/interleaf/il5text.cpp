// The Interleaf reader's text strings in diagrams: each becomes a call-out with
// its position, alignment, border, rotation, attributes, font, size and text;
// its characters are written as they are or by the names of the standard and
// symbol character tables.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

namespace {
struct CalloutFont {
  char name[9], prefix[9];
  int attr;
  long size;
  int align;
  bool underline, strikeout;
};
// What a text string leaves for the next, in one block: a drawing read again
// from what its reading made compares it and sets it again whole.
struct TextState {
  CalloutFont callFont;
  int strRotate = 0;
  int TextTexture = 13;
  long txtStrChars = 0;
  int32_t textX = 0, textY = 0;
  const IlCharName* GraphSymbolFontLits = nullptr;
  bool inEquation = false;  // the call-out is an equation's placeholder
} texts;
CalloutFont& callFont = texts.callFont;
int& strRotate = texts.strRotate;
int& TextTexture = texts.TextTexture;
long& txtStrChars = texts.txtStrChars;
int32_t &textX = texts.textX, &textY = texts.textY;
const IlCharName*& GraphSymbolFontLits = texts.GraphSymbolFontLits;
bool& inEquation = texts.inEquation;

bool measuring() { return Il5Is(SkipContent); }

// The short names of the symbol fonts of call-outs, with their families.
struct SymbolName {
  const char* shortName;
  const char* family;
};
const SymbolName kGraphSymFontNames[] = {{"symb", "Symbols"},   {"grk", "ThamesGreek"},  {"mtha", "Math A"},
                                         {"mthb", "Math B"},    {"mthex", "Math Ext."},  {"symba", "Symbol_A"},
                                         {"symbb", "Symbol_B"}};

// The family written for the call-out font's name, which it may rename; sets the
// symbol font's characters.
const char* resolveCallFont() {
  CalloutFont& f = callFont;
  auto has = [&f](const char* text) { return strstr(f.name, text) != nullptr; };
  struct Rule {
    const char* first;
    const char* second;  // also needed, or null
    const char* written;
    bool renames;
  };
  static const Rule kRules[] = {
      {"sym", "symba", "symba", true}, {"sym", "symbb", "symbb", true}, {"sym", nullptr, "symb", true},
      {"grk", nullptr, "grk", true},   {"mth", "mtha", "mtha", true},   {"mth", "mthb", "mthb", true},
      {"mth", nullptr, "mthex", true}, {"cour", nullptr, "Courier", false},
  };
  const char* written = nullptr;
  for (const Rule& r : kRules) {
    if (has(r.first) && (!r.second || has(r.second))) {
      written = r.written;
      if (r.renames) strcpy(f.name, r.written);
      break;
    }
  }
  if (!written) {
    if (has("helv") || has("swiss")) {
      written = has("helvn") ? "HelveticaNarrow" : "Helvetica";
    } else if (has("tims") || has("dutch")) {
      written = "Times";
    } else if (has("cent") || has("newcs") || has("korin") || has("lubag") || has("souv")) {
      written = "New Century Schoolbook";
    } else {
      static const char* const kOthers[][2] = {{"book", "Bookman"},    {"gara", "Garamond"},
                                               {"avga", "Avant Garde"}, {"pala", "Palatino"},
                                               {"zpfcm", "ZapfChancery"}, {"zpfdbat", "ZapfDingbats"}};
      written = "Times";
      for (const auto& o : kOthers) {
        if (has(o[0])) {
          written = o[1];
          break;
        }
      }
    }
  }
  GraphSymbolFontLits = nullptr;
  for (const SymbolName& s : kGraphSymFontNames) {
    if (strcmp(f.name, s.shortName) != 0) continue;
    for (const IlSymbolFamily& fam : kIlSymbolFamily)
      if (strcmp(fam.family, s.family) == 0) GraphSymbolFontLits = fam.chars;
  }
  return written;
}

void PutCallFont() {
  CalloutFont& f = callFont;
  if (!f.name[0]) strcpy(f.name, f.prefix[0] ? f.prefix : "Times");
  // The call-outs of a document name a few fonts: the answer for the last name
  // is kept.
  struct Resolved {
    bool known = false;
    char name[sizeof f.name], renamed[sizeof f.name];
    const char* written;
    const IlCharName* lits;
  };
  static Resolved last;
  if (last.known && strcmp(last.name, f.name) == 0) {
    strcpy(f.name, last.renamed);
    GraphSymbolFontLits = last.lits;
  } else {
    strcpy(last.name, f.name);
    last.written = resolveCallFont();
    strcpy(last.renamed, f.name);
    last.lits = GraphSymbolFontLits;
    last.known = true;
  }
  if (!measuring()) PutSControl(FONTNAME, last.written);
}

void PutCallCh(int c) {
  if (measuring()) {
    ++txtStrChars;
    return;
  }
  if (c == 127) {
    PutOut(VIF_OPENQUOTE);
    return;
  }
  if (!GraphSymbolFontLits && c < 128 && (isprint(c) || isspace(c))) {
    PutOut(c);
    return;
  }
  const char* name = GraphSymbolFontLits ? GetSymbolName(c, GraphSymbolFontLits) : nullptr;
  if (!name) name = c <= 126 ? GetSymbolName(c, kIlStdLowChars) : GetSymbolName(c - 128, kIlStdHighChars);
  if (name) {
    PutSControl(SPECIALC, name);
  } else if (c > 127 || !isprint(c)) {
    char one[2] = {char(c), 0};
    PutSControl(SPECIALC, one);
  } else {
    PutOut(c);
  }
}

void PutCalloutProps() {
  callFont.underline = callFont.strikeout = false;
  for (int c; (c = Il5Peek()) >= 0 && c != ',';) {
    Il5Get();
    if (c == 's') {
      if (!measuring()) PutBControl(STRIKOUT, 1);
      callFont.strikeout = true;
    } else if (c == 'u') {
      if (!measuring()) PutBControl(UNDERSCR, 1);
      callFont.underline = true;
    } else if (c == 't') {
      Il5Get();
    }
  }
}

void PutCalloutFont() {
  CalloutFont& f = callFont;
  f.name[0] = f.prefix[0] = 0;
  long at = Il5Tell();
  int n = 0;
  bool colon = false;
  for (int c; n < 8 && (c = Il5Get()) >= 0 && c != ',';) {
    if (c == ':') {
      colon = true;
      break;
    }
    f.prefix[n++] = char(c);
  }
  if (!colon) {
    if (n == 8) n = 7;
    Il5Seek(at);
  }
  f.prefix[n] = 0;
  n = 0;
  for (int c; n < 8 && (c = Il5Peek()) >= 0 && !isdigit(c) && c != ',';) f.name[n++] = char(Il5Get());
  f.name[n == 8 ? 7 : n] = 0;
  PutCallFont();
  f.size = std::min(Il5GetInteger(), 9999L) * 100;  // points, as hundredths
  if (!measuring()) PutIControl(FONTSIZE, int(f.size));
  f.attr = 0;
  for (int c; (c = Il5Get()) >= 0;) {
    if (c == 'b') {
      f.attr += 2;
    } else if (c == 'i') {
      f.attr += 1;
    } else if (c == ',') {
      Il5Unget();
      // The older editions keep an equation's attributes too.
      if (!measuring()) PutBControl(FONTATTR, inEquation && !il5Edition ? 0 : f.attr);
      return;
    } else {
      Il5Unget();
      SkipArg();
      return;
    }
  }
}

// The text's printable characters and the blanks it drops, taken where the
// buffer holds them as reading them one by one would take them: each goes out as
// itself while no symbol font names the characters.
void putPlainCallChars() {
  if (measuring() || GraphSymbolFontLits || Done || IRead < 0) return;
  const uint8_t* const in = InBuf;
  long i = IRead;
  for (; i < ILimit && ErrType == 0; ++i) {
    const uint8_t b = in[i];
    if (b == ' ' || b == '\r' || b == '\n') continue;
    if (b < 0x21 || b > 0x7E || b == ',' || b == ')' || b == '>' || b == '\\') break;
    PutOut(b);
  }
  if (i == IRead) return;
  IRead = i;
  il5LastEnded = false;
  il5LastChar = in[i - 1];
}

void PutCalloutText() {
  if (measuring()) {
    txtStrChars = 0;
  } else {
    PutBControl(CALLOUT, 2);
  }
  if (inEquation) {
    // An equation is not converted: a placeholder stands for it.
    if (!measuring()) PutOutBytes("???EQ???", 8);
    SkipObj(0);
    return;
  }
  for (int c; ErrType == 0 && (putPlainCallChars(), ErrType == 0) && (c = Il5Get()) >= 0;) {
    if (c == '\r' || c == '\n' || c == ' ') continue;
    if (c == ')' || c == '>') {
      Il5Unget();
      break;
    }
    if (c == ',') break;
    if (c != '\\') {
      PutCallCh(c);
      continue;
    }
    int e = Il5Get();
    if (e < 0) break;
    if (e == 'X' || e == 'x') {
      if (Il5TakeWord("80a0")) {
        if (!measuring()) PutBControl(MERGTYPE, 0);
      } else {
        int code = Iil5ReadHexNum();
        if (measuring()) {
          ++txtStrChars;
        } else {
          HexToVIF(code);
        }
      }
    } else if (e >= '0' && e <= '7') {
      int code = e - '0';
      for (int d; (d = Il5Peek()) >= '0' && d <= '7';) code = code * 8 + (Il5Get() - '0');
      PutCallCh(code & 0xFF);
    } else {
      PutCallCh(e);
    }
  }
  if (measuring()) {
    long w = callFont.size * 50 / 864 * txtStrChars;
    if (strRotate == 90) Iil5grCheckScanPt(textX - 50, int32_t(textY - w));
    if (strRotate == 180) Iil5grCheckScanPt(int32_t(textX - w), textY - 50);
    return;
  }
  if (callFont.attr) PutBControl(FONTATTR, 0);
  if (callFont.underline) PutBControl(UNDERSCR, 0);
  if (callFont.strikeout) PutBControl(STRIKOUT, 0);
}
}  // namespace

void ProcessTextStrArg(int arg) {
  switch (arg) {
    case 4:
      strRotate = 0;
      textX = GetRoundThous();
      break;
    case 5:
      textY = GetRoundThous();
      // Text left of the page stands for text on a page of its own.
      if (textX < -12000) {
        textX += 24000;
      } else if (textX < -1000) {
        textX += 12000;
      }
      if (measuring()) {
        Iil5grCheckScanPt(textX - 20, textY - 100);
        Iil5grCheckScanPt(textX + 50, textY + 100);
      } else {
        Iil5grWritePoint(textX, textY);
      }
      break;
    case 6: {
      static const int kAlign[8] = {0, 2, 1, 0, 7, 0, 0, 0};
      long n = Il5GetInteger();
      callFont.align = kAlign[n >= 0 && n < 8 ? n : 0];
      if (!measuring()) PutBControl(ALIGNTYP, callFont.align);
      break;
    }
    case 7: TextTexture = Il5GetInteger() ? 17 : 13; break;
    case 8:
      if (Il5GetInteger()) {
        if (!measuring()) PutBControl(TINTVAL, 0);
        TextTexture = 0;
      }
      if (!measuring()) PutBControl(BORDER, TextTexture);
      break;
    case 9: {
      Il5SkipWhite();
      bool negative = Il5Peek() == '-';
      if (negative) Il5Get();
      long r = 360 - (negative ? -Il5GetInteger() : Il5GetInteger());
      if (r < 0) r += 360;
      strRotate = r <= 44 ? 0 : r <= 134 ? 90 : r <= 224 ? 180 : r <= 314 ? 270 : 0;
      if (measuring()) {
        if (strRotate == 0) SkipObj(1);
      } else {
        PutIControl(GRROTATE, strRotate);
      }
      break;
    }
    case 10: PutCalloutProps(); break;
    case 11: PutCalloutFont(); break;
    case 12: PutCalloutText(); break;
    default: SkipArg(); break;
  }
}

namespace {
// A call-out font of graphics version 4: its underline and strikeout letters
// after an '@' come first.
void PutOldCalloutFont() {
  CalloutFont& f = callFont;
  Il5SkipWhite();
  if (Il5Peek() == '@') {
    Il5Get();
    for (int c; (c = Il5Peek()) == 'u' || c == 's';) {
      Il5Get();
      if (!measuring()) PutBControl(c == 'u' ? UNDERSCR : STRIKOUT, 1);
      (c == 'u' ? f.underline : f.strikeout) = true;
    }
  }
  PutCalloutFont();
}
}  // namespace

void ProcessTextStr3Arg(int arg) {
  CalloutFont& f = callFont;
  switch (arg) {
    case 3:
      f.underline = f.strikeout = false;
      ProcessTextStrArg(4);
      break;
    case 4: ProcessTextStrArg(5); break;
    case 5: ProcessTextStrArg(6); break;
    case 6:
      TextTexture = int(Il5GetInteger());
      if (!measuring()) PutBControl(BORDER, TextTexture);
      break;
    case 7: PutOldCalloutFont(); break;
    case 8: PutCalloutText(); break;
    default: SkipArg(); break;
  }
}

void ProcessMathArg(int arg, bool version4) {
  inEquation = true;
  if (version4 && arg == 4) callFont.underline = callFont.strikeout = false;
  switch (arg) {
    case 4: textX = GetRoundThous(); break;
    case 5:
      textY = GetRoundThous();
      if (measuring()) {
        Iil5grCheckScanPt(textX, textY);
        SkipObj(1);
      } else {
        Iil5grWritePoint(textX, textY + 250);
      }
      break;
    case 6: version4 ? PutOldCalloutFont() : PutCalloutFont(); break;
    case 7: PutCalloutText(); break;
    default: SkipArg(); break;
  }
  inEquation = false;
}

namespace {
int32_t blockW = 0, blockH = 0;

// The block's "Width" and "Height", looked up ahead of the input up to the end
// of its micro-document; a missing one is 0.
void lookUpBlockSize() {
  long at = Il5Tell();
  blockW = blockH = 0;
  for (int found = 0, scanned = 0; found < 2 && scanned < 4096;) {
    int c = Il5Get();
    if (c < 0) break;
    ++scanned;
    bool width = c == 'i' && Il5TakeWord("dth");
    bool height = !width && c == 'e' && Il5TakeWord("ight");
    if (!width && !height) continue;
    for (int e; (e = Il5Peek()) >= 0 && e != '=' && e != ',' && e != '>';) Il5Get();
    if (Il5Peek() != '=') continue;
    Il5Get();
    Il5SkipWhite();
    (width ? blockW : blockH) = int32_t(Il5Inches(GetDouble()) * 1000);
    ++found;
  }
  Il5Seek(at);
}

// Micro-documents open inside each other; deeper ones are read over, so that
// the reading of nested text stays bounded.
int microDepth = 0;
constexpr int kMicroDepth = 8;

void ProcessMicroDocument() {
  if (microDepth >= kMicroDepth) {
    ++il5Unconverted;
    SkipObj(2);
    return;
  }
  struct Depth {
    Depth() { ++microDepth; }
    ~Depth() { --microDepth; }
  } depth;
  il5State |= ProcessingMicroDocument;
  il5State &= ~uint32_t(InComponent);
  microDocCont = false;
  NLcount = 0;
  NewComp = false;
  try {
    Iil5ReadInput();
  } catch (const Il5EndOfText&) {
    if (Il5Peek() == '>') Il5Get();
  }
  il5State &= ~uint32_t(ProcessingMicroDocument);
}
}  // namespace

void ProcessTextDoc4Arg(int arg) {
  switch (arg) {
    case 4: textX = GetRoundThous(); break;
    case 5:
      textY = GetRoundThous();
      lookUpBlockSize();
      if (textX < -12000) {
        textX += 24000 - blockW;
      } else if (textX < -1000) {
        textX += 12000 - blockW / 2;
      }
      if (measuring()) {
        Iil5grCheckScanPt(textX, textY);
        Iil5grCheckScanPt(textX + blockW, textY + blockH + 100);
        SkipObj(2);
      } else {
        Iil5grWritePoint(textX, textY);
      }
      break;
    case 13: {
      long v = Il5GetInteger();
      if (!measuring()) PutIControl(PROGSPEC, int(v));
      break;
    }
    case 14: ProcessMicroDocument(); break;
    default:
      if (!Il5FillArg(arg, 6) && !Il5EdgeArg(arg, 9)) SkipArg();
      break;
  }
}

// The page width a version-4 block gave last, which its right margin is taken from.
namespace {
int32_t blockPageWidth = 0;
}  // namespace

void ProcessTextDoc3Arg(int arg) {
  auto value = [] { return int(GetRoundThous()); };
  if (measuring()) {
    if (arg == 4) {
      ProcessTextDoc4Arg(5);
    } else {
      SkipArg();
    }
    return;
  }
  switch (arg) {
    case 3: ProcessTextDoc4Arg(4); break;
    case 4: ProcessTextDoc4Arg(5); break;
    case 5:
      blockPageWidth = value();
      PutIControl(PAGEWIDE, blockPageWidth);
      break;
    case 6: {
      int n = int(Il5GetInteger());
      PutBControl(PCOLUMN, n);
      if (n > 1) {
        PutIControl(COLDEF, n);
        PutIControl(COLDEF, 0);
      }
      break;
    }
    case 7: PutIControl(PGUTTER, value()); break;
    case 8: PutBControl(HYPHMAX, int(Il5GetInteger())); break;
    case 9: PutBControl(HYPHMODE, int(Il5GetInteger()) & 2); break;
    case 10: PutBControl(PATTERN, int(Il5GetInteger())); break;
    case 11: PutOldBorder(1); break;
    case 12: PutOldBorder(2); break;
    case 13: PutOldBorder(3); break;
    case 14: PutIControl(TMARGIN, value()); break;
    case 15: PutIControl(BMARGIN, value()); break;
    case 16: PutIControl(LMARGIN, value()); break;
    case 17: PutIControl(RMARGIN, blockPageWidth - value()); break;
    case 18: PutBControl(VERTPROP, Il5GetInteger() == 1 ? 1 : 2); break;
    case 19: PutBControl(VERTPROP, Il5GetInteger() == 1 ? 3 : 4); break;
    case 20: PutLControl(VERTSTRC, long(Il5GetInteger())); break;
    case 21: PutLControl(VERTSHRN, long(Il5GetInteger())); break;
    case 22: PutLControl(FRMHSTRC, long(Il5GetInteger())); break;
    case 23: PutLControl(LINESTRC, long(Il5GetInteger())); break;
    case 24:
      PutIControl(PROGSPEC, int(Il5GetInteger()));
      PutIControl(PAGEHIGH, 0);
      break;
    case 25:
      PutBControl(CALLOUT, 2);
      ProcessMicroDocument();
      break;
    default: SkipArg(); break;
  }
}

// The target's folder, looked up at the first side file of a conversion.
namespace {
char targetDir[kVdPathMax];
bool haveTargetDir = false;
}  // namespace

const char* Il5TargetDir() {
  if (!haveTargetDir) {
    VdGetTargetPath(targetDir);
    haveTargetDir = true;
  }
  return targetDir;
}

// EPSI objects: the bounds, the preview polygon (read over) and the PostScript
// text of the data lists, copied into a side file whose name the stream carries.
namespace {
int EpsiNum = 0;
char EpsiFileName[kVdPathMax];
FILE* EpsiFile = nullptr;
bool epsiOpened = false;  // the object's side file was tried
int32_t epsiX[3], epsiY[3];

void CloseEpsiFile() {
  if (EpsiFile && fclose(EpsiFile) != 0) ReportError(5);
  EpsiFile = nullptr;
}

void OpenEpsiFile() {
  EpsiFile = VdCreateSideFile(Il5TargetDir(), "vdepsi", &EpsiNum, EpsiFileName, sizeof EpsiFileName);
  if (EpsiFile) PutSControl(GRFILE, EpsiFileName);
}
}  // namespace

void Il5StartEpsi() {
  epsiOpened = false;
  CloseEpsiFile();
}

void Il5EndEpsi() { CloseEpsiFile(); }

// A conversion's side files go beside its own target and are numbered from the
// first; its call-outs and blocks start from the defaults, not from what the
// last document in the process left.
Il5StateBytes Il5TextState() { return {reinterpret_cast<uint8_t*>(&texts), sizeof texts}; }

void Il5InitTexts() {
  haveTargetDir = false;
  CloseEpsiFile();
  EpsiNum = 0;
  epsiOpened = false;
  texts = TextState{};
  blockW = blockH = 0;
  blockPageWidth = 0;
}

void ProcessEpsiArg(int arg) {
  if (arg < 4 || arg > 9) {
    SkipArg();
    return;
  }
  int k = (arg - 4) / 2;
  (arg % 2 == 0 ? epsiX : epsiY)[k] = GetRoundThous();
  if (arg != 9) return;
  for (int i = 0; i < 3; ++i) {
    if (measuring()) {
      Iil5grCheckScanPt(epsiX[i], epsiY[i]);
    } else {
      Iil5grWritePoint(epsiX[i], epsiY[i]);
    }
  }
  if (measuring()) SkipObj(0);
}

bool ProcessEpsiPS(bool hexList) {
  long n = 0;
  if (PlotCount == 2) {
    Il5SkipWhite();
    if (hexList) {
      for (int i = 0; i < 4 && Il5HexValue(Il5Peek()) >= 0; ++i) n = n * 16 + Il5HexValue(Il5Get());
    } else {
      n = Il5GetInteger();
    }
  }
  // The list ends before its text: the text follows its ')' and a line end.
  Il5SkipWhite();
  if (Il5Peek() == ')') Il5Get();
  int c = Il5Peek();
  if (c == '\r' || c == '\n') Il5Get();
  if (!epsiOpened) {
    epsiOpened = true;
    if (!measuring()) OpenEpsiFile();
  }
  if (n == 0) {
    CloseEpsiFile();
    return true;
  }
  char line[256];
  int pending = 0;
  auto flush = [&line, &pending] {
    if (EpsiFile && pending && fwrite(line, 1, size_t(pending), EpsiFile) != size_t(pending)) ReportError(5);
    pending = 0;
  };
  auto take = [&](int ch) {
    // A carriage return before a line end gives way to it.
    if (ch == '\n' && pending > 0 && line[pending - 1] == '\r') --pending;
    line[pending++] = char(ch);
    if (ch == '\n' || pending == 256) flush();
  };
  if (il5Edition) {
    // The older editions write the PostScript as text with its blanks and line
    // ends escaped: white space is layout, a backslash takes the next character
    // or starts up to three octal digits, and a comma ends the chunk.
    for (long i = 0; i < n && ErrType == 0;) {
      int ch = Il5Get();
      if (ch < 0) break;
      if (ch == '\r' || ch == '\t' || ch == '\n' || ch == ' ') continue;
      if (ch == ',') {
        Il5Unget();
        break;
      }
      if (ch == '\\') {
        ch = Il5Get();
        if (ch < 0) break;
        if (ch >= '0' && ch <= '7') {
          int v = ch - '0';
          for (int k = 0; k < 2 && Il5Peek() >= '0' && Il5Peek() <= '7'; ++k) v = v * 8 + (Il5Get() - '0');
          ch = v & 0xFF;
        }
      }
      take(ch);
      ++i;
    }
  } else {
    for (long i = 0; i < n && ErrType == 0; ++i) {
      int ch = Il5Get();
      if (ch < 0) break;
      line[pending++] = char(ch);
      if (ch == '\n' || pending == 256) flush();
    }
  }
  flush();
  return true;
}
