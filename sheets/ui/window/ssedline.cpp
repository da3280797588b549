// The edit line and the text editing both editors share: typing, deleting, the edit
// keys, the mouse in an editor, opening, committing and cancelling an edit, the
// refresh from the cell and the drawing of the strip over the grid. The in-cell
// editor's place is sscelledit.cpp's, pointing sspoint.cpp's.
#include "ssedline.h"
#include "sswindows.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "cellput.h"
#include "entrysvc.h"
#include "kvfontsetup.h"
#include "kvgc.h"
#include "kvwindow.h"
#include "marks.h"
#include "objtable.h"
#include "refstr.h"
#include "sscelledit.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "sshost.h"
#include "ssloop.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "sspoint.h"
#include "sskeybind.h"
#include "sskeys.h"
#include "startup.h"
#include "sswork.h"
#include "shared.h"
#include "undo.h"
#include "views.h"
#include "uisvc.h"
#include "widefuncs.h"
#include "xfntwrap.h"
#include "winlayout.h"

namespace {

// Holds one edit state per context, made with default values at the first lookup. The static hook
// is registered once, on the first call, and erases a context's entry when that context is freed,
// so a later context at the same address starts afresh.
std::map<const SSX*, SSEditState>& states() {
  static std::map<const SSX*, SSEditState> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

// Without a display the editors measure every byte 8 pixels wide, 16 high, so that
// the layout rules run the same way in a program without a window.
constexpr int kNoFontWidth = 8, kNoFontHeight = 16;

GdkFont* fontOf(void* f) { return static_cast<GdkFont*>(f); }
int fontHeight(void* f) { return f ? fontOf(f)->ascent + fontOf(f)->descent : kNoFontHeight; }
// Without a font the baseline sits 13 pixels down in the 16 pixel line, leaving 3 for the descent.
int fontAscent(void* f) { return f ? fontOf(f)->ascent : kNoFontHeight - 3; }
// A zero or negative count measures 0, so callers may pass the difference of two positions without
// testing it first.
int textWidthIn(void* f, const char* s, int n) {
  if (n <= 0) return 0;
  return f ? kvSuiteTextWidth(fontOf(f), s, n) : n * kNoFontWidth;
}

bool inCell(const SSEditLine* e) { return e->flags & EDIT_F_INCELL; }
int len(const SSEditLine* e) { return int(std::strlen(e->text)); }

GdkDrawable* drawable(SSX* ctx) { return ssGridDrawable(ctx); }

// The graphics context is made at the first drawing, since it needs a drawable, and is then kept
// in the editor. Every drawing step shares it, so a step that changes its function, clip or line
// width must put it back or the next step inherits the change.
GdkGC* gcOf(SSX* ctx, SSEditLine* e) {
  GdkDrawable* d = drawable(ctx);
  if (!d) return nullptr;
  if (!e->gc) e->gc = gdk_gc_new(d);
  return static_cast<GdkGC*>(e->gc);
}

void setFg(GdkGC* gc, unsigned long pixel) {
  // The colour is given by its pixel value alone; gdk_gc_set_foreground does not read the red,
  // green and blue fields, so they may stay zero.
  GdkColor c{};
  c.pixel = guint32(pixel);
  gdk_gc_set_foreground(gc, &c);
}

// Nothing is drawn for an editor that is hidden or not shown; the in-cell editor
// only while an edit is open.
bool drawn(SSX* ctx, const SSEditLine* e) {
  if (!drawable(ctx)) return false;
  // The in-cell editor has width 1 until it is placed, and bit 8 of moreFlags is set by EditOn
  // when the window does not show that editor. Either one keeps it off the screen while the edit
  // itself goes on.
  if (inCell(e)) return ssEditing(ctx) && (e->flags & EDIT_F_SHOWN) && !(e->flags & EDIT_F_HIDDEN) && e->width > 1 &&
                        !(e->moreFlags & 8);
  return (e->flags & EDIT_F_SHOWN) && !(e->flags & EDIT_F_HIDDEN);
}

// Takes a rectangle in the editor's own coordinates and limits drawing to the part of it inside
// the editor. With no overlap the clip becomes an empty rectangle, so nothing is painted, rather
// than a clip left from earlier drawing.
void clipToEditor(SSX* ctx, SSEditLine* e, GdkGC* gc, int x, int y, int w, int h) {
  GdkRectangle r{e->originX + x, e->originY + y, w, h};
  GdkRectangle all{e->originX, e->originY, e->width, e->height};
  if (!gdk_rectangle_intersect(&r, &all, &r)) r = GdkRectangle{0, 0, 0, 0};
  (void)ctx;
  gdk_gc_set_clip_rectangle(gc, &r);
}

// Lines lie end to end in the text with no byte between them, so a line's first position is the
// sum of the lengths before it. This holds only while UpdateLineInfo has run since the last change
// of the text, the width or the number of lines.
int lineStart(const SSEditLine* e, int line) {
  int s = 0;
  for (int i = 0; i < line && i < e->lines; ++i) s += e->lineLengths[i];
  return s;
}

int baselineOffset(const SSEditLine* e) { return fontAscent(e->textFont) + (inCell(e) ? 0 : 2); }

// The text of one line from a position to the line's end, at x.
void drawPiece(SSX* ctx, SSEditLine* e, GdkGC* gc, int line, int from, int to) {
  GdkDrawable* d = drawable(ctx);
  if (to <= from) return;
  const int start = lineStart(e, line);
  const int x = e->textLeft + textWidthIn(e->textFont, e->text + start, from - start);
  const int y = line * e->lineHeight + e->textTop;
  setFg(gc, inCell(e) ? e->textColor : KvBlackPixel());
  if (e->textFont)
    kvDrawSuiteText(d, fontOf(e->textFont), gc, e->originX + x, e->originY + y + baselineOffset(e), e->text + from,
                    to - from);
  // Bits 3 to 5 of the flags choose the underline: flags of 0x08 give kind 1, one line a pixel
  // below the baseline, and 0x10 gives kind 2, lines on the baseline and two pixels below it. Only
  // the in-cell editor draws them.
  const int kind = (e->flags >> 3) & 7;
  if (inCell(e) && (kind == 1 || kind == 2)) {
    const int w = textWidthIn(e->textFont, e->text + from, to - from);
    const int base = e->originY + y + baselineOffset(e);
    if (kind == 1) {
      gdk_draw_line(d, gc, e->originX + x, base + 1, e->originX + x + w - 1, base + 1);
    } else {
      gdk_draw_line(d, gc, e->originX + x, base, e->originX + x + w - 1, base);
      gdk_draw_line(d, gc, e->originX + x, base + 2, e->originX + x + w - 1, base + 2);
    }
  }
}

// Draws the text from a position on, line by line.
void drawTextFrom(SSX* ctx, SSEditLine* e, GdkGC* gc, int pos) {
  int start = 0;
  for (int line = 0; line < e->lines; ++line) {
    const int end = start + e->lineLengths[line];
    if (end > pos || line == e->lines - 1) drawPiece(ctx, e, gc, line, std::max(start, pos), end);
    start = end;
  }
}

// Inverting the same range twice restores the picture, and that is how ClearEditLineMarks removes
// a highlight. Text and line lengths must therefore be unchanged between the two calls. With lines
// of 10 and 5 bytes, 8 to 12 inverts bytes 8 and 9 on the first line and 10 to 12 on the second.
void invertRange(SSX* ctx, SSEditLine* e, GdkGC* gc, int from, int to) {
  // Inclusive from .. to, line by line.
  if (to < from) return;
  GdkDrawable* d = drawable(ctx);
  gdk_gc_set_function(gc, GDK_INVERT);
  int start = 0;
  for (int line = 0; line < e->lines; ++line) {
    const int end = start + e->lineLengths[line];
    const int a = std::max(from, start), b = std::min(to + 1, end);
    if (a < b) {
      const int x = e->textLeft + textWidthIn(e->textFont, e->text + start, a - start);
      const int w = textWidthIn(e->textFont, e->text + a, b - a);
      gdk_draw_rectangle(d, gc, TRUE, e->originX + x, e->originY + line * e->lineHeight + e->textTop, w,
                         e->lineHeight);
    }
    start = end;
  }
  // The shared graphics context must return to plain copying, or the next text or fill would be
  // inverted too.
  gdk_gc_set_function(gc, GDK_COPY);
}

// The I-beam, drawn by inversion so that drawing it again removes it.
void xorCursor(SSX* ctx, SSEditLine* e, int x, int y) {
  GdkGC* gc = gcOf(ctx, e);
  if (!gc) return;
  clipToEditor(ctx, e, gc, 0, 0, e->width, e->height);
  gdk_gc_set_function(gc, GDK_INVERT);
  GdkDrawable* d = drawable(ctx);
  const int ox = e->originX + x, oy = e->originY + y, h = e->lineHeight;
  gdk_draw_line(d, gc, ox + 1, oy, ox + 1, oy + h - 1);
  gdk_draw_line(d, gc, ox, oy, ox, oy);
  gdk_draw_line(d, gc, ox + 2, oy, ox + 2, oy);
  gdk_draw_line(d, gc, ox, oy + h - 1, ox, oy + h - 1);
  gdk_draw_line(d, gc, ox + 2, oy + h - 1, ox + 2, oy + h - 1);
  gdk_gc_set_function(gc, GDK_COPY);
}

// Inverts at the pixel place stored when the beam was drawn, not at the present cursor, so it
// still finds the beam after e->cursor has changed. It must run before the pixels under the beam
// are redrawn, or the inversion would leave a new beam there.
void EraseTextCursor(SSX* ctx, SSEditLine* e) {
  if (e->cursorShown && drawn(ctx, e)) xorCursor(ctx, e, e->cursorX, e->cursorY);
  e->cursorShown = 0;
}

// The old beam goes first: drawing over it at an unchanged place would make it vanish. The new
// place is computed from the line lengths, so these must be up to date. With no edit open the beam
// is only erased.
void DrawTextCursor(SSX* ctx, SSEditLine* e) {
  EraseTextCursor(ctx, e);
  if (!ssEditing(ctx) || !drawn(ctx, e)) return;
  XYFromEditPos(e, e->cursor, &e->cursorX, &e->cursorY);
  xorCursor(ctx, e, e->cursorX, e->cursorY);
  e->cursorShown = 1;
}

void DrawVirtualWindowBorder(SSX* ctx, SSEditLine* e, GdkGC* gc) {
  if (inCell(e)) return;
  GdkDrawable* d = drawable(ctx);
  setFg(gc, KvBlackPixel());
  const int x = e->originX, y = e->originY;
  // A single line gets just a left edge. Several lines get a left and a bottom edge, the latter on
  // the last pixel row of the editor's height, to part the taller strip from the grid under it.
  if (e->lines <= 1) {
    gdk_draw_line(d, gc, x, y, x, y + e->height - 1);
  } else {
    GdkPoint p[3] = {{x, y}, {x, y + e->height - 1}, {x + e->width - 1, y + e->height - 1}};
    gdk_draw_lines(d, gc, p, 3);
  }
}

SSWin* win(SSX* ctx) { return ctx->curWin; }

// The edit line takes what the window leaves to the right of the address and buttons. With a work
// width of 800 and an offset of 150 it is 650 wide and its text may reach x 640. Three lines of 20
// pixels make it 62 high, two of them for the bottom edge. The in-cell editor is placed elsewhere,
// so it is left alone.
void recomputeGeometry(SSX* ctx, SSEditLine* e) {
  if (inCell(e)) return;
  const SSGridView& g = ssGridView(ctx);
  e->originX = e->textXOffset;
  e->originY = 0;
  e->width = std::max(1, g.workWidth - e->textXOffset);
  e->textRight = e->width - 10;
  e->height = e->lines * e->lineHeight + (e->lines > 1 ? 2 : 0);
}

// The edit line grows or shrinks to its number of lines; the grid lays out under it.
void ExpandShrinkEditLine(SSX* ctx, SSEditLine* e, int lines) {
  const int before = e->lines;
  e->lines = std::max(1, std::min(lines, SS_EDIT_LINES_MAX));
  if (inCell(e)) {
    e->height = e->lines * e->lineHeight + (e->lines > 1 ? 2 : 0);
    return;
  }
  recomputeGeometry(ctx, e);
  // The grid is laid out again only when the count really changed. The strip height is read from
  // e->lines, so it must be taken after the new count is stored.
  if (before != e->lines && drawable(ctx)) {
    ssGridView(ctx).editTop = int16_t(ssEditLineStripHeight(ctx));
    SSInvalidateLayout(ctx);
    ssLoopState(ctx).displayDirty = true;
  }
}

// The number of lines is settled first because UpdateLineInfo divides the text over exactly
// e->lines lines.
void textChanged(SSX* ctx, SSEditLine* e) {
  const int lines = getStrHeightInLines(e, e->text);
  if (lines != e->lines) ExpandShrinkEditLine(ctx, e, lines);
  UpdateLineInfo(e);
}

// Redraws an editor from a text position on: the rest of that line and every line
// below are cleared and drawn again.
void redrawFrom(SSX* ctx, SSEditLine* e, int pos) {
  if (!drawn(ctx, e)) return;
  GdkGC* gc = gcOf(ctx, e);
  // The beam must be removed before the clearing below, which may cover only part of it; a later
  // inversion would then leave the rest behind.
  EraseTextCursor(ctx, e);
  pos = std::max(0, std::min(pos, len(e)));
  int x = 0, y = 0;
  XYFromEditPos(e, pos, &x, &y);
  clipToEditor(ctx, e, gc, 0, 0, e->width, e->height);
  setFg(gc, e->bgColor);
  GdkDrawable* d = drawable(ctx);
  gdk_draw_rectangle(d, gc, TRUE, e->originX + x, e->originY + y, e->width - x, e->lineHeight);
  if (y + e->lineHeight < e->height)
    gdk_draw_rectangle(d, gc, TRUE, e->originX, e->originY + y + e->lineHeight, e->width,
                       e->height - y - e->lineHeight);
  drawTextFrom(ctx, e, gc, pos);
  // The highlight before pos was not cleared and is still inverted, so only the part from pos on
  // is inverted again. A highlight that ends before pos gives an empty range.
  if (e->highlighted) invertRange(ctx, e, gc, std::max(pos, e->hlStart), e->hlEnd);
  DrawVirtualWindowBorder(ctx, e, gc);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  DrawTextCursor(ctx, e);
}

// strchr also finds the terminating zero of the set, so a zero byte has to be ruled out first.
bool isDelim(char c, const char* set) { return c && std::strchr(set, c); }

}  // namespace

SSEditState& ssEditState(const SSX* ctx) { return states()[ctx]; }
void ssForgetEditState(const SSX* ctx) { states().erase(ctx); }

SSEditLine* ssEditLine(SSX* ctx) { return ctx->curWin ? &ctx->curWin->editLines[0] : nullptr; }
SSEditLine* ssInCellEditor(SSX* ctx) { return ctx->curWin ? &ctx->curWin->editLines[1] : nullptr; }
// Until an in-cell edit makes the other one active, this is the edit line.
SSEditLine* ssActiveEditor(SSX* ctx) { return ssEditState(ctx).inCellActive ? ssInCellEditor(ctx) : ssEditLine(ctx); }
SSEditLine* ssOtherEditor(SSX* ctx, const SSEditLine* e) {
  return e == ssEditLine(ctx) ? ssInCellEditor(ctx) : ssEditLine(ctx);
}
// The count is tested first so that a mere question does not create a state for the context.
// editingWin holds the window's index plus one, which leaves 0 to mean that no edit is open.
bool ssEditing(const SSX* ctx) { return states().count(ctx) && states()[ctx].editingWin != 0; }

// The height the grid must leave free at its top: 0 while the edit line is turned off or
// InitEditLine has not yet given it a line height. The sum must stay the same as in
// recomputeGeometry, or the grid and the strip would overlap or leave a gap.
int ssEditLineStripHeight(SSX* ctx) {
  const SSEditLine* e = ssEditLine(ctx);
  if (!e || !ctx->curWin->showEditLine || !e->lineHeight) return 0;
  return e->lines * e->lineHeight + (e->lines > 1 ? 2 : 0);
}

// ---- set-up ---------------------------------------------------------------------

void InitEditLine(SSX* ctx) {
  SSWin* w = win(ctx);
  if (!w) return;
  ssInstallKeyDelivery();
  const char* sizeText = GetProfileByCode(5374);
  // A missing, empty or unreadable setting gives 12, as does one of zero or below: atoi turns
  // "abc" into 0, which the next line replaces.
  int size = sizeText && *sizeText ? std::atoi(sizeText) : 12;
  if (size <= 0) size = 12;
  void* text = nullptr;
  if (SSEditTypeFaceStr[0]) text = KvScreenFont(SSEditTypeFaceStr, size, 0);
  if (!text) text = KvScreenFont(kvDefaultSansSerifFont, size, 0);
  void* desc = KvScreenFont(kvDefaultSansSerifFont, size, 1);
  void* sym = KvScreenFont("Zapf Dingbats", size, 1);
  SSSetColFont(ctx);
  for (int i = 0; i < WIN_EDIT_LINES; ++i) {
    SSEditLine& e = w->editLines[i];
    // The memset below clears the whole editor, so its graphics context is carried across it;
    // otherwise a second set-up would lose the only pointer to it.
    void* keepGc = e.gc;
    std::memset(&e, 0, sizeof e);
    e.gc = keepGc;
    e.fontSize = size;
    e.textFont = text;
    e.descFont = desc ? desc : text;
    e.symbolFont = sym ? sym : text;
    e.height = fontHeight(text);
    // The tallest of the three fonts decides, plus 4 pixels, so address, buttons and text share
    // one line height. Heights of 15, 16 and 18 give 22.
    e.lineHeight = std::max({fontHeight(e.textFont), fontHeight(e.descFont), fontHeight(e.symbolFont)}) + 4;
    e.addrHeight = e.buttonHeight = e.lineHeight;
    e.addrTextX = textWidthIn(e.descFont, "0", 1);
    e.textColor = KvDisplayIsOpen() ? KvBlackPixel() : 0;
    e.bgColor = KvDisplayIsOpen() ? KvWhitePixel() : 1;
    // The strip runs address, cancel, accept, text. At 8 pixels a byte the address takes 12 bytes
    // or 96 pixels, cancel starts at 96 and accept at 112, each 16 wide, and the text begins at
    // 128. The in-cell editor has none of these parts, so its offset is 0.
    e.addrWidth = e.cancelX = textWidthIn(e.textFont, "ZZZ:ZZZ99999", 12);
    e.cancelWidth = 2 * textWidthIn(e.symbolFont, "5", 1);
    e.acceptX = e.addrWidth + e.cancelWidth;
    e.acceptWidth = 2 * textWidthIn(e.symbolFont, "4", 1);
    e.textXOffset = i == 0 ? e.addrWidth + e.cancelWidth + e.acceptWidth : 0;
    const GdkFont* f = fontOf(e.textFont);
    // The least width an editor is shown at, from the font's largest glyph.
    e.minWidth = f ? std::max(1, gdk_char_height(const_cast<GdkFont*>(f), 'W') -
                                      (i == 0 ? gdk_char_width(const_cast<GdkFont*>(f), 'W')
                                              : gdk_char_width(const_cast<GdkFont*>(f), 'i')))
                   : 1;
    e.maxLength = SS_EDIT_MAX;
    e.anchor = e.dragEnd = -1;
    e.textLeft = i == 0 ? 10 : 5;
    e.lines = 1;
    e.cursor = 0;
    // An originX of -1 and a size of 1 by 1 mark the in-cell editor as not yet placed; drawn()
    // refuses it at that width.
    if (i == 1) {
      e.flags |= EDIT_F_INCELL;
      if (w->showInCellEditLine) e.flags |= EDIT_F_SHOWN;
      e.originX = -1;
      e.width = e.height = 1;
    } else if (w->showEditLine) {
      e.flags |= EDIT_F_SHOWN;
    }
  }
  SSEditLine* e = &w->editLines[0];
  recomputeGeometry(ctx, e);
  // With width 1 the right edge falls at -4, left of the text's start at 5. No byte fits then, and
  // the measuring functions report a single line until the editor is placed.
  w->editLines[1].textRight = w->editLines[1].width - 5;
  SSEditState& s = ssEditState(ctx);
  s.textCursorMode = false;
  // The pending refresh makes the next PostFrd load the open cell's text, since the editors have
  // just been emptied.
  s.refresh = true;
  ssGridView(ctx).editTop = int16_t(ssEditLineStripHeight(ctx));
  SSInvalidateLayout(ctx);
}

// The fonts are only forgotten, not released, since both editors hold the same font pointers. The
// graphics context belongs to the editor and is released on request; clearing the pointer lets
// gcOf make a new one later.
void SSFreeEditLine(SSX* ctx, SSEditLine* e, int freeContexts) {
  (void)ctx;
  e->textFont = e->descFont = e->symbolFont = nullptr;
  e->window = nullptr;
  e->pointer = nullptr;
  if (freeContexts && e->gc) {
    g_object_unref(e->gc);
    e->gc = nullptr;
  }
}

void ResetEditLineHeight(SSX* ctx, SSEditLine* e) {
  if (e->lines > 1) ExpandShrinkEditLine(ctx, e, 1);
  UpdateLineInfo(e);
}

// ---- measuring --------------------------------------------------------------------

int ssEditTextWidth(const SSEditLine* e, const char* text, int n) { return textWidthIn(e->textFont, text, n); }

// Returns how many leading bytes fit in w pixels. At 8 pixels a byte, w 100 and 30 bytes, the
// first chunk brings 80, the second would reach 160 and is put back, and single bytes go on to 96,
// so the result is 12. With w 96 the result is also 12 and exact is true.
int NumCharsInWidth(const SSEditLine* e, const char* text, int length, int w, bool* exact) {
  if (exact) *exact = false;
  if (w <= 0 || length <= 0) return 0;
  // Chunks of 10 bytes while the sum stays below the width, then byte by byte.
  int n = 0, sum = 0;
  while (n + 10 <= length) {
    const int add = textWidthIn(e->textFont, text + n, 10);
    // A chunk that just reaches the width is also left to the byte loop, which stops only when a
    // byte would pass it.
    if (sum + add >= w) break;
    sum += add;
    n += 10;
  }
  while (n < length) {
    const int add = textWidthIn(e->textFont, text + n, 1);
    if (sum + add > w) break;
    sum += add;
    ++n;
  }
  if (exact) *exact = sum == w;
  return n;
}

namespace {
// Both edges belong to the text area, hence the 1: from 10 to 640 there are 631 pixels.
int usable(const SSEditLine* e) { return e->textRight - e->textLeft + 1; }
}  // namespace

// Splits the text over the lines already set in e->lines. The last line takes whatever is left,
// even if it is wider than the editor, so the lengths add up to the whole text and no position
// falls outside them.
void UpdateLineInfo(SSEditLine* e) {
  const int total = len(e);
  int pos = 0;
  for (int i = 0; i < e->lines && i < SS_EDIT_LINES_MAX; ++i) {
    const int n = i == e->lines - 1 ? total - pos : NumCharsInWidth(e, e->text + pos, total - pos, usable(e), nullptr);
    e->lineLengths[i] = int16_t(std::max(0, n));
    pos += e->lineLengths[i];
  }
}

// Counts lines by filling one after another: 30 bytes with room for 12 a line go as 12, 12 and 6,
// so 3 lines. A line on which nothing fits ends the count, without which a too narrow editor would
// loop for ever. The result stops at SS_EDIT_LINES_MAX, though the text may need more.
int getStrHeightInLines(const SSEditLine* e, const char* text) {
  int lines = 1, rest = int(std::strlen(text));
  const char* p = text;
  for (;;) {
    const int n = NumCharsInWidth(e, p, rest, usable(e), nullptr);
    if (n == 0 || n >= rest) break;
    p += n;
    rest -= n;
    ++lines;
  }
  return std::min(lines, SS_EDIT_LINES_MAX);
}

void XYFromEditPos(const SSEditLine* e, int pos, int* x, int* y) {
  int line = e->lines - 1, start = 0;
  for (int i = 0, sum = 0; i < e->lines; ++i) {
    if (sum + e->lineLengths[i] > pos) {
      line = i;
      start = sum;
      break;
    }
    sum += e->lineLengths[i];
    if (i == e->lines - 1) start = sum - e->lineLengths[i];
  }
  *y = line * e->lineHeight + e->textTop;
  *x = e->textLeft + textWidthIn(e->textFont, e->text + start, pos - start);
}

// Gives the text position nearest a point in the editor's coordinates. Points left of the text
// count as its left edge, and points above or below as the first or last line, so the result stays
// within the text.
int EditPosFromXY(const SSEditLine* e, int x, int y) {
  x = std::max(x, e->textLeft);
  const int line = std::max(0, std::min(e->lineHeight ? y / e->lineHeight : 0, e->lines - 1));
  const int start = lineStart(e, line);
  const int lineLen = line == e->lines - 1 ? len(e) - start : e->lineLengths[line];
  bool exact = false;
  const int n = NumCharsInWidth(e, e->text + start, lineLen, x - e->textLeft + 1, &exact);
  if (n == 0) return start;
  if (exact) return start + n;
  if (start + n < len(e)) {
    const int a = textWidthIn(e->textFont, e->text + start, n), b = textWidthIn(e->textFont, e->text + start, n + 1);
    // Past the middle of the next character the position after it is taken. With textLeft 10 and 8
    // pixels a byte, x 31 has 2 whole bytes before it; their end and the next one's average to 30,
    // which is less than 31, so the answer is 3. At x 30 it stays 2.
    if ((a + b + 2 * e->textLeft) / 2 < x) return start + n + 1;
  }
  return start + n;
}

// ---- drawing ------------------------------------------------------------------------

void display_editline(SSX* ctx, SSEditLine* e, int x, int y, int width, int height) {
  if (!drawn(ctx, e)) return;
  GdkGC* gc = gcOf(ctx, e);
  e->cursorShown = 0;  // the clear takes it
  clipToEditor(ctx, e, gc, x, y, width, height);
  setFg(gc, e->bgColor);
  gdk_draw_rectangle(drawable(ctx), gc, TRUE, e->originX + x, e->originY + y, width, height);
  // All the text and the whole highlight are drawn again and the clip keeps them to the rectangle
  // just cleared. Pixels outside it are untouched, so the inversion does not flip them a second
  // time.
  drawTextFrom(ctx, e, gc, 0);
  if (e->highlighted) invertRange(ctx, e, gc, e->hlStart, e->hlEnd);
  DrawVirtualWindowBorder(ctx, e, gc);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  DrawTextCursor(ctx, e);
}

void RegenEditLine(SSX* ctx, SSEditLine* e) { display_editline(ctx, e, 0, 0, e->width, e->height); }

namespace {

void drawAddress(SSX* ctx, SSEditLine* e) {
  GdkDrawable* d = drawable(ctx);
  if (!d || !(e->flags & EDIT_F_SHOWN)) return;
  GdkGC* gc = gcOf(ctx, e);
  // Erasing or drawing the beam leaves the clip set to the editor's text area, which would hide
  // the address here.
  gdk_gc_set_clip_rectangle(gc, nullptr);
  setFg(gc, e->bgColor);
  gdk_draw_rectangle(d, gc, TRUE, 0, 0, e->addrWidth, e->height);
  const SSEditState& s = ssEditState(ctx);
  // The entry holds the address and the cell's text in one string, both written by WrtEntry;
  // addrLength says where the first ends.
  const std::string addr = s.entry.substr(0, size_t(s.addrLength));
  setFg(gc, KvBlackPixel());
  if (e->descFont) {
    const int w = textWidthIn(e->descFont, addr.c_str(), int(addr.size()));
    // The address is centred in its field; one wider than the field starts at 0 and is not pushed
    // off the left edge.
    gdk_draw_text(d, fontOf(e->descFont), gc, std::max(0, (e->addrWidth - w) / 2),
                  (e->addrHeight + fontAscent(e->descFont)) / 2, addr.c_str(), int(addr.size()));
  }
  gdk_draw_line(d, gc, e->addrWidth - 1, 0, e->addrWidth - 1, e->height - 1);
}

// The cancel and accept buttons while a cell is edited, an empty strip otherwise.
void drawButtons(SSX* ctx, SSEditLine* e) {
  GdkDrawable* d = drawable(ctx);
  if (!d || !(e->flags & EDIT_F_SHOWN)) return;
  GdkGC* gc = gcOf(ctx, e);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  setFg(gc, e->bgColor);
  gdk_draw_rectangle(d, gc, TRUE, e->cancelX, 0, e->cancelWidth + e->acceptWidth, e->height);
  if (!ssEditing(ctx)) return;
  // The cross and the check are drawn as strokes: the symbol font's glyphs are on
  // few X servers, and a server without them would show their codes' letters.
  setFg(gc, KvBlackPixel());
  for (const int x : {e->cancelX, e->acceptX}) {
    const int w = x == e->cancelX ? e->cancelWidth : e->acceptWidth;
    gdk_gc_set_line_attributes(gc, 1, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
    gdk_draw_rectangle(d, gc, FALSE, x + 1, 1, w - 3, e->buttonHeight - 3);
    gdk_gc_set_line_attributes(gc, 2, GDK_LINE_SOLID, GDK_CAP_ROUND, GDK_JOIN_ROUND);
    // The mark keeps clear of the button's frame.
    const int half = std::max(2, std::min(w, e->buttonHeight) / 2 - 4);
    const int cx = x + w / 2, cy = e->buttonHeight / 2;
    const int left = cx - half, right = cx + half, top = cy - half, bottom = cy + half;
    if (x == e->cancelX) {
      gdk_draw_line(d, gc, left, top, right, bottom);
      gdk_draw_line(d, gc, left, bottom, right, top);
    } else {
      // The check goes down from the left middle to a knee one third of the way across, then up to
      // the right top. Between 116 and 124 the knee is at 118.
      const int knee = left + (right - left) / 3;
      gdk_draw_line(d, gc, left, (top + bottom) / 2, knee, bottom);
      gdk_draw_line(d, gc, knee, bottom, right, top);
    }
  }
  // The border, the beam and underlines use the same graphics context, so the thick round line
  // must not stay set.
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
}

}  // namespace

void ssPaintEditStrip(SSX* ctx) {
  SSEditLine* e = ssEditLine(ctx);
  if (!e || !drawable(ctx) || !e->lineHeight) return;
  // The window may have changed its width since the last painting, so the geometry comes before
  // the three parts that read it.
  recomputeGeometry(ctx, e);
  drawAddress(ctx, e);
  drawButtons(ctx, e);
  RegenEditLine(ctx, e);
  // The in-cell editor lies over the grid and is painted last. drawn() drops the call when that
  // editor is off or not placed.
  if (ssEditing(ctx)) RegenEditLine(ctx, ssInCellEditor(ctx));
}

// Shows a passing text in the address field. The entry is not changed, so the next drawAddress
// brings the cell's address back. The cleared area is one pixel narrower than the field, which
// keeps the line at its right edge.
void display_rowcol_str(SSX* ctx, const char* text) {
  SSEditLine* e = ssEditLine(ctx);
  GdkDrawable* d = drawable(ctx);
  if (!e || !d || !(e->flags & EDIT_F_SHOWN)) return;
  GdkGC* gc = gcOf(ctx, e);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  setFg(gc, e->bgColor);
  gdk_draw_rectangle(d, gc, TRUE, 0, 0, e->addrWidth - 1, e->height);
  setFg(gc, KvBlackPixel());
  if (e->descFont)
    gdk_draw_text(d, fontOf(e->descFont), gc, e->addrTextX, (e->addrHeight + fontAscent(e->descFont)) / 2, text,
                  int(std::strlen(text)));
}

SSEditLine* ssEditorAt(SSX* ctx, int x, int y, int* ex, int* ey) {
  // The in-cell editor is asked first, so it wins where the two overlap. ex and ey are written
  // only when an editor is found.
  for (SSEditLine* e : {ssInCellEditor(ctx), ssEditLine(ctx)}) {
    if (!e || !drawn(ctx, e)) continue;
    if (x >= e->originX && x < e->originX + e->width && y >= e->originY && y < e->originY + e->height) {
      *ex = x - e->originX;
      *ey = y - e->originY;
      return e;
    }
  }
  return nullptr;
}

// ---- the refresh from the cell -------------------------------------------------------

namespace {

// Reads the open cell into the state without touching the editors or the screen. If the address
// takes 4 bytes, the cell's text starts at entry[4] and addrLength is 4.
void WrtEntry(SSX* ctx) {
  SSEditState& s = ssEditState(ctx);
  SSWin* w = win(ctx);
  char addr[64] = "";
  getfullstrcord(ctx, addr, &w->openCell);
  char text[SS_EDIT_TEXT] = "";
  ssGetCellEntryStr(ctx, w->openCell.col, w->openCell.row, w->openCell.sheet, text);
  s.entry = std::string(addr) + text;
  s.addrLength = int(std::strlen(addr));
}

}  // namespace

// Brings the strip in line with the open cell when a refresh is pending and no edit is open, or
// whenever force is set. Forced during an edit, it renews address, buttons and picture but leaves
// the typed text and the cursor alone.
void PostFrd(SSX* ctx, int force) {
  SSWin* w = win(ctx);
  SSEditState& s = ssEditState(ctx);
  SSEditLine* e = ssEditLine(ctx);
  if (!w || !e || !e->lineHeight) return;
  const bool editing = ssEditing(ctx);
  if (!((!editing && s.refresh) || force)) return;
  const bool wasRefresh = s.refresh;
  WrtEntry(ctx);
  if (!editing) {
    char wide[SS_EDIT_TEXT * 2];
    MbToWStr(s.entry.c_str() + s.addrLength, wide);
    // An entry text is at most 1096 bytes: it fits the editors.
    const size_t n = std::min(std::strlen(wide), sizeof e->text - 1);
    // Both editors get the text, so that an edit can open in either of them with the same content.
    for (SSEditLine* t : {e, ssInCellEditor(ctx)}) {
      std::memcpy(t->text, wide, n);
      t->text[n] = 0;
    }
    e->cursor = 0;
  }
  recomputeGeometry(ctx, e);
  drawAddress(ctx, e);
  drawButtons(ctx, e);
  e->highlighted = 0;
  const int lines = e->text[0] ? getStrHeightInLines(e, e->text) : 1;
  // A new line count has to resize the strip before the text is drawn; with the same count only
  // the lengths and the picture are renewed.
  if ((e->flags & EDIT_F_SHOWN) && lines != e->lines) {
    ExpandShrinkEditLine(ctx, e, lines);
    UpdateLineInfo(e);
    RegenEditLine(ctx, e);
  } else if (wasRefresh || force) {
    UpdateLineInfo(e);
    RegenEditLine(ctx, e);
  }
  UpdateLineInfo(e);
  s.refresh = false;
}

void ssRefreshEditLine(SSX* ctx) {
  if (!ctx->curWin || !ssEditLine(ctx)->lineHeight) return;
  SSEditState& s = ssEditState(ctx);
  if (!ssEditing(ctx)) {
    // The cursor may have moved by any road (a click, a macro, a scan): the edit line
    // follows whenever the address or the entry it would show changed.
    const std::string before = s.entry;
    // WrtEntry is used here just to see what would be shown. The old entry is put back because
    // PostFrd reads the cell again itself if the refresh flag was raised.
    WrtEntry(ctx);
    if (s.entry != before) s.refresh = true;
    s.entry = before;
    PostFrd(ctx, 0);
    return;
  }
  // A scroll copies the picture with the in-cell editor on it: the grid is painted
  // again under the editor's new place.
  const bool moved = ssRepositionEditWindow(ctx, 0);
  const Coord tl = ctx->curWin->topLeft;
  if (tl.row != s.shownTopLeft.row || tl.col != s.shownTopLeft.col || tl.sheet != s.shownTopLeft.sheet) {
    // The new corner is noted before the repaint, so one scroll causes one full repaint and not
    // another at each later call.
    s.shownTopLeft = tl;
    SSInvalidateLayout(ctx);
    SSUpdateDisplay(ctx);
    return;
  }
  if (moved) RegenEditLine(ctx, ssInCellEditor(ctx));
}

// ---- editing ---------------------------------------------------------------------------

namespace {

void emptyEditor(SSX* ctx, SSEditLine* e) {
  e->text[0] = 0;
  e->cursor = 0;
  // The highlight can be dropped without inverting it back, since the whole editor is cleared and
  // drawn again below.
  e->highlighted = 0;
  if (e->lines > 1) ExpandShrinkEditLine(ctx, e, 1);
  UpdateLineInfo(e);
  RegenEditLine(ctx, e);
}

// The marks must be removed from the screen before the text changes, because the inversion is
// measured on the text it was drawn over. A highlight from 2 to 4 removes 3 bytes and leaves the
// cursor at 2. Only this editor changes; callers see to the other one.
void deleteHighlight(SSX* ctx, SSEditLine* e) {
  if (!e->highlighted) return;
  const int a = e->hlStart, n = e->hlEnd - e->hlStart + 1;
  ClearEditLineMarks(ctx, e, 0);
  e->cursor = int16_t(a);
  delete_str(ctx, e, a, n);
}

}  // namespace

// Inserts n bytes at the cursor and returns 1. Text that would pass maxLength is refused whole
// with a bell and a 0, never cut short. With "1234" and the cursor at 2, "ab" gives "12ab34" and
// the cursor goes to 4.
int type_a_str(SSX* ctx, SSEditLine* e, const char* text, int n) {
  const int length = len(e);
  if (length + n > e->maxLength) {
    bellmsg(ctx, 20542);
    return 0;
  }
  const int at = std::min<int>(e->cursor, length);
  // One byte more than the tail is moved, so the terminating zero goes with it. The areas may
  // overlap, which memmove allows.
  std::memmove(e->text + at + n, e->text + at, size_t(length - at + 1));
  std::memcpy(e->text + at, text, size_t(n));
  // The in-cell editor may change its width with its text, so this comes before the lines are
  // counted, which depends on that width.
  if (inCell(e)) ssUpdateEditLineWidth(ctx, e, e->text, usable(e), 1);
  const int before = e->lines;
  textChanged(ctx, e);
  e->cursor = int16_t(at + n);
  // With the same number of lines it is enough to redraw from just before the insertion; a new
  // number changes the editor's height, so all of it is drawn.
  if (before == e->lines)
    redrawFrom(ctx, e, std::max(0, at - 1));
  else
    RegenEditLine(ctx, e);
  return 1;
}

// A position outside the text does nothing and a count past the end is cut to what is there. Only
// this editor is changed.
void delete_str(SSX* ctx, SSEditLine* e, int pos, int count) {
  const int length = len(e);
  if (pos < 0 || pos >= length) return;
  count = std::min(count, length - pos);
  if (count <= 0) return;
  std::memmove(e->text + pos, e->text + pos + count, size_t(length - pos - count + 1));
  // A cursor behind the removed bytes moves back with its text, and one inside them goes to pos.
  // Removing 3 bytes at 1 from "abcdef" takes a cursor at 5 to 2 and one at 3 to 1.
  if (e->cursor > pos) e->cursor = int16_t(e->cursor >= pos + count ? e->cursor - count : pos);
  if (inCell(e)) ssUpdateEditLineWidth(ctx, e, e->text, usable(e), 1);
  const int before = e->lines;
  textChanged(ctx, e);
  if (before == e->lines)
    redrawFrom(ctx, e, std::max(0, pos - 1));
  else
    RegenEditLine(ctx, e);
}

// Opens an edit on the open cell and returns 1, or returns 0 with nothing changed when the sheet
// is locked, the cell is protected or the window shows neither editor. Callers here make sure no
// edit is open first, as a second call would overwrite the home cell and corner that closing
// returns to.
int EditOn(SSX* ctx, int inCellRequested) {
  SSWin* w = win(ctx);
  SSEditState& s = ssEditState(ctx);
  if (!w) return 0;
  if (isSheetLocked(ctx, w->openCell.sheet)) {
    ssThrowSheetLockError(ctx, w->openCell.sheet);
    return 0;
  }
  if (IsProtected(ctx, &w->openCell)) {
    bellmsg(ctx, 20543);
    return 0;
  }
  if (!w->showEditLine && !w->showInCellEditLine) return 0;
  s.editingIndex = ctx->curWinIndex;
  s.editingWin = ctx->curWinIndex + 1;
  ssLoopState(ctx).cellEdit = true;
  UnDrawOpen(ctx, 1);
  SetPointOff(ctx);
  s.refresh = true;
  // Pointing may move the open cell to another sheet; AutoClose goes back to this cell to store
  // the entry, and EditOff scrolls back to the saved corner.
  s.editHome = w->openCell;
  s.savedTopLeft = s.shownTopLeft = w->topLeft;
  s.editSheet = w->openCell.sheet;
  ssPokeDialogs(ctx, 10304, "On");
  s.editView = w->view;
  if (ObjType(ctx, w->view) == SS_TYPE_VIEW) {
    const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, w->view));
    std::string name = v->name ? StrText(ctx, v->name) : "";
    // The stored name may end in a colon, which is cut so that "Sales:" becomes "Sales", the form
    // EditOff hands to its macro.
    if (!name.empty() && name.back() == ':') name.pop_back();
    s.viewName = name;
  }
  s.inCellActive = w->showInCellEditLine && inCellRequested;
  SSEditLine* ic = ssInCellEditor(ctx);
  // Bits 3 to 11 left from an earlier edit are cleared; bit 3 is then set again if this window
  // does not show the in-cell editor, which stops drawn() from painting it.
  ic->moreFlags = uint16_t((ic->moreFlags & ~0x0FF0u) & ~8u);
  if (!w->showInCellEditLine) ic->moreFlags |= 8;
  GetArrayRange(ctx, &w->openCell, &ctx->arraySel);
  w->openCell.row = std::max(0, w->openCell.row);
  w->openCell.col = int16_t(std::max<int>(0, w->openCell.col));
  w->openCell.sheet = int16_t(std::max<int>(0, w->openCell.sheet));
  SSEditLine* e = ssEditLine(ctx);
  drawButtons(ctx, e);
  SSInCellEditUp(ctx);
  DrawOpen(ctx, 0);
  DrawTextCursor(ctx, e);
  return 1;
}

