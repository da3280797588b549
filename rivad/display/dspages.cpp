#include "dspages.h"

#include <map>

#include "dscache.h"
#include "dscoords.h"
#include "dsmain.h"
#include "dsupdate.h"
#include "fmrefs.h"
#include "fmutils.h"

namespace {

struct Screen {
  std::map<int, FmPage*> copies;
  bool windowSet = false;
  int scrollY = 0, height = 0;
};
std::map<const WPX*, Screen>& screens() {
  static std::map<const WPX*, Screen> s;
  return s;
}
std::vector<DsLineRedraw>& redraws() {
  static std::vector<DsLineRedraw> r;
  return r;
}

void dropCopy(WPX* wp, FmPage* copy) {
  FmCleanPage(wp, copy);
  delete copy;
}

// A copy keeps the layout's bead references as the beads move: a page not laid out
// again after an edit before it is still the copy's.
void shiftCopies(WPX* wp, int n, int index, int markers) {
  // So do the display's pages, which the hit tests and the cursor read: quick
  // formatting copies in only the lines it laid again, and a click in a cell of the
  // same row must not find the bead that stood there before the typing. A remote
  // client's pages are shifted by its own hook.
  if (DsDisplay* d = DsStateOf(wp); d && !wp->remoteClient)
    FmShiftPageRefs(wp, d->dispPages, d->dispPageCount, n, index, markers);
  auto s = screens().find(wp);
  if (s == screens().end()) return;
  for (auto& [num, copy] : s->second.copies) FmShiftPageRefs(wp, copy, 1, n, index, markers);
}

}  // namespace

void FmPageOnScreen(WPX* wp, int n, bool on) {
  Screen& s = screens()[wp];
  auto it = s.copies.find(n);
  if (on && it == s.copies.end()) {
    FmShiftScreenCopiesHook = shiftCopies;
    auto* copy = new FmPage{};
    if (n >= 0 && n < wp->numPages) FmCopyPage(wp, &wp->pages[n], copy);
    copy->pageNum = n;
    s.copies[n] = copy;
  } else if (!on && it != s.copies.end()) {
    dropCopy(wp, it->second);
    s.copies.erase(it);
  }
}

FmPage* DsDisplayPage(WPX* wp, int n) {
  auto s = screens().find(wp);
  if (s == screens().end()) return nullptr;
  auto it = s->second.copies.find(n);
  return it == s->second.copies.end() ? nullptr : it->second;
}

std::vector<int> DsPagesOnScreen(WPX* wp) {
  std::vector<int> out;
  if (auto s = screens().find(wp); s != screens().end())
    for (const auto& [n, copy] : s->second.copies) out.push_back(n);
  return out;
}

int DsUpdateScreenCopy(WPX* wp, FmPage* page) {
  FmPage* copy = DsDisplayPage(wp, page->pageNum);
  if (!copy) return 0;
  FmCopyPage(wp, page, copy);
  copy->status |= FM_PAGE_DISPLAYCOPY;
  return 1;
}

void DsUpdatePage(WPX* wp, FmPage* page) {
  if (DsUpdate(wp, page)) redraws().push_back({-1, std::to_string(page->pageNum)});
}

namespace {
[[maybe_unused]] const bool gForgetInstalled = (FmForgetDisplayPagesHook = DsForgetPages, true);
}  // namespace

void DsForgetPages(WPX* wp) {
  DsTossCache(wp);
  auto s = screens().find(wp);
  if (s == screens().end()) return;
  for (auto& [n, copy] : s->second.copies) dropCopy(wp, copy);
  screens().erase(s);
}

void DsSetWindow(WPX* wp, int scrollY, int height) {
  Screen& s = screens()[wp];
  s.windowSet = true;
  s.scrollY = scrollY;
  s.height = height;
}

bool DsInWindow(WPX* wp, int top, int bottom) {
  auto s = screens().find(wp);
  if (s == screens().end() || !s->second.windowSet) return true;
  return bottom > s->second.scrollY && top < s->second.scrollY + s->second.height;
}

namespace {

// The window's line in the place of a line of the layout's screen copy: the same
// page, rect, urect and line index in the display's page in pixels. The old line is
// kept in saved; the new one (in mils, or none) takes its place, converted.
void redrawWindowLine(WPX* wp, const FmLine* line, const FmLine* after) {
  // The old line may be a copy outside its urect: the new one is in place.
  if (after) line = after;
  const FmURect* u = line->urect;
  if (!u || !u->rect || !u->rect->page || !wp->display) return;
  const FmRect* r = u->rect;
  const FmPage* copy = r->page;
  const int ri = int(r - copy->rects), ui = int(u - r->urects), li = int(line - u->lines);
  FmPage* page = nullptr;
  for (int i = 0; i < wp->display->dispPageCount && !page; ++i)
    if (wp->display->dispPages[i].pageNum == copy->pageNum) page = &wp->display->dispPages[i];
  if (!page || ri < 0 || ri >= page->numRects || ui < 0 || ui >= page->rects[ri].numURects || li < 0 ||
      li >= page->rects[ri].urects[ui].numLines)
    return;
  FmLine* shown = &page->rects[ri].urects[ui].lines[li];
  FmLine saved{};
  saved.urect = shown->urect;
  FmCopyLine(wp, shown, &saved);
  DsCopyGobExtras(wp, shown, &saved);
  if (after) {
    FmCopyLine(wp, after, shown);
    DsConvertLineCoords(wp, shown);
  } else {
    FmCleanLine(wp, shown);
    shown->start = shown->end = {0, 0};
  }
  DsQuickUpdate(wp, &saved, after ? shown : nullptr, ri, ui, li);
  FmCleanLine(wp, &saved);
}

}  // namespace

void DsQuickUpdate(WPX* wp, const FmLine* before, const FmLine* after) {
  DsLineRedraw r{after->start.bead, ""};
  for (int g = 0; g < after->numGobs; ++g)
    if (after->gobs[g].kind == FM_TEXT && after->gobs[g].text) r.text += after->gobs[g].text;
  redraws().push_back(r);
  redrawWindowLine(wp, before, after);
}

void DsEraseLine(WPX* wp, const FmLine* line) {
  redraws().push_back({line->start.bead, "(erased)"});
  redrawWindowLine(wp, line, nullptr);
}

const std::vector<DsLineRedraw>& DsRecordedRedraws() { return redraws(); }
void DsClearRecordedRedraws() { redraws().clear(); }
