// Pages and templates of converted documents. A page holds its paint list as a
// GROUP thing of its own; with a template it also gets a notes group, and the
// placeholders of both are laid out by the page's slide layout.
#include "cvtpage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cvtprim.h"
#include "gedoc.h"

namespace {

// The two masks share no bit, so a page that copies flags from the first master does not inherit
// the bits kMasterFlags sets there.
constexpr uint32_t kPageCopiedFlags = 0x01 | 0x02 | 0x40;
constexpr uint32_t kMasterFlags = 0x04 | 0x08;
constexpr int kTaken = 0x08;         // second state byte: placeholder given a content
constexpr int kTemplateOut = 0x01;   // taken out of a paint list
constexpr int kTemplateWith = 0x04;  // copied with the content
// Also the index of the word after the scheme's own colours: colors[24] holds the number of custom
// colours, and entries 0 to 23 are the fixed ones.
constexpr int kSchemeWords = 24;

// Null for a null thing and for any kind but TEMPLATE. The lists grRemoveTemplates returns hold
// TEMPLATE things only, so their entries are dereferenced without a test.
TemplateData* slotOf(const thing* t) {
  return t && t->kind == TEMPLATE ? static_cast<TemplateData*>(t->data) : nullptr;
}

bool taken(const thing* t) { return t->flags[1] & kTaken; }

void noDecorations(ThingAttr* a) {
  a->w[TA_L_ARROW] = a->w[TA_R_ARROW] = a->w[TA_MARKER] = a->w[TA_SHADOW_TYPE] = 0;
}

thing* newGroup(GE* ge, const ThingAttr* attr) {
  thing* g = makeThing(ge, GROUP, attr);
  if (g) noDecorations(&g->attr);
  return g;
}

GroupData* members(thing* group) { return static_cast<GroupData*>(group->data); }

// The four corners of a placeholder region.
Extent regionBox(GE* ge, int region, int* stored) {
  const Template* tm = ge->tmpl;
  // Regions 4 to 11 are halves and quarters of this body area; each helper below moves one edge,
  // so a quarter takes two of them.
  const Extent body = tm->slideExt[1];
  *stored = region;
  // Both halves are shortened, which leaves a gap between them. For a body from 0 to 999 the half
  // of 500 becomes 375: left is 0 to 375, right is 624 to 999.
  const int hw = ge_layout_size(ge, (body.right - body.left + 1) / 2);
  const int hh = ge_layout_size(ge, (body.bottom - body.top + 1) / 2);
  Extent e = body;
  auto left = [&] { e.right = body.left + hw; };
  auto right = [&] { e.left = body.right - hw; };
  auto top = [&] { e.bottom = body.top + hh; };
  auto bottom = [&] { e.top = body.bottom - hh; };
  switch (region) {
    case 0:
    case 1: return tm->slideExt[0];
    case 2: return body;
    case 4: left(); break;
    case 5: right(); break;
    case 6: top(); break;
    case 7: bottom(); break;
    case 8: left(), top(); break;
    case 9: right(), top(); break;
    case 10: left(), bottom(); break;
    case 11: right(), bottom(); break;
    case 14: return tm->notesExt[0];
    case 15: return tm->notesExt[1];
    case 36: {
      const GePrintInfo& p = ge->printInfo;
      return {p.pageX + p.margins[0], p.pageY + p.margins[1], p.pageX + p.pageWidth - p.margins[2],
              p.pageY + p.pageHeight - p.margins[3]};
    }
    // Any other number is stored as 3. It has the same rectangle as region 2, but best_choice
    // compares the stored numbers, so the two do not match each other there.
    default: *stored = 3; return body;
  }
  return e;
}

// The placeholders of one slide layout. The title's content kind is fixed here, while those of the
// regions come from the page's layoutId[1] to layoutId[4].
struct Layout {
  int titleRegion;  // -1: none
  int titleContent;
  int regions[4];  // 0 ends the list
};
// Indexed by the page's layoutId[0]. Row 4, for example, gives a title, the upper left quarter
// (8), the right half (5) and the lower left quarter (10). Row 9 makes no placeholder, and row 10
// a single one that fills the page inside its margins.
constexpr Layout kLayouts[11] = {
    {1, 1, {2}},         {0, 1, {3}},         {0, 1, {4, 5}},      {0, 1, {6, 7}},
    {0, 1, {8, 5, 10}},  {0, 1, {4, 9, 11}},  {0, 1, {8, 9, 7}},   {0, 1, {6, 10, 11}},
    {0, 1, {8, 9, 10, 11}}, {-1, 0, {}},      {36, 0, {}},
};

// Moves the content, not the area: the receiver keeps the rectangle of its new layout. The
// pointers are cleared in the source so that they have one owner when the caller disposes of it.
// Both things must be placeholders.
void handOver(GE* ge, thing* from, thing* to) {
  TemplateData* f = slotOf(from);
  TemplateData* t = slotOf(to);
  t->part = f->part;
  t->rect = f->rect;
  t->clipArtIndex = f->clipArtIndex;
  // Only this bit travels. The mark kTemplateOut, which the source got on leaving its list, stays
  // behind.
  t->flags |= f->flags & kTemplateWith;
  t->build = f->build;
  f->part = nullptr;
  f->rect = nullptr;
  f->build = nullptr;
  to->flags[1] = uint8_t(to->flags[1] | kTaken);
  calcExtents(ge, to);
}

// The old placeholders that are left: those with content go back on the paint
// list, the others are disposed of.
void settleLeftovers(GE* ge, std::vector<thing*>& old) {
  for (thing* t : old) {
    if (!t) continue;
    if (slotOf(t)->part) cvtAddToPaintList(ge, t, -1);
    else disposeThing(ge, t, 1);
  }
}

// Replaces whatever the vector held. The slide and notes passes share one vector, and after the
// first pass it still holds pointers to things already disposed of.
void removeInto(GE* ge, std::vector<thing*>* old, int clearSelection) {
  thing** list = nullptr;
  int count = 0;
  grRemoveTemplates(ge, &list, &count, clearSelection);
  old->assign(list, list + count);
  gfree(ge, list);
}

}  // namespace

