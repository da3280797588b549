// The presentation Template: a blank one from the page areas and the current
// attributes, one made from a drawing's first page or copied, loaded and merged from
// another document, the slides following its scheme, the pages and masters scaled
// between print areas, the placeholders' content laid out, and the template stripped.
#include "getemplate.h"
#include "gewindowhooks.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "chart.h"
#include "cmaps.h"
#include "cvtpage.h"
#include "gedraw.h"
#include "gehooks.h"
#include "gemerge.h"
#include "gepage.h"
#include "getextedit.h"
#include "kvtaskmem.h"
#include "getools.h"

namespace {

// Builds, copies, merges, scales and removes the presentation template: four master pages,
// placeholder areas, text attribute records and a colour scheme. Creating and loading both go
// through grCopyTemplate, which makes a template, installs it in the document, rescales it when it
// came from another one and recolours the slides from master 0. Merging adds to the template
// already installed. Scaling depends on the transform that ScaleScope places in the document for
// as long as it lives. grApplyTemplateToChild fits the content of a single placeholder to its
// area.
constexpr uint32_t kOwnBackground = 0x04, kOwnScheme = 0x08;  // Page::pageFlags

// A scheme from the current attributes: Color01, 02, 04, 05 and the accents the
// fill foreground; Color06, 07, 09, 10 the fill background; Color03 and Color08 the
// line colours; Shadow the shadow colour.
ColorScheme schemeFromAttributes(const ThingAttr& a) {
  // Zeroing the record leaves the custom count at 0 and the custom array null, so the new scheme
  // has no custom colours.
  ColorScheme s{};
  const int32_t fg = a.w[TA_FILL_FG], bg = a.w[TA_FILL_BG];
  s.colors[0] = s.colors[2] = s.colors[6] = s.extraFg = fg;
  s.colors[1] = s.colors[3] = s.colors[7] = s.extraBg = bg;
  s.colors[4] = a.w[TA_LINE_FG];
  s.colors[5] = a.w[TA_LINE_BG];
  for (int i = 8; i <= 22; i++) s.colors[i] = fg;
  s.colors[23] = a.w[TA_SHADOW_COLOR];
  return s;
}

// Gives the target its own custom array, since the plain assignment would leave two schemes
// holding one block. The target's old array is freed first, so its pointer must be null or a block
// it owns, and the two schemes must be different objects. If the new array cannot be allocated the
// count drops to 0, so no reader looks for entries that are not there.
void copySchemeInto(GE* ge, const ColorScheme& from, ColorScheme* to) {
  gfree(ge, to->custom);
  *to = from;
  to->custom = nullptr;
  if (from.custom && from.colors[24] > 0) {
    to->custom = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(from.colors[24])));
    if (to->custom) std::memcpy(to->custom, from.custom, sizeof(int32_t) * size_t(from.colors[24]));
    else to->colors[24] = 0;
  }
}

}  // namespace

// The title takes the top fifth of the slide area and the body the rest, 250 units below: for top
// 0 and bottom 999 the title ends at 200 and the body runs from 450 to 999. The notes page is
// split at its middle with the same gap: for 0 to 9999 the image ends at 4875 and the text begins
// at 5125. The max calls keep an area too small for this from turning inside out. Returns null
// when the block cannot be allocated.
Template* grCreateBlankTemplate(GE* ge, const Extent& p, const Extent& n) {
  auto* tm = static_cast<Template*>(gloc(ge, sizeof(Template)));
  if (!tm) return nullptr;
  // The pages are initialised in raw memory, so the block is cleared first; fields not set below,
  // such as the change flags and the extra page, stay zero.
  std::memset(static_cast<void*>(tm), 0, sizeof *tm);
  const ColorScheme scheme = schemeFromAttributes(ge->curAttr);
  for (int i = 0; i < 4; i++) {
    gInitPage(ge, &tm->masters[i]);
    copySchemeInto(ge, scheme, &tm->masters[i].scheme);
  }
  tm->masters[0].pageFlags |= kOwnBackground | kOwnScheme;
  Extent& title = tm->slideExt[0];
  Extent& body = tm->slideExt[1];
  title = {p.left, p.top, std::max(p.right, p.left), std::max(int32_t((p.bottom - p.top + 1) / 5 + p.top), p.top)};
  body = {title.left, title.bottom + 250, title.right, 0};
  body.bottom = std::max(p.bottom, body.top);
  Extent& image = tm->notesExt[0];
  Extent& text = tm->notesExt[1];
  image = {n.left, n.top, std::max(n.right, n.left),
           std::max(int32_t((n.bottom - n.top + 1) * 0.5 + n.top - 125), n.top)};
  text = {image.left, image.bottom + 250, image.right, 0};
  text.bottom = std::max(n.bottom, text.top);
  for (ThingAttr& a : tm->titleAttr) a = ge->curAttr;
  for (ThingAttr& a : tm->slideAttr) a = ge->curAttr;
  for (ThingAttr& a : tm->notesAttr) a = ge->curAttr;
  tm->curView = ge->presView;
  return tm;
}

