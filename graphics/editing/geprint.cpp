// Printing: each sheet is drawn at 100 % with the view on the document point that
// falls on the sheet's corner, while the host records the device calls into its
// print stream, one stream page a sheet. Sheets on which nothing printable falls
// are left out, but keep their numbers.
#include "geprint.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cvt_text.h"
#include "cvtview.h"
#include "errcodes.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gelayers.h"
#include "geoutline.h"
#include "gepage.h"
#include "getextedit.h"
#include "getools.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvmsgcat.h"
#include "kvprint.h"
#include "suitedirs.h"

// Turns a document into a run of sheets in the host's stream and hands the closed stream to the
// host's print finish. GEPrintDoc owns the spool file and the stream, and GEPrintDocDraw saves the
// view state, sets the sheet up as the device and picks the drawer for the print kind. A drawer
// sets viewX and viewY for a sheet before it tests or draws things, because in_print_area reads
// those same fields. The drawers overwrite the document's view, clip, paint list and current page,
// and rely on GEPrintDocDraw to put them back.
const char* GetProfileByCode(int code);

namespace {

constexpr uint8_t kPrinting = 0x40;      // renderFlags: no handles, dots or widened repaints
constexpr uint8_t kPrintJob = 0x01;      // textFlags
constexpr uint8_t kFramesShown = 0x40;   // textBoxPrefs
constexpr uint8_t kPrintRunning = 0x20;  // drawFlags

// Falls back to the page set-up when the handle or what it points to is null, so callers can use
// the result without a test.
const GePrintInfo* setupOf(GE* ge, GePrintInfo** handle) { return handle && *handle ? *handle : &ge->printInfo; }

// The printable size of a sheet.
int32_t widthOf(const GePrintInfo& p) { return p.paperWidth - p.margins[0] - p.margins[2]; }
// Margins larger than the paper make the size zero or negative; the drawers return on that before
// they lay out sheets.
int32_t heightOf(const GePrintInfo& p) { return p.paperHeight - p.margins[1] - p.margins[3]; }

// Rounds up: a length of 10000 on a printable 7500 gives (10000 + 7499) / 7500 = 2 sheets, and
// exactly 7500 gives 1. A length or printable size of zero or less counts as one sheet, which also
// avoids a division by zero.
int32_t sheetsAcross(int64_t length, int32_t printable) {
  return printable > 0 && length > 0 ? int32_t(std::max<int64_t>(1, (length + printable - 1) / printable)) : 1;
}

// The print clip of a sheet on the sheet (device units are mils at 100 %), grown by
// the bleed; the whole sheet.
void printClip(const GePrintInfo& p, int32_t* r) {
  // With a margin of 500, a printable width of 7500 and a bleed of 100, the clip runs from 400 to
  // 8100.
  r[0] = p.margins[0] - p.bleed, r[1] = p.margins[1] - p.bleed;
  r[2] = p.margins[0] + widthOf(p) + p.bleed, r[3] = p.margins[1] + heightOf(p) + p.bleed;
}
// The far edges are the last units on the paper: a sheet 8500 wide runs from 0 to 8499.
void sheetClip(const GePrintInfo& p, int32_t* r) { r[0] = r[1] = 0, r[2] = p.paperWidth - 1, r[3] = p.paperHeight - 1; }

void newSheet(const GePrintInfo& p) {
  int32_t clip[4];
  printClip(p, clip);
  // This box is a corner with a width and height, unlike the clips, which are two corners.
  const int32_t printable[4] = {p.margins[0], p.margins[1], widthOf(p), heightOf(p)};
  se_newpage(p.flags & 0x10 ? 1 : 0, p.paperWidth, p.paperHeight, clip[0], p.flags & 0x02 ? 1 : 0,
             p.flags & 0x04 ? 1 : 0, p.flags & 0x01 ? 1 : 0, printable, nullptr, 0, 0, 0);
}

// The members of a paint list that print on the current sheet, with their shadows.
void drawSheetThings(GE* ge, thing* list, const GePrintInfo& p) {
  // Shadows of the whole list go down before the first member, so that no background shadow covers
  // a thing drawn earlier.
  GEPrintDocShadow(ge, list, &p);
  GroupData* g = geMembers(list);
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    // A thing that crosses the edge between two sheets passes this test on both and is drawn on
    // each; the clip cuts off the part that belongs to the other.
    if (m && tPrintable(ge, m) && in_print_area(ge, m, &p)) drawPart(ge, m, 1);
  }
}

}  // namespace

