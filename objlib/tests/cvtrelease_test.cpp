// Releasing whole documents: a document holding every kind of thing, copied deep and
// shallow, moved and partly disposed, is released with clearGE and left empty (the
// sanitizer build checks that nothing leaks); pages give their charts back on
// request; header and footer definitions can be released twice.
#include <gtest/gtest.h>

#include <cstring>

#include "chartdoc.h"
#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"

namespace {

// Builds documents by hand from many separate gloc allocations, so that the release functions have
// to find and free each piece. fillDocument combines fillPage, addCharts and addHdrFtr into one
// GE, while the other tests use those builders alone. clearGE, gClearPage and geFreeHdrFtr are
// each called a second time on what they have just emptied, which has to be harmless.
char* text(GE* ge, const char* s) {
  auto* t = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
  std::strcpy(t, s);
  return t;
}

// Returns zeroed storage for n objects of T, so any count or pointer a builder leaves unset reads
// as zero or null. No constructor runs, so T has to be a type for which all-zero bytes are a valid
// start.
template <class T>
T* cleared(GE* ge, int n = 1) {
  auto* p = static_cast<T*>(gloc(ge, sizeof(T) * size_t(n)));
  std::memset(static_cast<void*>(p), 0, sizeof(T) * size_t(n));
  return p;
}

// Makes a closed 100 by 50 rectangle. Only points 1 to 3 are written, because points 0 and 4 both
// stay at the zeroed origin and so close it.
path* box(GE* ge) {
  auto* p = cleared<path>(ge);
  p->npts = 5;
  p->pts = cleared<Point>(ge, 5);
  p->pts[1] = {100, 0};
  p->pts[2] = {100, 50};
  p->pts[3] = {0, 50};
  return p;
}

thing* withBox(GE* ge, int kind) {
  thing* t = makeThing(ge, kind, nullptr);
  t->paths = box(ge);
  t->npaths = 1;
  return t;
}

thing* textBox(GE* ge) {
  thing* b = makeThing(ge, TEXTBOX, nullptr);
  auto* d = static_cast<TextboxData*>(b->data);
  d->bounder = {7, 0, cleared<Point>(ge, 7), nullptr};
  thing* c = makeThing(ge, TEXT, nullptr);
  auto* td = static_cast<TextData*>(c->data);
  td->length = 2;
  // Room for three units with a length of two, so the text ends in a zero unit that the length
  // does not count.
  td->chars = cleared<uint16_t>(ge, 3);
  td->chars[0] = 'h';
  td->chars[1] = 'i';
  d->children = cleared<thing*>(ge);
  d->children[0] = c;
  d->childCount = 1;
  d->tabs = cleared<int32_t>(ge, 2);
  d->tabCount = 2;
  b->flags[3] |= F3_TEXT_LAID_OUT;
  return b;
}

// A page holding a group of every kind, two chart placeholders and a background.
void fillPage(GE* ge, Page* page) {
  // The group is embedded in the page and does not come from makeThing, so its kind is set and
  // makeData attaches the GroupData before tAddToGroup can use it.
  page->group.kind = GROUP;
  makeData(ge, &page->group, GROUP);
  page->layerCount = 2;
  page->layers = cleared<GeLayer>(ge, 2);
  page->layers[0].name = text(ge, "one");
  page->layers[1].name = text(ge, "two");
  page->extraData = cleared<uint8_t>(ge, 16);
  page->extraCount = 16;
  page->buffers[1] = cleared<uint8_t>(ge, 8);
  page->background = withBox(ge, RECTANGLE);
  thing* g = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, g, withBox(ge, POLYLINE), -1);
  tAddToGroup(ge, g, textBox(ge), -1);
  thing* image = makeThing(ge, IMAGE, nullptr);
  auto* im = static_cast<ImageData*>(image->data);
  im->corners = {5, 0, cleared<Point>(ge, 5), nullptr};
  // Two rows of two bytes match the four bytes allocated for the pixels.
  im->height = im->rowBytes = 2;
  im->pixels = cleared<uint8_t>(ge, 4);
  // The image refers to its colormap by number, so the map is built in a local and registered with
  // addCmap to get one.
  cmap own{0, nullptr};
  loadCmapEntry(ge, &own, "Own", 0, 0, 1, 2, 3, 4);
  im->cmapNumber = addCmap(ge, &own);
  tAddToGroup(ge, g, image, -1);
  for (int table : {1, 2}) {
    thing* in = makeThing(ge, INSET, nullptr);
    auto* d = static_cast<InsetData*>(in->data);
    // The table number sits from bit 6 up: 1 gives 0x40 and 2 gives 0x80.
    d->flags = table << 6;
    d->index = 0;
    tAddToGroup(ge, g, in, -1);
  }
  thing* tm = makeThing(ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(tm->data);
  td->part = withBox(ge, ELLIPSE);
  td->rect = withBox(ge, RECTANGLE);
  tAddToGroup(ge, g, tm, -1);
  // Joins first, so it is members[0] of the page group, the member that the document test copies.
  tAddToGroup(ge, &page->group, g, -1);
  for (int chart : {1, 2}) {
    thing* p = makeThing(ge, TEMPLATE, nullptr);
    static_cast<TemplateData*>(p->data)->placeholderKind = 4;
    // The references 1 and 2 need charts behind them: the page test adds three and expects one to
    // remain once both are given back.
    p->chartRef = chart;
    tAddToGroup(ge, &page->group, p, -1);
  }
}

// Overwrites the chart array and its count, so it is called once per GE; a second call would lose
// the first array.
void addCharts(GE* ge, int n) {
  ge->charts = cleared<Chart>(ge, n);
  ge->chartCount = n;
  for (int i = 0; i < n; i++) {
    Chart& c = ge->charts[i];
    c.title = text(ge, "chart");
    c.xAxisCount = 1;
    c.xAxes = cleared<ChartAxis>(ge);
    c.xAxes[0].labelCount = 1;
    c.xAxes[0].labels = cleared<char*>(ge);
    c.xAxes[0].labels[0] = text(ge, "x");
    c.groupCount = 1;
    c.groups = cleared<ChartGroup>(ge);
    c.groups[0].dataCount = 2;
    c.groups[0].data = cleared<ChartDatum>(ge, 2);
    // Only the second datum gets a label, so release meets a null label as well as a set one. The
    // column heading further down is left null in the same way.
    c.groups[0].data[1].label = text(ge, "d");
    c.sheet = cleared<DataSheet>(ge);
    c.sheet->rowCount = c.sheet->columnCount = 1;
    c.sheet->rowHeadings = cleared<char*>(ge);
    c.sheet->rowHeadings[0] = text(ge, "r");
    c.sheet->columnHeadings = cleared<char*>(ge);
    // Three levels of allocation: the array of rows, the array of cell pointers in a row, and the
    // cell itself, which owns its text.
    c.sheet->cells = cleared<DataSheetCell**>(ge);
    c.sheet->cells[0] = cleared<DataSheetCell*>(ge);
    c.sheet->cells[0][0] = cleared<DataSheetCell>(ge);
    c.sheet->cells[0][0]->type = 1;
    c.sheet->cells[0][0]->text = text(ge, "7");
  }
}

// Gives each page one header and two footers with a single text in each list, so most slots, and
// the whole first footer, hold null texts.
void addHdrFtr(GE* ge, HdrFtr* h) {
  h->flags = 7;
  for (HdrFtrPage& p : h->pages) {
    p.headerCount = 1;
    p.headers = cleared<HdrFtrEntry>(ge);
    p.headers[0].slots[2].text = text(ge, "page");
    p.footerCount = 2;
    p.footers = cleared<HdrFtrEntry>(ge, 2);
    p.footers[1].slots[0].text = text(ge, "foot");
  }
}

// Everything a document state can own.
void fillDocument(GE* ge) {
  ge->deviceFactor = 1000;
  // Comes before fillPage, whose image adds a colormap to the table set up here.
  colormapInit(ge);
  ge->pages = cleared<Page>(ge, 2);
  ge->pageCount = 2;
  for (int i = 0; i < 2; i++) fillPage(ge, &ge->pages[i]);
  // Points into the first page and owns nothing, so it has to be reset when the pages go.
  ge->paintList = &ge->pages[0].group;
  addCharts(ge, 4);
  ge->links = cleared<Link>(ge);
  ge->linkCount = 1;
  ge->links[0].name = text(ge, "link");
  ge->embeds = cleared<Embed>(ge);
  ge->embedCount = 1;
  ge->embeds[0].link.texts[1] = text(ge, "embed");
  ge->carts = cleared<Embed>(ge);
  ge->cartCount = 1;
  ge->fonts = cleared<char*>(ge, 2);
  ge->fonts[0] = text(ge, "Times");
  ge->fonts[1] = text(ge, "Helvetica");
  ge->fontCount = 2;
  ge->fills = cleared<GeNamedFill>(ge);
  ge->fillCount = 1;
  ge->fills[0].name = text(ge, "bricks");
  ge->fills[0].height = 2;
  ge->fills[0].rows = cleared<uint8_t*>(ge, 2);
  ge->fills[0].rows[0] = cleared<uint8_t>(ge, 4);
  ge->fills[0].rows[1] = cleared<uint8_t>(ge, 4);
  ge->grads = cleared<GeGradient>(ge);
  ge->gradCount = 1;
  ge->styles = cleared<ThingAttr>(ge);
  ge->styleCount = 1;
  ge->callbacks = cleared<GeCallback>(ge);
  ge->callbackCount = 1;
  ge->callbacks[0].name = text(ge, "cb");
  // The second entry stays null and no count is set beside the list; udoTexts below is built the
  // same way.
  ge->callbacks[0].texts = cleared<char*>(ge, 2);
  ge->callbacks[0].texts[0] = text(ge, "a");
  ge->tags = cleared<GeTag>(ge);
  ge->tagCount = 1;
  ge->tags[0].texts = cleared<char*>(ge, 1);
  ge->udos = cleared<UserObject>(ge);
  ge->udoCount = 1;
  ge->udos[0].obj = withBox(ge, LINE);
  ge->udos[0].name = cleared<uint16_t>(ge, 2);
  ge->udoTexts = cleared<char*>(ge, 2);
  ge->udoTexts[0] = text(ge, "u");
  ge->tmpl = cleared<Template>(ge);
  // The template holds pages in three ways, each filled here: embedded in masters, as a single
  // allocated page, and in a counted array.
  fillPage(ge, &ge->tmpl->masters[2]);
  ge->tmpl->extraPage = cleared<Page>(ge);
  fillPage(ge, ge->tmpl->extraPage);
  ge->tmpl->special.held = textBox(ge);
  ge->tmpl->pages = cleared<Page>(ge);
  ge->tmpl->pageCount = 1;
  fillPage(ge, &ge->tmpl->pages[0]);
  ge->extraThing.held = withBox(ge, STROKE);
  ge->comments = cleared<GeTextPair>(ge);
  ge->commentCount = 1;
  ge->comments[0] = {text(ge, "k"), text(ge, "v")};
  ge->hooks = cleared<GeTextPair>(ge);
  ge->hookCount = 1;
  ge->hooks[0].value = text(ge, "h");
  // Creates the notesPrint handle and record that the next line writes into.
  grInitPresentationPrint(ge, 0, 0, 0);
  addHdrFtr(ge, &(*ge->notesPrint)->hdrFtr);
  addHdrFtr(ge, &ge->hdrFtr);
  ge->buffers[0] = cleared<uint8_t>(ge, 3);
}

}  // namespace

