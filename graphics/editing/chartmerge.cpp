// Charts carried from one graphics document into another: a deep copy in the
// target's memory with every reference into the source's tables (colours, fonts,
// fills, links, embeds, library parts) rewritten to the target's.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "chartmerge.h"

#include "chart.h"
#include "charthooks.h"
#include "gedoc.h"
#include "gemerge.h"
#include "kvtaskmem.h"

namespace {

// Charts reach the target in two ways. mergeChart appends a new record to the target's table,
// while bgCopyChart lays the source's format over a chart the target already has, with grLoadChart
// choosing the two records. Both often assign a whole struct first, which leaves pointers and
// table references that still belong to the source, and then replace these one by one; a step that
// reads the old pointer has to run before it is cleared. Memory for the result comes from the
// target, through dup or gloc.
template <class T>
T* dup(GE* ge, T* block) {
  // The pid decides whose memory the copy belongs to, so ge must be the document that will hold
  // the pointer. No size is passed: for arrays such as a group's data, the extent is left to
  // TaskCopy.
  return static_cast<T*>(TaskCopy(ge->pid, block));
}

// A custom bar's picture names a library part: the target's of that name, else the
// source's copied in (and maybe renamed), else a plain bar without picture.
// An applied chart passes an empty name over, keeping the series' type.
void mergePicture(GE* source, GE* target, ChartGroup& g, bool emptyKeepsType = false) {
  // On entry g.pictureName still points at the source's string, because the callers have just
  // assigned the whole group. It is cleared at once so that no way out of here leaves the target
  // holding that pointer.
  const char* name = g.pictureName;
  g.pictureName = nullptr;
  if (!name || (emptyKeepsType && !*name)) return;
  const int length = int(std::strlen(name));
  std::vector<uint16_t> wide(name, name + length);
  int at = -1;
  if (udo_name_in_use(target, wide.data(), length, &at)) {
    g.pictureName = dup(target, const_cast<char*>(name));
    return;
  }
  // The index found here is the part's place in the source's table, which mergeUDPart needs; the
  // lookup in the target above uses only the yes or no.
  if (udo_name_in_use(source, wide.data(), length, &at)) {
    const int added = mergeUDPart(source, target, at);
    if (added >= 0) {
      const UserObject& u = target->udos[added];
      // The name is read back from the target's part since the copy may be called something else
      // than the source's. It is stored as 16-bit units with a length, so a name of 4 needs 5
      // bytes here for the closing zero.
      g.pictureName = static_cast<char*>(gloc(target, size_t(u.nameLength) + 1));
      for (int i = 0; g.pictureName && i < u.nameLength; i++) g.pictureName[i] = char(u.name[i]);
      if (g.pictureName) g.pictureName[u.nameLength] = 0;
      return;
    }
  }
  g.seriesType = 2;  // bar
}

}  // namespace

// Only the texts the source has are written; for the others *format keeps what it held. The caller
// must therefore have set those pointers already, either by copying the source's struct, where
// they are null too, or by clearing them.
void mergeNumberFormat(GE*, GE* target, const NumberFormat* source, NumberFormat* format) {
  char* const from[] = {source->textA,   source->textB,    source->beforeNoonText,
                        source->afterNoonText, source->trueText, source->falseText};
  // Both arrays list the six texts in the same order, since they are paired by index; a new text
  // has to go at the same place in each.
  char** to[] = {&format->textA,   &format->textB,    &format->beforeNoonText,
                 &format->afterNoonText, &format->trueText, &format->falseText};
  for (int i = 0; i < 6; i++)
    if (from[i]) *to[i] = dup(target, from[i]);
}

