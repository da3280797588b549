// The layout pass: measuring against printer metrics, then distributing the
// characters over lines inside the bounder, one free span ("intercept") of a scan
// line at a time; the line formatter with word breaks, tabs, indents, alignment and
// justification; the zoom conversion, automatic width and restart index after an
// edit. The result is nothing but pen displacements and line flags per character.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "kvtext.h"
#include "xlt.h"

namespace {

// Places measured text inside its bounder and records the result in penShift and lineFlags.
// kvtMeasuredText fills in fonts, boxes and transforms from edit.editStart on, marks the text
// measured and calls reFit. That loop finds the free spans at a height, hands them to the line
// formatter and moves down until the text is placed or the room is used up. The formatter breaks
// at words and leaves the rest to doAlignment. A line's first character carries the jump from the
// previous line's last pen position, so moving a line means changing its penShift and the running
// pen together. Zooming comes last.
char* layoutError(const char* message, const char* detail = nullptr) { return getErrString(XLT(message), detail); }

bool lineBreak(unsigned c) { return c == 10 || c == 13; }
bool breakable(unsigned c) { return c == 32 || c == 9 || c == 10 || c == 13; }

// Sums of a line's positions are held to 32 bits (kvtHeld).
Point add(Point a, Point b) { return kvtHeldSum(a, b); }
// The difference is taken in 64 bits before it is held, so coordinates at opposite ends of the
// range cannot wrap.
Point sub(Point a, Point b) { return {kvtHeld(int64_t(a.x) - b.x), kvtHeld(int64_t(a.y) - b.y)}; }
Point step(const PerChar& r) { return add(r.plainSpacing, r.plainAdvanceVector); }

Point forward(Point p, const Sxrt* m) {
  Point o;
  forwardSXRT(p.x, p.y, &o.x, &o.y, m);
  return o;
}
Point reverse(Point p, const Sxrt* m) {
  Point o;
  reverseSXRT(p.x, p.y, &o.x, &o.y, m);
  return o;
}

}  // namespace

// --- Intercepts ----------------------------------------------------------------------

int defaultGetIntercepts(Kvtext* text, int y, Intercepts* out, TxBounder* bounder) {
  // The list's previous spans are freed first, so a caller can reuse one list for scan after scan,
  // but must start it with a null segs. Without a bounder there is a single span from the text's
  // own x to INT_MAX, which lets a line run on until a line break.
  if (!out) return 0;
  txfree(out->segs);
  out->segs = nullptr;
  out->count = 0;
  if (!bounder || bounder->pathCount == 0) {
    out->segs = static_cast<Segment*>(txloc(text->heap, sizeof(Segment)));
    if (out->segs) {
      out->segs[0] = {text->pos.x, y, INT_MAX, y};
      out->count = 1;
    }
    return 1;
  }
  int n = 0, cap = 0;
  int* xs = nullptr;
  for (int p = 0; p < bounder->pathCount; p++) {
    const BounderPath& bp = bounder->paths[p];
    for (int i = 1; i < bp.pointCount; i++) {
      const Point a = bp.points[i - 1], b = bp.points[i];
      const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      // The half-open test counts a corner shared by two edges once. With edges from y 0 to 10 and
      // 10 to 20, a scan at 10 meets the first and not the second. Horizontal edges have lo equal
      // to hi and drop out, so the division by the height below is not degenerate.
      if (!(lo < y && y <= hi)) continue;
      const Point H = a.y > b.y ? a : b, L = a.y > b.y ? b : a;
      int x = H.x;
      // Interpolates from the lower end H. With H at (100, 200), L at (0, 0) and y 50 the slope is
      // 2, so x is 100 - 150 / 2 = 25. Vertical edges skip this, as their slope would divide by
      // zero.
      if (H.x != L.x) x = int(H.x + (y - H.y) / (double(H.y - L.y) / double(H.x - L.x)));
      if (n == cap) {
        cap = cap ? cap * 2 : 8;
        auto* grown = static_cast<int*>(retxloc(text->heap, xs, long(sizeof(int)) * cap));
        if (!grown) break;
        xs = grown;
      }
      xs[n++] = x;
    }
  }
  // Sorted crossings pair up as entry and exit. Crossings 120, 10, 80, 50 with margins of 5 give
  // the spans 15 to 45 and 85 to 115. A pair that the margins close up is dropped, so count may
  // end below the n / 2 spans allocated.
  std::sort(xs, xs + n);
  if (n >= 2) out->segs = static_cast<Segment*>(txloc(text->heap, sizeof(Segment) * (n / 2)));
  for (int k = 0; out->segs && k + 1 < n; k += 2) {
    const int x0 = kvtHeld(int64_t(xs[k]) + text->leftMargin), x1 = kvtHeld(int64_t(xs[k + 1]) - text->rightMargin);
    if (x0 < x1) out->segs[out->count++] = {x0, y, x1, y};
  }
  // For justified text of fixed width without a fieldWidth, the right end of the first span comes
  // from formatWidth plus 50 instead of the bounder's edge.
  if (text->alignment == 3 && kvtFixedWidth(text) && text->fieldWidth == 0 && out->count > 0)
    out->segs[0].x1 = kvtHeld(int64_t(text->formatWidth) + out->segs[0].x0 + 50);
  txfree(xs);
  return 1;
}

