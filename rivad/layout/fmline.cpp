// The line formatter. It walks the bead array from the line's start, turns each
// bead (or the part of a text bead that fits) into a gob, stops when the width is
// used up or a bead ends the line, then settles heights and baselines, aligns the
// line and adds its change bar. An item that cannot fit even an empty line is
// still placed when no wider urect exists, so formatting always advances.
#include "fmline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsfonts.h"
#include "dspicture.h"
#include "eqnf.h"
#include "fmborder.h"
#include "fmpagenum.h"
#include "fmrow.h"
#include "fmtabs.h"
#include "fmutils.h"
#include "fmwork.h"
#include "ofruntime.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptext.h"
#include "xlt.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

bool flowLike(int rectKind) {
  return rectKind == FM_FLOW_RECT || rectKind == FM_FOOTNOTE_RECT || rectKind == FM_ENDDOC_RECT;
}

int profileFlag(const char* name) {
  const char* v = UPbyName(name);
  return v ? std::atoi(v) : 0;
}

// A section bead starts a section when material follows it in the flow.
bool startsSection(WPX* wp, int b) {
  if (!isClass(wp, b, ED_SECTION)) return false;
  const int next = WpNextVisibleBead(wp, b);
  return next && !isClass(wp, next, ED_FLOW_END);
}

const FmLineParaAttrs kNoParaAttrs{};

struct Ctx {
  WPX* wp;
  FmLine* line;
  FmURect* u;
  FmRect* r;
  int rectKind;
  bool quick;
  int para = 0;
  // The paragraph's attributes, kept by the memo or the line's own (none without a
  // paragraph).
  const WpParaAttrs* pa = &kNoParaAttrs.pa;
  const WpBorderAttrs* ba = &kNoParaAttrs.ba;
  uint32_t bflags = 0;
  bool bordered = false;
  bool firstOfPara = false;
  int spaceBefore = 0, spaceAfter = 0;
  int available = 0;
  int pen = 0;  // relative to the line's x
  int frameFirst = 0, frameLast = 0;
  bool topMargin = false;
  int formatCharWidth = 0;
  int pendingTab = -1;
  int pendingTabPen = 0;
  bool wordAlone = false;
  // The word the line starts with, found only when a later text bead of the line
  // asks whether it still continues it (pending: word.start is where to look).
  WpRange word{};
  bool wordPending = false;
  bool prevHyphenated = false;
  int stopBead = 0;  // where the loop stopped
  bool endSet = false;
  int anchorFrom = 0;     // the bead before the line's own material
  int lineStartBead = 0;  // the line's first bead of its own material
  // In equation-editor mode: the tallest equation's extent above and below its
  // baseline, its gobs keeping their places inside it.
  int eqnAscent = 0, eqnDescent = 0;
};

FmGob* addGob(Ctx& c, int kind) {
  FmGob* g = FmInsertGobs(c.wp, c.line, c.line->numGobs, 1);
  g->kind = uint8_t(kind);
  g->x = c.line->x + c.pen;
  return g;
}

FmGob* lastGob(Ctx& c) { return c.line->numGobs ? &c.line->gobs[c.line->numGobs - 1] : nullptr; }

void dropLastGob(Ctx& c) { FmDestroyGobs(c.wp, c.line, c.line->numGobs - 1, 1); }

void setDex(Ctx& c, FmGob* g, int bead) {
  // A paragraph bead's kept index, as a text bead's, is read in place: the
  // attributes it keeps need no copy.
  if (isClass(c.wp, bead, ED_PARAGRAPH)) {
    const int dex = int(WpBead<EdParagraphBead>(c.wp, bead)->word);
    if (const WpTextAttrs* kept = FmAttrsOfDex(c.wp, dex)) {
      g->attrDex = dex;
      g->height = FmFontHeight(c.wp, kept, dex, &g->ascent);
      return;
    }
  }
  WpTextAttrs a;
  FmChooseAttrsForBead(c.wp, bead, &a, &g->attrDex);
  g->height = FmFontHeight(c.wp, &a, g->attrDex, &g->ascent);
}

int dexOfFace(WPX* wp, int bead, const char* face, bool bold) {
  WpTextAttrs a;
  int dex = 0;
  FmChooseAttrsForBead(wp, bead, &a, &dex);
  if (face) a.face = DsGetFontNamePtr(wp, face);
  if (bold) a.textFlags |= WP_TF_BOLD;
  return WpFindAttsInTable(wp, &a);
}

void resolvePendingTab(Ctx& c, FmGob* current) {
  if (c.pendingTab < 0) return;
  const int textWidth = c.pen - c.pendingTabPen;
  FmGob& tab = c.line->gobs[c.pendingTab];
  FmAdjustTabSpace(c.wp, c.line, current, c.pendingTab, textWidth, std::max(c.available, 0));
  c.pen += tab.width;
  c.available -= tab.width;
  c.pendingTab = -1;
}

void endAt(Ctx& c, WpLoc loc) {
  c.line->end = loc;
  c.endSet = true;
}

// Whether an item wider than the room left moves to the next line.
bool movesOn(Ctx& c, const FmGob* g, int height) {
  return !FmGobIsFirstInLine(c.wp, g) || FmWiderURectExists(c.wp, c.u, height);
}

void paragraphBorders(Ctx& c) {
  if (!c.bordered) return;
  WPX* wp = c.wp;
  const WpLoc at = c.line->start;
  int shading = -1;
  if (FmLineNeedsShadingGob(wp, at, c.para, c.pa, c.ba, c.bflags)) {
    shading = int(FmFormatShadingGob(wp, c.line, c.para, c.pa, c.ba, c.bflags) - c.line->gobs);
  }
  const bool top = FmLineNeedsTopBorderGob(wp, at, c.para, c.pa, c.ba, c.bflags);
  if (top) FmFormatTopBorderGob(wp, c.line, c.para, c.pa, c.ba, c.bflags);
  if (!top && (FmLineNeedsTopBorderMargin(wp, c.line, c.ba, c.bflags) ||
               (shading >= 0 && c.firstOfPara && !FmMergeBorderWithPrevPara(wp, c.para, c.pa, c.ba, c.bflags))))
    c.topMargin = true;
  if (FmLineNeedsLeftBorderGob(wp, at, c.para, c.pa, c.ba, c.bflags)) {
    FmGob* l = FmFormatLeftBorderGob(wp, c.line, c.para, c.pa, c.ba, c.bflags);
    if (shading == 0) {
      FmGob& s = c.line->gobs[0];
      s.width += s.x - l->x;
      s.x = l->x;
    }
  }
  if (FmLineNeedsRightBorderGob(wp, at, c.para, c.pa, c.ba, c.bflags)) {
    FmGob* r = FmFormatRightBorderGob(wp, c.line, c.para, c.pa, c.ba, c.bflags);
    if (shading == 0) c.line->gobs[0].width = r->x + r->width - c.line->gobs[0].x;
  }
}

