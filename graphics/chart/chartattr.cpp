// The attribute records of a chart's parts: found by part number, changed with the
// things already drawn for the part refreshed, carried from an old drawing to the one
// rebuilt in its place (so that what a user gave a drawn part survives a rebuild),
// and the drawn chart validated after edits. Also the names of the number formats.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "charthooks.h"
#include "chartthings.h"
#include "cvt_text.h"
#include "gedoc.h"
#include "gehooks.h"
#include "kvdatetimefmt.h"
#include "kvtext.h"
#include "xlt.h"

using chartthings::membersOf;

namespace {

// Position codes of the slots (the drawn parts) that this file reads.
constexpr int kFrameBack = 0, kFrameEdgesBehind = 7, k3DBody = 11, kSeries = 12, kDataLabels = 13, kFrameEdgesFront = 14,
              kTitle = 18, kSubtitle = 19, kFooter = 20, kLegend = 21;
constexpr int kPercent = 0;

thing* member(const thing* group, int i) {
  const GroupData* g = geMembers(group);
  return g && i >= 0 && i < g->count ? g->members[i] : nullptr;
}

ChartAxis* axisOf(Chart* c, int dimension, int index) {
  ChartAxis* axes = dimension == 1 ? c->yAxes : dimension == 2 ? c->zAxes : c->xAxes;
  return axes ? &axes[index] : nullptr;
}

// The code of an axis's drawing: behind the data only in a flat chart.
int axisCode(const ChartAxis& a, int dimension, int threeD) { return (a.behindData && !threeD ? 8 : 15) + dimension; }

thing* oldSlot(GE* ge, Chart* c, const thing* drawing, int code, int index) {
  return member(drawing, ch_old_pos(ge, c, code, index));
}
thing* newSlot(GE* ge, Chart* c, const thing* drawing, int code, int index) {
  return member(drawing, ch_new_pos(ge, c, code, index));
}
// Whether the old slot of a part lies inside the drawing.
bool insideDrawing(GE* ge, Chart* c, const thing* drawing, int code, int index) {
  const int at = ch_old_pos(ge, c, code, index);
  return at >= 0 && at < membersOf(drawing);
}

void apply(GE* ge, thing* t, const ThingAttr& attr) {
  if (t) chartHooks().setCurrentAttribute(ge, t, &attr);
}
bool carries(GE* ge, const ThingAttr& attr, const thing* t) { return chartHooks().compareAttributes(ge, &attr, t); }

// A thing given a record alone, not through its members: marked for the time.
void applyAlone(GE* ge, thing* t, const ThingAttr& attr) {
  const uint8_t had = t->flags[1];
  t->flags[1] |= F1_TOP_ATTR;
  apply(ge, t, attr);
  t->flags[1] = had;
}

const TextboxData* lines(const thing* t) {
  return t && t->kind == TEXTBOX ? static_cast<const TextboxData*>(t->data) : nullptr;
}

// Two text boxes hold the same text: as many lines, each of the same characters.
bool sameText(const thing* a, const thing* b) {
  const TextboxData* x = lines(a);
  const TextboxData* y = lines(b);
  if (!x || !y || x->childCount != y->childCount) return false;
  for (int i = 0; i < x->childCount; i++) {
    const thing* p = x->children[i];
    const thing* q = y->children[i];
    const auto* s = p && p->kind == TEXT ? static_cast<const TextData*>(p->data) : nullptr;
    const auto* u = q && q->kind == TEXT ? static_cast<const TextData*>(q->data) : nullptr;
    if (!s != !u) return false;
    if (!s) continue;
    if (s->length != u->length) return false;
    if (s->length > 0 && std::memcmp(s->chars, u->chars, sizeof(uint16_t) * size_t(s->length)) != 0) return false;
  }
  return true;
}

// A record taken over by a text that keeps its own size, line spacing and margins.
void takeKeepingMeasure(ThingAttr& to, const ThingAttr& from) {
  const ThingAttr kept = to;
  to = from;
  to.w[TA_SIZE] = kept.w[TA_SIZE];
  to.w[TA_L_SPACE] = kept.w[TA_L_SPACE];
  for (int k = 0; k < 4; k++) to.w[TA_MARGIN0 + k] = kept.w[TA_MARGIN0 + k];
  to.w[TA_VSPACE0] = 0, to.w[TA_VSPACE1] = 0, to.w[TA_VSPACE2] = kept.w[TA_L_SPACE];
}

// A text given an outline by a user keeps it over the new text: the old text, its
// line breaks made hard and its hidden characters dropped, is laid out in the new
// text's record at no width limit, and the new text takes the outline so made,
// centred where the new text was.
void refitOutline(GE* ge, const thing* from, thing* to) {
  thing* copy = tCopy(ge, from, 1, 0, 0, 0);
  if (!copy) return;
  Kvtext text{};
  tInitTextEdit(ge, copy, &text, 1, 0);
  kvtLineBreaksToNewlines(&text);
  kvtDeleteHiddenChars(&text);
  snapshotTextEdit(ge, &text, copy, 0);
  apply(ge, copy, to->attr);
  dkvtext(&text);
  chartHooks().tRemeasureTextbox(ge, 0, 0, 0, chartthings::kUnwrapped, copy);
  if (copy->npaths > 0 && copy->paths[0].npts > 0) {
    const int32_t cx = int32_t((int64_t(to->extent.left) + to->extent.right) / 2);
    const int32_t cy = int32_t((int64_t(to->extent.top) + to->extent.bottom) / 2);
    path outline{std::min(copy->paths[0].npts, 5), 0, copy->paths[0].pts, nullptr};
    if (path* taken = copyPaths(ge, 1, &outline)) {
      disposePaths(ge, to->npaths, to->paths);
      to->paths = taken;
      to->npaths = 1;
      calcExtents(ge, to);
      shiftThing(ge, to, int32_t(cx - (int64_t(to->extent.left) + to->extent.right) / 2),
                 int32_t(cy - (int64_t(to->extent.top) + to->extent.bottom) / 2));
    }
  }
  disposeThing(ge, copy, 1);
}

int gFormatsReady = 0;

}  // namespace