// Extents include their last unit, hence the -1: a page at 0, 8500 wide with margins of 500, gives
// 500 to 7999. A null set-up leaves its output as it was.
void grSetPrintSizes(GE*, const GePrintInfo* a, const GePrintInfo* b, Extent* outA, Extent* outB) {
  auto area = [](const GePrintInfo* p, Extent* out) {
    if (!p || !out) return;
    *out = {p->pageX + p->margins[0], p->pageY + p->margins[1], p->pageX + p->pageWidth - p->margins[2] - 1,
            p->pageY + p->pageHeight - p->margins[3] - 1};
  };
  area(a, outA);
  area(b, outB);
}

void grCopyLayoutInfo(GE*, const Page* from, GE*, Page* to) {
  std::copy(from->layoutId, from->layoutId + 5, to->layoutId);
}

// Page 0 gets the title set and each later page the other one, so the result depends on page
// order.
void gePresentationLayouts(GE* ge) {
  static constexpr int32_t kTitle[5] = {0, 1, 2, 3, 3}, kOther[5] = {1, 2, 2, 3, 3};
  for (int i = 0; i < ge->pageCount; i++) std::copy(i ? kOther : kTitle, (i ? kOther : kTitle) + 5, ge->pages[i].layoutId);
}

// Looks at the page's direct members and returns the first match; a placeholder inside a nested
// group is not found.
thing* getTemplatePlaceHolder(GE*, Page* page, int kind) {
  GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (const TemplateData* d = gePlaceholder(g->members[i]); d && d->placeholderKind == kind) return g->members[i];
  return nullptr;
}

// Finds a placeholder without content to receive that of t. The first of the same kind wins;
// failing that, the last empty one of another kind is returned. With skip set, members carrying
// flag 0x01 are passed over.
thing* checkEmptyTemplate(GE*, Page* page, const thing* t, int skip) {
  const TemplateData* want = gePlaceholder(t);
  GroupData* g = page ? geMembers(&page->group) : nullptr;
  thing* last = nullptr;
  for (int i = 0; want && g && i < g->count; i++) {
    thing* m = g->members[i];
    const TemplateData* d = gePlaceholder(m);
    if (!d || d->part || (skip && (m->flags[0] & 0x01))) continue;
    if (d->placeholderKind == want->placeholderKind) return m;
    last = m;
  }
  return last;
}

void grSetTemplatePage(GE* ge, Template* tm, Page* page) {
  copySchemeInto(ge, tm->masters[0].scheme, &page->scheme);
  std::copy(tm->masters[0].backgroundWords, tm->masters[0].backgroundWords + 4, page->backgroundWords);
  if (!page->background) {
    page->background = static_cast<thing*>(gloc(ge, sizeof(thing)));
    if (page->background) {
      // The background needs a well-formed group record, and a page initialised on the stack
      // supplies one. The record is copied whole, so whatever its data pointer refers to belongs
      // to the background from here on.
      Page scratch;
      gInitPage(ge, &scratch);
      *page->background = scratch.group;
      ThingAttr& a = page->background->attr;
      a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = a.w[TA_SHADOW_TYPE] = 0;
    }
  }
  // Recolouring comes last, when the page has its own copy of the scheme and its background.
  grApplyPageColorScheme(ge, &page->scheme, page);
}

// Makes the slides follow master 0 and loads its colours into the current, default and device
// attributes, with the same slots that recolouring uses for fill, line and shadow. Callers that
// want other attributes must set them afterwards. The pages kept in the template are used when it
// has some, otherwise the document's.
void grSetTemplatePages(GE* ge, Template* tm) {
  const ColorScheme& s = tm->masters[0].scheme;
  ThingAttr& a = ge->curAttr;
  a.w[TA_SHADOW_COLOR] = s.colors[23];
  a.w[TA_FILL_FG] = s.colors[6];
  a.w[TA_FILL_BG] = s.colors[7];
  a.w[TA_LINE_FG] = s.colors[4];
  a.w[TA_LINE_BG] = s.colors[5];
  ge->defAttr = ge->devAttr = a;
  Page* pages = tm->pageCount > 0 ? tm->pages : ge->pages;
  const int count = tm->pageCount > 0 ? tm->pageCount : ge->pageCount;
  for (int i = 0; i < count; i++) {
    grSetTemplatePage(ge, tm, &pages[i]);
    // The page now holds the template's scheme, so it no longer counts as having its own.
    pages[i].pageFlags &= ~kOwnScheme;
  }
}