// Anchors of the frames whose paragraphs stand just before this paragraph: one gob
// each, right to left from the line's indent, on the paragraph's first line.
void frameAnchors(Ctx& c) {
  WPX* wp = c.wp;
  if (!c.firstOfPara || c.rectKind == FM_FRAME_RECT || !FmBeadIsFirstOfParaForAnchor(wp, c.lineStartBead)) return;
  int x = std::min(c.line->x + std::min(c.pa->leftIndent, c.pa->firstIndent), c.line->x);
  for (int i = 0; i < c.line->numGobs; ++i)
    if (c.line->gobs[i].kind == FM_LEFT_BRDR) x = std::min(x, c.line->gobs[i].x);
  int seen = 0;
  for (int from = c.anchorFrom; from > 0;) {
    int p = from;
    while (p > 0 && !isClass(wp, p, ED_PARAGRAPH)) {
      if (isClass(wp, p, ED_SECTION) || isClass(wp, p, ED_PAGE_BREAK) || isClass(wp, p, ED_COLUMN_BREAK)) return;
      --p;
    }
    if (p <= 0 || p == seen || !FmLineParaInFrame(wp, p)) return;
    FmGob* g = FmFormatFrameAnchorGob(wp, c.line, p, x);
    x -= g->width;
    seen = p;
    int first = 0, last = 0;
    EdGetFrameBounds(wp, p, &first, &last);
    from = (first ? first : p) - 1;
  }
}

// The pilcrow of a paragraph bead and what follows it on the line.
void pilcrow(Ctx& c, int b) {
  WPX* wp = c.wp;
  FmGob* g = addGob(c, FM_PILCRO);
  setDex(c, g, b);
  g->revision = int32_t(wp->beads[b]->beadNum);
  g->start = {b, 0};
  g->end = {b, 1};
  const int align = (c.pa->paraFlags & WP_PF_JUSTIFY) >> 3;
  g->width = align == 0 ? std::max(c.available, kFormatCharWidth) : kFormatCharWidth;
  c.formatCharWidth = g->width;
  c.spaceAfter = c.pa->postParaSpacing;
  const int pil = c.line->numGobs - 1;
  FmGob* border = nullptr;
  if (c.bordered && FmLineNeedsHorizontalBorderGob(wp, c.line->start, c.para, c.pa, c.ba, c.bflags))
    border = FmFormatHorizontalBorderGob(wp, c.line, c.para, c.pa, c.ba, c.bflags);
  else if (c.bordered && FmLineNeedsBottomBorderGob(wp, c.line->start, c.para, c.pa, c.ba, c.bflags))
    border = FmFormatBottomBorderGob(wp, c.line, c.para, c.pa, c.ba, c.bflags);
  if (border) std::swap(c.line->gobs[pil], c.line->gobs[pil + 1]);
  if (flowLike(c.rectKind)) {
    const int next = WpNextVisibleBead(wp, b);
    if (isClass(wp, next, ED_PAGE_BREAK) || isClass(wp, next, ED_COLUMN_BREAK) || startsSection(wp, next)) {
      const FmGob& p = c.line->gobs[c.line->numGobs - 1];
      const int x = p.x + p.width;
      FmGob* br = FmInsertGobs(wp, c.line, c.line->numGobs, 1);
      br->x = x;
      FmFormatBreakGob(wp, br, next, 0);
      c.formatCharWidth += br->width;
    }
  }
}

// Whether bead b starts paragraph para (WpFindFirstBeadOfPara). Most often b is a
// text bead right after the paragraph bead before, with no paragraph, field or
// paragraph stopper up to para: the walks of that answer pass over those beads one
// by one, and b is the first.
bool startsParagraph(WPX* wp, int b, int para) {
  if (b >= 2 && para > b && WpClassOf(wp, b) == ED_TEXT && WpClassOf(wp, b - 1) == ED_PARAGRAPH) {
    int i = b + 1;
    for (; i < para; ++i) {
      const int k = WpClassOf(wp, i);
      if (k == ED_PARAGRAPH || k == ED_FIELD_START || k == ED_FIELD_SPLIT || k == ED_FIELD_END || WpIsParaStopper(k))
        break;
    }
    if (i == para) return true;
  }
  return b == WpFindFirstBeadOfPara(wp, para);
}

