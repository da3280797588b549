// Paragraph borders, shading and change bars as gobs of the lines. Neighbouring
// paragraphs with equal borders and indents share one box: the top border on the
// first paragraph's first line, the bottom border on the last one's last line, and
// the horizontal border between them when it is on.
#include "fmborder.h"

#include <algorithm>

#include "dsfonts.h"
#include "fmline.h"
#include "fmpagenum.h"
#include "fmtabs.h"
#include "fmutils.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptable.h"

namespace {

// The bits for left, right, top, bottom and horizontal have to equal 1 shifted by the matching
// WP_BORDER_ index, because FmBorderDrawn builds its masks as 1u << s in a loop over the sides.
constexpr uint32_t kLeft = 1u << 0, kRight = 1u << 1, kTop = 1u << 2, kBottom = 1u << 3, kHoriz = 1u << 4,
                   kShading = 1u << 6, kShadow = 1u << 9;
// A shadingStyle of 18 counts as no shading even when the shading flag is on, so both the flag and
// the style have to be tested.
constexpr int kNoShading = 18;

// The range test comes before the class lookup, so bead 0, which the searches here use for "not
// found", and indexes past the end simply give false.
bool isClass(WPX* wp, int b, int cls) { return b > 0 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

int thick(WPX* wp, const WpBorderAttrs* ba, int side) { return WpTotalLineThickness(wp, &ba->lines[side]); }
bool styled(const WpBorderAttrs* ba, int side) { return ba->lines[side].width != 0; }

// Whether the shadow doubles a side's line.
bool shadowed(const WpBorderAttrs* ba, uint32_t flags, int side) {
  // Each dropShadow value from 1 to 4 doubles two adjoining sides: 1 right and bottom, 2 left and
  // top, 3 left and bottom, 4 right and top. Other values double nothing, and the horizontal
  // border has no shadow.
  if (!(flags & kShadow)) return false;
  const int d = ba->dropShadow;
  switch (side) {
    case WP_BORDER_LEFT: return d == 2 || d == 3;
    case WP_BORDER_RIGHT: return d == 1 || d == 4;
    case WP_BORDER_TOP: return d == 2 || d == 4;
    case WP_BORDER_BOTTOM: return d == 1 || d == 3;
    default: return false;
  }
}

// A shadow adds a second line of the same thickness: a side 20 thick takes 40 when shadowed.
int sideWidth(WPX* wp, const WpBorderAttrs* ba, uint32_t flags, int side) {
  return thick(wp, ba, side) * (shadowed(ba, flags, side) ? 2 : 1);
}

bool firstLineOfPara(WPX* wp, WpLoc loc, int paraBead) {
  return loc.offset == 0 && loc.bead == WpFindFirstBeadOfPara(wp, paraBead);
}

// With a hanging first line the first indent is the smaller one, so the box starts at whichever
// indent reaches further left.
int indentL(const WpParaAttrs* pa) { return std::min(pa->firstIndent, pa->leftIndent); }

// Appends a gob with an empty range at the bead and the bead's number as its revision. Position
// and size are left to the caller. The pointer refers to the line's gob array, so use it before
// inserting another gob.
FmGob* newGob(WPX* wp, FmLine* line, int kind, int bead) {
  FmGob* g = FmInsertGobs(wp, line, line->numGobs, 1);
  g->kind = uint8_t(kind);
  g->revision = int32_t(wp->beads[bead]->beadNum);
  g->start = g->end = {bead, 0};
  return g;
}

bool breakBead(WPX* wp, int b) {
  return isClass(wp, b, ED_PAGE_BREAK) || isClass(wp, b, ED_COLUMN_BREAK) || isClass(wp, b, ED_SECTION);
}

// The paragraph bead a must come before b. Both the top and bottom decisions go through this one
// test, so two neighbours agree on whether they share a box. The cheaper structural checks run
// before the attributes are resolved.
bool mergeParas(WPX* wp, int a, int b) {
  if (!a || !b) return false;
  if (breakBead(wp, WpNextVisibleBead(wp, a))) return false;
  const bool ca = WpBeadInCell(wp, a), cb = WpBeadInCell(wp, b);
  // Paragraphs outside tables skip the cell comparison; as soon as one of them is in a cell, both
  // must be in the same cell.
  if ((ca || cb) && WpCellOfBead(wp, a) != WpCellOfBead(wp, b)) return false;
  if (!EdSameFrameAttrs(wp, a, b)) return false;
  WpParaAttrs pa{}, pb{};
  WpResolveParaAttrs(wp, &pa, a);
  WpResolveParaAttrs(wp, &pb, b);
  // The outer left edge is compared, not the separate indents: first 0 with left 500 matches first
  // 0 with left 0, since both boxes start at 0.
  if (indentL(&pa) != indentL(&pb) || pa.rightIndent != pb.rightIndent) return false;
  WpBorderAttrs ba{}, bb{};
  uint32_t fa = 0, fb = 0;
  WpResolveBorderAttrs(wp, &ba, &fa, a);
  WpResolveBorderAttrs(wp, &bb, &fb, b);
  return EdSameBorderAttrsForMerge(wp, &ba, fa, &bb, fb) != 0;
}

int nextVisiblePara(WPX* wp, int para) { return EdTrySearchForVisibleBead(wp, para + 1, ED_PARAGRAPH, 0, 0); }
// The search has to start before the paragraph's own first bead. A paragraph that begins at bead 1
// or lower has no predecessor and gives 0, which mergeParas rejects.
int prevVisiblePara(WPX* wp, int para) {
  const int first = WpFindFirstBeadOfPara(wp, para);
  return first > 1 ? EdTrySearchBackForVisibleBead(wp, first - 1, ED_PARAGRAPH, 1, 0) : 0;
}

// Sets x and width only, from the line's rectangle, the indents and the horizontal margin. With
// withSides the box also spans the left and right borders that are on.
void paraBox(WPX* wp, FmLine* line, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags, FmGob* g,
             bool withSides) {
  const FmURect* u = line->urect;
  const int h = ba->horizontalMargin;
  g->x = indentL(pa) + u->x - h;
  if (withSides && (flags & kLeft)) g->x -= sideWidth(wp, ba, flags, WP_BORDER_LEFT);
  // The width is measured from the x just computed, so it already includes the left border. With a
  // rectangle at 1000 and 6000 wide, no indents, margin 50 and sides of 20, x is 930 and the width
  // 6120, then 6140 with the right side.
  g->width = u->x + u->width + h - pa->rightIndent - g->x;
  if (withSides && (flags & kRight)) g->width += sideWidth(wp, ba, flags, WP_BORDER_RIGHT);
}

}  // namespace

// The attribute arguments are ignored: mergeParas resolves both paragraphs afresh, so a caller
// cannot influence the result by passing altered attributes.
int FmMergeBorderWithPrevPara(WPX* wp, int para, const WpParaAttrs*, const WpBorderAttrs*, uint32_t) {
  return mergeParas(wp, prevVisiblePara(wp, para), para) ? 1 : 0;
}

int FmMergeBorderWithNextPara(WPX* wp, int para, const WpParaAttrs*, const WpBorderAttrs*, uint32_t) {
  const int next = nextVisiblePara(wp, para);
  return next && mergeParas(wp, para, next) ? 1 : 0;
}

int FmLineNeedsShadingGob(WPX*, WpLoc, int, const WpParaAttrs*, const WpBorderAttrs* ba, uint32_t flags) {
  return (flags & kShading) && ba->shadingStyle != kNoShading ? 1 : 0;
}

int FmLineNeedsLeftBorderGob(WPX*, WpLoc, int, const WpParaAttrs*, const WpBorderAttrs* ba, uint32_t flags) {
  return (flags & kLeft) && styled(ba, WP_BORDER_LEFT) ? 1 : 0;
}

int FmLineNeedsRightBorderGob(WPX*, WpLoc, int, const WpParaAttrs*, const WpBorderAttrs* ba, uint32_t flags) {
  return (flags & kRight) && styled(ba, WP_BORDER_RIGHT) ? 1 : 0;
}

int FmLineNeedsTopBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                            uint32_t flags) {
  if (!(flags & kTop) || !styled(ba, WP_BORDER_TOP)) return 0;
  // A cell end stands for the whole cell, so neither the first-line test nor merging with
  // neighbours applies.
  if (isClass(wp, bead, ED_CELL_END)) return 1;
  return firstLineOfPara(wp, loc, bead) && !FmMergeBorderWithPrevPara(wp, bead, pa, ba, flags) ? 1 : 0;
}

