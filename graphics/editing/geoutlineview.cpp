// The outline view's things: the one text box that shows every slide's title and
// body text, the slide icons, bullets and fold controls beside it, their places along
// the laid-out text, their drawing, and the highlight and cursor of the outline text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geoutline.h"
#include "getextedit.h"
#include "getools.h"
#include "kvtext.h"
#include "xlt.h"

namespace {

constexpr int kTitle = 0, kList = 2;
constexpr uint32_t kSegFolded = 0x02, kSegDead = 0x10;
constexpr uint8_t kRebuild = 0x04, kMakeMarkers = 0x08, kPlaceMarkers = 0x10, kColours = 0x20, kPlain = 0x40,
                  kDrawing = 0x80;
constexpr uint32_t kPageTitlesOnly = 0x10;
// The outline text starts this far right of the page's left edge, beside its markers.
constexpr int32_t kTextLeft = 2200, kIconHeight = 784;
// The space after each segment's last paragraph.
constexpr int32_t kSegmentSpace = 500;

int levelOf(const uint16_t* p, int n) {
  int i = n > 0 && p[0] == 10 ? 1 : 0, tabs = 0;
  while (i < n && p[i] == 9) i++, tabs++;
  return std::min(tabs, 4);
}

// The attributes a paragraph of a segment shows with: the slides' title or level
// records, or with plain formatting the first font at 44 or 32 points.
ThingAttr paragraphAttr(GE* ge, int kind, int level) {
  Template* tm = ge->tmpl;
  ThingAttr a = kind == kList ? tm->levels[level] : tm->titleAttr[0];
  // A template without level records gives lists the title's look.
  if (a.w[TA_SIZE] <= 0) a = tm->titleAttr[0].w[TA_SIZE] > 0 ? tm->titleAttr[0] : ge->curAttr;
  if (tm->outlineFlags & kPlain) {
    for (int w : {TA_BOLD, TA_ITALICS, TA_UNDERLINE}) taSet(a, w, 0);
    taSet(a, TA_FONT, 0);
  }
  // Titles and lists read at the outline's own sizes whatever the slides' sizes, so
  // that every line has room for its marker.
  taSet(a, TA_SIZE, kind == kList ? 320000 : 440000);
  taSet(a, TA_L_SPACE, sizeToLineHeight(a.w[TA_SIZE]));
  taSet(a, TA_VSPACE0, 0);
  taSet(a, TA_VSPACE2, sizeToLineHeight(a.w[TA_SIZE]) * 6 / 5);
  // Whatever the slides justify, the outline reads from the left.
  taSet(a, TA_HOR_JUST, 0);
  return a;
}

// A paragraph's look with the slide text's own: its face and styles unless the
// outline shows plain text, and its colours when the outline shows them (else the
// text is black).
ThingAttr shownAttr(GE* ge, ThingAttr a, const thing* run, int black) {
  const uint8_t flags = ge->tmpl->outlineFlags;
  if (run && !(flags & kPlain))
    for (int w : {TA_FONT, TA_UNDERLINE, TA_THRU, TA_BOLD, TA_ITALICS})
      if (taIsSet(run->attr, w)) taSet(a, w, run->attr.w[w]);
  if (run && (flags & kColours)) {
    for (int w : {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG})
      if (taIsSet(run->attr, w)) taSet(a, w, run->attr.w[w]);
    return a;
  }
  taSet(a, TA_FILL_TYPE, 5);
  taSet(a, TA_FILL_PAT, 1000);
  taSet(a, TA_FILL_FG, black > 0 ? black : 1);
  return a;
}

thing* textRun(GE* ge, const ThingAttr& attr, const uint16_t* chars, int n) {
  thing* run = makeThing(ge, TEXT, &attr);
  auto* td = run ? static_cast<TextData*>(run->data) : nullptr;
  if (!td) return run;
  gfree(ge, td->chars);
  td->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(n + 1)));
  if (!td->chars) {
    td->length = 0;
    return run;
  }
  std::copy(chars, chars + n, td->chars);
  td->chars[n] = 0;
  td->length = n;
  return run;
}