void mergeAxis(GE* source, GE* target, const ChartAxis* from, ChartAxis* axis) {
  *axis = *from;
  axis->title = dup(target, from->title);
  for (ThingAttr* a : {&axis->lineAttr, &axis->tickAttr, &axis->titleAttr, &axis->tickLabelAttr}) mergeAttr(source, target, a);
  mergeNumberFormat(source, target, &from->numberFormat, &axis->numberFormat);
  // Cleared before the allocation, so that an axis without labels does not keep the source's
  // array.
  axis->labels = nullptr;
  if (from->labels && from->labelCount > 0) {
    axis->labels = static_cast<char**>(gloc(target, sizeof(char*) * size_t(from->labelCount)));
    for (int i = 0; axis->labels && i < from->labelCount; i++) axis->labels[i] = dup(target, from->labels[i]);
  }
  axis->labelFlags = nullptr;
  // The flags get an array whenever there are labels to count, even if the source has none. The
  // source's values count only while its labelFilter is on; otherwise each label is marked 1, so
  // three unfiltered labels give 1, 1, 1.
  if (from->labelCount > 0) {
    axis->labelFlags = static_cast<int32_t*>(gloc(target, sizeof(int32_t) * size_t(from->labelCount)));
    for (int i = 0; axis->labelFlags && i < from->labelCount; i++)
      axis->labelFlags[i] = from->labelFilter && from->labelFlags ? from->labelFlags[i] : 1;
  }
  // The struct copy brought the source's pointer along; the merged axis must not share it.
  axis->stackKeys = nullptr;
}

// Chart numbers start at 1, and 0 means that nothing was merged. With two charts in the target,
// the new one goes to index 2 and 3 is returned. The thing itself is left unchanged, so the caller
// has to store the new number in it.
int mergeChart(GE* source, GE* target, thing* t) {
  if (!t || t->chartRef < 1 || t->chartRef > source->chartCount) return 0;
  const Chart& s = source->charts[t->chartRef - 1];
  const int n = target->chartCount;
  // regloc may move the table, so target->charts is updated before anything else uses it. The new
  // entry stays out of chartCount until it is filled in.
  auto* grown = static_cast<Chart*>(regloc(target, target->charts, sizeof(Chart) * size_t(n + 1)));
  if (!grown) return 0;
  target->charts = grown;
  Chart& c = grown[n];
  c = s;
  // The name with a "+" more while one of the target's charts carries it.
  char name[kChartNameSize];
  std::strcpy(name, s.name);
  // A taken "Sales" becomes "Sales+", then "Sales++". The loop also ends when the buffer has no
  // room for another sign and the closing zero, so a name of full length is kept as it is.
  for (size_t length = std::strlen(name); geChartNamed(target, name, n) && length + 1 < sizeof name; length++) {
    name[length] = '+';
    name[length + 1] = 0;
  }
  std::strcpy(c.name, name);
  // For this kind the chart stores the link's index plus one, while mergeLink takes and returns
  // the plain index: 3 is looked up as 2, and a result of 4 is stored as 5. An embed's index below
  // goes through unshifted.
  if (s.linkKind == 1) c.linkIndex = mergeLink(source, target, s.linkIndex - 1) + 1;
  if (s.linkKind == 2) c.linkIndex = mergeEmbed(source, target, s.linkIndex);
  for (ThingAttr* a : {&c.defaultAttr, &c.legend.boxAttr, &c.legend.labelAttr, &c.legend.titleAttr, &c.majorHorzGridAttr,
                       &c.minorHorzGridAttr, &c.majorVertGridAttr, &c.minorVertGridAttr, &c.majorDepthGridAttr,
                       &c.minorDepthGridAttr, &c.titleAttr, &c.subtitleAttr, &c.footerAttr})
    mergeAttr(source, target, a);
  for (char** text : {&c.legend.title, &c.title, &c.subtitle, &c.footer}) *text = dup(target, *text);
  c.groups = s.groups && s.groupCount > 0 ? static_cast<ChartGroup*>(gloc(target, sizeof(ChartGroup) * size_t(s.groupCount)))
                                          : nullptr;
  for (int i = 0; c.groups && i < s.groupCount; i++) {
    const ChartGroup& from = s.groups[i];
    ChartGroup& g = c.groups[i];
    g = from;
    g.legendLabel = dup(target, from.legendLabel);
    // The copied block still holds the source's label pointers, so each one is replaced in turn.
    g.data = dup(target, from.data);
    for (int d = 0; g.data && d < g.dataCount; d++) g.data[d].label = dup(target, from.data[d].label);
    mergePicture(source, target, g);
    mergeAttr(source, target, &g.dataAttr);
    mergeAttr(source, target, &g.dataLabelAttr);
    mergeNumberFormat(source, target, &from.numberFormat, &g.numberFormat);
  }
  // Without an array the count has to be 0 too, or later loops over the groups would follow a null
  // pointer.
  if (!c.groups) c.groupCount = 0;
  c.oldGroups = dup(target, s.oldGroups);
  // Each row pairs the source's array with the address of the target's pointer, so one loop can
  // allocate and fill all three directions.
  struct Axes {
    ChartAxis* const* from;
    ChartAxis** to;
    int count;
  } const axes[] = {{&s.xAxes, &c.xAxes, s.xAxisCount}, {&s.yAxes, &c.yAxes, s.yAxisCount}, {&s.zAxes, &c.zAxes, s.zAxisCount}};
  for (const Axes& a : axes) {
    *a.to = *a.from && a.count > 0 ? static_cast<ChartAxis*>(gloc(target, sizeof(ChartAxis) * size_t(a.count))) : nullptr;
    for (int i = 0; *a.to && i < a.count; i++) mergeAxis(source, target, &(*a.from)[i], &(*a.to)[i]);
  }
  c.sheet = geCopyDataSheet(target, s.sheet, s.sheetOrientation);
  // The record owns only a group thing that is placed nowhere; the merged thing is
  // the caller's, on the page it goes to.
  c.groupThing = c.oldGroupThing = nullptr;
  // Counted only now that the record is complete.
  target->chartCount = n + 1;
  return n + 1;
}

