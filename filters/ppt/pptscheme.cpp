// Colour schemes: the master's scheme in use becomes the template's colours and
// those of its attribute records; a slide's or the title master's own scheme is
// kept on its page, marked when it differs from what the page held.

#include <cstring>
#include <utility>

#include "cvtcmap.h"
#include "escher.h"
#include "ofutil.h"
#include "pptstate.h"

namespace {

// Colour-map indices of a PowerPoint scheme, in its order.
enum : int { kBack, kText, kShadow, kTitle, kFill, kAccent1, kAccent2, kAccent3 };

// The scheme slots of a page: title (0, 1), text and lines (2 to 5), fills (6, 7),
// accents 1 to 3 (8 to 10), shadow (23), the custom count (24); the background
// colour is the third background word.
bool storeScheme(GE* ge, Page& page, const int (&c)[8], bool ownBackground = false) {
  int32_t* s = page.scheme.colors;
  const int32_t want[] = {c[kTitle], c[kTitle], c[kText],    c[kText],    c[kText],    c[kText],
                          c[kFill],  c[kFill],  c[kAccent1], c[kAccent2], c[kAccent3]};
  bool changed = std::memcmp(s, want, sizeof want) != 0 || s[23] != c[kShadow] ||
                 (!ownBackground && page.backgroundWords[2] != c[kBack]) || s[24] != 0;
  std::memcpy(s, want, sizeof want);
  s[23] = c[kShadow];
  s[24] = 0;
  gfree(ge, page.scheme.custom);
  page.scheme.custom = nullptr;
  page.backgroundWords[2] = c[kBack];
  return changed;
}

// A solid full fill shows the background colour.
void solidBackground(Page& page) {
  if (page.backgroundWords[0] == 1000 && page.backgroundWords[1] == 5) page.backgroundWords[3] = page.backgroundWords[2];
}

void colourAttr(ThingAttr& a, int text, int line, int shadow) {
  taSet(a, TA_FILL_FG, text);
  taSet(a, TA_FILL_BG, text);
  taSet(a, TA_LINE_FG, line);
  taSet(a, TA_LINE_BG, line);
  taSet(a, TA_SHADOW_COLOR, shadow);
}

void applyToTemplate(GE* ge, const int (&c)[8]) {
  Template* t = ge->tmpl;
  storeScheme(ge, t->masters[0], c);
  if (ppt->scratch.masterBackground >= 0) t->masters[0].backgroundWords[2] = ppt->scratch.masterBackground;
  solidBackground(t->masters[0]);
  for (ThingAttr& a : t->titleAttr) colourAttr(a, c[kTitle], c[kText], c[kShadow]);
  for (ThingAttr& a : t->slideAttr) colourAttr(a, c[kText], c[kText], c[kShadow]);
  for (ThingAttr& a : t->notesAttr) colourAttr(a, c[kText], c[kText], c[kShadow]);
  // The template's level records mirror the body levels.
  for (int i = 0; i < 5; ++i) t->levels[i] = t->slideAttr[1 + i];
}

}  // namespace

void doColorSchemeAtom(GE* ge, CvtState*, const uint32_t (&rgb)[8], uint32_t parent, int apply) {
  mlKvColormap(ge);
  int c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = NoDupLoadRGBCmapEntry(ge, nullptr, 0, 0, int(rgb[i] & 0xFF), int((rgb[i] >> 8) & 0xFF),
                                 int((rgb[i] >> 16) & 0xFF), 0);
  pptScratch& s = ppt->scratch;
  if (parent == kPptMainMaster || parent == kPptScheme95) {
    if (apply == 1 && ge->tmpl) applyToTemplate(ge, c);
    return;
  }
  Page* page = nullptr;
  if (s.titleMasterMode && ge->tmpl) page = ge->tmpl->extraPage;
  else if (s.slideMode && ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount) page = &ge->pages[ge->curPage];
  if (!page) return;
  const int32_t held = page->backgroundWords[2];
  if (storeScheme(ge, *page, c, s.backgroundGiven)) page->pageFlags |= 0x08;
  // The page's background shape came first and its colour stands.
  if (s.backgroundGiven) {
    page->backgroundWords[2] = held;
    if (held != s.backgroundColour) {
      page->backgroundWords[2] = s.backgroundColour;
      page->pageFlags |= 0x04;
    }
    s.backgroundGiven = false;
  }
  if (s.slideMode) solidBackground(*page);
}