ChartCode bg_numformat_types[kNumFormatKinds];
ChartCode bg_moneyformat_types[kMoneyFormats];
ChartCode bg_dateformat_types[kDateFormats];
ChartCode bg_timeformat_types[kTimeFormats];
int bg_dateformat_count = 0, bg_timeformat_count = 0;

void init_format_strs(GE*) {
  if (gFormatsReady) return;
  static const char* const kKinds[kNumFormatKinds] = {"Unstyled", "Currency", "Comma",   "Fixed", "General", "Scientific",
                                                      "Percentage", "Date", "Boolean", "Graph", "Time",    "Custom"};
  // Translations are copied: the glossary's texts are not the caller's to keep.
  static std::string kindNames[kNumFormatKinds], moneyNames[kMoneyFormats];
  for (int k = 0; k < kNumFormatKinds; k++) kindNames[k] = XLT(kKinds[k]), bg_numformat_types[k] = {kindNames[k].c_str(), k};
  // The host's lists: record 0 unused, a record in use while its word is positive. The
  // names are kept for the process, not in a document that may be freed before it.
  constexpr int kDateRecords = 100, kTimeRecords = 50;
  static DateTimeFormatRecord dates[kDateRecords], times[kTimeRecords];
  int dateCount = 0, timeCount = 0;
  load_datetime_formats(dates, kDateRecords, times, kTimeRecords, &dateCount, &timeCount);
  auto take = [](DateTimeFormatRecord* records, int available, ChartCode* table, int room, int& count) {
    count = 0;
    for (int k = 1; k < available && records[k].inUse > 0 && count < room; k++) {
      records[k].text[sizeof records[k].text - 1] = 0;
      table[count++] = {records[k].text, k};
    }
  };
  take(dates, kDateRecords, bg_dateformat_types, kDateFormats, bg_dateformat_count);
  take(times, kTimeRecords, bg_timeformat_types, kTimeFormats, bg_timeformat_count);
  moneyNames[0] = XLT("Leading Symbol"), moneyNames[1] = XLT("Trailing Symbol");
  for (int k = 0; k < kMoneyFormats; k++) bg_moneyformat_types[k] = {moneyNames[k].c_str(), k};
  gFormatsReady = 1;
}