// The two pages must be different ones, as the target's custom colours are freed before the source
// is read. The target must be initialised, since its old pointer is passed to gfree.
void copyScheme(GE* ge, Page* to, const Page* from) {
  gfree(ge, to->scheme.custom);
  to->scheme = from->scheme;
  // The struct copy has just duplicated the source's pointer; it is dropped so that each page owns
  // its own array. If the allocation below fails, the count is set to 0 to agree with the missing
  // array.
  to->scheme.custom = nullptr;
  const int n = from->scheme.colors[kSchemeWords];
  if (n > 0 && from->scheme.custom) {
    to->scheme.custom = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(n)));
    if (to->scheme.custom) std::memcpy(to->scheme.custom, from->scheme.custom, sizeof(int32_t) * size_t(n));
    else to->scheme.colors[kSchemeWords] = 0;
  }
  std::memcpy(to->backgroundWords, from->backgroundWords, sizeof to->backgroundWords);
}

void cvtInitBuildInfo(BuildInfo* build) {
  *build = BuildInfo{};
  build->words[4] = -1;
  build->words[7] = 1;
  build->words[10] = 50;
}

// Treats the page as raw memory and releases nothing, so it is for new pages only. Notes group,
// flags and scheme come from the first master, and only if withNotes is set and a template exists.
void cvtInitPage(GE* ge, CvtState*, Page* page, const ThingAttr* attr, int withNotes) {
  std::memset(static_cast<void*>(page), 0, sizeof *page);
  thing& group = page->group;
  group.kind = GROUP;
  // The group is embedded in the page and not made by makeThing, so its member record is allocated
  // here. It stays null on failure, which grRemoveTemplates checks for.
  group.data = gloc(ge, sizeof(GroupData));
  if (group.data) std::memset(group.data, 0, sizeof(GroupData));
  group.attr = *attr;
  noDecorations(&group.attr);
  if (withNotes && ge->tmpl) {
    page->notes = newGroup(ge, &ge->defAttr);
    const Page& master = ge->tmpl->masters[0];
    page->pageFlags |= master.pageFlags & kPageCopiedFlags;
    copyScheme(ge, page, &master);
  }
  page->slideStyle[0] = 0;
  page->slideStyle[1] = 0;
  page->slideStyle[2] = 1;
  std::memcpy(page->audio, ge->cvt.defAudio, sizeof page->audio);
  page->audioLevel = 50;
  cvtInitBuildInfo(&page->build);
}