void pptSetBackground(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  int32_t percent = 0, kind = 0, first = 0, second = 0;
  ppt_set_fill_type(ge, st, &percent, &kind);
  ppt_set_fill_color(ge, st, &first, &second);
  if (st->escher.flags & kEscSwapFillColors) {
    st->escher.flags &= uint8_t(~kEscSwapFillColors);
    std::swap(first, second);
  }
  const bool solid = percent == 1000 && kind == 5;
  if (s.mainMasterMode && ge->tmpl) {
    int32_t* w = ge->tmpl->masters[0].backgroundWords;
    w[0] = percent;
    w[1] = kind;
    if (!solid) w[3] = second;
    // The shape's own fill colour fills every slide that has no background of its
    // own (LibreOffice gives the master's colour so); the scheme's background
    // colour is only the default.
    if (ppt->opt && (ppt->opt->fillBits & kFillColor)) {
      s.masterBackground = w[2] = first;
      solidBackground(ge->tmpl->masters[0]);
    }
  } else if (s.titleMasterMode && ge->tmpl && ge->tmpl->extraPage) {
    Page& page = *ge->tmpl->extraPage;
    page.backgroundWords[0] = percent;
    page.backgroundWords[1] = kind;
    page.backgroundWords[3] = second;
    page.backgroundWords[2] = first;
    page.pageFlags |= 0x04;
    s.backgroundGiven = true;
    s.backgroundColour = first;
  } else if (s.slideMode && ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount &&
             ppt->opt && (ppt->opt->fillBits & kFillType)) {
    Page& page = ge->pages[ge->curPage];
    page.backgroundWords[0] = percent;
    page.backgroundWords[1] = kind;
    page.backgroundWords[2] = first;
    page.backgroundWords[3] = second;
    solidBackground(page);
    page.pageFlags |= 0x04;
    s.backgroundGiven = true;
    s.backgroundColour = first;
  }
}

int pptSchemeColour(GE* ge, CvtState*, int index) {
  // Where the scheme's colours are kept: the background the third background
  // word, the others their scheme slots.
  static constexpr int kSlot[8] = {-1, 2, 23, 0, 6, 8, 9, 10};
  if (index < 0 || index > 7) return ge->defAttr.w[TA_FILL_FG];
  const Page* page = nullptr;
  if (ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount && (ge->pages[ge->curPage].pageFlags & 0x08))
    page = &ge->pages[ge->curPage];
  else if (ge->tmpl)
    page = &ge->tmpl->masters[0];
  if (!page) return ge->defAttr.w[TA_FILL_FG];
  return index == 0 ? page->backgroundWords[2] : page->scheme.colors[kSlot[index]];
}

int pptColour(GE* ge, CvtState* st, uint32_t word) {
  pptEscher(st);
  return ppt_get_color(ge, st, word);
}

void pptApplySchemeInUse(GE* ge, CvtState* st) {
  if (ppt->schemeFound && ge->tmpl) doColorSchemeAtom(ge, st, ppt->schemeInUse, kPptMainMaster, 1);
}

// --- Recolouring ------------------------------------------------------------------

namespace {

// The colour slots an entry may change: the two text colours, the two line
// colours and the shadow colour; a fill entry changes the first only.
constexpr int kRecolorSlots[] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};

// A thing and its colours as they were before any entry changed them, so that one
// entry's new colour is never taken for another entry's old one.
struct Before {
  thing* t;
  int32_t words[5];
};

void collect(thing* t, std::vector<Before>& out, int depth) {
  if (!t || depth > 64) return;
  Before b{t, {}};
  for (int i = 0; i < 5; ++i) b.words[i] = t->attr.w[kRecolorSlots[i]];
  out.push_back(b);
  if (t->kind == GROUP && t->data) {
    const auto* g = static_cast<const GroupData*>(t->data);
    for (int i = 0; i < g->count; ++i) collect(g->members[i], out, depth + 1);
  } else if (t->kind == TEMPLATE && t->data) {
    collect(static_cast<const TemplateData*>(t->data)->part, out, depth + 1);
  }
}

int rgbEntry(GE* ge, uint16_t r, uint16_t g, uint16_t b) { return NoDupLoadRGBCmapEntry(ge, nullptr, 0, 0, r, g, b, 0); }

}  // namespace

void doRecolorInfoAtom(GE* ge, CvtState*, const PptRecolorInfo* atom, int apply, thing* made) {
  pptScratch& s = ppt->scratch;
  if (!apply) {
    if (atom) s.recolor = *atom;
    return;
  }
  if (!s.recolor) return;
  const PptRecolorInfo info = std::move(*s.recolor);
  s.recolor.reset();
  if (!made) return;
  std::vector<Before> before;
  collect(made, before, 0);
  for (const PptRecolorEntry& e : info.entries) {
    const uint16_t* v = e.slot;
    if (!v[0]) continue;
    const int index = v[4] & 0xFF;
    const uint32_t scheme = index <= 7 ? ppt->schemeInUse[index] : 0;
    const int fresh = index > 7 ? rgbEntry(ge, v[1], v[2], v[3])
                                : rgbEntry(ge, scheme & 0xFF, (scheme >> 8) & 0xFF, (scheme >> 16) & 0xFF);
    const bool fill = v[5] != 0;
    const int old = fill ? rgbEntry(ge, v[7], v[8], v[9]) : rgbEntry(ge, v[6], v[7], v[8]);
    for (const Before& b : before)
      for (int i = 0; i < (fill ? 1 : 5); ++i)
        if (b.words[i] == old) b.t->attr.w[kRecolorSlots[i]] = fresh;
  }
}
