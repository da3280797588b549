// Charts built by import filters: a stand-alone document with its two conversion
// states, charts with every default, series and points, unique names, the named
// parts of a chart's data sheet with their range texts, and the old state a
// finished chart keeps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "cvtprim.h"
#include "cvttable.h"
#include "gedoc.h"
#include "kgchart.h"
#include "xlt.h"

namespace {

// The state converts charts (flag byte 5, bit 3).
constexpr CvtFlag kChartConversion{5, 0x08};

char* copyText(GE* ge, const char* text) { return cvtCopyText(ge, text); }
char* copyText(GE* ge, const std::string& text) { return cvtCopyText(ge, text.c_str()); }

// Table and count go in by reference because both change as the array grows, and the table may
// move. Pointers into it taken earlier must not be used after a call.
template <typename T>
T* append(GE* ge, T*& table, int32_t& count) {
  return cvtAppendRecord(ge, table, count);
}

// A text copied into a fixed buffer, cut to fit.
void setName(char* buffer, size_t size, const char* text) {
  std::snprintf(buffer, size, "%s", text ? text : "");
}

void setColours(ThingAttr& a, int32_t fillFg, int32_t fillBg) {
  a.w[TA_FILL_FG] = fillFg;
  a.w[TA_FILL_BG] = fillBg;
}

// Font, size and line spacing of a text block; the spacing words before it are 0.
void textAttr(GE* ge, ThingAttr& a, const char* font, int32_t size, int32_t spacing) {
  // The attribute holds the number CvtAddFont gives for the font, not its name, so the font must
  // be entered before the word can be set.
  a.w[TA_FONT] = CvtAddFont(ge, nullptr, font);
  a.w[TA_SIZE] = size;
  a.w[TA_VSPACE2] = a.w[TA_L_SPACE] = spacing;
  a.w[TA_VSPACE0] = a.w[TA_VSPACE1] = 0;
}

// A reference, so that bgChartDefaults can store a new table through it. A kind other than 0 or 1
// selects the z axes, here and in the two functions below.
ChartAxis*& axesOf(Chart* c, int kind) { return kind == 0 ? c->xAxes : kind == 1 ? c->yAxes : c->zAxes; }
int32_t& axisCountOf(Chart* c, int kind) { return kind == 0 ? c->xAxisCount : kind == 1 ? c->yAxisCount : c->zAxisCount; }
const char* axisStem(int kind) { return kind == 0 ? "axis x" : kind == 1 ? "axis y" : "axis z"; }

bool seriesNamed(const Chart* c, const char* name) {
  for (int i = 0; c->groups && i < c->groupCount; i++)
    if (std::strcmp(c->groups[i].name, name) == 0) return true;
  return false;
}

bool chartNamed(const GE* ge, const char* name) {
  for (int i = 0; ge->charts && i < ge->chartCount; i++)
    if (std::strcmp(ge->charts[i].name, name) == 0) return true;
  return false;
}

// The first chart is plain "Chart" and numbering starts at 2. With "Chart" and "Chart3" present
// the result is "Chart2", so gaps are filled.
std::string uniqueChartName(const GE* ge) {
  std::string name = "Chart";
  for (int n = 2; chartNamed(ge, name.c_str()); n++) name = "Chart" + std::to_string(n);
  return name;
}

// The sheet is made on first need, when a part is added. Functions that only read headings test
// c->sheet themselves and so do not create an empty one. Null when memory runs out.
DataSheet* sheetOf(GE* ge, Chart* c) {
  if (!c->sheet) {
    c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    if (c->sheet) *c->sheet = DataSheet{};
  }
  return c->sheet;
}

// A leaf has 0 in the first word, where makeList puts 1, and carries its own copy of the text and
// no items.
PartElement* leaf(GE* ge, const std::string& text) {
  auto* e = static_cast<PartElement*>(gloc(ge, sizeof(PartElement)));
  if (e) *e = PartElement{0, 1, copyText(ge, text), nullptr};
  return e;
}

// A list element of the given children.
void makeList(GE* ge, PartElement& e, std::initializer_list<PartElement*> children) {
  e = PartElement{1, 0, nullptr, nullptr};
  // Room for at least one pointer even without children, so the request is not for zero bytes and
  // a null result means that memory ran out.
  e.items = static_cast<PartElement**>(gloc(ge, sizeof(PartElement*) * (children.size() ? children.size() : 1)));
  if (!e.items) return;
  // The child pointers themselves are stored, not copies, so the children belong to the list from
  // here on.
  for (PartElement* child : children) e.items[e.count++] = child;
}
PartElement* list(GE* ge, std::initializer_list<PartElement*> children) {
  auto* e = static_cast<PartElement*>(gloc(ge, sizeof(PartElement)));
  if (e) makeList(ge, *e, children);
  return e;
}

// The name is copied and the element left empty; the callers fill it with makeList.
DataSheetPart* newPart(GE* ge, const char* name) {
  auto* part = static_cast<DataSheetPart*>(gloc(ge, sizeof(DataSheetPart)));
  if (part) *part = DataSheetPart{copyText(ge, name), PartElement{}};
  return part;
}

// Returns the new part with its element still to be filled, or null with the sheet's part count
// unchanged.
DataSheetPart* appendPart(GE* ge, Chart* c, const char* name) {
  DataSheet* s = sheetOf(ge, c);
  if (!s) return nullptr;
  DataSheetPart* part = newPart(ge, name);
  if (!part) return nullptr;
  // The growth works on a copy of the count, and partCount is raised only once the slot holds its
  // part. The sheet therefore never counts an unset slot, even when growing fails.
  int32_t count = s->partCount;
  DataSheetPart** slot = append(ge, s->parts, count);
  if (!slot) {
    bgFreePart(ge, part);
    return nullptr;
  }
  *slot = part;
  s->partCount = count;
  return part;
}

// Column first, then row: column 2, row 5 gives "B5". The letter is copied into the string at
// once, so the static buffer behind it doesn't matter.
std::string cellText(int column, int row) { return std::string(getCharFromIndex(column)) + std::to_string(row); }

}  // namespace