// A slide of a handout or of the slide sorter: the page drawn into the device box at
// the zoom that fits its printable area there, as the slide show shows it (without
// the page's edges or the frames of empty placeholders).
int printMiniature(GE* ge, thing* inset, const int32_t* box) {
  const auto* in = static_cast<const InsetData*>(inset->data);
  // The refusals here and below come before any state is changed, so a return of 0 leaves the view
  // as it was.
  if (!in || in->index < 0 || in->index >= ge->pageCount || !ge->pages) return 0;
  const GePrintInfo& slide = ge->printInfo;
  const int32_t w = slide.pageWidth - slide.margins[0] - slide.margins[2];
  const int32_t h = slide.pageHeight - slide.margins[1] - slide.margins[3];
  if (w <= 0 || h <= 0) return 0;
  // The slide is drawn by borrowing the document's own view, so everything changed below is kept
  // here and put back before the return.
  const int32_t savedZoom[2] = {ge->zoomX, ge->zoomY}, savedView[2] = {ge->viewX, ge->viewY};
  int32_t savedWork[4];
  std::memcpy(savedWork, ge->workRect, sizeof savedWork);
  thing* const savedList = ge->paintList;
  const int32_t savedPage = ge->curPage;
  const uint8_t savedMode = ge->drawMode;
  ge->drawMode |= kGeDrawShow;
  // Zoom is in thousandths: a box 3000 units wide for a printable 7500 gives 400, or 40 %. The
  // floor of 1 keeps the divisions by the zoom below from dividing by zero. Each axis has its own
  // zoom, so a box of other proportions would stretch the slide.
  ge->zoomX = std::max<int32_t>(1, int32_t(int64_t(box[2] - box[0] + 1) * 1000 / w));
  ge->zoomY = std::max<int32_t>(1, int32_t(int64_t(box[3] - box[1] + 1) * 1000 / h));
  // Places the printable corner of the slide on the corner of the box. With the box 1000 units
  // into the window at zoom 400, the view starts 1000 * 1000 / 400 = 2500 document units before
  // that corner, which then lands 2500 * 0.4 = 1000 units in.
  ge->viewX = int32_t(slide.pageX + slide.margins[0] - int64_t(box[0] - ge->winRect[0]) * 1000 / ge->zoomX);
  ge->viewY = int32_t(slide.pageY + slide.margins[1] - int64_t(box[1] - ge->winRect[1]) * 1000 / ge->zoomY);
  gsetClip(ge, box);
  ge->curPage = in->index;
  ge->paintList = &ge->pages[in->index].group;
  drawPageBG(ge, in->index);
  // Members are tested for printing but not for their place; the clip set to the box bounds what
  // shows.
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && tPrintable(ge, g->members[i])) drawPart(ge, g->members[i], 1);
  ge->paintList = savedList;
  ge->curPage = savedPage;
  ge->drawMode = savedMode;
  ge->zoomX = savedZoom[0], ge->zoomY = savedZoom[1];
  ge->viewX = savedView[0], ge->viewY = savedView[1];
  gsetClip(ge, savedWork);
  return 1;
}

namespace {

}  // namespace