namespace {

// Things are scaled at 100 % with the view at the origin, where device units are
// document units; the zoom, view and transform come back afterwards.
class ScaleScope {
 public:
  // Maps one area onto another, each axis by itself. Widths include the last unit: 0 to 999 onto 0
  // to 1999 gives 2000 over 1000, a doubling. The transform is replaced, not combined, so a scope
  // opened inside another ignores the outer one until it ends.
  ScaleScope(GE* ge, const Extent& from, const Extent& to)
      : ge_(ge), zoom_{ge->zoomX, ge->zoomY}, view_{ge->viewX, ge->viewY}, win_{ge->winRect[0], ge->winRect[1]},
        saved_(ge->cvt.xform) {
    ge->zoomX = ge->zoomY = 1000;
    ge->viewX = ge->viewY = 0;
    ge->winRect[0] = ge->winRect[1] = 0;
    GeTransform& x = ge->cvt.xform;
    x = GeTransform{};
    x.fromX = from.left, x.fromY = from.top, x.toX = to.left, x.toY = to.top;
    x.scaleNumX = to.right - to.left + 1, x.scaleDenX = from.right - from.left + 1;
    x.scaleNumY = to.bottom - to.top + 1, x.scaleDenY = from.bottom - from.top + 1;
    // An area whose right edge is one less than its left has a width of 0; that axis is then left
    // at 1 to 1 so that nothing divides by zero.
    if (x.scaleDenX == 0) x.scaleNumX = x.scaleDenX = 1;
    if (x.scaleDenY == 0) x.scaleNumY = x.scaleDenY = 1;
    x.flags = kXformX | kXformY;
  }
  ~ScaleScope() {
    ge_->cvt.xform = saved_;
    ge_->zoomX = zoom_[0], ge_->zoomY = zoom_[1];
    ge_->viewX = view_[0], ge_->viewY = view_[1];
    ge_->winRect[0] = win_[0], ge_->winRect[1] = win_[1];
  }
  // A copy would restore the saved state a second time, perhaps after others had changed it.
  ScaleScope(const ScaleScope&) = delete;
  ScaleScope& operator=(const ScaleScope&) = delete;

 private:
  GE* ge_;
  int32_t zoom_[2], view_[2], win_[2];
  GeTransform saved_;
};

// Must run inside a ScaleScope, since it passes on no scale of its own. The group's extent is
// worked out after those of its members.
void scaleList(GE* ge, thing* group) {
  GroupData* g = geMembers(group);
  for (int i = 0; g && i < g->count; i++) {
    updatePart(ge, g->members[i], 0);
    calcExtents(ge, g->members[i]);
  }
  if (g) calcExtents(ge, group);
}

void scaleArea(GE* ge, Extent& e) {
  skaleX(ge, &e.left), skaleX(ge, &e.right);
  skaleY(ge, &e.top), skaleY(ge, &e.bottom);
}

void scaleMaster(GE* ge, Page* master) {
  if (!master) return;
  scaleList(ge, &master->group);
  if (master->background) scaleList(ge, master->background);
}

}  // namespace

// Stretches the thing from its present extent to the given one. Width and height scale separately,
// so proportions are not kept.
void geScaleThingInto(GE* ge, thing* t, const Extent& to) {
  if (!t) return;
  const Extent from = t->extent;
  ScaleScope scope(ge, from, to);
  updatePart(ge, t, 0);
  calcExtents(ge, t);
}

void grScalePages(GE* ge, const Extent& from, const Extent& to) {
  ScaleScope scope(ge, from, to);
  for (int p = 0; p < ge->pageCount; p++) scaleList(ge, &ge->pages[p].group);
}

// Works on the installed template, so a new one has to be in ge->tmpl before it is scaled. The
// mode picks the master: 1 is the slide master with its areas, and the extra page if there is one;
// 4 is master 1, 5 and 6 are master 2, and 7 and 8 are master 3 with the notes areas.
void grScaleTemplate(GE* ge, const Extent& from, const Extent& to, int which) {
  Template* tm = ge->tmpl;
  if (!tm) return;
  ScaleScope scope(ge, from, to);
  switch (which) {
    case 1:
      scaleMaster(ge, &tm->masters[0]);
      for (Extent& e : tm->slideExt) scaleArea(ge, e);
      if (tm->extraPage) {
        scaleMaster(ge, tm->extraPage);
        for (Extent& e : tm->titleExt) scaleArea(ge, e);
      }
      break;
    case 4: scaleMaster(ge, &tm->masters[1]); break;
    case 5: case 6: scaleMaster(ge, &tm->masters[2]); break;
    case 7: case 8:
      scaleMaster(ge, &tm->masters[3]);
      for (Extent& e : tm->notesExt) scaleArea(ge, e);
      break;
    default: break;
  }
}

void grRescalePrintMode(GE* ge, const Extent& from, const Extent& to, int mode) {
  switch (mode) {
    case 4: case 5: case 6: case 7: case 8: grScaleTemplate(ge, from, to, mode); break;
    // Any other mode concerns the slides, so the pages are scaled together with the master behind
    // them. Each call opens its own scope, and the two scales do not add up.
    default:
      grScalePages(ge, from, to);
      grScaleTemplate(ge, from, to, 1);
      break;
  }
}