// --- Stand-alone graphic ---------------------------------------------------------------

CvtState* sbgmlInit(BgGraphic* holder, const char* home, int option) {
  // holder->ge must be set before the call, since mlInit works on it. The home text is kept by
  // pointer and not copied, so it has to outlive the state; both states of a holder share it.
  auto* st = new CvtState{};
  mlInit(holder->ge, st);
  st->homeDir = const_cast<char*>(home);
  st->readerWords[0] = option;
  cvtSet(st, kChartConversion);
  st->imgDepth = 8;
  return st;
}

BgGraphic* bgCreateGraphic(const char* home, int option) {
  auto* holder = new BgGraphic{};
  holder->ge = new GE{};
  GE* ge = holder->ge;
  ResetGEstate(ge);
  GePrintInfo& p = ge->printInfo;
  p.flags |= 0x10;
  // The paper is turned on its side and the page then takes the turned size, so the swap has to
  // come before the two copies below.
  std::swap(p.paperWidth, p.paperHeight);
  p.pageWidth = p.paperWidth;
  p.pageHeight = p.paperHeight;
  holder->reader = sbgmlInit(holder, home, option);
  holder->writer = sbgmlInit(holder, home, option);
  return holder;
}

// Takes down what bgCreateGraphic built. The states go first because cleaning them up still needs
// the document; the document's contents are released before the GE object itself. Null is accepted
// for the holder and for either state.
void bgDestroyGraphic(BgGraphic* holder) {
  if (!holder) return;
  for (CvtState* st : {holder->reader, holder->writer}) {
    if (!st) continue;
    gfree(holder->ge, st->outStart);
    mlCleanupCvt(holder->ge, st);
    delete st;
  }
  mlFreeDocument(holder->ge);
  delete holder->ge;
  delete holder;
}

// --- Charts ------------------------------------------------------------------------------

