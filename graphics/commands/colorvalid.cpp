// The two colour-index walks over a whole document. One visitor per walk (clamp or
// renumber) goes through the same places in the same order.
#include "colorvalid.h"

#include <algorithm>
#include <functional>

#include "chart.h"
#include "cmaps.h"
#include "gedoc.h"
#include "gedraw.h"

namespace {

using Fix = std::function<void(int32_t&)>;

// The six colour words of a thing's attribute block, or five (no bullet colour) of
// the document's own attribute records.
void fixAttr(ThingAttr& a, const Fix& fix, bool bullet) {
  for (int w : {int(TA_FILL_FG), int(TA_FILL_BG), int(TA_LINE_FG), int(TA_LINE_BG), int(TA_SHADOW_COLOR)}) fix(a.w[w]);
  if (bullet) fix(a.w[kBulletColourWord]);
}

// Goes depth first: a placeholder's part, a text box's children and a group's members are fixed
// before the thing's own colour block. The null test at the top lets the loops hand on empty
// entries unchecked.
void fixThing(GE* ge, thing* t, const Fix& fix) {
  if (!t) return;
  if (t->kind == TEMPLATE) {
    if (TemplateData* p = gePlaceholder(t)) fixThing(ge, p->part, fix);
  } else if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    auto* b = static_cast<TextboxData*>(t->data);
    for (int i = 0; i < b->childCount; i++) fixThing(ge, b->children[i], fix);
  } else if (t->kind == GROUP) {
    if (GroupData* g = geMembers(t))
      for (int i = 0; i < g->count; i++) fixThing(ge, g->members[i], fix);
  }
  fixAttr(t->attr, fix, true);
}

// Entry 24 of colors is the length of the custom list, not an index. It bounds the last loop and
// must stay out of fix, since a changed value would alter how much of the list is visited.
void fixScheme(ColorScheme* s, const Fix& fix) {
  if (!s) return;
  for (int i = 0; i < 8; i++) fix(s->colors[i]);
  fix(s->colors[23]);
  fix(s->extraFg);
  fix(s->extraBg);
  for (int i = 0; s->custom && i < s->colors[24]; i++) fix(s->custom[i]);
}

// Hides each top-level thing after its indices are fixed, but paints nothing itself. walk ends
// with the repaint; validatePageColors and geCompressColorPage leave it to their caller.
void fixPage(GE* ge, Page* page, const Fix& fix) {
  if (!page) return;
  GroupData* g = geMembers(&page->group);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!t) continue;
    fixThing(ge, t, fix);
    // Erased now, drawn afresh at the next repaint.
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
  }
}

void fixHdrFtrPage(HdrFtrPage& p, const Fix& fix) {
  for (auto [count, entries] : {std::pair{p.headerCount, p.headers}, std::pair{p.footerCount, p.footers}})
    for (int i = 0; entries && i < count; i++)
      for (HdrFtrSlot& s : entries[i].slots) fix(s.attr[2]);
}

void fixHdrFtr(HdrFtr* h, const Fix& fix) {
  for (HdrFtrPage& p : h->pages) fixHdrFtrPage(p, fix);
}

// A renumbering must meet each index once: with the table {2, 0, 1} an index 0 becomes 2, and a
// second visit would turn it into 1. Clamping can be repeated without harm.
void walk(GE* ge, const Fix& fix, bool drawing, const std::function<void(Chart*)>& chartWalk) {
  fixAttr(ge->curAttr, fix, false);
  fixAttr(ge->dropperAttr, fix, false);
  if (drawing) fixAttr(ge->devAttr, fix, false);
  for (int i = 0; i < ge->chartCount; i++) chartWalk(&ge->charts[i]);
  for (int i = 0; i < ge->udoCount; i++) fixThing(ge, ge->udos[i].obj, fix);
  for (int i = 0; i < ge->pageCount; i++) {
    Page& p = ge->pages[i];
    // A page's scheme is fixed only when flag 0x08 is set, while the schemes of the Template's
    // pages are fixed unconditionally.
    if (p.pageFlags & 0x08) fixScheme(&p.scheme, fix);
    fixPage(ge, &p, fix);
  }
  if (Template* tm = ge->tmpl) {
    fixScheme(&tm->masters[0].scheme, fix);
    fixPage(ge, &tm->masters[0], fix);
    if (tm->extraPage) {
      fixScheme(&tm->extraPage->scheme, fix);
      fixPage(ge, tm->extraPage, fix);
    }
  }
  fixHdrFtr(&ge->hdrFtr, fix);
  doPicture(ge, 0);
}