namespace {

// The beam is erased while the text it stood on is still there. The edit line is not redrawn with
// the cell's text here; the refresh flag set by EditOff leaves that to the next PostFrd.
void EditLineOff(SSX* ctx) {
  for (SSEditLine* e : {ssEditLine(ctx), ssInCellEditor(ctx)}) {
    EraseTextCursor(ctx, e);
    e->cursor = 0;
    e->cursorX = e->cursorY = 0;
    e->text[0] = 0;
    e->highlighted = 0;
    if (e->lines > 1) ExpandShrinkEditLine(ctx, e, 1);
    UpdateLineInfo(e);
  }
  SSInCellEditDown(ctx);
  ssEditState(ctx).textCursorMode = false;
}

}  // namespace

// Ends the edit without storing anything, so it serves both for cancelling and as the last step of
// a commit. Without an open edit it does nothing.
void EditOff(SSX* ctx) {
  SSEditState& s = ssEditState(ctx);
  if (!ssEditing(ctx)) return;
  SSWin* w = win(ctx);
  UnDrawOpen(ctx, 1);
  PointOff(ctx);
  s.refresh = true;
  // From here on ssEditing is false, and the steps below depend on it: drawButtons then clears the
  // buttons and DrawTextCursor draws no beam.
  s.editingWin = 0;
  s.editingIndex = -1;
  ssLoopState(ctx).cellEdit = false;
  ssPokeDialogs(ctx, 10304, "Off");
  if (w->view == s.editView) {
    // Pointing may have scrolled the window away from the edited cell, so the corner it had when
    // the edit began is put back.
    if (w->topLeft.row != s.savedTopLeft.row || w->topLeft.col != s.savedTopLeft.col) {
      w->topLeft = s.savedTopLeft;
      SSInvalidateLayout(ctx);
      ssLoopState(ctx).displayDirty = true;
    }
  } else {
    // Pointing took the window to another sheet: back to the edited one, through the
    // macro a user's own macros may replace.
    std::string name = s.viewName;
    if (name.empty()) {
      // A sheet's own view has no name: the sheet is named by its tab.
      char tab[1100] = "";
      getplatestr(ctx, tab, s.editSheet, 0);
      name = tab;
      if (!name.empty() && name.back() == ':') name.pop_back();
    }
    KelData args = KvMakeArray(1);
    // The call hands back the array to use from then on, so its result replaces args; the array is
    // freed after the macro has run, whether it failed or not.
    args = KvAddStrToArray(args, 0, name.c_str());
    char error[256];
    if (const int rc = KelbNewTask("ss_set_sheet@", args, error, sizeof error); rc != 0)
      SSBellMsg(ctx, rc, "ss_set_sheet@", error[0] ? error : nullptr);
    KvFreeData(args);
  }
  EditLineOff(ctx);
  drawButtons(ctx, ssEditLine(ctx));
  s.inCellActive = false;
  DrawOpen(ctx, 0);
}