void CopyMergeAttr(GE* source, GE* target, const ThingAttr* from, ThingAttr* to) {
  *to = ThingAttr{};
  // The hook fills *to from the source's attribute, and mergeAttr then rewrites the references in
  // place, so the two cannot change places.
  chartHooks().copyAttribute(target, from, to);
  mergeAttr(source, target, to);
}

// Carries plain values only. The title, the label arrays, the number format and the attributes are
// left alone, because they need memory or table entries of the target; applyAxis deals with them.
void bgCopyAxes(const ChartAxis* s, ChartAxis* t) {
  t->scale = s->scale;
  t->hidden = s->hidden;
  t->autoMax = s->autoMax;
  t->autoMin = s->autoMin;
  t->autoBase = s->autoBase;
  t->autoMajor = s->autoMajor;
  t->autoMinor = s->autoMinor;
  t->majorTickStyle = s->majorTickStyle;
  t->minorTickStyle = s->minorTickStyle;
  t->position = s->position;
  t->titleAlign = s->titleAlign;
  t->labelAlign = s->labelAlign;
  t->labelsChanged = s->labelsChanged;
  t->titleMovesWithAxis = s->titleMovesWithAxis;
  t->noRoom = s->noRoom;
  t->barGap = s->barGap;
  t->barOverlap = s->barOverlap;
  t->barSeriesCount = s->barSeriesCount;
  t->stackCount = s->stackCount;
  t->labelWidth = s->labelWidth;
  t->labelHeight = s->labelHeight;
  t->labelGap = s->labelGap;
  t->crossValue = s->crossValue;
  t->majorTickLength = s->majorTickLength;
  t->majorCount = s->majorCount;
  t->majorSpacing = s->majorSpacing;
  t->majorStep = s->majorStep;
  t->firstTickOffset = s->firstTickOffset;
  t->labelFilter = s->labelFilter;
  t->labelCount = s->labelCount;
  t->min = s->min;
  t->max = s->max;
  t->base = s->base;
}