int32_t fieldWidth(const GE* ge) {
  const double zoom = ge->zoomX > 0 ? ge->zoomX : 1000;
  const int32_t w = int32_t(1000.0 / zoom * (ge->winRect[2] - ge->winRect[0] + 1) - kTextLeft - 500 - 200);
  // Without a window (or a very narrow one) the text still has room for a word.
  return std::max(w, 4000);
}

void releaseRecord(GE* ge) { gFreeOutlineRecord(ge); }

// The view's record, cleared for a new layout; null without memory.
Kvtext* freshRecord(GE* ge) {
  GeOutlineRecord* r = ge->outlineEdit;
  if (!r) {
    r = static_cast<GeOutlineRecord*>(gloc(ge, sizeof(GeOutlineRecord)));
    if (!r) return nullptr;
    *r = GeOutlineRecord{};
    ge->outlineEdit = r;
  }
  if (r->text) {
    dkvtext(r->text);
  } else {
    r->text = static_cast<Kvtext*>(gloc(ge, sizeof(Kvtext)));
    if (!r->text) return nullptr;
  }
  std::memset(static_cast<void*>(r->text), 0, sizeof(Kvtext));
  return r->text;
}

// The outline text laid out in the view's record, made again for the current text.
Kvtext* layout(GE* ge) {
  thing* box = ge->tmpl ? ge->tmpl->outlineText : nullptr;
  Kvtext* k = box ? freshRecord(ge) : nullptr;
  if (!k) return nullptr;
  tInitTextEdit(ge, box, k, 1, 0);
  if (char* err = constructForPrint(k)) gfree(ge, err);
  return k;
}

// The record as the outline text was last laid out, or laid out now.
Kvtext* laidOut(GE* ge) { return ge->outlineEdit && ge->outlineEdit->text ? ge->outlineEdit->text : layout(ge); }

// Where the cursor at an index stands. A line break carries the step down to the
// next line, so the place of the break itself (the end of the line it ends) is the
// character before it plus that character's advance.
void cursorPoint(Kvtext* k, int index, Point* out) {
  index = std::clamp(index, 0, k->length);
  if (index == 0 || index >= k->length || !k->chars || k->chars[index] != 10) {
    pointAtIndex(k, index, out);
    return;
  }
  pointAtIndex(k, index - 1, out);
  if (!k->perChars) return;
  const PerChar& before = k->perChars[index - 1];
  out->x += before.advanceVector.x - before.offset.x;
  out->y += before.advanceVector.y - before.offset.y;
}

}  // namespace