// Stores the typed text in the cell. Returns 2 when no edit is open in the current window, 1 when
// the text was stored and the edit closed, and 0 when it was not stored. Each path past the first
// test closes the undo step opened here.
int AutoClose(SSX* ctx, SSEditLine* e) {
  SSEditState& s = ssEditState(ctx);
  SSWin* w = win(ctx);
  if (!ssEditing(ctx) || s.editingIndex != ctx->curWinIndex) return 2;
  UndoStart(ctx, 1);
  const Coord before = w->openCell;
  // Only a change of sheet is undone here; the failure path below puts the open cell back where
  // pointing had left it.
  if (w->openCell.sheet != s.editHome.sheet) w->openCell = s.editHome;
  NoteOpenCell(ctx, &w->openCell);
  char text[SS_EDIT_TEXT * 2];
  WToMbStr(e->text, text);
  // An empty editor clears the cell directly, without the callback and the checks of the result
  // that follow.
  if (!text[0]) {
    PutStr(ctx, "");
    EditOff(ctx);
    UndoEnd(ctx);
    return 1;
  }
  ++s.committed;
  s.callbackOnChange = true;
  ctx->putStatus = 0;
  const int putBefore = ctx->didPut;
  // The flag is cleared to see whether this very put sets it, and afterwards joined with its
  // earlier value so that an earlier put is not forgotten.
  ctx->didPut = 0;
  const uint32_t id = ssLoadCellWithCallback(ctx, text, 5);
  // A put that cleared the cell (a label of blanks) stored without giving an id.
  const bool stored = id != 0 || (ctx->didPut && ctx->putStatus == 0);
  ctx->didPut = ctx->didPut || putBefore;
  if (stored) {
    EditOff(ctx);
    UndoEnd(ctx);
    s.callbackOnChange = false;
    return 1;
  }
  w->openCell = before;
  // The entry was refused and stays open for correction. Text cursor mode lets the left and right
  // keys move within the text, and both editors show the beam at the same position.
  s.textCursorMode = true;
  DrawTextCursor(ctx, e);
  SSEditLine* other = ssOtherEditor(ctx, e);
  other->cursor = e->cursor;
  DrawTextCursor(ctx, other);
  s.callbackOnChange = false;
  // A put that reported a status of its own closes the edit even though 0 is returned, so a 0 does
  // not by itself mean that the edit is still open.
  if (ctx->putStatus != 0) EditOff(ctx);
  UndoEnd(ctx);
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  return 0;
}