// Intersects two span lists: 0 to 100 with 20 to 40 and 60 to 150 gives 20 to 40 and 60 to 100.
// Spans that merely touch do not overlap. The heights are taken from a. A null result means no
// common room, a null input or no memory. The caller owns the list and releases it with
// kvtFreeIntercepts.
Intercepts* kvtCombineIntercepts(const Intercepts* a, const Intercepts* b, void* heap) {
  if (!a || !b) return nullptr;
  auto overlaps = [](const Segment& p, const Segment& q) { return q.x0 < p.x1 && p.x0 < q.x1; };
  int n = 0;
  // Counting the overlaps first sizes the array exactly; the loop below must use the same test, or
  // it would write past the end.
  for (int i = 0; i < a->count; i++)
    for (int j = 0; j < b->count; j++) n += overlaps(a->segs[i], b->segs[j]);
  if (n == 0) return nullptr;
  auto* out = static_cast<Intercepts*>(txloc(heap, sizeof(Intercepts)));
  if (!out) return nullptr;
  out->segs = static_cast<Segment*>(txloc(heap, sizeof(Segment) * n));
  out->count = 0;
  if (!out->segs) {
    txfree(out);
    return nullptr;
  }
  for (int i = 0; i < a->count; i++)
    for (int j = 0; j < b->count; j++) {
      const Segment& p = a->segs[i];
      const Segment& q = b->segs[j];
      if (overlaps(p, q)) out->segs[out->count++] = {std::max(p.x0, q.x0), p.y0, std::min(p.x1, q.x1), p.y1};
    }
  return out;
}

// Frees the list structure along with its spans, so it is meant for lists from
// kvtCombineIntercepts. Lists held on the stack, as in reFit, have just their segs freed.
void kvtFreeIntercepts(Intercepts* list) {
  if (!list) return;
  txfree(list->segs);
  txfree(list);
}

// Copies paths into dst with arrays of their own. Whatever dst held is overwritten without being
// freed.
void kvtFixPaths(int count, const BounderPath* src, BounderPath* dst, void* heap) {
  for (int i = 0; i < count; i++) {
    const BounderPath& s = src[i];
    BounderPath& d = dst[i];
    d = {s.pointCount, s.pointCount2, nullptr, nullptr};
    if (s.pointCount2 != 0) {
      // A path with a second point array is opened into separate edges, each inner point being
      // written twice: points A, B, C become A, B, B, C, which is 2 * 3 - 2 = 4. Paths of one
      // point or none give zero.
      const int m = std::max(0, 2 * s.pointCount - 2);
      d.pointCount = m;
      if (m) d.points = static_cast<Point*>(txloc(heap, sizeof(Point) * m));
      for (int j = 0; d.points && j + 1 < s.pointCount; j++) {
        d.points[2 * j] = s.points[j];
        d.points[2 * j + 1] = s.points[j + 1];
      }
      d.points2 = static_cast<Point*>(txloc(heap, sizeof(Point) * s.pointCount2));
      if (d.points2 && s.points2) std::memcpy(d.points2, s.points2, sizeof(Point) * size_t(s.pointCount2));
    } else if (s.pointCount > 0) {
      d.points = static_cast<Point*>(txloc(heap, sizeof(Point) * s.pointCount));
      if (d.points) std::memcpy(d.points, s.points, sizeof(Point) * size_t(s.pointCount));
    }
  }
}

// --- Indents, tabs -------------------------------------------------------------------

int firstLeftOffset(Kvtext*, const TxAttr* run) {
  // The run must have an indent; kvtGetIndentLineVals checks that beforehand.
  const Indent* in = run->indent;
  const Bullet* b = in->bullet;
  // The first line's text must clear the bullet. With leftIndent 500, firstIndent 200 and a bullet
  // 100 wide the result is 500; a bullet 400 wide pushes it to 600. A hidden bullet, or one
  // without a size, takes no room.
  if (b && b->showBullet && b->width && b->height) return std::max(in->leftIndent, kvtHeld(int64_t(in->firstIndent) + b->width));
  return in->firstIndent;
}

// Gives the step down to the line starting at index and the offsets for both its ends. Index 0 or
// a line feed there means the first line of a paragraph; a carriage return does not. The offsets
// are added to the span's ends by addIndents, so a negative right value narrows the line. A run
// without an indent yields three zeros.
void kvtGetIndentLineVals(Kvtext* text, TxAttr* run, const Sxrt*, int index, int* advance, int* right, int* left) {
  *advance = *right = *left = 0;
  if (!run || !run->indent) return;
  const Indent* in = run->indent;
  if (index == 0 || (index < text->length && text->chars[index] == 10)) {
    *left = firstLeftOffset(text, run);
    *advance = in->spaceBefore;
    if (index > 0) {
      // Walks back to the line feed that opened the previous paragraph, or to character 0, and
      // adds the spaceAfter of the run found there. A spaceBefore of 100 after a paragraph with
      // spaceAfter 50 gives a step of 150.
      int k = index - 1;
      while (k > 0 && text->chars[k] != 10) k--;
      const TxAttr* prev = kvtAttrAtPos(text, k);
      if (prev && prev->indent) *advance = kvtHeld(int64_t(*advance) + prev->indent->spaceAfter);
    }
  } else {
    *left = in->leftIndent;
    *advance = in->lineAdvance;
  }
  *right = in->rightIndent;
}