// Depends on viewX and viewY being set for the sheet in question and on the extent of the thing
// being up to date. A null thing or set-up counts as off the sheet.
int in_print_area(GE* ge, const thing* t, const GePrintInfo* setup) {
  if (!t || !setup) return 0;
  // The shadow is added to a copy, so the extent of the thing itself stays as it was.
  Extent e = t->extent;
  expandShadowOffsets(ge, t, &e);
  // The printable area of the sheet: the print clip's, in document units.
  const int64_t x0 = int64_t(ge->viewX) + setup->margins[0] - setup->bleed;
  const int64_t y0 = int64_t(ge->viewY) + setup->margins[1] - setup->bleed;
  const int64_t x1 = int64_t(ge->viewX) + setup->margins[0] + widthOf(*setup) + setup->bleed;
  const int64_t y1 = int64_t(ge->viewY) + setup->margins[1] + heightOf(*setup) + setup->bleed;
  // The minimum and maximum allow for extents whose edges are swapped. Touching is enough: with
  // the view at 0 and a clip from 400 to 8100, a thing that starts at exactly 8100 still counts.
  return std::max<int64_t>(e.left, e.right) >= x0 && std::min<int64_t>(e.left, e.right) <= x1 &&
         std::max<int64_t>(e.top, e.bottom) >= y0 && std::min<int64_t>(e.top, e.bottom) <= y1;
}

// Applies the same two tests as drawSheetThings, so a sheet is left out just when that loop would
// draw no member. Background, header and footer don't count: a page with nothing else gets no
// sheet.
int any_in_print_area(GE* ge, thing* group, const GePrintInfo* setup) {
  GroupData* g = geMembers(group);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && tPrintable(ge, g->members[i]) && in_print_area(ge, g->members[i], setup)) return 1;
  return 0;
}

// Walks groups recursively and draws only at the leaves, where each thing is tested for its own
// shadow, printability and place.
void GEPrintDocShadow(GE* ge, thing* t, const GePrintInfo* setup) {
  if (!t) return;
  if (t->kind != GROUP) {
    if (tBackShadowed(ge, t) && tPrintable(ge, t) && in_print_area(ge, t, setup)) {
      // The shadow-pass bit is set only for the length of the call; the whole byte goes back
      // afterwards so that the later normal drawing of the thing doesn't see it.
      const uint8_t saved = t->flags[1];
      t->flags[1] |= kThingShadowPass;
      drawBackShadow(ge, t);
      t->flags[1] = saved;
    }
    return;
  }
  // A placeholder is replaced by the part it holds; one without a part yields null and is passed
  // over.
  auto content = [](thing* m) -> thing* {
    TemplateData* td = gePlaceholder(m);
    return td ? td->part : m;
  };
  GroupData* g = geMembers(t);
  const int kind = t->attr.w[TA_SHADOW_TYPE];
  // Shadow types 1 and 3 on a group let the walk go straight to the members, ghosts excepted, and
  // leave the tests to the leaves. With other types the group itself must be printable and the
  // member must touch the sheet before the walk goes down.
  const bool background = kind == 1 || kind == 3;
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i] ? content(g->members[i]) : nullptr;
    if (!m) continue;
    if (background) {
      if (!(m->flags[0] & kThingGhost)) GEPrintDocShadow(ge, m, setup);
    } else if (tPrintable(ge, t) && in_print_area(ge, m, setup)) {
      GEPrintDocShadow(ge, m, setup);
    }
  }
}