// Returns 1 only when pointing took a typed dot; ordinary typing returns 0 as well as failure
// does, so success is read from refused.
int HandleTyping(SSX* ctx, SSEditLine* e, const char* mb, int* refused) {
  SSWin* w = win(ctx);
  SSEditState& s = ssEditState(ctx);
  if (refused) *refused = 0;
  if (!w || !e) return 0;
  if (isSheetLocked(ctx, w->openCell.sheet)) {
    ssThrowSheetLockError(ctx, w->openCell.sheet);
    if (refused) *refused = 1;
    return 0;
  }
  if (!ssEditing(ctx) && IsProtected(ctx, &w->openCell)) {
    bellmsg(ctx, 20543);
    if (refused) *refused = 1;
    return 0;
  }
  if (mb[0] == '.' && s.pointing && pointModeForDot(ctx, e)) return 1;
  // Any other typed text ends pointing, so the reference pointed to so far stays as plain text
  // before it.
  SetPointOff(ctx);
  std::vector<char> wide(std::strlen(mb) * 2 + 2);
  MbToWStr(mb, wide.data());
  const int n = int(std::strlen(wide.data()));
  SSEditLine* other = ssOtherEditor(ctx, e);
  if (ssEditing(ctx)) {
    deleteHighlight(ctx, e);
    deleteHighlight(ctx, other);
  } else {
    // With no edit open, typing replaces the cell's text. If part of it is highlighted, just that
    // part is replaced and the rest is kept.
    if (e->highlighted) {
      deleteHighlight(ctx, e);
      deleteHighlight(ctx, other);
    } else {
      emptyEditor(ctx, e);
      emptyEditor(ctx, other);
    }
    if (!EditOn(ctx, inCell(e) ? 1 : 0)) {
      if (refused) *refused = 1;
      // The editors were emptied above, so a refused edit asks for the cell's text to be shown
      // again.
      s.refresh = true;
      return 0;
    }
  }
  if (!type_a_str(ctx, e, wide.data(), n)) {
    if (refused) *refused = 1;
    return 0;
  }
  // The other editor takes the same text the same way, redrawing only what changed;
  // it is copied whole when the two differ otherwise.
  other->cursor = int16_t(e->cursor - n);
  if (std::strlen(other->text) + size_t(n) != std::strlen(e->text) || !type_a_str(ctx, other, wide.data(), n) ||
      std::strcmp(other->text, e->text) != 0)
    ssCopyEditStrToOther(ctx, e);
  updatePointModeInfo(ctx, e);
  return 0;
}