// A scaled step that truncates to nothing gives no further stops rather than a loop.
int kvtGetTabWidth(Kvtext* text, int x, int zoomed) {
  // Returns the distance from x to the next tab stop, with x measured from the text's left edge. A
  // tab width below 1 switches tabs off, and a negative x is brought to the edge itself.
  if (text->tabWidth < 1) return 0;
  auto scaled = [&](int v) { return zoomed ? int(double(text->zoomX) * v / 1000) : v; };
  if (x < 0) return -x;
  int s = 0;
  for (int k = 0; k < text->tabCount && text->tabStops; k++) {
    // Stops are stored as distances from the one before. With stops 500 and 300, an x of 600
    // passes 500 and reaches 800, so the tab is 200 wide. An x exactly on a stop moves to the next
    // one.
    s += scaled(text->tabStops[k]);
    if (s > x) return s - x;
  }
  const int every = scaled(text->tabWidth);
  if (every < 1) return 0;
  // Past the last stop the regular width takes over, counted from that stop. With the stops ending
  // at 800, a width of 1000 and x 900, m is 1 and the tab measures 800 + 1000 - 900 = 900.
  const long m = (long(x) - s) / every + 1;
  return int(s + m * every - x);
}

// --- The line formatter ------------------------------------------------------------------

int kvtWordBreak(Kvtext* text, int start, int count, int hyphens, Point* pen) {
  // Returns how many of the count characters stay on the line and takes the steps of the dropped
  // ones off the pen. If "the qu" of "the quick" fitted, the scan stops at the space and returns
  // 4, and the pen loses the q and the u.
  const int last = start + count - 1;
  if (last >= text->length - 1) return count;
  // The line ends exactly at the end of a word, so nothing needs to be given back.
  if (!breakable(text->chars[last]) && breakable(text->chars[last + 1])) return count;
  // The line's first character is not tried as a break. If nothing else serves, the full count is
  // returned and the word is split, which keeps the layout moving forward.
  for (int k = last; k >= start + 1; k--) {
    const unsigned c = text->chars[k];
    if (c == 32 || c == 9 || (hyphens && c == 45)) {
      for (int j = k + 1; j <= last; j++) *pen = sub(*pen, step(text->perChars[j]));
      return k - start + 1;
    }
  }
  return count;
}

namespace {

// Pulls the line's first character back by the width of the leading spaces, so that the first
// visible character stands at the line start. Two spaces of 250 shift it by -500. The spaces keep
// their advances, so the pen has to move by the same amount.
void hangLeadingSpaces(Kvtext* text, int start, int last, Point* pen) {
  PerChar* pc = text->perChars;
  for (int i = start; i <= last && text->chars[i] == 32; i++) {
    pc[start].penShift = sub(pc[start].penShift, pc[i].plainAdvanceVector);
    *pen = sub(*pen, pc[i].plainAdvanceVector);
    pc[i].lineFlags |= kSpaceSkipped;
  }
}

// Trailing spaces are skipped; returns their advance.
Point skipTrailingSpaces(Kvtext* text, int start, int last) {
  Point w{0, 0};
  for (int i = last; i >= start && text->chars[i] == 32; i--) {
    text->perChars[i].lineFlags |= kSpaceSkipped;
    w = add(w, text->perChars[i].plainAdvanceVector);
  }
  return w;
}

}  // namespace

// Spreads the remaining room over the spaces between words. Used receives the line's length from
// its first visible character, from which doAlignment sets the pen anew.
void justifyLine(Kvtext* text, int start, int count, Point remaining, Point* used) {
  PerChar* pc = text->perChars;
  const int last = start + count - 1;
  int first = start;
  while (first <= last && text->chars[first] == 32) {
    pc[start].penShift = sub(pc[start].penShift, pc[first].plainAdvanceVector);
    pc[first].lineFlags |= kSpaceSkipped;
    // Leading and trailing spaces do not count as gaps, and their width goes back into the room to
    // be shared out.
    remaining = add(remaining, pc[first].plainAdvanceVector);
    first++;
  }
  int gaps = 0;
  for (int i = first; i <= last; i++) gaps += text->chars[i] == 32;
  int lastVisible = last;
  while (lastVisible > first && text->chars[lastVisible] == 32) {
    pc[lastVisible].lineFlags |= kSpaceSkipped;
    remaining = add(remaining, pc[lastVisible].plainAdvanceVector);
    gaps--;
    lastVisible--;
  }
  if (gaps > 0) {
    // The remainder goes to the last gaps, one unit each. For a room of 100 and 3 gaps, qx is 33
    // and rx is 1, so the gaps grow by 33, 33 and 34 and the line ends exactly at the edge.
    const int qx = remaining.x / gaps, rx = remaining.x % gaps;
    const int qy = remaining.y / gaps, ry = remaining.y % gaps;
    const bool transformed = !kvtUntransformed(text);
    int g = 0;
    for (int i = first; i < lastVisible; i++) {
      if (text->chars[i] != 32) continue;
      pc[i + 1].penShift.x += qx + (g >= gaps - rx ? 1 : 0);
      // Untransformed text keeps its y displacement unchanged within the line, because kvtEditPos
      // takes a nonzero penShift.y for the start of a line.
      if (transformed) pc[i + 1].penShift.y += qy + (g >= gaps - ry ? 1 : 0);
      g++;
    }
  }
  Point u{0, 0};
  for (int i = first; i <= last; i++) {
    u = add(u, pc[i].plainAdvanceVector);
    // The first character's own shift is the jump from the previous line and not part of this
    // line's length.
    if (i > start) u = add(u, pc[i].penShift);
  }
  *used = u;
}

