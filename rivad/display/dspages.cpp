#include "dspages.h"

#include <map>

#include "dscache.h"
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

}  // namespace

void FmPageOnScreen(WPX* wp, int n, bool on) {
  Screen& s = screens()[wp];
  auto it = s.copies.find(n);
  if (on && it == s.copies.end()) {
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

int DsUpdate(WPX* wp, FmPage* page) {
  FmPage* copy = DsDisplayPage(wp, page->pageNum);
  if (!copy) return 0;
  FmCopyPage(wp, page, copy);
  copy->status |= FM_PAGE_DISPLAYCOPY;
  return 1;
}

void DsUpdatePage(WPX* wp, FmPage* page) {
  if (DsUpdate(wp, page)) redraws().push_back({-1, std::to_string(page->pageNum)});
}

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

void DsQuickUpdate(WPX*, const FmLine*, const FmLine* after) {
  DsLineRedraw r{after->start.bead, ""};
  for (int g = 0; g < after->numGobs; ++g)
    if (after->gobs[g].kind == FM_TEXT && after->gobs[g].text) r.text += after->gobs[g].text;
  redraws().push_back(r);
}

void DsEraseLine(WPX*, const FmLine* line) { redraws().push_back({line->start.bead, "(erased)"}); }

const std::vector<DsLineRedraw>& DsRecordedRedraws() { return redraws(); }
void DsClearRecordedRedraws() { redraws().clear(); }
