// Screen text fitting.
#include "dsfit.h"

#include <cstdlib>
#include <cstring>

#include "dscoords.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "kvfont.h"

namespace {

bool white(char c) { return c == ' ' || c == '\t'; }

// Text that no X font of the screen draws (the print stream, a face the screen has
// no font for) is set in the layout's own measures, so its pieces are measured as the
// layout measured the whole: a screen font's widths are those of another scale, or
// nothing at all.
bool measuredByLayout(WPX* wp, int dex) {
  if (wp->printing) return true;
  const auto* sm = static_cast<const ScreenMetrics*>(DsGetFontFromAttrDex(wp, dex));
  return !sm || !sm->font;
}

// Gives `count` positions (chosen by pick) their share of total: the first k get
// total / count, the others one more in total's direction.
template <class Pick>
void spread(int* adjust, int total, int n, int count, Pick pick) {
  // A count of zero would divide by zero below, so adjust stays untouched and the total goes
  // unspent.
  if (count <= 0) return;
  // For total -7 over 3 positions, q is -2 and k is 2: they get -2, -2 and -3, which add up to the
  // total exactly.
  const int q = total / count, k = count - std::abs(total) % count;
  int served = 0;
  for (int i = 0; i < n && served < count; ++i) {
    if (!pick(i)) continue;
    adjust[i] = served < k ? q : q + (total < 0 ? -1 : 1);
    ++served;
  }
}

}  // namespace

// The positions are running sums of single-character widths, so the array needs n + 1 entries; the
// last one holds the width of the whole text.
void DsScreenCharWidths(WPX* wp, const char* text, int n, int dex, int* positions, int* whiteCount, int* whiteWidth,
                        int* lastWhiteWidth) {
  *whiteCount = *whiteWidth = *lastWhiteWidth = 0;
  positions[0] = 0;
  for (int i = 0; i < n; ++i) {
    const int w = DsWidthOfString(wp, text + i, 1, dex);
    positions[i + 1] = positions[i] + w;
    if (white(text[i])) ++*whiteCount, *whiteWidth += w, *lastWhiteWidth = w;
  }
}

// whiteCount must match the white characters among the first n: with fewer of them there, part of
// the total is never handed out.
void DsDistributeOverWhite(int* adjust, int total, const char* text, int n, int whiteCount) {
  spread(adjust, total, n, whiteCount, [&](int i) { return white(text[i]); });
}

// In "ab cd" only a and c qualify. White characters never do, so this pass and the one over white
// can fill the same adjust array without overwriting each other.
void DsDistributeOverInterblack(int* adjust, int total, const char* text, int n) {
  auto inter = [&](int i) { return !white(text[i]) && i + 1 < n && !white(text[i + 1]); };
  int c = 0;
  for (int i = 0; i < n; ++i) c += inter(i);
  spread(adjust, total, n, c, inter);
}

void DsAdjustGobTextLayout(WPX* wp, FmGob* gob, int screenWidth) {
  const int n = gob->text ? int(std::strlen(gob->text)) : 0;
  if (n == 0) return;
  std::vector<int> pos(size_t(n) + 1), adjust(size_t(n), 0);
  int whiteCount, whiteWidth, lastWhite;
  DsScreenCharWidths(wp, gob->text, n, gob->attrDex, pos.data(), &whiteCount, &whiteWidth, &lastWhite);
  // Positive when the text must stretch to the layout's width, negative when it must shrink.
  const int delta = gob->width - screenWidth;
  int whiteSpan = n;
  if (white(gob->text[n - 1]) && !(delta > 0 && whiteCount == 1) && gob->line) {
    const FmGob* next = gob + 1;
    const bool hasNext = next < gob->line->gobs + gob->line->numGobs;
    // White at the end of the gob, with no text following it in the next gob, takes no share of
    // the difference. A lone space that has to stretch is exempt, being the only white there is.
    if (hasNext && (next->kind != FM_TEXT || !next->text || !*next->text)) {
      whiteWidth -= lastWhite;
      whiteCount -= 1;
      whiteSpan = n - 1;
    }
  }
  if (whiteCount > 0) {
    // White may lose a quarter of its width or grow by four times it; letter pairs take the rest.
    // With 20 pixels of white and a delta of -10, the spaces give up 5 and the letter pairs 5.
    const int limit = delta < 0 ? int(whiteWidth * 0.25) : whiteWidth * 4;
    if (std::abs(delta) > limit) {
      const int sign = delta < 0 ? -1 : 1;
      DsDistributeOverWhite(adjust.data(), sign * limit, gob->text, whiteSpan, whiteCount);
      DsDistributeOverInterblack(adjust.data(), sign * (std::abs(delta) - limit), gob->text, n);
    } else {
      DsDistributeOverWhite(adjust.data(), delta, gob->text, whiteSpan, whiteCount);
    }
  } else {
    DsDistributeOverInterblack(adjust.data(), delta, gob->text, n);
  }
  int runs = 1;
  // Each nonzero adjustment ends a run after its character, so there is one run more than there
  // are adjustments.
  for (int a : adjust) runs += a != 0;
  if (runs == 1) return;
  DsGobExtra* e = DsGobExtraOf(wp, gob, runs);
  DsSubRun* out = DsGobRuns(e);
  int acc = 0, prev = -1, k = 0;
  for (int i = 0; i < n; ++i) {
    if (adjust[size_t(i)] == 0) continue;
    // For "ab cd" with 5-pixel characters and 2 pixels to add, the space gets 2: the runs are {0,
    // 3, 0, 0} and {3, 2, 17, 2}, as first, length, x and gap before.
    out[k++] = {prev + 1, i - prev, acc + pos[size_t(prev + 1)], prev < 0 ? 0 : adjust[size_t(prev)]};
    acc += adjust[size_t(i)];
    prev = i;
  }
  // The last run has length zero when the final character itself was adjusted.
  out[k++] = {prev + 1, n - prev - 1, acc + pos[size_t(prev + 1)], adjust[size_t(prev)]};
  e->numRuns = k;
}