// The location is not examined, so the answer is about the paragraph, not the line; the caller has
// to ask it for the paragraph's last line.
int FmLineNeedsBottomBorderGob(WPX* wp, WpLoc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                               uint32_t flags) {
  if (!(flags & kBottom) || !styled(ba, WP_BORDER_BOTTOM)) return 0;
  if (isClass(wp, bead, ED_CELL_END)) return 1;
  return FmMergeBorderWithNextPara(wp, bead, pa, ba, flags) ? 0 : 1;
}

// The mirror image of the bottom border: for a paragraph, merging with the next one allows this
// border and suppresses the bottom one, so the two do not both appear below the same paragraph.
int FmLineNeedsHorizontalBorderGob(WPX* wp, WpLoc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                                   uint32_t flags) {
  if (!(flags & kHoriz) || !styled(ba, WP_BORDER_HORIZ) || isClass(wp, bead, ED_CELL_END)) return 0;
  return FmMergeBorderWithNextPara(wp, bead, pa, ba, flags);
}

// The shadow flag alone draws nothing, and a side counts only if its flag is on and its line has a
// width.
bool FmBorderDrawn(const WpBorderAttrs* ba, uint32_t flags) {
  if (!(flags & (kLeft | kRight | kTop | kBottom | kHoriz | kShading))) return false;
  bool any = (flags & kShading) && ba->shadingStyle != kNoShading;
  for (int s = WP_BORDER_LEFT; s <= WP_BORDER_HORIZ; ++s) any = any || ((flags & (1u << s)) && styled(ba, s));
  return any;
}