ThingAttr* getChartAttrFromIndex(GE*, Chart* c, int part, int index) {
  if (part >= kPartXAxisLine && part < kPartSeriesData) {
    const int dimension = (part - kPartXAxisLine) / 4;
    ChartAxis* a = axisOf(c, dimension, index);
    if (!a) return &c->defaultAttr;
    switch ((part - kPartXAxisLine) % 4) {
      case kAxisPartLine: return &a->lineAttr;
      case kAxisPartTick: return &a->tickAttr;
      case kAxisPartTitle: return &a->titleAttr;
      default: return &a->tickLabelAttr;
    }
  }
  switch (part) {
    case kPartMinorHorzGrid: return &c->minorHorzGridAttr;
    case kPartMajorHorzGrid: return &c->majorHorzGridAttr;
    case kPartMinorVertGrid: return &c->minorVertGridAttr;
    case kPartMajorVertGrid: return &c->majorVertGridAttr;
    case kPartMinorDepthGrid: return &c->minorDepthGridAttr;
    case kPartMajorDepthGrid: return &c->majorDepthGridAttr;
    case kPartSeriesData: return c->groups ? &c->groups[index].dataAttr : &c->defaultAttr;
    case kPartSeriesDataLabel: return c->groups ? &c->groups[index].dataLabelAttr : &c->defaultAttr;
    case kPartTitle: return &c->titleAttr;
    case kPartSubtitle: return &c->subtitleAttr;
    case kPartFooter: return &c->footerAttr;
    case kPartLegendBox: return &c->legend.boxAttr;
    case kPartLegendTitle: return &c->legend.titleAttr;
    case kPartLegendLabel: return &c->legend.labelAttr;
    default: return &c->defaultAttr;
  }
}

void extractChartPartAttr(GE* ge, Chart* c, int part, int index, ThingAttr* out) {
  chartHooks().copyAttribute(ge, getChartAttrFromIndex(ge, c, part, index), out);
}