// One text bead from the current offset; false when the line ends.
bool textBead(Ctx& c, int b, int& offset) {
  WPX* wp = c.wp;
  const char* all = EdBeadText(WpBead<EdTextBead>(wp, b));
  const char* t = all + offset;
  if (*t == '\n') {
    FmGob* g = addGob(c, FM_NEWLINE);
    setDex(c, g, b);
    WpTextAttrs a = *FmAttrsOfDex(wp, g->attrDex);
    a.face = DsGetFontNamePtr(wp, "Symbol");
    a.textFlags |= WP_TF_BOLD;
    const char pil[2] = {char(191), 0};
    g->width = FmWidthOfString(wp, pil, 1, WpFindAttsInTable(wp, &a));
    g->revision = int32_t(wp->beads[b]->beadNum);
    g->start = {b, offset};
    g->end = {b, offset + 1};
    c.formatCharWidth = g->width;
    endAt(c, t[1] ? WpLoc{b, offset + 1} : WpLoc{b + 1, 0});
    c.stopBead = 0;
    return false;
  }
  if (*t == '\t') {
    const int dexSpace = [&] {
      WpTextAttrs a;
      int d = 0;
      FmChooseAttrsForBead(wp, b, &a, &d);
      return d;
    }();
    resolvePendingTab(c, nullptr);
    if ((wp->emulate21 || profileFlag("wpWrapTabs")) && c.available < FmWidthOfString(wp, " ", 1, dexSpace) &&
        c.line->numGobs > 0) {
      endAt(c, {b, offset});
      return false;
    }
    FmGob* g = addGob(c, FM_LEFT_TAB);
    g->attrDex = dexSpace;
    FmFormatTabGob(wp, g, b, offset, c.available, c.para);
    if (g->kind == FM_LEFT_TAB) {
      c.pen += g->width;
      c.available -= g->width;
    } else {
      // The text after a pending tab is laid out from the tab's own x.
      c.pendingTab = c.line->numGobs - 1;
      c.pendingTabPen = c.pen;
    }
    ++offset;
    return true;
  }
  // Word-alone: a word that starts the line (or continues the one that did).
  bool first = true;
  for (int i = 0; i < c.line->numGobs && first; ++i) first = FmGobIsMarkOnly(c.line->gobs[i].kind);
  const WpLoc here{b, offset};
  // The bead's attributes and font height, for the word test, the fitting and the
  // gob: the index the bead keeps is read in place, as FmChooseAttrsForBead reads it.
  WpTextAttrs own;
  int dex = int(WpBead<EdTextBead>(wp, b)->word), ascent = 0;
  const WpTextAttrs* kept = FmAttrsOfDex(wp, dex);
  if (!kept) FmChooseAttrsForBead(wp, b, &own, &dex);
  const WpTextAttrs& attrs = kept ? *kept : own;
  const int height = FmFontHeight(wp, &attrs, dex, &ascent);
  if (c.quick) {
    const FmGob* prev = lastGob(c);
    if (first) {
      c.wordAlone = true;
    } else {
      // The text before is the line's word only when it holds no separator at all.
      c.wordAlone = c.wordAlone && prev && prev->kind == FM_TEXT && prev->text && *prev->text &&
                    std::none_of(prev->text, prev->text + std::strlen(prev->text),
                                 [&](char ch) { return FmIsWordSeparator(wp, static_cast<unsigned char>(ch)); }) &&
                    !FmIsWordSeparator(wp, static_cast<unsigned char>(*t));
    }
  } else {
    if (first && !FmWiderURectExists(wp, c.u, height)) {
      c.wordAlone = true;
      c.word = {here, here};
      c.wordPending = true;
    } else {
      if (c.wordAlone && !c.prevHyphenated && c.wordPending) {
        FmWordBoundaries(wp, &c.word);
        c.wordPending = false;
      }
      c.wordAlone = c.wordAlone && !c.prevHyphenated && WpLocLessOrEqualToLoc(wp, c.word.start, here) &&
                    WpLocLessThanLoc(wp, here, c.word.end);
    }
  }
  int count = 0, hyphenated = 0, fittedWidth = 0;
  char* fitted = FmBeadTextFitWidthIn(wp, t, c.available, here, c.wordAlone ? 1 : 0,
                                      (c.line->flags & FM_LINE_NOHYPH) ? 0 : 1, &count, &hyphenated, &fittedWidth,
                                      attrs, dex);
  if (count == 0 && *t) {
    FmFreeGobText(wp, fitted);
    endAt(c, here);
    return false;
  }
  FmGob* g = addGob(c, FM_TEXT);
  g->attrDex = dex;
  g->height = height;
  g->ascent = ascent;
  g->text = fitted;
  // The gob's face is the bead's, the one the text was fitted in.
  g->width = fittedWidth;
  c.available -= g->width;
  c.pen += g->width;
  g->revision = int32_t(wp->beads[b]->beadNum);
  g->start = here;
  c.prevHyphenated = hyphenated != 0;
  // The fitted part never goes past the bead's end.
  if (all[offset + count]) {
    g->end = {b, offset + count};
    endAt(c, g->end);
    offset += count;
    const char n = all[offset];
    if (n == '\t' || n == '\n') return true;
    return false;
  }
  offset += count;
  g->end = {b, offset};
  return true;
}

// Where a field's value starts: after its split; a field read without one has no
// value, so the loop goes on at its end (the end mark is still laid). The walk
// stops at the field's end so that a later field's split is never taken.
int valueStart(WPX* wp, int b) {
  const int level = EdFieldLevel(wp->beads[b]);
  for (int i = b + 1; i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    if ((cls == ED_FIELD_SPLIT || cls == ED_FIELD_END) && EdFieldLevel(wp->beads[i]) == level)
      return cls == ED_FIELD_SPLIT ? i + 1 : i;
  }
  return b + 1;
}

// Field start: the mark and, when the field is evaluated during layout, its pieces.
// Returns the bead the loop goes on at (0: the line ends).
int fieldStart(Ctx& c, int b) {
  WPX* wp = c.wp;
  auto* f = WpBead<EdFieldStartBead>(wp, b);
  // The continuation note of a table shows only in its repeated heading rows.
  if (f->fieldType == 9 && f->blockName && std::strcmp(f->blockName, "TableContinuation@") == 0 &&
      !(c.u->flags & FM_URECT_HEADING)) {
    const int end = WpGetFieldEnd(wp, b);
    return end ? end + 1 : b + 1;
  }
  if (f->fieldType == 4) {
    if (FmBeadIsFormatStopBead(wp, b)) {
      endAt(c, {b, 0});
      c.stopBead = b;
      return 0;
    }
    if (c.rectKind != FM_FLOW_RECT && c.rectKind != FM_FRAME_RECT) {
      const int end = WpGetFieldEnd(wp, b);
      return end ? end + 1 : b + 1;
    }
    FmAddFootnoteWorkItem(wp, c.line, b);
  }
  FmGob* g = addGob(c, FM_FLD_STRT);
  g->attrDex = dexOfFace(wp, b, f->fieldType == 26 ? nullptr : "Courier", true);
  g->height = FmFontHeight(wp, nullptr, g->attrDex, &g->ascent);
  g->revision = int32_t(f->beadNum);
  g->start = {b, 0};
  g->end = {b, 1};
  if (f->fieldType == 28) g->gobFlags |= FM_GOB_PRINTER_CODE;  // printer_code
  g->text = FmStrdup(wp, wp->showFieldMethods ? "{" : "");
  g->width = FmWidthOfString(wp, g->text, int(std::strlen(g->text)), g->attrDex);
  if (g->width > c.available && !FmGobIsFirstInLine(wp, g)) {
    dropLastGob(c);
    endAt(c, {b, 0});
    return 0;
  }
  c.pen += g->width;
  c.available -= g->width;
  if (wp->showFieldMethods) return b + 1;
  if (!FmFieldNeedsEvaluated(wp, b, c.line)) return valueStart(wp, b);
  int count = 0;
  char** values = nullptr;
  int* kinds = nullptr;
  FmEvalField(wp, b, c.line, &count, &values, &kinds);
  const int firstPiece = c.line->numGobs;
  int total = 0;
  for (int i = 0; i < count; ++i) {
    FmGob* e = addGob(c, FM_EVAL_FLD);
    e->x += total;
    WpTextAttrs a;
    FmAttrsForFormatterEvalFields(wp, b, &a, &e->attrDex);
    if (kinds[i] == 2 || kinds[i] == 3) {
      a.face = DsGetFontNamePtr(wp, kinds[i] == 2 ? "Symbol" : "Zapf Dingbats");
      e->attrDex = WpFindAttsInTable(wp, &a);
    }
    e->height = FmFontHeight(wp, &a, e->attrDex, &e->ascent);
    e->text = values[i];
    e->width = FmWidthOfString(wp, e->text, int(std::strlen(e->text)), e->attrDex);
    e->revision = int32_t(f->beadNum);
    e->start = {b, 0};
    e->end = {b, 1};
    total += e->width;
  }
  FmFree(wp, values);
  FmFree(wp, kinds);
  const int end = WpGetFieldEnd(wp, b);
  if (total > c.available) {
    const bool wasFirst = FmGobIsFirstInLine(wp, &c.line->gobs[firstPiece - 1]);
    if (!wasFirst || !FmWiderURectExists(wp, c.u, c.line->gobs[firstPiece - 1].height)) {
      FmRemoveTrailingGobs(wp, c.line, FM_FLD_STRT);
      if (!wasFirst) {
        endAt(c, {b, 0});
        return 0;
      }
      endAt(c, c.line->start);
      return 0;
    }
  }
  c.pen += total;
  c.available -= total;
  return end ? end : b + 1;
}