void GEPrintDocDrawPage(GE* ge, int notes, int all, int first, int last) {
  if (!ge->pages || ge->pageCount < 1) return;
  const GePrintInfo& p = *(notes ? setupOf(ge, ge->notesPrint) : &ge->printInfo);
  const int32_t w = widthOf(p), h = heightOf(p);
  if (w <= 0 || h <= 0) return;
  // A page is tiled over its own printable size, not its full size: 16000 wide with margins of 500
  // on both sides leaves 15000, which takes two sheets of 7500.
  const int32_t nx = sheetsAcross(int64_t(p.pageWidth) - p.margins[0] - p.margins[2], w);
  const int32_t ny = sheetsAcross(int64_t(p.pageHeight) - p.margins[1] - p.margins[3], h);
  // Sheets that are later left out are counted too, so the numbers and the total given to the
  // header and footer don't depend on what the pages hold.
  const int64_t sheets = int64_t(nx) * ny * ge->pageCount;
  // The 1-based range becomes 0-based and inclusive: 2 to 3 gives 1 to 2. The 64-bit type keeps
  // the subtraction from overflowing.
  const int64_t low = all ? 0 : int64_t(first) - 1, high = all ? sheets - 1 : int64_t(last) - 1;
  int32_t clip[4], whole[4];
  printClip(p, clip);
  sheetClip(p, whole);
  for (int i = 0; i < ge->pageCount; i++) {
    ge->curPage = i;
    Page& page = ge->pages[i];
    // A page without notes is printed from its own group, still on the notes set-up.
    thing* list = notes && page.notes ? page.notes : &page.group;
    ge->paintList = list;
    for (int r = 0; r < ny; r++)
      for (int c = 0; c < nx; c++) {
        // Numbers run along a row, then down the rows, then on to the next page. With 3 across and
        // 2 down, the last sheet of the second page is (1 * 2 + 1) * 3 + 2 = 11, the twelfth.
        const int64_t number = (int64_t(i) * ny + r) * nx + c;
        if (number < low || number > high) continue;
        // The view steps by the printable size rather than the paper size, so the printable areas
        // of neighbouring sheets meet without a gap and only the bleed overlaps.
        ge->viewX = int32_t(p.pageX + int64_t(c) * w);
        ge->viewY = int32_t(p.pageY + int64_t(r) * h);
        // Must follow the two view settings, which it reads, and precede newSheet, since a sheet
        // once started is in the stream.
        if (!any_in_print_area(ge, list, &p)) continue;
        newSheet(p);
        gsetClip(ge, clip);
        drawPageBG(ge, i);
        // The header and footer are drawn under the whole-sheet clip, as the print clip would cut
        // them off in the margins; the narrower clip returns before the things are drawn.
        gsetClip(ge, whole);
        drawPageHdrFtr(ge, int(number), int(sheets), 1);
        gsetClip(ge, clip);
        drawSheetThings(ge, list, p);
      }
  }
}

void GEPrintDocDrawOutline(GE* ge, int all, int first, int last) {
  Template* tm = ge->tmpl;
  // Unlike notes pages, an outline without a set-up of its own prints nothing here.
  if (!tm || !ge->outlinePrint || !*ge->outlinePrint) return;
  const GePrintInfo& p = **ge->outlinePrint;
  const int32_t w = widthOf(p), h = heightOf(p);
  if (w <= 0 || h <= 0) return;
  // The outline is built for the job when another view is shown.
  const int32_t view = ge->presView, loaded = ge->loadedView;
  const uint8_t drawFlags = ge->drawFlags;
  const bool switched = view != 5;
  if (switched) {
    ge->drawFlags |= 0x02 | 0x40;
    // Both view fields are set before the page list is rebuilt, so that the rebuild finds the
    // outline as the current view.
    ge->presView = ge->loadedView = 5;
    grUpdatePagelist(ge);
  }
  // The job wraps and moves a copy, so the outline's own text keeps its width and place. The copy
  // is disposed of after the last sheet.
  thing* copy = tm->outlineText ? tCopy(ge, tm->outlineText, 1, 0, 0, 0) : nullptr;
  if (copy) {
    // The text wraps at the sheet's printable width, beside the markers' margin.
    tRemeasureTextbox(ge, 0, 0, 0, std::max<int32_t>(w - 2000, 1000), copy);
    // Its lines start at the printable area's top, 2000 right of its left edge.
    shiftThing(ge, copy, p.pageX + p.margins[0] + 2000 - copy->extent.left, p.pageY + p.margins[1] - copy->extent.top);
    // The sheet count below and in_print_area both read the extents, so they have to be worked out
    // again after the wrapping and the move.
    calcExtents(ge, copy);
    // The text is cut into strips of the printable height: 25000 units on sheets of 10000 take 3.
    const int64_t sheets = sheetsAcross(int64_t(copy->extent.bottom) - copy->extent.top + 1, h);
    const int64_t low = all ? 0 : int64_t(first) - 1, high = all ? sheets - 1 : int64_t(last) - 1;
    int32_t clip[4];
    printClip(p, clip);
    const uint8_t renderFlags = ge->renderFlags;
    ge->renderFlags |= 0x04;  // plain drawing
    for (int64_t i = 0; i < sheets; i++) {
      if (i < low || i > high) continue;
      ge->viewX = p.pageX;
      ge->viewY = int32_t(p.pageY + i * h);
      // The sheet is started before the text is tested, so a sheet in the range comes out even if
      // the text misses it, unlike in the page drawer.
      newSheet(p);
      gsetClip(ge, clip);
      // The outline's text belongs to no layer: it always prints, laid out for the
      // sheet's place and drawn by the text engine into the stream.
      if (!in_print_area(ge, copy, &p)) continue;
      Kvtext text{};
      cvtInitTextEdit(ge, copy, &text, 1, 0, 1);
      // An error from the layout comes as a string that has to be freed here; it doesn't stop the
      // job, and the drawing call still follows.
      if (char* err = constructForPrint(&text)) freeErrString(err);
      geDispTx(ge, &text);
      dkvtext(&text);
    }
    ge->renderFlags = renderFlags;
    disposeThing(ge, copy, 1);
  }
  if (switched) {
    // The view shown before comes back with a list of its own.
    gResetOutlineInfo(ge);
    ge->presView = view;
    ge->loadedView = loaded;
    grUpdatePagelist(ge);
    // The flags go back only after the rebuild, which therefore still runs with the two bits set
    // above.
    ge->drawFlags = drawFlags;
  }
}