// Makes the second editor equal in text, cursor and highlight. The lines are not copied but
// counted afresh, because the two editors differ in width and wrap the same text differently.
void ssCopyEditStrToOther(SSX* ctx, SSEditLine* from) {
  SSEditLine* to = ssOtherEditor(ctx, from);
  if (!to || to == from) return;
  EraseTextCursor(ctx, to);
  std::memcpy(to->text, from->text, sizeof to->text);
  to->cursor = from->cursor;
  to->highlighted = from->highlighted;
  to->hlStart = from->hlStart;
  to->hlEnd = from->hlEnd;
  if (inCell(to)) ssUpdateEditLineWidth(ctx, to, to->text, usable(to), 1);
  const int lines = getStrHeightInLines(to, to->text);
  if (lines != to->lines) ExpandShrinkEditLine(ctx, to, lines);
  UpdateLineInfo(to);
  RegenEditLine(ctx, to);
}

// In an open edit the text replaces the highlight or goes in at the cursor; otherwise it starts a
// new edit that begins empty. If no edit can be opened the text is dropped.
void LoadEditLine(SSX* ctx, SSEditLine* e, const char* mb) {
  if (!ssEditing(ctx)) {
    emptyEditor(ctx, e);
    if (!EditOn(ctx, inCell(e) ? 1 : 0)) return;
  }
  deleteHighlight(ctx, e);
  std::vector<char> wide(std::strlen(mb) * 2 + 2);
  MbToWStr(mb, wide.data());
  type_a_str(ctx, e, wide.data(), int(std::strlen(wide.data())));
  ssCopyEditStrToOther(ctx, e);
}

