/*
 * Converts between pixels, mils and points with each context's own scale, and finds where a text
 * breaks in a given pixel width. A scale is created with the defaults when first asked for and
 * dropped through the context-free callback. The break search adds up widths in mils through the
 * same conversions.
 */
#include "ssunits.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {
std::map<const SSX*, SSScreenScale>& scales() {
  static std::map<const SSX*, SSScreenScale> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
}  // namespace

SSScreenScale& ssScreenScale(const SSX* ctx) { return scales()[ctx]; }
void ssForgetScreenScale(const SSX* ctx) { scales().erase(ctx); }

// Adding xPix - 1 before dividing rounds up for p >= 0: at 96 pixels per 1000 mils, 10 pixels give
// 105 mils, and 105 mils give 10 pixels again.
int SSxpixtomil(const SSX* ctx, int p) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return (s.xPix + p * s.xMils - 1) / s.xPix;
}
int SSypixtomil(const SSX* ctx, int p) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return (s.yPix + p * s.yMils - 1) / s.yPix;
}
int SSxmiltopix(const SSX* ctx, int m) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return m * s.xPix / s.xMils;
}
int SSymiltopix(const SSX* ctx, int m) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return m * s.yPix / s.yMils;
}
int SSypointtopix(const SSX* ctx, int pt) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return (72 * s.yMils + pt * 1000 * s.yPix - 1) / (72 * s.yMils);
}
int SSypixtopoints(const SSX* ctx, int p) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return p * s.yMils * 72 / (s.yPix * 1000);
}
int SSypointtomil(const SSX*, int pt) { return static_cast<int>(std::ceil(pt * 1000 / 72.0)); }
int SSymiltopoint(const SSX*, int m) { return m * 72 / 1000; }

int SSInqTxExtentWith(const SSX* ctx, const char* text, int width, const SSTextMeasure& measure,
                      int* breakPos, int* fitCount, int* textWidth) {
  const int length = static_cast<int>(std::strlen(text));
  const int total = length ? measure(text, length) : 0;
  *textWidth = total;
  if (width >= total) {
    *breakPos = *fitCount = length;
    return 0;
  }
  const int limit = SSxpixtomil(ctx, width);
  int sum = 0, count = 0;
  while (count < length) {
    sum += SSxpixtomil(ctx, measure(text + count, 1));
    // Each character is rounded up to mils, and reaching the limit already stops: at the default
    // scale 24 pixels are 250 mils, but three 8-pixel characters sum to 252, so two fit.
    if (sum >= limit) break;
    ++count;
  }
  *breakPos = *fitCount = count;
  int blank = count - 1;
  while (blank >= 0 && text[blank] != ' ') --blank;
  // With no blank and not even one fitting character the result is still 2, with both positions 0.
  if (blank < 0) return count == 0 ? 2 : 1;
  // A run of blanks before the break is dropped whole: "ab  cdef" with five characters fitting
  // gives breakPos 2 and fitCount 5.
  int end = blank;
  while (end > 0 && text[end - 1] == ' ') --end;
  *breakPos = end;
  return 2;
}