namespace {

// One axis of an applied chart: the format of the source's, its labels left empty
// for the next build, the title kept when the target has one.
void applyAxis(GE* source, GE* target, const ChartAxis& s, ChartAxis& t) {
  bgCopyAxes(&s, &t);
  // Each pointer is set to null as its text is freed. mergeNumberFormat skips texts the source
  // lacks, so a pointer left here would go on naming freed memory.
  for (char** text : {&t.numberFormat.textA, &t.numberFormat.textB, &t.numberFormat.beforeNoonText,
                      &t.numberFormat.afterNoonText, &t.numberFormat.trueText, &t.numberFormat.falseText})
    gfree(target, std::exchange(*text, nullptr));
  mergeNumberFormat(source, target, &s.numberFormat, &t.numberFormat);
  if (!t.title && s.title && *s.title) t.title = dup(target, s.title);
  // The old labels were counted by the old count; the new count sizes the new arrays.
  gfree(target, std::exchange(t.labelFlags, nullptr));
  if (t.labels) {
    for (int i = 0; i < t.labelCount; i++) gfree(target, t.labels[i]);
    gfree(target, std::exchange(t.labels, nullptr));
  }
  t.labelCount = s.labelCount;
  if (s.labelCount >= 1) {
    t.labels = static_cast<char**>(gloc(target, sizeof(char*) * size_t(s.labelCount)));
    t.labelFlags = static_cast<int32_t*>(gloc(target, sizeof(int32_t) * size_t(s.labelCount)));
    for (int i = 0; i < s.labelCount; i++) {
      if (t.labels) t.labels[i] = nullptr;
      // The flags are taken whatever labelFilter says, and are 0 when the source has none, where
      // mergeAxis would put 1.
      if (t.labelFlags) t.labelFlags[i] = s.labelFlags ? s.labelFlags[i] : 0;
    }
  }
  CopyMergeAttr(source, target, &s.tickLabelAttr, &t.tickLabelAttr);
  CopyMergeAttr(source, target, &s.titleAttr, &t.titleAttr);
  CopyMergeAttr(source, target, &s.tickAttr, &t.tickAttr);
  CopyMergeAttr(source, target, &s.lineAttr, &t.lineAttr);
}

}  // namespace