// The border between two merged paragraphs belongs to the upper one. The first line of a paragraph
// therefore asks about its predecessor, using the predecessor's attributes; later lines and a
// paragraph without a predecessor give 0.
int FmLineNeedsTopBorderMargin(WPX* wp, FmLine* line, const WpBorderAttrs* ba, uint32_t flags) {
  // The tests of the attributes first: most paragraphs have no borders.
  if (!FmBorderDrawn(ba, flags)) return 0;
  const int para = WpFindVerySafeVisibleParaBeadOfPara(wp, line->start.bead);
  if (!para || !firstLineOfPara(wp, line->start, para)) return 0;
  const int first = WpFindFirstBeadOfPara(wp, para);
  const int prev = first > 1 ? EdTrySearchBackForBeadType(wp, first - 1, ED_PARAGRAPH, 1) : 0;
  if (!prev) return 0;
  WpParaAttrs pa{};
  WpBorderAttrs pb{};
  uint32_t pf = 0;
  WpResolveParaAttrs(wp, &pa, prev);
  WpResolveBorderAttrs(wp, &pb, &pf, prev);
  return FmLineNeedsHorizontalBorderGob(wp, line->start, prev, &pa, &pb, pf);
}

FmGob* FmFormatShadingGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                          uint32_t flags) {
  FmGob* g = newGob(wp, line, FM_SHADING, bead);
  // Null paragraph attributes mean a table cell, whose shading fills the whole rectangle. For a
  // paragraph only x and width are set, and the box stops short of the side borders.
  if (pa) {
    paraBox(wp, line, pa, ba, flags, g, false);
  } else {
    const FmURect* u = line->urect;
    g->x = u->x, g->y = u->y, g->width = u->width, g->height = u->height;
  }
  return g;
}

namespace {
// A left or right border: beside the text of a paragraph, or on the cell's edge.
FmGob* sideGob(WPX* wp, FmLine* line, int kind, int side, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
               uint32_t flags) {
  FmGob* g = newGob(wp, line, kind, bead);
  const FmURect* u = line->urect;
  const bool left = side == WP_BORDER_LEFT;
  if (pa) {
    // The gob of a paragraph's side covers the gap to the text as well as the line: thickness 20,
    // margin 50 and a shadow give 90. The left gob ends at the indent and the right one starts at
    // the right indent; y and height are not set here.
    g->width = thick(wp, ba, side) + ba->horizontalMargin + (shadowed(ba, flags, side) ? thick(wp, ba, side) : 0);
    g->x = left ? indentL(pa) + u->x - g->width : u->x + u->width - pa->rightIndent;
  } else {
    g->width = thick(wp, ba, side);
    g->height = u->height;
    // A cell's side border straddles the cell edge: 20 wide on an edge at 1000, it starts at 990.
    // The shadow is not considered for cells.
    g->x = (left ? u->x : u->x + u->width) - g->width / 2;
    g->y = u->y;
  }
  return g;
}
}  // namespace

FmGob* FmFormatLeftBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                             uint32_t flags) {
  return sideGob(wp, line, FM_LEFT_BRDR, WP_BORDER_LEFT, bead, pa, ba, flags);
}

FmGob* FmFormatRightBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                              uint32_t flags) {
  return sideGob(wp, line, FM_RIGHT_BRDR, WP_BORDER_RIGHT, bead, pa, ba, flags);
}

