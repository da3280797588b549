// Shade filling through the host's GC calls.
#include "shadeblk.h"

#include <gdk/gdk.h>

#include <map>
#include <utility>

#include "colortab.h"
#include "prtdraw.h"
#include "kvutils.h"

// One record shared by fills and lines: shade_cell and SSInitLineAttrs each overwrite it whole, so
// nothing set up before either call survives it.
PrtAttrs prtAttrs{};

namespace {

std::map<const SSX*, SSDrawTarget>& targets() {
  static std::map<const SSX*, SSDrawTarget> t;
  // The static initialiser registers the hook once, on the first call; the hook drops a context's
  // entry when the context is freed.
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { t.erase(c); }), true);
  return t;
}

// The CMYK word of a colour-table entry; false for an index without one.
bool cmykWord(SSX* ctx, int color, uint32_t* out) {
  int c, m, y, k;
  // On failure out stays untouched. C 10, M 20, Y 30 and K 40 pack to 0x281E140A.
  if (!SSGetColorComponents(ctx, color, &c, &m, &y, &k)) return false;
  *out = uint32_t(k) << 24 | uint32_t(y) << 16 | uint32_t(m) << 8 | uint32_t(c);
  return true;
}

}  // namespace

void ssSetDrawTarget(SSX* ctx, const SSDrawTarget* target) {
  // Stores a copy of the record but takes no reference on the drawable or GC, so both must live as
  // long as the target is set.
  if (target) targets()[ctx] = *target;
  else targets().erase(ctx);
}

const SSDrawTarget* ssDrawTarget(SSX* ctx) {
  auto it = targets().find(ctx);
  return it == targets().end() ? nullptr : &it->second;
}

void ss_shade_block(SSX* ctx, const PrtAttrs* a, const KvRect* clip, int x, int y, int width, int height) {
  const SSDrawTarget* t = ssDrawTarget(ctx);
  if (!t || width <= 0 || height <= 0) return;
  int temporary = 0;
  GdkPixmap* pattern = GetPixmapFromAttrs(t->drawable, a->pattern, &temporary);
  // The pattern origin is relative to the rectangle unless absoluteOrigin is set: xOrigin 3 with x
  // 40 gives 43, or 3 when absolute.
  const int ox = a->absoluteOrigin ? a->xOrigin : a->xOrigin + x;
  const int oy = a->absoluteOrigin ? a->yOrigin : a->yOrigin + y;
  unsigned long fg = a->fgGiven ? KvGetRealPixel(a->fgCmyk) : KvBlackPixel();
  unsigned long bg = a->bgGiven ? KvGetRealPixel(a->bgCmyk) : KvWhitePixel();
  if (!a->fgTop) std::swap(fg, bg);
  GdkGC* gc = t->gc;
  kvSetForeground(nullptr, gc, fg);
  kvSetBackground(nullptr, gc, bg);
  // A tile brings its own colours, a stipple takes them from the GC. Opaque stippling paints the
  // background between the pattern's set bits; plain stippling leaves what is there.
  if (a->fillKind == 8) {
    kvSetTile(nullptr, gc, pattern);
    kvSetFillStyle(nullptr, gc, GDK_TILED);
  } else {
    kvSetStipple(nullptr, gc, pattern);
    kvSetFillStyle(nullptr, gc, a->fgTop || a->bgTop ? GDK_OPAQUE_STIPPLED : GDK_STIPPLED);
  }
  kvSetTSOrigin(nullptr, gc, ox, oy);
  if (clip) SSSetGCClip(ctx, gc, clip);
  else SSResetGCClip(ctx, gc);
  kvFillRectangle(nullptr, t->drawable, gc, x, y, width, height);
  // The GC belongs to the target, so fill style, clip and default colours are put back for the
  // next drawing with it.
  kvSetFillStyle(nullptr, gc, GDK_SOLID);
  SSResetGCClip(ctx, gc);
  kvSetForeground(nullptr, gc, t->fgPixel);
  kvSetBackground(nullptr, gc, t->bgPixel);
  if (temporary && pattern) g_object_unref(pattern);
}

void SSSetGCClip(SSX*, GdkGC* gc, const KvRect* r) {
  XRectangle x{short(r->x), short(r->y), (unsigned short)(r->width), (unsigned short)(r->height)};
  kvSetClipRectangles(nullptr, gc, 0, 0, &x, 1, 0);
}

void SSResetGCClip(SSX*, GdkGC* gc) { kvSetClipMask(nullptr, gc, nullptr); }

// The foreground goes back to the target's default pixel, not to whatever the GC held before.
// Without a target nothing is cleared.
void ClearBlock(SSX* ctx, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height) {
  const SSDrawTarget* t = ssDrawTarget(ctx);
  if (!t) return;
  kvSetForeground(nullptr, gc, t->bgPixel);
  kvFillRectangle(nullptr, drawable, gc, x, y, width, height);
  kvSetForeground(nullptr, gc, t->fgPixel);
}