thing* gBuildOutlineText(GE* ge) {
  Template* tm = ge->tmpl;
  if (!tm) return nullptr;
  uint16_t* chars = nullptr;
  const int n = gCreateTxSegs(ge, &chars);
  thing* box = makeThing(ge, TEXTBOX, &ge->curAttr);
  if (!box) {
    gfree(ge, chars);
    return nullptr;
  }
  taSet(box->attr, TA_HOR_JUST, 0);
  // The box's line height is its tallest run's: every line has room for a marker.
  taSet(box->attr, TA_SIZE, 440000);
  taSet(box->attr, TA_L_SPACE, sizeToLineHeight(440000));
  taSet(box->attr, TA_VSPACE2, sizeToLineHeight(440000) * 6 / 5);
  // One run a paragraph, in the attributes of its segment's kind and level; the
  // first segment's text starts the box.
  int from = 0;
  const int black = ge->cmapCount > 0 ? getColormapEntryByName(ge, &ge->cmaps[0], "Black") : -1;
  for (int s = 0; s < tm->segmentCount && chars; s++) {
    const OutlineSegment& seg = tm->segments[s];
    const int to = std::min(seg.end, n);
    const thing* holder = seg.flags & kSegDead ? nullptr : seg.placeholder;
    int p = from;
    while (p < to) {
      int q = p + 1;
      while (q < to && chars[q] != 10) q++;
      ThingAttr a = paragraphAttr(ge, seg.kind, seg.kind == kList ? levelOf(chars + p, q - p) : 0);
      // Room after the segment's last paragraph (what grOResetLineSpace gives a
      // laid-out record), so that the text drawn and the markers' record agree.
      taSet(a, TA_VSPACE1, q == to ? kSegmentSpace : 0);
      // The paragraph is cut where the slide text's runs change.
      for (int r = p; r < q;) {
        int end = q;
        const thing* own = holder ? gOutlineRunAt(holder, std::max(r - seg.start, 0), &end) : nullptr;
        end = own ? std::clamp(seg.start + end, r + 1, q) : q;
        if (thing* run = textRun(ge, shownAttr(ge, a, own, black), chars + r, end - r)) addStrToTextBox(ge, box, run, -1);
        r = end;
      }
      p = q;
    }
    from = std::max(from, to);
  }
  gfree(ge, chars);
  box->id = 0;
  // The text starts an icon's height down, so that the first slide's icon, which
  // stands on the first line, lies inside the page too.
  const int32_t top = ge->pageOriginY + kIconHeight + 300;
  box->extent = {ge->pageOriginX + kTextLeft, top, ge->pageOriginX + kTextLeft, top};
  // Laid out once, in the view's record, which then serves the markers' places and
  // the cursor: it moves with the box.
  const int32_t width = fieldWidth(ge);
  static_cast<TextboxData*>(box->data)->fieldWidth = width;
  if (Kvtext* k = freshRecord(ge)) {
    tInitTextEdit(ge, box, k, 1, 0);
    kvtSetFieldWidth(k, width);
    // The runs are the ones just made: only the laid-out frame goes back to the box.
    if (char* err = constructForPrint(k)) gfree(ge, err);
    snapshotTextBounder(ge, k, box);
    calcExtents(ge, box);
    const int32_t dx = ge->pageOriginX + kTextLeft - box->extent.left, dy = top - box->extent.top;
    shiftThing(ge, box, dx, dy);
    Point at{};
    kvtGetPos(k, &at);
    setPos(k, Point{at.x + int32_t(int64_t(dx) * ge->zoomX / 1000), at.y + int32_t(int64_t(dy) * ge->zoomY / 1000)});
  }
  calcExtents(ge, box);
  box->flags[3] |= F3_TEXT_LAID_OUT;
  tm->outlineFlags |= 0x02;
  return box;
}

void gApplyCurrentAttrs(GE* ge, Kvtext* k, const ThingAttr* attr, int from, int to) {
  if (!k) return;
  const ThingAttr& a = attr ? *attr : ge->curAttr;
  ThingAttr only{};
  for (int w : {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG, TA_FONT, TA_SIZE, TA_UNDERLINE, TA_THRU, TA_BOLD,
                TA_ITALICS})
    taSet(only, w, a.w[w]);
  from = std::clamp(from, 0, k->length);
  to = std::clamp(to, from, k->length);
  if (to > from) geSetCharAttr(ge, k, from, to, &only);
}

void grOResetLineSpace(GE* ge, Kvtext* k) {
  const Template* tm = ge->tmpl;
  if (!tm || !k) return;
  ThingAttr spacing{};
  taSet(spacing, TA_VSPACE1, kSegmentSpace);
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    const int32_t end = std::clamp(seg.end, 0, k->length);
    geSetParaAttr(ge, k, seg.end > seg.start ? std::max(end - 1, 0) : end, end, &spacing, 0);
  }
}

