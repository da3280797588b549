// The HPGL reader's entry, its lexer and argument parsers, the instruction table,
// the instructions that change the plot state, and the pen colours of ~/.hpprefs.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvtcmap.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "hpglctx.h"
#include "ofruntime.h"
#include "ofutil.h"
#include "setpxval.h"

namespace {

// Page width, page height, P1 and P2 of the paper sizes.
constexpr int32_t kPagePositions[4][6] = {
    {11693, 8268, 430, 200, 10430, 7400},
    {16535, 11693, 380, 430, 15580, 10430},
    {11000, 8500, 80, 320, 10080, 7520},
    {17000, 11000, 620, 80, 15820, 10080},
};

using Handler = int (*)(HpReader*);

int hpStub(HpReader*) { return 0; }
int hpInput(HpReader* r);
int hpInitInst(HpReader* r);
int hpLineType(HpReader* r);
int hpOrigin(HpReader*) { return 0; }
int hpChars(HpReader*) { return 0; }
int hpSelect(HpReader*) { return 0; }
int hpCharPos(HpReader* r);
int hpAbsDir(HpReader* r);
int hpTerm(HpReader* r);
int hpFillType(HpReader* r);
int hpPenThickness(HpReader* r);
int hpUserScale(HpReader* r);
int hpCharSize(HpReader* r);
int hpSlant(HpReader* r);
int hpSymbolMode(HpReader* r);
int hpSelectPen(HpReader* r);
int hpTickLen(HpReader* r);
int hpUserFill(HpReader* r);

struct Op {
  const char* codes;  // two letters, then one argument code per argument
  Handler handler;
  Handler polyHandler;
  bool polyCounts;  // a failing polygon-mode record counts as an error
};

const Op kOps[] = {
    {"AA2223", hpArc, hpPMArc, true}, {"AF", hpStub, nullptr, false}, {"AH", hpStub, nullptr, false},
    {"AR2223", hpArc, hpPMArc, true}, {"BL5", hpLabel, nullptr, false}, {"CA1", hpChars, nullptr, false},
    {"CI23", hpCircle, hpPMCircle, true}, {"CP33", hpCharPos, nullptr, false}, {"CS1", hpChars, nullptr, false},
    {"DF", hpInitInst, nullptr, false}, {"DI33", hpAbsDir, nullptr, false}, {"DT7", hpTerm, nullptr, false},
    {"EA22", hpRect, nullptr, false}, {"EP", hpPolyFill, nullptr, false}, {"ER22", hpRect, nullptr, false},
    {"EW2223", hpWedge, nullptr, false}, {"FP", hpPolyFill, nullptr, false}, {"FT133", hpFillType, nullptr, false},
    {"IM011", nullptr, nullptr, false}, {"IN", hpInitInst, hpInitInst, false}, {"IP1111", hpInput, nullptr, false},
    {"LB4", hpLabel, nullptr, false}, {"LO1", hpOrigin, nullptr, false}, {"LT13", hpLineType, nullptr, false},
    {"PA6", hpPlot, hpPMPlot, true}, {"PB", hpLabel, nullptr, false}, {"PD6", hpPlot, hpPMPlot, true},
    {"PG1", hpPage, nullptr, false}, {"PM0", hpPolyMode, hpPolyMode, false}, {"PR6", hpPlot, hpPMPlot, true},
    {"PT3", hpPenThickness, nullptr, false}, {"PU6", hpPlot, hpPMPlot, true}, {"RA22", hpRect, nullptr, false},
    {"RR22", hpRect, nullptr, false}, {"SA", hpSelect, nullptr, false}, {"SC1111", hpUserScale, nullptr, false},
    {"SI33", hpCharSize, nullptr, false}, {"SL3", hpSlant, nullptr, false}, {"SM7", hpSymbolMode, nullptr, false},
    {"SP1", hpSelectPen, nullptr, false}, {"SR33", hpCharSize, nullptr, false}, {"SS", hpSelect, nullptr, false},
    {"TL33", hpTickLen, nullptr, false}, {"UF11", hpUserFill, nullptr, false}, {"WG2223", hpWedge, nullptr, false},
    {"XT", hpTick, nullptr, false}, {"YT", hpTick, nullptr, false},
};

bool isLetter(int c) { return c != EOF && std::isalpha(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// One number (codes 0 to 3): 0 read, 1 bad, 2 absent.
int readNumber(HpReader* r, int code, bool last, double* out) {
  int c;
  for (;;) {
    c = r->next();
    if (c == EOF || c == ';') return 2;
    if (isLetter(c)) {
      r->unget(c);
      return 2;
    }
    if (isDigit(c) || c == '-' || c == '.') break;
  }
  const bool negative = c == '-';
  if (negative) c = r->next();
  const bool startsWithPoint = c == '.';
  const bool integer = code < 2;
  if (startsWithPoint && integer) {
    std::fprintf(stderr, "Error:Expecting an integer, encountered \t\t\t\t\t\t\t\t\t\t\ta real number.\n");
    return 1;
  }
  const long limit = negative ? 8388608 : 8388607;
  long value = 0;
  while (isDigit(c)) {
    value = value * 10 + (c - '0');
    if (value > limit) {
      std::fprintf(stderr, "Error:Bad number encountered \n");
      return 1;
    }
    c = r->next();
    if (c == '\n') {
      const int after = r->next();
      if (isDigit(after)) {
        c = after;
      } else {
        r->unget(after);
        break;
      }
    }
  }
  double v = double(value);
  if (c == '.') {
    c = r->next();
    int k = 0;
    double scale = 1;
    while (isDigit(c)) {
      if (!integer) {
        if (++k > 8) {
          std::fprintf(stderr, "Error:Bad decimal number\t\t\t\t\t\t\t\t\t\tencountered \n");
          return 1;
        }
        scale /= 10;
        v += (c - '0') * scale;
      }
      c = r->next();
    }
    if (startsWithPoint && k == 0) {
      r->unget(c);
      std::fprintf(stderr, "Error:Missing fractional part in a\t\t\t\t\t\t\t\t\t  decimal number.\n");
      return 2;
    }
  }
  if (isLetter(c)) r->unget(c);
  if (last) {
    if (c == ' ') {
      do c = r->next();
      while (c == ' ');
      r->unget(c);
    }
  }
  *out = negative ? -v : v;
  return 0;
}

int hpNumber(HpReader* r, int code, bool last) {
  double v = 0;
  const int result = readNumber(r, code, last, &v);
  if (result) return result;
  if (r->argc >= 4) return 1;
  HpArg& a = r->args[r->argc++];
  if (code < 2) a.i = int32_t(v);
  else a.d = v;
  return 0;
}

int hpCoords(HpReader* r, bool last) {
  size_t n = 0;
  double pair[2];
  int k = 0;
  for (;;) {
    double v;
    const int result = readNumber(r, 2, last, &v);
    if (result == 1) return 1;
    if (result == 2) break;
    pair[k++] = v;
    if (k < 2) continue;
    k = 0;
    if (n >= kHpMaxPoints) {
      r->outOfMemory = true;
      return 1;
    }
    if (n >= r->coordsX.size()) {
      r->coordsX.resize(r->coordsX.size() + 513);
      r->coordsY.resize(r->coordsX.size());
    }
    r->coordsX[n] = pair[0];
    r->coordsY[n] = pair[1];
    n++;
  }
  r->coordsN = int(n);
  if (!n) return 2;
  r->argc++;
  return 0;
}

int hpChar(HpReader* r) {
  const int c = r->next();
  if (c == EOF || c == ';') return 2;
  if (r->letter1 == 'S' && (c < 33 || c > 126)) return 1;
  if (c == '\n') return 2;
  if (c == 0 || c == 27) return 1;
  if (r->argc >= 4) return 1;
  r->args[r->argc++].i = c;
  return 0;
}

int parseArg(HpReader* r, int code, bool last) {
  switch (code) {
    case 0: case 1: case 2: case 3: return hpNumber(r, code, last);
    case 4: case 5: return hpString(r, code, last);
    case 6: return hpCoords(r, last);
    default: return hpChar(r);
  }
}

int hpGetInst(HpReader* r) {
  for (;;) {
    int c = r->next();
    if (c == EOF) return -1;
    if (!isLetter(c)) continue;
    r->letter1 = char(std::toupper(c));
    do c = r->next();
    while (c == ' ' || c == ',');
    if (c == EOF) return -1;
    if (isLetter(c)) {
      r->letter2 = char(std::toupper(c));
      return 0;
    }
  }
}

// 0, or 1 when the run must stop.
int hpDoInst(HpReader* r) {
  auto fail = [r] { return ++r->errors > 29 ? 1 : 0; };
  const Op* op = nullptr;
  for (const Op& o : kOps) {
    if (o.codes[0] > r->letter1) break;
    if (o.codes[0] == r->letter1 && o.codes[1] == r->letter2) {
      op = &o;
      break;
    }
  }
  if (!op) return fail();
  r->argc = 0;
  r->coordsN = 0;
  for (const char* c = op->codes + 2; *c; c++) {
    const int code = *c - '0';
    const int result = parseArg(r, code, c[1] == 0);
    if (r->outOfMemory) return 1;
    if (result == 1 || (result == 2 && (code == 0 || code == 2 || code == 4))) return fail();
  }
  const bool polygon = r->plt.polyMode != 0;
  const Handler h = polygon ? op->polyHandler : op->handler;
  if (h && h(r) && polygon && op->polyCounts) return fail();
  r->errors = 0;
  return r->outOfMemory ? 1 : 0;
}

int intArg(const HpReader* r, int i) { return r->args[i].i; }
double realArg(const HpReader* r, int i) { return r->args[i].d; }

void setPaperPoints(HpReader* r) {
  const int32_t* row = kPagePositions[r->paperSize];
  r->plt.p1x = row[2], r->plt.p1y = row[3], r->plt.p2x = row[4], r->plt.p2y = row[5];
}

int hpInitInst(HpReader* r) {
  hpInit(r, r->letter1 == 'I');
  return 0;
}

int hpInput(HpReader* r) {
  if (r->argc == 0) {
    setPaperPoints(r);
  } else if (r->argc == 2 || r->argc == 4) {
    r->plt.p1x = intArg(r, 0), r->plt.p1y = intArg(r, 1);
    if (r->argc == 4) r->plt.p2x = intArg(r, 2), r->plt.p2y = intArg(r, 3);
  }
  return 0;
}

int hpUserScale(HpReader* r) {
  if (r->argc == 0) {
    r->plt.scaling = 0;
  } else if (r->argc == 4 && intArg(r, 0) != intArg(r, 1) && intArg(r, 2) != intArg(r, 3)) {
    r->plt.userXmin = intArg(r, 0), r->plt.userXmax = intArg(r, 1);
    r->plt.userYmin = intArg(r, 2), r->plt.userYmax = intArg(r, 3);
    r->plt.scaling = 1;
  }
  return 0;
}

// Sets a drawing attribute: the pending path ends with the old value first.
template <typename T, typename V>
void changeAttr(HpReader* r, T* field, V value) {
  if (*field == T(value)) return;
  hpFlush(r);
  *field = T(value);
  hpRestorePen(r);
}

int hpSelectPen(HpReader* r) {
  const int pen = r->argc ? intArg(r, 0) : 0;
  if (pen < 0 || pen > 8) {
    std::fprintf(stderr, "Bad pen color \n");
    return 0;
  }
  changeAttr(r, &r->plt.pen, pen);
  return 0;
}

int hpLineType(HpReader* r) {
  const int type = r->argc ? intArg(r, 0) : -99;
  if (type != -99 && (type < -6 || type > 6)) return 0;
  changeAttr(r, &r->plt.lineType, type);
  return 0;
}

int hpPenThickness(HpReader* r) {
  int width = 12;
  if (r->argc) {
    width = int(393.7 * realArg(r, 0) / 10 + 0.5);
    if (width < 0) {
      std::fprintf(stderr, "Warning: New Penthickness is less than \t\t\tzero:IGNORED\n");
      width = -width;
    }
    width = std::min(width, 32767);
  }
  changeAttr(r, &r->plt.penWidth, width);
  return 0;
}

int hpFillType(HpReader* r) {
  const int type = r->argc ? intArg(r, 0) : 1;
  if (type < 1 || type > 6) return 0;
  HpPlotState& p = r->plt;
  const double spacing = r->argc > 1 ? realArg(r, 1) : p.fillSpacing;
  const double angle = r->argc > 2 ? realArg(r, 2) : p.fillAngle;
  if (p.fillType == type && p.fillSpacing == spacing && p.fillAngle == angle) return 0;
  hpFlush(r);
  p.fillType = int16_t(type);
  p.fillSpacing = spacing;
  p.fillAngle = angle;
  hpRestorePen(r);
  return 0;
}

// Two fields that change together, as changeAttr does for one.
void changeAttrs(HpReader* r, int16_t* a, int va, int16_t* b, int vb) {
  if (*a == va && *b == vb) return;
  hpFlush(r);
  *a = int16_t(va);
  *b = int16_t(vb);
  hpRestorePen(r);
}

int hpUserFill(HpReader* r) {
  const int first = r->argc > 0 ? intArg(r, 0) : -1, second = r->argc > 1 ? intArg(r, 1) : -1;
  changeAttrs(r, &r->plt.fillParam1, first, &r->plt.fillParam2, second);
  return 0;
}

int hpSymbolMode(HpReader* r) {
  const int on = r->argc ? 1 : 0, c = r->argc ? intArg(r, 0) : r->plt.symbolChar;
  changeAttrs(r, &r->plt.symbolMode, on, &r->plt.symbolChar, c);
  return 0;
}

int hpTickLen(HpReader* r) {
  if (r->argc == 0) {
    r->plt.posTick = r->plt.negTick = 0.005;
  } else {
    r->plt.posTick = realArg(r, 0) / 100;
    r->plt.negTick = r->argc > 1 ? realArg(r, 1) / 100 : 0;
  }
  return 0;
}

int hpAbsDir(HpReader* r) {
  if (r->argc == 1) return 0;
  if (r->argc == 0) {
    r->plt.dirRun = 1, r->plt.dirRise = 0;
    return 0;
  }
  const double run = realArg(r, 0), rise = realArg(r, 1);
  if (std::fabs(run) < 0.005 && std::fabs(rise) < 0.005) return 0;
  const double len = std::sqrt(run * run + rise * rise);
  r->plt.dirRise = rise / len;
  r->plt.dirRun = run / len;
  return 0;
}

int hpCharSize(HpReader* r) {
  HpPlotState& p = r->plt;
  const bool relative = r->letter2 == 'R';
  p.relSize = relative ? 1 : 0;
  const double factor = relative ? 1 : 393.7;
  if (r->argc == 2 && realArg(r, 0) != 0 && realArg(r, 1) != 0) {
    p.charWidth = realArg(r, 0) * factor;
    p.charHeight = realArg(r, 1) * factor;
    r->seenSI = true;
  } else if (r->argc == 1 && realArg(r, 0) != 0) {
    // One size given: the width; the height stays.
    p.charWidth = realArg(r, 0) * factor;
  } else if (relative) {
    p.charWidth = 0.1428, p.charHeight = 0.1981;
  } else if (r->paperSize == 1 || r->paperSize == 2) {
    p.charWidth = 74, p.charHeight = 106;
  } else {
    p.charWidth = 112, p.charHeight = 148;
  }
  return 0;
}

int hpSlant(HpReader* r) {
  r->plt.slant = r->argc ? realArg(r, 0) : 0;
  return 0;
}

int hpTerm(HpReader* r) {
  r->plt.terminator = int16_t(r->argc ? intArg(r, 0) : 3);
  return 0;
}

int hpCharPos(HpReader* r) {
  if (r->argc != 2) return 0;
  HpPlotState& p = r->plt;
  double w = p.charWidth, h = p.charHeight;
  if (p.relSize) {
    w *= (p.p2x - p.p1x) / 100.0;
    h *= (p.p2y - p.p1y) / 100.0;
  }
  p.penX += realArg(r, 0) * 1.5 * w;
  p.penY += realArg(r, 1) * 1.5 * h;
  return 0;
}

// The rest of a preferences line after `words` words, without its line feed.
const char* afterWords(const char* line, int words) {
  const char* p = SkipWhite(line);
  for (int i = 0; p && i < words; i++) p = KVNextWord(p);
  return p;
}

struct PenColor {
  bool set = false;
  int c = 0, m = 0, y = 0, k = 0;
  char name[1025] = {};
};

}  // namespace

int HpReader::next() {
  const int c = std::getc(in);
  if (c == '\n') st->lineNumber++;
  return c;
}

void HpReader::unget(int c) {
  if (c == EOF) return;
  if (c == '\n') st->lineNumber--;
  std::ungetc(c, in);
}

void hpInit(HpReader* r, bool full) {
  HpPlotState& p = r->plt;
  if (full) {
    p.penX = p.penY = 0;
    setPaperPoints(r);
    p.pen = 0;
    p.penState = 1;
  }
  p.posTick = p.negTick = 0.005;
  p.slant = 0;
  p.charWidth = 0.1428, p.charHeight = 0.1981;
  p.dirRise = 0, p.dirRun = 1;
  p.penWidth = 12;
  p.symbolChar = 0;
  p.terminator = 3;
  p.fillType = 1;
  p.fillParam2 = p.fillParam1 = 0;
  p.lineType = -99;
  p.scaling = 0;
  p.polyMode = 0;
  p.symbolMode = 0;
  p.relSize = 1;
  p.relPlot = 0;
  p.polyLength = 0;
  p.bufferedLabel[0] = 0;
  // The engine's character heights do not change within a run.
  if (r->charHtFactor == 0) r->charHtFactor = hpMeasureCharHeight(r->ge, r->st);
}

int hpGetPrefs(GE* ge, CvtState* st, int remap[8]) {
  const char* home = AGetHomeDir();
  if (!home) return 25602;
  char path[1100];
  std::snprintf(path, sizeof path, "%s/.hpprefs", home);
  KvSysDosUnixPath(path);
  FILE* f = std::fopen(path, "r");
  if (!f) return 25606;
  enum { kRgb, kCmyk, kNames } mode = kNames;
  PenColor pens[8];
  for (int i = 0; i < 8; i++) std::snprintf(pens[i].name, sizeof pens[i].name, "hpcolor%d", i);
  char line[1025];
  if (std::fgets(line, sizeof line, f)) {
    const char* head = SkipWhite(line);
    if (head && strncasecmp(head, "RGB", 3) == 0) mode = kRgb;
    else if (head && strncasecmp(head, "CMYK", 4) == 0) mode = kCmyk;
    while (std::fgets(line, sizeof line, f)) {
      const char* first = SkipWhite(line);
      if (!first) continue;
      const int n = std::atoi(first);
      if (n < 1 || n > 8) continue;
      PenColor& pen = pens[n - 1];
      auto word = [&](int i) {
        const char* w = afterWords(line, i);
        return w ? std::atoi(w) : 0;
      };
      const char* rest = afterWords(line, mode == kRgb ? 4 : mode == kCmyk ? 5 : 1);
      char text[1025] = {};
      if (rest) {
        std::snprintf(text, sizeof text, "%s", rest);
        const size_t len = std::strlen(text);
        if (len && text[len - 1] == '\n') text[len - 1] = 0;
      }
      if (mode == kRgb) {
        rgb2cmyk(word(1), word(2), word(3), &pen.c, &pen.m, &pen.y, &pen.k, 8);
      } else if (mode == kCmyk) {
        pen.c = word(1) & 255, pen.m = word(2) & 255, pen.y = word(3) & 255, pen.k = word(4);
      } else {
        uint8_t* rgb = text[0] ? KVParseColor(ge, st, text, 0) : nullptr;
        if (!rgb) continue;
        rgb2cmyk(rgb[0], rgb[1], rgb[2], &pen.c, &pen.m, &pen.y, &pen.k, 0);
        gfree(ge, rgb);
      }
      pen.set = true;
      if (text[0]) std::snprintf(pen.name, sizeof pen.name, "%s", text);
    }
  }
  KVParseColor(ge, st, nullptr, 1);
  std::fclose(f);
  for (int i = 0; i < 8; i++)
    if (pens[i].set)
      remap[i] = NoDupLoadCmapEntry(ge, nullptr, 0, pens[i].c, pens[i].m, pens[i].y, pens[i].k, 0, pens[i].name);
  return 0;
}

int hpRead(GE* ge, CvtState* st) {
  FILE* f = cvtGetFP(ge, st->fileName, "r");
  if (!f) return kHpCannotOpen;
  auto* r = new (std::nothrow) HpReader;
  if (!r) {
    if (f != stdin) std::fclose(f);
    return kHpNoMemory;
  }
  r->ge = ge;
  r->st = st;
  r->in = f;
  r->coordsX.resize(513);
  r->coordsY.resize(513);
  r->pts.reserve(513);
  mlKvColormap(ge);
  mlLoadCmapEntry(ge, 0, "Orange", 0, 0, 127, 255, 0, 0);
  hpGetPrefs(ge, st, r->remapColor);
  r->paperSize = 2;
  hpInit(r, true);
  doPlot(r, false, 0);
  st->lineNumber = 1;
  int status = 0;
  while (hpGetInst(r) == 0) {
    if (hpDoInst(r)) {
      status = r->outOfMemory ? kHpNoMemory : kHpTooManyErrors;
      break;
    }
  }
  if (!status) {
    doPlot(r, false, 4);
    if (ge->paintList) hpSlide(r, ge->paintList);
  }
  if (f != stdin) std::fclose(f);
  st->file = nullptr;
  delete r;
  return status;
}