namespace {

constexpr int kUndoTemplate = 35;

void reloadRibbon(GE* ge) {
  if (geHooks().loadColormapIntoRibbon) geHooks().loadColormapIntoRibbon(ge);
}

// A thing of another page copied into the target: merged into the target's tables
// when it comes from another document; a chart thing keeps its chart only when asked.
thing* copyInto(GE* source, GE* target, const thing* t, int keepChartLinks) {
  if (!t) return nullptr;
  if (source == target) {
    thing* copy = tCopy(target, t, 1, 1, 0, 1);
    if (copy && copy->chartRef && !keepChartLinks) clearChartFlags(target, copy);
    return copy;
  }
  thing* copy = tCopy(target, t, 1, 0, 0, 0);
  if (!copy) return nullptr;
  if (!keepChartLinks) clearChartFlags(target, copy);
  mergeThing(source, target, copy);
  return copy;
}

void mergeMaps(GE* source, GE* target) {
  if (source == target) return;
  for (int i = 0; i < source->cmapCount; i++) mergeCmap(source, target, &source->cmaps[i]);
}

// The printable area of a print set-up, 250 mils in from each margin.
Extent insetArea(const GePrintInfo& p) {
  // The extra 1 in 251 is there because the last unit is included: a page at 0, 11000 wide with
  // margins of 500, gives 750 to 10249, a width of 9500.
  return {p.pageX + p.margins[0] + 250, p.pageY + p.margins[1] + 250, p.pageX + p.pageWidth - p.margins[2] - 251,
          p.pageY + p.pageHeight - p.margins[3] - 251};
}

// A set-up can be absent at either level, as a null handle or as a handle to null; both give null.
const GePrintInfo* heldSetup(GePrintInfo** handle) { return handle ? *handle : nullptr; }

thing* emptyBackground(GE* ge) {
  thing* g = makeThing(ge, GROUP, &ge->curAttr);
  if (g) {
    ThingAttr& a = g->attr;
    a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = a.w[TA_SHADOW_TYPE] = 0;
  }
  return g;
}

// The source count is read again on each round, so the two groups must not be the same one. A
// thing that could not be copied is left out and the rest still go in.
void appendCopies(GE* source, GE* target, const thing* fromGroup, thing* toGroup, int keepChartLinks) {
  const GroupData* from = geMembers(const_cast<thing*>(fromGroup));
  for (int i = 0; from && geMembers(toGroup) && i < from->count; i++)
    if (thing* copy = copyInto(source, target, from->members[i], keepChartLinks)) tAddToGroup(target, toGroup, copy, -1);
  if (geMembers(toGroup)) calcExtents(target, toGroup);
}

// The template's masters rescaled from the source's print areas to the target's, one
// master per kind of set-up both documents have.
void rescaleBetween(GE* source, GE* target) {
  if (!source || source == target) return;
  struct Pair {
    const GePrintInfo* from;
    const GePrintInfo* to;
    int which;
  } const pairs[] = {{&source->printInfo, &target->printInfo, 1},
                     {heldSetup(source->notesPrint), heldSetup(target->notesPrint), 7},
                     {heldSetup(source->outlinePrint), heldSetup(target->outlinePrint), 5},
                     {heldSetup(source->handoutPrint), heldSetup(target->handoutPrint), 4}};
  for (const Pair& p : pairs) {
    if (!p.from || !p.to) continue;
    Extent a{}, b{};
    grSetPrintSizes(target, p.from, p.to, &a, &b);
    grScaleTemplate(target, a, b, p.which);
  }
}

void everyPagePlaceholders(GE* ge) {
  for (int p = 0; p < ge->pageCount; p++) grCreateTemplateMasters(ge, p, 1, 1);
  grLoadThinglist(ge);
}

// The source's current and default attributes in the target's tables, over its own.
void takeAttributes(GE* source, GE* target) {
  if (source == target) return;
  // Working copies are merged, so the source document keeps its own attribute numbers.
  ThingAttr cur = source->curAttr, def = source->defAttr;
  mergeAttr(source, target, &cur);
  mergeAttr(source, target, &def);
  target->curAttr = cur;
  target->defAttr = def;
}

void finishTemplate(GE* ge) {
  doPicture(ge, 0);
  geWindowHooks().setPalette(ge, 0);
}

}  // namespace