Pagelist* gCreateOutlinePagelist(GE* ge, thing* previous) {
  Template* tm = ge->tmpl;
  if (!tm) return nullptr;
  textMsg(ge, XLT("?tLoading Outline Information..."));
  Page* pages = tm->pageCount > 0 ? tm->pages : ge->pages;
  const int count = tm->pageCount > 0 ? tm->pageCount : ge->pageCount;
  if (previous && ge->activeText && ge->activeText == tm->outlineText) ge->activeText = nullptr;
  if ((tm->outlineFlags & kRebuild) || !previous) releaseRecord(ge);
  gCreateSegs(ge, pages, count);
  auto* list = static_cast<Pagelist*>(gloc(ge, sizeof(Pagelist)));
  if (!list) return nullptr;
  *list = Pagelist{};
  list->rows = count;
  list->columns = 1;
  list->dropIndex = -1;
  list->group.kind = GROUP;
  list->group.attr = ge->curAttr;
  makeData(ge, &list->group, GROUP);
  thing* text = gBuildOutlineText(ge);
  tm->outlineText = text;
  tm->outlineFlags = uint8_t((tm->outlineFlags & ~kRebuild) | kMakeMarkers | kPlaceMarkers);
  if (GroupData* g = geMembers(&list->group); g && text) {
    g->members = static_cast<thing**>(gloc(ge, sizeof(thing*)));
    if (g->members) g->members[g->count++] = text;
  }
  GeInsetPainters& p = geInsetPainters();
  p.slideIcon = scaleSelfInset2;
  p.bullet = scaleSelfInset3;
  p.foldControl = scaleOutlineControl;
  ge->viewList = list;  // the markers go into this list's group
  gCreateOutlineMarkers(ge, pages);
  calcExtents(ge, &list->group);
  textMsg(ge, nullptr);
  return list;
}

void geOutlinePageMarkers(GE* ge, Page* pages) {
  Template* tm = ge->tmpl;
  if (!tm || !(tm->outlineFlags & kMakeMarkers) || !ge->viewList) return;
  GroupData* g = geMembers(&ge->viewList->group);
  if (!g) return;
  for (int i = 1; i < g->count; i++) disposeThing(ge, g->members[i], 1);
  g->count = std::min(g->count, 1);
  int slots = 1;
  for (int s = 0; s < tm->segmentCount; s++) slots += tm->segments[s].kind == kTitle ? 2 : 1;
  auto** members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(slots)));
  if (!members) return;
  if (g->count > 0) members[0] = g->members[0];
  gfree(ge, g->members);
  g->members = members;
  auto marker = [&](int self, int segment, int32_t x0, int32_t x1, int32_t height) {
    thing* t = makeThing(ge, INSET, &ge->curAttr);
    if (!t) return;
    auto* d = static_cast<InsetData*>(t->data);
    d->area = {ge->pageOriginX + x0, ge->pageOriginY, ge->pageOriginX + x1, ge->pageOriginY + height};
    d->flags = self << 6;
    d->index = segment;
    t->id = g->count;
    calcExtents(ge, t);
    g->members[g->count++] = t;
  };
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.kind == kTitle) {
      marker(4, s, 500, 1548, 784);
      marker(6, s, 1576, 1800, 224);
    } else if (!(seg.flags & kSegFolded) && !(pages && (pages[seg.page].pageFlags & kPageTitlesOnly))) {
      marker(5, s, 1248, 1548, 300);
    }
  }
  tm->outlineFlags = uint8_t((tm->outlineFlags | kPlaceMarkers) & ~kMakeMarkers);
}

int32_t gOutlineLineBottom(GE* ge, int index) {
  Kvtext* k = laidOut(ge);
  if (!k) return ge->pageOriginY;
  Point p{};
  geGetCursorPos(ge, k, std::clamp(index, 0, k->length), &p);
  return p.y;
}

void geOutlineSetMarkerPos(GE* ge) {
  Template* tm = ge->tmpl;
  if (!tm || !(tm->outlineFlags & kPlaceMarkers) || !ge->viewList) return;
  GroupData* g = geMembers(&ge->viewList->group);
  Kvtext* k = laidOut(ge);
  if (!k || !g) return;
  // The markers follow the text: each base line is found from the one before.
  int last = -1;
  Point at{};
  const auto baseLine = [&](int index) {
    index = std::clamp(index, 0, k->length);
    if (last < 0 || index < last || !kvtEnsureMeasured(k) || k->length == 0) {
      pointAtIndex(k, index, &at);
    } else {
      Point step{}, extra{};
      getRelativeOffset(k, last, index, &step);
      getRelativeOffset(k, last, last, &extra);
      at = Point{at.x + step.x - extra.x, at.y + step.y - extra.y};
    }
    last = index;
    return geViewToDocY(ge, at.y);
  };
  for (int i = 1; i < g->count; i++) {
    thing* t = g->members[i];
    auto* d = t && t->kind == INSET ? static_cast<InsetData*>(t->data) : nullptr;
    if (!d || d->index < 0 || d->index >= tm->segmentCount) continue;
    const int self = (d->flags >> 6) & 7;
    // The marker stands on the base line of its segment's first line.
    const int32_t y = baseLine(tm->segments[d->index].start);
    if (self == 4) d->area.top = y - 784, d->area.bottom = y;
    if (self == 5) d->area.top = y - 300, d->area.bottom = y;
    if (self == 6) d->area.top = y - 784, d->area.bottom = y - 560;
    calcExtents(ge, t);
  }
  calcExtents(ge, &ge->viewList->group);
  tm->outlineFlags &= uint8_t(~kPlaceMarkers);
}