namespace {

// The drawn things of a part given the record (the old slots: the drawing on the page).
void refreshPart(GE* ge, Chart* c, thing* drawing, int part, int index, const ThingAttr& attr) {
  if (part >= kPartDefault && part <= kPartMajorDepthGrid) {
    apply(ge, oldSlot(ge, c, drawing, part, 0), attr);
    if (part == kPartDefault) {
      apply(ge, oldSlot(ge, c, drawing, kFrameEdgesBehind, 0), attr);
      apply(ge, oldSlot(ge, c, drawing, kFrameEdgesFront, 0), attr);
    }
    return;
  }
  if (part >= kPartXAxisLine && part < kPartSeriesData) {
    const int dimension = (part - kPartXAxisLine) / 4;
    const int oldCount = dimension == 1 ? c->oldYAxisCount : dimension == 2 ? c->oldZAxisCount : c->oldXAxisCount;
    ChartAxis* a = axisOf(c, dimension, index);
    if (!a || index < 0 || index >= oldCount) return;
    thing* axis = oldSlot(ge, c, drawing, axisCode(*a, dimension, c->oldThreeD), index);
    thing* backbone = member(axis, 0);
    if (!geMembers(axis) || !geMembers(backbone)) return;
    switch ((part - kPartXAxisLine) % 4) {
      case kAxisPartLine: apply(ge, a->tickUsesTickAttr ? member(backbone, 0) : backbone, attr); break;
      case kAxisPartTick:
        if (a->tickUsesTickAttr) apply(ge, member(backbone, 1), attr);
        break;
      case kAxisPartTitle: apply(ge, member(axis, 2), attr); break;
      default: apply(ge, member(axis, 1), attr);
    }
    return;
  }
  switch (part) {
    case kPartSeriesData: {
      if (index < 0 || index >= c->oldGroupCount) return;
      thing* series = oldSlot(ge, c, drawing, kSeries, index);
      if (!series) return;
      apply(ge, series, attr);
      if (series->kind == GROUP && !(series->flags[1] & F1_TOP_ATTR)) {
        for (int i = 0; i < membersOf(series); i++)
          if (thing* m = member(series, i); m && !(m->flags[1] & F1_TOP_ATTR)) applyAlone(ge, m, attr);
        applyAlone(ge, series, attr);
      }
      if (!c->legend.hidden) apply(ge, member(oldSlot(ge, c, drawing, kLegend, 0), index + 3), attr);
      return;
    }
    case kPartSeriesDataLabel:
      if (index >= 0 && index < c->oldGroupCount) apply(ge, oldSlot(ge, c, drawing, kDataLabels, index), attr);
      return;
    case kPartTitle: apply(ge, oldSlot(ge, c, drawing, kTitle, 0), attr); return;
    case kPartSubtitle: apply(ge, oldSlot(ge, c, drawing, kSubtitle, 0), attr); return;
    case kPartFooter: apply(ge, oldSlot(ge, c, drawing, kFooter, 0), attr); return;
    case kPartLegendBox: case kPartLegendTitle: case kPartLegendLabel:
      if (!c->legend.hidden) apply(ge, member(oldSlot(ge, c, drawing, kLegend, 0), part - kPartLegendBox), attr);
      return;
    default: return;
  }
}

}  // namespace

int updateChartPartAttr(GE* ge, Chart* c, int chartIndex, int part, int index, const ThingAttr* attr, int quiet) {
  thing* drawing = ch_drawing(ge, c);
  if (drawing && !quiet) geHooks().gr_set_doc_modify_flag(ge);
  const bool known = part >= kPartDefault && part <= kPartLegendLabel;
  if (known) chartHooks().copyAttribute(ge, attr, getChartAttrFromIndex(ge, c, part, index));
  if (drawing && attr) refreshPart(ge, c, drawing, part, index, *attr);
  validateChartAttrs(ge, c, chartIndex);
  if (!quiet && drawing) chartHooks().redrawChart(ge, drawing);
  return 0;
}

void copyChartCharAttrs(GE* ge, thing* from, thing* to, int whole) {
  if (!from || !to || from->kind != TEXTBOX || to->kind != TEXTBOX || !sameText(from, to)) return;
  const TextboxData* box = lines(to);
  for (int i = 0; i < box->childCount; i++)
    if (thing* line = box->children[i]) {
      if (whole)
        line->attr = from->attr;
      else
        takeKeepingMeasure(line->attr, from->attr);
    }
  if (!whole) {
    takeKeepingMeasure(to->attr, from->attr);
    return;
  }
  to->attr = from->attr;
  if (from->npaths > 0 && to->npaths > 0) refitOutline(ge, from, to);
}

void copyChartItemAttrs(GE* ge, thing* from, thing* to, int whole) {
  if (!from || !to || from->kind != to->kind) return;
  if (to->kind == TEXTBOX) {
    copyChartCharAttrs(ge, from, to, whole);
    return;
  }
  if (to->kind != GROUP) {
    to->attr = from->attr;
    return;
  }
  const int n = std::min(membersOf(from), membersOf(to));
  for (int i = 0; i < n; i++) {
    thing* f = member(from, i);
    thing* t = member(to, i);
    if (!f || !t) continue;
    if (t->kind == GROUP)
      copyChartItemAttrs(ge, f, t, whole);
    else if (t->kind == TEXTBOX)
      copyChartCharAttrs(ge, f, t, whole);
    else
      t->attr = f->attr;
  }
}