// Fills storage as a new page without freeing what it held, so it must not own anything yet. The
// whole record is copied first, and then the pointers to layers, custom colours, notes, extra
// data, outline, header and footer, background and members are cleared or replaced, because
// sharing them would let one page free the other's blocks. The background becomes an empty group;
// the source page's background is not copied.
void grCopyPage(GE* source, const Page* page, GE* target, Page* storage, int keepChartLinks) {
  *storage = *page;
  storage->layers = nullptr;
  storage->layerCount = 0;
  geCopyLayerInfo(target, page, storage);
  storage->scheme.custom = nullptr;
  // The count is cleared along with the pointer, so the merge that follows starts from an empty
  // custom list.
  storage->scheme.colors[24] = 0;
  grMergeColorScheme(source, page, target, storage);
  storage->notes = nullptr;
  storage->extraData = nullptr;
  storage->extraCount = 0;
  storage->layoutGroup = nullptr;
  storage->buffers[0] = storage->buffers[1] = nullptr;
  storage->outline = static_cast<uint16_t*>(TaskCopy(target->pid, page->outline));
  storage->hdrFtrPage = nullptr;
  if (page->hdrFtrPage) {
    storage->hdrFtrPage = static_cast<HdrFtrPage*>(gloc(target, sizeof(HdrFtrPage)));
    if (storage->hdrFtrPage) copyUndoHdrFtrPage(target, page->hdrFtrPage, storage->hdrFtrPage);
  }
  storage->background = emptyBackground(target);
  storage->group.data = nullptr;
  makeData(target, &storage->group, GROUP);
  appendCopies(source, target, &page->group, &storage->group, keepChartLinks);
}

// Unlike grCopyPage this keeps what the page has: members are added to its group, while the
// background is replaced, by an empty group if the source page has none.
void grMergePage(GE* source, const Page* page, GE* target, Page* into, int keepChartLinks) {
  grMergeColorScheme(source, page, target, into);
  geCopyLayerInfo(target, page, into);
  if (into->background) disposeThing(target, into->background, 1);
  into->background = page->background ? copyInto(source, target, page->background, keepChartLinks) : emptyBackground(target);
  appendCopies(source, target, &page->group, &into->group, keepChartLinks);
}

// Makes a template from a drawing: the members of the first page become the content of master 0
// and the other pages are not used. Without a notes set-up the notes areas are worked out from the
// slide set-up.
Template* grPageToTemplate(GE* source, GE* target, int, int keepChartLinks) {
  mergeMaps(source, target);
  const GePrintInfo* notes = heldSetup(source->notesPrint);
  Template* tm = grCreateBlankTemplate(target, insetArea(source->printInfo), insetArea(notes ? *notes : source->printInfo));
  if (!tm) return nullptr;
  if (source->pageCount > 0) appendCopies(source, target, &source->pages[0].group, &tm->masters[0].group, keepChartLinks);
  // The scheme from the source's current colours, as the target names them.
  const cmap* map = source->cmapCount > 0 ? &source->cmaps[0] : nullptr;
  auto colour = [&](int word) {
    const int32_t c = source->curAttr.w[word];
    if (source == target || !map || map->count < 1) return c;
    // The colour is clamped to the map before it is used as an index, so an attribute with colour
    // 300 in a map of 256 takes entry 255.
    return int32_t(mergeColor(source, target, &map->entries[std::clamp<int32_t>(c, 0, map->count - 1)]));
  };
  ColorScheme& s = tm->masters[0].scheme;
  const int32_t lineFg = colour(TA_LINE_FG), lineBg = colour(TA_LINE_BG);
  const int32_t fillFg = colour(TA_FILL_FG), fillBg = colour(TA_FILL_BG);
  // This replaces the scheme the blank template was given. Color01 to Color03 take the line
  // foreground, Color04 and Color05 the fill foreground; Color06 to Color08 take the line
  // background, Color09 and Color10 the fill background, which the accents share.
  s.colors[0] = s.colors[2] = s.colors[4] = lineFg;
  s.colors[1] = s.colors[3] = s.colors[5] = lineBg;
  s.colors[6] = s.extraFg = fillFg;
  s.colors[7] = s.extraBg = fillBg;
  for (int w = 8; w <= 22; w++) s.colors[w] = fillBg;
  s.colors[23] = colour(TA_SHADOW_COLOR);
  return tm;
}

Template* grDuplicateTemplate(GE* source, GE* target, int) {
  const Template* from = source->tmpl;
  if (!from) return nullptr;
  auto* tm = static_cast<Template*>(gloc(target, sizeof(Template)));
  if (!tm) return nullptr;
  // The change flags, the extra page and the template's own page list are not copied below, so
  // they stay zero in the duplicate.
  std::memset(static_cast<void*>(tm), 0, sizeof *tm);
  for (int i = 0; i < 4; i++) grCopyPage(source, &from->masters[i], target, &tm->masters[i], 0);
  std::copy(from->slideExt, from->slideExt + 2, tm->slideExt);
  std::copy(from->notesExt, from->notesExt + 2, tm->notesExt);
  auto attrs = [&](const ThingAttr* a, ThingAttr* b, int n) {
    for (int i = 0; i < n; i++) {
      b[i] = a[i];
      // Attribute records hold numbers from the source's tables, which mean something else in
      // another document until they are merged.
      if (source != target) mergeAttr(source, target, &b[i]);
    }
  };
  attrs(from->titleAttr, tm->titleAttr, 2);
  attrs(from->slideAttr, tm->slideAttr, 6);
  attrs(from->notesAttr, tm->notesAttr, 6);
  tm->curView = from->curView;
  return tm;
}