void gCreateOutlineMarkers(GE* ge, Page* pages) {
  geOutlinePageMarkers(ge, pages);
  geOutlineSetMarkerPos(ge);
}

int gUpdateOutlineMarkers(GE* ge) {
  Template* tm = ge->tmpl;
  if (ge->docKind != 2 || ge->presView != 5 || !tm || !ge->viewList) return 0;
  textMsg(ge, XLT("?tUpdating marker position..."));
  tm->outlineFlags = uint8_t((tm->outlineFlags & ~0x02) | kMakeMarkers);
  gCreateOutlineMarkers(ge, tm->pageCount > 0 ? tm->pages : ge->pages);
  textMsg(ge, XLT("?tDone!"));
  textMsg(ge, nullptr);
  return 1;
}

namespace {

const OutlineSegment* segmentOfMarker(GE* ge, const thing* inset) {
  const auto* d = inset ? static_cast<const InsetData*>(inset->data) : nullptr;
  const Template* tm = ge->tmpl;
  if (!d || !tm || d->index < 0 || d->index >= tm->segmentCount) return nullptr;
  return &tm->segments[d->index];
}

const Page* pageOf(GE* ge, const OutlineSegment* seg) {
  const Template* tm = ge->tmpl;
  const Page* pages = tm->pageCount > 0 ? tm->pages : ge->pages;
  const int count = tm->pageCount > 0 ? tm->pageCount : ge->pageCount;
  return seg && seg->page >= 0 && seg->page < count ? &pages[seg->page] : nullptr;
}

void block(GE* ge, int colour, int pattern, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 < x0 || y1 < y0) return;
  // The colour is the fill's function: 15 the ink, 0 the paper; pattern 5 greys it.
  const int32_t r[4] = {x0, y0, x1, y1};
  geFillArea(ge, colour, r, pattern, 0, 0);
}

}  // namespace

void scaleOutlinePageNumber(GE* ge, int32_t x0, int32_t, int32_t, int32_t y1, int slide) {
  ThingAttr attr = ge->curAttr;
  taSet(attr, TA_FILL_FG, 1);
  taSet(attr, TA_FILL_TYPE, 5);
  taSet(attr, TA_FILL_PAT, 1000);
  taSet(attr, TA_SIZE, 120000);
  taSet(attr, TA_L_SPACE, sizeToLineHeight(120000));
  const std::string number = std::to_string(slide + 1);
  thing* t = tCreateTextbox(ge, 0, 0, 1000, 0, number.c_str(), &attr);
  if (!t) return;
  const int32_t w = t->extent.right - t->extent.left, h = t->extent.bottom - t->extent.top;
  const int32_t x = geViewToDocX(ge, x0) - w - 60, y = geViewToDocY(ge, y1) - h;
  shiftThing(ge, t, x - t->extent.left, y - t->extent.top);
  calcExtents(ge, t);
  drawPart(ge, t, 1);
  disposeThing(ge, t, 1);
}

