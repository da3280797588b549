// The chart functions of the macro surface: the chart dialogs and the chart packages
// create, list, draw and delete a document's charts, their series, axes, legends and
// data sheets, and read and change each chart's kind, orientation, decorations,
// frame, margins, axes, titles, points, part formats, missing-value treatment, 3-D
// view and trend lines. Argument 0 names the chart (23584 when no chart has the
// name); setters change the chart record and the next chart draw rebuilds its thing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "chartkel.h"
#include "chartsheet.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gesel.h"
#include "geview.h"
#include "grattr.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "kvnumformat.h"
#include "kvvalue.h"

namespace {

// These are the notices that changed() passes to the dialogs, telling them which side of the chart
// was altered.
constexpr int kPokeChartType = 10252, kPokeChartOrientation = 10253, kPokeChart3D = 10254;

KelData element(KelData args, int i) {
  // A value that is not an array, or an index outside it, gives the null word, so optional
  // arguments can be read without a size check.
  return KvIsArray(args) && i >= 0 && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
}
bool given(KelData args, int i) { return !KvIsNullWord(element(args, i)); }
KelData text(const char* s) { return KvMakeStrData(-1, s ? s : ""); }

// The chart that argument 0 names, or the error text.
char* lookup(GE* ge, KelData args, Chart** chart, int* index) {
  // The index counts from 0, and the pointer leads into the document's chart table. It goes stale
  // when that table is reallocated or a chart is removed, so code that runs such calls has to take
  // it again from the index.
  if (extractChartIndexFromKEL(ge, element(args, 0), chart, index) != 0) return grMessageString(ge, 23584);
  return nullptr;
}

void changed(GE* ge, int notice) {
  // The document is marked as modified in either case; a notice of 0 leaves the dialogs alone.
  gr_set_doc_modify_flag(ge);
  if (notice) gePokeDialogs(ge, notice, nullptr);
}

// The kinds are 0 for x, 1 for y and 2 for z, and another value falls to x. countOf uses the same
// mapping, so an index checked against it fits the array returned here.
ChartAxis* axesOf(Chart* c, int kind) { return kind == 1 ? c->yAxes : kind == 2 ? c->zAxes : c->xAxes; }
int countOf(const Chart* c, int kind) { return kind == 1 ? c->yAxisCount : kind == 2 ? c->zAxisCount : c->xAxisCount; }

// A user-unit position of the document (relative to its origin) in dots.
int32_t xIn(GE* ge, double v) { return grUnitsToDots(ge, v) + ge->pageOriginX; }
int32_t yIn(GE* ge, double v) { return grUnitsToDots(ge, v) + ge->pageOriginY; }

// Four numbers of an array, or false when it is not an array of exactly four numbers.
bool fourNumbers(KelData a, double out[4]) {
  // The size must be exactly four and each element a number; one null or text among them refuses
  // the whole array, and the caller goes on as if none had been given.
  if (!KvIsArray(a) || KvArraySize(a) != 4) return false;
  for (int i = 0; i < 4; i++) {
    const KelData v = KvArrayElement(a, i);
    if (KvIsNullWord(v) || !KvIsNumber(v)) return false;
    out[i] = KvFloatFromDataPtr(v);
  }
  return true;
}
void framed(GE* ge, const double in[4], int32_t out[4]) {
  // Opposite corners may come in either order: 5, 1, 2, 4 gives left 2, top 1, right 5 and bottom
  // 4, in units before the origin is added.
  out[0] = xIn(ge, std::min(in[0], in[2]));
  out[2] = xIn(ge, std::max(in[0], in[2]));
  out[1] = yIn(ge, std::min(in[1], in[3]));
  out[3] = yIn(ge, std::max(in[1], in[3]));
}

// The chart's thing: a placeholder stands for its content.
thing* chartThing(GE* ge, int index, int* page) {
  thing* t = findChartObject(ge, index, page);
  // The result can be null although the chart was found, when its placeholder has no content yet;
  // page still tells where the placeholder is.
  if (TemplateData* td = gePlaceholder(t)) return td->part;
  return t;
}

// A new chart record's attributes from the current ones: the chart keeps the shadow
// kind, and a slide's chart has no fill of its own.
void chartAttributes(GE* ge, Chart* c) {
  // The kind is put aside before the current attributes are copied, so the chart's default record
  // carries no shadow. grSubChartDraw puts the saved kind back into the current attributes after
  // the build.
  c->savedShadowKind = ge->curAttr.w[TA_SHADOW_TYPE];
  ge->curAttr.w[TA_SHADOW_TYPE] = 0;
  c->defaultAttr = ge->curAttr;
  if (ge->docKind == 2) c->defaultAttr.w[TA_FILL_TYPE] = c->defaultAttr.w[TA_FILL_PAT] = 0;
  setChartDefaults(ge, c);
}

KelData namesOf(const Chart* c) {
  KelData a = KvMakeArray(c->groupCount);
  for (int i = 0; i < c->groupCount; i++) a = KvAddStrToArray(a, i, c->groups[i].name);
  return a;
}

}  // namespace

// ---- charts -------------------------------------------------------------------

char* grChartGetCharts(GE* ge, KelData, KelData* result) {
  KelData a = KvMakeArray(ge->chartCount);
  for (int i = 0; i < ge->chartCount; i++) a = KvAddStrToArray(a, i, ge->charts[i].name);
  *result = a;
  return nullptr;
}

char* grChartCreate(GE* ge, KelData args, KelData* result) {
  if (!KvIsArray(args)) return grMessageString(ge, 23583);
  std::string name;
  if (given(args, 0)) {
    if (!KvIsString(element(args, 0))) return grMessageString(ge, 23607);
    name = KvStrPtrFromDataPtr(element(args, 0));
    // The name field has to hold the closing zero too, so a name of kChartNameSize characters is
    // already too long.
    if (name.size() >= size_t(kChartNameSize)) return grMessageString(ge, 23607);
    if (geChartNamed(ge, name.c_str(), ge->chartCount)) return grMessageString(ge, 23585);
  } else {
    name = "Chart";
    // Plain "Chart" is tried first. With three charts in the document and that name taken,
    // "Chart4" follows, then "Chart5", until a name is free.
    for (int n = ge->chartCount + 1; geChartNamed(ge, name.c_str(), ge->chartCount); n++) name = "Chart" + std::to_string(n);
  }
  int32_t frame[4] = {ge->pageOriginX, ge->pageOriginY, 4000 + ge->pageOriginX, 4000 + ge->pageOriginY};
  thing* placeholder = given(args, 2) ? bgGetTemplateThingFromId(ge, grIntArg(args, 2, 0)) : nullptr;
  // A placeholder's area wins over a frame in argument 1. Without either, or when the frame is not
  // four numbers, the chart gets a square of 4000 dots at the page origin.
  if (TemplateData* td = gePlaceholder(placeholder)) {
    frame[0] = td->area.left, frame[1] = td->area.top, frame[2] = td->area.right, frame[3] = td->area.bottom;
  } else if (double f[4]; fourNumbers(element(args, 1), f)) {
    framed(ge, f, frame);
  }
  auto* grown = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
  if (!grown) return nullptr;
  // The table may have moved, so chart pointers taken before this point are no longer valid.
  ge->charts = grown;
  Chart& c = ge->charts[ge->chartCount++];
  // The added slot holds arbitrary bytes. Zeroing it gives the new chart no series, axes, sheet or
  // link before the defaults are set.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  std::memcpy(c.name, name.c_str(), name.size() + 1);
  std::memcpy(c.frame, frame, sizeof frame);
  chartAttributes(ge, &c);
  if (TemplateData* td = gePlaceholder(placeholder)) {
    // A chart reference is a number from 1, so the count after the increment is the new chart's
    // number.
    placeholder->chartRef = ge->chartCount;
    if (td->part) disposeThing(ge, td->part, 1);
    // With the old content gone the pointer has to be cleared too, so that the first draw finds
    // nothing to replace.
    td->part = nullptr;
  }
  *result = text(c.name);
  return nullptr;
}