// Moves a finished line within its span: 0 is left, 1 centred, 2 right and 3 justified. Where the
// line moves as a whole, penShift and pen change by the same vector, as the next line's jump is
// computed from the pen.
void doAlignment(Kvtext* text, Segment* seg, Point* lineStart, Point* pen, int start, int count) {
  PerChar* pc = text->perChars;
  const Point segStart{seg->x0, seg->y0}, segEnd{seg->x1, seg->y1};
  Point used = sub(*pen, segStart);
  const int last = start + count - 1;
  int a = text->alignment;
  // The last line of the text, and a line followed by two line breaks, is set left instead of
  // being stretched.
  if (a == 3 && (last >= text->length - 1 ||
                 (last + 2 < text->length && lineBreak(text->chars[last + 1]) && lineBreak(text->chars[last + 2]))))
    a = 0;
  switch (a) {
    case 0:
      // Spaces that open the whole text are kept as an indent; on later lines they are left over
      // from a break and hang out to the left.
      if (start != 0) hangLeadingSpaces(text, start, last, pen);
      skipTrailingSpaces(text, start, last);
      break;
    case 1: {
      hangLeadingSpaces(text, start, last, pen);
      used = sub(used, skipTrailingSpaces(text, start, last));
      // Trailing spaces do not count for centring. In a span of 1000, a line of 600 with 100 of
      // trailing spaces uses 500, leaving 500 free and a shift of 250.
      const Point freeSpace = sub(sub(segEnd, segStart), used);
      const Point half{freeSpace.x / 2, freeSpace.y / 2};
      pc[start].penShift = add(pc[start].penShift, half);
      *pen = add(*pen, half);
      break;
    }
    case 2: {
      used = sub(used, skipTrailingSpaces(text, start, last));
      // Leading spaces are flagged but stay in the used width; only trailing ones are taken off.
      for (int i = start; i <= last && text->chars[i] == 32; i++) pc[i].lineFlags |= kSpaceSkipped;
      const Point freeSpace = sub(sub(segEnd, segStart), used);
      pc[start].penShift = add(pc[start].penShift, freeSpace);
      *pen = add(*pen, freeSpace);
      break;
    }
    case 3: {
      Point u;
      justifyLine(text, start, count, sub(segEnd, *pen), &u);
      *pen = add(*lineStart, u);
      break;
    }
    default: break;
  }
}

// Places characters from start until the span is full or a line break comes. On entry penEnd is
// where the previous line stopped, on return where this one does. The result is 1 if text was left
// over and 0 at the end of the text; count may be 0 when not even the first character fits. Bad
// arguments return 0 without touching the outputs.
int defaultLineFormatter(Kvtext* text, int start, Segment* seg, Point* lineStart, Point* penEnd, int* count,
                         int hidden, Sxrt* xform, int* maxBottom) {
  if (!text || !lineStart || !penEnd || !count || !text->perChars || start > text->length - 1) return 0;
  PerChar* pc = text->perChars;
  pc[start].penShift = sub(*lineStart, *penEnd);
  pc[start].lineFlags = uint8_t((pc[start].lineFlags | kLineStart) & ~kSpaceSkipped);
  Point pen = *lineStart;
  // Overlap is tested against the bottoms of earlier lines, so this line's own characters go into
  // localMax and must not change the value compared with.
  const int entryMax = *maxBottom;
  int localMax = entryMax;
  int n = 0, broke = 0;
  bool inTabs = false, tabsIgnored = false;
  const bool transformed = !kvtUntransformed(text);
  // The span's ends are in turned coordinates, while fitting is a question of width along the
  // line, so both are mapped back first.
  const int segEnd = transformed ? reverse({seg->x1, seg->y1}, xform).x : seg->x1;
  for (int i = start; i < text->length; i++) {
    const unsigned c = text->chars[i];
    PerChar& r = pc[i];
    // A line break belongs to the line it opens, not to the one it ends. Accepting it at the start
    // position is what lets the layout get past it.
    if (lineBreak(c) && i != start) {
      broke = 1;
      break;
    }
    const int64_t top = int64_t(lineStart->y) + r.boxY;
    if (text->edit.layoutFlags == 0 && top < entryMax) text->edit.layoutFlags = kLinesOverlap;
    localMax = int(std::clamp<int64_t>(std::max<int64_t>(localMax, top + r.boxHeight - 1), INT32_MIN, INT32_MAX));
    if (c == 9) {
      if (!inTabs) {
        inTabs = true;
        // Whether tabs are ignored is asked once for a series of adjacent tabs and holds for the
        // whole series.
        tabsIgnored = kvtNeedToIgnoreTabs(text, i);
      }
      const int w = tabsIgnored ? 0 : kvtGetTabWidth(text, pen.x - text->pos.x, 0);
      r.plainAdvanceVector.x = w;
      // Layout works with the unzoomed width and the screen with the zoomed one: 400 at a zoomX of
      // 1500 becomes 600.
      r.advanceVector.x = int(double(w) * text->zoomX / 1000);
    } else {
      inTabs = false;
    }
    const Point s = step(r);
    const bool fits = transformed ? int64_t(reverse(pen, xform).x) + reverse(s, xform).x <= segEnd
                                  : int64_t(pen.x) + s.x <= seg->x1;
    if (!fits) {
      broke = 1;
      break;
    }
    n++;
    pen = add(pen, s);
    r.lineFlags = uint8_t((r.lineFlags & ~kOverflow) | (hidden ? kOverflow : 0));
    if (i < text->length - 1) {
      // Clears what an earlier layout left on the next character. Should it open the following
      // line, the formatter sets its shift and flags again on entry.
      pc[i + 1].penShift = {0, 0};
      pc[i + 1].lineFlags &= uint8_t(~(kLineStart | kSpaceSkipped));
    }
  }
  if (n > 0) {
    if (broke) n = kvtWordBreak(text, start, n, 1, &pen);
    if (n) {
      if (text->bounder.pathCount || text->fieldWidth) doAlignment(text, seg, lineStart, &pen, start, n);
      *penEnd = pen;
    }
  }
  *count = n;
  *maxBottom = localMax;
  return broke;
}