// A chart's colour words: its own records, its groups' and its axes'.
void chartAttrs(Chart* c, const Fix& fix) {
  for (ThingAttr* a : {&c->titleAttr, &c->subtitleAttr, &c->footerAttr, &c->defaultAttr}) fixAttr(*a, fix, false);
  for (int i = 0; c->groups && i < c->groupCount; i++) {
    fixAttr(c->groups[i].dataAttr, fix, false);
    fixAttr(c->groups[i].dataLabelAttr, fix, false);
  }
}

// The map's size is read once, here, so cmaps[0] must already be the new map. With 16 entries, 20
// becomes 15, while 15 and negative values stay. With no map or an empty one, nothing changes.
Fix clampTo(GE* ge) {
  const int n = ge->cmapCount > 0 ? ge->cmaps[0].count : 0;
  return [n](int32_t& v) {
    if (n > 0 && v >= n) v = n - 1;
  };
}

// The returned Fix keeps the table's pointer, not a copy, so the table must outlive it. With table
// {2, 0, 1, 5} and a new map of 3 entries, index 3 maps to 5 and is clamped to 2; index 7 is
// beyond the table and also ends as 2. Negative indices are left alone.
Fix renumber(GE* ge, const int32_t* table, int count) {
  const int n = ge->cmapCount > 0 ? ge->cmaps[0].count : 0;
  return [table, count, n](int32_t& v) {
    if (v < 0) return;
    // An index the table does not cover keeps its place, clamped into the new map.
    int32_t to = v < count ? table[v] : v;
    if (n > 0) to = std::clamp(to, 0, n - 1);
    v = to;
  };
}

}  // namespace

void geValidateColors(GE* ge) {
  const Fix fix = clampTo(ge);
  walk(ge, fix, false, [&](Chart* c) { chartAttrs(c, fix); });
}

// Unlike validation, renumbering also covers devAttr, through the true argument.
void compress_color_index(GE* ge, const int32_t* table, int count) {
  const Fix fix = renumber(ge, table, count);
  walk(ge, fix, true, [&](Chart* c) { chartAttrs(c, fix); });
}

void validateColorScheme(GE* ge, ColorScheme* s) { fixScheme(s, clampTo(ge)); }
void compressColorScheme(GE* ge, ColorScheme* s, const int32_t* table, int count) {
  fixScheme(s, renumber(ge, table, count));
}
// Changes the indices of the thing and its parts without hiding or repainting them.
void tValidateColors(GE* ge, thing* t) { fixThing(ge, t, clampTo(ge)); }
void tCompressColor_index(GE* ge, thing* t, const int32_t* table, int count) {
  fixThing(ge, t, renumber(ge, table, count));
}
void validatePageColors(GE* ge, Page* page) { fixPage(ge, page, clampTo(ge)); }
void geCompressColorPage(GE* ge, Page* page, const int32_t* table, int count) {
  fixPage(ge, page, renumber(ge, table, count));
}
void validateHdrFtrIndex(GE* ge, HdrFtr* h) { fixHdrFtr(h, clampTo(ge)); }
void geCompressHdrFtrIndex(GE* ge, HdrFtr* h, const int32_t* table, int count) {
  fixHdrFtr(h, renumber(ge, table, count));
}