void fieldEnd(Ctx& c, int b) {
  WPX* wp = c.wp;
  FmGob* g = addGob(c, FM_FLD_END);
  g->attrDex = dexOfFace(wp, b, "Courier", true);
  g->height = FmFontHeight(wp, nullptr, g->attrDex, &g->ascent);
  g->revision = int32_t(wp->beads[b]->beadNum);
  g->start = {b, 0};
  g->end = {b, 1};
  g->text = FmStrdup(wp, wp->showFieldMethods ? "}" : "");
  g->width = FmWidthOfString(wp, g->text, int(std::strlen(g->text)), g->attrDex);
  c.pen += g->width;
  c.available -= g->width;
}

void bitmap(Ctx& c, int b) {
  WPX* wp = c.wp;
  auto* bm = WpBead<EdBitmapBead>(wp, b);
  if (bm->width <= 0 || bm->height <= 0) {
    // Not sized yet: the picture is loaded for the urect's inner box, or the page's
    // flow height when that is taller.
    const int width = c.u->width - c.u->leftInset - c.u->rightInset;
    const int height = std::max(c.u->height + c.u->spaceBelow, c.r ? c.r->height : 0);
    KvFreeData(WpLoadPictureDataToBead(wp, b, width, height > 0 ? height : 11000, false));
    bm = WpBead<EdBitmapBead>(wp, b);
  }
  // A cell gives the box its picture is scaled into: one sized wider than the
  // cell's inner box (a table narrowed to its column) is narrowed to it in
  // proportion, where it would lie over the next cells' text.
  if (c.u->flags & FM_CELL_URECT) {
    const int inner = c.u->width - c.u->leftInset - c.u->rightInset;
    if (inner > 0 && bm->width > inner) {
      const int height = std::max(1, int(int64_t(bm->height) * inner / bm->width));
      // Its scales shrink with it, so that the whole picture is shown smaller, not
      // cut at the cell's edge.
      const double f = double(inner) / bm->width;
      bm->xScale = (bm->xScale > 0 ? bm->xScale : 1) * f;
      bm->yScale = (bm->yScale > 0 ? bm->yScale : 1) * f;
      DsForgetPictureSizeOfBead(wp, b);
      KvFreeData(WpLoadPictureDataToBead(wp, b, inner, height, false));
      bm = WpBead<EdBitmapBead>(wp, b);
    }
  }
  FmGob* g = addGob(c, FM_BITMAP);
  g->width = bm->width;
  g->height = bm->height;
  g->ascent = g->height;
  g->revision = int32_t(bm->beadNum);
  g->start = {b, 0};
  g->end = {b, 1};
  if (g->width > c.available && movesOn(c, g, g->height)) {
    FmRemoveTrailingGobs(wp, c.line, FM_BITMAP);
    endAt(c, {b, 0});
    c.stopBead = -1;
    return;
  }
  c.pen += g->width;
  c.available -= g->width;
}

// An equation: one gob for the whole of it, or in equation-editor mode every gob
// of its piles, placed relative to the top of the equation.
void equation(Ctx& c, int b) {
  WPX* wp = c.wp;
  auto* e = WpBead<EdEquationBead>(wp, b);
  if (!e->tree || e->treeStamp != e->beadNum || e->tree->layoutStamp != e->beadNum) EqnFormatBead(wp, b);
  const EqnLine* tree = e->tree;
  const int w = EqnPileWidth(wp, tree), h = EqnPileHeight(wp, tree), base = EqnPileBaseline(wp, tree);
  if (wp->eqnMode) {
    const int x0 = c.line->x + c.pen;
    for (const EqnLine* l = tree; l; l = l->next)
      for (int i = 0; i < l->numGobs; ++i) {
        FmGob* g = FmInsertGobs(wp, c.line, c.line->numGobs, 1);
        FmLine* owner = g->line;
        *g = l->gobs[i];
        g->line = owner;
        g->x += x0;
        g->text = FmStrdup(wp, l->gobs[i].text);
      }
    c.eqnAscent = std::max(c.eqnAscent, base);
    c.eqnDescent = std::max(c.eqnDescent, h - base);
  } else {
    FmGob* g = addGob(c, FM_EQN);
    g->eqnCode = -1;
    g->width = w;
    g->height = h;
    g->ascent = base;
    g->revision = int32_t(e->beadNum);
    g->start = {b, 0};
    g->end = {b, edBeadEnd(wp, b)};
    if (g->width > c.available && movesOn(c, g, g->height)) {
      FmRemoveTrailingGobs(wp, c.line, FM_EQN);
      endAt(c, {b, 0});
      c.stopBead = -1;
      return;
    }
  }
  c.pen += w;
  c.available -= w;
}

