// Frames on the page. The page formatter adds a frame's rect when the line
// formatter met the frame in the flow; the rect is sized, formatted and placed from
// the frame's attributes and its anchor line, and the flow rects are laid out again
// with urects cut around it. Urects that stand side by side beside a frame take the
// text one line band at a time.
#include "fmframe.h"

#include <algorithm>
#include <vector>

#include "fmline.h"
#include "fmpage.h"
#include "fmrect.h"
#include "fmrow.h"
#include "fmrowfit.h"
#include "fmsect.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wppara.h"
#include "wpresolve.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

int wrapOf(const FmRect& r) { return (r.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT; }

bool facingEven(WPX* wp, const FmPage* page) {
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  return d && d->facingPages && FmPageParity(page) == 1;
}

// The width a frame without a fixed width takes: its first line's material and the
// first paragraph's indents.
int measuredWidth(WPX* wp, FmRect* f) {
  FmPage* page = f->page;
  f->width = page->flowWidth;
  f->height = page->pageHeight;
  FmCreateURects(wp, f);
  FmDirtyRect(wp, f, 1);
  FmSetRectStart(wp, f);
  FmURect* u = &f->urects[0];
  const int status = FmFormatURect(wp, u);
  u = &f->urects[0];
  int width = page->flowWidth;
  int first = 0, last = 0;
  EdGetFrameBounds(wp, f->bead, &first, &last);
  // The frame's material ended inside the measure: the line formatter stops at the
  // frame's last bead.
  if ((status == FM_FRM_END || (last && u->end.bead > last)) && u->numLines) {
    WpParaAttrs pa{};
    WpResolveParaAttrs(wp, &pa, f->bead);
    width = pa.firstIndent + pa.rightIndent;
    if (pa.paraFlags & WP_PF_INDENTTOLEVEL)
      if (const EdDocumentStartBead* d = FmDocStartBead(wp)) width += pa.level * d->levelIndent;
    const FmLine& l = u->lines[0];
    for (int g = 0; g < l.numGobs; ++g)
      if (!FmGobIsBorderKind(l.gobs[g].kind) && !FmGobIsFormatChar(l.gobs[g].kind)) width += l.gobs[g].width;
  } else if (status == FM_ROW_STRT) {
    FmRowInfo row;
    if (FmGetRowInfo(wp, u->end.bead, f, &row) && row.totalWidth > 0) width = row.totalWidth;
  }
  FmCleanRect(wp, f);
  FmDirtyRect(wp, f, 1);
  return width;
}

// A urect replaced by the pieces of its rectangle: the first takes its place, the
// others follow it.
void replaceByPieces(WPX* wp, FmRect* r, int at, const FmRectangle* pieces, int n) {
  if (n > 1) FmInsertURects(wp, r, at + 1, n - 1);
  for (int k = 0; k < n; ++k) {
    FmURect& u = r->urects[at + k];
    u.flags = FM_PLAIN_URECT | FM_URECT_DIRTY;
    u.x = pieces[k].x;
    u.y = pieces[k].y;
    u.width = pieces[k].width;
    u.height = pieces[k].height;
  }
}

}  // namespace

int FmFrameWidthFromAttrs(WPX*, const WpFrameAttrs* fa) { return fa->width; }
int FmFrameHeightFromAttrs(WPX*, const WpFrameAttrs* fa) { return fa->height; }

int FmFrameXposFromAttrs(WPX* wp, FmRect* f, const WpFrameAttrs* fa, FmLine* anchor) {
  if (!anchor) return 0;
  FmPage* page = f->page;
  int left = 0, right = 0;
  switch ((fa->frameBits >> 5) & 3) {
    case 0: right = page->pageWidth; break;
    case 1: left = page->flowX; right = page->flowX + page->flowWidth; break;
    case 2: {
      const FmRect* r = anchor->urect->rect;
      left = r->x;
      right = r->x + r->width;
      break;
    }
    default: break;
  }
  int align = (fa->frameBits >> 2) & 7;
  if (align == 3) align = facingEven(wp, page) ? 0 : 2;
  else if (align == 4) align = facingEven(wp, page) ? 2 : 0;
  else if (align > 4) align = 0;
  const int w = f->width, dx = fa->xpos;
  int x = align == 0 ? left + dx : align == 1 ? left + (right - left - w) / 2 + dx : right - w - dx;
  x = std::min(x, page->pageWidth - w);
  return std::max(x, 0);
}