void bgChartDefaults(GE* ge, CvtState* st, Chart* c) {
  c->kind = 1;
  c->titleAlign = c->subtitleAlign = 1;
  c->titleRoom = c->subtitleRoom = c->footerRoom = 1;
  c->frameBack = 1;
  c->defaultLabelWidth = c->defaultLabelHeight = 500;
  const int32_t frame[4] = {60250, 58500, 70250, 62500}, margin[4] = {150, 20, 20, 20};
  std::memcpy(c->frame, frame, sizeof frame);
  std::memcpy(c->margin, margin, sizeof margin);
  c->oldKind = 1;
  const int32_t view[6] = {0, -10, -45, 50, 0, 1};
  // The table's first six words are the current view and the next six the old one, as
  // pptChartCreateOldState copies them. The remainder gives both the same start: words 1 and 7
  // each get -10.
  for (int i = 0; i < kChart3DWords; i++) c->*kChart3D[i] = view[i % 6];
  c->barGap = 25.0;
  c->barOverlap = 0.0;
  ThingAttr& d = c->defaultAttr;
  // The line colours go into the defaults before these are copied to the titles, grids, legend and
  // axes below. Those are copies by value, so a later change to defaultAttr does not reach them.
  d.w[TA_LINE_FG] = d.w[TA_LINE_BG] = st->curAttrs.w[TA_LINE_FG];
  c->titleAttr = c->subtitleAttr = c->footerAttr = d;
  textAttr(ge, c->titleAttr, "Times", 18000, 25);
  c->titleAttr.w[TA_BOLD] = 1;
  c->titleAttr.w[TA_HOR_JUST] = 1;
  textAttr(ge, c->subtitleAttr, "Helvetica", 140000, 194);
  c->subtitleAttr.w[TA_BOLD] = 1;
  c->subtitleAttr.w[TA_HOR_JUST] = 1;
  textAttr(ge, c->footerAttr, "Helvetica", 100000, 138);
  c->footerAttr.w[TA_ITALICS] = 1;
  c->footerAttr.w[TA_HOR_JUST] = 1;
  c->majorHorzGridAttr = c->minorHorzGridAttr = c->majorVertGridAttr = c->minorVertGridAttr =
      c->majorDepthGridAttr = c->minorDepthGridAttr = d;
  ChartLegend& l = c->legend;
  l.horzAlign = 2;
  l.titleAlign = 1;
  l.reserveWidth = 1;
  l.lineCount = 1;
  for (int32_t& m : l.margins) m = 75;
  l.autoMargins = 1;
  l.titleAttr = l.labelAttr = l.boxAttr = d;
  textAttr(ge, l.titleAttr, "Helvetica", 100000, 138);
  l.titleAttr.w[TA_HOR_JUST] = 1;
  textAttr(ge, l.labelAttr, "Helvetica", 100000, 138);

  // Indexed by axis kind: the y axis gets scale 1, the x and z axes 0.
  const int tickKinds[3] = {0, 1, 0};
  for (int kind = 0; kind < 3; kind++) {
    auto* a = static_cast<ChartAxis*>(gloc(ge, sizeof(ChartAxis)));
    // When memory runs out the chart simply has no axis of this kind, its table and count left as
    // they were.
    if (!a) continue;
    // Needed before the defaults are set: bg_set_number_format_defaults frees the format's old
    // text pointers, which would otherwise be whatever the memory held.
    std::memset(static_cast<void*>(a), 0, sizeof *a);
    // Table and count are stored first because bg_set_kvis_defaults finds the axis through them
    // and returns without doing anything when the index is not below the count.
    axesOf(c, kind) = a;
    axisCountOf(c, kind) = 1;
    bg_set_kvis_defaults(ge, st, c, kind, 0, tickKinds[kind]);
    setColours(a->lineAttr, 0, 0);
    a->lineAttr.w[TA_LINE_FG] = a->lineAttr.w[TA_LINE_BG] = st->curAttrs.w[TA_LINE_FG];
  }
  if (c->yAxes) c->yAxes[0].titleAttr.w[TA_SHR_ANG1] = 900000;
  c->isNew = 1;
}

