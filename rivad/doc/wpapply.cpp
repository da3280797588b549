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
#include "eqnedit.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wptable.h"
#include "wpundo.h"

namespace {

// The callers write through this only to a copy from edCopyBead or to a target after makePrivate,
// because a record still in the pool may serve other beads.
WpTextGroup* textGroupOf(EdBead* b) { return const_cast<WpTextGroup*>(WpBeadTextGroup(b)); }

// edApplyAttrs and WpResetSelelectedTextAttrs read the text group of a bead that passes this test
// without a null check, so a class may be added here only if WpBeadTextGroup answers for it.
bool hasTextAttrs(int cls) { return cls == ED_TEXT || cls == ED_PARAGRAPH || cls == ED_STYLE || cls == ED_ERROR; }

template <typename Fn>
void forEachSelection(WPX* wp, Fn fn) {
  // Both hold the place of the walk between calls of WpGetNextSelection and start at 0. fn runs
  // between two fetches, so it edits the document while the walk is still open.
  int cookie = 0, column = 0;
  WpRange r{};
  while (WpGetNextSelection(wp, &cookie, &column, &r)) fn(r);
}

// Every PARAGRAPH from the first at or after the range's start to its last paragraph.
template <typename Fn>
void forEachPara(WPX* wp, WpRange r, Fn fn) {
  // A paragraph's mark stands behind its text, so the search runs forward from the start: for a
  // range inside text bead 5 whose mark is bead 6, first is 6 even though the range never reaches
  // it.
  const int first = EdTrySearchForBeadType(wp, r.start.bead, ED_PARAGRAPH, 0);
  if (!first) return;
  // In that case the last paragraph found in the range may lie before first; taking the larger
  // number still visits the one paragraph that holds the range.
  const int last = std::max(first, WpFindLastParaInRange(wp, r));
  // last is fixed before the walk begins, so fn may replace a bead in its place but must not
  // insert or delete beads.
  for (int i = first; i <= last && i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH) fn(i);
}

// Every paragraph edit goes through copy, change and replace: fn sees only the copy, and the bead
// in the document is exchanged once the copy is complete.
template <typename Fn>
void changePara(WPX* wp, int i, Fn fn) {
  auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
  fn(copy);
  edReplaceBead(wp, i, copy);
}

// Reports whole paragraphs to the formatter, from the first bead of the first one to the mark of
// the last, since a change to a mark's record affects the lines of all the text in front of it.
void markRangeParas(WPX* wp, WpRange r) {
  const int first = EdTrySearchForBeadType(wp, r.start.bead, ED_PARAGRAPH, 0);
  if (first) FmBeadsChanged(wp, WpFindFirstBeadOfPara(wp, first), std::max(first, WpFindLastParaInRange(wp, r)));
}

// The stops of a record as a vector, and back onto a copy of the bead.
std::vector<WpTabStop> stopsOf(const WpParaRec* rec) {
  // The vector is a copy, so it stays valid when setLocalStops later resizes the record it came
  // from.
  const WpTabStop* t = WpRecTabs(rec);
  return std::vector<WpTabStop>(t, t + rec->numTabs);
}

void setLocalStops(WPX* wp, EdParagraphBead* p, const std::vector<WpTabStop>& stops) {
  // Resizing can hand back a different record, so the result is stored in the bead before anything
  // is written; pointers into the earlier record must not be used after this.
  p->attrs = edNormalizePooledParaAttrsSize(wp, p->attrs, int(stops.size()));
  // Set even for an empty list: a nonzero localTabs with no stops means the paragraph has none of
  // its own choice, while 0 means it inherits them.
  p->attrs->localTabs = -1;
  if (!stops.empty()) std::memcpy(WpRecTabs(p->attrs), stops.data(), stops.size() * sizeof(WpTabStop));
}

// The effective stops of a paragraph, deleted ones left out.
std::vector<WpTabStop> effectiveStops(WPX* wp, int para) {
  // The buffer gets the full WP_MAX_TABS size for the resolver to fill and is then cut to the
  // count returned; a negative count gives an empty list.
  std::vector<WpTabStop> out(WP_MAX_TABS);
  out.resize(size_t(std::max(0, WpResolveParaTabs(wp, out.data(), para))));
  out.erase(std::remove_if(out.begin(), out.end(), [](const WpTabStop& t) { return t.tabKind & WP_TAB_DELETED; }),
            out.end());
  return out;
}

// Gives the index of the first stop that inTabLocus accepts, or -1. When two stops are both close
// enough, the earlier one in the list wins, not the closer one.
int nearStop(WPX* wp, const std::vector<WpTabStop>& stops, int32_t position) {
  for (size_t k = 0; k < stops.size(); ++k)
    if (inTabLocus(wp, stops[k].position, position)) return int(k);
  return -1;
}

// Runs fn on a copy of each paragraph of the range holding its effective stops as local.
template <typename Fn>
void editStops(WPX* wp, WpRange r, const char* label, Fn fn) {
  // The undo step is opened and the paragraphs are reported before any bead changes. fn edits a
  // detached vector and says whether to keep it.
  WpUndoStart(wp, label);
  markRangeParas(wp, r);
  forEachPara(wp, r, [&](int i) {
    auto* copy = static_cast<EdParagraphBead*>(wpCopyParaWithLocalTabs(wp, i));
    std::vector<WpTabStop> stops = stopsOf(copy->attrs);
    if (fn(i, stops)) {
      setLocalStops(wp, copy, stops);
      edReplaceBead(wp, i, copy);
    } else {
      // A refused edit drops the copy, so the paragraph in the document is untouched; one that
      // inherits its stops goes on inheriting them instead of being left with a local list.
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

// A null name equals nothing, not even another null, so an unset face fails every lookup in the
// tables above.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

void edApplyAttrs(WPX* wp, uint32_t set, const uint32_t* inherit, const WpTextAttrs* values, WpRange* r) {
  // The split moves the range's ends onto bead boundaries and writes them back to r, so whole
  // beads can be changed below. Callers rely on the updated range: WpEuroFontFix continues from
  // r's end.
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
    // Only what differs from the resolved value becomes local. If set asks for bold and italic and
    // the bead already resolves to the wanted bold, eq comes back as bold, differ is italic, and
    // bold stays inherited.
    uint32_t eq = set;
    WpMatchTextAttrs(wp, &eq, values, &resolved);
    const uint32_t differ = set & ~eq & 0xFFFFu;
    // The mask passed to the merge names what local keeps; the attributes outside it, here those
    // in differ, are taken from values.
    WpMergeAttrs(wp, &local, ~differ & 0xFFFFu, values);
    mask |= differ;
    // A bead that already has these values and this mask is not replaced, so applying the same
    // attributes twice changes nothing the second time.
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
  // Without a selection the attributes go to typing: to what typing at the cursor
  // takes, and to what was given for the cursor.
  auto give = [&](WpTextAttrs& to, uint32_t& flags) {
    // Starts from the new values and takes back from the old ones everything outside set. Setting
    // only the face thus keeps the typing size already chosen, and the flags add up over several
    // calls.
    WpTextAttrs merged = *values;
    WpMergeAttrs(wp, &merged, set, &to);
    to = merged;
    flags |= set;
  };
  give(wp->typingAttrs, wp->typingFlags);
  give(wp->cursorTypingAttrs, wp->cursorTypingFlags);
  DsUnDrawUnaryCursor(wp);
  WpAddActionListItem(wp, {WP_ACT_NOTICE, "", 10022, 1});
  if (wp->remoteClient) WpJavaUpdateExpressLine(wp, set, values);
}

void WpApplyAttrs(WPX* wp, uint32_t set, const WpTextAttrs* values) {
  // Asked once before anything is applied, so the choice of path and the layout step below agree.
  // Without a selection, equation mode also takes the ordinary path, which sets the typing
  // attributes.
  const bool selection = WpHaveSelection(wp);
  if (wp->eqnMode && selection)
    EqnApplyAttrs(wp, set, values);
  else
    WpApplyAttrsAndInherits(wp, set, nullptr, values);
  // Runs after the attributes are in place and reads the selection ends from the instance again,
  // as splitting beads may have renumbered them. The invalidation is not even called unless
  // background formatting is on and there was a selection.
  if (gIncrementalQuickBackgroundFormat && selection && FmInvalidateFormatContents(wp, wp->selStart, wp->selEnd))
    wp->layoutChanged = true;
}

void WpJavaUpdateExpressLine(WPX* wp, uint32_t set, const WpTextAttrs* values) {
  // The low three bits say which attributes were touched, bits 4 to 6 whether each was turned on.
  // Turning bold on gives 1 + 16 = 17 and turning it off gives 1; bold off with italic on gives 1
  // + 2 + 32 = 35. A change to none of the three sends no notice.
  uint32_t n = (set & WP_TM_BOLD ? 1u : 0u) | (set & WP_TM_ITALIC ? 2u : 0u) | (set & WP_TM_UNDERLINE ? 4u : 0u);
  if (!n) return;
  if ((set & WP_TM_BOLD) && (values->textFlags & WP_TF_BOLD)) n |= 1u << 4;
  if ((set & WP_TM_ITALIC) && (values->textFlags & WP_TF_ITALIC)) n |= 1u << 5;
  if ((set & WP_TM_UNDERLINE) && (values->textFlags & WP_TF_UNDERLINE)) n |= 1u << 6;
  // No remote client is linked with the model: the notice is recorded for it.
  WpEditEffects& fx = WpEditEffectsOf(wp);
  ++fx.expressLineNotices;
  fx.lastExpressLine = int(n);
}

// Clears whole beads and does not split at the selection's ends, so a text bead the selection only
// partly covers is reset entirely.
void WpResetSelelectedTextAttrs(WPX* wp) {
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    int last = r.end.bead;
    // A selection ending at offset 0 covers nothing of its last bead, so that bead is left out:
    // from bead 4 to the start of bead 7, the walk stops at the visible bead before 7. The check
    // against the start keeps last from moving in front of a selection within one bead.
    if (r.end.offset == 0 && last > r.start.bead) last = WpPrevVisibleBead(wp, last);
    for (int i = r.start.bead; i && i <= last; i = WpNextVisibleBead(wp, i)) {
      // An empty mask means the bead has nothing of its own to give up, so it is not copied.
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
  // Levels outside 0 to 9 are pulled to the nearer end, 12 to 9 and -1 to 0; the caller's values
  // are const, hence the copy.
  if (mask & WP_PM_LEVEL) v.level = int16_t(std::clamp<int>(v.level, 0, 9));
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    int first = 0, last = 0;
    forEachPara(wp, r, [&](int i) {
      changePara(wp, i, [&](EdParagraphBead* p) {
        // The merge fills everything outside mask from the paragraph's own values. Unlike
        // WpApplyParaAttrsAndInherits, this makes each given attribute local even where the
        // paragraph already resolved to the same value.
        WpParaAttrs merged = v;
        WpMergeParaAttrs(wp, &merged, mask, &p->attrs->para.v);
        p->attrs->para.v = merged;
        p->attrs->para.paraMask |= mask;
      });
      if (!first) first = i;
      last = i;
    });
    // Waits until every paragraph of the range has its new level, and covers them from the first
    // bead of the first one to the last mark.
    if ((mask & WP_PM_LEVEL) && first) WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, first), last);
  });
  WpUndoEnd(wp, "Attributes");
}

// Opens no undo step of its own, unlike WpApplyParaAttrs.
void WpApplyParaAttrsAndInherits(WPX* wp, uint32_t apply, const uint32_t* inherit, const WpParaAttrs* values) {
  WpParaAttrs v = *values;
  if (apply & WP_PM_LEVEL) v.level = int16_t(std::clamp<int>(v.level, 0, 9));
  forEachSelection(wp, [&](WpRange r) {
    int first = 0, last = 0;
    forEachPara(wp, r, [&](int i) {
      // Noted before the early return below, so the level series is still updated over the whole
      // range when some paragraphs needed no change.
      if (!first) first = i;
      last = i;
      const auto* p = WpBead<EdParagraphBead>(wp, i);
      WpParaAttrs resolved{};
      WpResolveParaAttrs(wp, &resolved, i);
      WpParaAttrs own = p->attrs->para.v;
      uint32_t mask = p->attrs->para.paraMask;
      // Taken afresh from apply for each paragraph, because the inherit step removes flags from
      // it.
      uint32_t set = apply;
      if (inherit) {
        // A flag in both sets means going back to inheriting: it leaves the mask and is not
        // applied. With apply holding level and left indent and inherit holding level, only the
        // indent is compared with values.
        const uint32_t both = set & *inherit;
        set &= ~both;
        mask &= ~both;
      }
      // Block is the paragraph's own and never resolved: compared with its own value.
      uint32_t eq = set;
      WpMatchParaAttrs(wp, &eq, &v, &resolved);
      if ((set & WP_PM_BLOCK) && (v.paraFlags & WP_PF_BLOCK) == (resolved.paraFlags & WP_PF_BLOCK)) eq |= WP_PM_BLOCK;
      else eq &= ~WP_PM_BLOCK;
      const uint32_t differ = set & ~eq;
      if (differ & WP_PM_BLOCK) own.paraFlags = uint16_t((own.paraFlags & ~WP_PF_BLOCK) | (v.paraFlags & WP_PF_BLOCK));
      WpParaAttrs merged = v;
      WpMergeParaAttrs(wp, &merged, differ, &own);
      // merged began as a copy of v and would bring v's block bit along; the paragraph's own bit,
      // already updated above if it was to change, is put back.
      merged.paraFlags = uint16_t((merged.paraFlags & ~WP_PF_BLOCK) | (own.paraFlags & WP_PF_BLOCK));
      own = merged;
      mask |= differ;
      const bool lineGroup = differ & WP_PM_LINEGROUP;
      // A line group and a line spacing of the paragraph's own exclude each other: taking the
      // group drops the spacing, also when the same call asked for both.
      if (lineGroup) mask &= ~WP_PM_LINESPACING, own.lineSpacing = 0;
      // Leaves only this paragraph's step; the walk goes on with the next one.
      if (mask == p->attrs->para.paraMask && std::memcmp(&own, &p->attrs->para.v, sizeof own) == 0) return;
      changePara(wp, i, [&](EdParagraphBead* c) {
        c->attrs->para.v = own;
        c->attrs->para.paraMask = mask;
        // The line height cached for the old spacing is measured again.
        if (lineGroup) {
          c->ownLineSpacing = WP_NO_LINE_SPACING;
          c->ownFlags &= ~1u;
        }
      });
      if (lineGroup) wp->layoutChanged = true;
    });
    if ((apply & WP_PM_LEVEL) && first) WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, first), last);
  });
}

