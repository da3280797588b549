// The presentation Template: a blank one from the page areas and the current
// attributes, the slides following its scheme, the print areas it is scaled between,
// the slides' layout words and their placeholders.
#include "getemplate.h"

#include <algorithm>
#include <cstring>

#include "gepage.h"

namespace {

// Builds a presentation template in document memory and passes its first master's colours and
// background on to pages. grCreateBlankTemplate derives the masters, areas and attribute sets from
// ge->curAttr. grSetTemplatePages works the other way, writing master 0's colours into the current
// attributes and then giving each page to grSetTemplatePage. The placeholder searches look at a
// page's direct group members and return the member itself, not a copy.
constexpr uint32_t kOwnBackground = 0x04, kOwnScheme = 0x08;  // Page::pageFlags

// A scheme from the current attributes: Color01, 02, 04, 05 and the accents the
// fill foreground; Color06, 07, 09, 10 the fill background; Color03 and Color08 the
// line colours; Shadow the shadow colour.
ColorScheme schemeFromAttributes(const ThingAttr& a) {
  // Zeroed at the start, so custom is null and colors[24], the count of custom colours, stays 0:
  // the loop below ends at 22.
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

// The custom colours are a separate array, so each scheme gets its own. The target must already be
// initialised, because its old array is freed, and it must not be the source, whose array is read
// afterwards.
void copySchemeInto(GE* ge, const ColorScheme& from, ColorScheme* to) {
  gfree(ge, to->custom);
  *to = from;
  to->custom = nullptr;
  if (from.custom && from.colors[24] > 0) {
    to->custom = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(from.colors[24])));
    // If the array can't be allocated the count drops to 0, so that it agrees with the null
    // pointer.
    if (to->custom) std::memcpy(to->custom, from.custom, sizeof(int32_t) * size_t(from.colors[24]));
    else to->colors[24] = 0;
  }
}

}  // namespace

Template* grCreateBlankTemplate(GE* ge, const Extent& p, const Extent& n) {
  auto* tm = static_cast<Template*>(gloc(ge, sizeof(Template)));
  if (!tm) return nullptr;
  // Leaves pageCount at 0, which makes grSetTemplatePages work on the document's own pages.
  std::memset(static_cast<void*>(tm), 0, sizeof *tm);
  const ColorScheme scheme = schemeFromAttributes(ge->curAttr);
  for (int i = 0; i < 4; i++) {
    gInitPage(ge, &tm->masters[i]);
    copySchemeInto(ge, scheme, &tm->masters[i].scheme);
  }
  tm->masters[0].pageFlags |= kOwnBackground | kOwnScheme;
  Extent& title = tm->slideExt[0];
  Extent& body = tm->slideExt[1];
  // Edges are inclusive: top 0 and bottom 4999 make 5000, so the title ends at 5000 / 5 + 0 = 1000
  // and the body starts at 1250. The std::max calls keep a small or inverted area from giving a
  // bottom above its top.
  title = {p.left, p.top, std::max(p.right, p.left), std::max(int32_t((p.bottom - p.top + 1) / 5 + p.top), p.top)};
  body = {title.left, title.bottom + 250, title.right, 0};
  body.bottom = std::max(p.bottom, body.top);
  Extent& image = tm->notesExt[0];
  Extent& text = tm->notesExt[1];
  // The 250 gap straddles the middle: for 200 to 10199 the middle is 5200, the image ends at 5075
  // and the text starts at 5325.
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

void grSetPrintSizes(GE*, const GePrintInfo* a, const GePrintInfo* b, Extent* outA, Extent* outB) {
  // Margins run left, top, right, bottom, and the far edges are inclusive: pageX 0, width 8000 and
  // side margins of 250 give 250 to 7749. A null set-up leaves its output untouched.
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

void gePresentationLayouts(GE* ge) {
  static constexpr int32_t kTitle[5] = {0, 1, 2, 3, 3}, kOther[5] = {1, 2, 2, 3, 3};
  for (int i = 0; i < ge->pageCount; i++) std::copy(i ? kOther : kTitle, (i ? kOther : kTitle) + 5, ge->pages[i].layoutId);
}

thing* getTemplatePlaceHolder(GE*, Page* page, int kind) {
  GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (const TemplateData* d = gePlaceholder(g->members[i]); d && d->placeholderKind == kind) return g->members[i];
  return nullptr;
}

// A match in kind returns at once; otherwise the last empty placeholder of another kind is the
// fallback. With empties of kinds 1 and 2 and a wanted kind 4, the one of kind 2 comes back. The
// result is null when t is no placeholder.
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
  // The scheme has to be in the page before grApplyPageColorScheme reads it at the end.
  copySchemeInto(ge, tm->masters[0].scheme, &page->scheme);
  std::copy(tm->masters[0].backgroundWords, tm->masters[0].backgroundWords + 4, page->backgroundWords);
  if (!page->background) {
    page->background = static_cast<thing*>(gloc(ge, sizeof(thing)));
    if (page->background) {
      // The scratch page exists to supply an initialised group, which the background takes over by
      // plain assignment.
      Page scratch;
      gInitPage(ge, &scratch);
      *page->background = scratch.group;
      ThingAttr& a = page->background->attr;
      a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = a.w[TA_SHADOW_TYPE] = 0;
    }
  }
  grApplyPageColorScheme(ge, &page->scheme, page);
}

void grSetTemplatePages(GE* ge, Template* tm) {
  const ColorScheme& s = tm->masters[0].scheme;
  ThingAttr& a = ge->curAttr;
  // The reverse of schemeFromAttributes: with an unedited blank scheme these five attributes get
  // back the values they had.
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
    // The page now carries the Template's scheme, so it no longer counts as having its own. The
    // background flag is left as it was.
    pages[i].pageFlags &= ~kOwnScheme;
  }
}
