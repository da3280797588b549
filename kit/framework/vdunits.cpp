// Unit conversion, the colour service and the graphic pre-scan of the kit.
#include "vdunits.h"

#include <algorithm>
#include <iterator>

#include "vdio.h"
#include "vifrec.h"

long srcUnits[kVdUnitClasses] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
long dstUnits[kVdUnitClasses] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

void VdSetSrcUnit(int unitClass, int unitCode) {
  if (unitCode < 0 || unitCode >= kVifUnitCount) return;
  long perInch = vdUnits[unitCode];
  if (unitClass == DEFUNITS) {
    std::fill(std::begin(srcUnits), std::end(srcUnits), perInch);
  } else if (unitClass >= 1 && unitClass <= 9 && unitClass != RULEUNIT) {
    srcUnits[unitClass] = perInch;
  }
}

void VdSetDstUnits(long font, long line, long page, long tabs, long graphic) {
  const long v[kVdUnitClasses] = {1000, font, line, page, tabs, 1000, tabs, graphic, 1, 10, 600};
  std::copy(std::begin(v), std::end(v), dstUnits);
}

long VdConvertValue(long value, long from, long to) {
  if (from == 0 || to == 0) return 0;
  return value * to / from;
}

void IdentifyRgbColor(unsigned long value, int* red, int* green, int* blue) {
  struct Rgb {
    int r, g, b;
  };
  static constexpr Rgb kPalette[16] = {
      {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  static constexpr int kGreys[15] = {20, 32, 44, 56, 69, 81, 97, 113, 130, 146, 162, 182, 203, 227, 255};
  if (value & VIFCOLOR_PALETTE) {
    int n = int(value & 0xFF);
    Rgb c = {0, 0, 0};
    if (n < 16)
      c = kPalette[n];
    else if (n >= 17 && n <= 31)
      c = {kGreys[n - 17], kGreys[n - 17], kGreys[n - 17]};
    *red = c.r;
    *green = c.g;
    *blue = c.b;
    return;
  }
  *red = int(value & 0xFF);
  *green = int(value >> 8 & 0xFF);
  *blue = int(value >> 16 & 0xFF);
}

void Rgb2Cmyk(int red, int green, int blue, int* cyan, int* magenta, int* yellow, int* black,
              int scale) {
  int c = 255 - red, m = 255 - green, y = 255 - blue;
  int k = std::min({c, m, y});
  c -= k;
  m -= k;
  y -= k;
  if (scale == 100) {
    c = c * 100 / 255;
    m = m * 100 / 255;
    y = y * 100 / 255;
    k = k * 100 / 255;
  }
  *cyan = c;
  *magenta = m;
  *yellow = y;
  *black = k;
}

void Cmyk2Rgb(int* red, int* green, int* blue, int cyan, int magenta, int yellow, int black,
              int maximum) {
  // Inks come from documents: each counts within 0 to the maximum, so that no
  // value read can carry the sum or the product out of range.
  auto within = [&](int ink) { return std::clamp<long long>(ink, 0, std::max(maximum, 0)); };
  auto one = [&](int ink) {
    long long v = maximum - std::min<long long>(within(ink) + within(black), maximum);
    return int(maximum == 100 ? v * 255 / 100 : v);  // product first: 20 gives 51
  };
  *red = one(cyan);
  *green = one(magenta);
  *blue = one(yellow);
}

int Rgb2Pattern(int red, int green, int blue) {
  const long long sum = (long long)red + green + blue;
  if (sum > 760) return 13;
  if (sum > 652) return 14;
  if (sum > 544) return 15;
  if (sum > 436) return 16;
  if (sum > 328) return 18;
  if (sum > 220) return 19;
  if (sum > 112) return 20;
  return 17;
}

int Pattern2XPattern(int pattern) {
  static constexpr int kMap[21] = {13, 25, 23, 24, 22, 21, 19, 31, 28, 44, 45,
                                   46, 47, 12, 10, 8,  6,  0,  5,  4,  2};
  return pattern >= 0 && pattern <= 20 ? kMap[pattern] : 0;
}

namespace {

// State of one pre-scan of a graphic frame.
struct GraphicScan {
  long minX = 32000, minY = 32000, maxX = 0, maxY = 0;
  long charH = 250, charW = 135;
  long t12, t24, tm1;   // 12000, 24000 and -1000 twips in target graphic units
  long pageWidth = 0;
  bool relative;
  int topology = 0;
  bool sawClosed = false;   // an object of topology 3, 5 or 6
  bool polyline = false;    // after FRAMPROP 2
  int pointIndex = 0, expected = 1;
  long anchorX = 0, anchorY = 0;
  int callout = 0;          // 1 one-line, 3 text box
  int calloutAlign = 0;
  long chars = 0, lineChars = 0, boxLines = 0, boxWidth = 0;
  int count = 0, count2 = 0;

  explicit GraphicScan(bool rel) : relative(rel) {
    t12 = VdConvertValue(12000, 1440, dstUnits[GRPHUNIT]);
    t24 = VdConvertValue(24000, 1440, dstUnits[GRPHUNIT]);
    tm1 = VdConvertValue(-1000, 1440, dstUnits[GRPHUNIT]);
  }
  void join(long x, long y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  long conv(long v) const { return VdConvertValue(v, srcUnits[GRPHUNIT], dstUnits[GRPHUNIT]); }
  bool closedKind() const { return topology == 3 || topology == 5 || topology == 6; }
  long relativeX(long x) const {
    if (!relative || pageWidth == 0) return x;
    if (x < -2 * t12) return x + t12 - pageWidth;
    if (x < tm1) return x + t24 - pageWidth / 2;
    return x;
  }
  long perLine() const {
    if (boxWidth == 0) return 5;
    return std::max(boxWidth / std::max(charW, 1L), 3L);
  }
  void closeBoxLine() {
    long per = perLine();
    boxLines += std::max((lineChars + per - 1) / per, 1L);
    lineChars = 0;
  }
  void endCallout() {
    if (callout == 1) {
      long span = (chars + 2) * charW;
      long left = calloutAlign == 1 ? anchorX - span : calloutAlign == 2 ? anchorX - span / 2 : anchorX;
      join(left, anchorY + charH + 50);
      join(left + span, anchorY - charH - 50);
    } else if (callout == 3) {
      if (lineChars) closeBoxLine();
      join(anchorX, anchorY);
      join(anchorX + boxWidth + 200, anchorY + 150 + charH * boxLines);
    }
    if (chars > 0) count++;
    callout = 0;
    chars = lineChars = boxLines = boxWidth = 0;
  }
  void point(long x, long y) {
    x = conv(x);
    y = conv(y);
    pointIndex++;
    if (polyline && pointIndex > 3) return;
    if (closedKind()) {
      join(x - 200, y - 200);
      x += 300;
      y += 200;
    }
    if (callout) x = relativeX(x);
    if (callout == 1) {
      anchorX = x;
      anchorY = y;
      return;
    }
    if (pointIndex == expected) {
      anchorX = x;
      anchorY = y;
      if (callout == 3 && relative) {
        minY = std::min(minY, y - 100);
        if (x > -1441) minX = std::min(minX, x);
      }
    }
    join(x, y);
  }
  void size(long w, long h) {
    if (!closedKind()) maxY = std::max(maxY, anchorY + h);
    if (callout == 3)
      boxWidth = w;
    else
      maxX = std::max(maxX, anchorX + w);
  }
  void text(int c) {
    if (!callout) return;
    if (c == 0x08) {
      if (chars) chars--, lineChars = std::max(lineChars - 1, 0L);
    } else if (c == 0x0D || c == 0x0A) {
      if (callout == 3) closeBoxLine();
    } else if ((c >= 0x01 && c <= 0x04) || c == 0x0B || c == 0x0C || (c >= 0x1D && c <= 0x7E)) {
      chars++;
      lineChars++;
    }
  }
  void skipGroup() { SkipControl(); }
  // One record; false when the frame ends.
  bool record(int& nesting) {
    bool ext = CCode1 == VIF_EXTENDED;
    bool zero = VifIsZeroRecord();
    if (ext) {
      if (CCode2 == CAPTION && BControl == 2) skipGroup();
      return true;
    }
    switch (CCode1) {
      case FRAMETYP:
        nesting += zero ? -1 : 1;
        return nesting > 0;
      case GROBJECT:
        if (!zero) {
          pointIndex = 0;
          anchorX = anchorY = 0;
          expected = polyline ? 0 : 1;
        } else {
          (polyline ? count2 : count)++;
          if (closedKind()) sawClosed = true;
          topology = 0;
        }
        break;
      case GRCLOSED:
        topology = BControl;
        if (topology == 2) {
          // The rest of the object is not measured.
          Control[0] = CCode1 = GROBJECT;
          Control[1] = 1;
          Control[2] = BControl = 1;
          skipGroup();
          (polyline ? count2 : count)++;
          topology = 0;
        }
        break;
      case GRPOINT: point(LControl, YControl); break;
      case GRSIZE:
        if (pointIndex == expected || expected == 0) size(conv(LControl), conv(YControl));
        break;
      case PAGEHIGH:
        if (callout != 3) maxY = std::max(maxY, anchorY + conv(int16_t(IControl)));
        break;
      case PAGEWIDE:
        pageWidth = conv(int16_t(IControl));
        anchorX = relativeX(anchorX);
        size(pageWidth, 0);
        break;
      case FONTSIZE:
        charH = VdConvertValue(int16_t(IControl), srcUnits[FONTUNIT], dstUnits[LINEUNIT]);
        charW = charH * 46 / 100;
        break;
      case FRAMPROP:
        if (BControl == 1) polyline = false;
        if (BControl == 2) polyline = true;
        if (BControl == 9 || BControl == 20 || BControl == 21 || (BControl >= 24 && BControl <= 34))
          polyline = false;
        break;
      case CALLOUT:
        if (BControl == 0)
          endCallout();
        else if (BControl == 1 || BControl == 3)
          callout = BControl, chars = lineChars = boxLines = boxWidth = 0;
        break;
      case ALIGNTYP:
        if (callout == 1) calloutAlign = BControl;
        break;
      case MERGTYPE:
        if (callout) chars += 3, lineChars += 3;
        break;
      case OBJ_BORD:
        if (BControl == 1) skipGroup();
        break;
      default: break;
    }
    return true;
  }
};

}  // namespace

void VdScanGraphic(long* width, long* height, long* xOffset, long* yOffset, int* count,
                   int* count2, int rewindOnly, int relative) {
  long start = Itell();
  int savedWord = UnicodeFlag(UNI_QUERY);
  UnicodeFlag(UNI_DELIVER | UNI_NAMES);
  GraphicScan s(relative != 0);
  int nesting = 1;
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done && c == 26) break;
    if (c != 0) {
      s.text(c);
      continue;
    }
    GetControl();
    if (CCode1 == VDUNICOD && VdUnicodeIn) {
      long n = 0;
      while (GetUnicode() != 0) n++;
      if (s.callout) s.chars += n, s.lineChars += n;
      continue;
    }
    if (!s.record(nesting)) break;
  }
  UnicodeFlag(savedWord);
  if (count) *count = s.count;
  if (count2) *count2 = s.count2;
  if (rewindOnly) {
    *xOffset = *yOffset = 0;
  } else {
    bool emptyX = s.minX > s.maxX, emptyY = s.minY > s.maxY;
    long minX = emptyX ? 0 : s.minX, minY = emptyY ? 0 : s.minY;
    long mw = emptyX ? 0 : s.maxX - s.minX, mh = emptyY ? 0 : s.maxY - s.minY;
    if (*width == 0) {
      *width = mw + 100;
      minX -= 50;
    } else if (*width < mw) {
      *width = mw;
    } else {
      minX -= (*width - mw) / 2;
    }
    long H = *height, M = mh, Y = minY;
    if (H == 0) {
      H = M + 100;
      Y -= 50;
    } else if (M < H) {
      if (s.sawClosed && Y > 0) {
        Y = Y < H - M ? Y / 2 : Y - (H - M) / 2;
        H = (emptyY ? 0 : s.maxY) - Y + 200;
      } else if (Y < 0) {
        H = H - (H - M) / 2;
        Y -= 50;
      } else if (Y < 500 && M + 600 < H) {
        if (H > 6000 && M > 4500) {
          H = M + 600;
          Y -= 300;
        }
      } else if (M < H - Y / 2) {
        H -= Y / 2;
        Y /= 2;
      } else if (M < H - 1000) {
        H -= 500;
        Y -= 500;
      } else if (M < H - 800) {
        H -= 400;
        Y -= 400;
      } else if (M < H - 500) {
        H -= 250;
        Y -= 250;
      }
    } else if (M > H) {
      if (s.sawClosed && M < 400) {
        H = M + 800;
        Y -= Y > 300 ? 300 : Y > 100 ? 100 : 0;
      } else if (s.sawClosed && M < 600) {
        H = M + 500;
        Y -= Y > 200 ? 200 : Y > 100 ? 100 : 0;
      } else {
        H = M + 300;
        Y -= Y > 150 ? 150 : Y > 75 ? 75 : 0;
      }
    }
    *height = H;
    *xOffset = -minX;
    *yOffset = -Y;
  }
  Done = 0;
  Iseek(start);
}