// The end state from the bead where the loop stopped.
int endState(Ctx& c, int b) {
  WPX* wp = c.wp;
  FmLine* line = c.line;
  bool queued = false, pastMark = false;
  const int from = b;
  for (int guard = 0; inArray(wp, b) && guard < wp->numBeads; ++guard) {
    // A frame's line takes nothing after the frame's last bead, such as the break
    // and the empty paragraph the flow goes on with.
    if (c.rectKind == FM_FRAME_RECT && c.frameLast && b > c.frameLast) return FM_FRM_END;
    switch (WpClassOf(wp, b)) {
      case ED_PARAGRAPH: {
        pastMark = true;
        if (c.rectKind == FM_FRAME_RECT) {
          // A paragraph after the breaks that follow the line's own mark has a
          // line of its own, as when a line starts at the breaks.
          if (b != from) return FM_MORE;
          endAt(c, {b + 1, 0});
          if (isClass(wp, b + 1, ED_PARAGRAPH)) return FM_MORE;
          b = b + 1;
          continue;
        }
        endAt(c, {b + 1, 0});
        if (isClass(wp, b + 1, ED_CELL_END)) {
          b = b + 1;
          continue;
        }
        const int next = EdTrySearchForVisibleBead(wp, b + 1, ED_PARAGRAPH, 0, 0);
        // The next line, which most often starts there, looks for the same.
        FmFoundVisiblePara(wp, b + 1, next);
        if (next && FmLineParaInFrame(wp, next) && !EdSameFrameAttrs(wp, next, c.r->bead)) {
          if (FmBeadIsFormatStopBead(wp, next)) return FM_STOP;
          FmAddFrameWorkItem(wp, line, next);
          queued = true;
        }
        if (!queued && isClass(wp, b + 1, ED_PARAGRAPH)) return FM_MORE;
        b = b + 1;
        if (isClass(wp, b, ED_TEXT)) return FM_MORE;
        continue;
      }
      case ED_COLUMN_BREAK:
        if (!flowLike(c.rectKind)) {
          ++b;
          continue;
        }
        endAt(c, {b + 1, 0});
        return FM_COL_BRK;
      case ED_PAGE_BREAK: {
        if (!flowLike(c.rectKind)) {
          ++b;
          continue;
        }
        endAt(c, {b + 1, 0});
        FmWorkItem w{3, b};
        FmAddWorkItem(wp, &w);
        line->flags |= FM_LINE_QUEUED;
        return FM_PG_BRK;
      }
      case ED_SECTION: {
        if (!startsSection(wp, b) || !flowLike(c.rectKind)) {
          ++b;
          continue;
        }
        endAt(c, {b + 1, 0});
        if (!c.quick && !(c.r->flags2 & FM_RECT2_BALANCING)) {
          FmWorkItem w{2, b};
          FmAddWorkItem(wp, &w);
        }
        line->flags |= FM_LINE_QUEUED;
        return FM_SECT;
      }
      case ED_MARKER:
        ++b;
        continue;
      case ED_CELL_END: {
        int e = b + 1;
        while (isClass(wp, e, ED_MARKER)) ++e;
        endAt(c, {e < wp->numBeads ? e : 0, 0});
        return (WpBead<EdCellEndBead>(wp, b)->cellFlags & ED_CELL_LASTINROW) ? FM_ROW_END : FM_CELL_END;
      }
      case ED_ROW_START:
        return FM_ROW_STRT;
      case ED_FIELD_START:
        if (WpBead<EdFieldStartBead>(wp, b)->fieldType == 4 && FmBeadIsFormatStopBead(wp, b)) {
          // A reference after the line's own paragraph mark begins the next line,
          // which goes on with its note; this one stays.
          if (pastMark) return FM_STOP;
          FmCleanLine(wp, line);
          line->end = line->start;
          return FM_STOP;
        }
        return FM_MORE;
      case ED_FOOTNOTE_END: return FM_FTNOT_END;
      case ED_GLOSSARY_END:
        if (c.rectKind == FM_BAR_RECT) return FM_FTNOT_END;
        ++b;
        continue;
      case ED_HDRFTR_END: return FM_HDRFTR_END;
      case ED_FLOW_END:
        endAt(c, {b, 0});
        return FM_DOC_END;
      default:
        return FM_MORE;
    }
  }
  return FM_MORE;
}