namespace {
FmGob* topOrBottom(WPX* wp, FmLine* line, int kind, int side, int bead, const WpParaAttrs* pa,
                   const WpBorderAttrs* ba, uint32_t flags) {
  FmGob* g = newGob(wp, line, kind, bead);
  const FmURect* u = line->urect;
  if (pa) {
    // The box includes the side borders so that the horizontal line reaches the outer corners. The
    // height holds the line, its shadow and the vertical margin; y is not set here.
    paraBox(wp, line, pa, ba, flags, g, true);
    g->height = thick(wp, ba, side) + ba->verticalMargin + (shadowed(ba, flags, side) ? thick(wp, ba, side) : 0);
  } else {
    g->x = u->x;
    g->width = u->width;
    g->height = thick(wp, ba, side);
    // In a cell the top border grows downwards from the upper edge, while the bottom border starts
    // at the lower edge and lies below the rectangle.
    g->y = side == WP_BORDER_TOP ? u->y : u->y + u->height;
  }
  return g;
}
}  // namespace

FmGob* FmFormatTopBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                            uint32_t flags) {
  return topOrBottom(wp, line, FM_TOP_BRDR, WP_BORDER_TOP, bead, pa, ba, flags);
}

FmGob* FmFormatBottomBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                               uint32_t flags) {
  return topOrBottom(wp, line, FM_BOTTOM_BRDR, WP_BORDER_BOTTOM, bead, pa, ba, flags);
}

FmGob* FmFormatHorizontalBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                                   uint32_t flags) {
  FmGob* g = newGob(wp, line, FM_HORIZ_BRDR, bead);
  // This border stays between the side borders, and its height leaves out any shadow.
  paraBox(wp, line, pa, ba, flags, g, false);
  g->height = thick(wp, ba, WP_BORDER_HORIZ) + ba->verticalMargin;
  return g;
}

int FmFormatCellBorders(WPX* wp, FmLine* line, int cellEnd, const WpBorderAttrs* ba, uint32_t flags) {
  if (!isClass(wp, cellEnd, ED_CELL_END)) return 0;
  // The line is marked as a border line before anything is formatted; the mark is taken off again
  // at the end if no gob results.
  line->flags = uint8_t((line->flags & ~FM_LINE_KIND) | FM_BORDER_LINE);
  FmURect* u = line->urect;
  if (FmSetLineStart(wp, line)) {
    FmCleanLine(wp, line);
    FmDirtyLine(wp, line, 0);
    line->x = u->x;
    line->y = u->y;
    line->height = u->height;
  }
  const WpLoc at = line->start;
  FmGob* shading = nullptr;
  int shadingIndex = -1;
  if (FmLineNeedsShadingGob(wp, at, cellEnd, nullptr, ba, flags)) {
    shading = FmFormatShadingGob(wp, line, cellEnd, nullptr, ba, flags);
    // An index is kept because the border gobs inserted next could move the array and leave a
    // pointer dangling.
    shadingIndex = int(shading - line->gobs);
  }
  if (FmLineNeedsLeftBorderGob(wp, at, cellEnd, nullptr, ba, flags)) {
    FmGob* l = FmFormatLeftBorderGob(wp, line, cellEnd, nullptr, ba, flags);
    if (shadingIndex >= 0) {
      FmGob& s = line->gobs[shadingIndex];
      // The width must be adjusted before x, since it needs the old x. Shading at 1000 and 2000
      // wide with a left border starting at 990 becomes 2010 wide at 990; a right border ending at
      // 3010 then makes it 2020.
      s.width += s.x - l->x;
      s.x = l->x;
    }
  }
  if (FmLineNeedsRightBorderGob(wp, at, cellEnd, nullptr, ba, flags)) {
    FmGob* r = FmFormatRightBorderGob(wp, line, cellEnd, nullptr, ba, flags);
    if (shadingIndex >= 0) {
      FmGob& s = line->gobs[shadingIndex];
      s.width = r->x + r->width - s.x;
    }
  }
  if (FmLineNeedsTopBorderGob(wp, at, cellEnd, nullptr, ba, flags)) FmFormatTopBorderGob(wp, line, cellEnd, nullptr, ba, flags);
  if (FmLineNeedsBottomBorderGob(wp, at, cellEnd, nullptr, ba, flags))
    FmFormatBottomBorderGob(wp, line, cellEnd, nullptr, ba, flags);
  // A result of 2 means the line holds gobs, and its end is set to the rectangle's start location.
  // A result of 0 means there was nothing to draw or the bead is not a cell end.
  if (line->numGobs > 0) {
    line->end = u->start;
    return 2;
  }
  line->flags = uint8_t(line->flags & ~FM_LINE_KIND);
  return 0;
}

