// The page table and paint list of a presentation's views: master views park the
// slides in the Template and show their master, and the area placeholders of the
// masters are stored when a master view is left and made again when it is entered.
// These reach the editor's page list and window, so converters never link them.
#include <cstring>

#include "cvtpage.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "geoutline.h"
#include "gepage.h"

namespace {

// The master page a view shows, or null for the views of the slides.
Page* masterOfView(Template* tm, int view) {
  switch (view) {
    case 2: return &tm->masters[0];
    case 4: return &tm->masters[1];
    case 6: return &tm->masters[2];
    case 8: return &tm->masters[3];
    default: return nullptr;
  }
}

// The area of the Template that an area placeholder (kind 8 to 11) shows.
Extent* areaOf(Template* tm, int kind) {
  switch (kind) {
    case 8: return &tm->slideExt[0];
    case 9: return &tm->slideExt[1];
    case 10: return &tm->notesExt[0];
    case 11: return &tm->notesExt[1];
    default: return nullptr;
  }
}

}  // namespace

void grSavePageInfo(GE* ge) {
  Template* tm = ge->tmpl;
  tm->pageCount = ge->pageCount;
  tm->savedCurPage = ge->curPage;
  tm->savedNextPage = ge->nextPage;
  tm->pages = ge->pages;
  tm->savedViewList = ge->viewList;
}

void grRestoreOldPageInfo(GE* ge) {
  const Template* tm = ge->tmpl;
  ge->pageCount = tm->pageCount;
  ge->curPage = tm->savedCurPage;
  ge->nextPage = tm->savedNextPage;
  ge->pages = tm->pages;
  ge->viewList = tm->savedViewList;
}

int grLoadPageInfo(GE* ge) {
  if (ge->docKind != 2 || !ge->tmpl || ge->tmpl->pageCount > 0) return 0;
  Page* master = masterOfView(ge->tmpl, ge->presView);
  if (!master) return 0;
  grSavePageInfo(ge);
  ge->pageCount = 1;
  ge->curPage = ge->nextPage = 0;
  ge->pages = master;
  ge->viewList = nullptr;
  return 1;
}

int grRestorePageInfo(GE* ge) {
  Template* tm = ge->tmpl;
  if (ge->docKind != 2 || !tm || tm->pageCount <= 0) return 0;
  grRestoreOldPageInfo(ge);
  tm->pageCount = tm->savedCurPage = tm->savedNextPage = 0;
  tm->pages = nullptr;
  tm->savedViewList = nullptr;
  return 1;
}

int gr_copy_vector(GE*, Extent* destination, const Extent* source) {
  if (std::memcmp(destination, source, sizeof *destination) == 0) return 0;
  *destination = *source;
  return 1;
}

thing* grGetThinglist(GE* ge, int pageIndex) {
  if (pageIndex < 0 || pageIndex >= ge->pageCount || !ge->pages) return nullptr;
  Page& page = ge->pages[pageIndex];
  if (ge->docKind == 2) {
    if ((ge->presView == 3 || ge->presView == 5) && ge->viewList) return &ge->viewList->group;
    if (ge->presView == 7) return page.notes;
  }
  return &page.group;
}

thing* grLoadThinglist(GE* ge) {
  ge->paintList = grGetThinglist(ge, ge->curPage);
  return ge->paintList;
}

int grLoadPaintlist(GE* ge) {
  if (ge->presView == ge->loadedView) return ge->presView;
  // The outline's segments exist only in its view.
  if (ge->loadedView == 5) gResetOutlineInfo(ge);
  Template* tm = ge->tmpl;
  const bool presentation = ge->docKind == 2 && tm;
  const bool slideMaster = presentation && ge->presView == 2, notesMaster = presentation && ge->presView == 8;
  bool seen[12] = {};
  // The area placeholders of the view left store their rectangles in the Template.
  if (GroupData* g = tm ? geMembers(ge->paintList) : nullptr) {
    for (int i = g->count - 1; i >= 0; i--) {
      const thing* m = g->members[i];
      const TemplateData* td = gePlaceholder(m);
      Extent* area = td ? areaOf(tm, td->placeholderKind) : nullptr;
      if (!area) continue;
      if (gr_copy_vector(ge, area, &td->area)) ge->renderFlags |= td->placeholderKind <= 9 ? 0x01 : 0x02;
      seen[td->placeholderKind] = true;
      removeFromPaintList(ge, i);
    }
  }
  const int restored = grRestorePageInfo(ge);
  const bool mastersChanged = ge->renderFlags & 0x03;
  if (mastersChanged) {
    for (int p = 0; p < ge->pageCount; p++)
      grCreateTemplateMasters(ge, p, ge->renderFlags & 0x01, (ge->renderFlags & 0x02) >> 1);
    ge->renderFlags &= uint8_t(~0x03);
    if (tm) {
      tm->changeFlags[0] &= uint8_t(~(0x04 | 0x08 | 0x10 | 0x20 | 0x80));
      tm->changeFlags[1] &= 0x08;
    }
  }
  const int loaded = grLoadPageInfo(ge);
  if (loaded || restored) {
    gResetPage(ge);
    if (ge->docKind == 2) {
      grLoadThinglist(ge);
      if (ge->presView != 3 && ge->presView != 5)
        geWindowHooks().grZoomToFit(ge, (ge->textBoxPrefs & 0x10) && (ge->textFlags & 0x04) ? 100 : 0, 0);
    }
  }
  // Entering a master view: the area placeholders its areas need, made anew.
  if (slideMaster || notesMaster) {
    const int first = slideMaster ? 8 : 10;
    for (int kind = first; kind < first + 2; kind++) {
      if (seen[kind]) continue;
      thing* t = makeThing(ge, TEMPLATE, &ge->curAttr);
      if (!t) continue;
      auto* td = static_cast<TemplateData*>(t->data);
      td->area = *areaOf(tm, kind);
      td->placeholderKind = kind;
      td->value = kind + 4;
      t->id = 0;
      calcExtents(ge, t);
      tAddToPaintList(ge, t, -1, 0);
    }
  }
  ge->loadedView = ge->presView;
  return ge->loadedView;
}