// Growing the array may move every page, so pointers to pages or their embedded groups taken
// earlier must not be used afterwards. The paint list is therefore set anew, to the new page's
// group. On failure nothing changes.
thing* cvtAppendPage(GE* ge, CvtState* st, const ThingAttr* attr) {
  auto* pages = static_cast<Page*>(regloc(ge, ge->pages, sizeof(Page) * size_t(ge->pageCount + 1)));
  if (!pages) return nullptr;
  ge->pages = pages;
  ge->curPage = ge->pageCount++;
  Page* page = &pages[ge->curPage];
  cvtInitPage(ge, st, page, attr, ge->tmpl != nullptr);
  ge->paintList = &page->group;
  return ge->paintList;
}

// Takes 125 off a size without letting it drop below 125; sizes up to 125 stay as they are. So 500
// gives 375, 200 gives 125 and 100 gives 100.
int ge_layout_size(GE*, int n) {
  if (n >= 251) return n - 125;
  if (n >= 126) return 125;
  return n;
}

// Returns null without a template, for content kind 12 and for kinds outside 0 to 14; the region
// then simply gets no placeholder. The new thing goes on the current paint list, so callers set
// ge->paintList first.
thing* tCreateTemplate(GE* ge, int region, int content) {
  if (!ge->tmpl || content == 12 || content < 0 || content > 14) return nullptr;
  thing* t = makePrim(ge, TEMPLATE);
  if (!t) return nullptr;
  t->layer = 0;
  TemplateData* d = slotOf(t);
  int stored;
  d->area = regionBox(ge, region, &stored);
  d->placeholderKind = content;
  d->value = stored;
  calcExtents(ge, t);
  primFix(ge, t, TEMPLATE);
  cvtAddToPaintList(ge, t, -1);
  return t;
}

// The things are taken out, not disposed of: they and the list array pass to the caller, who frees
// the array with gfree. Both groups keep their order.
void grRemoveTemplates(GE* ge, thing*** list, int* count, int clearSelection) {
  *list = nullptr;
  *count = 0;
  thing* group = ge->paintList;
  if (!group || group->kind != GROUP || !group->data) return;
  GroupData* g = members(group);
  // Compacts in place: kept never exceeds i, so no unread member is overwritten. Members A T B T,
  // with T a placeholder, become A B. A placeholder for which the list cannot grow stays in the
  // group.
  int kept = 0;
  for (int i = 0; i < g->count; i++) {
    thing* m = g->members[i];
    if (!m || m->kind != TEMPLATE) {
      g->members[kept++] = m;
      continue;
    }
    auto* grown = static_cast<thing**>(regloc(ge, *list, sizeof(thing*) * size_t(*count + 1)));
    if (!grown) {
      g->members[kept++] = m;
      continue;
    }
    *list = grown;
    grown[(*count)++] = m;
    slotOf(m)->flags |= kTemplateOut;
    if (clearSelection) m->flags[0] = uint8_t(m->flags[0] & ~(F0_SELECTED | F0_SAVED_MARK));
  }
  if (*count == 0) return;
  g->count = kept;
  if (kept == 0) {
    gfree(ge, g->members);
    g->members = nullptr;
  } else if (auto* shrunk = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(kept)))) {
    g->members = shrunk;
  }
  calcExtents(ge, group);
  ge->modified = 1;
}

