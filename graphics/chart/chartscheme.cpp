// A page's colour scheme applied to a chart: to the attribute records of its parts,
// its series in the scheme's distinct colours, and to the things of its built drawing
// by what each thing is.
#include <algorithm>

#include "chart.h"
#include "cmaps.h"
#include "gedoc.h"
#include "series.h"

namespace {

// Recolouring runs in two stages: the chart's attribute records first, then the tree of things in
// its built drawing. The order matters, because drawn series parts and legend samples take their
// colours from the series records and not straight from the scheme. Parts are found by computed
// slot number or by the flag bits on each thing, and groups are walked recursively. Some steps
// overwrite colours outright, while others respect the link bits of each attribute record. A
// separate pass colours high-low marks from the series records, finding them through the chart's
// old state.
constexpr int kTextFg = 1, kLineFg = 2, kFillFg = 3, kTextBg = 6, kLineBg = 7, kFillBg = 8, kShadow = 10;

int role(GE* ge, const ColorScheme* scheme, int slot) {
  int colour = 0, custom = 0;
  grGetColorFromScheme(ge, scheme, slot, &colour, &custom);
  return colour;
}

struct Colours {
  int fillFg, fillBg, lineFg, lineBg, shadow;
};

// Overwrites all five colours whatever the link bits say; setLinked is the variant that respects
// them.
void setColours(ThingAttr& a, const Colours& c) {
  a.w[TA_FILL_FG] = c.fillFg, a.w[TA_FILL_BG] = c.fillBg;
  a.w[TA_LINE_FG] = c.lineFg, a.w[TA_LINE_BG] = c.lineBg;
  a.w[TA_SHADOW_COLOR] = c.shadow;
}
Colours coloursOf(const ThingAttr& a) {
  return {a.w[TA_FILL_FG], a.w[TA_FILL_BG], a.w[TA_LINE_FG], a.w[TA_LINE_BG], a.w[TA_SHADOW_COLOR]};
}

// Only the colours an attribute record links to the scheme follow it.
void setLinked(ThingAttr& a, int word, uint8_t link, int colour) {
  if (a.spare & link) a.w[word] = colour;
}

// Visits direct members only and skips empty slots; a callback that wants the whole tree must
// recurse itself.
template <class F>
void eachMember(thing* t, F f) {
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) f(g->members[i]);
}

// The members of a group and the text items of a text box.
template <class F>
void eachChild(thing* t, F f) {
  // The thing must not be null, since its kind is read next; callers test that first.
  eachMember(t, f);
  if (t->kind == TEXTBOX)
    if (auto* box = static_cast<TextboxData*>(t->data))
      for (int i = 0; box->children && i < box->childCount; i++)
        if (box->children[i]) f(box->children[i]);
}

// Every level below gets the colours of the topmost thing, whose own record is left as it is.
void copyColoursDown(thing* t, const Colours& c) {
  eachMember(t, [&](thing* m) {
    setColours(m->attr, c);
    copyColoursDown(m, c);
  });
}

// Gives null for a slot outside the group, so a slot computed from the chart's counts can be tried
// on a drawing with fewer members.
thing* memberAt(thing* group, int slot) {
  const GroupData* g = geMembers(group);
  return g && slot >= 0 && slot < g->count ? g->members[slot] : nullptr;
}

}  // namespace

// Only the fill foreground carries the series colour; the other four come from the scheme, for the
// thing and its whole subtree.
void tGroupUpdate(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t, int colour) {
  if (!t) return;
  setColours(t->attr, {colour, role(ge, scheme, kFillBg), role(ge, scheme, kLineFg), role(ge, scheme, kLineBg),
                       role(ge, scheme, kShadow)});
  eachMember(t, [&](thing* m) { tGroupUpdate(ge, chart, scheme, m, colour); });
}

// Reads the colour back from the series record, which must therefore be up to date. Slots are
// computed from the chart's current counts, so the group must have been laid out with the same
// ones.
void groupUpdate(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int series) {
  const int colour = chart->groups[series].dataAttr.w[TA_FILL_FG];
  tGroupUpdate(ge, chart, scheme, memberAt(group, ch_new_pos(ge, chart, 12, series)), colour);
  if (chart->threeD) tGroupUpdate(ge, chart, scheme, memberAt(group, ch_new_pos(ge, chart, 11, series)), colour);
}

void dataGroupApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int update) {
  int32_t *accents, *others;
  int accentCount, otherCount;
  // Both arrays belong to this function once filled and are released after the loop.
  unique_chart_colors_from_scheme(ge, scheme, &accents, &accentCount, &others, &otherCount);
  const int n = accentCount + otherCount;
  const int fillFg = role(ge, scheme, kFillFg), fillBg = role(ge, scheme, kFillBg), lineFg = role(ge, scheme, kLineFg);
  const int lineBg = role(ge, scheme, kLineBg), shadow = role(ge, scheme, kShadow);
  for (int i = 0; i < chart->groupCount; i++) {
    ChartGroup& s = chart->groups[i];
    int c = fillFg;  // a scheme without distinct colours leaves every series the fill colour
    if (n > 0) {
      // Series run through the accents, then the others, then start again: with 4 accents and 3
      // others, series 5 takes others[1] and series 7 takes accents[0].
      const int k = i % n;
      c = role(ge, scheme, k < accentCount ? accents[k] : others[k - accentCount]);
    }
    // The series type decides which words carry the distinct colour: fill and line foreground in
    // the first group, fill background and line foreground in the second, the fill foreground
    // alone in the rest.
    switch (s.seriesType) {
      case 0: case 1: case 13: case 14: case 17: setColours(s.dataAttr, {c, fillBg, c, lineBg, shadow}); break;
      case 6: case 9: case 16: setColours(s.dataAttr, {fillFg, c, c, lineBg, shadow}); break;
      default: setColours(s.dataAttr, {c, fillBg, lineFg, lineBg, shadow});
    }
    // Must follow the switch, as groupUpdate picks up the fill foreground just stored. With no
    // group or a zero update only the records change.
    if (group && update) groupUpdate(ge, chart, scheme, group, i);
    setColours(s.dataLabelAttr, {role(ge, scheme, kTextFg), role(ge, scheme, kTextBg), lineFg, lineBg, shadow});
  }
  gfree(ge, accents);
  gfree(ge, others);
}

void chartAttrColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* group, int update) {
  for (ThingAttr* a : {&chart->defaultAttr, &chart->majorHorzGridAttr, &chart->minorHorzGridAttr,
                       &chart->majorVertGridAttr, &chart->minorVertGridAttr, &chart->majorDepthGridAttr,
                       &chart->minorDepthGridAttr})
    genApplyColorScheme(ge, chart, scheme, a);
  dataGroupApplyColorScheme(ge, chart, scheme, group, update);
  legendApplyColorScheme(ge, chart, scheme);
  kvisApplyColorScheme(ge, chart, scheme);
  for (ThingAttr* a : {&chart->titleAttr, &chart->subtitleAttr, &chart->footerAttr})
    textApplyColorScheme(ge, chart, scheme, a);
}

// Each thing is judged by its own link bits, so an unlinked parent keeps its colours while its
// linked children still change. Text things take the text roles for their fill words; line and
// shadow roles are the same for all.
void tChartApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  if (!t) return;
  const bool text = t->kind == TEXT || t->kind == TEXTBOX || t->kind == STXTBOX;
  ThingAttr& a = t->attr;
  setLinked(a, TA_FILL_FG, kSchemeLinkFillFg, role(ge, scheme, text ? kTextFg : kFillFg));
  setLinked(a, TA_FILL_BG, kSchemeLinkFillBg, role(ge, scheme, text ? kTextBg : kFillBg));
  setLinked(a, TA_LINE_FG, kSchemeLinkLineFg, role(ge, scheme, kLineFg));
  setLinked(a, TA_LINE_BG, kSchemeLinkLineBg, role(ge, scheme, kLineBg));
  setLinked(a, TA_SHADOW_COLOR, kSchemeLinkShadow, role(ge, scheme, kShadow));
  eachChild(t, [&](thing* m) { tChartApplyColorScheme(ge, chart, scheme, m); });
}

void titleApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  tChartApplyColorScheme(ge, chart, scheme, t);
}
void subTitleApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  tChartApplyColorScheme(ge, chart, scheme, t);
}
void footerApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  tChartApplyColorScheme(ge, chart, scheme, t);
}

// The axis group's own record stays untouched; only its members and what lies below them are
// recoloured.
void tAxisApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  if (t) eachMember(t, [&](thing* m) { tChartApplyColorScheme(ge, chart, scheme, m); });
}
void tAxisLabelApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  tAxisApplyColorScheme(ge, chart, scheme, t);
}

// The scheme is not consulted: the group's own colours are spread downwards, so groupUpdate must
// have set them beforehand.
void tDataGroupApplyColorScheme(GE*, Chart*, const ColorScheme*, thing* t) {
  if (t) copyColoursDown(t, coloursOf(t->attr));
}

void tLegSampleApplyColorScheme(GE*, Chart* chart, const ColorScheme*, thing* t, int series) {
  if (t && series >= 0 && series < chart->groupCount) setColours(t->attr, coloursOf(chart->groups[series].dataAttr));
}

void tLegendApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, thing* t) {
  const GroupData* g = geMembers(t);
  // The first three members are treated as ordinary things; from the fourth on, each is the sample
  // of a series, so member 5 shows series 2. Empty slots are passed on, since both callees ignore
  // null.
  for (int k = 0; g && k < g->count; k++) {
    if (k < 3) tChartApplyColorScheme(ge, chart, scheme, g->members[k]);
    else tLegSampleApplyColorScheme(ge, chart, scheme, g->members[k], k - 3);
  }
  if (!t) return;
  // Only the legend's own fill follows the scheme here; its line and shadow colours keep their
  // values.
  setLinked(t->attr, TA_FILL_FG, kSchemeLinkFillFg, role(ge, scheme, kFillFg));
  setLinked(t->attr, TA_FILL_BG, kSchemeLinkFillBg, role(ge, scheme, kFillBg));
}