int scaleSelfInset2(GE* ge, thing* inset, const int32_t box[4]) {
  const OutlineSegment* seg = segmentOfMarker(ge, inset);
  const Page* page = pageOf(ge, seg);
  if (!page) return 0;
  const int32_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  scaleOutlinePageNumber(ge, x0, y0, x1, y1, seg->page);
  block(ge, 15, 0, x0, y0, x1, y1);
  const int32_t f = (y1 - y0 + 1) / 14;
  block(ge, 0, 0, x0 + f, y0 + f, x1 - f, y1 - f);
  const int32_t mx = (x1 - x0 + 1) / 9, my = (y1 - y0 + 1) / 9;
  const int32_t X0 = x0 + mx, X1 = x1 - mx, Y0 = y0 + my;
  const int32_t u = (y1 - y0 - 4 * my + 1) / 3;
  const int32_t hw = int32_t((X1 - X0 - mx + 1) * 0.5), v = my + 2 * u, R = Y0 + u + my;
  auto b = [&](int32_t a0, int32_t b0, int32_t a1, int32_t b1) { block(ge, 15, 5, a0, b0, a1, b1); };
  const int32_t L = X0 + hw + mx, Rr = X0 + 2 * hw + mx;
  switch (page->layoutId[0]) {
    case 0: b(X0, Y0, X1, Y0 + u), b(X0, Y0 + u + my, X1, Y0 + 2 * u + my); break;
    case 2: b(X0, Y0, X1, Y0 + u), b(X0, R, X0 + hw, R + v), b(L, R, Rr, R + v); break;
    case 3: b(X0, Y0, X1, Y0 + u), b(X0, R, X1, R + u), b(X0, R + u + my, X1, R + 2 * u + my); break;
    case 4:
      b(X0, Y0, X1, Y0 + u), b(X0, R, X0 + hw, R + u), b(X0, R + u + my, X0 + hw, R + 2 * u + my);
      b(L, R, Rr, R + v);
      break;
    case 5:
      b(X0, Y0, X1, Y0 + u), b(X0, R, X0 + hw, R + v), b(L, R, Rr, R + u), b(L, R + u + my, Rr, R + 2 * u + my);
      break;
    case 6:
      b(X0, Y0, X1, Y0 + u), b(X0, R, X0 + hw, R + u), b(L, R, Rr, R + u), b(X0, R + u + my, X1, R + 2 * u + my);
      break;
    case 7:
      b(X0, Y0, X1, Y0 + u), b(X0, R, X1, R + u), b(X0, R + u + my, X0 + hw, R + 2 * u + my);
      b(L, R + u + my, Rr, R + 2 * u + my);
      break;
    case 8:
      b(X0, Y0, X1, Y0 + u);
      for (int32_t row : {R, R + u + my}) b(X0, row, X0 + hw, row + u), b(L, row, L + hw, row + u);
      break;
    case 9: break;
    default: b(X0, Y0, X1, Y0 + u), b(X0, R, X1, R + v); break;
  }
  return 1;
}

int scaleSelfInset3(GE* ge, thing* inset, const int32_t box[4]) {
  if (!segmentOfMarker(ge, inset)) return 0;
  const int32_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  block(ge, 15, 0, x0, y0, x1, y1);
  const int32_t f = int32_t((y1 - y0 + 1) * 0.25);
  block(ge, 0, 0, x0 + f, y0 + f, x1 - f, y1 - f);
  return 1;
}

int scaleOutlineControl(GE* ge, thing* inset, const int32_t box[4]) {
  const OutlineSegment* seg = segmentOfMarker(ge, inset);
  const Page* page = pageOf(ge, seg);
  if (!page) return 0;
  const int32_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const int32_t h = (x1 - x0 + 1) / 20, l = (y1 - y0 + 1) / 20, m = x0 + h, o = y0 + l;
  const int32_t cw = (x1 - x0 - 2 * h + 1) / 3, ch = (y1 - y0 + 1 - 2 * l) / 3;
  block(ge, 15, 0, m, o + ch, m + 3 * cw, o + 2 * ch);
  if (page->pageFlags & kPageTitlesOnly) block(ge, 15, 0, m + cw, o, m + 2 * cw, o + 3 * ch);
  return 1;
}

int grOutlinePageDraw(GE* ge) {
  Template* tm = ge->tmpl;
  if (!tm || !ge->viewList) return 1;
  geOutlineSetMarkerPos(ge);
  if (!(ge->drawFlags & 0x02)) {
    tm->outlineFlags |= kDrawing;
    drawPart(ge, &ge->viewList->group, 1);
    tm->outlineFlags &= uint8_t(~kDrawing);
    geDrawOutlineCursor(ge);
  }
  tm->outlineFlags &= uint8_t(~(kMakeMarkers | kPlaceMarkers));
  return 1;
}