int bgAddChart(GE* ge, CvtState* st, const char* name) {
  Chart* c = append(ge, ge->charts, ge->chartCount);
  if (!c) return ge->chartCount;
  c->defaultAttr = ge->defAttr;
  bgChartDefaults(ge, st, c);
  // Done after bgChartDefaults on purpose of order: the titles, grids and axes have already copied
  // the document's fill colours, and only the chart's own attributes and the legend box change
  // here.
  setColours(c->defaultAttr, 0, 0);
  setColours(c->legend.boxAttr, 0, 1);
  c->nullFormat = 3;
  // A text waiting in the state's scratch buffer becomes the title, in the current colours and
  // size. These replace what bgChartDefaults put there, so this step has to follow it.
  if (st->scratch && st->scratch[0]) {
    c->title = copyText(ge, st->scratch);
    for (int w : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SIZE}) c->titleAttr.w[w] = st->curAttrs.w[w];
  }
  bg_get_chart_name(ge, c, name);
  c->needsRebuild = 1;
  // The count after the append is the new chart's 1-based number; bgGetChartIndexFromName gives a
  // 0-based index instead.
  return ge->chartCount;
}

// A given name is taken as it is, without a check for duplicates; only a null name leads to a
// unique one. The result points into the chart and must not be freed, unlike the copy from
// GetUniqueChartName.
char* bg_get_chart_name(GE* ge, Chart* c, const char* name) {
  setName(c->name, sizeof c->name, name ? name : uniqueChartName(ge).c_str());
  return c->name;
}

char* GetUniqueChartName(GE* ge) { return copyText(ge, uniqueChartName(ge)); }

// Without a match, or with a null or empty name, chart and index keep their values, so the caller
// must set them beforehand to tell.
void bgGetChartIndexFromName(GE* ge, const char* name, Chart** chart, int* index) {
  if (!name || !*name) return;
  for (int i = 0; ge->charts && i < ge->chartCount; i++)
    if (std::strcmp(ge->charts[i].name, name) == 0) {
      *chart = &ge->charts[i];
      *index = i;
      return;
    }
}

namespace {
char* replaceText(GE* ge, char*& slot, const char* text) {
  // The old text is freed before the new one is copied, so text must not point into the slot's own
  // string. The slot owns the copy, and the returned pointer is that same one.
  gfree(ge, slot);
  slot = copyText(ge, text);
  return slot;
}
}  // namespace

char* bgAddTitle(GE* ge, Chart* c, const char* text) { return replaceText(ge, c->title, text); }
char* bgAddSubTitle(GE* ge, Chart* c, const char* text) { return replaceText(ge, c->subtitle, text); }
char* bgAddFooter(GE* ge, Chart* c, const char* text) { return replaceText(ge, c->footer, text); }

// --- Series and points ---------------------------------------------------------------------

namespace {

// The name a new series takes: "data N" of the first number from `from` (the count
// of series) that no series has.
template <typename Taken>
std::string freeGroupName(int from, Taken taken) {
  // Counting starts at the number of series, so earlier gaps stay unused: with "data 0", "data 1"
  // and "data 3" the search starts at 3, finds it taken and gives "data 4".
  for (int n = from;; n++) {
    std::string name = "data " + std::to_string(n);
    if (!taken(name)) return name;
  }
}

// A new series' defaults, from the chart's and the conversion's attributes.
void initGroup(GE* ge, CvtState* st, Chart* c, ChartGroup* g, const char* name) {
  // The series' memory must be zeroed or hold valid texts, because the number format's old texts
  // are freed at the end. A name longer than the buffer is cut.
  setName(g->name, sizeof g->name, name);
  g->bufferSize = 50;
  g->dataLabelPos = 1;
  g->dataAttr = c->defaultAttr;
  for (int w : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_STYLE}) g->dataAttr.w[w] = st->curAttrs.w[w];
  // A current thickness of 0 becomes 1.
  g->dataAttr.w[TA_THICKNESS] = st->curAttrs.w[TA_THICKNESS] ? st->curAttrs.w[TA_THICKNESS] : 1;
  g->dataAttr.w[TA_FILL_PAT] = 1000;
  g->dataAttr.w[TA_FILL_TYPE] = 5;
  g->dataLabelAttr = c->defaultAttr;
  // No counterpart in the old state yet; pptChartCreateOldState later sets the real index and
  // clears the new mark.
  g->oldIndex = -1;
  g->isNewGroup = 1;
  bg_set_number_format_defaults(ge, &g->numberFormat);
}

}  // namespace