// Shifts text without a bounder so that its middle or right edge falls on alignPos.x. With
// alignPos.x 1000, a box starting at 10 and a width of 400, centring gives 1000 - 210 = 790 and
// right alignment 590. If the box cannot be had, the position stays as it was.
void kvtAlignPos(Kvtext* text) {
  if (text->alignment != 1 && text->alignment != 2) return;
  int32_t r[4];
  if (char* err = getOverallBounder(text, 0, -1, r)) {
    freeErrString(err);
    return;
  }
  text->pos.x = kvtHeld(int64_t(text->alignPos.x) - (int64_t(r[0]) + (text->alignment == 1 ? r[2] / 2 : r[2])));
}

// --- Measuring -------------------------------------------------------------------------

char* kvtMeasuredText(Kvtext* text) {
  if (!text) return layoutError("The text pointer is null..");
  if (!(text->stateFlags & kAttrsReady)) kvtDefaultText(text);
  if (!text->perChars && text->length > 0) {
    text->perChars = static_cast<PerChar*>(txloc(text->heap, sizeof(PerChar) * text->length));
    if (!text->perChars) return layoutError("Out of memory..");
    // Zeroed records have kTargetMeasured off, so new characters get measured below.
    std::memset(text->perChars, 0, sizeof(PerChar) * size_t(text->length));
    text->perCharCapacity = text->length;
  }
  int off = 0;
  TxAttr* first = attrSegAtPos(text, text->edit.editStart, &off);
  // Starts at the run that holds editStart, with pos as that run's first character. Earlier runs
  // and characters keep their values.
  int pos = text->edit.editStart - off;
  for (int ri = first ? int(first - text->runs) : text->runCount; ri < text->runCount; ri++) {
    TxAttr* run = &text->runs[ri];
    if (!run->fontFullName) {
      if (char* err = kvGetFontRecordName(run->fontName, run->bold, run->italic, &run->fontFullName)) return err;
      if (!run->fontFullName) return layoutError("The font family name is null..");
    }
    if (char* err = kvGetFontRecord(run->fontFullName, &run->fontRecord)) return err;
    if (run->fontRecord->metricsFileCount < 1 || !run->fontRecord->metricsFiles[0])
      return layoutError("The target metrics filename is null for font name", run->fontFullName);
    if (char* err = kvGetTargetMetrics(run->fontRecord->metricsFiles[0], run->fontRecord, &run->targetMetrics))
      return err;
    const TargetMetrics* tm = run->targetMetrics;
    run->underlinePos = -tm->underlinePosition;
    run->underlineThickness = tm->underlineThickness;
    const XCharStruct& mb = tm->font->xfont->max_bounds;
    run->maxBoxX = emToMils(mb.lbearing, run->size);
    run->maxBoxY = emToMils(-mb.ascent, run->size);
    run->maxBoxWidth = emToMils(mb.rbearing - mb.lbearing + 1, run->size);
    run->maxBoxHeight = emToMils(mb.ascent + mb.descent, run->size);
    // The transforms are computed once and kept until the flag is cleared: one with the zoom for
    // the screen, one at 1000 for layout.
    if (!(run->zoomedXform.flags & kSxrtComputed)) {
      TxXform& q = run->charXform;
      const bool plain = q.scaleX == 10000 && q.scaleY == 10000 && q.shear == 0 && q.angle == 0;
      q.flags = plain ? (q.flags | 1) : (q.flags & ~1u);
      // A nonzero layoutFlags also stops the formatter from testing for overlapping lines.
      if (q.angle || q.shear) text->edit.layoutFlags |= kFieldRotated;
      kvtWriteTargetCtm(text->zoomX, text->zoomY, &q, &text->fieldXform, &run->zoomedXform);
      kvtWriteTargetCtm(1000, 1000, &q, &text->fieldXform, &run->plainXform);
      run->zoomedXform.flags |= kSxrtComputed;
      run->plainXform.flags |= kSxrtComputed;
    }
    const int from = std::max(pos, text->edit.editStart), to = std::min(pos + run->count, text->length);
    for (int i = from; i < to; i++) {
      PerChar& r = text->perChars[i];
      if (r.charFlags & kTargetMeasured) continue;
      r.ch = text->chars[i];
      updateTargetChar(text, run, &r);
      r.charFlags |= kTargetMeasured;
    }
    pos += run->count;
  }
  // Must be set before reFit, which sends unmeasured text back here and would otherwise recurse
  // without end.
  text->stateFlags |= kMeasured;
  int last = 0;
  return reFit(text, &last);
}

char* constructForPrint(Kvtext* text) {
  if (text && (text->stateFlags & kMeasured)) return nullptr;
  return kvtMeasuredText(text);
}