// Three rows and one whole rowGap fill the height, so the two spaces between three rows are half a
// gap each. For six slides on 7500 by 10000: rowGap 666, height (10000 - 666) / 3 = 3111,
// columnGap 750, width 3375. Two slides on the same area get a gap of 1000 and a height of 4500.
HandoutSlots geHandoutSlots(int n, int32_t a, int32_t b) {
  HandoutSlots s{};
  switch (n) {
    case 3: s.rowGap = b / 15, s.height = (b - s.rowGap) / 3, s.width = a; break;
    case 6:
      s.rowGap = b / 15, s.height = (b - s.rowGap) / 3;
      s.columnGap = a / 10, s.width = int32_t((a - s.columnGap) * 0.5);
      break;
    default: s.rowGap = b / 10, s.height = int32_t((b - s.rowGap) * 0.5), s.width = a; break;
  }
  return s;
}

void GEPrintDocDrawHout(GE* ge, int n, int all, int first, int last) {
  if (n != 3 && n != 6) n = 2;
  if (!ge->handoutPrint || !*ge->handoutPrint || !ge->tmpl || !ge->pages || ge->pageCount < 1) return;
  const GePrintInfo& p = **ge->handoutPrint;
  const GePrintInfo& base = ge->printInfo;
  const double slideW = double(base.pageWidth) - base.margins[0] - base.margins[2];
  const double slideH = double(base.pageHeight) - base.margins[1] - base.margins[3];
  const int32_t w = widthOf(p), h = heightOf(p);
  if (w <= 0 || h <= 0 || slideW <= 0 || slideH <= 0) return;
  const int64_t x0 = int64_t(p.pageX) + p.margins[0], y0 = int64_t(p.pageY) + p.margins[1];
  const int64_t x1 = int64_t(p.pageX) + p.pageWidth - p.margins[2], y1 = int64_t(p.pageY) + p.pageHeight - p.margins[3];
  const HandoutSlots s = geHandoutSlots(n, int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1));
  const int32_t nx = sheetsAcross(int64_t(p.pageWidth) - p.margins[0] - p.margins[2], w);
  const int32_t ny = sheetsAcross(int64_t(p.pageHeight) - p.margins[1] - p.margins[3], h);
  // The range picks slides here, not handout sheets, and is cut to the slides that exist. First 3
  // and last 10 give indices 2 to 9, which at six a sheet make (9 - 2 + 6) / 6 = 2 sheets.
  const int low = all ? 0 : std::max(first - 1, 0);
  const int high = all ? ge->pageCount - 1 : std::min(last - 1, ge->pageCount - 1);
  if (high < low) return;
  const int sheets = (high - low + n) / n;
  int32_t clip[4], whole[4];
  printClip(p, clip);
  sheetClip(p, whole);
  // The slides are drawn as page miniatures; the slide sorter's painter when it has one.
  GeInsetPainters& painters = geInsetPainters();
  // The painter table is shared beyond this job, so a painter put in here is taken out again at
  // the end.
  const auto savedMiniature = painters.miniature;
  if (!painters.miniature) painters.miniature = printMiniature;
  // For a height of 3111 and a gap of 666 the rows start at 0, 3444 and 6888, and the last ends at
  // 9999, inside the 10000 available.
  const int32_t tops6[3] = {0, s.height + s.rowGap / 2, 2 * s.height + s.rowGap};
  const int32_t tops2[2] = {0, s.height + s.rowGap};
  thing* master = &ge->tmpl->masters[1].group;
  // When the handout page is larger than the paper, each set of slides is repeated over all its
  // tiles, and those tiles share one number in the header and footer. Tiles are started without a
  // test for content.
  for (int sheet = 0; sheet < sheets; sheet++)
    for (int r = 0; r < ny; r++)
      for (int c = 0; c < nx; c++) {
        ge->viewX = int32_t(p.pageX + int64_t(c) * w);
        ge->viewY = int32_t(p.pageY + int64_t(r) * h);
        newSheet(p);
        gsetClip(ge, clip);
        if (master->kind) drawObject(ge, master, 1);
        gsetClip(ge, whole);
        drawPageHdrFtr(ge, sheet, sheets, 1);
        gsetClip(ge, clip);
        for (int k = 0; k < n; k++) {
          const int slide = low + sheet * n + k;
          // The last sheet may have fewer slides than slots; the rest stay empty.
          if (slide > high) break;
          // Six slides fill the rows from left to right: slot 3 is row 1, column 1.
          const int row = n == 6 ? k / 2 : k, column = n == 6 ? k % 2 : 0;
          const int64_t slotX = x0 + int64_t(column) * (s.width + s.columnGap);
          const int64_t slotY = y0 + (n == 2 ? tops2[row] : tops6[row]);
          // The larger ratio makes the slide fit both ways and keep its proportions. A 10000 by
          // 7500 slide in a 3375 by 3111 slot is bound by its width, comes out 2531 high and is
          // moved down (3111 - 2531) / 2 = 290 to centre it.
          const double scale = std::max(slideW / s.width, slideH / s.height);
          const int32_t pw = int32_t(slideW / scale), ph = int32_t(slideH / scale);
          const int32_t left = int32_t(slotX + (s.width - pw) / 2), top = int32_t(slotY + (s.height - ph) / 2);
          // A temporary inset stands for the slide and is disposed of in the same round; if none
          // can be made the slot stays empty.
          thing* t = makeThing(ge, INSET, &ge->curAttr);
          if (!t) continue;
          auto* in = static_cast<InsetData*>(t->data);
          in->area = {left, top, left + pw, top + ph};
          in->flags = 3 << 6;  // a page of this document
          in->index = slide;
          // Has to come before the test below, which goes by the extents and not by the area just
          // filled in.
          calcExtents(ge, t);
          if (in_print_area(ge, t, &p)) drawPart(ge, t, 1);
          disposeThing(ge, t, 1);
        }
      }
  painters.miniature = savedMiniature;
}