void WpResetParaAttrs(WPX* wp, uint32_t mask) {
  WpUndoStart(wp, "Attributes");
  // Local copies, so putting the ends in order does not turn the instance's stored selection
  // around.
  WpLoc a = wp->selStart, b = wp->selEnd;
  if (WpLocLessThanLoc(wp, b, a)) std::swap(a, b);
  const int first = EdTrySearchForBeadType(wp, a.bead, ED_PARAGRAPH, 0);
  // Searching forward from the end's bead includes the paragraph the selection ends inside, as its
  // mark comes later. When none follows, last is 0 and the loop does not run.
  const int last = first ? EdTrySearchForBeadType(wp, std::max(a.bead, b.bead), ED_PARAGRAPH, 0) : 0;
  for (int i = first; i && i <= last && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH || !(WpBead<EdParagraphBead>(wp, i)->attrs->para.paraMask & mask)) continue;
    // Only the mask bits go; the values stay in the record but no longer count as the paragraph's
    // own.
    changePara(wp, i, [&](EdParagraphBead* c) { c->attrs->para.paraMask &= ~mask; });
  }
  if ((mask & WP_PM_LEVEL) && first) WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, first), last);
  WpUndoEnd(wp, "Attributes");
}

namespace {

constexpr uint32_t lineBit(int line) { return 1u << line; }

// The block of cells the selection covers gets the border values; the given outer
// lines reach only the block's outer cells, the horizontal and vertical lines draw
// the grid inside it.
void applyCellBorders(WPX* wp, const WpBorderAttrs* values, uint32_t mask) {
  int s = 0, e = 0;
  wpBorderSelectionEnds(wp, &s, &e);
  // The borders of a cell are stored on the bead that ends it, so both ends of the selection are
  // carried forward to their cell ends. If either has none, nothing is changed.
  int c1 = EdTrySearchForVisibleBead(wp, s, ED_CELL_END, 0, 0);
  int c2 = EdTrySearchForVisibleBead(wp, e, ED_CELL_END, 0, 0);
  if (!c1 || !c2) return;
  if (c1 > c2) std::swap(c1, c2);
  const int k1 = WpColNumOfBead(wp, c1);
  int k2 = WpColNumOfBead(wp, c2);
  const int firstRow = WpRowOfBead(wp, c1), lastRow = WpRowOfBead(wp, c2);
  // Over several rows the end cell's column need not be the block's right edge, so the last column
  // is worked out from the whole block.
  if (firstRow < lastRow) k2 = wpBorderLastColumn(wp, c1, c2, k1, k2);
  // These bits never reach a cell as they are: horizontal and vertical become edges of
  // neighbouring cells through grid, and a drop shadow is not given to cells.
  const uint32_t inner = lineBit(WP_BORDER_HORIZ) | lineBit(WP_BORDER_VERT) | WP_BM_DROPSHADOW;
  // A line of the cell takes the given grid line and its flag.
  auto grid = [&](WpBorderAttrs& v, uint32_t& m, int line, int from) {
    v.lines[line] = values->lines[from];
    // The edge's bit is cleared first, so an outer line cannot leak inside. With two rows and a
    // mask of top and horizontal, the upper cells take top and, as their bottom, the horizontal
    // line; the lower cells take that line as their top. With top alone, the lower cells change
    // nothing.
    m = (m & ~lineBit(line)) | ((mask & lineBit(from)) ? lineBit(line) : 0u);
  };
  for (int row = firstRow; row && row <= lastRow; row = EdTrySearchForBeadType(wp, row + 1, ED_ROW_START, lastRow)) {
    // Rows may have fewer cells than the block is wide. With k2 at 3 and a row of three cells,
    // lastCol is 2, and that cell counts as the right edge and gets the outer right line.
    const int lastCol = std::min(k2, WpNumCellsInRow(wp, row) - 1);
    for (int k = k1; k <= lastCol; ++k) {
      int first = 0, cell = 0;
      WpFindNthCellBeads(wp, row, k, &first, &cell);
      if (!cell || WpClassOf(wp, cell) != ED_CELL_END) continue;
      WpBorderAttrs v = *values;
      uint32_t m = mask & ~inner;
      if (row > firstRow) grid(v, m, WP_BORDER_TOP, WP_BORDER_HORIZ);
      if (row < lastRow) grid(v, m, WP_BORDER_BOTTOM, WP_BORDER_HORIZ);
      if (k > k1) grid(v, m, WP_BORDER_LEFT, WP_BORDER_VERT);
      if (k < lastCol) grid(v, m, WP_BORDER_RIGHT, WP_BORDER_VERT);
      auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, wp->beads[cell]));
      WpBorderGroup& g = copy->attrs->border;
      WpMergeBorderAttrs(wp, &v, m, &g.v);
      g.v = v;
      g.borderMask |= m;
      edReplaceBead(wp, cell, copy);
    }
  }
}

}  // namespace