void copyChartLegAttrs(GE* ge, Chart*, thing* from, thing* to, int whole) {
  const int n = std::min({3, membersOf(from), membersOf(to)});
  for (int i = 0; i < n; i++) copyChartItemAttrs(ge, member(from, i), member(to, i), whole);
}

void copyChartAxisAttrs(GE* ge, thing* from, thing* to, int whole) {
  const int n = std::min(membersOf(from), membersOf(to));
  if (n > 0) copyChartItemAttrs(ge, member(member(from, 0), 0), member(member(to, 0), 0), whole);
  if (n > 1) copyChartItemAttrs(ge, member(from, 1), member(to, 1), whole);
  if (n > 2) copyChartItemAttrs(ge, member(from, 2), member(to, 2), whole);
}

void copyChartAttrs(GE* ge, Chart* c, thing* from, thing* to, int whole) {
  if (!from || !to) return;
  for (int code : {0, 1, 2, 3, 4, 5, 6, kFrameEdgesBehind, kFrameEdgesFront})
    copyChartItemAttrs(ge, oldSlot(ge, c, from, code, 0), newSlot(ge, c, to, code, 0), whole);
  for (int d = 0; d < 3; d++) {
    const int oldCount = d == 1 ? c->oldYAxisCount : d == 2 ? c->oldZAxisCount : c->oldXAxisCount;
    const int count = d == 1 ? c->yAxisCount : d == 2 ? c->zAxisCount : c->xAxisCount;
    for (int j = 0; j < std::min(oldCount, count); j++) {
      ChartAxis* a = axisOf(c, d, j);
      if (!a) break;
      int axisWhole = whole;
      // New tick labels keep the measure they were built with.
      if (a->labelsChanged) axisWhole = 0, a->labelsChanged = 0;
      copyChartAxisAttrs(ge, oldSlot(ge, c, from, axisCode(*a, d, c->oldThreeD), j),
                         newSlot(ge, c, to, axisCode(*a, d, c->threeD), j), axisWhole);
    }
  }
  for (int l = 0; l < std::min(c->oldGroupCount, c->groupCount); l++)
    if (!c->groups[l].isNewGroup)
      copyChartItemAttrs(ge, oldSlot(ge, c, from, kSeries, l), newSlot(ge, c, to, kSeries, l), whole);
  for (int code : {kTitle, kSubtitle, kFooter})
    copyChartItemAttrs(ge, oldSlot(ge, c, from, code, 0), newSlot(ge, c, to, code, 0), whole);
  copyChartLegAttrs(ge, c, oldSlot(ge, c, from, kLegend, 0), newSlot(ge, c, to, kLegend, 0), whole);
  set_hilo_colors(ge, c, to);
  to->id = from->id;
  to->layer = from->layer;
  for (int k : {TA_STYS, TA_CBACK, TA_TAG}) {
    to->attr.w[k] = from->attr.w[k];
    const uint8_t bit = uint8_t(1u << (k % 8));
    to->attr.set[k / 8] = uint8_t((to->attr.set[k / 8] & ~bit) | (from->attr.set[k / 8] & bit));
  }
}

void ch_clear_background(GE* ge, Chart* c, thing* t) {
  if (!t) return;
  t->attr.w[TA_THICKNESS] = 0;
  if (c->kind == kPercent) t->attr.w[TA_FILL_TYPE] = 0, t->attr.w[TA_FILL_PAT] = 0;
  for (int i = 0; i < membersOf(t); i++) ch_clear_background(ge, c, member(t, i));
  if (const TextboxData* box = lines(t))
    for (int i = 0; i < box->childCount; i++) ch_clear_background(ge, c, box->children[i]);
}

void ch_validate_grids_for_3D(GE* ge, Chart* c, thing* drawing) {
  if (c->kind == kPercent) return;
  for (int code = 1; code <= 6; code++) {
    thing* grid = newSlot(ge, c, drawing, code, 0);
    if (!grid) continue;
    for (int i = 0; i < membersOf(grid); i++)
      if (thing* m = member(grid, i)) m->attr.w[TA_FILL_TYPE] = 0, m->attr.w[TA_FILL_PAT] = 0;
    if (code >= 2) grid->attr.w[TA_FILL_TYPE] = 0;
  }
}

