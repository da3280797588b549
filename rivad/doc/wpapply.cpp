// Applying attributes and tab stops.
#include "wpapply.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fmrefs.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpundo.h"

namespace {

WpTextGroup* textGroupOf(EdBead* b) { return const_cast<WpTextGroup*>(WpBeadTextGroup(b)); }

bool hasTextAttrs(int cls) { return cls == ED_TEXT || cls == ED_PARAGRAPH || cls == ED_STYLE || cls == ED_ERROR; }

template <typename Fn>
void forEachSelection(WPX* wp, Fn fn) {
  int cookie = 0, column = 0;
  WpRange r{};
  while (WpGetNextSelection(wp, &cookie, &column, &r)) fn(r);
}

// Every PARAGRAPH from the first at or after the range's start to its last paragraph.
template <typename Fn>
void forEachPara(WPX* wp, WpRange r, Fn fn) {
  const int first = EdTrySearchForBeadType(wp, r.start.bead, ED_PARAGRAPH, 0);
  if (!first) return;
  const int last = std::max(first, WpFindLastParaInRange(wp, r));
  for (int i = first; i <= last && i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH) fn(i);
}

template <typename Fn>
void changePara(WPX* wp, int i, Fn fn) {
  auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
  fn(copy);
  edReplaceBead(wp, i, copy);
}

void markRangeParas(WPX* wp, WpRange r) {
  const int first = EdTrySearchForBeadType(wp, r.start.bead, ED_PARAGRAPH, 0);
  if (first) FmBeadsChanged(wp, WpFindFirstBeadOfPara(wp, first), std::max(first, WpFindLastParaInRange(wp, r)));
}

// The stops of a record as a vector, and back onto a copy of the bead.
std::vector<WpTabStop> stopsOf(const WpParaRec* rec) {
  const WpTabStop* t = WpRecTabs(rec);
  return std::vector<WpTabStop>(t, t + rec->numTabs);
}

void setLocalStops(WPX* wp, EdParagraphBead* p, const std::vector<WpTabStop>& stops) {
  p->attrs = edNormalizePooledParaAttrsSize(wp, p->attrs, int(stops.size()));
  p->attrs->localTabs = -1;
  if (!stops.empty()) std::memcpy(WpRecTabs(p->attrs), stops.data(), stops.size() * sizeof(WpTabStop));
}

// The effective stops of a paragraph, deleted ones left out.
std::vector<WpTabStop> effectiveStops(WPX* wp, int para) {
  std::vector<WpTabStop> out(WP_MAX_TABS);
  out.resize(size_t(std::max(0, WpResolveParaTabs(wp, out.data(), para))));
  out.erase(std::remove_if(out.begin(), out.end(), [](const WpTabStop& t) { return t.tabKind & WP_TAB_DELETED; }),
            out.end());
  return out;
}

int nearStop(WPX* wp, const std::vector<WpTabStop>& stops, int32_t position) {
  for (size_t k = 0; k < stops.size(); ++k)
    if (inTabLocus(wp, stops[k].position, position)) return int(k);
  return -1;
}

// Runs fn on a copy of each paragraph of the range holding its effective stops as local.
template <typename Fn>
void editStops(WPX* wp, WpRange r, const char* label, Fn fn) {
  WpUndoStart(wp, label);
  markRangeParas(wp, r);
  forEachPara(wp, r, [&](int i) {
    auto* copy = static_cast<EdParagraphBead*>(wpCopyParaWithLocalTabs(wp, i));
    std::vector<WpTabStop> stops = stopsOf(copy->attrs);
    if (fn(i, stops)) {
      setLocalStops(wp, copy, stops);
      edReplaceBead(wp, i, copy);
    } else {
      EdFreeBead(wp, copy);
    }
  });
  WpUndoEnd(wp, label);
}

struct EuroFace {
  const char* from;
  const char* to;
};
constexpr const char* kEuroFaces[] = {"Century Schoolbook", "Cloisterblack", "Courier Swa", "Dutch",
                                      "Freeform", "Shelley", "Snowcap", "Swiss", "Swiss Narrow",
                                      "Zapf Calligraphic"};
constexpr EuroFace kEuroMap[] = {
    {"Helvetica", "Swiss"},           {"Courier", "Courier Swa"},
    {"Helvetica Narrow", "Swiss Narrow"}, {"Zapf Chancery", "Shelly"},
    {"Palatino", "Zapf Calligraphic"}, {"Bookman", "Century Schoolbook"},
    {"New Century Schoolbook", "Century Schoolbook"}, {"Avant Garde", "Century Schoolbook"},
};

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

void edApplyAttrs(WPX* wp, uint32_t set, const uint32_t* inherit, const WpTextAttrs* values, WpRange* r) {
  edSplitStartAndEndBeads(wp, r);
  for (int i = r->start.bead; i && i <= r->end.bead; i = WpNextVisibleBead(wp, i)) {
    if (!hasTextAttrs(WpClassOf(wp, i))) continue;
    WpTextAttrs resolved{};
    WpResolveTextAttrs(wp, &resolved, i);
    const WpTextGroup* g = WpBeadTextGroup(wp->beads[i]);
    WpTextAttrs local = g->v;
    uint32_t mask = g->textMask;
    if (inherit) {
      const uint32_t dropped = set & *inherit;
      set &= ~dropped;
      mask &= ~dropped;
    }
    uint32_t eq = set;
    WpMatchTextAttrs(wp, &eq, values, &resolved);
    const uint32_t differ = set & ~eq & 0xFFFFu;
    WpMergeAttrs(wp, &local, ~differ & 0xFFFFu, values);
    mask |= differ;
    if (mask == g->textMask && std::memcmp(&local, &g->v, sizeof local) == 0) continue;
    EdBead* copy = edCopyBead(wp, wp->beads[i]);
    textGroupOf(copy)->v = local;
    textGroupOf(copy)->textMask = uint16_t(mask);
    edReplaceBead(wp, i, copy);
  }
}

void WpApplyAttrsAndInherits(WPX* wp, uint32_t set, const uint32_t* inherit, const WpTextAttrs* values) {
  if (WpHaveSelection(wp)) {
    forEachSelection(wp, [&](WpRange r) { edApplyAttrs(wp, set, inherit, values, &r); });
    return;
  }
  // Without a selection the attributes go to typing.
  WpTextAttrs merged = *values;
  WpMergeAttrs(wp, &merged, set, &wp->typingAttrs);
  wp->typingAttrs = merged;
  wp->typingFlags |= set;
  merged = *values;
  WpMergeAttrs(wp, &merged, set, &wp->selTextAttrs);
  wp->selTextAttrs = merged;
  wp->selTextFlags |= set;
  WpAddActionListItem(wp, {WP_ACT_NOTICE, "", 10022, 1});
}

void WpApplyAttrs(WPX* wp, uint32_t set, const WpTextAttrs* values) {
  WpApplyAttrsAndInherits(wp, set, nullptr, values);
}

void WpResetSelelectedTextAttrs(WPX* wp) {
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    int last = r.end.bead;
    if (r.end.offset == 0 && last > r.start.bead) last = WpPrevVisibleBead(wp, last);
    for (int i = r.start.bead; i && i <= last; i = WpNextVisibleBead(wp, i)) {
      if (!hasTextAttrs(WpClassOf(wp, i)) || !WpBeadTextGroup(wp->beads[i])->textMask) continue;
      EdBead* copy = edCopyBead(wp, wp->beads[i]);
      textGroupOf(copy)->v = {};
      textGroupOf(copy)->textMask = 0;
      edReplaceBead(wp, i, copy);
    }
  });
  WpUndoEnd(wp, "Attributes");
}