void WpApplyBorderAttrs(WPX* wp, const WpBorderAttrs* values, uint32_t mask) {
  // Returning before the undo step starts avoids recording an empty one.
  if (!mask) return;
  WpUndoStart(wp, "Attributes");
  // Asked once from the cursor: the whole selection is treated either as paragraphs or as a block
  // of cells, never as a mix.
  if (WpBorderTypeFromCursor(wp) == WP_BORDERS_PARAGRAPH) {
    forEachSelection(wp, [&](WpRange r) {
      forEachPara(wp, r, [&](int i) {
        changePara(wp, i, [&](EdParagraphBead* p) {
          WpBorderAttrs v = *values;
          WpMergeBorderAttrs(wp, &v, mask, &p->attrs->border.v);
          p->attrs->border.v = v;
          p->attrs->border.borderMask |= mask;
        });
      });
    });
  } else {
    applyCellBorders(wp, values, mask);
  }
  WpUndoEnd(wp, "Attributes");
}

void WpApplySavedAtts(WPX* wp) {
  if (!wp->savedParaBead) return;
  WpUndoStart(wp, "Attributes");
  forEachSelection(wp, [&](WpRange r) {
    // Every paragraph gets a fresh copy, as edReplaceBead puts the bead it is given into the
    // document; the saved bead stays usable for the next call. All that the paragraph bead holds
    // is replaced, including its style, tab stops and borders.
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
      // The mask bits are what make the indents local; without them the values written above would
      // be passed over for the inherited ones.
      p->attrs->para.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT;
    });
  });
  WpUndoEnd(wp, "Indents");
}