// Saves what the drawers change, draws, and restores it. The drawers have early returns of their
// own, so the restoring is kept here, where each of them comes back.
void GEPrintDocDraw(GE* ge, int kind, int all, int first, int last) {
  const int32_t curPage = ge->curPage, nextPage = ge->nextPage, presView = ge->presView;
  const int32_t view[4] = {ge->viewX, ge->viewY, ge->zoomX, ge->zoomY};
  int32_t work[4], win[4], vrect[4];
  std::memcpy(work, ge->workRect, sizeof work);
  std::memcpy(win, ge->winRect, sizeof win);
  std::memcpy(vrect, ge->viewRect, sizeof vrect);
  const uint8_t renderFlags = ge->renderFlags;
  thing* const paintList = ge->paintList;
  const uint32_t xform = ge->cvt.xform.flags;
  const int32_t tmplView = ge->tmpl ? ge->tmpl->curView : 0, tmplKind = ge->tmpl ? ge->tmpl->viewKind : 0;
  ge->cvt.xform.flags &= ~kXformAny;
  // 1000 is 100 %, where document and device units are the same size; in_print_area relies on this
  // when it adds sheet margins directly to the view position.
  ge->zoomX = ge->zoomY = 1000;
  ge->renderFlags |= kPrinting;
  // Device units are mils from the sheet's corner.
  const GePrintInfo& sheet = kind == 1 ? *setupOf(ge, ge->notesPrint)
                             : kind >= 2 && kind <= 4 ? *setupOf(ge, ge->handoutPrint)
                                                      : ge->printInfo;
  const int32_t paper[4] = {0, 0, sheet.paperWidth - 1, sheet.paperHeight - 1};
  std::memcpy(ge->winRect, paper, sizeof paper);
  std::memcpy(ge->viewRect, paper, sizeof paper);
  const int views[6][2] = {{1, 1}, {7, 5}, {4, 7}, {4, 7}, {4, 7}, {1, 1}};  // presView, set-up kind
  // Keeps the table index in range. A kind outside 0 to 5 takes row 0, which agrees with the
  // default branch of the switch.
  const int k = kind >= 0 && kind <= 5 ? kind : 0;
  // The outline is printed from the view shown, which it switches itself.
  ge->presView = k == 5 ? presView : views[k][0];
  if (ge->tmpl) ge->tmpl->curView = views[k][0], ge->tmpl->viewKind = views[k][1];
  switch (kind) {
    case 1: GEPrintDocDrawPage(ge, 1, all, first, last); break;
    case 2: GEPrintDocDrawHout(ge, 2, all, first, last); break;
    case 3: GEPrintDocDrawHout(ge, 3, all, first, last); break;
    case 4: GEPrintDocDrawHout(ge, 6, all, first, last); break;
    case 5: GEPrintDocDrawOutline(ge, all, first, last); break;
    default: GEPrintDocDrawPage(ge, 0, all, first, last); break;
  }
  ge->curPage = curPage, ge->nextPage = nextPage, ge->presView = presView;
  ge->viewX = view[0], ge->viewY = view[1], ge->zoomX = view[2], ge->zoomY = view[3];
  std::memcpy(ge->winRect, win, sizeof win);
  std::memcpy(ge->viewRect, vrect, sizeof vrect);
  gsetClip(ge, work);
  ge->renderFlags = renderFlags;
  // An outline printed from another view made that view's list again.
  if (kind != 5) ge->paintList = paintList;
  ge->cvt.xform.flags = xform;
  if (ge->tmpl) ge->tmpl->curView = tmplView, ge->tmpl->viewKind = tmplKind;
}