void WpApplyParaAttrs(WPX* wp, uint32_t mask, const WpParaAttrs* values) {
  WpParaAttrs v = *values;
  if (mask & WP_PM_LEVEL) v.level = int16_t(std::clamp<int>(v.level, 0, 9));
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    int first = 0, last = 0;
    forEachPara(wp, r, [&](int i) {
      changePara(wp, i, [&](EdParagraphBead* p) {
        WpParaAttrs merged = v;
        WpMergeParaAttrs(wp, &merged, mask, &p->attrs->para.v);
        p->attrs->para.v = merged;
        p->attrs->para.paraMask |= mask;
      });
      if (!first) first = i;
      last = i;
    });
    if ((mask & WP_PM_LEVEL) && first) WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, first), last);
  });
  WpUndoEnd(wp, "Attributes");
}

void WpApplySavedAtts(WPX* wp) {
  if (!wp->savedParaBead) return;
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    forEachPara(wp, r, [&](int i) { edReplaceBead(wp, i, edCopyBead(wp, wp->savedParaBead)); });
  });
  WpUndoEnd(wp, "Attributes");
}

void EdSetParaIndents(WPX* wp, WpRange r, int32_t first, int32_t left, int32_t right) {
  WpUndoStart(wp, "Indents");
  markRangeParas(wp, r);
  forEachPara(wp, r, [&](int i) {
    changePara(wp, i, [&](EdParagraphBead* p) {
      p->attrs->para.v.firstIndent = first;
      p->attrs->para.v.leftIndent = left;
      p->attrs->para.v.rightIndent = right;
      p->attrs->para.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT;
    });
  });
  WpUndoEnd(wp, "Indents");
}

bool inTabLocus(WPX*, int32_t tab, int32_t position) { return std::abs(tab - position) < 21; }

EdBead* wpCopyParaWithLocalTabs(WPX* wp, int para) {
  EdBead* copy = edCopyBead(wp, wp->beads[para]);
  if (copy->beadClass != ED_PARAGRAPH) return copy;
  auto* p = static_cast<EdParagraphBead*>(copy);
  if (p->attrs->localTabs) return copy;
  std::vector<WpTabStop> stops(WP_MAX_TABS);
  stops.resize(size_t(std::max(0, WpResolveParaTabs(wp, stops.data(), para))));
  setLocalStops(wp, p, stops);
  return copy;
}