// Finds the new placeholder for an old one's content among those of the same kind not yet taken.
// c1 is the title, c2 to c5 the regions in layout order. An equal region wins; with secondChoice a
// candidate in another region is accepted if no later one matches exactly. Content from region 5
// passes over region 4 for a following region 5, but takes region 6 when only 6 and 7 are offered.
thing* best_choice(GE* ge, thing* old, thing* c1, thing* c2, thing* c3, thing* c4, thing* c5, int secondChoice) {
  const TemplateData* p = slotOf(old);
  auto same = [p](thing* c) { return c && !taken(c) && slotOf(c) && slotOf(c)->placeholderKind == p->placeholderKind; };
  auto region = [](thing* c) { return slotOf(c)->value; };
  if (same(c1) && p->value < 2) return c1;
  if (same(c2)) {
    // A kind 1 placeholder filling the whole body takes content from region 2 only, without a
    // second choice.
    if (slotOf(c2)->placeholderKind == 1 && region(c2) == 2) {
      if (p->value == 2) return c2;
    } else if (region(c2) == p->value ||
               (secondChoice && !best_choice(ge, old, nullptr, nullptr, c3, c4, c5, 0))) {
      return c2;
    }
  }
  if (same(c3) && (region(c3) == p->value ||
                   (secondChoice && !best_choice(ge, old, nullptr, nullptr, nullptr, c4, c5, 0))))
    return c3;
  if (same(c4) && (region(c4) == p->value ||
                   (secondChoice && !best_choice(ge, old, nullptr, nullptr, nullptr, nullptr, c5, 0))))
    return c4;
  if (same(c5) && region(c5) == p->value) return c5;
  return nullptr;
}

// Rebuilds the placeholders in three steps: take the old ones out, make those of the layout, then
// move the contents across. The helpers work on ge->paintList, so it is switched to each group in
// turn and restored at the end.
void grCreateTemplateMasters(GE* ge, int pageIndex, int slide, int notes) {
  if (pageIndex < 0 || pageIndex >= ge->pageCount) return;
  thing* saved = ge->paintList;
  Page* page = &ge->pages[pageIndex];
  std::vector<thing*> old;
  if (slide) {
    ge->paintList = &page->group;
    removeInto(ge, &old, 0);
    thing* made[5] = {};
    const int layout = page->layoutId[0];
    if (layout >= 0 && layout <= 10) {
      const Layout& l = kLayouts[layout];
      if (l.titleRegion >= 0) made[0] = tCreateTemplate(ge, l.titleRegion, l.titleContent);
      for (int i = 0; i < 4 && l.regions[i]; i++) made[i + 1] = tCreateTemplate(ge, l.regions[i], page->layoutId[i + 1]);
    }
    for (thing*& o : old) {
      // Empty placeholders are not matched; settleLeftovers disposes of them. A handed-over entry
      // is set to null so that it is not disposed of twice.
      if (!slotOf(o)->part) continue;
      thing* to = best_choice(ge, o, made[0], made[1], made[2], made[3], made[4], 1);
      if (!to) continue;
      handOver(ge, o, to);
      disposeThing(ge, o, 1);
      o = nullptr;
    }
    settleLeftovers(ge, old);
    // The taken mark has meaning only during the matching and must be gone before the next
    // rebuild.
    for (thing* m : made)
      if (m) m->flags[1] = uint8_t(m->flags[1] & ~kTaken);
  }
  if (notes && page->notes) {
    ge->paintList = page->notes;
    removeInto(ge, &old, 0);
    // Notes are matched by kind alone. The first old placeholder of a kind hands over its state,
    // even without content, and further ones are left to settleLeftovers.
    thing* made[2] = {tCreateTemplate(ge, 14, 5), tCreateTemplate(ge, 15, 6)};
    for (thing* to : made) {
      if (!to) continue;
      for (thing*& o : old)
        if (o && slotOf(o)->placeholderKind == slotOf(to)->placeholderKind) {
          handOver(ge, o, to);
          disposeThing(ge, o, 1);
          o = nullptr;
          break;
        }
      to->flags[1] = uint8_t(to->flags[1] & ~kTaken);
    }
    settleLeftovers(ge, old);
  }
  ge->paintList = saved;
}

// With move set, the page group's whole member array, not just its placeholders, passes to a new
// layout group that replaces the former one. The page group is emptied so that the array has one
// owner.
void cvtInitTemplatePageInfo(GE* ge, CvtState*, int pageIndex, int move) {
  if (!ge->tmpl || pageIndex < 0 || pageIndex >= ge->pageCount) return;
  const int savedPage = ge->curPage;
  thing* savedList = ge->paintList;
  Page* page = &ge->pages[pageIndex];
  ge->curPage = pageIndex;
  ge->paintList = &page->group;
  grCreateTemplateMasters(ge, pageIndex, 1, 1);
  if (move) {
    thing* layout = newGroup(ge, &ge->defAttr);
    if (layout) {
      GroupData* from = members(&page->group);
      GroupData* to = members(layout);
      to->count = from->count;
      to->members = from->members;
      from->count = 0;
      from->members = nullptr;
      if (page->layoutGroup) disposeThing(ge, page->layoutGroup, 1);
      page->layoutGroup = layout;
    }
  }
  ge->curPage = savedPage;
  ge->paintList = savedList;
}