void verticalMetrics(Ctx& c) {
  WPX* wp = c.wp;
  FmLine* line = c.line;
  // The previous baseline, for exact spacing.
  bool havePrev = false;
  int prevBaselineY = 0;
  const int li = FmLineIndex(line);
  if (!c.firstOfPara && li > 0) {
    const FmLine& p = c.u->lines[li - 1];
    if (p.baseline != FM_NO_BASELINE) {
      havePrev = true;
      prevBaselineY = p.baseline + p.y;
    }
  }
  c.pen += c.formatCharWidth;
  int A = 0, D = 0, At = 0, Dt = 0, As = 0, Ds = 0, top = 0, bottom = 0;
  bool content = false, text = false, horiz = false, raised = false;
  for (int i = 0; i < line->numGobs; ++i) {
    const FmGob& g = line->gobs[i];
    // Text, nearly every gob here, first.
    if (g.kind == FM_TEXT) {
      const char* p = g.text;
      while (p && *p == ' ') ++p;
      if (!p || !*p) {
        text = true;
        As = std::max(As, g.ascent);
        Ds = std::max(Ds, g.height - g.ascent);
        continue;
      }
      content = true;
    } else {
      switch (g.kind) {
        case FM_BITMAP: case FM_EQN:
          if (g.kind == FM_EQN && g.eqnCode != -1) continue;
          content = raised = true;
          A = std::max(A, g.ascent);
          D = std::max(D, g.height - g.ascent);
          continue;
        case FM_TOP_BRDR: top = std::max(c.topMargin ? top : 0, g.height); continue;
        case FM_BOTTOM_BRDR: bottom = g.height; continue;
        case FM_HORIZ_BRDR: bottom = g.height; horiz = true; continue;
        case FM_FRAME_ANCH: continue;
        default: break;
      }
      if (FmGobIsBorderKind(g.kind)) continue;
      if (FmGobIsFormatChar(g.kind) && content) continue;
    }
    raised = true;
    A = std::max(A, g.ascent);
    D = std::max(D, g.height - g.ascent);
    At = std::max(At, g.ascent);
    Dt = std::max(Dt, g.height - g.ascent);
  }
  if (!raised && text && !content) {
    A = At = As;
    D = Dt = Ds;
  }
  if (c.eqnAscent || c.eqnDescent) {
    content = raised = true;
    A = std::max(A, c.eqnAscent);
    D = std::max(D, c.eqnDescent);
  }
  const int s = c.spaceBefore, a = c.spaceAfter, t = top, b = bottom;
  const int mode = c.pa->lineSpacingMode2, value = c.pa->lineSpacingCountHeight, lead = c.pa->lineSpacingSep;
  int h;
  switch (mode) {
    case 4: h = std::max(value, A + D) + s + a + t + b; break;
    case 5: h = s + value + a; break;
    case 6: {
      h = int((long long)(At + Dt) * value / 1000);
      if (A + D - At - Dt > 0) h += A + D - At - Dt;
      h += s + t + b + a + lead;
      break;
    }
    default:
      h = s + a + t + b + A + D;
      if (lead > 0) h = std::max(h, lead + A + D + s + a + t + b);
      break;
  }
  line->height = h;
  const int leading = h - s - a - t - b - A - D;
  (void)leading;
  long sum = 0;
  int n = 0;
  const bool endsPara = line->numGobs && line->gobs[line->numGobs - 1].kind == FM_PILCRO;
  // Where every gob that rises with the line stands: the same for all of them.
  const int gobY = mode == 6                ? line->y + s + t
                   : mode == 5 && havePrev ? prevBaselineY + value - A
                                           : line->y + h - b - a - (A + D);
  const FmFontTable* fonts = wp->fontTable;
  for (int i = 0; i < line->numGobs; ++i) {
    FmGob& g = line->gobs[i];
    switch (g.kind) {
      case FM_LEFT_BRDR: case FM_RIGHT_BRDR: case FM_SHADING: {
        const bool mergedTop = c.firstOfPara && FmMergeBorderWithPrevPara(wp, c.para, c.pa, c.ba, c.bflags);
        g.y = c.topMargin || mergedTop ? line->y : line->y + s;
        g.height = h - a;
        if (horiz || (endsPara && FmMergeBorderWithNextPara(wp, c.para, c.pa, c.ba, c.bflags))) g.height += a;
        continue;
      }
      case FM_TOP_BRDR: g.y = line->y + s; continue;
      case FM_BOTTOM_BRDR: case FM_HORIZ_BRDR: g.y = line->y + h - a - b; continue;
      case FM_FRAME_ANCH: g.y = line->y + h - a - b - D - g.height; continue;
      case FM_CHNG_BAR: case FM_CHNG_DEL: case FM_CHNG_ADD: continue;
      case FM_EQN:
        if (g.eqnCode != -1) {
          // The equation's top lies its ascent above the line's baseline.
          g.y += line->y + h - b - a - D - c.eqnAscent;
          continue;
        }
        // A whole equation stands on the line's baseline with its own: its top
        // (where it is drawn from, as a picture from its top) lies its baseline
        // above the line's.
        g.ascent = A - g.ascent;
        g.height = A + D;
        break;
      case FM_BITMAP:
        g.ascent = A - g.height;
        g.height = A + D;
        break;
      default:
        g.ascent = A;
        g.height = A + D;
        break;
    }
    g.y = gobY;
    if (g.kind == FM_TEXT && fonts && g.attrDex >= 1 && g.attrDex < fonts->count) {
      if (const int position = fonts->attrs[g.attrDex].position) g.ascent -= position * 1000 / 72;
    }
    sum += g.ascent + gobY - line->y;
    ++n;
  }
  line->baseline = n ? uint16_t(std::clamp<long>(sum / n, 0, 65534)) : FM_NO_BASELINE;
}

}  // namespace

// ---------------------------------------------------------------------------

int FmSetLineStart(WPX* wp, FmLine* line) {
  FmURect* u = line->urect;
  if (!u) return 0;
  const int i = FmLineIndex(line);
  WpLoc start;
  if (i > 0 && FmLineKindOf(&u->lines[i - 1]) != FM_BORDER_LINE) {
    start = u->lines[i - 1].end;
  } else if (FmLineKindOf(line) == FM_TEXT_LINE) {
    start = u->start;
  } else {
    const int ce = u->start.bead ? EdTrySearchForBeadType(wp, u->start.bead, ED_CELL_END, wp->numBeads - 1) : 0;
    start = {ce, 0};
  }
  if (!start.bead) return 0;
  if (start.bead != line->start.bead || start.offset != line->start.offset) {
    line->start = start;
    line->flags |= FM_LINE_DIRTY;
  }
  return 1;
}

void FmAddFootnoteWorkItem(WPX* wp, FmLine* line, int fieldBead) {
  FmRect* r = line->urect ? line->urect->rect : nullptr;
  if ((line->flags & FM_LINE_QUICK) || (r && (r->flags2 & FM_RECT2_BALANCING))) return;
  if (r && r->page && FmFootnoteRectFromBead(wp, r->page, fieldBead)) return;
  const int kind = WpBead<EdFieldStartBead>(wp, fieldBead)->footnoteKind == 1 ? 5 : 4;
  FmWorkItem w{kind, fieldBead};
  FmAddWorkItem(wp, &w);
  line->flags |= FM_LINE_QUEUED;
}

void FmAddFrameWorkItem(WPX* wp, FmLine* line, int paraBead) {
  // The line meets a frame even when it does not queue it here (the frame is
  // placed already): taken from the cache into a page laid out afresh, it would
  // leave the frame out.
  line->flags |= FM_LINE_QUEUED;
  FmRect* r = line->urect ? line->urect->rect : nullptr;
  if ((line->flags & FM_LINE_QUICK) || (r && (r->flags2 & FM_RECT2_BALANCING))) return;
  if (r && r->page && FmFrameRectFromBead(wp, r->page, paraBead)) return;
  FmWorkItem w{1, paraBead};
  FmAddWorkItem(wp, &w);
}

void FmFormatBreakGob(WPX* wp, FmGob* gob, int bead, int width) {
  switch (WpClassOf(wp, bead)) {
    case ED_COLUMN_BREAK: gob->kind = FM_COLUMN_BRK; break;
    case ED_PAGE_BREAK: gob->kind = FM_PAGE_BRK; break;
    case ED_SECTION: gob->kind = FM_SECT_BRK; break;
    default: return;
  }
  gob->width = std::max(width, kFormatCharWidth);
  gob->height = FmBeadFontHeight(wp, bead, &gob->ascent);
  gob->revision = int32_t(wp->beads[bead]->beadNum);
  gob->start = {bead, 0};
  gob->end = {bead, 1};
}