// With a suffix the name is fixed, and null says that a series already has it. Without one a free
// number is searched for. The caller frees the result.
char* bgcreateNewGroupName(GE* ge, Chart* c, const char* suffix) {
  if (suffix) {
    const std::string name = std::string("data ") + suffix;
    return seriesNamed(c, name.c_str()) ? nullptr : copyText(ge, name);
  }
  return copyText(ge, freeGroupName(c->groupCount, [c](const std::string& name) { return seriesNamed(c, name.c_str()); }));
}

// Returns 0 when found and 1 when not, in which case index is left alone.
int bgGetGroupIndexFromName(GE*, Chart* c, const char* name, int* index) {
  if (!name || !*name) return 1;
  for (int i = 0; c->groups && i < c->groupCount; i++)
    if (std::strcmp(c->groups[i].name, name) == 0) {
      *index = i;
      return 0;
    }
  return 1;
}

int bgAddChartGroup(GE* ge, CvtState* st, Chart* c) {
  // Named before the table grows, since the number starts from the count: with "data 0" and "data
  // 1" present the new series is "data 2". Once appended, the search would start one higher.
  char* name = bgcreateNewGroupName(ge, c, nullptr);
  ChartGroup* g = append(ge, c->groups, c->groupCount);
  if (!g) {
    gfree(ge, name);
    return -1;
  }
  initGroup(ge, st, c, g, name);
  gfree(ge, name);
  return c->groupCount - 1;
}

int bgAddChartGroups(GE* ge, CvtState* st, Chart* c, int count) {
  // A set for this one call, so the names of all existing series are read anew each time. A
  // builder that adds series one by one passes its own set instead.
  ChartGroupNames names;
  return bgAddChartGroups(ge, st, c, count, &names);
}

int bgAddChartGroups(GE* ge, CvtState* st, Chart* c, int count, ChartGroupNames* names) {
  if (count <= 0) return c->groupCount;
  const int32_t first = c->groupCount;
  // One growth for all the new series. On failure the chart still has its old table and count; on
  // success, ChartGroup pointers taken earlier may be stale.
  auto* grown = static_cast<ChartGroup*>(regloc(ge, c->groups, sizeof(ChartGroup) * (size_t(first) + size_t(count))));
  if (!grown) return -1;
  c->groups = grown;
  // The new records must be zero before initGroup, which frees the number format's old texts
  // before it sets new ones.
  std::memset(static_cast<void*>(grown + first), 0, sizeof(ChartGroup) * size_t(count));
  // The names taken, kept as they are added, so that each series' name is the one it
  // would take added alone without looking through every series for each.
  std::unordered_set<std::string>& taken = names->taken;
  // More names known than the chart has series means the set no longer matches the chart, so it is
  // emptied and filled again by the loop below.
  if (names->known > first) names->known = 0, taken.clear();
  // Room for many at once; one at a time the set grows by its own doubling.
  if (count > 1) taken.reserve(size_t(first) + size_t(count));
  // Takes in the series that were added without this set since the last call.
  for (; names->known < first; names->known++) taken.insert(grown[names->known].name);
  for (int i = 0; i < count; i++) {
    // groupCount rises with each series, so the start number moves along: two series "data 0" and
    // "data 1" and a count of 3 give "data 2", "data 3" and "data 4", and the function returns 2.
    const std::string name = freeGroupName(c->groupCount, [&taken](const std::string& n) { return taken.count(n) > 0; });
    ChartGroup* g = &grown[c->groupCount++];
    initGroup(ge, st, c, g, name.c_str());
    // The name as stored is noted, after any cut to the buffer, because that is what a comparison
    // with the series would see.
    taken.insert(g->name);
  }
  names->known = c->groupCount;
  return first;
}

// A new point starts with one value of 1.0 in each direction. The pointer holds only until the
// next point is added to the series, as the table may move.
ChartDatum* bgAddChartGroupData(GE* ge, Chart*, ChartGroup* g) {
  ChartDatum* d = append(ge, g->data, g->dataCount);
  if (!d) return nullptr;
  d->xCount = d->yCount = d->zCount = 1;
  d->x[0] = d->y[0] = d->z[0] = 1.0;
  return d;
}

// --- Axes --------------------------------------------------------------------------------------