int OpClKey(SSX* ctx, int) {
  SSWin* w = win(ctx);
  if (!w || ssEditing(ctx)) return 0;
  if (isSheetLocked(ctx, w->openCell.sheet) || IsProtected(ctx, &w->openCell)) {
    if (isSheetLocked(ctx, w->openCell.sheet)) ssThrowSheetLockError(ctx, w->openCell.sheet);
    else bellmsg(ctx, 20543);
    return 0;
  }
  // The cell's text must be loaded before EditOn, since PostFrd leaves the editors' text alone
  // once an edit is open. The edit thus starts with the present content and the cursor at its end.
  PostFrd(ctx, 1);
  if (!EditOn(ctx, 1)) return 0;
  for (SSEditLine* e : {ssEditLine(ctx), ssInCellEditor(ctx)}) {
    e->cursor = int16_t(len(e));
    DrawTextCursor(ctx, e);
  }
  ssEditState(ctx).textCursorMode = true;
  return 0;
}

// Leading and trailing blanks and tabs are cut, so "  =A1 " gives "=A1" and a text of blanks alone
// gives an empty string. The editor itself is not changed.
const char* SSGetEditLineStr(SSX* ctx, SSEditLine* e) {
  (void)ctx;
  std::string t = e->text;
  const size_t a = t.find_first_not_of(" \t");
  const size_t b = t.find_last_not_of(" \t");
  t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
  char* out = get_static_buffer(int(t.size() * 2 + 2));
  WToMbStr(t.c_str(), out);
  return out;
}