Template* grTemplateToTemplate(GE* source, GE* target, int unused) {
  mergeMaps(source, target);
  return grDuplicateTemplate(source, target, unused);
}

void grMergeTemplateAttrs(GE* source, GE* target, Template* into) {
  const Template* from = source->tmpl;
  if (!from || !into) return;
  // The paint list points at the master being merged for the length of each merge and returns to
  // the earlier list afterwards.
  thing* const saved = target->paintList;
  for (int i = 0; i < 4; i++) {
    target->paintList = &into->masters[i].group;
    grMergePage(source, &from->masters[i], target, &into->masters[i], 0);
  }
  target->paintList = saved;
  std::copy(from->slideExt, from->slideExt + 2, into->slideExt);
  std::copy(from->notesExt, from->notesExt + 2, into->notesExt);
  auto attrs = [&](const ThingAttr* a, ThingAttr* b, int n) {
    for (int i = 0; i < n; i++) {
      b[i] = a[i];
      if (source != target) mergeAttr(source, target, &b[i]);
    }
  };
  attrs(from->titleAttr, into->titleAttr, 2);
  attrs(from->slideAttr, into->slideAttr, 6);
  attrs(from->notesAttr, into->notesAttr, 6);
}

void grMergeTemplateFromTemplate(GE* source, GE* target) {
  mergeMaps(source, target);
  grMergeTemplateAttrs(source, target, target->tmpl);
}

// With no source, the document's own template or pages are used. The new template is complete
// before the old one is touched, so if it cannot be made the document keeps the one it had. The
// old template goes to the undo list and is not freed here.
void grCopyTemplate(GE* source, GE* target, int asNew) {
  GE* from = source ? source : target;
  grInitPresentationPrint(target, (target->aidFlags & kGeMetric) != 0, 0, 1);
  Template* tm = from->tmpl ? grTemplateToTemplate(from, target, 0) : grPageToTemplate(from, target, 0, 0);
  if (!tm) return;
  if (Template* old = target->tmpl) {
    setUndo(target, kUndoTemplate, 1);
    addTemplateToUndoList(target, old);
  } else {
    setUndo(target, 0, 1);
  }
  target->tmpl = tm;
  target->docKind = 2;
  if (target->presView == 0) target->presView = 1;
  tm->curView = target->presView;
  // Rescaling comes after the template is installed, because grScaleTemplate works on
  // target->tmpl.
  if (source) rescaleBetween(source, target);
  grSetTemplatePages(target, tm);
  if (asNew) {
    // The default attributes stay the copy of the current ones the pages gave them.
    for (ThingAttr* a : {&target->curAttr, &target->defAttr}) {
      taSet(*a, TA_FILL_TYPE, 5);
      taSet(*a, TA_FILL_PAT, 1000);
    }
    gePresentationLayouts(target);
  }
  everyPagePlaceholders(target);
}

void grCreateTemplate(GE* ge) {
  grCopyTemplate(ge, ge, 1);
  reloadRibbon(ge);
  finishTemplate(ge);
}

void grLoadTemplate(GE* source, GE* target) {
  grCopyTemplate(source, target, 0);
  reloadRibbon(target);
  // grCopyTemplate has set the current and default attributes from the scheme, so the source's
  // attributes are taken after it; in the other order they would be overwritten.
  takeAttributes(source, target);
  finishTemplate(target);
}

int grMergeTemplate(GE* source, GE* target) {
  if (!source || !target || !source->tmpl || !target->tmpl) return 0;
  grMergeTemplateFromTemplate(source, target);
  // A template merged in turns the base page to its form once.
  GePrintInfo& p = target->printInfo;
  // Flag 0x10 makes the exchange of width and height happen once: a page 8500 wide and 11000 high
  // becomes 11000 by 8500, and a second merge leaves it so. It has to come before rescaleBetween,
  // which works out the target area from these fields.
  if (!(p.flags & 0x10)) {
    p.flags |= 0x10;
    const int32_t height = p.pageHeight;
    p.pageHeight = p.pageWidth;
    p.pageWidth = height;
    p.made = height;
  }
  rescaleBetween(source, target);
  grSetTemplatePages(target, target->tmpl);
  everyPagePlaceholders(target);
  takeAttributes(source, target);
  reloadRibbon(target);
  finishTemplate(target);
  return 0;
}