void shade_cell(SSX* ctx, const KvRect* cell, const ShadeRecord* shade) {
  prtAttrs = PrtAttrs{};
  prtAttrs.pattern = shade->pattern;
  // The default colours give no colour of their own: black on white. A shade
  // paints its background too.
  prtAttrs.fgGiven = shade->fg != 253 && cmykWord(ctx, shade->fg, &prtAttrs.fgCmyk);
  prtAttrs.bgGiven = shade->bg != 254 && cmykWord(ctx, shade->bg, &prtAttrs.bgCmyk);
  prtAttrs.fgTop = prtAttrs.bgTop = true;
  ss_shade_block(ctx, &prtAttrs, nullptr, cell->x, cell->y, cell->width, cell->height);
}

namespace {

constexpr ShadeBlock kEmptyBlock{-1, -1, -1, -1, 0, 0, 0};
ShadeBlock hBlock1 = kEmptyBlock, hBlock2 = kEmptyBlock;
// The current block grows along a row; the back block holds the finished run above it and grows
// downwards. The pointers are exchanged instead of the blocks.
ShadeBlock* curBlock = &hBlock1;
ShadeBlock* backBlock = &hBlock2;

bool sameShade(const ShadeBlock& a, const ShadeBlock& b) {
  return a.pattern == b.pattern && a.fg == b.fg && a.bg == b.bg;
}
void drawBlock(SSX* ctx, const ShadeBlock& b) {
  shade_block(ctx, b.x, b.width, b.y, b.height, b.pattern, b.fg, b.bg);
}

}  // namespace

// Mind the argument order: x, width, y, height here, but x, y, width, height in shade_cell.
void shade_block(SSX* ctx, int32_t x, int32_t width, int32_t y, int32_t height, int pattern, int fg, int bg) {
  if (ctx->printFlags & SS_PRINTING) {
    printPreviewShadeBlock(ctx, x, width, y, height, pattern, fg, bg);
    return;
  }
  const KvRect box{x, y, width, height};
  const ShadeRecord shade{uint8_t(pattern), uint8_t(fg), uint8_t(bg), 0};
  shade_cell(ctx, &box, &shade);
}

void shade_cell(SSX* ctx, int32_t x, int32_t y, int32_t w, int32_t h, const ShadeRecord& shade, bool merge) {
  if (!merge) {
    shade_block(ctx, x, w, y, h, shade.pattern, shade.fg, shade.bg);
    return;
  }
  const ShadeBlock cell{x, y, w, h, shade.pattern, shade.fg, shade.bg};
  // At most two passes: one empties the current block, the next stores the cell there. Two cells
  // of 10 by 5 at y 0 make a run 20 wide, the same two at y 5 a second run, and the first cell at
  // y 10 folds that into the back block, now 20 by 10.
  while (true) {
    ShadeBlock& cur = *curBlock;
    if (cur.x == -1) {
      cur = cell;
      return;
    }
    if (sameShade(cur, cell) && cur.x + cur.width == x && cur.y == y && cur.height == h) {
      cur.width += w;
      return;
    }
    ShadeBlock& back = *backBlock;
    if (back.x != -1 && sameShade(back, cur) && back.x == cur.x && back.width == cur.width &&
        back.y + back.height == cur.y) {
      back.height += cur.height;
    } else {
      if (back.x != -1) drawBlock(ctx, back);
      // The finished run becomes the back block; the old back block, already drawn if it held
      // anything, becomes the current one and is emptied.
      std::swap(curBlock, backBlock);
    }
    *curBlock = kEmptyBlock;
  }
}

int merge_shade_blocks(SSX*, const ShadeBlock& upper, const ShadeBlock& lower, ShadeBlock* out) {
  // The blocks must touch exactly; a gap or an overlap answers 0 and leaves out as it was. out
  // must not be lower, whose height is read after out is written.
  if (!sameShade(upper, lower) || lower.y < upper.y || lower.x != upper.x || lower.width != upper.width ||
      upper.y + upper.height != lower.y)
    return 0;
  *out = upper;
  out->height = upper.height + lower.height;
  return 1;
}

// Has to follow the last merged cell, as shade_cell keeps up to two blocks undrawn.
void flush_shades(SSX* ctx) {
  ShadeBlock& back = *backBlock;
  ShadeBlock& cur = *curBlock;
  ShadeBlock joined{};
  if (back.x != -1) {
    if (cur.x != -1 && merge_shade_blocks(ctx, back, cur, &joined)) {
      drawBlock(ctx, joined);
    } else {
      drawBlock(ctx, back);
      if (cur.x != -1) drawBlock(ctx, cur);
    }
  } else if (cur.x != -1) {
    drawBlock(ctx, cur);
  }
  // Emptying both keeps a second flush from drawing them again.
  back = cur = kEmptyBlock;
}

void SSInitLineAttrs(SSX*) {
  prtAttrs = PrtAttrs{};
  prtAttrs.lineStyle = 0;
  prtAttrs.lineWidth = 1;   // one screen pixel in mils: the pixel and mil units agree on screen
  prtAttrs.lineField = 1;
  prtAttrs.lineEnd = 3;
  prtAttrs.linePattern = 4;
  prtAttrs.lineRepeat = 1;
  prtAttrs.patternRepeat = 1;
  prtAttrs.flags = 0x08 | 0x20 | 0x40 | 0x80;
  prtAttrs.flags2 = 0x01;
}