int bgGetAxisIndexFromName(GE*, Chart* c, const char* name, int* kind, int* index) {
  if (!name) return 1;
  for (int k = 0; k < 3; k++) {
    const size_t n = std::strlen(axisStem(k));
    if (std::strncmp(name, axisStem(k), n) != 0) continue;
    // The number after the stem is the 0-based index: "axis y0" gives kind 1, index 0. atoi yields
    // 0 without digits, so plain "axis x" means the first x axis. An index outside the chart's
    // axes is refused, with kind and index untouched.
    const int i = std::atoi(name + n);
    if (i < 0 || i >= axisCountOf(c, k)) return 1;
    *kind = k;
    *index = i;
    return 0;
  }
  return 1;
}

char* bgcreateNewAxisName(GE* ge, Chart* c, int kind, const char* suffix) {
  const std::string stem = axisStem(kind);
  if (suffix) {
    const std::string name = stem + suffix;
    return seriesNamed(c, name.c_str()) ? nullptr : copyText(ge, name);
  }
  // The first number tried is the count of axes of this kind: with one x axis that is "axis x1",
  // which bgGetAxisIndexFromName reads as index 1, the place the next axis takes.
  for (int n = axisCountOf(c, kind);; n++) {
    const std::string name = stem + std::to_string(n);
    if (!seriesNamed(c, name.c_str())) return copyText(ge, name);
  }
}

// The format's text pointers must be null or owned by it, because each is freed before it is
// replaced. The words come from the translation, while the separators are fixed whatever the
// locale.
void bg_set_number_format_defaults(GE* ge, NumberFormat* f) {
  f->flagA = 1;
  f->flagB = 0;
  f->formatKind = 0;
  f->valueA = 1;
  f->decimals = 2;
  replaceText(ge, f->beforeNoonText, XLT("AM"));
  replaceText(ge, f->afterNoonText, XLT("PM"));
  replaceText(ge, f->trueText, XLT("True"));
  replaceText(ge, f->falseText, XLT("False"));
  gfree(ge, f->textA);
  gfree(ge, f->textB);
  f->textA = f->textB = nullptr;
  f->thousandsSeparator = ',';
  f->decimalPoint = '.';
}

void bg_set_kvis_defaults(GE* ge, CvtState*, Chart* c, int kind, int index, int tickKind) {
  ChartAxis* axes = axesOf(c, kind);
  // An axis has to be in the table and counted before its defaults can be set; otherwise nothing
  // happens.
  if (!axes || index < 0 || index >= axisCountOf(c, kind)) return;
  ChartAxis& a = axes[index];
  const bool first = index == 0;
  a.scale = unsigned(tickKind);
  // Later axes take label size and attributes from axis 0, so that one must have been set up
  // first. Axis 0 itself takes them from the chart.
  a.labelWidth = first ? c->defaultLabelWidth : axes[0].labelWidth;
  a.labelHeight = first ? c->defaultLabelHeight : axes[0].labelHeight;
  a.labelGap = 50;
  a.titleAlign = a.labelAlign = 1;
  a.titleMovesWithAxis = a.labelsMoveWithAxis = 1;
  a.hidden = 0;
  a.autoMax = a.autoMin = a.autoBase = a.autoMajor = a.autoMinor = 1;
  a.majorTickStyle = a.minorTickStyle = 2;
  // The first x axis gets 2, the first y or z axis 0, and any further axis 1.
  a.position = !first ? 1 : kind == 0 ? 2 : 0;
  a.crossValue = 0.0;
  a.labelsChanged = 0;
  a.majorTickLength = 50;
  a.minorTickLength = 20;
  a.labelFilter = 0;
  // Copied from the chart, so the chart's gap and overlap have to be set first, as bgChartDefaults
  // does.
  a.barGap = c->barGap;
  a.barOverlap = c->barOverlap;
  bg_set_number_format_defaults(ge, &a.numberFormat);
  if (first) {
    a.lineAttr = a.tickAttr = a.titleAttr = a.tickLabelAttr = c->defaultAttr;
    textAttr(ge, a.tickLabelAttr, "Helvetica", 100000, 138);
    textAttr(ge, a.titleAttr, "Times", 120000, 166);
    a.titleAttr.w[TA_SHR_ANG1] = kind == 1 ? 90 : 0;
  } else {
    a.lineAttr = axes[0].lineAttr;
    a.tickAttr = axes[0].tickAttr;
    a.titleAttr = axes[0].titleAttr;
    a.tickLabelAttr = axes[0].tickLabelAttr;
  }
}