// Finds the first line's position. Fixed-width text takes it from the first path's top edge, with
// alignPos at its left, middle or right: corners at 100 and 500 give 300 when centred. Other text
// scans down a line height at a time until a span turns up. If the intercept function fails, the
// position is left alone.
void setPosFromBounder(Kvtext* text, int lineHeight, GetInterceptsFunc intercepts, TxBounder* bounder,
                       const int32_t* rect, const Sxrt* xform) {
  const int LH = lineHeight ? lineHeight : getDefaultLineHeight(text);
  const bool fixed = kvtFixedWidth(text);
  if (fixed && bounder->pathCount > 0 && bounder->paths[0].pointCount >= 2) {
    const Point p0 = bounder->paths[0].points[0];
    const int x1 = bounder->paths[0].points[1].x;
    text->pos = {p0.x, kvtHeld(int64_t(LH) + p0.y + 1)};
    text->alignPos.y = text->pos.y;
    text->alignPos.x = text->alignment == 1 ? kvtHeld(p0.x + (int64_t(x1) - p0.x) / 2) : text->alignment == 2 ? x1 : p0.x;
  } else {
    const int y0 = kvtHeld(int64_t(rect ? rect[1] : text->bounderTop) + text->topMargin);
    int y = y0;
    Intercepts list{0, nullptr};
    bool found = false;
    for (;;) {
      if (!intercepts(text, y, &list, bounder)) {
        txfree(list.segs);
        return;
      }
      if (list.count > 0) {
        text->pos = {list.segs[0].x0, list.segs[0].y0};
        found = true;
        break;
      }
      if (y > text->bounderBottom) break;
      // Without a positive step the scan would stay at the same height for ever.
      if (LH < 1) break;
      y = kvtHeld(int64_t(y) + LH);
      if (int64_t(y) - y0 > 1020000) break;
    }
    txfree(list.segs);
    if (!found) text->pos = {0, y};
  }
  // Without a transform the caller maps the position itself (the cursor of an empty
  // turned text does).
  if (xform && !(kvtUntransformed(text) && text->zoomX == 1000 && text->zoomY == 1000)) {
    text->pos = forward(text->pos, xform);
    if (fixed) text->alignPos = forward(text->alignPos, xform);
  }
}

// --- The driver ------------------------------------------------------------------------

namespace {

void markOverflow(Kvtext* text, int from) {
  for (int i = from; i < text->length; i++) {
    text->perChars[i].lineFlags |= kOverflow;
    // Marks the characters as changed so that needLift has their old image erased.
    if (text->edit.trackEdits) text->perChars[i].charFlags |= kAttrChanged;
  }
}

// Both offsets go to the first span; further spans of the same line keep their ends.
void addIndents(Intercepts* list, int left, int right) {
  if (list && list->count > 0) {
    list->segs[0].x0 = kvtHeld(int64_t(list->segs[0].x0) + left);
    list->segs[0].x1 = kvtHeld(int64_t(list->segs[0].x1) + right);
  }
}

}  // namespace

namespace {

// How much further down than its first run asks the line of count characters from
// start must stand for its tallest run: the largest step (the space before a
// paragraph's first line, the line advance of its others) of the runs on the line,
// less the first run's. The line break a line starts with is the paragraph's end,
// not one of its characters.
int tallestRunDrop(Kvtext* text, int start, int count) {
  int off = 0;
  const TxAttr* first = attrSegAtPos(text, start, &off);
  if (!first || !first->indent) return 0;
  const bool paragraph = text->chars[start] == 10;
  auto step = [&](const TxAttr* run) { return paragraph ? run->indent->spaceBefore : run->indent->lineAdvance; };
  const int used = step(first);
  int tallest = used;
  // Skips the opening line break. With a first run asking 120 and a taller one 200 on the line,
  // the result is 80; a line with nothing but its break needs no drop.
  const int from = paragraph ? start + 1 : start, end = start + count;
  if (from >= end) return 0;
  const TxAttr* run = attrSegAtPos(text, from, &off);
  for (int pos = from - off, i = run ? int(run - text->runs) : text->runCount; i < text->runCount && pos < end;
       pos += text->runs[i].count, i++) {
    const TxAttr& r = text->runs[i];
    if (r.count > 0 && r.indent) tallest = std::max(tallest, step(&r));
  }
  return tallest - used;
}

}  // namespace