char* grChartDestroy(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  // The page stays at -1 when the chart has no drawing, and then only its record is removed.
  int page = -1;
  if (thing* t = findChartObject(ge, index, &page); t && page >= 0) {
    // A chart on another page, or one for which argument 1 is nonzero, goes without a repaint.
    // Otherwise it is hidden while its thing still exists, then deleted, and the picture is
    // redrawn.
    if (grIntArg(args, 1, 0) || page != ge->curPage) {
      delChartObject(ge, &ge->pages[page], t);
    } else {
      hidePart(ge, t);
      delChartObject(ge, &ge->pages[page], t);
      doPicture(ge, 0);
    }
  }
  // The record goes last, because its index was needed to find the drawing; the charts behind it
  // may change their indices with this call.
  grDeleteChartFromList(ge, index);
  gePokeDialogs(ge, 10201, nullptr);
  return nullptr;
}

char* grChartRename(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* name = grTextArg(args, 1);
  // A missing name changes nothing and is no error.
  if (!name) return nullptr;
  if (geChartNamed(ge, name, ge->chartCount)) return grMessageString(ge, 23585);
  const size_t n = std::strlen(name);
  if (n >= size_t(kChartNameSize)) return grMessageString(ge, 23607);
  std::memcpy(c->name, name, n + 1);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetCurrent(GE* ge, KelData, KelData* result) {
  std::vector<const char*> names;
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED) || tHidden(ge, t)) continue;
    int number = t->chartRef;
    // A placeholder's own chart number comes first, then that of its content. Outside placeholders
    // only a group can be a chart, so the number of another kind of thing is dropped.
    if (TemplateData* td = gePlaceholder(t)) number = t->chartRef ? t->chartRef : td->part ? td->part->chartRef : 0;
    else if (t->kind != GROUP) number = 0;
    // A number beyond the chart table is skipped rather than used as an index.
    if (number >= 1 && number <= ge->chartCount) names.push_back(ge->charts[number - 1].name);
  }
  KelData a = KvMakeArray(int(names.size()));
  for (size_t i = 0; i < names.size(); i++) a = KvAddStrToArray(a, int(i), names[i]);
  *result = a;
  return nullptr;
}

namespace {

struct ChartDraw {
  // The initial values describe a plain redraw: the chart keeps its frame and the page is
  // repainted.
  const char* name = nullptr;
  bool frameGiven = false;
  int32_t frame[4] = {};
  bool noRedraw = false;
};

// The two halves of the chart draw: the request read from the arguments, then the
// build that puts the new chart thing in the old one's place.
void grUnpackChartDraw(GE* ge, KelData args, ChartDraw* d) {
  *d = ChartDraw{};
  d->name = grTextArg(args, 0);
  if (double f[4]; fourNumbers(element(args, 1), f)) {
    // Elements 1 and 3 are vertical positions, hence the choice by i % 2.
    for (int i = 0; i < 4; i++) d->frame[i] = (i % 2 ? yIn : xIn)(ge, f[i]);
    d->frameGiven = true;
  }
  // The type is tested first, so a value that is not an integer counts as no instead of being
  // converted.
  d->noRedraw = KvIsInt(element(args, 2)) && KvIntFromDataPtr(element(args, 2)) != 0;
}

char* grSubChartDraw(GE* ge, const ChartDraw& d) {
  Chart* c = nullptr;
  int index = 0;
  KelData name = d.name ? KvMakeStrData(-1, d.name) : KV_NULL;
  const int missing = extractChartIndexFromKEL(ge, name, &c, &index);
  // The temporary value is freed before the outcome is looked at, so the error exit does not leak
  // it.
  KvFreeData(name);
  if (missing) return grMessageString(ge, 23584);
  int32_t oldFrame[4];
  // Kept for a build that fails: the chart then goes back to the frame it had before the scaling
  // check.
  std::memcpy(oldFrame, c->frame, sizeof oldFrame);
  const int scaling = d.frameGiven ? checkForChartScaling(ge, c, d.frame) : 1;
  int whole;
  // This decides how copyChartAttrs carries the old drawing's attributes over. A 3-D switch or a
  // change of orientation gives 0; otherwise the answer of the scaling check counts, or 1 when no
  // frame was given. The switch mark is used up here, so it affects one draw only.
  if (c->threeDSwitched) {
    c->threeDSwitched = 0;
    whole = 0;
  } else {
    whole = c->horizontal != c->oldHorizontal ? 0 : scaling;
  }
  const int32_t zoomX = ge->zoomX, zoomY = ge->zoomY;
  // The chart is built at the neutral zoom of 1000, so that its geometry does not depend on the
  // current view. The view's zoom is restored before the result is examined, and so on failure as
  // well.
  ge->zoomX = ge->zoomY = 1000;
  int page = -1;
  thing* shown = findChartObject(ge, index, &page);
  thing* placeholder = nullptr;
  // From here shown is the old drawing itself and placeholder its holder; the build needs both to
  // put the new drawing in the right place.
  if (TemplateData* td = gePlaceholder(shown)) placeholder = shown, shown = td->part;
  const bool slides = ge->docKind == 2;
  if (slides) c->defaultAttr.w[TA_FILL_TYPE] = c->defaultAttr.w[TA_FILL_PAT] = 0;
  const int built = createChart(ge, c, index, shown, placeholder);
  // The build may have moved the chart table, so the pointer is taken again from the index, which
  // still holds.
  c = &ge->charts[index];
  ge->curAttr.w[TA_SHADOW_TYPE] = c->savedShadowKind;
  ge->zoomX = zoomX, ge->zoomY = zoomY;
  if (built != 0) {
    std::memcpy(c->frame, oldFrame, sizeof oldFrame);
    // The build's codes 2, 3 and 4 have messages of their own; another failure is reported as
    // 23586.
    const int message = built == 2 ? 23595 : built == 3 ? 23593 : built == 4 ? 23596 : 23586;
    // A chart with a sheet that is marked for discarding does not outlive a failed build. Its
    // placeholder's number is cleared as well, since it would point to a deleted record or to
    // another chart.
    if (c->sheet && c->discardOnFailedBuild) {
      grDeleteChartFromList(ge, index);
      if (placeholder) placeholder->chartRef = 0;
    }
    return grMessageString(ge, message);
  }
  thing* now = chartThing(ge, index, &page);
  if (shown && now && now != shown) {
    // The new drawing takes over the flags, and so the selection, of the old one, then its
    // attributes. The old thing has to live until both are copied and its picture is hidden.
    now->flags[0] = shown->flags[0];
    copyChartAttrs(ge, c, shown, now, whole);
    if (!d.noRedraw) hidePart(ge, shown);
    disposeThing(ge, shown, 1);
  }
  // Drawing is needed only for the page on view. The placeholder is drawn rather than its content
  // when there is one.
  if (!d.noRedraw && now && page == ge->curPage) {
    if (placeholder) drawPart(ge, placeholder, 0);
    else drawPart(ge, now, 0);
  }
  // Reached only after a successful build, so the saved state describes a drawing that exists;
  // after a failure the earlier state is still there for the next draw.
  ch_save_old_state(ge, c);
  c->needsRebuild = 0;
  // On slides the fill was set to zero for the build; the default record now takes the current
  // fill for what is added to the chart later.
  if (slides) c->defaultAttr.w[TA_FILL_PAT] = ge->curAttr.w[TA_FILL_PAT], c->defaultAttr.w[TA_FILL_TYPE] = ge->curAttr.w[TA_FILL_TYPE];
  gr_set_doc_modify_flag(ge);
  gePokeDialogs(ge, 10252, nullptr);
  gePokeDialogs(ge, 10307, nullptr);
  geJavaSelectionChange(ge);
  return nullptr;
}

}  // namespace