// Kinds 0 and 3 replace the first x axis's labels with copies of the sheet's column headings, kind
// 1 gives the first y axis's line the current fill pattern and type, and other kinds change
// nothing.
void pptModifyAxis(GE* ge, CvtState* st, Chart* c, int, int partKind) {
  if (partKind == 0 || partKind == 3) {
    const DataSheet* s = c->sheet;
    if (!s || !c->xAxes || c->xAxisCount < 1) return;
    ChartAxis& a = c->xAxes[0];
    for (int i = 0; a.labels && i < a.labelCount; i++) gfree(ge, a.labels[i]);
    gfree(ge, a.labels);
    gfree(ge, a.labelFlags);
    // Cleared right after freeing, because the function can still return below without new labels
    // and the axis must not keep pointers to freed memory.
    a.labels = nullptr;
    a.labelFlags = nullptr;
    a.labelCount = 0;
    // The category headings head the columns: in a chart of orientation 1 that
    // array is counted by rows.
    const int count = c->sheetOrientation == 1 ? s->rowCount : s->columnCount;
    if (!s->columnHeadings || count <= 0) return;
    a.labels = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(count)));
    if (!a.labels) return;
    for (int i = 0; i < count; i++) a.labels[i] = copyText(ge, s->columnHeadings[i]);
    // Counted only once every label is in place.
    a.labelCount = count;
  } else if (partKind == 1 && c->yAxes && c->yAxisCount > 0) {
    c->yAxes[0].lineAttr.w[TA_FILL_PAT] = st->curAttrs.w[TA_FILL_PAT];
    c->yAxes[0].lineAttr.w[TA_FILL_TYPE] = st->curAttrs.w[TA_FILL_TYPE];
  }
}

// --- Data sheet parts ------------------------------------------------------------------------------

const char* getCharFromIndex(int index) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // One static buffer for each letter, so results for different columns can be held together; the
  // second byte stays zero and ends the string. The caller must not free it.
  static char letters[26][2];
  // Columns count from 1: 2 gives "B" and 26 gives "Z". Index 1 and everything outside the range
  // give "A".
  const int i = index >= 2 && index <= 26 ? index - 1 : 0;
  letters[i][0] = kLetters[i];
  return letters[i];
}

// The text covers one row or one column from the range's first cell. For {2, 3, 5, 6} it is
// "C2..F2" by rows and "C2..C5" by columns. The caller frees it.
char* geGetDataRangeStr(GE* ge, const int range[4], int byRows) {
  const std::string first = cellText(range[1], range[0]);
  const std::string last = byRows ? cellText(range[3], range[0]) : cellText(range[1], range[2]);
  return copyText(ge, first + ".." + last);
}

void pptAddAxisPartToChartSheet(GE* ge, Chart* c, const char* name, int partKind) {
  DataSheetPart* part = appendPart(ge, c, name);
  if (!part) return;
  // The category kinds get an empty text followed by the range's title, kind 1 an empty text
  // alone, and the others an empty list.
  if (partKind == 0 || partKind == 3) makeList(ge, part->element, {leaf(ge, ""), leaf(ge, XLT("Category Range"))});
  else if (partKind == 1) makeList(ge, part->element, {leaf(ge, "")});
  else makeList(ge, part->element, {});
}