// The tolerance is 20 units either way: a stop at 100 matches a position of 120 but not 121.
bool inTabLocus(WPX*, int32_t tab, int32_t position) { return std::abs(tab - position) < 21; }

EdBead* wpCopyParaWithLocalTabs(WPX* wp, int para) {
  EdBead* copy = edCopyBead(wp, wp->beads[para]);
  // For other classes the result is a plain copy. The caller owns it in either case and must
  // install it or free it, as editStops does.
  if (copy->beadClass != ED_PARAGRAPH) return copy;
  auto* p = static_cast<EdParagraphBead*>(copy);
  // Stops already local are kept as they are, even an empty list. Otherwise the resolved stops are
  // written into the copy, so that editing one of them does not lose the others the paragraph
  // inherited.
  if (p->attrs->localTabs) return copy;
  std::vector<WpTabStop> stops(WP_MAX_TABS);
  stops.resize(size_t(std::max(0, WpResolveParaTabs(wp, stops.data(), para))));
  setLocalStops(wp, p, stops);
  return copy;
}

int EdInsertTabInRange(WPX* wp, int32_t position, int kind, const char* decimal, const char* leader, WpRange r) {
  if (kind < 0 || kind > 4) return WP_ERR_TAB_KIND;
  // Kind 4 is accepted and changes nothing; kinds 0 to 3 are set below.
  if (kind == 4) return 0;
  // Only the first character counts, and a null or empty string means a period.
  const uint8_t dec = uint8_t(decimal && *decimal ? *decimal : '.');
  if (!leader) leader = "";
  editStops(wp, r, "Add Tab", [&](int para, std::vector<WpTabStop>& stops) {
    // Looks at the stops in effect, without deleted ones, to see whether the wanted stop is
    // already there; then the paragraph is left alone and keeps inheriting.
    const std::vector<WpTabStop> eff = effectiveStops(wp, para);
    const int e = nearStop(wp, eff, position);
    if (e >= 0 && (eff[size_t(e)].tabKind & WP_TAB_KIND) == kind &&
        (std::strncmp(eff[size_t(e)].leader, leader, 7) == 0 || (kind == 3 && eff[size_t(e)].decimalChar == dec)))
      return false;
    // A stop close enough is changed in place and keeps its own position: a request at 1450 with a
    // stop at 1440 alters the one at 1440 and adds none.
    WpTabStop* t = nullptr;
    for (WpTabStop& s : stops)
      if (inTabLocus(wp, s.position, position)) {
        t = &s;
        break;
      }
    if (!t) {
      // Inserting before the first stop at or beyond the position keeps the list ascending. t is
      // taken from the iterator insert returns, because the insertion may move the vector's
      // storage.
      auto at = std::find_if(stops.begin(), stops.end(), [&](const WpTabStop& s) { return s.position >= position; });
      at = stops.insert(at, WpTabStop{});
      at->position = position;
      t = &*at;
    }
    t->tabKind = uint8_t((t->tabKind & ~WP_TAB_KIND) | kind);
    // At most seven characters are copied; clearing the whole field first removes the rest of an
    // earlier leader and leaves the terminator.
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
    // The list holds all the stops that were in effect, so removing one of an inheriting paragraph
    // leaves the rest as local stops.
    stops.erase(stops.begin() + k);
    return true;
  });
}