char* grChartDraw(GE* ge, KelData args, KelData*) {
  ChartDraw d;
  grUnpackChartDraw(ge, args, &d);
  return grSubChartDraw(ge, d);
}

char* grChartChangeType(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  int page = -1;
  if (thing* t = findChartObject(ge, index, &page); t && page >= 0) {
    // A drawing on another page is not on view, so there is nothing to hide.
    if (page == ge->curPage) hidePart(ge, t);
    delChartObject(ge, &ge->pages[page], t);
  }
  // The name, frame and shadow kind survive the change. Everything else is freed and zeroed, so
  // the record starts again as a new chart at the same index, without series, axes or sheet.
  char name[kChartNameSize];
  std::memcpy(name, c->name, sizeof name);
  int32_t frame[4];
  std::memcpy(frame, c->frame, sizeof frame);
  const int32_t shadow = c->savedShadowKind;
  // What the chart owns must be freed before the record is zeroed, or the pointers to it would be
  // lost.
  geFreeChart(ge, c);
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  std::memcpy(c->name, name, sizeof name);
  std::memcpy(c->frame, frame, sizeof frame);
  c->defaultAttr = ge->curAttr;
  if (ge->docKind == 2) c->defaultAttr.w[TA_FILL_TYPE] = c->defaultAttr.w[TA_FILL_PAT] = 0;
  setChartDefaults(ge, c);
  // The zeroing wiped this field, so the saved kind is put back once the defaults are in place.
  c->savedShadowKind = shadow;
  return nullptr;
}

// ---- series -------------------------------------------------------------------

char* grChartGetGroups(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  *result = namesOf(c);
  return nullptr;
}

namespace {

char* groupOf(GE* ge, Chart* c, KelData args, int i, int* group) {
  // The series index counts from 0 and is valid only until a series is added or removed.
  if (extractGroupIndexFromKEL(ge, c, element(args, i), group) != 0) return grMessageString(ge, 23587);
  return nullptr;
}

}  // namespace

char* grChartGetGroup(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index, group;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (char* e = groupOf(ge, c, args, 1, &group)) return e;
  createGroupInfoForKEL(ge, c, &c->groups[group], result);
  return nullptr;
}