// Runs the line loop and returns null or an error string. Last receives the index just before the
// final line, held at 0, or the last character when there is neither bounder nor fixed width. S is
// the next character to place, P the line start and O the pen the previous line left.
char* reFit(Kvtext* text, int* last) {
  if (!text) return layoutError("reFit: Text address is null..");
  const bool fixed = kvtFixedWidth(text);
  if (text->bounder.pathCount == 0 && !fixed && text->length) {
    kvtAlignPos(text);
    if (last) *last = text->length - 1;
    return nullptr;
  }
  const bool plain = kvtUntransformed(text);
  Sxrt fx;
  std::memset(&fx, 0, sizeof fx);
  defaultTransform(&fx);
  if (!plain) kvtGetFieldXform(text, 1000, 1000, &fx);
  if (fixed) kvtIntSetFieldWidth(text, kvtGetMaxWidth(text, &fx), &fx);
  if (text->length == 0) return nullptr;
  if (!(text->stateFlags & kMeasured)) return kvtMeasuredText(text);
  GetInterceptsFunc intercepts = text->getIntercepts ? text->getIntercepts : defaultGetIntercepts;
  LineFormatterFunc formatter = text->lineFormatter ? text->lineFormatter : defaultLineFormatter;
  // Turned text is laid out against an unturned copy of the bounder, with scan heights mapped back
  // and spans mapped forward. The copy is released at the end.
  TxBounder* owned = plain ? nullptr : dexformedBounderCopy(text, &fx);
  TxBounder* b = owned ? owned : &text->bounder;
  int32_t rect[4] = {};
  if (b->pathCount > 0) getTxBounderRect(b, rect);
  const int bottomLimit = int(std::clamp<int64_t>(int64_t(rect[1]) + rect[3] - text->bottomMargin, INT32_MIN, INT32_MAX));
  const int LH0 = text->lineHeight ? text->lineHeight : getDefaultLineHeight(text);
  const Point V0 = plain ? Point{0, LH0} : forward({0, LH0}, &fx);
  int LH = LH0;
  Point V = V0;
  PerChar* pc = text->perChars;
  Point P;
  int S;
  // Restarting at the edit needs unzoomed shifts, since kvtZoomFormattedText overwrites them, and
  // a layout whose earlier lines cannot move. Otherwise everything is placed anew from character
  // 0.
  if (text->zoomX == 1000 && text->zoomY == 1000 && !(fixed && text->alignment) && text->oldText &&
      text->edit.editStart < text->length) {
    S = text->edit.editStart;
    const Kvtext* from = S != 0 ? text->oldText : text;
    P = from->pos;
    if (from->perChars && from->length > 0) P = add(P, add(from->perChars[0].penShift, from->perChars[0].spacing));
  } else {
    setPosFromBounder(text, LH0, intercepts, b, nullptr, &fx);
    S = 0;
    P = text->pos;
    pc[0].penShift = {0, 0};
  }
  // Chosen so that the formatter's lineStart - penEnd gives back the character's existing shift
  // when the line starts at P.
  Point O = sub(P, pc[S].penShift);
  int R = 0, L = 0;
  auto indentValues = [&](int at) {
    TxAttr* run = kvtAttrAtPos(text, at);
    if (run && run->indent) {
      int adv;
      kvtGetIndentLineVals(text, run, &fx, at, &adv, &R, &L);
      LH = adv ? adv : LH0;
      V = plain ? Point{0, LH} : forward({0, LH}, &fx);
    } else {
      LH = LH0;
      V = V0;
      R = L = 0;
    }
  };
  indentValues(S);
  int broke = 1, lastSeg = 1, overflow = 0, maxBottom = -1073741823, segIndex = 0, lastLine = S;
  Intercepts field{0, nullptr}, atY{0, nullptr}, above{0, nullptr}, below{0, nullptr};
  Intercepts* band = nullptr;
  Intercepts* cur = nullptr;
  char* err = nullptr;
  for (;;) {
    const int y = plain ? P.y : reverse(P, &fx).y;
    if (y >= bottomLimit || int64_t(y) - rect[1] > 1020000) {
      // The rest of the text is hidden, but the loop still formats one line with the overflow flag
      // before it stops.
      markOverflow(text, S);
      overflow = 1;
    }
    bool fetched = false;
    if (broke && lastSeg && !overflow) {
      fetched = true;
      if (plain && (b->bounderFlags & 1)) {
        if (!intercepts(text, y, &field, b)) {
          err = layoutError("Couldn't find bounder edges..");
          break;
        }
        cur = y <= bottomLimit ? &field : nullptr;
        if (cur) addIndents(cur, L, R);
      } else {
        // A line needs room over its whole height, so spans at three heights are intersected. For
        // y 300 and LH 100 these are 250, 300 and 320.
        const int y1 = kvtHeldReal(y - 0.5 * LH), y3 = kvtHeldReal(y + 0.2 * LH);
        if (!intercepts(text, y1, &above, b) || !intercepts(text, y, &atY, b) || !intercepts(text, y3, &below, b)) {
          err = layoutError("Couldn't find bounder edges..");
          break;
        }
        addIndents(&above, L, R);
        addIndents(&atY, L, R);
        addIndents(&below, L, R);
        kvtFreeIntercepts(band);
        band = nullptr;
        if (Intercepts* two = kvtCombineIntercepts(&atY, &above, text->heap)) {
          band = kvtCombineIntercepts(two, &below, text->heap);
          kvtFreeIntercepts(two);
        }
        for (int k = 0; band && k < band->count; k++) {
          Segment& s = band->segs[k];
          s.y0 = s.y1 = y;
          if (!plain) {
            const Point a = forward({s.x0, s.y0}, &fx), e = forward({s.x1, s.y1}, &fx);
            s = {a.x, a.y, e.x, e.y};
          }
        }
        cur = band;
      }
    }
    const bool hasSegs = cur && cur->count > 0;
    if ((fetched || overflow) && hasSegs) {
      segIndex = 0;
      P = {cur->segs[0].x0, cur->segs[0].y0};
    }
    int N = 0;
    if (hasSegs) {
      lastSeg = segIndex == cur->count - 1;
      if (segIndex == 0) lastLine = S;
      broke = formatter(text, S, &cur->segs[segIndex], &P, &O, &N, overflow, &fx, &maxBottom);
    } else {
      lastSeg = 1;
    }
    // At a fixed width, a line that takes no character is treated as having run out of room.
    if (N == 0 && fixed) overflow = 1;
    // A line stands as far below the one before as its tallest run asks: the step
    // to it was taken from the run it starts with, and a small run there would put
    // its larger ones into the line above.
    if (hasSegs && N > 0 && S > 0 && cur->count == 1) {
      const int drop = tallestRunDrop(text, S, N);
      if (drop > 0) {
        // Lowering P, O and the first character's shift together moves this line and those after
        // it, while the next line's jump stays right.
        const Point down = plain ? Point{0, drop} : forward({0, drop}, &fx);
        P = add(P, down);
        O = add(O, down);
        pc[S].penShift = add(pc[S].penShift, down);
      }
    }
    if (hasSegs) {
      if (S + N >= text->length) break;
      S += N;
    }
    if (broke) {
      if (lastSeg) {
        indentValues(S);
        if (plain) P.y += LH;
        else P = add(P, V);
      } else {
        segIndex++;
        P = {cur->segs[segIndex].x0, cur->segs[segIndex].y0};
      }
    }
    if (overflow) break;
    // A step of zero would not get down to another scan line.
    if (plain ? LH <= 0 : (V.x == 0 && V.y == 0)) break;
  }
  if (last) *last = lastLine > 0 ? lastLine - 1 : 0;
  if (!err && (text->zoomX != 1000 || text->zoomY != 1000)) kvtZoomFormattedText(text);
  txfree(field.segs);
  txfree(atY.segs);
  txfree(above.segs);
  txfree(below.segs);
  kvtFreeIntercepts(band);
  if (owned) {
    freeBounder(owned);
    txfree(owned);
  }
  return err;
}