void grDeleteTemplateInfo(GE* ge) {
  // Charts go first, while the placeholders that refer to them still exist; then the placeholders
  // and backgrounds, the extra print set-ups and at last the template itself.
  setUndo(ge, 0, 0);
  // The charts of chart placeholders go first; each removal renumbers the rest.
  for (bool again = true; again;) {
    // The search starts over after each removal, as the numbers in the remaining things may have
    // changed. It ends because each round clears one reference.
    again = false;
    for (int p = 0; p < ge->pageCount && !again; p++) {
      GroupData* g = geMembers(&ge->pages[p].group);
      for (int i = 0; g && i < g->count && !again; i++) {
        const TemplateData* td = gePlaceholder(g->members[i]);
        if (td && td->placeholderKind == 4 && g->members[i]->chartRef > 0) {
          // chartRef counts from 1 and 0 means no chart, so a chartRef of 3 is entry 2 of the
          // list. Both references are cleared before the chart is deleted.
          const int chart = g->members[i]->chartRef - 1;
          g->members[i]->chartRef = 0;
          if (td->part) td->part->chartRef = 0;
          grDeleteChartFromList(ge, chart);
          again = true;
        }
      }
    }
  }
  thing* const saved = ge->paintList;
  for (int p = 0; p < ge->pageCount; p++) {
    Page& page = ge->pages[p];
    // grRemoveTemplates is given no page, so the paint list is set to each page's group in turn.
    // It hands back an array, and both the things in it and the array are released here.
    ge->paintList = &page.group;
    thing** removed = nullptr;
    int count = 0;
    grRemoveTemplates(ge, &removed, &count, 1);
    for (int i = 0; i < count; i++) disposeThing(ge, removed[i], 1);
    gfree(ge, removed);
    if (page.background) disposeThing(ge, std::exchange(page.background, nullptr), 1);
    std::fill(page.layoutId, page.layoutId + 5, 0);
    page.slideStyle[0] = page.slideStyle[2] = 0;
    page.slideStyle[1] = 5;
    page.pageFlags &= ~(kOwnBackground | kOwnScheme);
    std::fill(page.backgroundWords, page.backgroundWords + 4, 0);
    page.audio[1] = 0;
    page.audioLevel = 50;
  }
  ge->paintList = saved;
  for (GePrintInfo*** set : {&ge->handoutPrint, &ge->outlinePrint, &ge->notesPrint}) {
    if (!*set) continue;
    // Three layers are released from the inside out: the header and footer, the set-up and then
    // the handle that held it.
    if (GePrintInfo* p = **set) {
      geFreeHdrFtr(ge, &p->hdrFtr);
      gfree(ge, p);
    }
    gfree(ge, std::exchange(*set, nullptr));
  }
  if (ge->tmpl) {
    gClearTemplate(ge, ge->tmpl);
    gfree(ge, std::exchange(ge->tmpl, nullptr));
  }
  ge->docKind = 0;  // a drawing again, never a pixel image
  ge->presView = 0;
  grLoadThinglist(ge);
  doPicture(ge, 0);
}

namespace {

// Attribute groups of the template: the records a placeholder's text takes and the
// flag bits that say which of its attributes 20 to 23 the template gives.
struct TextGroup {
  const ThingAttr* box;     // the whole text's record
  const ThingAttr* levels;  // level 0 to 4 records (the title: its line record)
  int levelCount;
  // The bit in the template's change flags that, when set, lets the text keep its own attributes.
  int keepByte, keepBit;
  // For each of attributes 20 to 23, the byte and bit of the change flags that say whether the
  // template gives it.
  int givenByte[4], givenBit[4];
};

// Kind 1 uses the title records and kind 6 the notes records; the rest, kind 14 among them, use
// the slide records. For a title, attribute 20 is governed by byte 0, bit 5.
TextGroup textGroup(const Template* tm, int kind) {
  if (kind == 1) return {&tm->titleAttr[0], &tm->titleAttr[1], 1, 0, 1, {0, 0, 0, 0}, {5, 4, 2, 3}};
  if (kind == 6) return {&tm->notesAttr[0], &tm->notesAttr[1], 5, 1, 3, {1, 1, 1, 1}, {7, 6, 4, 5}};
  return {&tm->slideAttr[0], &tm->slideAttr[1], 5, 0, 6, {1, 1, 0, 1}, {2, 1, 7, 0}};
}

// A group record with its given-bits for attributes 20 to 23 from the template's flags.
ThingAttr givenRecord(const Template* tm, const TextGroup& g, const ThingAttr& from) {
  ThingAttr a = from;
  for (int k = 0; k < 4; k++) {
    const bool given = tm->changeFlags[g.givenByte[k]] & (1 << g.givenBit[k]);
    const int word = TA_UNDERLINE + k;
    if (given) a.set[word / 8] |= uint8_t(1 << (word % 8));
    else a.set[word / 8] &= uint8_t(~(1 << (word % 8)));
  }
  return a;
}

void copyGiven(GE* ge, const ThingAttr& from, ThingAttr& to) {
  for (int k = 0; k < TA_WORD_COUNT; k++)
    if (taIsSet(from, k)) taSet(to, k, from.w[k]);
  (void)ge;
}

const TextData* lineText(const thing* line) {
  return line && line->kind == TEXT ? static_cast<const TextData*>(line->data) : nullptr;
}

}  // namespace