int cvtCreateTemplate(GE* ge, CvtState* st) {
  grInitPresentationPrint(ge, 0, 0, 0);
  const GePrintInfo& p = ge->printInfo;
  // Insets the area by 250 on each side; the right and bottom edges are inclusive, hence 251. A
  // page at 0, 10000 wide with margins of 500, gives 750 to 9249.
  const int x1 = p.pageX + p.margins[0] + 250, y1 = p.pageY + p.margins[1] + 250;
  const int x2 = p.pageX + p.pageWidth - p.margins[2] - 251, y2 = p.pageY + p.pageHeight - p.margins[3] - 251;
  auto* tm = static_cast<Template*>(gloc(ge, sizeof(Template)));
  if (!tm) return 0;
  std::memset(static_cast<void*>(tm), 0, sizeof *tm);
  Page& master = tm->masters[0];
  cvtInitPage(ge, st, &master, &ge->defAttr, 0);
  master.pageFlags |= kMasterFlags;
  const int32_t* a = ge->defAttr.w;
  const int fg = a[TA_FILL_FG], bg = a[TA_FILL_BG];
  int32_t* c = master.scheme.colors;
  const int32_t head[8] = {fg, bg, fg, bg, a[TA_LINE_FG], a[TA_LINE_BG], fg, bg};
  std::memcpy(c, head, sizeof head);
  for (int i = 8; i < 23; i++) c[i] = fg;
  c[23] = a[TA_SHADOW_COLOR];
  c[kSchemeWords] = 0;
  const int32_t back[4] = {0, 0, fg, bg};
  std::memcpy(master.backgroundWords, back, sizeof back);
  for (int i = 1; i < 4; i++) {
    // Must come before copyScheme, which frees the target's custom colours and so needs a cleared
    // pointer.
    cvtInitPage(ge, st, &tm->masters[i], &ge->defAttr, 0);
    tm->masters[i].pageFlags &= ~0x04u;
    copyScheme(ge, &tm->masters[i], &master);
  }
  // On a very small page an edge could fall before its opposite; the rectangle then collapses onto
  // its left or top edge.
  auto ordered = [](Extent e) {
    e.right = std::max(e.right, e.left);
    e.bottom = std::max(e.bottom, e.top);
    return e;
  };
  // The title takes a fifth of the height and the body starts 250 below it. With y from 750 to
  // 7249 the title ends at 2050 and the body starts at 2300.
  const int titleBottom = y1 + (y2 - y1 + 1) / 5;
  tm->slideExt[0] = ordered({x1, y1, x2, titleBottom});
  tm->slideExt[1] = ordered({x1, titleBottom + 250, x2, y2});
  // Splits the height in two with the gap of 250 centred: for the same y range the parts end at
  // 3875 and start at 4125.
  const int notesBottom = (y2 - y1 + 1) / 2 + y1 - 125;
  tm->notesExt[0] = ordered({x1, y1, x2, notesBottom});
  tm->notesExt[1] = ordered({x1, notesBottom + 250, x2, y2});
  for (ThingAttr& t : tm->titleAttr) t = ge->defAttr;
  for (ThingAttr& s : tm->slideAttr) s = ge->defAttr;
  for (ThingAttr& n : tm->notesAttr) n = ge->defAttr;
  tm->curView = 1;
  ge->tmpl = tm;
  int32_t* w = ge->defAttr.w;
  w[TA_SHADOW_COLOR] = c[23];
  w[TA_FILL_FG] = c[0];
  w[TA_FILL_BG] = c[1];
  w[TA_LINE_FG] = c[4];
  w[TA_LINE_BG] = c[5];
  ge->cvt.extraAttr[0] = ge->cvt.extraAttr[1] = ge->defAttr;
  // Set last, so that the template's attributes and extraAttr, copied above, keep the earlier fill
  // pattern and type.
  w[TA_FILL_PAT] = 1000;
  w[TA_FILL_TYPE] = 5;
  return 0;
}