// The target chart keeps its name and data sheet, which are not touched here, and any titles it
// already has. Its groups and y axes are discarded and made again from the source, so pointers to
// them do not survive this call.
void bgCopyChart(GE* source, GE* target, const Chart* sp, Chart* tp) {
  const Chart& s = *sp;
  Chart& t = *tp;
  t.kind = s.kind;
  t.oldKind = s.oldKind;
  t.horizontal = s.horizontal;
  t.oldHorizontal = s.oldHorizontal;
  t.nullFormat = s.nullFormat;
  t.titleAlign = s.titleAlign;
  t.subtitleAlign = s.subtitleAlign;
  t.footerAlign = s.footerAlign;
  t.titleRoom = s.titleRoom;
  t.subtitleRoom = s.subtitleRoom;
  t.footerRoom = s.footerRoom;
  t.frameTop = s.frameTop;
  t.frameBottom = s.frameBottom;
  t.frameLeft = s.frameLeft;
  t.frameRight = s.frameRight;
  t.frameBack = s.frameBack;
  t.frameFront = s.frameFront;
  t.majorHorzGridShown = s.majorHorzGridShown;
  t.minorHorzGridShown = s.minorHorzGridShown;
  t.majorVertGridShown = s.majorVertGridShown;
  t.minorVertGridShown = s.minorVertGridShown;
  t.majorDepthGridShown = s.majorDepthGridShown;
  t.minorDepthGridShown = s.minorDepthGridShown;
  t.needsRebuild = s.needsRebuild;
  // Paired by index with gridTo below, so both lists must keep the same order.
  const ThingAttr* const gridFrom[] = {&s.majorHorzGridAttr, &s.minorHorzGridAttr, &s.majorVertGridAttr,
                                       &s.minorVertGridAttr, &s.majorDepthGridAttr, &s.minorDepthGridAttr};
  ThingAttr* const gridTo[] = {&t.majorHorzGridAttr, &t.minorHorzGridAttr, &t.majorVertGridAttr,
                               &t.minorVertGridAttr, &t.majorDepthGridAttr, &t.minorDepthGridAttr};
  for (int i = 0; i < 6; i++) CopyMergeAttr(source, target, gridFrom[i], gridTo[i]);

  // The x and z axes the target has stay, as many as both have; the y axes become the
  // source's, rebuilt from nothing.
  for (int i = t.xAxisCount - 1; i >= std::min(t.xAxisCount, s.xAxisCount); i--) geFreeChartAxis(target, &t, &t.xAxes[i]);
  for (int i = t.zAxisCount - 1; i >= std::min(t.zAxisCount, s.zAxisCount); i--) geFreeChartAxis(target, &t, &t.zAxes[i]);
  t.xAxisCount = std::min(t.xAxisCount, s.xAxisCount);
  t.zAxisCount = std::min(t.zAxisCount, s.zAxisCount);
  for (int i = 0; t.yAxes && i < t.yAxisCount; i++) geFreeChartAxis(target, &t, &t.yAxes[i]);
  // The array itself is replaced only when its size changes; otherwise the emptied entries are
  // used again.
  if (t.yAxisCount != s.yAxisCount) {
    gfree(target, std::exchange(t.yAxes, nullptr));
    if (s.yAxisCount > 0) t.yAxes = static_cast<ChartAxis*>(gloc(target, sizeof(ChartAxis) * size_t(s.yAxisCount)));
  }
  t.yAxisCount = t.yAxes ? s.yAxisCount : 0;
  // applyAxis frees old texts and keeps an existing title, so it must find null pointers here, not
  // freed or unset ones. As a result the y titles come from the source.
  for (int i = 0; i < t.yAxisCount; i++) std::memset(static_cast<void*>(&t.yAxes[i]), 0, sizeof(ChartAxis));
  for (int i = 0; t.xAxes && s.xAxes && i < t.xAxisCount; i++) applyAxis(source, target, s.xAxes[i], t.xAxes[i]);
  for (int i = 0; t.yAxes && s.yAxes && i < t.yAxisCount; i++) applyAxis(source, target, s.yAxes[i], t.yAxes[i]);
  for (int i = 0; t.zAxes && s.zAxes && i < t.zAxisCount; i++) applyAxis(source, target, s.zAxes[i], t.zAxes[i]);

  t.chartInfo = s.chartInfo;
  t.barGap = s.barGap;
  t.barOverlap = s.barOverlap;
  t.pieStartAngle = s.pieStartAngle;
  t.chartInfo2 = s.chartInfo2;
  // kChart3D lists members of Chart, so each word it names is copied from the same place in the
  // other record.
  for (int32_t Chart::*word : kChart3D) t.*word = s.*word;

  CopyMergeAttr(source, target, &s.titleAttr, &t.titleAttr);
  CopyMergeAttr(source, target, &s.subtitleAttr, &t.subtitleAttr);
  CopyMergeAttr(source, target, &s.footerAttr, &t.footerAttr);
  // A text the target already has wins over the source's, while attributes, alignment and offsets
  // are taken over either way.
  if (!t.title && s.title) t.title = dup(target, s.title);
  if (!t.subtitle && s.subtitle) t.subtitle = dup(target, s.subtitle);
  if (!t.footer && s.footer) t.footer = dup(target, s.footer);
  std::copy(s.titleOffset, s.titleOffset + 2, t.titleOffset);
  std::copy(s.subtitleOffset, s.subtitleOffset + 2, t.subtitleOffset);
  std::copy(s.footerOffset, s.footerOffset + 2, t.footerOffset);

  t.linkKind = s.linkKind;
  if (s.linkKind == 1) t.linkIndex = mergeLink(source, target, s.linkIndex - 1) + 1;
  if (s.linkKind == 2) t.linkIndex = mergeEmbed(source, target, s.linkIndex);

  CopyMergeAttr(source, target, &s.legend.boxAttr, &t.legend.boxAttr);
  CopyMergeAttr(source, target, &s.legend.labelAttr, &t.legend.labelAttr);
  CopyMergeAttr(source, target, &s.legend.titleAttr, &t.legend.titleAttr);
  if (!t.legend.title && s.legend.title) t.legend.title = dup(target, s.legend.title);
  CopyMergeAttr(source, target, &s.defaultAttr, &t.defaultAttr);

  // The contents of each group go before the array that holds them. The count is then 0 until a
  // new array is filled, so a failed allocation leaves a chart without groups.
  for (int i = t.groupCount - 1; t.groups && i >= 0; i--) geFreeChartGroup(target, &t, &t.groups[i]);
  gfree(target, std::exchange(t.groups, nullptr));
  t.groupCount = 0;
  if (s.groups && s.groupCount > 0)
    t.groups = static_cast<ChartGroup*>(gloc(target, sizeof(ChartGroup) * size_t(s.groupCount)));
  for (int i = 0; t.groups && i < s.groupCount; i++) {
    const ChartGroup& from = s.groups[i];
    ChartGroup& g = t.groups[i];
    g = from;
    g.numberFormat = NumberFormat{};
    mergeNumberFormat(source, target, &from.numberFormat, &g.numberFormat);
    g.data = nullptr;
    if (from.data && from.dataCount > 0) {
      g.data = static_cast<ChartDatum*>(gloc(target, sizeof(ChartDatum) * size_t(from.dataCount)));
      for (int d = 0; g.data && d < from.dataCount; d++) {
        g.data[d] = from.data[d];
        // Unlike mergeChart, the data's labels are not carried over; the source's pointer is
        // dropped from the copied entry.
        g.data[d].label = nullptr;
      }
    }
    if (!g.data) g.dataCount = 0;
    g.legendLabel = from.legendLabel ? dup(target, from.legendLabel) : nullptr;
    // Needs the pictureName that the assignment of the whole group brought in, so it must not be
    // cleared earlier.
    mergePicture(source, target, g, true);
    CopyMergeAttr(source, target, &from.dataAttr, &g.dataAttr);
    CopyMergeAttr(source, target, &from.dataLabelAttr, &g.dataLabelAttr);
  }
  if (t.groups) t.groupCount = s.groupCount;

  gfree(target, std::exchange(t.oldGroups, nullptr));
  t.oldGroupCount = 0;
  if (s.oldGroups && s.oldGroupCount > 0) {
    t.oldGroups = static_cast<ChartOldGroup*>(gloc(target, sizeof(ChartOldGroup) * size_t(s.oldGroupCount)));
    if (t.oldGroups) {
      std::memcpy(static_cast<void*>(t.oldGroups), s.oldGroups, sizeof(ChartOldGroup) * size_t(s.oldGroupCount));
      t.oldGroupCount = s.oldGroupCount;
    }
  }
}