namespace {

// The top of the paragraph a frame is anchored to: its anchor line's top; or, when
// another frame anchored to the same line stands on the page already (the line
// may have gone below that one), the top that frame was placed from.
int paragraphTop(WPX* wp, const FmRect* f, FmLine* anchor) {
  FmPage* page = f->page;
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& o = page->rects[i];
    if (&o == f || FmRectKindOf(&o) != FM_FRAME_RECT || !o.bead) continue;
    int first = 0, last = 0;
    if (!EdGetFrameBounds(wp, o.bead, &first, &last) || FmGetLineOfBead(wp, page, first) != anchor) continue;
    WpFrameAttrs fa{};
    if (!WpResolveFrameAttrs(wp, &fa, o.bead) || ((fa.frameBits >> 9) & 3) != 2 || ((fa.frameBits >> 7) & 3) != 0)
      continue;
    return std::min(anchor->y, o.y - fa.ypos);
  }
  return anchor->y;
}

}  // namespace

int FmFrameYposFromAttrs(WPX* wp, FmRect* f, const WpFrameAttrs* fa, FmLine* anchor) {
  if (!anchor) return 0;
  FmPage* page = f->page;
  int top = page->y, bottom = page->y;
  switch ((fa->frameBits >> 9) & 3) {
    case 0: bottom = page->y + page->pageHeight; break;
    case 1: top = page->flowY; bottom = page->flowY + page->flowHeight; break;
    // A frame anchored to its paragraph is placed from the paragraph's top, where
    // its first line (the anchor line) starts.
    case 2: top = bottom = paragraphTop(wp, f, anchor); break;
    default: break;
  }
  const int align = (fa->frameBits >> 7) & 3, h = fa->height, dy = fa->ypos;
  int y = align == 1 ? top + (bottom - top - h) / 2 + dy : align == 2 ? bottom - h - dy : top + dy;
  y = std::min(y, page->y + page->pageHeight - f->height);
  return std::max(y, page->y);
}

void FmSetFrameRectAttributes(WPX* wp, FmRect* f, WpFrameAttrs* fa, FmLine* anchor) {
  FmPage* page = f->page;
  f->flags = uint8_t((f->flags & ~FM_RECT_WRAP) | ((fa->frameBits & 3u) << FM_RECT_WRAP_SHIFT));
  f->numColumns = 1;
  f->column = 0;
  f->x = 0;
  f->y = page->y;
  const int width = (fa->frameBits & (1u << 11)) ? fa->width : measuredWidth(wp, f);
  f->width = width;
  fa->width = width;
  const int mode = (fa->frameBits >> 12) & 3;
  if (mode == 1) {
    f->height = fa->height;
  } else {
    f->height = mode == 3 ? fa->height : page->pageHeight;
    FmDirtyRect(wp, f, 1);
    FmFormatRect(wp, f);
    FmCompressRect(wp, f);
    if (mode == 2 && f->height < fa->height) f->height = fa->height;
    // Measured at the page's height, the last line's borders and shading reach the
    // page's foot: the frame is laid out again at its own height.
    FmCleanRect(wp, f);
    FmDirtyRect(wp, f, 1);
  }
  // The vertical rules place the frame by its height.
  if (mode != 0) fa->height = fa->height ? fa->height : f->height;
  else fa->height = f->height;
  const int x = FmFrameXposFromAttrs(wp, f, fa, anchor);
  const int y = FmFrameYposFromAttrs(wp, f, fa, anchor);
  FmMoveRect(wp, f, x, y);
  if (FmRectDirty(f)) FmFormatRect(wp, f);
}

FmLine* FmGetLineOfBead(WPX* wp, FmPage* page, int bead) {
  for (int i = 0; i < page->numRects; ++i) {
    FmRect& r = page->rects[i];
    if (FmRectKindOf(&r) == FM_FRAME_RECT) continue;
    for (int u = 0; u < r.numURects; ++u)
      for (int l = 0; l < r.urects[u].numLines; ++l) {
        FmLine& line = r.urects[u].lines[l];
        if (FmLineKindOf(&line) == FM_TEXT_LINE && line.start.bead <= bead && bead < line.end.bead) return &line;
      }
  }
  (void)wp;
  return nullptr;
}

int FmAddNewFrameRect(WPX* wp, FmPage* page, int para) {
  WpFrameAttrs fa{};
  if (!isClass(wp, para, ED_PARAGRAPH) || !WpResolveFrameAttrs(wp, &fa, para)) return 0;
  int first = 0, last = 0;
  if (!EdGetFrameBounds(wp, para, &first, &last)) return 0;
  FmLine* anchor = FmGetLineOfBead(wp, page, first);
  if (!anchor) return 0;
  FmRect* f = FmAddFrameRect(wp, page, para);
  FmDirtyRect(wp, f, 1);
  // The rect array grew: the anchor is looked up again.
  anchor = FmGetLineOfBead(wp, page, first);
  FmSetFrameRectAttributes(wp, f, &fa, anchor);
  FmAddNewFlowRect(wp, page);
  return 1;
}