char* grChartCreateGroup(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* wanted = grTextArg(args, 1);
  char* made = createNewGroupName(ge, c, wanted);
  if (!made) return grMessageString(ge, 23588);
  // Held here: reading the information array may raise a macro error.
  const std::string name = made;
  gfree(ge, made);
  // Without its information array no series is made and the name is not kept.
  const KelData info = element(args, 2);
  if (!KvIsArray(info)) return nullptr;
  auto* grown = static_cast<ChartGroup*>(regloc(ge, c->groups, sizeof(ChartGroup) * size_t(c->groupCount + 1)));
  if (!grown) return nullptr;
  c->groups = grown;
  ChartGroup& g = c->groups[c->groupCount++];
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  // These defaults come before the information array is read, so elements given there override
  // them and missing ones leave them standing.
  g.seriesType = 1;
  g.dataLabelPos = 0;
  g.dataAttr = c->defaultAttr;
  g.dataLabelAttr = c->defaultAttr;
  // An old index of -1 together with isNewGroup says that the series has no place in an earlier
  // drawing.
  g.oldIndex = -1;
  g.isNewGroup = 1;
  setNumberFormatDefaults(ge, &g.numberFormat);
  extractGroupInfoFromKEL(ge, info, c, &g);
  // The name is written after the array is read, so a name inside it cannot replace the one made
  // above. It is cut to the field's size, and the stored form is what the caller gets back.
  std::snprintf(g.name, sizeof g.name, "%s", name.c_str());
  *result = text(g.name);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartSetGroup(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index, group;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (char* e = groupOf(ge, c, args, 1, &group)) return e;
  // A value that is not an array leaves the series as it is.
  if (KvIsArray(element(args, 2))) extractGroupInfoFromKEL(ge, element(args, 2), c, &c->groups[group]);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartDestroyGroup(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index, group;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (char* e = groupOf(ge, c, args, 1, &group)) return e;
  geFreeChartGroup(ge, c, &c->groups[group]);
  // The records behind the removed one move down by one place: with 5 series, removing index 1
  // moves 3. Their contents were not freed, only those of the removed record.
  std::memmove(static_cast<void*>(&c->groups[group]), &c->groups[group + 1],
               sizeof(ChartGroup) * size_t(c->groupCount - group - 1));
  // The last removal frees the table and clears its pointer. Otherwise the table is shrunk, and if
  // that fails the old, larger block stays in use, which still holds the remaining series.
  if (--c->groupCount == 0) {
    gfree(ge, c->groups);
    c->groups = nullptr;
  } else if (auto* shrunk = static_cast<ChartGroup*>(regloc(ge, c->groups, sizeof(ChartGroup) * size_t(c->groupCount)))) {
    c->groups = shrunk;
  }
  gr_set_doc_modify_flag(ge);
  *result = namesOf(c);
  return nullptr;
}

// ---- axes ---------------------------------------------------------------------

char* grChartGetAxes(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  createAxisListForKEL(ge, c, result);
  return nullptr;
}

char* grChartCreateAxis(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* kind = grTextArg(args, 1);
  // Only the first letter counts, in lower case: "x" and "xaxis" both mean the x dimension, while
  // "X" is refused with 23606.
  const int dimension = !kind ? -1 : kind[0] == 'x' ? 0 : kind[0] == 'y' ? 1 : kind[0] == 'z' ? 2 : -1;
  if (dimension < 0) return grMessageString(ge, 23606);
  ch_create_axis(ge, c, dimension);
  // The new axis is the last of its dimension, so its index is the count less one. If there is
  // still no axis, nothing is returned.
  const int axis = countOf(c, dimension) - 1;
  if (axis < 0) return nullptr;
  *result = text(("axis " + std::string(1, "xyz"[dimension]) + std::to_string(axis)).c_str());
  gr_set_doc_modify_flag(ge);
  // The axis and its name, such as "axis y0", are already in place here; a refused array reports
  // 23592 but does not take the axis away again.
  if (extractAxisInfoFromKEL(ge, c, dimension, axis, element(args, 2)) != 0) return grMessageString(ge, 23592);
  return nullptr;
}

char* grChartDestroyAxis(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index, kind, axis;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (extractAxisIndexFromKEL(ge, c, element(args, 1), &kind, &axis) != 0) return grMessageString(ge, 23593);
  ch_destroy_axis(ge, c, kind, axis);
  gr_set_doc_modify_flag(ge);
  // The caller gets the list as it stands after the removal, since the names of later axes of the
  // dimension may have moved down.
  createAxisListForKEL(ge, c, result);
  return nullptr;
}

namespace {

// The chart and the axis that arguments 0 and 1 name.
char* chartAxis(GE* ge, KelData args, int missing, Chart** c, int* kind, int* axis) {
  int index;
  if (char* e = lookup(ge, args, c, &index)) return e;
  // The message for an unknown axis is passed in because the callers differ: grChartSetAxis
  // answers 23593, the others 23591.
  if (extractAxisIndexFromKEL(ge, *c, element(args, 1), kind, axis) != 0) return grMessageString(ge, missing);
  return nullptr;
}

using AxisReader = int (*)(GE*, Chart*, int, int, KelData);
using AxisWriter = void (*)(GE*, Chart*, int, int, KelData*);

// An axis's array read into it (a refused one answers 23592 when `refusal`), or made
// from it.
char* setAxisPart(GE* ge, KelData args, int missing, AxisReader read, bool refusal) {
  Chart* c;
  int kind, axis;
  if (char* e = chartAxis(ge, args, missing, &c, &kind, &axis)) return e;
  // The reading happens in either case; refusal decides only whether its failure is reported.
  // Without it the chart counts as changed even when the array was not accepted.
  if (read(ge, c, kind, axis, element(args, 2)) != 0 && refusal) return grMessageString(ge, 23592);
  changed(ge, kPokeChartType);
  return nullptr;
}
char* getAxisPart(GE* ge, KelData args, AxisWriter write, KelData* result) {
  Chart* c;
  int kind, axis;
  if (char* e = chartAxis(ge, args, 23591, &c, &kind, &axis)) return e;
  write(ge, c, kind, axis, result);
  return nullptr;
}

}  // namespace

char* grChartSetAxis(GE* ge, KelData args, KelData*) {
  return setAxisPart(ge, args, 23593, extractAxisInfoFromKEL, true);
}
char* grChartGetAxis(GE* ge, KelData args, KelData* result) {
  return getAxisPart(ge, args, createAxisInfoForKEL, result);
}
char* grChartSetAxisLine(GE* ge, KelData args, KelData*) {
  return setAxisPart(ge, args, 23591, extractAxisLineFromKEL, false);
}
char* grChartGetAxisLine(GE* ge, KelData args, KelData* result) {
  return getAxisPart(ge, args, createAxisLineForKEL, result);
}
char* grChartSetAxisLabels(GE* ge, KelData args, KelData*) {
  return setAxisPart(ge, args, 23591, extractAxisLabelsFromKEL, false);
}
char* grChartGetAxisLabels(GE* ge, KelData args, KelData* result) {
  return getAxisPart(ge, args, createAxisLabelsForKEL, result);
}

// ---- legend and data link -----------------------------------------------------

char* grChartSetLegend(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  extractLegendInfoFromKEL(ge, element(args, 1), c, &c->legend);
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetLegend(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  createLegendInfoForKEL(ge, c, &c->legend, result);
  return nullptr;
}

char* grChartSetDataLink(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* path = grTextArg(args, 1);
  if (!path) return nullptr;
  int entry = -1;
  // The search runs through the whole table, so of several entries with the same path the last one
  // is used.
  for (int i = 0; ge->links && i < ge->linkCount; i++)
    if (ge->links[i].name && std::strcmp(ge->links[i].name, path) == 0) entry = i;
  if (entry < 0) {
    Link* l = geGrowTable(ge, ge->links, ge->linkCount);
    if (!l) return nullptr;
    const size_t n = std::strlen(path) + 1;
    l->name = static_cast<char*>(gloc(ge, n));
    if (l->name) std::memcpy(l->name, path, n);
    entry = ge->linkCount - 1;
  }
  c = &ge->charts[index];
  c->linkKind = 1;
  // The link number counts from 1, so the 0 of a new chart record means no link.
  c->linkIndex = entry + 1;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetDataLink(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const int entry = c->linkIndex - 1;
  // The stored number is checked against the table before it is used; a chart without a file link,
  // or with a number out of range, leaves the result untouched.
  if (c->linkKind == 1 && entry >= 0 && entry < ge->linkCount && ge->links[entry].name)
    *result = text(ge->links[entry].name);
  return nullptr;
}

char* grChartNoRanges(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  c->noRanges = grIntArg(args, 1, 0) != 0;
  return nullptr;
}

// ---- data sheets --------------------------------------------------------------

char* grChartCreateDataSheet(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (!KvIsArray(element(args, 1))) return grOwnText(ge, "Bad Data");
  // An existing sheet is kept and the array is read into it. A new one is zeroed first, since the
  // reading works on its tables and counts.
  if (!c->sheet) {
    c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    if (!c->sheet) return nullptr;
    std::memset(static_cast<void*>(c->sheet), 0, sizeof(DataSheet));
  }
  int rows = 0, columns = 0;
  extractSheetInfoFromKEL(ge, element(args, 1), c, c->sheet, &rows, &columns, 0);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartSetData(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (!KvIsArray(element(args, 1))) return grOwnText(ge, "Bad Data");
  // A chart without a sheet gets one rather than a write through nothing.
  if (!c->sheet) {
    c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    if (!c->sheet) return nullptr;
    std::memset(static_cast<void*>(c->sheet), 0, sizeof(DataSheet));
  }
  int rows = 0, columns = 0;
  extractSheetInfoFromKEL(ge, element(args, 1), c, c->sheet, &rows, &columns, 0);
  // The answer is the number of rows, then of columns, as found in the given data.
  KelData a = KvMakeArray(2);
  a = KvAddIntToArray(a, 0, rows);
  a = KvAddIntToArray(a, 1, columns);
  *result = a;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartDestroyDataSheet(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  bgFreeDataSheet(ge, c->sheet, c->sheetOrientation);
  // The null pointer is what marks a chart without a sheet for the other functions.
  c->sheet = nullptr;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetData(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  createSheetInfoForKEL(ge, c, c->sheet, result);
  return nullptr;
}

char* grChartHasDataSheet(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  *result = KvMakeIntData(c->sheet ? -1 : 0);
  return nullptr;
}

char* grChartSheetUtils(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  // Argument 0 is the operation here and the chart's name is argument 1, so a shifted copy is made
  // for lookup, which expects the name first. Its elements are copies because the array is freed
  // on its own; the operation below reads the original arguments.
  KelData rest = KvMakeArray(std::max(0, KvIsArray(args) ? KvArraySize(args) - 1 : 0));
  for (int i = 1; KvIsArray(args) && i < KvArraySize(args); i++)
    if (given(args, i)) rest = KvAddDataToArray(rest, i - 1, KvCopyData(element(args, i)));
  char* e = lookup(ge, rest, &c, &index);
  KvFreeData(rest);
  if (e) return e;
  const char* part = grTextArg(args, 2);
  // Operation 1 reads a part of the sheet, 2 writes one from argument 3, and 3 parses a range.
  // Another number, or a missing part name for 1 and 2, does nothing.
  switch (grIntArg(args, 0, 0)) {
    case 1:
      if (part) bgGetPartInfo(ge, c, 0, part, result);
      break;
    case 2:
      if (part) bgSetPartInfo(ge, c, 0, part, element(args, 3));
      break;
    case 3: bgParseRange(ge, c, 0, grIntArg(args, 3, 0), element(args, 2), result); break;
    default: break;
  }
  return nullptr;
}

namespace {

bool corners(KelData a, int32_t out[4]) {
  // Four elements are enough here and further ones are ignored, unlike fourNumbers, which wants
  // exactly four.
  if (!KvIsArray(a) || KvArraySize(a) < 4) return false;
  for (int i = 0; i < 4; i++) out[i] = KvIntFromArray(a, i);
  return true;
}

}  // namespace

char* grChartGetRangeStr(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  int32_t at[4];
  char out[kRangeTextSize] = {};
  // The result is set only when the conversion succeeds, so bad corners leave it untouched and
  // raise no error.
  if (corners(element(args, 1), at) && bgGetRangeStr(ge, at, out)) *result = text(out);
  return nullptr;
}

char* grChartGetCoordinate(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  int32_t at[4];
  char out[kRangeTextSize] = {};
  if (corners(element(args, 1), at) && bgGetCoordinate(ge, at, grIntArg(args, 2, 0), grIntArg(args, 3, 0), out))
    *result = text(out);
  return nullptr;
}

char* grChartGetGroupName(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  // A chart without a data sheet has no named parts.
  std::vector<const char*> names;
  for (int i = 0; c->sheet && c->sheet->parts && i < c->sheet->partCount; i++)
    if (c->sheet->parts[i] && c->sheet->parts[i]->name) names.push_back(c->sheet->parts[i]->name);
  KelData a = KvMakeArray(int(names.size()));
  for (size_t i = 0; i < names.size(); i++) a = KvAddStrToArray(a, int(i), names[i]);
  *result = a;
  return nullptr;
}

char* grChartGetGrpRange(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  // The area starts at zero, so fields that the parsing leaves alone have a defined value.
  SheetArea area{};
  parseSheetArea(ge, c->sheet, grTextArg(args, 1), &area);
  KelData a = KvMakeArray(4);
  // Columns go out counted from 1 and rows as they are stored: first column 0 and first row 2 are
  // returned as 1 and 2.
  a = KvAddIntToArray(a, 0, area.firstColumn + 1);
  a = KvAddIntToArray(a, 1, area.firstRow);
  a = KvAddIntToArray(a, 2, area.lastColumn + 1);
  a = KvAddIntToArray(a, 3, area.lastRow);
  *result = a;
  return nullptr;
}

char* grChartSetSheetHeadings(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (c->sheet) extractSheetHeadingsInfoFromKEL(ge, element(args, 1), c, c->sheet);
  return nullptr;
}

char* grChartGetSheetHeadings(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  createSheetHeadingsInfoForKEL(ge, c, c->sheet, result);
  return nullptr;
}

char* grChartSheetDestroyPart(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (const char* part = grTextArg(args, 1); part && c->sheet) bgDestroyPart(ge, c, part);
  return nullptr;
}

// ---- kind and orientation -----------------------------------------------------

namespace {

// What a new kind does to the axes of a dimension: -1 leaves them, -2 makes value
// axes of all but logarithmic ones, else that scale kind.
constexpr int kKeep = -1, kValue = -2;
// The rows are the chart kinds 0 to 10 and the columns the x, y and z axes. Kind 3, for instance,
// gives the x and z axes scale 3 and turns the y axes into value axes; kind 0 leaves all three
// dimensions alone.
constexpr int kKindScales[11][3] = {
    {kKeep, kKeep, kKeep},   {0, kValue, 0},      {kValue, kValue, 0}, {3, kValue, 3},
    {kValue, kKeep, kKeep},  {4, kValue, 0},      {4, kValue, 4},      {6, kValue, 0},
    {4, kValue, 0},          {4, kValue, 0},      {3, kValue, 3},
};

}  // namespace

char* grChartSetType(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  // Kind 1 is what remains when the reader does not set another.
  int kind = 1;
  extractChartTypeNameFromKEL(ge, element(args, 1), &kind);
  extractChartTypeInfoFromKEL(ge, element(args, 2), c);
  // This check guards the eleven rows of kKindScales. The type information of argument 2 has been
  // read by then and stays even when the kind is refused.
  if (kind < 0 || kind > 10) return grMessageString(ge, 23586);
  c->kind = unsigned(kind);
  for (int d = 0; d < 3; d++) {
    const int scale = kKindScales[kind][d];
    // For value axes the present scale matters: under kind 1 a y axis of scale 2 or 5 stays as it
    // is, while one of scale 0 becomes 1.
    for (int i = 0; scale != kKeep && axesOf(c, d) && i < countOf(c, d); i++) {
      ChartAxis& a = axesOf(c, d)[i];
      if (scale != kValue) a.scale = unsigned(scale);
      else if (a.scale != 2 && a.scale != 5) a.scale = 1;
    }
  }
  // This follows the assignment of the new kind, against which each series type is adapted.
  for (int g = 0; g < c->groupCount; g++)
    c->groups[g].seriesType = unsigned(ch_update_grp_type(ge, c, int(c->groups[g].seriesType)));
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetTypeName(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  createChartTypeNameForKEL(ge, int(c->kind), result);
  return nullptr;
}

char* grChartGetTypeInfo(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  KelData a = KvMakeArray(4);
  a = KvAddFloatToArray(a, 0, c->barGap);
  a = KvAddFloatToArray(a, 1, c->barOverlap);
  a = KvAddIntToArray(a, 2, c->pieStartAngle);
  *result = a;
  return nullptr;
}

char* grChartSetOrientation(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* wanted = grTextArg(args, 1);
  if (!wanted) return nullptr;
  // "vertical": the x axes run up the page and the values across it.
  const bool vertical = std::strcmp(wanted, "vertical") == 0;
  // Without a real change nothing may happen, because the label angles below are turned relative
  // to their present value; a second "vertical" would turn them again.
  if (vertical == bool(c->horizontal)) return nullptr;
  c->horizontal = vertical;
  gr_set_doc_modify_flag(ge);
  int page;
  thing* drawing = chartThing(ge, index, &page);
  // Angles count 10000 to the degree, so this is 360 degrees and the step of 900000 is 90.
  constexpr int32_t kTurn = 3600000;
  for (int d = 0; d < 2; d++)
    for (int i = 0; axesOf(c, d) && i < countOf(c, d); i++) {
      ChartAxis& a = axesOf(c, d)[i];
      // The x and y labels turn in opposite directions, and switching back reverses the signs, so
      // the old angles return. With a step of 900000, an x label at 0 goes to 900000 and a y label
      // at 0 to -900000, which is stored as 2700000.
      const int32_t step = a.position == 1 ? 2700000 : 900000;
      const int32_t sign = (d == 0) == vertical ? 1 : -1;
      int32_t angle = (a.labelAngle + sign * step) % kTurn;
      // The remainder of a negative number is negative in C++, so one full turn brings it back
      // into 0 to 3599999.
      if (angle < 0) angle += kTurn;
      a.labelAngle = angle;
      const GroupData* members = geMembers(drawing);
      const int slot = getAxisPos(ge, c, d, i);
      // A chart that is not drawn, or an axis without a member in the drawing, has only its record
      // changed; the next draw uses the new angle.
      if (!members || slot <= 0 || slot >= members->count) continue;
      const GroupData* axisGroup = geMembers(members->members[slot]);
      if (!axisGroup || axisGroup->count <= 2 || !axisGroup->members[2]) continue;
      // Only the angle is flagged, so the label's font, colour and other attributes stay as they
      // are.
      ThingAttr only{};
      taSet(only, TA_ANGLE, angle);
      setCurrentAttribute(ge, axisGroup->members[2], &only);
    }
  changed(ge, kPokeChartOrientation);
  return nullptr;
}

char* grChartGetOrientation(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  *result = text(c->horizontal ? "vertical" : "horizontal");
  return nullptr;
}

// ---- decorations, extent and margins ------------------------------------------

namespace {

// The twelve decoration flags of a chart in their order.
bool getDecoration(const Chart* c, int i) {
  // Positions 0 to 5 are the frame's sides and 6 to 11 the grids, major before minor in each
  // direction. setDecoration has to keep the same order, since both serve the same macro array.
  switch (i) {
    case 0: return c->frameTop;
    case 1: return c->frameBottom;
    case 2: return c->frameLeft;
    case 3: return c->frameRight;
    case 4: return c->frameBack;
    case 5: return c->frameFront;
    case 6: return c->majorHorzGridShown;
    case 7: return c->minorHorzGridShown;
    case 8: return c->majorVertGridShown;
    case 9: return c->minorVertGridShown;
    case 10: return c->majorDepthGridShown;
    default: return c->minorDepthGridShown;
  }
}
void setDecoration(Chart* c, int i, bool on) {
  // The flags are stored as 0 or 1, while the macro side reads them back as 0 or -1.
  const unsigned v = on ? 1 : 0;
  switch (i) {
    case 0: c->frameTop = v; break;
    case 1: c->frameBottom = v; break;
    case 2: c->frameLeft = v; break;
    case 3: c->frameRight = v; break;
    case 4: c->frameBack = v; break;
    case 5: c->frameFront = v; break;
    case 6: c->majorHorzGridShown = v; break;
    case 7: c->minorHorzGridShown = v; break;
    case 8: c->majorVertGridShown = v; break;
    case 9: c->minorVertGridShown = v; break;
    case 10: c->majorDepthGridShown = v; break;
    default: c->minorDepthGridShown = v; break;
  }
}

}  // namespace

char* grChartSetDecorations(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const KelData a = element(args, 1);
  // Missing elements leave their flags alone, so a short array changes only the decorations it
  // names.
  for (int i = 0; i < 12; i++)
    if (given(a, i)) setDecoration(c, i, KvIntFromDataPtr(element(a, i)) != 0);
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetDecorations(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  KelData a = KvMakeArray(12);
  for (int i = 0; i < 12; i++) a = KvAddIntToArray(a, i, getDecoration(c, i) ? -1 : 0);
  *result = a;
  return nullptr;
}

char* grChartSetExtent(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  int32_t frame[4];
  // Starting from the present frame lets a caller move a single edge; edges that are not given
  // keep their place.
  std::memcpy(frame, c->frame, sizeof frame);
  for (int i = 0; i < 4; i++)
    if (given(args, i + 1)) frame[i] = (i % 2 ? yIn : xIn)(ge, grNumberArg(args, i + 1, 0));
  // Edges given in reverse order are swapped, so left stays at or before right and top at or
  // before bottom.
  if (frame[0] > frame[2]) std::swap(frame[0], frame[2]);
  if (frame[1] > frame[3]) std::swap(frame[1], frame[3]);
  // An unchanged frame returns before anything is rescaled or the document is marked as modified.
  if (std::memcmp(frame, c->frame, sizeof frame) == 0) return nullptr;
  double from = 1, to = 1;
  // The scale of the old frame has to be taken before the new one is stored; rescaleChart then
  // gets both to work out the ratio.
  getChartScale(ge, c, c->frame, &from);
  getChartScale(ge, c, frame, &to);
  std::memcpy(c->frame, frame, sizeof frame);
  rescaleChart(ge, c, from, to);
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetExtent(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  KelData a = KvMakeArray(4);
  // The page origin that the setter added is taken off again, so the values are positions on the
  // page in user units.
  for (int i = 0; i < 4; i++)
    a = KvAddFloatToArray(a, i, grDotsToUnits(ge, c->frame[i] - (i % 2 ? ge->pageOriginY : ge->pageOriginX)));
  *result = a;
  return nullptr;
}

char* grChartSetMargin(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  for (int i = 0; i < 4; i++)
    if (given(args, i + 1)) c->margin[i] = grUnitsToDots(ge, grNumberArg(args, i + 1, 0));
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetMargin(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  KelData a = KvMakeArray(4);
  for (int i = 0; i < 4; i++) a = KvAddFloatToArray(a, i, grDotsToUnits(ge, c->margin[i]));
  *result = a;
  return nullptr;
}

// ---- titles -------------------------------------------------------------------

namespace {

void readTitle(GE* ge, Chart* c, int which, KelData a) {
  // The array holds three blocks of five elements: the title from 0, the subtitle from 5 and the
  // footer from 10. In each block come text, alignment, room flag and the two offsets.
  const int base = which * 5;
  const int size = KvArraySize(a);
  char** texts[3] = {&c->title, &c->subtitle, &c->footer};
  int32_t* offsets[3] = {c->titleOffset, c->subtitleOffset, c->footerOffset};
  if (base < size && given(a, base)) {
    const KelData v = element(a, base);
    std::string joined;
    if (KvIsArray(v)) {
      // An array is joined into one text with line breaks between its elements. An element that is
      // not a string still counts as an empty line, so the later lines keep their places.
      for (int i = 0; i < KvArraySize(v); i++) {
        if (i) joined += '\n';
        if (KvIsString(KvArrayElement(v, i))) joined += KvStrPtrFromDataPtr(KvArrayElement(v, i));
      }
    } else if (KvIsString(v)) {
      joined = KvStrPtrFromDataPtr(v);
    }
    // The old text is freed just before it is replaced. A given value that is neither text nor
    // array empties the title, whereas a missing element keeps it.
    gfree(ge, *texts[which]);
    *texts[which] = ch_copy_text(ge, joined.c_str(), joined.size());
  }
  if (base + 1 < size && given(a, base + 1)) {
    const int place = KvIntFromDataPtr(element(a, base + 1));
    // An alignment outside 0 to 2 is ignored and the old one stays.
    if (place >= 0 && place <= 2) {
      if (which == 0) c->titleAlign = unsigned(place);
      else if (which == 1) c->subtitleAlign = unsigned(place);
      else c->footerAlign = unsigned(place);
    }
  }
  if (base + 2 < size && given(a, base + 2)) {
    const unsigned on = KvIntFromDataPtr(element(a, base + 2)) != 0;
    if (which == 0) c->titleRoom = on;
    else if (which == 1) c->subtitleRoom = on;
    else c->footerRoom = on;
  }
  for (int k = 0; k < 2; k++)
    if (base + 3 + k < size && given(a, base + 3 + k))
      offsets[which][k] = grUnitsToDots(ge, KvFloatFromDataPtr(element(a, base + 3 + k)));
}

KelData lines(const char* s) {
  std::vector<std::string> parts;
  std::string line;
  for (const char* p = s ? s : ""; *p; p++) {
    if (*p == '\n') parts.push_back(line), line.clear();
    else line += *p;
  }
  // The text after the last line break is a line too, even when empty: "A\n\nB" gives three lines
  // and "A\n" two. A null or empty text gives an array without elements.
  if (s && *s) parts.push_back(line);
  KelData a = KvMakeArray(int(parts.size()));
  for (size_t i = 0; i < parts.size(); i++) a = KvAddStrToArray(a, int(i), parts[i].c_str());
  return a;
}

}  // namespace

char* grChartSetTitle(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const KelData a = element(args, 1);
  if (!KvIsArray(a)) return grMessageString(ge, 23589);
  for (int which = 0; which < 3; which++) readTitle(ge, c, which, a);
  changed(ge, kPokeChartType);
  return nullptr;
}

char* grChartGetTitle(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* texts[3] = {c->title, c->subtitle, c->footer};
  const unsigned align[3] = {c->titleAlign, c->subtitleAlign, c->footerAlign};
  const unsigned room[3] = {c->titleRoom, c->subtitleRoom, c->footerRoom};
  const int32_t* offsets[3] = {c->titleOffset, c->subtitleOffset, c->footerOffset};
  KelData a = KvMakeArray(15);
  for (int w = 0; w < 3; w++) {
    // The positions are those readTitle uses, so the array can be changed and given back to
    // grChartSetTitle. The text comes back as an array of lines even when it was set as one
    // string.
    a = KvAddArrayToArray(a, w * 5, lines(texts[w]));
    a = KvAddIntToArray(a, w * 5 + 1, int(align[w]));
    a = KvAddIntToArray(a, w * 5 + 2, room[w] ? -1 : 0);
    a = KvAddFloatToArray(a, w * 5 + 3, grDotsToUnits(ge, offsets[w][0]));
    a = KvAddFloatToArray(a, w * 5 + 4, grDotsToUnits(ge, offsets[w][1]));
  }
  *result = a;
  return nullptr;
}

// ---- points and formats -------------------------------------------------------

char* grChartSetDatum(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index, group;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (char* e = groupOf(ge, c, args, 1, &group)) return e;
  ChartGroup& g = c->groups[group];
  const int datum = grIntArg(args, 2, -1);
  // Points count from 0, and a missing number reads as -1 and is refused. A series without point
  // data is refused too, whatever its count says.
  if (datum < 0 || datum >= g.dataCount || !g.data) return grMessageString(ge, 23594);
  extractDatumFromKEL(ge, element(args, 3), c, &g.data[datum]);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetDatum(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index, group;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (char* e = groupOf(ge, c, args, 1, &group)) return e;
  const ChartGroup& g = c->groups[group];
  const int datum = grIntArg(args, 2, -1);
  if (datum < 0 || datum >= g.dataCount || !g.data) return grMessageString(ge, 23589);
  createDatumForKEL(ge, &g.data[datum], result);
  return nullptr;
}

char* grChartSetFormat(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index, part, sub;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (extractChartPartFromKEL(ge, c, element(args, 1), &part, &sub) != 0) return grMessageString(ge, 23590);
  // The record starts with no flags, so only the attributes named in the array reach the chart
  // part; without an array nothing is flagged.
  ThingAttr r{};
  if (KvIsArray(element(args, 2))) extractAttributeFromKELArray(ge, &r, element(args, 2));
  // The drawing on the page is the chart's current one: a drawing left over from a
  // build that could not be placed goes.
  int page;
  thing* drawing = chartThing(ge, index, &page);
  // Clearing the pointer after the disposal keeps the chart from referring to a freed thing.
  if (c->groupThing && c->groupThing != drawing) {
    disposeThing(ge, c->groupThing, 1);
    c->groupThing = nullptr;
  }
  if (taIsSet(r, TA_SIZE)) {
    // A point size brings the line measures that follow from it.
    const int32_t height = int32_t(std::lround(r.w[TA_SIZE] / 10000.0 * 1000.0 / 72.0));
    taSet(r, TA_L_SPACE, height);
    taSet(r, TA_VSPACE0, height / 2);
    taSet(r, TA_VSPACE1, height / 2);
    taSet(r, TA_VSPACE2, height / 4);
    taSet(r, TA_PARA0 + 1, 0);
    taSet(r, TA_PARA0 + 2, 0);
  }
  updateChartPartAttr(ge, c, index, part, sub, &r, grIntArg(args, 3, 0) != 0);
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetFormat(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index, part, sub;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  if (extractChartPartFromKEL(ge, c, element(args, 1), &part, &sub) != 0) return grMessageString(ge, 23590);
  // Only what the chart part sets in this empty record shows up in the array; the rest stays
  // unflagged.
  ThingAttr r{};
  extractChartPartAttr(ge, c, part, sub, &r);
  createKELAttribute(ge, &r, result);
  return nullptr;
}

char* grChartSetNullFormat(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const char* name = grTextArg(args, 1);
  // A missing or unknown name becomes 1, which grChartGetNullFormat reports as "zero".
  c->nullFormat = !name ? 1 : !std::strcmp(name, "span") ? 2 : !std::strcmp(name, "gap") ? 3 : 1;
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grChartGetNullFormat(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  *result = text(c->nullFormat == 2 ? "span" : c->nullFormat == 3 ? "gap" : "zero");
  return nullptr;
}

char* grChartFormatNumber(GE* ge, KelData args, KelData* result) {
  // The format's texts are freed however the call ends: a bad argument raises a
  // macro error from inside the reading.
  struct Format {
    GE* ge;
    NumberFormat f{};
    ~Format() {
      for (char* s : {f.textA, f.textB, f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) gfree(ge, s);
    }
  } held{ge};
  NumberFormat& f = held.f;
  setNumberFormatDefaults(ge, &f);
  // The defaults above cover what the array leaves out, so a partial format, or none, still
  // formats the number.
  extractNumberFormatFromKEL(ge, &f, element(args, 0));
  const KvNumberStyle style{f.formatKind,     f.decimals,      f.thousandsSeparator, f.decimalPoint,
                            f.beforeNoonText, f.afterNoonText, f.trueText,           f.falseText};
  // The text is limited to 1024 characters and the closing zero; the buffer's size is passed on so
  // that the formatting can keep to it.
  char out[1025] = {};
  FormatNumber(grNumberArg(args, 1, 0), style, out, sizeof out);
  *result = text(out);
  return nullptr;
}

// ---- 3-D and trends -----------------------------------------------------------

char* grChartSet3D(GE* ge, KelData args, KelData*) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  const KelData a = element(args, 1);
  // The old state is kept because the attributes are reset only when 3-D is really switched on or
  // off, and then only if the chart has a drawing.
  const int32_t was = c->threeD;
  if (given(a, 0)) c->threeD = KvIntFromDataPtr(element(a, 0)) != 0;
  // Elements 1 to 4 follow this order, and grChartGet3D returns them in the same one.
  int32_t* view[4] = {&c->elevation, &c->rotation, &c->depthPercent, &c->perspective};
  for (int i = 0; i < 4; i++)
    if (given(a, i + 1)) *view[i] = KvIntFromDataPtr(element(a, i + 1));
  if (given(a, 5)) c->rightAngle = KvIntFromDataPtr(element(a, 5)) != 0;
  if (c->threeD != was) {
    int page;
    if (chartThing(ge, index, &page)) resetAttrsFor3D(ge, c, c->threeD);
  }
  // The mark is set even when just the view changed, so the next draw passes 0 to copyChartAttrs
  // instead of the scaling answer, and then clears the mark.
  c->threeDSwitched = 1;
  changed(ge, kPokeChart3D);
  return nullptr;
}

char* grChartGet3D(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  KelData a = KvMakeArray(6);
  a = KvAddIntToArray(a, 0, c->threeD ? -1 : 0);
  a = KvAddIntToArray(a, 1, c->elevation);
  a = KvAddIntToArray(a, 2, c->rotation);
  a = KvAddIntToArray(a, 3, c->depthPercent);
  a = KvAddIntToArray(a, 4, c->perspective);
  a = KvAddIntToArray(a, 5, c->rightAngle ? -1 : 0);
  *result = a;
  return nullptr;
}

char* grChartDoTrend(GE* ge, KelData args, KelData* result) {
  Chart* c;
  int index;
  if (char* e = lookup(ge, args, &c, &index)) return e;
  ChartGroup g;
  // This series is a temporary one that is not entered in the chart. It is zeroed before the
  // reading so that the freeing at the end meets only null pointers or memory that the reading
  // provided.
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  setNumberFormatDefaults(ge, &g.numberFormat);
  extractGroupInfoFromKEL(ge, element(args, 1), c, &g);
  char* error = nullptr;
  // Trends are fitted in cat-val and val-val charts only; other kinds get none.
  if (g.seriesType == 15 && (c->kind == 1 || c->kind == 2)) {
    const size_t n = size_t(std::max(0, g.dataCount));
    std::vector<ChartDatum> kept(g.data, g.data + (g.data ? n : 0));
    // The extra element keeps the array from being empty, so a valid pointer is passed on even for
    // a series without points.
    std::vector<double> observed(n + 1, 0.0);
    if (bg_compute_trendvals(ge, c, &g, c->kind == 1 ? 1 : 0, observed.data()) != 0)
      error = grMessageString(ge, 23596);
    else
      createTrendFormatForKEL(ge, result, &g);
    for (size_t i = 0; i < kept.size(); i++) std::memcpy(g.data[i].y, kept[i].y, sizeof kept[i].y);
  }
  // The temporary series is freed on success, on failure and when no trend was asked for, so the
  // error is held until after this call instead of being returned at once.
  geFreeChartGroup(ge, c, &g);
  return error;
}