FmGob* FmFormatFrameAnchorGob(WPX* wp, FmLine* line, int paraBead, int x) {
  // The anchor is drawn 14 by 13 screen pixels.
  const int milsNum = wp->milsNum > 0 ? wp->milsNum : 1000, pixNum = wp->pixNum > 0 ? wp->pixNum : 96;
  auto mils = [&](int px) { return (px * milsNum + pixNum - 1) / pixNum; };
  FmGob* g = FmInsertGobs(wp, line, line->numGobs, 1);
  g->kind = FM_FRAME_ANCH;
  g->width = mils(14);
  g->height = mils(13);
  g->x = x - g->width;
  int first = 0, last = 0;
  EdGetFrameBounds(wp, paraBead, &first, &last);
  g->start = g->end = {first ? first : paraBead, 0};
  g->revision = int32_t(wp->beads[paraBead]->beadNum);
  return g;
}

void FmRemoveTrailingGobs(WPX* wp, FmLine* line, int kind) {
  int last = -1;
  for (int i = line->numGobs - 1; i >= 0; --i)
    if (line->gobs[i].kind == kind) {
      last = i;
      break;
    }
  if (last > 0) {
    line->end = line->gobs[last].start;
    FmDestroyGobs(wp, line, last, line->numGobs - last);
  } else if (line->numGobs) {
    FmDestroyGobs(wp, line, line->numGobs - 1, 1);
  }
}

namespace {
bool passable(int kind, bool formatToo) {
  return FmGobIsBorderKind(kind) || kind == FM_FRAME_ANCH || FmGobIsFieldChar(kind) ||
         (formatToo && FmGobIsFormatChar(kind));
}
}  // namespace

int FmGobIsFirstInLine(WPX*, const FmGob* gob) {
  if (!gob || !gob->line) return 1;
  for (const FmGob* g = gob->line->gobs; g < gob; ++g)
    if (!passable(g->kind, false)) return 0;
  return 1;
}

int FmGobIsLastInLine(WPX*, const FmGob* gob) {
  if (!gob || !gob->line) return 1;
  for (const FmGob* g = gob + 1; g < gob->line->gobs + gob->line->numGobs; ++g)
    if (!passable(g->kind, true)) return 0;
  return 1;
}

int FmLineHasHyphenation(WPX*, const FmLine* line) {
  for (int i = line->numGobs - 1; i >= 0; --i) {
    const FmGob& g = line->gobs[i];
    if (g.kind >= FM_LEFT_BRDR && g.kind <= FM_HORIZ_BRDR) continue;
    if (g.kind != FM_TEXT || !g.text) return 0;
    const size_t n = std::strlen(g.text);
    return n && g.text[n - 1] == '-' ? 1 : 0;
  }
  return 0;
}

int FmBeadIsFirstOfParaForAnchor(WPX* wp, int bead) {
  for (int b = WpPrevVisibleBead(wp, bead); b; b = WpPrevVisibleBead(wp, b)) {
    switch (WpClassOf(wp, b)) {
      case ED_TEXT: case ED_BITMAP: case ED_COLUMN_BREAK: case ED_PAGE_BREAK: case ED_SECTION: case ED_EQUATION:
      case ED_FIELD_START:
        return 0;
      case ED_PARAGRAPH: case ED_CELL_END: case ED_FOOTNOTE_START: case ED_FOOTNOTE_END: case ED_HDRFTR_START:
      case ED_HDRFTR_END: case ED_GLOSSARY_START: case ED_GLOSSARY_END: case ED_FLOW_START: case ED_FLOW_END:
        return 1;
      default:
        break;
    }
  }
  return 1;
}

