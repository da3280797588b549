// The HPGL reader's labels: the label argument, LB, BL and PB, symbol-mode
// characters, and the text things they make in Courier at the plot's character
// height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cvt_text.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "hpglctx.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The direction's angle in 0..360, in its quadrant.
int RecalcAngles(int a, double rise, double run) {
  if (rise >= 0 && run < 0) return a < 0 ? a + 180 : 180 - a;
  if (rise < 0 && run < 0) return a + 180;
  if (rise < 0 && run >= 0) return a < 0 ? a + 360 : 360 - a;
  return a;
}

// Sizes beyond 720 points (the constructor multiplies by 10) are held there.
int HPGLRecalcSize(const HpReader* r, double h) {
  const double s = h / 393.7 / r->charHtFactor;
  return s < 720000 ? toCoord(s) : 720000;
}

int formString(HpReader* r, Point at, const char* text, int length) {
  GE* ge = r->ge;
  CvtState* st = r->st;
  const HpPlotState& p = r->plt;
  ThingAttr a = st->curAttrs;
  a.w[TA_FONT] = CvtGetIndexToKvFonts(ge, st, "Courier");
  double h = r->seenSI ? p.charHeight : 77.999844;
  if (p.relSize && r->seenSI) h *= double((p.p2y - p.p1y) / 100);
  h = std::fabs(h);
  const int s = HPGLRecalcSize(r, h);
  a.w[TA_SIZE] = s;
  a.w[TA_BOLD] = p.penWidth > 4;
  a.w[TA_ITALICS] = p.slant != 0;
  a.w[TA_XYOFFS] = 0;
  a.w[TA_SUBSUP] = 2;
  int angle = 0;
  if (!(p.dirRun == 1 && p.dirRise == 0)) {
    // A vertical direction has no quotient: its arctangent is a quarter turn.
    const double t = p.dirRun == 0 ? (p.dirRise < 0 ? -90.0 : 90.0) : std::atan(p.dirRise / p.dirRun) * 180 / kPi;
    angle = RecalcAngles(int(t), p.dirRise, p.dirRun);
  }
  // The attribute word holds ten-thousandths of a degree.
  a.w[TA_ANGLE] = angle * 10000;
  // The constructor places the text box with its top-left corner at the pen point;
  // the final placement turns it the right way up above that point.
  st->vertFieldScale = 10;
  thing* t = CvtAttrText(ge, st, at, &a, length, text, 0, 0);
  st->vertFieldScale = 1;
  if (!t) return 0;
  calcExtents(ge, t);
  t->attr.w[TA_SCALE] = 10000;
  hpNoteThing(r, t);
  return 0;
}

// formTextAttr1: the italic of the next text follows the slant.
void formTextAttr1(HpReader* r) { r->st->curAttrs.w[TA_ITALICS] = r->plt.slant != 0; }

void formText(HpReader* r, const char* text) {
  if (!r->plt.pen) return;
  const HpPlotState& p = r->plt;
  Point at = hpToDevice(r, p.penX, p.penY, true);
  double h = p.charHeight;
  if (p.relSize) h *= (p.p2y - p.p1y) / 100.0;
  h = std::fabs(h);
  const int64_t advance = 1.5 * h < kHpCoordLimit ? int64_t(1.5 * h) : kHpCoordLimit;
  const char* line = text;
  for (;;) {
    const char* end = std::strchr(line, '\n');
    const size_t n = end ? size_t(end - line) : std::strlen(line);
    char copy[401];
    std::memcpy(copy, line, n);
    copy[n] = 0;
    if (n) {
      formString(r, at, copy, int(n));
      formTextAttr1(r);
    }
    at.y = int32_t(std::min<int64_t>(at.y + advance, kHpCoordLimit));
    if (!end) break;
    line = end + 1;
  }
}

}  // namespace

int hpString(HpReader* r, int, bool) {
  int n = 0;
  bool dropping = false;
  for (;;) {
    const int c = r->next();
    if (c == EOF || c == r->plt.terminator) break;
    if (c == '\r') dropping = true;
    if (dropping) continue;
    if (n < 400) r->label[n++] = char(c);
  }
  r->label[n] = 0;
  if (!n) {
    std::fprintf(stderr, "Error:Bad number encountered \n");
    return 2;
  }
  r->argc++;
  return 0;
}

int hpLabel(HpReader* r) {
  char* buffered = r->plt.bufferedLabel;
  if (r->letter1 != 'P') {
    if (r->argc) std::snprintf(buffered, sizeof r->plt.bufferedLabel, "%s", r->label);
    else buffered[0] = 0;
  }
  if (r->letter1 == 'B') return 0;
  if (buffered[0]) formText(r, buffered);
  return 0;
}

void formSymbol(HpReader* r, Point at) {
  const char text[2] = {char(r->plt.symbolChar), 0};
  formString(r, at, text, 1);
  formTextAttr1(r);
}

double hpMeasureCharHeight(GE* ge, CvtState* st) {
  HpFont font{"Courier", 10000, 0, 0};
  double h1 = 0, h2 = 0;
  HPGLOutTextSize(&font, st, ge, 1, &h1);
  font.size = 720000;
  HPGLOutTextSize(&font, st, ge, 1, &h2);
  const double factor = (h2 - h1) / 71000;
  // Without font metrics the heights of the Courier metrics stand in.
  return factor > 0 ? factor : 2.54 / 72000;
}