// Returns 0 when the chart was applied and 1 when the source has none or memory for the target's
// first chart could not be had. The source's first chart is laid over the target's last: with
// three charts there, index 2 changes.
int grLoadChart(GE* source, GE* target) {
  if (source->chartCount < 1 || !source->charts) return 1;
  // Called before the target's charts are touched, but after the check above, so a source without
  // charts does not get this far.
  setUndo(target, 0, 1);
  if (!target->charts || target->chartCount < 1) {
    gfree(target, target->charts);
    target->charts = static_cast<Chart*>(gloc(target, sizeof(Chart)));
    if (!target->charts) return 1;
    // bgCopyChart frees what the target chart holds before replacing it; zeroed, the new record
    // offers null pointers and counts of 0, so there is nothing to free.
    std::memset(static_cast<void*>(target->charts), 0, sizeof(Chart));
    target->chartCount = 1;
  }
  bgCopyChart(source, target, &source->charts[0], &target->charts[target->chartCount - 1]);
  return 0;
}

// link is compared with the number as the charts store it, which for this kind is the link's index
// plus one. Charts with an embed are passed over even if their number is the same.
int checkChartforLinks(GE* ge, int link) {
  for (int i = 0; i < ge->chartCount; i++)
    if (ge->charts[i].linkKind == 1 && ge->charts[i].linkIndex == link) return 1;
  return 0;
}