// Fits a placeholder's content to its area. Kinds 0, 3 and 13 are stretched, kind 4 redraws its
// chart, and text kinds 1, 2, 6 and 14 are measured, given the template's attributes and moved
// into place. Without content or a template nothing happens.
void grApplyTemplateToChild(GE* ge, thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  Template* tm = ge->tmpl;
  if (!td || !td->part || !tm) return;
  thing* content = td->part;
  const Extent area = placeholder->extent;
  const int kind = td->placeholderKind;
  if (kind == 0 || kind == 3 || kind == 13) {
    calcExtents(ge, content);
    {
      // The scope reads the content's extent, which is why it was worked out just before. The
      // braces end the scope early, so the extents below are calculated with the real zoom and
      // view back in place.
      ScaleScope scope(ge, content->extent, area);
      updatePart(ge, content, 0);
    }
    calcExtents(ge, content);
    calcExtents(ge, placeholder);
    return;
  }
  if (kind == 4) {
    const int32_t rect[4] = {area.left, area.top, area.right, area.bottom};
    updateChartObject(ge, content, rect);
    calcExtents(ge, placeholder);
    return;
  }
  if (kind != 1 && kind != 2 && kind != 6 && kind != 14) return;
  auto* box = content->kind == TEXTBOX || content->kind == STXTBOX ? static_cast<TextboxData*>(content->data) : nullptr;
  if (!box) return;
  const int32_t width = area.right - area.left + 1;
  // A title already of the right width is not measured again; the other text kinds are measured
  // each time.
  if (kind != 1 || box->fieldWidth != width) tRemeasureTextbox(ge, 0, 0, 0, width, content);

  const TextGroup g = textGroup(tm, kind);
  // With the keep bit set, the text is still measured and placed, but its attributes are left
  // alone.
  if (!(tm->changeFlags[g.keepByte] & (1 << g.keepBit))) {
    copyGiven(ge, givenRecord(tm, g, *g.box), content->attr);
    int level = 0, paragraph = 0;
    for (int i = 0; i < box->childCount; i++) {
      thing* line = box->children[i];
      const TextData* text = lineText(line);
      if (!line) continue;
      const uint16_t* c = text && text->chars ? text->chars : nullptr;
      const int n = text ? text->length : 0;
      // Lines that merely continue a paragraph neither raise its number nor change the level, so
      // they take the same record as its first line.
      const bool starts = i == 0 || (c && n > 0 && (c[0] == '\n' || c[0] == '\r'));
      if (starts) {
        paragraph++;
        int at = i == 0 ? 0 : 1, tabs = 0;
        while (c && at < n && c[at] == '\t' && tabs < 4) at++, tabs++;
        // The level is the number of leading tabs, at most 4, after the line break character. A
        // later line that begins with a break and two tabs is level 2 and takes slideAttr[3] on a
        // slide; titles stay at level 0.
        level = kind == 1 ? 0 : tabs;
      }
      ThingAttr record = givenRecord(tm, g, g.levels[std::min(level, g.levelCount - 1)]);
      if (kind == 14) {
        // Kind 14 marks its paragraphs with a digit, in the font the line's text will have. Just
        // the last digit is used, so paragraph 10 shows 0 and paragraph 12 shows 2.
        taSet(record, TA_PARA0 + 6, taIsSet(record, TA_FONT) ? record.w[TA_FONT] : line->attr.w[TA_FONT]);
        taSet(record, TA_PARA0 + 7, '0' + paragraph % 10);
      }
      copyGiven(ge, record, line->attr);
    }
    // The new attributes can change how the lines fit, so the box is measured again before it is
    // placed.
    tRemeasureTextbox(ge, 0, 0, 0, width, content);
  }

  // Placed by the group's alignment and vertical offset.
  calcExtents(ge, content);
  const ThingAttr& base = *g.box;
  const int align = taIsSet(base, TA_HOR_JUST) ? base.w[TA_HOR_JUST] : 0;
  const Extent& e = content->extent;
  int dx = area.left - e.left;
  // The middles are compared: an area from 1000 to 5000 and content from 0 to 1999 give 3000 -
  // 999, a shift of 2001. Alignment 0 lines up the left edges and 2 the right ones.
  if (align == 1) dx = (area.left + area.right) / 2 - (e.left + e.right) / 2;
  if (align == 2) dx = area.right - e.right;
  // The vertical word is used as a distance below the area's top, not as a choice of alignment.
  const int dy = area.top + (taIsSet(base, TA_VER_JUST) ? base.w[TA_VER_JUST] : 0) - e.top;
  if (dx || dy) shiftThing(ge, content, dx, dy);
  calcExtents(ge, content);
  calcExtents(ge, placeholder);
}