TEST(Release, ADocumentOfEveryKindIsLeftEmpty) {
  GE ge{};
  fillDocument(&ge);
  // Copies deep and shallow, moved, join the page; one is disposed again.
  thing* group = static_cast<GroupData*>(ge.pages[0].group.data)->members[0];
  thing* deep = tCopy(&ge, group, 1, 1, 0, 1);
  thing* shallow = tCopy(&ge, group, 0, 0, 1, 0);
  thing* gone = tCopy(&ge, group, 1, 0, 0, 0);
  shiftThing(&ge, deep, 10, 20);
  // Hands the deep copy to the page, so that clearGE reaches it; otherwise it would leak.
  tAddToPaintList(&ge, deep, -1, 1);
  EXPECT_EQ(static_cast<GroupData*>(shallow->data)->members[0], static_cast<GroupData*>(group->data)->members[0]);
  disposeThing(&ge, shallow, 0);  // its members are the original's
  disposeThing(&ge, gone, 1);
  setUndo(&ge, kUndoColormap, 0);
  // Leaves a colormap copy in the undo list, so clearGE has undo data to release too.
  copyCmapToUndoList(&ge, 0, &ge.cmaps[0]);
  clearGE(&ge);
  EXPECT_EQ(ge.pageCount, 0);
  EXPECT_EQ(ge.pages, nullptr);
  EXPECT_EQ(ge.paintList, nullptr);
  EXPECT_EQ(ge.cmapCount, 0);
  EXPECT_EQ(ge.fontCount, 0);
  EXPECT_EQ(ge.linkCount, 0);
  EXPECT_EQ(ge.embedCount, 0);
  EXPECT_EQ(ge.cartCount, 0);
  EXPECT_EQ(ge.chartCount, 0);
  EXPECT_EQ(ge.tmpl, nullptr);
  EXPECT_EQ(ge.notesPrint, nullptr);
  EXPECT_EQ(ge.hdrFtr.flags, 0);
  // A released definition goes back to its default height of 250, not to zero.
  EXPECT_EQ(ge.hdrFtr.pages[4].headerHeight, 250);
  clearGE(&ge);  // nothing left to release
  EXPECT_EQ(ge.pageCount, 0);
}