void EdMoveTabInRange(WPX* wp, int32_t oldPosition, int32_t newPosition, WpRange r) {
  editStops(wp, r, "Move Tab", [&](int, std::vector<WpTabStop>& stops) {
    int k = nearStop(wp, stops, oldPosition);
    if (k < 0) return false;
    // The first loop carries the stop right, the second left, and at most one of them moves it.
    // Moving 100 to 250 in 100, 200, 300 gives 250, 200, 300 and after one exchange 200, 250, 300.
    // Equal positions are not exchanged.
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
  // A count of zero or less gives an empty list, which leaves each paragraph with no stops at all
  // rather than inherited ones.
  std::vector<WpTabStop> stops(given, given + std::max(0, n));
  // Only the kind bits are kept, so a stop passed in with the deleted mark is set as an ordinary
  // one. The order is taken as given.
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
      // The opposite of setLocalStops: with localTabs at 0 the paragraph resolves its stops from
      // elsewhere again.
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
  // Used for any face the map does not list, a null one included.
  const char* to = "Dutch";
  for (const EuroFace& m : kEuroMap)
    if (same(values->face, m.from)) to = m.to;
  // Face names are compared by pointer elsewhere, for example in WpCalculateTypingAttrsBead, so
  // the name comes from WpFontName and not from the literal.
  values->face = WpFontName(wp, to);
}

void WpEuroFontFix(WPX* wp) {
  // numBeads is read again on each pass because the split inside edApplyAttrs can add beads.
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    WpTextAttrs a{};
    WpResolveTextAttrs(wp, &a, i);
    // Beads in a face that has the character, or in a symbol face where these byte values mean
    // something else, are left alone.
    if (WpFontHasEuro(a.face) || same(a.face, "Symbol") || same(a.face, "Zapf Dingbats")) continue;
    const char* s = EdBeadText(WpBead<EdTextBead>(wp, i));
    const char* euro = nullptr;
    // Finds only the first such byte. The signed char is converted before comparing, as 128 and
    // 164 would otherwise be negative where char is signed.
    for (const char* p = s; *p; ++p)
      if (static_cast<unsigned char>(*p) == 128 || static_cast<unsigned char>(*p) == 164) {
        euro = p;
        break;
      }
    if (!euro) continue;
    const int at = int(euro - s);
    WpSetEuroFont(wp, &a);
    // The range covers exactly one character, and only the face flag is passed, so the other
    // resolved values in a do not become local.
    WpRange r{{i, at}, {i, at + 1}};
    edApplyAttrs(wp, WP_TM_FACE, nullptr, &a, &r);
    // Continues behind the changed character: the rest of the text now stands in a bead of its
    // own, and the next pass looks there for a further one.
    i = r.end.bead;
  }
}

// Carrying attribute edits onto a value built again: what changed between the old
// and the new state goes onto the target, and nothing else does.

namespace {

// Installs the worked-out values and mask on the target; whether they differ.
template <class Attrs>
int install(const Attrs& v, uint32_t m, Attrs* target, uint32_t* targetMask) {
  // Must be worked out before the two assignments, which make both sides equal.
  const bool differs = m != *targetMask || std::memcmp(&v, target, sizeof v) != 0;
  *target = v;
  *targetMask = m;
  return differs;
}

// One attribute group of whole-attribute flags: match gives the flags (of those
// asked) whose values agree, merge takes the values of the flags not given.
template <class Attrs, class Match, class Merge>
int applyChanged(WPX* wp, const Attrs* oldV, uint32_t oldMask, const Attrs* newV, uint32_t newMask, Attrs* target,
                 uint32_t* targetMask, uint32_t all, Match match, Merge merge) {
  uint32_t same = newMask;
  match(wp, &same, oldV, newV);
  // A flag counts as changed when it was switched on or off, or when it is on in the new state
  // with another value. A value that differs under a flag off in both states is ignored.
  const uint32_t changed = ((oldMask ^ newMask) | (newMask & ~same)) & all;
  if (!changed) return 0;
  Attrs v = *target;
  merge(wp, &v, ~changed, newV);
  // For changed flags the target takes the new state's bit, on or off, and it keeps its other
  // bits. With old 001, new 010 and target 101, changed is 011 and the result is 110.
  return install(v, (*targetMask & ~changed) | (newMask & changed), target, targetMask);
}

}  // namespace

int WpApplyChangedCharAttrs(WPX* wp, const WpTextAttrs* oldV, uint32_t oldMask, const WpTextAttrs* newV,
                            uint32_t newMask, WpTextAttrs* target, uint32_t* targetMask) {
  return applyChanged(wp, oldV, oldMask, newV, newMask, target, targetMask, WP_TM_ALL, WpMatchTextAttrs,
                      WpMergeAttrs);
}

int WpApplyChangedParaAttrs(WPX* wp, const WpParaAttrs* oldV, uint32_t oldMask, const WpParaAttrs* newV,
                            uint32_t newMask, WpParaAttrs* target, uint32_t* targetMask) {
  return applyChanged(wp, oldV, oldMask, newV, newMask, target, targetMask, WP_PARA_RESOLVED_FLAGS,
                      WpMatchParaAttrs, WpMergeParaAttrs);
}

// Borders do not go through applyChanged, since a line is compared part by part and not as one
// value.
int WpApplyChangedBorderAttrs(WPX*, const WpBorderAttrs* oldV, uint32_t oldMask, const WpBorderAttrs* newV,
                              uint32_t newMask, WpBorderAttrs* target, uint32_t* targetMask) {
  WpBorderAttrs v = *target;
  uint32_t m = *targetMask;
  // Copies the new state's bit for this part, so a border given up by the edit is given up in the
  // target too.
  auto take = [&](uint32_t part) { m = (m & ~part) | (newMask & part); };
  for (int i = 0; i < WP_BORDER_LINES; ++i) {
    const uint32_t part = lineBit(i);
    const WpBorderLine &o = oldV->lines[i], &n = newV->lines[i];
    // The line was made local or given up, so all of it is taken over. When its flag is on in both
    // states, only the parts that changed are: an edit of width 1 to 2 gives the target width 2
    // and leaves its colour, and the target's mask bit stays as it was.
    if ((oldMask ^ newMask) & part) {
      v.lines[i] = n;
      take(part);
    } else if (newMask & part) {
      // Width, kind and colour of a line are edits of their own.
      if (o.width != n.width) v.lines[i].width = n.width;
      if (o.lineFlags != n.lineFlags) v.lines[i].lineFlags = n.lineFlags;
      if (o.color != n.color) v.lines[i].color = n.color;
    }
  }
  auto carry = [&](uint32_t part, bool valuesDiffer, auto copy) {
    if (((oldMask ^ newMask) & part) || ((newMask & part) && valuesDiffer)) {
      copy();
      take(part);
    }
  };
  // The four shading values share one flag and travel together: a change to any one of them
  // carries all four.
  const bool shadingDiffers = oldV->fillName != newV->fillName || oldV->fgColor != newV->fgColor ||
                              oldV->bgColor != newV->bgColor || oldV->shadingStyle != newV->shadingStyle;
  carry(WP_BM_SHADING, shadingDiffers, [&] {
    v.fillName = newV->fillName;
    v.fgColor = newV->fgColor;
    v.bgColor = newV->bgColor;
    v.shadingStyle = newV->shadingStyle;
  });
  carry(WP_BM_HMARGIN, oldV->horizontalMargin != newV->horizontalMargin,
        [&] { v.horizontalMargin = newV->horizontalMargin; });
  carry(WP_BM_VMARGIN, oldV->verticalMargin != newV->verticalMargin, [&] { v.verticalMargin = newV->verticalMargin; });
  carry(WP_BM_DROPSHADOW, oldV->dropShadow != newV->dropShadow, [&] { v.dropShadow = newV->dropShadow; });
  return install(v, m, target, targetMask);
}

namespace {

// Pooled records are never changed: the target gets a private copy of its record.
void makePrivate(WPX* wp, EdBead* target) { EdSetBeadAttrs(target, EdCopyPooledAttrs(wp, EdBeadAttrs(target))); }

bool allOfClass(int cls, const EdBead* a, const EdBead* b, const EdBead* c) {
  return a->beadClass == cls && b->beadClass == cls && c->beadClass == cls;
}

bool changedBorders(WPX* wp, const WpBorderGroup& o, const WpBorderGroup& n, WpBorderGroup* target) {
  return WpApplyChangedBorderAttrs(wp, &o.v, o.borderMask, &n.v, n.borderMask, &target->v, &target->borderMask) != 0;
}

bool sameTabs(const WpParaRec* a, const WpParaRec* b) {
  // The counts are compared before the bytes, so both records hold as many stops as memcmp reads;
  // a negative count compares none.
  return a->localTabs == b->localTabs && a->numTabs == b->numTabs &&
         std::memcmp(WpRecTabs(a), WpRecTabs(b), size_t(std::max<int>(0, a->numTabs)) * sizeof(WpTabStop)) == 0;
}

}  // namespace

int WpRestoreTextAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target) {
  const WpTextGroup *o = WpBeadTextGroup(before), *n = WpBeadTextGroup(after), *t = WpBeadTextGroup(target);
  if (!o || !n || !t) return 0;
  // The work is done on local copies, so a target that needs no change keeps sharing its pooled
  // record.
  WpTextAttrs v = t->v;
  uint32_t m = t->textMask;
  if (!WpApplyChangedCharAttrs(wp, &o->v, o->textMask, &n->v, n->textMask, &v, &m)) return 0;
  makePrivate(wp, target);
  // Goes through the target again and not through t, which was read before makePrivate and may
  // still point at the shared record.
  textGroupOf(target)->v = v;
  textGroupOf(target)->textMask = uint16_t(m);
  return 1;
}

int WpRestoreParaAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target) {
  if (!allOfClass(ED_PARAGRAPH, before, after, target)) return 0;
  const WpParaRec* o = static_cast<const EdParagraphBead*>(before)->attrs;
  const WpParaRec* n = static_cast<const EdParagraphBead*>(after)->attrs;
  const WpParaRec* t = static_cast<EdParagraphBead*>(target)->attrs;
  WpTextGroup text = t->text;
  WpParaGroup para = t->para;
  WpBorderGroup border = t->border;
  // The record's mask has 16 bits while the shared function writes 32, hence the detour through a
  // wider variable.
  uint32_t textMask = text.textMask;
  bool changed = WpApplyChangedCharAttrs(wp, &o->text.v, o->text.textMask, &n->text.v, n->text.textMask, &text.v,
                                         &textMask);
  text.textMask = uint16_t(textMask);
  // The or-assignment runs each step whatever the earlier ones gave; a short-circuiting or would
  // skip the borders once something had changed.
  changed |= WpApplyChangedParaAttrs(wp, &o->para.v, o->para.paraMask, &n->para.v, n->para.paraMask, &para.v,
                                     &para.paraMask) != 0;
  changed |= changedBorders(wp, o->border, n->border, &border);
  const char* style = t->styleName;
  if (o->styleName != n->styleName && style != n->styleName) {
    style = n->styleName;
    changed = true;
  }
  // Tab stops are carried as a whole list and not stop by stop, and only if the edit changed them
  // and the target does not already have the new list.
  const bool tabs = !sameTabs(o, n) && !sameTabs(t, n);
  if (!changed && !tabs) return 0;
  makePrivate(wp, target);
  auto* p = static_cast<EdParagraphBead*>(target);
  if (tabs) {
    // Must come before the groups are written below, as resizing can replace the record.
    p->attrs = edNormalizePooledParaAttrsSize(wp, p->attrs, n->numTabs);
    p->attrs->localTabs = n->localTabs;
    if (n->numTabs > 0) std::memcpy(WpRecTabs(p->attrs), WpRecTabs(n), size_t(n->numTabs) * sizeof(WpTabStop));
  }
  p->attrs->text = text;
  p->attrs->para = para;
  p->attrs->border = border;
  p->attrs->styleName = style;
  return 1;
}

int WpRestoreCellAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target) {
  if (!allOfClass(ED_CELL_END, before, after, target)) return 0;
  const WpCellRec* o = static_cast<const EdCellEndBead*>(before)->attrs;
  const WpCellRec* n = static_cast<const EdCellEndBead*>(after)->attrs;
  WpCellRec v = *static_cast<EdCellEndBead*>(target)->attrs;
  bool changed = false;
  auto carry = [&](auto WpCellRec::*field) {
    // A field is taken when the edit changed it and the target does not have the new value yet. A
    // target cell widened on its own keeps its width if the edit touched only margins.
    if (o->*field != n->*field && v.*field != n->*field) {
      v.*field = n->*field;
      changed = true;
    }
  };
  carry(&WpCellRec::width);
  carry(&WpCellRec::leftCellMargin);
  carry(&WpCellRec::rightCellMargin);
  carry(&WpCellRec::topCellMargin);
  carry(&WpCellRec::bottomCellMargin);
  changed |= changedBorders(wp, o->border, n->border, &v.border);
  if (!changed) return 0;
  makePrivate(wp, target);
  WpCellRec* rec = static_cast<EdCellEndBead*>(target)->attrs;
  // v was copied from the earlier record, header included; the private record must keep its own
  // header when the rest is overwritten.
  v.h = rec->h;
  *rec = v;
  return 1;
}

int WpRestoreRowAttrs(WPX*, const EdBead* before, const EdBead* after, EdBead* target) {
  if (!allOfClass(ED_ROW_START, before, after, target)) return 0;
  const auto* o = static_cast<const EdRowStartBead*>(before);
  const auto* n = static_cast<const EdRowStartBead*>(after);
  // These fields lie in the row bead itself and not in a pooled record, so the target is written
  // directly and needs no makePrivate.
  auto* t = static_cast<EdRowStartBead*>(target);
  bool changed = false;
  // The heading mark and the table id are the table's, not edits of the row.
  for (auto field : {&EdRowStartBead::justify, &EdRowStartBead::leftIndent, &EdRowStartBead::topRowMargin,
                     &EdRowStartBead::bottomRowMargin, &EdRowStartBead::heightMode, &EdRowStartBead::height})
    if (o->*field != n->*field && t->*field != n->*field) {
      t->*field = n->*field;
      changed = true;
    }
  return changed;
}
