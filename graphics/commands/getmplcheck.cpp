// Small services of presentations: a template's attribute records following a change
// of its colour scheme, the two placeholders of a notes page, and the number of build
// positions a slide layout has.
#include "cvtpage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "getmplcheck.h"

namespace {

// Scheme slots: title, text, line and fill foreground and background, then shadow.
constexpr int kTitleFg = 0, kTitleBg = 1, kTextFg = 2, kTextBg = 3, kLineFg = 4, kLineBg = 5, kFillFg = 6,
              kShadow = 23;
constexpr int kBulletColour = TA_PARA0 + 5;

void store(ThingAttr& a, int word, int32_t value) {
  if (a.w[word] != value) taSet(a, word, value);
}

int roleOf(const thing* t) {
  const auto* d = t && t->kind == TEMPLATE ? static_cast<const TemplateData*>(t->data) : nullptr;
  return d ? d->placeholderKind : -1;
}

}  // namespace

void checkTemplateAttrs(GE* ge, const ColorScheme* old) {
  Template* tm = ge->tmpl;
  if (!tm || !old) return;
  const int32_t* now = tm->masters[0].scheme.colors;
  const int32_t* was = old->colors;
  ThingAttr* titles[2] = {&tm->titleAttr[0], &tm->titleAttr[1]};
  ThingAttr* texts[12];
  for (int i = 0; i < 6; i++) texts[i] = &tm->slideAttr[i], texts[6 + i] = &tm->notesAttr[i];
  const auto changed = [&](int slot) { return now[slot] != was[slot]; };
  const auto all = [&](int word, int slot) {
    for (ThingAttr* a : titles) store(*a, word, now[slot]);
    for (ThingAttr* a : texts) store(*a, word, now[slot]);
  };
  if (changed(kTitleFg))
    for (ThingAttr* a : titles) store(*a, TA_FILL_FG, now[kTitleFg]);
  if (changed(kTitleBg))
    for (ThingAttr* a : titles) store(*a, TA_FILL_BG, now[kTitleBg]);
  if (changed(kTextFg))
    for (ThingAttr* a : texts) store(*a, TA_FILL_FG, now[kTextFg]);
  if (changed(kTextBg))
    for (ThingAttr* a : texts) store(*a, TA_FILL_BG, now[kTextBg]);
  if (changed(kLineFg)) all(TA_LINE_FG, kLineFg);
  if (changed(kLineBg)) all(TA_LINE_BG, kLineBg);
  if (changed(kFillFg)) all(kBulletColour, kFillFg);
  if (changed(kShadow)) all(TA_SHADOW_COLOR, kShadow);
}

void gCheckNotesPlaceholders(GE* ge, int* role5, int* role6) {
  *role5 = *role6 = 0;
  const GroupData* g = ge->paintList ? geMembers(ge->paintList) : nullptr;
  for (int i = 0; g && i < g->count; i++) {
    const int role = roleOf(g->members[i]);
    if (role == 5) *role5 = 1;
    if (role == 6) *role6 = 1;
  }
}

void gSetNotesPlaceholders(GE* ge, int want5, int want6, int rebuild) {
  if (rebuild) {
    grCreateTemplateMasters(ge, ge->curPage, 0, 1);
    return;
  }
  int has5 = 0, has6 = 0;
  gCheckNotesPlaceholders(ge, &has5, &has6);
  if (want5 && !has5) tCreateTemplate(ge, 14, 5);
  if (want6 && !has6) tCreateTemplate(ge, 15, 6);
}

int grCountTemplateObjects(GE* ge, int page) {
  if (page < 0 || page >= ge->pageCount) return 0;
  // The positions of each layout; the big object page and unknown codes have the
  // title and one object, as the basic page does.
  static constexpr int kPositions[11] = {2, 2, 3, 3, 4, 4, 4, 4, 5, 0, 2};
  const int layout = ge->pages[page].layoutId[0];
  return layout >= 0 && layout <= 10 ? kPositions[layout] : 2;
}