char* pptAddGroupPartToChartSheet(GE* ge, Chart* c, const char* seriesName, const int range[4], int byRows) {
  char* rangeText = geGetDataRangeStr(ge, range, byRows);
  int index = 0;
  // The index is used only when the lookup succeeds, so the series must already be in the chart
  // for its values to be headed "X-Values".
  const bool xValues = c->kind == 2 && bgGetGroupIndexFromName(ge, c, seriesName, &index) == 0 &&
                       c->groups[index].seriesType == 0;
  // Numbered by the series' own row or column: a range starting at row 2, column 3 gives "Legend2"
  // by rows and "Legend3" by columns.
  const std::string legend = "Legend" + std::to_string(byRows ? range[0] : range[1]);
  DataSheetPart* part = appendPart(ge, c, seriesName);
  if (part) {
    PartElement* values = xValues ? list(ge, {leaf(ge, XLT("X-Values")), leaf(ge, rangeText ? rangeText : "")})
                                  : list(ge, {leaf(ge, rangeText ? rangeText : "")});
    makeList(ge, part->element, {values, leaf(ge, legend)});
  }
  gfree(ge, rangeText);
  // The caller gets its own copy to free, even when the part could not be added.
  return copyText(ge, legend);
}

void pptAddPiePartsToChartSheet(GE* ge, Chart* c, const int range[4]) {
  // Without series no sheet is created.
  DataSheet* s = c->groups && c->groupCount > 0 ? sheetOf(ge, c) : nullptr;
  if (!s) return;
  // A part a slice: the table grows once for all of them.
  auto* parts = static_cast<DataSheetPart**>(
      regloc(ge, s->parts, sizeof(DataSheetPart*) * (size_t(s->partCount) + size_t(c->groupCount))));
  if (!parts) return;
  s->parts = parts;
  for (int i = 1; i <= c->groupCount; i++) {
    // With orientation 1 the slices run down column range[1], otherwise along row range[0]. With
    // that value 2, slice 3 is at "B3" in the first case and "C2" in the second.
    const std::string cell = c->sheetOrientation == 1 ? cellText(range[1], i) : cellText(i, range[0]);
    DataSheetPart* part = newPart(ge, c->groups[i - 1].name);
    // A part that could not be made is skipped and not counted, so the table has no empty slots in
    // between.
    if (!part) continue;
    s->parts[s->partCount++] = part;
    makeList(ge, part->element, {list(ge, {leaf(ge, cell)}), leaf(ge, "Legend" + std::to_string(i))});
  }
}

void pptAddLegendStringToGroup(GE* ge, Chart* c, ChartGroup* g, int i) {
  const DataSheet* s = c->sheet;
  if (!s) return;
  // Which array holds how many headings follows the orientation (chart.h).
  const bool byRows = c->sheetOrientation == 1;
  char** headings = c->kind != 0 ? s->rowHeadings : s->columnHeadings;
  // Column headings are counted by rows in orientation 1 and by columns otherwise; row headings
  // the other way round. With 4 rows and 7 columns in orientation 1, there are 4 column headings
  // and 7 row headings.
  const int count = (c->kind != 0) != byRows ? s->rowCount : s->columnCount;
  // A missing heading leaves the series' present legend label as it is.
  if (!headings || i < 0 || i >= count || !headings[i]) return;
  replaceText(ge, g->legendLabel, headings[i]);
}

// --- Old state ----------------------------------------------------------------------------------------

void pptChartCreateOldState(GE* ge, Chart* c) {
  c->oldKind = c->kind;
  for (int i = 0; i < 6; i++) c->*kChart3D[i + 6] = c->*kChart3D[i];
  c->oldHorizontal = c->horizontal;
  c->oldXAxisCount = c->xAxisCount;
  c->oldYAxisCount = c->yAxisCount;
  c->oldZAxisCount = c->zAxisCount;
  gfree(ge, c->oldGroups);
  c->oldGroups = nullptr;
  c->oldGroupCount = 0;
  if (c->groupCount > 0) {
    c->oldGroups = static_cast<ChartOldGroup*>(gloc(ge, sizeof(ChartOldGroup) * size_t(c->groupCount)));
    // The count is set only when the array exists, so the two agree after a failed allocation.
    if (c->oldGroups) c->oldGroupCount = c->groupCount;
  }
  for (int i = 0; c->groups && i < c->groupCount; i++) {
    ChartGroup& g = c->groups[i];
    if (c->oldGroups) c->oldGroups[i] = ChartOldGroup{0, g.dataCount, int32_t(g.seriesType), g.stackKey, g.xAxisIndex};
    // From here on each series is its own counterpart in the old state and no longer counts as
    // new, also when the array could not be made.
    g.oldIndex = i;
    g.isNewGroup = 0;
  }
}