namespace {

// The old series drawn in one 3-D stack with an old series: the same stacked type, x
// axis and stack key. Its leader, the highest of them, holds the stack's shades.
bool stackedType(int type) { return type == 10 || type == 18; }
int stackLeader(const Chart* c, int old) {
  const ChartOldGroup& me = c->oldGroups[old];
  int leader = old;
  for (int i = old + 1; i < c->oldGroupCount; i++) {
    const ChartOldGroup& g = c->oldGroups[i];
    if (stackedType(g.seriesType) && g.xAxisIndex == me.xAxisIndex && g.stackKey == me.stackKey) leader = i;
  }
  return leader;
}

// The members of a group (those carrying an association number, when one is given)
// in the order of their places along the category axis.
std::vector<thing*> alongCategories(const thing* group, bool horizontal, int number) {
  std::vector<thing*> out;
  for (int i = 0; i < membersOf(group); i++)
    if (thing* m = member(group, i); m && (number < 0 || m->thingClass == number)) out.push_back(m);
  auto place = [horizontal](const thing* t) {
    return horizontal ? int64_t(t->extent.top) + t->extent.bottom : int64_t(t->extent.left) + t->extent.right;
  };
  std::stable_sort(out.begin(), out.end(), [&](const thing* a, const thing* b) { return place(a) < place(b); });
  return out;
}

// A shade matches its front face when it carries the face's record; a face standing
// alone is compared without the fill pattern and colour its shading gave it.
bool shadeMatches(GE* ge, const ThingAttr& front, const thing* piece) {
  if (piece->kind == GROUP) return carries(ge, front, piece);
  ThingAttr shaded = front;
  shaded.w[TA_FILL_PAT] = piece->attr.w[TA_FILL_PAT];
  shaded.w[TA_FILL_BG] = piece->attr.w[TA_FILL_BG];
  return carries(ge, shaded, piece);
}

// The shades of a stack member: the stack's side group holds the pieces of every
// member, each with its member's number; the member's front faces, one a drawn point,
// lie in its own series group. Both are paired category by category.
void validateStackShades(GE* ge, Chart* c, thing* drawing, int old) {
  thing* sides = oldSlot(ge, c, drawing, k3DBody, stackLeader(c, old));
  thing* series = oldSlot(ge, c, drawing, kSeries, old);
  if (!geMembers(sides) || !geMembers(series)) return;
  const std::vector<thing*> shades = alongCategories(sides, c->oldHorizontal, old);
  const std::vector<thing*> fronts = alongCategories(series, c->oldHorizontal, -1);
  for (size_t k = 0; k < std::min(shades.size(), fronts.size()); k++)
    if (!shadeMatches(ge, fronts[k]->attr, shades[k])) apply(ge, shades[k], fronts[k]->attr);
}

// The 3-D pieces of pies, strata and histograms share one group, at the last series'
// place; each piece carries the number of its series (a slice's counts from 1) and
// follows that series' drawn record.
void validateNumberedPieces(GE* ge, Chart* c, thing* drawing, int firstNumber) {
  if (c->oldGroupCount < 1 || !c->groups) return;
  thing* pieces = oldSlot(ge, c, drawing, k3DBody, c->oldGroupCount - 1);
  if (!geMembers(pieces)) return;
  for (int i = 0; i < c->groupCount; i++) {
    const int old = c->groups[i].oldIndex;
    if (old < 0 || old >= c->oldGroupCount) continue;
    const thing* series = oldSlot(ge, c, drawing, kSeries, old);
    if (!series) continue;
    for (int k = 0; k < membersOf(pieces); k++)
      if (thing* p = member(pieces, k); p && p->thingClass == old + firstNumber && !carries(ge, series->attr, p))
        apply(ge, p, series->attr);
  }
}

}  // namespace