void geDrawOutlineCursor(GE* ge) {
  Template* tm = ge->tmpl;
  Kvtext* k = ge->outlineEdit ? ge->outlineEdit->text : nullptr;
  if (!tm || !k || !ge->shell) return;
  const int32_t a = std::clamp(std::min(ge->textCursor[2], ge->textCursor[3]), 0, k->length);
  const int32_t b = std::clamp(std::max(ge->textCursor[2], ge->textCursor[3]), 0, k->length);
  Point p{}, q{};
  cursorPoint(k, a, &p);
  // As tall as the text at the cursor, in the laid-out text's zoomed units.
  const int32_t points = gOutlinePointSize(ge, a);
  const int32_t height = int32_t(std::max<int64_t>(int64_t(points) * 1000 / 720000, 240) * ge->zoomY / 1000);
  if (a == b) {
    block(ge, 15, 0, p.x, p.y - height * 3 / 4, p.x + 26, p.y + height / 4);
    return;
  }
  // A selection shows as a bar under each of its characters.
  for (int32_t i = a; i < b; i++) {
    pointAtIndex(k, i, &p);
    // A line's last character ends where the line does, not at the next line's start.
    cursorPoint(k, i + 1, &q);
    if (q.y == p.y && q.x > p.x) block(ge, 15, 0, p.x, p.y + 20, q.x, p.y + 60);
  }
}

void grOHiliteSegment(GE* ge, int segment) {
  Template* tm = ge->tmpl;
  if (!tm || segment < 0 || segment >= tm->segmentCount) return;
  ge->textCursor[3] = tm->segments[segment].start;
  ge->textCursor[2] = tm->segments[segment].end;
  geOutlineUpdateCursorInfo(ge, ge->textCursor[2]);
}

void grOHilitePage(GE* ge, int segment) {
  Template* tm = ge->tmpl;
  if (!tm || segment < 0 || segment >= tm->segmentCount) return;
  int last = segment;
  while (last + 1 < tm->segmentCount && tm->segments[last + 1].kind != kTitle) last++;
  ge->textCursor[3] = tm->segments[segment].start;
  ge->textCursor[2] = tm->segments[last].end;
  geOutlineUpdateCursorInfo(ge, ge->textCursor[2]);
}

const ThingAttr* gOutlineGetAttr(GE* ge, int index) {
  Template* tm = ge->tmpl;
  for (int s = 0; tm && s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.start > index) break;
    if (!seg.placeholder || index > seg.end || (seg.flags & kSegDead)) continue;
    const TemplateData* td = gePlaceholder(seg.placeholder);
    if (td && td->part) return &td->part->attr;
    if (seg.kind == kList) return &tm->levels[0];
    break;
  }
  return tm ? &tm->titleAttr[0] : &ge->curAttr;
}

void gOutlineSetInfo(GE* ge, thing* t, int offset) {
  Template* tm = ge->tmpl;
  if (!tm || !t) return;
  const int index = ge->textCursor[2] + offset;
  t->flags[2] &= uint8_t(~(0x04 | 0x08 | 0x10));
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (index < seg.start || index > seg.end) continue;
    t->flags[2] |= seg.kind == kTitle ? 0x04 : seg.kind == 1 ? 0x08 : 0x10;
    return;
  }
}

int gOutlineIndexAt(GE* ge, Point at) {
  Kvtext* k = laidOut(ge);
  if (!k) return -1;
  return std::clamp(indexAtPoint(k, Point{geDocToViewX(ge, at.x), geDocToViewY(ge, at.y)}), 0, k->length);
}

int gOutlineIndexAbove(GE* ge, int index, int lines) {
  Kvtext* k = laidOut(ge);
  if (!k) return index;
  Point p{};
  cursorPoint(k, index, &p);
  p.y += lines * std::max(k->lineHeight, 1);
  return std::clamp(indexAtPoint(k, p), 0, k->length);
}

void gReleaseOutlineRecord(GE* ge) { releaseRecord(ge); }