namespace {

int changeStateOf(WPX* wp, int bead) { return (wp->beads[bead]->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT; }

}  // namespace

// Consecutive gobs from the same bead are checked once, and gobs whose bead is out of range are
// skipped.
bool FmLineHasChangedGob(WPX* wp, const FmLine* line) {
  int lastBead = 0;
  for (int i = 0; i < line->numGobs; ++i) {
    const int b = line->gobs[i].start.bead;
    if (b == lastBead || b < 1 || b >= wp->numBeads) continue;
    lastBead = b;
    if (changeStateOf(wp, b) != 0) return true;
  }
  return false;
}

void FmFormatChangeBars(WPX* wp, FmLine* line) {
  bool inserted = false, deleted = false;
  const FmGob* ref = nullptr;
  // The pieces of a justified line share their bead: its state is read once.
  int lastBead = 0, lastState = 0;
  // Going from the last gob to the first leaves ref on the first changed gob of the line, unless
  // state 3 ends the search earlier.
  for (int i = line->numGobs - 1; i >= 0; --i) {
    const FmGob& g = line->gobs[i];
    const int b = g.start.bead;
    if (b < 1 || b >= wp->numBeads) continue;
    if (b != lastBead) {
      lastBead = b;
      lastState = changeStateOf(wp, b);
    }
    const int state = lastState;
    if (state == 0) continue;
    ref = &g;
    // State 3 settles the matter: both marks are dropped, which selects the plain bar whatever the
    // remaining gobs hold.
    if (state == 3) {
      inserted = deleted = false;
      break;
    }
    if (state == 1) inserted = true;
    if (state == 2) deleted = true;
  }
  if (!ref) return;
  // A line with both insertions and deletions also gets the plain bar instead of one of the two
  // glyphs.
  if (inserted && deleted) inserted = deleted = false;
  const int kind = deleted ? FM_CHNG_DEL : inserted ? FM_CHNG_ADD : FM_CHNG_BAR;
  // ref points into the gob array that the insertion below may move, so its values are copied
  // first.
  const FmGob refCopy = *ref;
  FmGob* g = FmInsertGobs(wp, line, line->numGobs, 1);
  g->kind = uint8_t(kind);
  g->revision = refCopy.revision;
  g->start = refCopy.start;
  g->end = refCopy.end;
  g->y = refCopy.y;
  FmPage* page = FmPageOfLine(line);
  int pos = 0, mirrored = 0;
  if (const EdDocumentStartBead* d = FmDocStartBead(wp)) {
    pos = d->changeBarPos;
    mirrored = d->facingPages ? 1 : 0;
  }
  const bool even = page && FmPageParity(page) == 1;
  const int width = page ? page->pageWidth : 0, left = page ? page->leftMargin : 0, right = page ? page->rightMargin : 0;
  const int gutter = page ? page->bindingMargin : 0;
  // Position 1 is the right side and position 2 is the right side except on even pages; other
  // values mean the left.
  const bool rightSide = pos == 1 || (pos == 2 && !even);
  if (rightSide) {
    // The mark stands inside the right margin. On a page 8500 wide with a right margin of 1000 and
    // no gutter, x is 8500 - 750 - 30 = 7720, and the plain bar moves on to 7765. On even pages of
    // a facing-pages document the gutter is on this side and is subtracted too.
    g->x = width - right * 3 / 4 - (mirrored && even ? gutter : 0) - 30;
  } else {
    // A quarter of the margin away from the text: a left margin of 1000 gives 750, plus the gutter
    // unless facing pages put it on the other side.
    g->x = left - left / 4 + (mirrored && even ? 0 : gutter);
  }
  if (kind == FM_CHNG_BAR) {
    g->x += 45;
    g->width = 42;
    g->height = refCopy.height;
    return;
  }
  WpTextAttrs a{};
  // The glyph marks need a font-table index before they can be measured, and their height and
  // ascent come from this font, not from the changed gob as with the plain bar.
  a.face = DsGetFontNamePtr(wp, "Zapf Dingbats");
  a.size = 12;
  const int dex = WpFindAttsInTable(wp, &a);
  const char* glyph = kind == FM_CHNG_DEL ? "Q" : ":";
  g->attrDex = dex;
  g->width = FmWidthOfString(wp, glyph, 1, dex);
  g->height = FmFontHeight(wp, &a, dex, &g->ascent);
}