void ch_validate_type1(GE* ge, Chart* c, thing* drawing) {
  validateNumberedPieces(ge, c, drawing, c->oldKind == kPercent ? 1 : 0);
}

void ch_validate_type4(GE* ge, Chart* c, thing* drawing) { validateNumberedPieces(ge, c, drawing, 0); }

void ch_validate_type2(GE* ge, Chart* c, thing* drawing) {
  for (int n = c->groupCount - 1; n >= 0; n--) {
    const int old = c->groups[n].oldIndex;
    if (old < 0 || old >= c->oldGroupCount || !c->oldGroups) continue;
    const int type = c->oldGroups[old].seriesType;
    if (stackedType(type)) {
      validateStackShades(ge, c, drawing, old);
      continue;
    }
    if (type != 2 && type != 3 && type != 4 && type != 11) continue;
    thing* shade = oldSlot(ge, c, drawing, k3DBody, n);
    thing* series = oldSlot(ge, c, drawing, kSeries, n);
    if (!shade || !series) continue;
    int s = 0;
    for (int i = 0; i < membersOf(series) && s < membersOf(shade); i++) {
      const thing* front = member(series, i);
      if (!front) continue;
      thing* piece = member(shade, s++);
      if (piece && !carries(ge, front->attr, piece)) apply(ge, piece, front->attr);
    }
  }
}

void ch_validate_3D(GE* ge, Chart* c, thing* drawing) {
  if (!c->oldThreeD) return;
  ch_validate_grids_for_3D(ge, c, drawing);
  switch (c->kind) {
    case 0: case 5: ch_validate_type1(ge, c, drawing); break;
    case 1: case 7: ch_validate_type2(ge, c, drawing); break;
    case 3: case 10: ch_validate_type4(ge, c, drawing); break;
    default: break;
  }
}

thing* has_grp_changed(GE* ge, Chart*, thing* series, int* uniform) {
  thing* last = nullptr;
  for (int i = 0; i + 1 < membersOf(series); i++) {
    thing* a = member(series, i);
    thing* b = member(series, i + 1);
    if (a && b && a->kind == GROUP && b->kind == GROUP) a = member(a, 0), b = member(b, 0);
    if (!a || !b || !carries(ge, a->attr, b)) {
      *uniform = 0;
      return nullptr;
    }
    last = a;
  }
  return last;
}

int validateChartAttrs(GE* ge, Chart* c, int chartIndex) {
  int page;
  thing* drawing = findChartObject(ge, chartIndex, &page);
  if (TemplateData* td = gePlaceholder(drawing)) drawing = td->part;
  if (!drawing) return 0;
  thing* legend = oldSlot(ge, c, drawing, kLegend, 0);
  if (!c->legend.hidden && geMembers(legend)) {
    for (int i = 0; i < c->oldGroupCount && c->oldGroups; i++) {
      const int type = c->oldGroups[i].seriesType;
      thing* sample = member(legend, i + 3);
      if (type == 4 || type == 11 || !sample) continue;
      resetLegAttr(ge, c, type, sample);
      if (insideDrawing(ge, c, drawing, kSeries, i)) {
        thing* series = oldSlot(ge, c, drawing, kSeries, i);
        if (!series) continue;
        if (carries(ge, sample->attr, series)) continue;
        apply(ge, series, sample->attr);
        int uniform = 1;
        thing* first = membersOf(series) > 1 ? has_grp_changed(ge, c, series, &uniform) : nullptr;
        if (uniform && first) {
          series->attr = first->attr;
          sample->attr = series->attr;
          resetLegAttr(ge, c, type, sample);
        }
      }
      if (i < c->groupCount && !taCarries(sample->attr, c->groups[i].dataAttr)) c->groups[i].dataAttr = sample->attr;
    }
  }
  set_hilo_colors(ge, c, drawing);
  if (insideDrawing(ge, c, drawing, kFrameBack, 0)) ch_clear_background(ge, c, oldSlot(ge, c, drawing, kFrameBack, 0));
  ch_validate_3D(ge, c, drawing);
  return 1;
}