void chartApplyColorScheme(GE* ge, thing* placeholder, const ColorScheme* scheme) {
  const TemplateData* td = gePlaceholder(placeholder);
  // chartRef counts from 1, so 0 refers to no chart and the record sits at chartRef - 1.
  if (!td || !td->part || placeholder->chartRef < 1 || placeholder->chartRef > ge->chartCount) return;
  thing* content = td->part;
  Chart* chart = &ge->charts[placeholder->chartRef - 1];
  // Has to come before the walk below, which copies colours out of the series records and the data
  // groups this call updates.
  chartAttrColorScheme(ge, chart, scheme, content, 1);
  const GroupData* g = geMembers(content);
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    if (!m) continue;
    // The first matching flag decides, so the order of tests matters for a thing with several
    // flags; one with none is recoloured as an ordinary thing.
    if (m->flags[2] & F2_ISA_AXIS) tAxisApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[3] & F3_ISA_AXLAB) tAxisLabelApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[3] & F3_ISA_DATGRP) tDataGroupApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[2] & F2_ISA_LEGEND) tLegendApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[2] & F2_ISA_TITLE) titleApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[2] & F2_ISA_SUBTITLE) subTitleApplyColorScheme(ge, chart, scheme, m);
    else if (m->flags[2] & F2_ISA_FOOTER) footerApplyColorScheme(ge, chart, scheme, m);
    else tChartApplyColorScheme(ge, chart, scheme, m);
  }
}

namespace {

thing* memberAt(const thing* group, int i) {
  const GroupData* g = geMembers(group);
  return g && i >= 0 && i < g->count ? g->members[i] : nullptr;
}

}  // namespace

// Gives each member of a high-low mark the series' attributes, then fills the open-close box by
// the direction of the point. Types and slots come from the old state because that describes the
// drawing being walked.
void set_hilo_colors(GE* ge, Chart* c, thing* drawing) {
  const GroupData* slots = geMembers(drawing);
  for (int i = 0; slots && c->groups && i < c->groupCount; i++) {
    const ChartGroup& s = c->groups[i];
    // The old record read at the series' own number exists only for series drawn then.
    if (s.oldIndex < 0 || s.oldIndex >= c->oldGroupCount || i >= c->oldGroupCount || !c->oldGroups) continue;
    const int h = is_hilo(ge, c, c->oldGroups[s.oldIndex].seriesType);
    if (!h) continue;
    const int at = ch_old_pos(ge, c, 12, i);
    // A slot outside the drawing ends the pass for the remaining series too, whereas a series
    // without the expected parts is merely skipped.
    if (at < 0 || at >= slots->count) return;
    const thing* part = slots->members[at];
    if (!geMembers(part) || geMembers(part)->count < 2) continue;
    // Where the marks sit depends on the is_hilo class: in the part's first member for class 1, in
    // its second for classes 2 and 3.
    const thing* points = memberAt(part, h == 1 ? 0 : 1);
    if (!geMembers(points)) continue;
    // Together with the loop test this takes the smallest of three counts: 10 old points, 8 drawn
    // marks and 12 current points give 8 rounds.
    const int n = std::min(c->oldGroups[i].dataCount, geMembers(points)->count);
    for (int d = 0; d < n && d < s.dataCount; d++) {
      const ChartDatum& p = s.data[d];
      thing* mark = memberAt(points, d);
      if ((p.yCount != 3 && p.yCount != 5) || !geMembers(mark)) continue;
      for (int k = 0; k < geMembers(mark)->count; k++)
        if (thing* m = memberAt(mark, k)) {
          set_data_attr(ge, &m->attr, &s.dataAttr);
          // Set after the attributes are copied, so the thickness is 1 whatever the series has.
          m->attr.w[TA_THICKNESS] = 1;
        }
      // The open-close box: filled solid in the series' fill colours, swapped for a
      // falling point.
      thing* box = h == 2 && geMembers(mark)->count >= 4 ? memberAt(mark, 3)
                   : h == 3 && geMembers(mark)->count >= 2 ? memberAt(mark, 1)
                                                           : nullptr;
      if (!box) continue;
      // The last two values are open and close, both offsets from the first, so they compare
      // directly: 50, 3, -2 opens at 53, closes at 48 and is falling. Equal values count as not
      // falling.
      const bool falling = p.yCount == 3 ? p.y[2] < p.y[1] : p.y[4] < p.y[3];
      box->attr.w[TA_FILL_TYPE] = 5, box->attr.w[TA_FILL_PAT] = 1000;
      box->attr.w[TA_FILL_FG] = falling ? s.dataAttr.w[TA_FILL_BG] : s.dataAttr.w[TA_FILL_FG];
      box->attr.w[TA_FILL_BG] = falling ? s.dataAttr.w[TA_FILL_FG] : s.dataAttr.w[TA_FILL_BG];
    }
  }
}
