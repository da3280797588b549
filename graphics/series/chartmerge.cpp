// Charts carried from one graphics document into another: a deep copy in the
// target's memory with every reference into the source's tables (colours, fonts,
// fills, links, embeds, library parts) rewritten to the target's.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "chartmerge.h"

#include "chart.h"
#include "gedoc.h"
#include "gemerge.h"
#include "kvtaskmem.h"

namespace {

// The copy is allocated under the target's pid, so it belongs to the target document and not to
// the source. It is flat: pointers inside the block still lead into source memory until the caller
// replaces them.
template <class T>
T* dup(GE* ge, T* block) {
  return static_cast<T*>(TaskCopy(ge->pid, block));
}

// A custom bar's picture names a library part: the target's of that name, else the
// source's copied in (and maybe renamed), else a plain bar without picture.
void mergePicture(GE* source, GE* target, ChartGroup& g) {
  // The group was struct-copied, so this pointer is still the source's. It is cleared at once so
  // that a path which finds no part leaves null behind.
  const char* name = g.pictureName;
  g.pictureName = nullptr;
  if (!name) return;
  const int length = int(std::strlen(name));
  std::vector<uint16_t> wide(name, name + length);
  int at = -1;
  if (udo_name_in_use(target, wide.data(), length, &at)) {
    g.pictureName = dup(target, const_cast<char*>(name));
    return;
  }
  // The part is merged only when the target has none of that name, and at is then its index in the
  // source. A negative result falls through to the plain bar.
  if (udo_name_in_use(source, wide.data(), length, &at)) {
    const int added = mergeUDPart(source, target, at);
    if (added >= 0) {
      const UserObject& u = target->udos[added];
      // The name is read back from the target's part, since merging may have renamed it. Part
      // names are counted 16-bit units, so one extra byte is reserved for the terminator.
      g.pictureName = static_cast<char*>(gloc(target, size_t(u.nameLength) + 1));
      for (int i = 0; g.pictureName && i < u.nameLength; i++) g.pictureName[i] = char(u.name[i]);
      if (g.pictureName) g.pictureName[u.nameLength] = 0;
      return;
    }
  }
  g.seriesType = 2;  // bar
}

}  // namespace

void mergeNumberFormat(GE*, GE* target, const NumberFormat* source, NumberFormat* format) {
  // The two arrays run in parallel and must keep the same order. A text the source lacks leaves
  // the target field as it was, so format should already be a struct copy of the source's.
  char* const from[] = {source->textA,   source->textB,    source->beforeNoonText,
                        source->afterNoonText, source->trueText, source->falseText};
  char** to[] = {&format->textA,   &format->textB,    &format->beforeNoonText,
                 &format->afterNoonText, &format->trueText, &format->falseText};
  for (int i = 0; i < 6; i++)
    if (from[i]) *to[i] = dup(target, from[i]);
}

// The struct copy carries the plain values; after it, each pointer taken from the source has to be
// replaced or cleared.
void mergeAxis(GE* source, GE* target, const ChartAxis* from, ChartAxis* axis) {
  *axis = *from;
  axis->title = dup(target, from->title);
  for (ThingAttr* a : {&axis->lineAttr, &axis->tickAttr, &axis->titleAttr, &axis->tickLabelAttr}) mergeAttr(source, target, a);
  mergeNumberFormat(source, target, &from->numberFormat, &axis->numberFormat);
  axis->labels = nullptr;
  if (from->labels && from->labelCount > 0) {
    axis->labels = static_cast<char**>(gloc(target, sizeof(char*) * size_t(from->labelCount)));
    for (int i = 0; axis->labels && i < from->labelCount; i++) axis->labels[i] = dup(target, from->labels[i]);
  }
  // Flags are built even when the source has no filter, in which case each one is 1: three labels
  // without a filter give 1, 1, 1.
  axis->labelFlags = nullptr;
  if (from->labelCount > 0) {
    axis->labelFlags = static_cast<int32_t*>(gloc(target, sizeof(int32_t) * size_t(from->labelCount)));
    for (int i = 0; axis->labelFlags && i < from->labelCount; i++)
      axis->labelFlags[i] = from->labelFilter && from->labelFlags ? from->labelFlags[i] : 1;
  }
  axis->stackKeys = nullptr;
}

int mergeChart(GE* source, GE* target, thing* t) {
  if (!t || t->chartRef < 1 || t->chartRef > source->chartCount) return 0;
  // This reference must survive the regloc of the target's charts below, so source and target have
  // to be different documents.
  const Chart& s = source->charts[t->chartRef - 1];
  const int n = target->chartCount;
  auto* grown = static_cast<Chart*>(regloc(target, target->charts, sizeof(Chart) * size_t(n + 1)));
  if (!grown) return 0;
  target->charts = grown;
  Chart& c = grown[n];
  c = s;
  // The name with a "+" more while one of the target's charts carries it.
  char name[kChartNameSize];
  std::strcpy(name, s.name);
  // With "Sales" and "Sales+" taken, the result is "Sales++". The loop also stops when the buffer
  // is full, so a very long name can stay a duplicate.
  for (size_t length = std::strlen(name); geChartNamed(target, name, n) && length + 1 < sizeof name; length++) {
    name[length] = '+';
    name[length + 1] = 0;
  }
  std::strcpy(c.name, name);
  // Charts store links 1-based while mergeLink counts from 0: link 3 is passed as 2, and a result
  // of 5 is stored as 6. Embed indexes pass unshifted.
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
    // Copying the data block brings over the label pointers as they were, so each label needs its
    // own copy.
    g.data = dup(target, from.data);
    for (int d = 0; g.data && d < g.dataCount; d++) g.data[d].label = dup(target, from.data[d].label);
    mergePicture(source, target, g);
    mergeAttr(source, target, &g.dataAttr);
    mergeAttr(source, target, &g.dataLabelAttr);
    mergeNumberFormat(source, target, &from.numberFormat, &g.numberFormat);
  }
  // A zero count keeps later loops over the groups off a null array.
  if (!c.groups) c.groupCount = 0;
  c.oldGroups = dup(target, s.oldGroups);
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
  // The count rises only once the record is filled in. With 4 charts before, the new one sits at
  // index 4 and 5 is returned.
  target->chartCount = n + 1;
  return n + 1;
}

// The kind must be tested too, because linkIndex also holds embed indexes.
int checkChartforLinks(GE* ge, int link) {
  for (int i = 0; i < ge->chartCount; i++)
    if (ge->charts[i].linkKind == 1 && ge->charts[i].linkIndex == link) return 1;
  return 0;
}