// Moves the cursor one position to the left and removes no byte; deleting before the cursor is
// code 4 of HandleEditLineKeyEvent.
void SSBackSpaceEditLine(SSX* ctx, SSEditLine* e) {
  if (!ssEditing(ctx)) return;
  ClearEditLineMarks(ctx, e, 0);
  if (e->cursor > 0) SetCursorAtIndex(ctx, e, e->cursor - 1);
  updatePointModeInfo(ctx, e);
}

// Moves the cursor in both editors together, each held to the length of its own text, so an index
// below 0 or past the end is allowed.
void SetCursorAtIndex(SSX* ctx, SSEditLine* e, int index) {
  for (SSEditLine* t : {e, ssOtherEditor(ctx, e)}) {
    EraseTextCursor(ctx, t);
    t->cursor = int16_t(std::max(0, std::min(index, len(t))));
    DrawTextCursor(ctx, t);
  }
}

void SetCursorpos(SSX* ctx, SSEditLine* e, int x, int y) { SetCursorAtIndex(ctx, e, EditPosFromXY(e, x, y)); }

// Both ends belong to the selection, and an end beyond the text is cut to its last byte. An end
// before start just clears the old marks. start is not checked, so it must be a position in the
// text.
void SelectEditLineText(SSX* ctx, SSEditLine* e, int start, int end) {
  ClearEditLineMarks(ctx, e, 0);
  if (end < start) return;
  e->highlighted = 1;
  e->hlStart = start;
  e->hlEnd = std::min(end, len(e) - 1);
  if (drawn(ctx, e)) {
    GdkGC* gc = gcOf(ctx, e);
    clipToEditor(ctx, e, gc, 0, 0, e->width, e->height);
    invertRange(ctx, e, gc, e->hlStart, e->hlEnd);
    gdk_gc_set_clip_rectangle(gc, nullptr);
  }
}

// Has to be called before the text changes, as it undoes the inversion by repeating it over the
// same bytes. With noDraw the highlight is only forgotten, which suits a caller that repaints the
// editor itself.
void ClearEditLineMarks(SSX* ctx, SSEditLine* e, int noDraw) {
  if (!e->highlighted) return;
  if (!noDraw && drawn(ctx, e)) {
    GdkGC* gc = gcOf(ctx, e);
    clipToEditor(ctx, e, gc, 0, 0, e->width, e->height);
    invertRange(ctx, e, gc, e->hlStart, e->hlEnd);
    gdk_gc_set_clip_rectangle(gc, nullptr);
  }
  e->highlighted = 0;
}

// Finds the run between delimiters around pos, both ends inclusive. In "SUM(A1,B2)" with "(,)" and
// pos 4, the comma at 6 gives end 5 and the bracket at 3 gives start 4. A pos on a delimiter gives
// an end before the start and the result 0.
int get_bound_ptrs(const char* text, int length, int* start, int* end, int pos, const char* delims) {
  int e = length - 1;
  for (int i = std::max(pos, 0); i < length; ++i)
    if (std::strchr(delims, text[i])) {
      e = i - 1;
      break;
    }
  int s = 0;
  for (int i = std::min(pos, length - 1); i >= 0; --i)
    if (std::strchr(delims, text[i])) {
      s = i + 1;
      break;
    }
  *start = s;
  *end = e;
  return e >= s ? 1 : 0;
}

int ssEditLineGetWord(SSX* ctx, const SSEditLine* e, int pos, int* start, int* end) {
  const int length = len(e);
  if (pos < 0 || pos >= length) return 0;
  std::string delims;
  if (ssIsFormulaText(e->text)) {
    delims = std::string("(") + (ctx->argSep ? ctx->argSep : ',') + "+=*-/^#)<>";
    const char c = e->text[pos];
    // A dot parts words unless pos is on a dot or a digit, which keeps numbers whole. In "=3.14"
    // position 1 gives all of "3.14", while in "=A1..B2" position 1, on a letter, gives just "A1".
    if (c != '.' && !(c >= '0' && c <= '9')) delims += '.';
  } else {
    delims.assign(1, ' ');
  }
  if (isDelim(e->text[pos], delims.c_str())) return 0;
  return get_bound_ptrs(e->text, length, start, end, pos, delims.c_str());
}

// Looks at the byte just before the cursor; if it is a bracket in a formula, the cursor jumps to
// just behind its partner. Without a partner nothing moves.
void ssEditLineShowBrackets(SSX* ctx, SSEditLine* e) {
  if (!ssIsFormulaText(e->text)) return;
  const int length = len(e);
  const int at = e->cursor > 0 ? e->cursor - 1 : 0;
  const char c = e->text[at];
  static const char open[] = "([{", close[] = ")]}";
  const char* o = std::strchr(open, c);
  const char* cl = std::strchr(close, c);
  if (!c || (!o && !cl)) return;
  int level = 0, match = -1;
  if (o) {
    const char partner = close[o - open];
    for (int i = at + 1; i < length; ++i) {
      if (e->text[i] == c) ++level;
      else if (e->text[i] == partner && level-- == 0) {
        match = i;
        break;
      }
    }
  } else {
    const char partner = open[cl - close];
    for (int i = at - 1; i >= 0; --i) {
      // The level counts nested brackets of the same kind; other kinds are ignored. In "=(1+(2))"
      // with the cursor at 8, the bracket at 6 raises the level, the one at 4 lowers it to 0, and
      // the one at 1 is the match, so the cursor goes to 2.
      if (e->text[i] == c) ++level;
      else if (e->text[i] == partner && level-- == 0) {
        match = i;
        break;
      }
    }
  }
  if (match < 0) return;
  SetCursorAtIndex(ctx, e, match + 1);
  if (KvDisplayIsOpen()) KvSyncDisplay();
}