namespace {

// A failed job: its code, the job name and the host's text for the code.
int failed(int code, const char* jobName, char* errorText, char* messageText) {
  // The text buffers must hold at least 256 bytes; either pointer may be null.
  if (errorText) std::snprintf(errorText, 256, "%s", jobName ? jobName : "");
  if (messageText) {
    const char* text = KvGetStr(code);
    // Without a host text the system's own message is used. Codes above 10252 are brought down to
    // a system error number first: 10254 becomes 2.
    std::snprintf(messageText, 256, "%s", text && *text ? text : std::strerror(code > 10252 ? code - 10252 : code));
  }
  return code;
}

}  // namespace

int GEPrintDoc(GE* ge, const char* printerText, int number, const char* jobName, const char* classAndType,
               int colour, int option, int all, int first, int last, uintptr_t optionArray, int kind,
               char* errorText, char* messageText) {
  if (errorText) *errorText = 0;
  if (messageText) *messageText = 0;
  const uint8_t drawFlags = ge->drawFlags;
  ge->drawFlags |= kPrintRunning;
  PFSetColordev(colour);
  // The spool directory is the profile's if set, then RuveTempDir, then /tmp.
  const char* dir = GetProfileByCode(5308);
  if (!dir || !*dir) dir = RuveTempDir && *RuveTempDir ? RuveTempDir : "/tmp";
  char spool[1100];
  // Doubled percent signs come out single, so the template ends in six of them. The same buffer
  // then serves as the file name for the rest of the job.
  std::snprintf(spool, sizeof spool, "%s/zzprtse%%%%%%%%%%%%", dir);
  if (KvCreateTempfile(spool) != 0) {
    const int code = failed(ErrnoErr(), jobName, errorText, messageText);
    ge->drawFlags = drawFlags;
    return code;
  }
  // A polyline being drawn is finished and the text being edited goes back into its thing.
  doPoly(ge, 4);
  // The snapshot needs the active text, so it is taken before the pointer is cleared. The pointer
  // comes back whether or not the stream could be opened.
  geSnapshotTextEdit(ge, 1);
  thing* const active = ge->activeText;
  ge->activeText = nullptr;
  int result = 0;
  SEhackname = "Printer";
  if (const int opened = SEinit(spool); opened != 0) {
    result = failed(opened, jobName, errorText, messageText);
    ::unlink(spool);
  } else {
    TmAmSE = 1;
    // Points into a local buffer, so it has to be cleared before this function returns.
    SEhackfilename = spool;
    const uint8_t prefs = ge->textBoxPrefs, textFlags = ge->textFlags;
    ge->textBoxPrefs &= uint8_t(~kFramesShown);
    ge->textFlags |= kPrintJob;
    KvDevChars chars{};
    TmDchar(kvPrintDevice(), &chars);
    GEPrintDocDraw(ge, kind, all, first, last);
    // The stream is closed before the print finish runs; if the closing fails, the spool file is
    // removed and nothing is handed on.
    if (const int closed = SEterm(); closed != 0) {
      result = failed(closed, jobName, errorText, messageText);
      ::unlink(spool);
    } else {
      // Chooses the set-up again for its 0x10 bit, which newSheet also passes with each sheet, so
      // the host is told the same at the finish.
      const GePrintInfo* p = kind == 1 ? setupOf(ge, ge->notesPrint)
                             : kind >= 2 && kind <= 5 ? setupOf(ge, kind == 5 ? ge->outlinePrint : ge->handoutPrint)
                                                      : &ge->printInfo;
      char title[256] = {}, text[256] = {};
      result = KvPrintFinish2(printerText, number, jobName, option, ge->fileRec.path, classAndType, 0,
                              (p->flags & 0x10) ? 1 : 0, optionArray, title, text);
      // This failure reports the text the print finish supplied, not one looked up from the code.
      if (result != 0) {
        if (errorText) std::snprintf(errorText, 256, "%s", jobName ? jobName : "");
        if (messageText) std::snprintf(messageText, 256, "%s", text);
      }
    }
    ge->textBoxPrefs = prefs;
    ge->textFlags = textFlags;
    TmAmSE = 0;
    SEhackfilename = nullptr;
  }
  ge->activeText = active;
  textMsg(ge, nullptr);
  // Only the print bit returns to its earlier state; other bits that changed during the job keep
  // their new values.
  ge->drawFlags = uint8_t((ge->drawFlags & ~kPrintRunning) | (drawFlags & kPrintRunning));
  return result;
}