int EdInsertTabInRange(WPX* wp, int32_t position, int kind, const char* decimal, const char* leader, WpRange r) {
  if (kind < 0 || kind > 4) return WP_ERR_TAB_KIND;
  if (kind == 4) return 0;
  const uint8_t dec = uint8_t(decimal && *decimal ? *decimal : '.');
  if (!leader) leader = "";
  editStops(wp, r, "Add Tab", [&](int para, std::vector<WpTabStop>& stops) {
    const std::vector<WpTabStop> eff = effectiveStops(wp, para);
    const int e = nearStop(wp, eff, position);
    if (e >= 0 && (eff[size_t(e)].tabKind & WP_TAB_KIND) == kind &&
        (std::strncmp(eff[size_t(e)].leader, leader, 7) == 0 || (kind == 3 && eff[size_t(e)].decimalChar == dec)))
      return false;
    WpTabStop* t = nullptr;
    for (WpTabStop& s : stops)
      if (inTabLocus(wp, s.position, position)) {
        t = &s;
        break;
      }
    if (!t) {
      auto at = std::find_if(stops.begin(), stops.end(), [&](const WpTabStop& s) { return s.position >= position; });
      at = stops.insert(at, WpTabStop{});
      at->position = position;
      t = &*at;
    }
    t->tabKind = uint8_t((t->tabKind & ~WP_TAB_KIND) | kind);
    std::memset(t->leader, 0, sizeof t->leader);
    std::strncpy(t->leader, leader, 7);
    t->decimalChar = dec;
    return true;
  });
  return 0;
}

void EdDeleteTabInRange(WPX* wp, int32_t position, WpRange r) {
  editStops(wp, r, "Delete Tab", [&](int, std::vector<WpTabStop>& stops) {
    const int k = nearStop(wp, stops, position);
    if (k < 0) return false;
    stops.erase(stops.begin() + k);
    return true;
  });
}

void EdMoveTabInRange(WPX* wp, int32_t oldPosition, int32_t newPosition, WpRange r) {
  editStops(wp, r, "Move Tab", [&](int, std::vector<WpTabStop>& stops) {
    int k = nearStop(wp, stops, oldPosition);
    if (k < 0) return false;
    stops[size_t(k)].position = newPosition;
    // Exchanges with the neighbours keep the stops in ascending order.
    while (k + 1 < int(stops.size()) && stops[size_t(k)].position > stops[size_t(k) + 1].position) {
      std::swap(stops[size_t(k)], stops[size_t(k) + 1]);
      ++k;
    }
    while (k > 0 && stops[size_t(k)].position < stops[size_t(k) - 1].position) {
      std::swap(stops[size_t(k)], stops[size_t(k) - 1]);
      --k;
    }
    return true;
  });
}

int WpSetTabsInRange(WPX* wp, const WpTabStop* given, int n, WpRange r) {
  std::vector<WpTabStop> stops(given, given + std::max(0, n));
  for (WpTabStop& s : stops) s.tabKind &= WP_TAB_KIND;
  editStops(wp, r, "Set Tabs", [&](int, std::vector<WpTabStop>& local) {
    local = stops;
    return true;
  });
  return 0;
}

void WpInheritTabsInRange(WPX* wp, WpRange r) {
  WpUndoStart(wp, "Inherit Tabs");
  markRangeParas(wp, r);
  forEachPara(wp, r, [&](int i) {
    changePara(wp, i, [&](EdParagraphBead* p) {
      p->attrs->localTabs = 0;
      p->attrs->numTabs = 0;
    });
  });
  WpUndoEnd(wp, "Inherit Tabs");
}

bool WpFontHasEuro(const char* face) {
  for (const char* f : kEuroFaces)
    if (same(face, f)) return true;
  return false;
}

void WpSetEuroFont(WPX* wp, WpTextAttrs* values) {
  const char* to = "Dutch";
  for (const EuroFace& m : kEuroMap)
    if (same(values->face, m.from)) to = m.to;
  values->face = WpFontName(wp, to);
}

void WpEuroFontFix(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    WpTextAttrs a{};
    WpResolveTextAttrs(wp, &a, i);
    if (WpFontHasEuro(a.face) || same(a.face, "Symbol") || same(a.face, "Zapf Dingbats")) continue;
    const char* s = EdBeadText(WpBead<EdTextBead>(wp, i));
    const char* euro = nullptr;
    for (const char* p = s; *p; ++p)
      if (static_cast<unsigned char>(*p) == 128 || static_cast<unsigned char>(*p) == 164) {
        euro = p;
        break;
      }
    if (!euro) continue;
    const int at = int(euro - s);
    WpSetEuroFont(wp, &a);
    WpRange r{{i, at}, {i, at + 1}};
    edApplyAttrs(wp, WP_TM_FACE, nullptr, &a, &r);
    i = r.end.bead;
  }
}