// Returns 1 when the key was used and 0 when the caller may use it for something else. The flag
// copy says that the other editor must take this one's text, and deleting that the state of
// pointing must be worked out again.
int HandleEditLineKeyEvent(SSX* ctx, SSEditLine* e, int code) {
  SSEditState& s = ssEditState(ctx);
  const int length = len(e);
  int start = 0, end = 0;
  bool copy = true, deleting = true;
  switch (code) {
    case 3:
      if (e->highlighted) deleteHighlight(ctx, e);
      else if (e->cursor < length) delete_str(ctx, e, e->cursor, 1);
      break;
    case 4:
      if (e->highlighted) deleteHighlight(ctx, e);
      else if (e->cursor > 0) delete_str(ctx, e, e->cursor - 1, 1);
      break;
    case 5:
    case 6:
      if (ssEditLineGetWord(ctx, e, e->cursor, &start, &end)) {
        ClearEditLineMarks(ctx, e, 0);
        e->cursor = int16_t(start);
        delete_str(ctx, e, start, end - start + 1);
      }
      break;
    case 7: ClearEditLineMarks(ctx, e, 0); delete_str(ctx, e, e->cursor, length - e->cursor); break;
    case 8: {
      ClearEditLineMarks(ctx, e, 0);
      const int n = e->cursor;
      // The length to remove is kept first, as the cursor has to go to 0 before the text in front
      // of it is deleted.
      e->cursor = 0;
      delete_str(ctx, e, 0, n);
      break;
    }
    case 9:
    case 10:
      // Outside text cursor mode, and while pointing, left and right do not move in the text; the
      // 0 leaves them to the caller.
      if (!s.textCursorMode || s.pointing) return 0;
      ClearEditLineMarks(ctx, e, 0);
      ClearEditLineMarks(ctx, ssOtherEditor(ctx, e), 0);
      SetCursorAtIndex(ctx, e, code == 9 ? std::min(length, e->cursor + 1) : std::max(0, e->cursor - 1));
      // SetCursorAtIndex has already moved both editors and no text changed, so there is nothing
      // to copy.
      copy = false;
      deleting = code == 10;
      break;
    case 13:
      ClearEditLineMarks(ctx, e, 0);
      SetCursorAtIndex(ctx, e, length);
      deleting = false;
      break;
    case 14:
      ClearEditLineMarks(ctx, e, 0);
      // With SSPrefixText set, the start of a text that is not empty is taken to be behind its
      // first byte.
      SetCursorAtIndex(ctx, e, SSPrefixText && length > 0 ? 1 : 0);
      deleting = false;
      break;
    case 43:
      ClearEditLineMarks(ctx, e, 0);
      EditOff(ctx);
      // Returns at once because EditOff has emptied both editors, and neither a copy nor a look at
      // pointing applies any more.
      return 1;
    default: return 0;
  }
  if (copy) ssCopyEditStrToOther(ctx, e);
  if (deleting) updatePointModeInfo(ctx, e);
  return 1;
}

void* HandleEditLineEvent(SSX* ctx, SSEditLine* e, const KvXEvent* ev, int hasText, const char* text) {
  SSEditState& s = ssEditState(ctx);
  const bool keepActive = s.inCellActive;
  if (ssEditing(ctx) && ev->type != KV_EV_MOTION) ssCopyEditStrToOther(ctx, e);
  // The editor that got the event counts as the active one while it is handled; the former choice
  // is put back before returning.
  s.inCellActive = inCell(e);
  switch (ev->type) {
    case KV_EV_EXPOSE: display_editline(ctx, e, ev->x, ev->y, ev->width, ev->height); break;
    case KV_EV_BUTTON_PRESS:
      // If no edit can be opened, buttonDown stays 0 and the motion that follows selects nothing.
      if (ssEditing(ctx) || EditOn(ctx, inCell(e) ? 1 : 0)) {
        e->buttonDown = 1;
        e->wordMode = 0;
      }
      break;
    case KV_EV_MOTION:
      if (e->buttonDown && !e->wordMode && ev->x >= 0 && ev->y >= 0 && ev->x < e->textRight && ev->y < e->height) {
        const int pos = EditPosFromXY(e, ev->x, ev->y);
        // The first motion just sets the anchor and hides the beam; a selection appears once the
        // pointer reaches another position.
        if (!e->dragging) {
          ClearEditLineMarks(ctx, e, 0);
          e->dragging = 1;
          e->anchor = e->dragEnd = pos;
          EraseTextCursor(ctx, e);
        } else if (pos != e->dragEnd) {
          ClearEditLineMarks(ctx, e, 0);
          e->dragEnd = pos;
          // The anchor and the drag end are positions between bytes, while a selection names its
          // last byte, hence the 1. Dragging from 3 to 6 or from 6 to 3 both select bytes 3 to 5.
          if (e->anchor < e->dragEnd) SelectEditLineText(ctx, e, e->anchor, e->dragEnd - 1);
          else if (e->dragEnd < e->anchor) SelectEditLineText(ctx, e, e->dragEnd, e->anchor - 1);
        }
      }
      break;
    case KV_EV_DOUBLE_PRESS: {
      ClearEditLineMarks(ctx, e, 0);
      // Word mode makes motion do nothing and lets the release end early, so the selected word
      // survives the rest of the double click.
      e->wordMode = 1;
      int a = 0, b = 0;
      if (ssEditLineGetWord(ctx, e, EditPosFromXY(e, ev->x, ev->y), &a, &b)) SelectEditLineText(ctx, e, a, b);
      break;
    }
    case KV_EV_BUTTON_RELEASE: {
      e->buttonDown = 0;
      const int x = std::max(0, ev->x), y = std::max(0, ev->y);
      if (e->wordMode && !e->dragging) break;
      if (!e->dragging) {
        SetPointOff(ctx);
        s.click = true;
        const int kind = ss_stroke_state(ev->state, ev->button);
        const int pos = EditPosFromXY(e, x, y);
        // This click moves the nearer end of the highlight. From 4 to 9, position 2 gives 2 to 9,
        // position 12 gives 4 to 11, position 5 gives 5 to 9 and position 8 gives 4 to 7. A click
        // right at either edge changes nothing.
        if (kind == 3 && e->highlighted) {
          if (pos == e->hlStart || pos == e->hlEnd + 1) break;
          int a = e->hlStart, b = e->hlEnd;
          if (pos < a) a = pos;
          else if (pos > b) b = pos - 1;
          else if (pos < (a + b) / 2) a = pos;
          else b = pos - 1;
          SelectEditLineText(ctx, e, a, b);
          ssCopyEditStrToOther(ctx, e);
          break;
        }
        if (!ssEditing(ctx) && !EditOn(ctx, inCell(e) ? 1 : 0)) break;
        ClearEditLineMarks(ctx, e, 0);
        SetCursorAtIndex(ctx, e, pos);
        s.textCursorMode = true;
        // Button 2 pastes the selection it was given at the cursor.
        if (kind == 5 && hasText && text && *text) LoadEditLine(ctx, e, text);
      } else {
        // A finished drag keeps its highlight and puts the cursor where the button was released;
        // the anchor returns to -1, meaning none.
        e->anchor = e->dragEnd = -1;
        e->dragging = 0;
        if (!ssEditing(ctx)) EditOn(ctx, inCell(e) ? 1 : 0);
        SetCursorAtIndex(ctx, e, EditPosFromXY(e, x, y));
        s.textCursorMode = true;
      }
      break;
    }
    default: break;
  }
  s.inCellActive = keepActive;
  return nullptr;
}

void SSUpdateExpressLine(SSX* ctx) {
  if (!ctx->wins) return;
  for (int i = 0; i < ctx->nWins; ++i) {
    // PostFrd works on the current window, so each window is made current in turn and the former
    // one restored after the loop. The edit state belongs to the whole context, so while an edit
    // is open no window is refreshed here.
    SSSetCurWin(ctx, i);
    // A cell being typed keeps its text.
    if (!ssEditing(ctx)) PostFrd(ctx, 1);
  }
  SSResetCurWin(ctx);
}