int FmFormatLine(WPX* wp, FmLine* line) {
  if (!FmSetLineStart(wp, line)) throw WpAssertion(XLT("FORMATTING ERROR: Could not set line start"));
  if (!(line->flags & FM_LINE_DIRTY)) {
    if (isClass(wp, line->end.bead, ED_FLOW_END)) return FM_DOC_END;
    return gIncrementalBackgroundFormat || gIncrementalQuickBackgroundFormat ? int(line->status) : int(FM_CONT);
  }
  FmRect* const rect = line->urect->rect;
  if (FmBeadIsFormatStopBead(wp, line->start.bead)) {
    rect->stopBead = line->start.bead;
    FmCleanLine(wp, line);
    FmDirtyLine(wp, line, 0);
    line->end = line->start;
    line->status = FM_STOP;
    return FM_STOP;
  }
  int frameFirst = 0, frameLast = 0;
  if (FmRectKindOf(rect) == FM_FRAME_RECT) EdGetFrameBounds(wp, rect->bead, &frameFirst, &frameLast);
  if (FmLineFromCache(wp, line)) {
    FmDirtyLine(wp, line, 0);
    return line->status;
  }
  // Only a line laid here takes the context: one from the cache goes without.
  Ctx c{wp, line, line->urect, rect, FmRectKindOf(rect), (line->flags & FM_LINE_QUICK) != 0};
  c.frameFirst = frameFirst;
  c.frameLast = frameLast;
  FmLineParaAttrs own;  // filled only when the paragraph's attributes are not kept
  // A line just made (dirty, with no gobs) has nothing to clean.
  if (line->gobs || line->numGobs) FmCleanLine(wp, line);
  FmDirtyLine(wp, line, 0);
  line->flags &= uint8_t(~FM_LINE_QUEUED);
  line->end = line->start;

  int b = line->start.bead, offset = line->start.offset;
  c.para = FmVisibleParaOf(wp, b);
  // Frames met at the line's start are laid out in their own rects: each is queued
  // and the line goes on with what follows it, so no line is left empty.
  while (c.para && FmLineParaInFrame(wp, c.para) && !EdSameFrameAttrs(wp, c.para, c.r->bead) &&
         !(c.frameLast && c.para > c.frameLast) && !isClass(wp, b, ED_SECTION) && !isClass(wp, b, ED_PAGE_BREAK) &&
         !isClass(wp, b, ED_COLUMN_BREAK)) {
    if (FmBeadIsFormatStopBead(wp, c.para)) {
      c.r->stopBead = c.para;
      line->status = FM_STOP;
      return FM_STOP;
    }
    FmAddFrameWorkItem(wp, line, c.para);
    int first = 0, last = 0;
    EdGetFrameBounds(wp, c.para, &first, &last);
    if (last < b) break;
    b = last + 1;
    offset = 0;
    c.para = WpFindVerySafeVisibleParaBeadOfPara(wp, b);
  }
  c.anchorFrom = b - 1;
  if (c.para) {
    const FmLineParaAttrs* lp = FmResolveLineParaAttrs(wp, c.para, &own);
    c.pa = &lp->pa;
    c.ba = &lp->ba;
    c.bflags = lp->flags;
    c.bordered = lp->drawn;
  }
  c.available = c.u->width - c.u->leftInset - c.u->rightInset - c.pa->rightIndent;
  c.firstOfPara = c.para && offset == 0 && startsParagraph(wp, b, c.para);
  c.lineStartBead = b;
  int indent = c.firstOfPara ? c.pa->firstIndent : c.pa->leftIndent;
  if (c.firstOfPara) c.spaceBefore = c.pa->preParaSpacing;
  if (c.pa->paraFlags & WP_PF_INDENTTOLEVEL) {
    if (const EdDocumentStartBead* d = FmDocStartBead(wp)) indent += c.pa->level * d->levelIndent;
  }
  c.available -= indent;
  c.pen = indent;
  if (c.para) {
    paragraphBorders(c);
    frameAnchors(c);
  }

  bool ended = false;
  c.stopBead = 0;
  while (!ended && inArray(wp, b)) {
    if (c.available < 0) c.available = 0;
    if (c.frameLast && b > c.frameLast) {
      endAt(c, {b, 0});
      c.stopBead = b;
      break;
    }
    switch (WpClassOf(wp, b)) {
      case ED_TEXT: {
        if (!textBead(c, b, offset)) {
          ended = true;
          c.stopBead = -1;
          break;
        }
        if (!EdBeadText(WpBead<EdTextBead>(wp, b))[offset]) {
          ++b;
          offset = 0;
          if (isClass(wp, b, ED_ERROR)) {
            endAt(c, {b, 0});
            ended = true;
            c.stopBead = b;
          }
        }
        break;
      }
      case ED_PARAGRAPH:
        resolvePendingTab(c, nullptr);
        pilcrow(c, b);
        ended = true;
        c.stopBead = b;
        break;
      case ED_COLUMN_BREAK: case ED_PAGE_BREAK: case ED_SECTION:
        if (flowLike(c.rectKind)) {
          if (!isClass(wp, b, ED_SECTION) || startsSection(wp, b)) {
            FmGob* g = addGob(c, FM_COLUMN_BRK);
            FmFormatBreakGob(wp, g, b, c.available);
            c.formatCharWidth = g->width;
          }
          ended = true;
          c.stopBead = b;
        } else {
          ++b;
          offset = 0;
        }
        break;
      case ED_ERROR: {
        FmGob* g = addGob(c, FM_ERROR);
        g->attrDex = dexOfFace(wp, b, nullptr, true);
        g->height = FmFontHeight(wp, nullptr, g->attrDex, &g->ascent);
        g->text = FmStrdup(wp, WpBead<EdErrorBead>(wp, b)->text);
        g->width = c.available;
        g->revision = int32_t(wp->beads[b]->beadNum);
        g->start = {b, 0};
        g->end = {b, 1};
        endAt(c, {b + 1, 0});
        c.stopBead = -1;
        ended = true;
        break;
      }
      case ED_BITMAP: case ED_EQUATION:
        if (WpClassOf(wp, b) == ED_EQUATION) equation(c, b);
        else bitmap(c, b);
        if (c.stopBead == -1) {
          ended = true;
        } else {
          ++b;
          offset = 0;
        }
        break;
      case ED_FIELD_START: {
        const int next = fieldStart(c, b);
        if (!next) {
          ended = true;
          if (!c.stopBead) c.stopBead = -1;
        } else {
          b = next;
          offset = 0;
        }
        break;
      }
      case ED_FIELD_SPLIT:
        if (wp->showFieldMethods) {
          FmGob* g = addGob(c, FM_FLD_SPLIT);
          g->attrDex = dexOfFace(wp, b, "Courier", true);
          g->height = FmFontHeight(wp, nullptr, g->attrDex, &g->ascent);
          g->text = FmStrdup(wp, "");
          g->start = {b, 0};
          g->end = {b, 1};
          const int start = EdSearchBackForFieldStart(wp, b);
          const int end = start ? WpGetFieldEnd(wp, start) : 0;
          b = end ? end : b + 1;
        } else {
          ++b;
        }
        offset = 0;
        break;
      case ED_FIELD_END:
        fieldEnd(c, b);
        ++b;
        offset = 0;
        break;
      case ED_ROW_START:
        if (FmURectIsCell(c.u)) {
          ++b;
          offset = 0;
          break;
        }
        [[fallthrough]];
      case ED_CELL_END: case ED_FOOTNOTE_END: case ED_HDRFTR_END: case ED_GLOSSARY_END: case ED_FLOW_END:
        endAt(c, {b, 0});
        c.stopBead = b;
        ended = true;
        break;
      default:
        ++b;
        offset = 0;
        break;
    }
  }
  if (!c.endSet) endAt(c, {b, offset});

  // A pending tab takes the text after it.
  if (c.pendingTab >= 0) {
    const FmGob* lg = lastGob(c);
    if (lg && lg->x + lg->width > c.u->x + c.u->width && c.available < 0) c.available = lg->width;
    resolvePendingTab(c, nullptr);
  }
  verticalMetrics(c);
  c.pen -= c.formatCharWidth;
  const int slack = (c.u->width - c.u->leftInset - c.u->rightInset - c.pa->rightIndent) - c.pen;
  // Justification cuts gobs into pieces that take their gob's bead and marks:
  // whether one is marked as changed, and the marks, are settled on the fewer gobs
  // before it, and only format characters are left to place after it.
  const bool changed = FmLineHasChangedGob(wp, line);
  const bool formatChars = FmSettleFormatCharMarks(line);
  FmJustifyGobs(wp, line, c.pa, slack);
  if (formatChars) FmSetFormatCharGobWidths(wp, line, c.pa, std::max(c.available, 0));
  if (changed) FmFormatChangeBars(wp, line);
  if (!wp->showFieldMethods && line->numGobs) {
    bool onlyMarks = true;
    for (int i = 0; i < line->numGobs && onlyMarks; ++i) onlyMarks = FmGobIsMarkOnly(line->gobs[i].kind);
    if (onlyMarks) {
      for (int i = line->numGobs - 1; i >= 0; --i)
        if (FmGobIsBorderKind(line->gobs[i].kind)) FmDestroyGobs(wp, line, i, 1);
      for (int i = 0; i < line->numGobs; ++i) line->gobs[i].height = line->gobs[i].ascent = 0;
      line->height = 0;
    }
  }
  int st = FM_MORE;
  if (c.stopBead > 0) st = endState(c, c.stopBead);
  else if (c.stopBead == 0 && inArray(wp, b) && b == line->end.bead && line->end.offset == 0) st = endState(c, b);
  line->status = uint16_t(st);
  return st;
}