int FmLastFrameAnchorOnPage(WPX* wp, FmPage* page) {
  FmRect* f = FmLastMainFlowFrameRect(wp, page);
  if (!f) return 1;
  int first = 0, last = 0;
  if (!EdGetFrameBounds(wp, f->bead, &first, &last)) return 1;
  for (int i = 0; i < page->numRects; ++i) {
    const FmRect& r = page->rects[i];
    if (FmRectKindOf(&r) != FM_FRAME_RECT && r.start.bead <= first && first < r.end.bead) return 1;
  }
  return 0;
}

void FmDestroyLastMainFlowFrameRect(WPX* wp, FmPage* page) {
  if (FmRect* f = FmLastMainFlowFrameRect(wp, page)) FmDestroyRects(wp, page, FmRectIndex(f), 1);
  FmAddNewFlowRect(wp, page);
}

void FmSplitRectForFrames(WPX* wp, FmRect* r) {
  FmPage* page = r->page;
  if (FmRectKindOf(r) != FM_FLOW_RECT || !page || !page->numFrameRects) return;
  for (int i = 0; i < r->numURects;) {
    bool restart = false;
    for (int k = 0; k < page->numRects && !restart; ++k) {
      const FmRect& f = page->rects[k];
      if (FmRectKindOf(&f) != FM_FRAME_RECT || wrapOf(f) == 2) continue;
      FmRectangle fr, clip, pieces[4];
      FmFrameToRectangle(wp, &f, &fr);
      const FmRectangle ur = FmURectToRectangle(wp, &r->urects[i]);
      if (!FmClipRectangle(wp, &ur, &fr, &clip)) continue;
      const int n = FmSubdivideRectangle(wp, &ur, &fr, pieces);
      if (n == 0) {
        if (!f.bead) continue;
        FmDestroyURects(wp, r, i, 1);
        restart = true;
      } else {
        replaceByPieces(wp, r, i, pieces, n);
        restart = n > 1;
      }
    }
    if (restart) i = 0;
    else ++i;
  }
  FmReorderURects(wp, r);
}

void FmSetSplitLineAttrs(WPX* wp, FmRect* r) {
  if (!r->page || !r->page->numFrameRects) return;
  for (int i = 0; i < r->numURects;) {
    int n = 1;
    const FmURect& a = r->urects[i];
    if (!FmURectIsCell(&a) && (a.height || a.spaceBelow) && !FmUrectBelongsToFrame(wp, &r->urects[i]))
      while (i + n < r->numURects) {
        const FmURect& b = r->urects[i + n];
        if (FmURectIsCell(&b) || b.y != a.y || b.x == r->urects[i + n - 1].x || !(b.height || b.spaceBelow)) break;
        ++n;
      }
    const int count = n > 1 ? n : 0;
    const int bottom = count ? a.spaceBelow + a.height : 0;
    for (int k = 0; k < n; ++k) {
      FmURect& m = r->urects[i + k];
      // An aligned group keeps its bottom: the urects below it changed the space.
      if (m.splitCount == count && m.splitIndex == (count ? k : 0) &&
          (m.splitBottom == bottom || (m.flags & FM_URECT_SPLITALIGNED)))
        continue;
      m.splitCount = count;
      m.splitIndex = count ? k : 0;
      m.splitBottom = bottom;
      m.flags &= uint8_t(~FM_URECT_SPLITALIGNED);
      m.flags |= FM_URECT_DIRTY;
    }
    i += n;
  }
}

void FmAlignSplitLines(WPX* wp, FmRect* r, int first, int count) {
  int common = 0;
  for (int k = 0; k < count; ++k) common = std::max(common, r->urects[first + k].heightUsed);
  std::vector<FmRectangle> below;
  for (int k = 0; k < count; ++k) {
    FmURect& m = r->urects[first + k];
    m.flags |= FM_URECT_SPLITALIGNED;
    // Nothing fitted in any member: the band is left to the urects below it.
    if (common == 0) continue;
    if (m.height > common) below.push_back({m.x, m.y + common, m.width, m.height - common});
    const int oldBottom = m.y + m.height;
    m.height = common;
    if (oldBottom < m.y + m.height) FmPushURectsBelow(r, first + count, m.x, m.width, oldBottom, m.y + m.height);
  }
  if (!below.empty()) {
    FmURect* room = FmInsertURects(wp, r, first + count, int(below.size()));
    for (size_t k = 0; k < below.size(); ++k) {
      room[k].flags = FM_PLAIN_URECT | FM_URECT_DIRTY;
      room[k].x = below[k].x;
      room[k].y = below[k].y;
      room[k].width = below[k].width;
      room[k].height = below[k].height;
    }
  }
  for (int i = r->numURects - 1; i >= first + count; --i) {
    FmURect& u = r->urects[i];
    if (!FmURectIsCell(&u) && u.height == 0 && !u.numLines) FmDestroyURects(wp, r, i, 1);
  }
  FmReorderURects(wp, r);
  FmSetURectExtraHeights(wp, r);
}