// Converts a finished layout to screen units. The first pass notes the zoomed place of the
// displaced characters, the second works out shifts that reach it with screen advances. If a
// character belongs at 2000 and the screen pen stands at 1990, its shift is 10, so rounding does
// not build up from line to line. It scales pos and alignPos in place, so running it twice would
// zoom twice.
void kvtZoomFormattedText(Kvtext* text) {
  const float fx = text->zoomX / 1000.0f, fy = text->zoomY / 1000.0f;
  PerChar* pc = text->perChars;
  int n = 0;
  for (int i = 0; i < text->length; i++) n += pc[i].penShift.x != 0 || pc[i].penShift.y != 0;
  auto* points = static_cast<Point*>(txloc(text->heap, sizeof(Point) * (n ? n : 1)));
  if (!points) return;
  Point pen = text->pos;
  int k = 0;
  for (int i = 0; i < text->length; i++) {
    if (pc[i].penShift.x != 0 || pc[i].penShift.y != 0) {
      pen = add(pen, pc[i].penShift);
      points[k++] = {int(fx * pen.x), int(fy * pen.y)};
    }
    pen = add(add(pen, pc[i].plainSpacing), pc[i].plainAdvanceVector);
  }
  text->alignPos = {int(fx * text->alignPos.x), int(fy * text->alignPos.y)};
  text->pos = {int(fx * text->pos.x), int(fy * text->pos.y)};
  pen = text->pos;
  k = 0;
  for (int i = 0; i < text->length; i++) {
    if (pc[i].penShift.x != 0 || pc[i].penShift.y != 0) {
      pc[i].penShift = sub(points[k++], pen);
      pen = add(pen, pc[i].penShift);
    }
    pen = add(add(pen, pc[i].spacing), pc[i].advanceVector);
  }
  txfree(points);
}

// Breaks the text into lines as the formatter would and returns the widest with its indents,
// capped at fieldWidth if one is set. A line of 450 with a left indent of 100 gives 550, or 500
// under a fieldWidth of 500.
int kvtGetMaxWidth(Kvtext* text, const Sxrt* xform) {
  if (text->length == 0) return 0;
  int adv, R = 0, L = 0;
  TxAttr* run0 = kvtAttrAtPos(text, 0);
  if (run0 && run0->indent) kvtGetIndentLineVals(text, run0, xform, 0, &adv, &R, &L);
  int widest = L + R;
  auto lineEnd = [&](Point pen, int endIndex) {
    int r = 0, l = 0, a;
    TxAttr* run = kvtAttrAtPos(text, endIndex);
    if (run && run->indent) kvtGetIndentLineVals(text, run, xform, endIndex, &a, &r, &l);
    widest = std::max(widest, reverse(pen, xform).x + l + r);
  };
  Point pen{0, 0};
  int lineStart = 0;
  for (int i = 0; i < text->length;) {
    const PerChar& r = text->perChars[i];
    const bool newline = lineBreak(text->chars[i]) && i > lineStart;
    const Point next = add(pen, step(r));
    // Requiring i to be past lineStart gives a line at least one character, so a leading break or
    // an overwide character cannot stall the loop.
    if (newline || (text->fieldWidth && reverse(next, xform).x > text->fieldWidth && i > lineStart)) {
      int resume = i;
      if (!newline) resume = lineStart + kvtWordBreak(text, lineStart, i - lineStart, 1, &pen);
      lineEnd(pen, resume - 1);
      pen = {0, 0};
      lineStart = i = resume;
      continue;
    }
    pen = next;
    i++;
  }
  lineEnd(pen, text->length - 1);
  if (text->fieldWidth && widest > text->fieldWidth) widest = text->fieldWidth;
  return widest;
}

// Returns the character from which layout has to restart for an edit at index. Fixed-width aligned
// text goes back to 0, matching the condition in reFit.
int kvtEditPos(Kvtext* text, int index) {
  if (!text || !text->perChars || text->length == 0 || index < 0) return 0;
  if (index >= text->length) index = text->length - 1;
  int result;
  if (text->bounder.pathCount) {
    if (kvtFixedWidth(text) && text->alignment) {
      result = 0;
    } else {
      // An edit can pull words up into the line before, so the search goes back over several line
      // starts. With lines starting at 0, 40, 80 and 120 and index 130, left-aligned text restarts
      // at 80 and other text at 40.
      const int wanted = text->alignment == 0 ? 2 : 3;
      int met = 0;
      result = 0;
      for (int k = index; k >= 1; k--)
        if (text->perChars[k].penShift.y != 0 && ++met == wanted) {
          result = k;
          break;
        }
    }
  } else {
    result = text->alignment ? 0 : std::max(0, index - 1);
  }
  // While an old text is pending, the restart may move earlier but not later, so that earlier
  // changes stay covered.
  if (text->oldText && result > text->edit.editStart) result = text->edit.editStart;
  return result;
}