void DsBustUpGob(WPX* wp, FmGob* gob) {
  if (gob->gobFlags & DS_GOB_FIT_DECIDED) return;
  // Set before the tests, so a gob that needs no runs is not measured again either.
  gob->gobFlags |= DS_GOB_FIT_DECIDED;
  if (gob->kind != FM_TEXT || !gob->text || !*gob->text || gob->displayMark != -1 || DsUseImgText(wp, gob->attrDex))
    return;
  const int w = DsWidthOfString(wp, gob->text, int(std::strlen(gob->text)), gob->attrDex);
  if (w != gob->width) DsAdjustGobTextLayout(wp, gob, w);
}

int DsGobCharsWidth(WPX* wp, FmGob* gob, int first, int count) {
  DsBustUpGob(wp, gob);
  if (!gob->text) return 0;
  const int n = int(std::strlen(gob->text));
  if (measuredByLayout(wp, gob->attrDex)) {
    if (first == 0 && count >= n) return gob->width;
    return DsMilsToPixX(wp, FmWidthOfString(wp, gob->text + first, std::min(count, n - first), gob->attrDex));
  }
  auto* e = static_cast<DsGobExtra*>(gob->dsPtr);
  if (!e || e->numRuns == 0) return DsWidthOfString(wp, gob->text + first, std::min(count, n - first), gob->attrDex);
  if (first == 0 && count >= n) return gob->width;
  count = std::min(count, n - first);
  const DsSubRun* runs = DsGobRuns(e);
  int r = 0;
  while (r + 1 < e->numRuns && runs[r + 1].first <= first) ++r;
  int width = 0, at = first, left = count;
  for (bool firstRun = true; r < e->numRuns && left > 0; ++r, firstRun = false) {
    if (!firstRun) width += runs[r].gapBefore;
    const int end = runs[r].first + runs[r].length, take = std::min(left, end - at);
    width += DsWidthOfString(wp, gob->text + at, take, gob->attrDex);
    at += take, left -= take;
    // A range that ends where a run ends includes the gap after it, so adjoining ranges add up: in
    // "ab cd" above, the first three characters give 17 and the last two 10, together the gob's
    // 27.
    if (left == 0 && at == end && r + 1 < e->numRuns) width += runs[r + 1].gapBefore;
  }
  return width;
}

int DsGobOffsetFromXOffset(WPX* wp, FmGob* gob, int xOffset) {
  if (!gob->text) return 0;
  DsBustUpGob(wp, gob);
  const int n = int(std::strlen(gob->text));
  // Within one bead the gob's document range caps the result, as its text may be longer than that
  // range.
  const int limit = gob->end.bead == gob->start.bead ? gob->end.offset - gob->start.offset : n;
  auto* e = static_cast<DsGobExtra*>(gob->dsPtr);
  int offset = 0;
  if (!e || e->numRuns == 0) {
    offset = DsTextOffsetFromXOffset(wp, gob->text, n, xOffset, gob->attrDex);
  } else {
    const DsSubRun* runs = DsGobRuns(e);
    for (int r = 0; r < e->numRuns; ++r) {
      const int in = DsTextOffsetFromXOffset(wp, gob->text + runs[r].first, runs[r].length, xOffset - runs[r].x,
                                             gob->attrDex);
      offset += in;
      // The search goes on to the next run only when x lies past all of this one's characters.
      if (in < runs[r].length) break;
    }
  }
  return std::min(offset, limit);
}

void DsFleshGobsIntoSubGobs(WPX* wp, FmPage* page) {
  for (int r = 0; r < page->numRects; ++r)
    for (int u = 0; u < page->rects[r].numURects; ++u)
      for (int l = 0; l < page->rects[r].urects[u].numLines; ++l) {
        FmLine& line = page->rects[r].urects[u].lines[l];
        for (int g = 0; g < line.numGobs; ++g) DsBustUpGob(wp, &line.gobs[g]);
      }
}