TEST(Release, PagesGiveTheirChartsBackOnRequest) {
  for (int withCharts : {0, 1}) {
    GE ge{};
    colormapInit(&ge);
    addCharts(&ge, 3);
    Page page{};
    fillPage(&ge, &page);
    gClearPage(&ge, &page, withCharts);
    EXPECT_EQ(ge.chartCount, withCharts ? 1 : 3);
    EXPECT_EQ(page.group.data, nullptr);
    EXPECT_EQ(page.layerCount, 0);
    EXPECT_EQ(page.background, nullptr);
    gClearPage(&ge, &page, withCharts);  // an empty page
    // The page is a local outside ge.pages, so it had to be cleared on its own; clearGE then takes
    // the charts that are left, three or one.
    clearGE(&ge);
  }
}

TEST(Release, HeaderAndFooterDefinitionsTwice) {
  GE ge{};
  HdrFtr h{};
  addHdrFtr(&ge, &h);
  geFreeHdrFtr(&ge, &h);
  for (const HdrFtrPage& p : h.pages) {
    EXPECT_EQ(p.headerCount | p.footerCount, 0);
    EXPECT_EQ(p.headers, nullptr);
    EXPECT_EQ(p.footerHeight, 250);
  }
  geFreeHdrFtr(&ge, &h);
  EXPECT_EQ(h.flags, 0);
  gClearTemplate(&ge, nullptr);
  geFreeHdrFtr(&ge, nullptr);
}
