#include "ssgrid.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "attrpool.h"
#include "entrysvc.h"
#include "kvfontsetup.h"
#include "kvgc.h"
#include "marks.h"
#include "objtable.h"
#include "refstr.h"
#include "scrborders.h"
#include "shadeblk.h"
#include "sheetstore.h"
#include "ssedline.h"
#include "ssframe.h"
#include "ssgc.h"
#include "ssregions.h"
#include "sstabs.h"
#include "ssunits.h"
#include "views.h"
#include "uisvc.h"
#include "charts.h"
#include "objgeom.h"
#include "ssobjwin.h"
#include "ssrngdrag.h"
#include "ssdragmode.h"
#include "winlayout.h"
#include "xfntwrap.h"
#include "zarray.h"

namespace {

// The change kind of the task's first window.
constexpr int kWinKind = 0;

struct GridState {
  std::map<uint32_t, GdkFont*> fonts;  // by face, size and bold
  bool layout = true;                  // a new layout and a whole repaint are due
  bool repairing = false;
  GdkRectangle repair{};
  int cursorRegion = -1, fillRegion = -1;
  bool rangeCursor = false;
  GdkRectangle cursorBox{}, fillBox{};
  int pressedRow = -1, pressedCol = -1;  // visible indexes of the cursor's pressed titles
  std::vector<uint32_t> painted;         // cells whose changed mark goes at the end of the pass
  SSScreenGrid borders;                  // the border painter's view of the grid
  uint32_t view = 0;                     // the view last laid out
  bool cleared = false;                  // the pass cleared the area and draws the lines after
  bool bordersAfter = false;             // that pass met borders, drawn after its lines
  bool clipped = true;                   // the drawing GC may hold a clip
  bool hasClip = false;                  // the clip the grid's drawing set last, when any
  GdkRectangle clip{};
  int repairRows = 0;                    // rows the last repair painted
  // The work area less the objects the window shows; empty while it shows none.
  std::shared_ptr<GdkRegion> workRgn;
};

std::map<const SSX*, GridState>& states() {
  static std::map<const SSX*, GridState> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
GridState& st(const SSX* ctx) { return states()[ctx]; }

unsigned long rgbPixel(int r, int g, int b) {
  GdkColor c{};
  c.red = guint16(r * 257);
  c.green = guint16(g * 257);
  c.blue = guint16(b * 257);
  gdk_rgb_find_color(gdk_colormap_get_system(), &c);
  return c.pixel;
}
// The grid's own colours, found once in the display's colour map.
unsigned long gridLinePixel() {
  static const unsigned long p = rgbPixel(192, 192, 192);
  return p;
}
unsigned long buttonFacePixel() {
  static const unsigned long p = rgbPixel(212, 208, 200);
  return p;
}
unsigned long buttonShadowPixel() {
  static const unsigned long p = rgbPixel(128, 128, 128);
  return p;
}

void setFg(GdkGC* gc, unsigned long pixel) {
  GdkColor c{};
  c.pixel = guint32(pixel);
  gdk_gc_set_foreground(gc, &c);
}

GdkGC* gcOf(SSX* ctx) { return SSDrawingGC(ctx, ssGridDrawable(ctx)); }

int zoomOf(const SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

const ViewObj* curView(SSX* ctx) {
  if (!ctx->curWin || ObjType(ctx, ctx->curWin->view) != SS_TYPE_VIEW) return nullptr;
  return static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
}
int sheetOf(SSX* ctx) {
  const ViewObj* v = curView(ctx);
  return v ? v->sheet : 0;
}

// Pixel places of the visible columns and rows.
struct Geometry {
  std::vector<int> x, w, y, h;
};
Geometry geometry(const SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  Geometry out;
  int x = g.gridLeft;
  for (size_t i = 0; i < g.cols.size(); ++i) {
    out.x.push_back(x);
    out.w.push_back(g.colWidths[i] * s.charWidth + s.colGap);
    x += out.w.back();
  }
  int y = g.gridTop;
  for (size_t i = 0; i < g.rows.size(); ++i) {
    out.y.push_back(y);
    out.h.push_back(SSypointtopix(ctx, g.rowHeights[i]) + s.rowGap);
    y += out.h.back();
  }
  return out;
}

void clipTo(SSX* ctx, GdkGC* gc, const GdkRectangle* r) {
  GridState& s = st(ctx);
  if (!r) {
    // The GC without a clip stays so: asking again costs the server nothing.
    if (s.repairing) gdk_gc_set_clip_rectangle(gc, &s.repair);
    else if (s.clipped) gdk_gc_set_clip_rectangle(gc, nullptr);
    s.clipped = s.hasClip = s.repairing;
    s.clip = s.repair;
    return;
  }
  s.clipped = s.hasClip = true;
  GdkRectangle c = *r;
  if (s.repairing && !gdk_rectangle_intersect(&c, &s.repair, &c)) c = GdkRectangle{0, 0, 0, 0};
  s.clip = c;
  gdk_gc_set_clip_rectangle(gc, &c);
}

// The objects over the grid keep their pixels from the selection and the cursor
// inverted under them: the GC is clipped to the work area less the objects, within
// the clip it held; false when the window shows no object. restoreClip gives the
// held clip back.
bool clipAroundObjects(SSX* ctx, GdkGC* gc) {
  GridState& s = st(ctx);
  if (!s.workRgn) return false;
  GdkRegion* clip = gdk_region_copy(s.workRgn.get());
  if (s.hasClip) {
    GdkRegion* within = gdk_region_rectangle(&s.clip);
    gdk_region_intersect(clip, within);
    gdk_region_destroy(within);
  }
  gdk_gc_set_clip_region(gc, clip);
  gdk_region_destroy(clip);
  return true;
}
void restoreClip(SSX* ctx, GdkGC* gc) {
  GridState& s = st(ctx);
  gdk_gc_set_clip_rectangle(gc, s.hasClip ? &s.clip : nullptr);
  s.clipped = s.hasClip;
}

void fill(SSX* ctx, unsigned long pixel, int x, int y, int w, int h) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc || w <= 0 || h <= 0) return;
  setFg(gc, pixel);
  gdk_draw_rectangle(d, gc, TRUE, x, y, w, h);
  setFg(gc, KvBlackPixel());
}

GdkFont* titleFont(SSX* ctx) {
  FontRecord f{0, uint8_t(std::max(1, 10 * zoomOf(ctx) / 100)), 0, 0};
  return ssGridFont(ctx, &f);
}

// A title button: the face, a light edge top and left and a shadow bottom and right,
// swapped when pressed, and the label centred.
void drawButton(SSX* ctx, int x, int y, int w, int h, const char* label, bool pressed) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc || w <= 1 || h <= 1) return;
  fill(ctx, buttonFacePixel(), x, y, w, h);
  setFg(gc, pressed ? buttonShadowPixel() : KvWhitePixel());
  gdk_draw_line(d, gc, x, y, x + w - 1, y);
  gdk_draw_line(d, gc, x, y, x, y + h - 1);
  setFg(gc, pressed ? KvWhitePixel() : buttonShadowPixel());
  gdk_draw_line(d, gc, x, y + h - 1, x + w - 1, y + h - 1);
  gdk_draw_line(d, gc, x + w - 1, y, x + w - 1, y + h - 1);
  setFg(gc, KvBlackPixel());
  GdkFont* font = titleFont(ctx);
  if (!font || !*label) return;
  const int n = int(std::strlen(label));
  const int tw = gdk_text_width(font, label, n);
  const int baseline = y + (h + font->ascent - font->descent) / 2;
  // A label that fits its button needs no clip.
  const bool fits = tw <= w - 2 && baseline - font->ascent >= y + 1 && baseline + font->descent <= y + h - 1;
  GdkRectangle clip{x + 1, y + 1, w - 2, h - 2};
  if (!fits) clipTo(ctx, gc, &clip);
  gdk_draw_text(d, font, gc, x + (w - tw) / 2, baseline, label, n);
  if (!fits) clipTo(ctx, gc, nullptr);
}

// ---- cell contents ----------------------------------------------------------------

struct Content {
  uint32_t id = 0;
  int kind = 0;
  std::string text;
  int align = 1;  // 1 left, 2 right, 3 centre
  bool textLike = false, wrap = false;
  GdkFont* font = nullptr;
  unsigned long pixel = 0;
  int width = 0;  // pixels of the text
};

bool isTextLike(int kind) { return kind == SS_KIND_TEXT || kind == SS_KIND_FORM_TEXT; }

Content contentOf(SSX* ctx, uint32_t id, int colChars) {
  Content c;
  c.id = id;
  const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
  if (!cell) return c;
  c.kind = cell->kind;
  if (cell->kind == SS_KIND_BLANK) return c;
  c.textLike = isTextLike(cell->kind);
  const int style = SS_GET_CELL_STYLE_CP(ctx, cell);
  const int h = SS_GET_CELL_DISP_HALIGN_CP(ctx, cell);
  const int width = style == 16 ? colChars : h == 4 ? 3 * colChars : c.textLike ? -1 : colChars;
  char buf[SS_DSP_BUFFER];
  NewDspStr(ctx, id, cell, width, buf, 1);
  c.text = buf;
  c.align = h == 2 ? 2 : h == 3 || h == 5 ? 3 : h == 0 && !c.textLike ? 2 : 1;
  if (h == 3 && !c.text.empty() && c.text.back() == ' ') c.text.pop_back();
  c.wrap = c.textLike && h != 4 && SS_GET_CELL_WRAP_TEXT_CP(ctx, cell);
  c.font = ssGridFont(ctx, SS_GET_CELL_FONT_INFO_CP(ctx, cell));
  // A cell without its own colour shows in the window's foreground.
  c.pixel = SS_CELL_HAS_LOCAL_COLOR(ctx, cell) ? SSGetFgPixel(ctx, SS_GET_CELL_COLOR_CP(ctx, cell)) : KvBlackPixel();
  if (c.font) c.width = kvSuiteTextWidth(c.font, c.text.data(), int(c.text.size()));
  return c;
}

bool emptyContent(const Content& c) { return !c.id || c.kind == SS_KIND_BLANK || c.text.empty(); }

// The span of positions a text covers: its own and the empty neighbours it runs
// over, never past the title columns' end nor onto a position with a value.
struct Span {
  int first, last;
};

Span spanOf(const std::vector<Content>& row, const Geometry& geo, int c, int titleCols, int gap) {
  const Content& src = row[size_t(c)];
  Span s{c, c};
  const int room = geo.w[size_t(c)] - gap;
  if (!src.textLike || src.wrap || src.width <= room) return s;
  const int n = int(row.size());
  const int lo = c < titleCols ? 0 : titleCols, hi = c < titleCols ? titleCols - 1 : n - 1;
  auto free = [&](int i) { return i >= lo && i <= hi && emptyContent(row[size_t(i)]); };
  if (src.align == 1) {
    int have = room;
    while (have < src.width && free(s.last + 1)) have += geo.w[size_t(++s.last)];
  } else if (src.align == 2) {
    int have = room;
    while (have < src.width && free(s.first - 1)) have += geo.w[size_t(--s.first)];
  } else {
    const int side = (src.width - room + 1) / 2;
    for (int have = 0; have < side && free(s.last + 1);) have += geo.w[size_t(++s.last)];
    for (int have = 0; have < side && free(s.first - 1);) have += geo.w[size_t(--s.first)];
  }
  return s;
}

void drawCellText(SSX* ctx, const Content& c, int cellX, int cellW, int y, int h, const GdkRectangle& clip) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc || !c.font || c.text.empty()) return;
  const SSScreenScale& s = ssScreenScale(ctx);
  const int n = int(c.text.size());
  int x = cellX + s.colGap - 1;
  if (c.align == 2) x = cellX + cellW - s.colGap - c.width;
  else if (c.align == 3) x = cellX + (cellW - c.width) / 2;
  const int baseline = y + h - s.rowGap - c.font->descent + 1;
  // A text inside its clip, in the foreground, needs no change of the GC.
  const bool inside = x >= clip.x && x + c.width <= clip.x + clip.width && baseline - c.font->ascent >= clip.y &&
                      baseline + c.font->descent <= clip.y + clip.height;
  const bool colour = c.pixel != KvBlackPixel();
  if (!inside) clipTo(ctx, gc, &clip);
  if (colour) setFg(gc, c.pixel);
  kvDrawSuiteText(d, c.font, gc, x, baseline, c.text.data(), n);
  if (colour) setFg(gc, KvBlackPixel());
  if (!inside) clipTo(ctx, gc, nullptr);
}

// A wrapped text inside its cell: the words that fit each line, from the top, as
// many lines as the row holds.
void drawWrapped(SSX* ctx, const Content& c, int x, int y, int w, int h) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc || !c.font) return;
  const SSScreenScale& s = ssScreenScale(ctx);
  const int room = w - s.colGap, lineH = c.font->ascent + c.font->descent;
  GdkRectangle clip{x, y, w - 1, h - 1};
  clipTo(ctx, gc, &clip);
  setFg(gc, c.pixel);
  const char* p = c.text.c_str();
  int top = y + 1;
  while (*p && top < y + h) {
    while (*p == ' ') ++p;
    int fit = 0, lastBreak = 0;
    for (int i = 1; p[i - 1]; ++i) {
      if (kvSuiteTextWidth(c.font, p, i) > room) break;
      fit = i;
      if (p[i] == ' ' || !p[i]) lastBreak = i;
    }
    const int len = p[fit] && lastBreak ? lastBreak : std::max(fit, 1);
    int lx = x + s.colGap - 1;
    const int lw = kvSuiteTextWidth(c.font, p, len);
    if (c.align == 2) lx = x + w - s.colGap - lw;
    else if (c.align == 3) lx = x + (w - lw) / 2;
    kvDrawSuiteText(d, c.font, gc, lx, top + c.font->ascent, p, len);
    p += len;
    top += lineH;
  }
  setFg(gc, KvBlackPixel());
  clipTo(ctx, gc, nullptr);
}

// What ends a visible column (vertical) or row: nothing, a grid line (dotted for
// style 1), the double line after the frozen titles, or a page break.
enum LineKind { LINE_NONE, LINE_GRID, LINE_DOTTED, LINE_TITLES, LINE_BREAK };
LineKind lineKind(SSX* ctx, bool vertical, int i) {
  const SSGridView& g = ssGridView(ctx);
  const int style = ctx->doc ? ctx->doc->gridStyle : 2;
  // The layout marks the lines with a break only where breaks are shown: manual ones
  // where the view's breaks apply, automatic ones while the document shows them.
  const std::vector<uint8_t>& pb = vertical ? g.colBreaks : g.rowBreaks;
  if (i == (vertical ? g.titleCols : g.titleRows) - 1) return LINE_TITLES;
  if (size_t(i) < pb.size() && pb[size_t(i)]) return LINE_BREAK;
  return style == 0 ? LINE_NONE : style == 1 ? LINE_DOTTED : LINE_GRID;
}

// One line of the grid: solid (mode 0), dotted (1) or dashed {5, 3} (2), each with
// its phase from the line's place, so that pieces drawn apart join up.
void gridLine(SSX* ctx, int x0, int y0, int x1, int y1, int mode, unsigned long pixel) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc) return;
  setFg(gc, pixel);
  const bool vertical = x0 == x1;
  if (mode == 0) {
    gdk_draw_line(d, gc, x0, y0, x1, y1);
  } else {
    for (int p = vertical ? y0 : x0, e = vertical ? y1 : x1; p <= e; ++p) {
      const bool on = mode == 1 ? GetDottedPatternOffset(ctx, p, vertical) == 0 : GetDashedPatternOffset(ctx, p, vertical) < 5;
      if (on) gdk_draw_point(d, gc, vertical ? x0 : p, vertical ? p : y0);
    }
  }
  setFg(gc, KvBlackPixel());
}

// The line of the kind at a place, from along0 to along1.
void drawLineKind(SSX* ctx, LineKind k, bool vertical, int at, int along0, int along1) {
  const int style = ctx->doc ? ctx->doc->gridStyle : 2;
  auto line = [&](int p, int mode, unsigned long pixel) {
    if (vertical) gridLine(ctx, p, along0, p, along1, mode, pixel);
    else gridLine(ctx, along0, p, along1, p, mode, pixel);
  };
  switch (k) {
    case LINE_NONE:
      break;
    case LINE_GRID:
      line(at, 0, gridLinePixel());
      break;
    case LINE_DOTTED:
      line(at, 1, gridLinePixel());
      break;
    case LINE_TITLES:
      line(at, style > 1 ? 2 : 0, KvBlackPixel());
      line(at - 1, style > 1 ? 2 : 0, KvBlackPixel());
      break;
    case LINE_BREAK:
      line(at, 2, KvBlackPixel());
      break;
  }
}

// Whether a text runs on across the line between two positions, from what they
// show: a text that runs into the right one from the left one, a text running
// through both, or a text from the right one running into the left one.
bool textRunsOn(uint32_t left, uint32_t right) {
  auto in = [](uint32_t v) { return v >= 2 && v <= 4; };
  return ((right == 2 || right == 4) && left > 4) || (in(left) && in(right)) || ((left == 3 || left == 4) && right > 4);
}

// The grid lines of one position: its bottom edge and, unless text runs on into the
// next position, its right edge, from the crossing with the line above when up.
void cellLines(SSX* ctx, const Geometry& geo, int r, int c, bool right, bool up) {
  const int x = geo.x[size_t(c)], y = geo.y[size_t(r)], w = geo.w[size_t(c)], h = geo.h[size_t(r)];
  drawLineKind(ctx, lineKind(ctx, false, r), false, y + h - 1, x, x + w - 1);
  if (right) drawLineKind(ctx, lineKind(ctx, true, c), true, x + w - 1, up ? y - 1 : y, y + h - 1);
}

// The border painter's view of the visible grid, in pixels.
SSScreenGrid& bordersGrid(SSX* ctx) {
  SSScreenGrid& b = st(ctx).borders;
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  b.sheet = sheetOf(ctx);
  b.rows.assign(g.rows.begin(), g.rows.end());
  b.cols.assign(g.cols.begin(), g.cols.end());
  b.colWidths.assign(g.colWidths.begin(), g.colWidths.end());
  b.rowHeights.clear();
  for (uint16_t h : g.rowHeights) b.rowHeights.push_back(SSypointtopix(ctx, h));
  b.x0 = g.gridLeft;
  b.y0 = g.gridTop;
  b.charWidth = s.charWidth;
  b.colMargin = s.colGap;
  b.rowGap = s.rowGap;
  b.pixelsPerInch = 72;
  b.overflow.assign(g.cellMap.size(), 0);
  for (size_t i = 0; i < g.cellMap.size(); ++i)
    if (g.cellMap[i] >= 2 && g.cellMap[i] <= 4) b.overflow[i] = uint8_t(g.cellMap[i]);
  ssSetScreenGrid(ctx, &b);
  static SSDrawTarget target;
  target = SSDrawTarget{ssGridDrawable(ctx), gcOf(ctx), KvBlackPixel(), KvWhitePixel()};
  ssSetDrawTarget(ctx, &target);
  return b;
}

bool cellHasDecor(SSX* ctx, uint32_t id) {
  const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
  return cell && SS_GET_CELL_BRDR_DEX(ctx, cell->attr) != 0;
}

// The borders of a block of visible positions, over the grid lines.
void drawBorders(SSX* ctx, int r0, int c0, int nRows, int nCols) {
  const SSGridView& g = ssGridView(ctx);
  bordersGrid(ctx);
  std::vector<int> widths(g.colWidths.begin(), g.colWidths.end()), heights;
  for (uint16_t h : g.rowHeights) heights.push_back(SSypointtopix(ctx, h));
  DspCellBorders(ctx, r0, c0, nRows, nCols, widths.data() + c0, heights.data() + r0, 1);
  st(ctx).clipped = true;  // the borders' own clip
  clipTo(ctx, gcOf(ctx), nullptr);
}

// Whether a visible cell has borders.
bool gridHasDecor(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const int sheet = sheetOf(ctx);
  for (int row : g.rows) {
    if (!ssGetRowP(ctx, sheet, row)) continue;
    for (int col : g.cols)
      if (cellHasDecor(ctx, GetCell(ctx, col, row, sheet))) return true;
  }
  return false;
}

void redoInversions(SSX* ctx, int c, int r, const GdkRectangle& rect);

}  // namespace

GdkDrawable* ssGridDrawable(SSX* ctx) {
  const SSFrame* f = ssFrame(ctx);
  return f && f->work && f->work->window ? f->work->window : nullptr;
}

GdkFont* ssGridFont(SSX* ctx, const FontRecord* font) {
  const FontRecord def = AttrAt(ctx, 1) && FontAt(ctx, AttrAt(ctx, 1)->font) ? *FontAt(ctx, AttrAt(ctx, 1)->font)
                                                                            : FontRecord{0, 10, 0, 0};
  const FontRecord f = font ? *font : def;
  int size = f.size && f.size != 255 ? f.size : (def.size ? def.size : (ctx->doc ? ctx->doc->pointSize : 10));
  if (size <= 0) size = 10;
  size = std::max(1, size * zoomOf(ctx) / 100);
  const int bold = (f.style & 3) == 1 ? 1 : 0;
  const TypefaceTable& faces = ctx->doc->faceTable;
  const char* face = f.face < faces.count && faces.names && faces.names[f.face] ? faces.names[f.face]
                                                                               : kvDefaultSansSerifFont;
  const uint32_t key = uint32_t(f.face) << 16 | uint32_t(size) << 1 | uint32_t(bold);
  GridState& s = st(ctx);
  auto it = s.fonts.find(key);
  if (it != s.fonts.end()) return it->second;
  GdkFont* g = KvScreenFont(face, size, bold);
  if (!g) g = KvScreenFont(kvDefaultSansSerifFont, size, bold);
  s.fonts[key] = g;
  return g;
}

void ssSetWorkAreaSize(SSX* ctx, int width, int height) {
  SSGridView& g = ssGridView(ctx);
  g.workWidth = width;
  g.workHeight = height;
  const int16_t before = ssScreenScale(ctx).charWidth;
  if (GdkFont* f = ssGridFont(ctx, nullptr)) ssScreenScale(ctx).charWidth = int16_t(gdk_char_width(f, '0'));
  // Objects placed with the units before the window measured its font take their
  // places from their anchors again.
  if (ssScreenScale(ctx).charWidth != before && ssGetAllPlatesObjects(ctx) > 0) ssModifyDisplayForZoom(ctx, 0);
  SSInvalidateLayout(ctx);
}

void SSInvalidateLayout(SSX* ctx) { st(ctx).layout = true; }

int SSDisplayInterrupted(SSX*) { return 0; }

int DisplayLine(SSX* ctx, int r, int firstCol, int count, int force) {
  SSGridView& g = ssGridView(ctx);
  if (r < 0 || size_t(r) >= g.rows.size() || !ssGridDrawable(ctx)) return 0;
  const int n = int(g.cols.size());
  const int c0 = std::max(0, firstCol), c1 = std::min(n, firstCol + count);
  if (c0 >= c1) return 0;
  const int sheet = sheetOf(ctx), row = g.rows[size_t(r)];
  const size_t base = size_t(r) * size_t(n);
  // Which painted positions are stale: a changed cell, or another cell than shown.
  std::vector<uint32_t> ids(static_cast<size_t>(n));
  bool any = force != 0;
  const bool rowCells = ssGetRowP(ctx, sheet, row) != nullptr;
  for (int c = 0; c < n; ++c) {
    ids[size_t(c)] = rowCells ? GetCell(ctx, g.cols[size_t(c)], row, sheet) : 0;
    if (c < c0 || c >= c1 || any) continue;
    const uint32_t was = g.cellMap[base + size_t(c)], id = ids[size_t(c)];
    if ((id && GetChanged(ctx, id, kWinKind)) || (was != id && !(was >= 2 && was <= 4 && !id))) any = true;
  }
  if (!any) return 0;
  const Geometry geo = geometry(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  std::vector<Content> contents(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) contents[size_t(c)] = contentOf(ctx, ids[size_t(c)], g.colWidths[size_t(c)]);
  // The new picture: own contents and what runs in.
  std::vector<uint32_t> map(static_cast<size_t>(n));
  std::vector<Span> spans(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) map[size_t(c)] = ids[size_t(c)];
  for (int c = 0; c < n; ++c) {
    spans[size_t(c)] = emptyContent(contents[size_t(c)]) ? Span{c, c} : spanOf(contents, geo, c, g.titleCols, s.colGap);
    const Span sp = spans[size_t(c)];
    for (int i = sp.first; i <= sp.last; ++i) {
      if (i == c) continue;
      uint32_t& m = map[size_t(i)];
      const uint32_t from = i > c ? 2 : 3;
      m = (m == 2 || m == 3 || m == 4) && m != from ? 4 : from;
    }
  }
  std::vector<char> dirty(static_cast<size_t>(n), 0);
  for (int c = c0; c < c1; ++c) {
    const uint32_t id = ids[size_t(c)];
    dirty[size_t(c)] = force || (id && GetChanged(ctx, id, kWinKind)) || map[size_t(c)] != g.cellMap[base + size_t(c)];
  }
  // A text and every position it covers go together, in both directions.
  for (int round = 0; round < 2; ++round)
    for (int c = 0; c < n; ++c) {
      const Span sp = spans[size_t(c)];
      if (sp.first == sp.last) continue;
      // The old span may have been wider: positions that showed this text from it.
      bool touch = false;
      for (int i = sp.first; i <= sp.last; ++i) touch = touch || dirty[size_t(i)];
      if (touch)
        for (int i = std::max(sp.first, c0); i <= std::min(sp.last, c1 - 1); ++i) dirty[size_t(i)] = 1;
    }
  // Positions that showed text running in and now show something else need their
  // old source's whole span redrawn: the neighbours next to them are stale too.
  for (int c = c0; c < c1; ++c) {
    const uint32_t was = g.cellMap[base + size_t(c)];
    if (!dirty[size_t(c)] || was < 2 || was > 4) continue;
    for (int i = c - 1; i >= c0 && (g.cellMap[base + size_t(i)] >= 2 && g.cellMap[base + size_t(i)] <= 4); --i)
      dirty[size_t(i)] = 1;
    for (int i = c + 1; i < c1 && (g.cellMap[base + size_t(i)] >= 2 && g.cellMap[base + size_t(i)] <= 4); ++i)
      dirty[size_t(i)] = 1;
    if (c > c0) dirty[size_t(c - 1)] = 1;
    if (c + 1 < c1) dirty[size_t(c + 1)] = 1;
  }
  const int y = geo.y[size_t(r)], h = geo.h[size_t(r)];
  GridState& gs = st(ctx);
  GdkGC* gc = gcOf(ctx);
  clipTo(ctx, gc, nullptr);
  // Backgrounds and grid lines: a position's rectangle holds its right and bottom
  // lines, which it draws again.
  for (int c = c0; c < c1; ++c) {
    if (!dirty[size_t(c)]) continue;
    g.cellMap[base + size_t(c)] = map[size_t(c)];
    // A repair drew its whole rectangle white first and draws under it as its clip.
    if (!gs.cleared && !gs.repairing) fill(ctx, KvWhitePixel(), geo.x[size_t(c)], y, geo.w[size_t(c)], h);
    const CellObj* cell = ids[size_t(c)] ? CellPtr(ctx, ids[size_t(c)]) : nullptr;
    if (const ShadeRecord* shade = cell ? SS_GET_CELL_SHADES_CP(ctx, cell) : nullptr; shade && shade->pattern) {
      bordersGrid(ctx);
      const KvRect box{geo.x[size_t(c)], y, geo.w[size_t(c)] - 1, h - 1};
      shade_cell(ctx, &box, shade);
      gs.clipped = true;  // the shade's own clip
      clipTo(ctx, gc, nullptr);
    }
    if (gs.cleared) continue;
    // Every line pixel lies in the rectangle of the position that draws it, but one: a
    // full paint draws the right line up across the line above, which a text running
    // on in the row above leaves to this position. That pixel is the one above's,
    // which keeps its picture: its inversions are taken off before the line is drawn
    // and put back after.
    const bool right = c + 1 >= n || !textRunsOn(map[size_t(c)], map[size_t(c + 1)]);
    const size_t above = base - size_t(r > 0 ? n : 0);
    const bool up =
        right && r > 0 && c + 1 < n && textRunsOn(g.cellMap[above + size_t(c)], g.cellMap[above + size_t(c + 1)]);
    const GdkRectangle crossing{geo.x[size_t(c)] + geo.w[size_t(c)] - 1, y - 1, 1, 1};
    if (up) redoInversions(ctx, c, r - 1, crossing);
    cellLines(ctx, geo, r, c, right, up);
    if (up) redoInversions(ctx, c, r - 1, crossing);
  }
  // Texts: each source whose span meets a repainted position, clipped to the span.
  for (int c = 0; c < n; ++c) {
    const Content& ct = contents[size_t(c)];
    if (emptyContent(ct)) continue;
    const Span sp = spans[size_t(c)];
    int a = std::max(sp.first, c0), b = std::min(sp.last, c1 - 1);
    while (a <= b && !dirty[size_t(a)]) ++a;
    while (b >= a && !dirty[size_t(b)]) --b;
    if (a > b) continue;
    const int cx = geo.x[size_t(c)], cw = geo.w[size_t(c)];
    if (ct.wrap) {
      drawWrapped(ctx, ct, cx, y, cw, h);
    } else {
      GdkRectangle clip{geo.x[size_t(a)], y, geo.x[size_t(b)] + geo.w[size_t(b)] - geo.x[size_t(a)] - 1, h - 1};
      drawCellText(ctx, ct, cx, cw, y, h, clip);
    }
  }
  for (int c = c0; c < c1; ++c)
    if (dirty[size_t(c)] && ids[size_t(c)]) gs.painted.push_back(ids[size_t(c)]);
  // Borders over the repainted positions. The edges in a position's rectangle are its
  // right and bottom ones, which it shares with the cells to the right and below: they
  // are drawn from the four cells around its lower right corner, clipped to it.
  std::vector<uint32_t> below;
  const bool lastRow = size_t(r) + 1 >= g.rows.size();
  if (!gs.cleared && !lastRow && ssGetRowP(ctx, sheet, g.rows[size_t(r) + 1]))
    for (int c = 0; c < n; ++c) below.push_back(GetCell(ctx, g.cols[size_t(c)], g.rows[size_t(r) + 1], sheet));
  auto decorAround = [&](int c) {
    for (int k = c; k <= c + 1 && k < n; ++k)
      if (cellHasDecor(ctx, ids[size_t(k)]) || (!below.empty() && cellHasDecor(ctx, below[size_t(k)]))) return true;
    return false;
  };
  for (int c = c0; c < c1; ++c) {
    if (!dirty[size_t(c)]) continue;
    if (gs.cleared) {
      // A full paint draws them all after its lines.
      gs.bordersAfter = gs.bordersAfter || cellHasDecor(ctx, ids[size_t(c)]);
      continue;
    }
    if (!decorAround(c)) continue;
    const GdkRectangle rect{geo.x[size_t(c)], y, geo.w[size_t(c)], h};
    clipTo(ctx, gc, &rect);
    drawBorders(ctx, r, c, lastRow ? 1 : 2, c + 1 < n ? 2 : 1);
  }
  // The selection and the cursor over the fresh pixels of each repainted position.
  for (int c = c0; c < c1; ++c)
    if (dirty[size_t(c)]) redoInversions(ctx, c, r, GdkRectangle{geo.x[size_t(c)], y, geo.w[size_t(c)], h});
  clipTo(ctx, gc, nullptr);
  return 0;
}

// ---- titles and grid lines --------------------------------------------------------

int NewColDesc(SSX* ctx, int firstCol, int count) {
  const SSGridView& g = ssGridView(ctx);
  if (!ssGridDrawable(ctx) || (ctx->curWin && ctx->curWin->noHeadings)) return 0;
  const Geometry geo = geometry(ctx);
  const int h = g.gridTop - g.titleTop;
  if (firstCol == 0) drawButton(ctx, 0, g.titleTop, g.gridLeft, h, "", false);
  const GridState& s = st(ctx);
  for (int c = std::max(0, firstCol); c < std::min(int(g.cols.size()), firstCol + count); ++c) {
    char label[8] = "";
    getcolstr(ctx, label, g.cols[size_t(c)]);
    drawButton(ctx, geo.x[size_t(c)], g.titleTop, geo.w[size_t(c)], h, label,
               c == s.pressedCol || (size_t(c + 1) < g.regionState.size() && g.regionState[size_t(c + 1)]));
  }
  ssGridView(ctx).layoutChanged &= ~SS_LAYOUT_COLS;
  return 1;
}

int NewRowDesc(SSX* ctx, int firstRow, int count, int force) {
  SSGridView& g = ssGridView(ctx);
  if (!ssGridDrawable(ctx) || (ctx->curWin && ctx->curWin->noHeadings)) return 0;
  const Geometry geo = geometry(ctx);
  const GridState& s = st(ctx);
  const size_t span = g.cols.size() + 1;
  for (int r = std::max(0, firstRow); r < std::min(int(g.rows.size()), firstRow + count); ++r) {
    if (!force && g.rowTitleDrawn[size_t(r)]) continue;
    char label[16] = "";
    getrowstr(ctx, label, g.rows[size_t(r)], 2);
    const size_t region = size_t(r + 1) * span;
    drawButton(ctx, 0, geo.y[size_t(r)], g.gridLeft, geo.h[size_t(r)], label,
               r == s.pressedRow || (region < g.regionState.size() && g.regionState[region]));
    g.rowTitleDrawn[size_t(r)] = 1;
  }
  return 1;
}

void NewGridLines(SSX* ctx, int firstRow, int nRows, int firstCol, int nCols) {
  NewColGrids(ctx, firstCol, nCols, firstRow, nRows);
  NewRowGrids(ctx, firstRow, nRows, firstCol, nCols);
}

namespace {

// The lines of a block along one axis, each across the block's extent. A vertical
// line stops where a text runs on across it; solid grid lines go to the server in
// batches of 200 segments.
void blockLines(SSX* ctx, bool vertical, int first, int count, int across0, int across1) {
  const SSGridView& g = ssGridView(ctx);
  const Geometry geo = geometry(ctx);
  const std::vector<int>& pos = vertical ? geo.x : geo.y;
  const std::vector<int>& size = vertical ? geo.w : geo.h;
  const size_t C = g.cols.size();
  std::vector<GdkSegment> batch;
  auto flush = [&] {
    if (batch.empty()) return;
    GdkGC* gc = gcOf(ctx);
    setFg(gc, gridLinePixel());
    gdk_draw_segments(ssGridDrawable(ctx), gc, batch.data(), int(batch.size()));
    setFg(gc, KvBlackPixel());
    batch.clear();
  };
  auto segment = [&](LineKind k, int at, int a0, int a1) {
    if (k != LINE_GRID) {
      drawLineKind(ctx, k, vertical, at, a0, a1);
      return;
    }
    batch.push_back(vertical ? GdkSegment{at, a0, at, a1} : GdkSegment{a0, at, a1, at});
    if (batch.size() == 200) flush();
  };
  for (int i = std::max(0, first); i < std::min(int(pos.size()), first + count); ++i) {
    const LineKind k = lineKind(ctx, vertical, i);
    const int at = pos[size_t(i)] + size[size_t(i)] - 1;
    if (k == LINE_NONE) continue;
    if (!vertical || size_t(i) + 1 >= C || g.cellMap.size() != C * g.rows.size()) {
      segment(k, at, across0, across1);
      continue;
    }
    // Row by row, joining the rows where the line is drawn.
    int from = -1;
    for (size_t r = 0; r < g.rows.size(); ++r) {
      const int top = geo.y[r] - (r ? 1 : 0), bottom = geo.y[r] + geo.h[r] - 1;
      const bool inBlock = bottom >= across0 && top <= across1;
      const bool open = inBlock && textRunsOn(g.cellMap[r * C + size_t(i)], g.cellMap[r * C + size_t(i) + 1]);
      if (inBlock && !open && from < 0) from = std::max(top, across0);
      if ((open || !inBlock) && from >= 0) {
        segment(k, at, from, std::min(top, across1));
        from = -1;
      }
      if (!inBlock && top > across1) break;
    }
    if (from >= 0) segment(k, at, from, across1);
  }
  flush();
}

}  // namespace

void NewColGrids(SSX* ctx, int firstCol, int nCols, int firstRow, int nRows) {
  const SSGridView& g = ssGridView(ctx);
  const Geometry geo = geometry(ctx);
  const int r0 = std::max(0, firstRow), r1 = std::min(int(g.rows.size()), firstRow + nRows) - 1;
  if (r0 > r1) return;
  blockLines(ctx, true, firstCol, nCols, geo.y[size_t(r0)] - (r0 ? 1 : 0), geo.y[size_t(r1)] + geo.h[size_t(r1)] - 1);
}

void NewRowGrids(SSX* ctx, int firstRow, int nRows, int firstCol, int nCols) {
  const SSGridView& g = ssGridView(ctx);
  const Geometry geo = geometry(ctx);
  const int c0 = std::max(0, firstCol), c1 = std::min(int(g.cols.size()), firstCol + nCols) - 1;
  if (c0 > c1) return;
  const int x0 = geo.x[size_t(c0)] - (c0 ? 1 : 0), x1 = geo.x[size_t(c1)] + geo.w[size_t(c1)] - 1;
  if (ctx->curWin && ctx->curWin->noHeadings && firstRow <= 0) gridLine(ctx, x0, g.gridTop - 1, x1, g.gridTop - 1, 0, KvBlackPixel());
  blockLines(ctx, false, firstRow, nRows, x0, x1);
}

namespace {
// Presses (plain 0) or releases one title whose pressed index is kept in pressed;
// 1 when it was drawn.
int pressTitle(SSX* ctx, int* pressed, int index, size_t count, int plain, bool column) {
  if (!ssGridDrawable(ctx) || (ctx->curWin && ctx->curWin->noHeadings) || index < 0 || size_t(index) >= count) return 0;
  if (plain ? *pressed != index : *pressed == index) return 0;
  *pressed = plain ? -1 : index;
  if (column) NewColDesc(ctx, index, 1);
  else NewRowDesc(ctx, index, 1, 1);
  return 1;
}
}  // namespace

int ssHighlightScreenColDesc(SSX* ctx, int c, int plain) {
  return pressTitle(ctx, &st(ctx).pressedCol, c, ssGridView(ctx).cols.size(), plain, true);
}

int ssHighlightScreenRowDesc(SSX* ctx, int r, int plain) {
  return pressTitle(ctx, &st(ctx).pressedRow, r, ssGridView(ctx).rows.size(), plain, false);
}

namespace {
void cursorIndexes(SSX* ctx, int region, int* c, int* r) {
  *c = *r = -1;
  if (region >= 0) {
    RgnToCoord(ctx, region, c, r);
    return;
  }
  if (!ctx->curWin) return;
  // The scrolling picture of the cursor's line, else its title picture.
  *c = GetScnColFromGridCol(ctx, ctx->curWin->openCell.col);
  *r = GetScnRowFromGridRow(ctx, ctx->curWin->openCell.row);
}
}  // namespace

void ssHighlightCursorDescs(SSX* ctx, int region) {
  int c = 0, r = 0;
  cursorIndexes(ctx, region, &c, &r);
  const GridState& s = st(ctx);
  if (s.pressedCol >= 0 && s.pressedCol != c) ssHighlightScreenColDesc(ctx, s.pressedCol, 1);
  if (s.pressedRow >= 0 && s.pressedRow != r) ssHighlightScreenRowDesc(ctx, s.pressedRow, 1);
  ssHighlightScreenColDesc(ctx, c, 0);
  ssHighlightScreenRowDesc(ctx, r, 0);
}

// ---- selection and cursor -----------------------------------------------------------

namespace {

void invert(SSX* ctx, int x, int y, int w, int h) {
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc || w <= 0 || h <= 0) return;
  // Objects over the grid are not inverted with the cells under them.
  const bool around = clipAroundObjects(ctx, gc);
  SetXORMode(ctx);
  gdk_draw_rectangle(d, gc, TRUE, x, y, w, h);
  ResetXORMode(ctx);
  if (around) restoreClip(ctx, gc);
}

// Inverts the pieces of a cell region named by the bits.
void invertPieces(SSX* ctx, int c, int r, uint8_t bits) {
  int x = 0, w = 0, y = 0, h = 0;
  CoordToXY(ctx, r, c, &x, &w, &y, &h);
  const SSScreenScale& s = ssScreenScale(ctx);
  const int G = s.colGap, Gr = s.rowGap;
  if (bits & RS_INTERIOR) invert(ctx, x + 1, y + 1, w - G, h - Gr);
  if (bits & RS_LEFT) invert(ctx, x + 1 - G, y + 1, G, h - Gr);
  if (bits & RS_TOP) invert(ctx, x + 1, y + 1 - Gr, w - G, Gr);
  if (bits & RS_CORNER) invert(ctx, x + 1 - G, y + 1 - Gr, G, Gr);
}

std::vector<Rng> marksOf(SSX* ctx) {
  std::vector<Rng> out;
  if (!ctx->curWin || !ArrayHdr(ctx, ctx->curWin->markList)) return out;
  for (int i = 0, n = zSizeArray(ctx, ctx->curWin->markList); i < n; ++i) {
    Rng m;
    std::memcpy(&m, ReadArrayP(ctx, ctx->curWin->markList, i), sizeof m);
    out.push_back(m);
  }
  return out;
}

// The state every region should have for the marks: interiors of marked cells, the
// gaps between cells of one mark, pressed titles of whole rows and columns.
std::vector<uint8_t> wantedState(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const int C = int(g.cols.size()), R = int(g.rows.size()), sheet = sheetOf(ctx);
  std::vector<uint8_t> want(size_t(R + 1) * size_t(C + 1), 0);
  for (const Rng& m : marksOf(ctx)) {
    if (sheet < m.sheet1 || sheet > m.sheet2) continue;
    auto inCols = [&](int c) { return g.cols[size_t(c)] >= m.col1 && g.cols[size_t(c)] <= m.col2; };
    auto inRows = [&](int r) { return g.rows[size_t(r)] >= m.row1 && g.rows[size_t(r)] <= m.row2; };
    if (m.row1 == -1)
      for (int c = g.titleCols; c < C; ++c)
        if (inCols(c)) want[size_t(c + 1)] = RS_TITLE;
    for (int r = g.titleRows; r < R; ++r) {
      if (!inRows(r)) continue;
      if (m.col1 == -1) want[size_t(r + 1) * size_t(C + 1)] = RS_TITLE;
      for (int c = g.titleCols; c < C; ++c) {
        if (!inCols(c)) continue;
        uint8_t& b = want[size_t(r + 1) * size_t(C + 1) + size_t(c + 1)];
        b |= RS_INTERIOR;
        const bool F = c == g.titleCols || !inCols(c - 1), Rf = r == g.titleRows || !inRows(r - 1);
        if (!F) b |= RS_LEFT;
        if (!Rf) b |= RS_TOP;
        if (!F && !Rf) b |= RS_CORNER;
      }
    }
  }
  return want;
}

void drawCursorBox(SSX* ctx) {
  GridState& s = st(ctx);
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gcOf(ctx);
  if (!d || !gc) return;
  // What of the cursor lies under an object is not drawn: the object lies over the
  // cells, and an outline inverted over its frame would cut it.
  const bool around = clipAroundObjects(ctx, gc);
  SetXORMode(ctx);
  // Every pixel once: the outline and the handle's lines are filled strips, which the
  // server never draws twice where they meet, clipped or not.
  const GdkRectangle& b = s.cursorBox;
  // A cursor scrolled out of view draws no box, only the handle of its range (a
  // negative size would make the server fill the whole window).
  if (b.width <= 0 || b.height <= 0) {
  } else if (s.rangeCursor) {
    gdk_draw_rectangle(d, gc, TRUE, b.x, b.y, b.width, b.height);
  } else {
    gdk_draw_rectangle(d, gc, TRUE, b.x, b.y, b.width, 1);
    gdk_draw_rectangle(d, gc, TRUE, b.x + b.width, b.y, 1, b.height);
    gdk_draw_rectangle(d, gc, TRUE, b.x + 1, b.y + b.height, b.width, 1);
    gdk_draw_rectangle(d, gc, TRUE, b.x, b.y + 1, 1, b.height);
  }
  // The fill handle at the lower right corner, unless that corner is out of view.
  if (s.fillRegion == -1) {
    ResetXORMode(ctx);
    if (around) restoreClip(ctx, gc);
    return;
  }
  const GdkRectangle& f = s.fillBox;
  const int R = f.x + f.width, B = f.y + f.height;
  // A filled 5 x 5 square at (R - 3, B - 3) under a 5 x 5 square at (R - 5, B - 5)
  // in a range, else under the corner's two lines; overlaps are drawn once.
  if (s.rangeCursor) {
    gdk_draw_rectangle(d, gc, TRUE, R - 5, B - 5, 5, 5);
    gdk_draw_rectangle(d, gc, TRUE, R, B - 3, 2, 5);
    gdk_draw_rectangle(d, gc, TRUE, R - 3, B, 3, 2);
  } else {
    gdk_draw_rectangle(d, gc, TRUE, R, B - 5, 1, 2);
    gdk_draw_rectangle(d, gc, TRUE, R - 5, B, 2, 1);
    gdk_draw_rectangle(d, gc, TRUE, R - 3, B - 3, 5, 5);
  }
  ResetXORMode(ctx);
  if (around) restoreClip(ctx, gc);
}

bool innerBox(SSX* ctx, int col, int row, GdkRectangle* box, int* region) {
  int top = 0, bottom = 0, left = 0, right = 0, c = 0, r = 0;
  if (!ssGetXYPosForRowCol(ctx, col, row, &top, &bottom, &left, &right, &c, &r)) return false;
  *box = GdkRectangle{left, top, right - left, bottom - top};
  *region = ScreenCordToRgnId(ctx, c, r);
  return true;
}

void gridDrawOpen(SSX* ctx, int) {
  GridState& s = st(ctx);
  SSWin* w = ctx->curWin;
  if (!w || !ssGridDrawable(ctx)) return;
  const Coord at = w->openCell;
  Rng range{};
  int cursorRegion = -1, fillRegion = -1;
  GdkRectangle box{}, fillBox{};
  const bool inRange = isOpenCellPartOfAnyRange(ctx, &range, nullptr) &&
                       (range.row1 != range.row2 || range.col1 != range.col2);
  if (!innerBox(ctx, at.col, at.row, &box, &cursorRegion)) cursorRegion = -1;
  if (inRange) {
    if (!innerBox(ctx, std::min<int>(range.col2, SS_LAST_COL), std::min(range.row2, SS_LAST_ROW), &fillBox, &fillRegion))
      fillRegion = -1;
    box = cursorRegion == -1 ? GdkRectangle{0, 0, 0, 0}
                             : GdkRectangle{box.x + 2, box.y + 2, box.width - 4, box.height - 4};
  } else {
    fillBox = box;
    fillRegion = cursorRegion;
  }
  if (cursorRegion == -1 && fillRegion == -1) return;
  if (cursorRegion == s.cursorRegion && fillRegion == s.fillRegion && inRange == s.rangeCursor) return;
  UnDrawOpen(ctx, 0);
  s.cursorRegion = cursorRegion;
  s.fillRegion = fillRegion;
  s.rangeCursor = inRange;
  s.cursorBox = box;
  s.fillBox = fillBox;
  drawCursorBox(ctx);
  ssHighlightCursorDescs(ctx, -1);
  SSUpdateStatusLine(ctx, &at);
}

void gridUnDrawOpen(SSX* ctx, int release) {
  GridState& s = st(ctx);
  if (s.cursorRegion == -1 && s.fillRegion == -1) return;
  if (ssGridDrawable(ctx)) drawCursorBox(ctx);
  s.cursorRegion = s.fillRegion = -1;
  s.rangeCursor = false;
  if (release) {
    if (s.pressedCol >= 0) ssHighlightScreenColDesc(ctx, s.pressedCol, 1);
    if (s.pressedRow >= 0) ssHighlightScreenRowDesc(ctx, s.pressedRow, 1);
  }
}

void gridUnHighlight(SSX* ctx, int) {
  GridState& s = st(ctx);
  if (s.pressedCol >= 0) ssHighlightScreenColDesc(ctx, s.pressedCol, 1);
  if (s.pressedRow >= 0) ssHighlightScreenRowDesc(ctx, s.pressedRow, 1);
}

void gridDspMarked(SSX* ctx) {
  SSGridView& g = ssGridView(ctx);
  if (!ssGridDrawable(ctx)) return;
  // The drawn selection is the range its border drags, unless one is being dragged.
  if (const SSDragState& drag = ssDragState(ctx); !(drag.mode == 3 && drag.obj && drag.obj == ctx->rangeObj))
    SSInitRangeObj(ctx);
  clipTo(ctx, gcOf(ctx), nullptr);
  const std::vector<uint8_t> want = wantedState(ctx);
  if (g.regionState.size() != want.size()) g.regionState.assign(want.size(), 0);
  const GridState& s = st(ctx);
  const bool hadCursor = s.cursorRegion != -1 || s.fillRegion != -1;
  bool changes = false;
  for (size_t i = 0; i < want.size() && !changes; ++i) changes = want[i] != g.regionState[i];
  // Nothing to invert: the cursor is only brought up to date.
  if (!changes) {
    DrawOpen(ctx, 0);
    return;
  }
  UnDrawOpen(ctx, 0);
  const int C = int(g.cols.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const uint8_t diff = uint8_t(want[i] ^ g.regionState[i]);
    if (!diff) continue;
    const int c = int(i % size_t(C + 1)) - 1, r = int(i / size_t(C + 1)) - 1;
    g.regionState[i] = want[i];
    if (r < 0 && c >= 0) NewColDesc(ctx, c, 1);
    else if (c < 0 && r >= 0) NewRowDesc(ctx, r, 1, 1);
    else if (r >= 0 && c >= 0) invertPieces(ctx, c, r, diff);
  }
  if (hadCursor || ctx->curWin) DrawOpen(ctx, 0);
}

// Every inversion on the grid once, the selection's pieces and the cursor: twice
// gives the pixels back.
void invertAll(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const GridState& s = st(ctx);
  const size_t C = g.cols.size();
  for (size_t i = 0; i < g.regionState.size(); ++i)
    if (g.regionState[i] && i % (C + 1) && i / (C + 1))
      invertPieces(ctx, int(i % (C + 1)) - 1, int(i / (C + 1)) - 1, g.regionState[i]);
  if (s.cursorRegion != -1 || s.fillRegion != -1) drawCursorBox(ctx);
}

const SSMarksDisplay kGridMarks{gridDspMarked, gridDrawOpen, gridUnDrawOpen, gridUnHighlight};

bool meets(const GdkRectangle& a, const GdkRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Inverts again, clipped to the freshly painted rectangle of a position, every
// selected piece and the cursor that reach into it: the position's own region and
// its right, lower and diagonal neighbours own the gaps along its right and bottom.
void redoInversions(SSX* ctx, int c, int r, const GdkRectangle& rect) {
  const SSGridView& g = ssGridView(ctx);
  GridState& s = st(ctx);
  bool any = s.cursorRegion != -1 || s.fillRegion != -1;
  for (int dr = 0; dr <= 1 && !any; ++dr)
    for (int dc = 0; dc <= 1 && !any; ++dc) {
      const size_t region = size_t(ScreenCordToRgnId(ctx, c + dc, r + dr));
      any = size_t(r + dr) < g.rows.size() && size_t(c + dc) < g.cols.size() && region < g.regionState.size() &&
            g.regionState[region];
    }
  if (!any) return;
  GdkGC* gc = gcOf(ctx);
  clipTo(ctx, gc, &rect);
  for (int dr = 0; dr <= 1; ++dr)
    for (int dc = 0; dc <= 1; ++dc) {
      if (size_t(r + dr) >= g.rows.size() || size_t(c + dc) >= g.cols.size()) continue;
      const size_t region = size_t(ScreenCordToRgnId(ctx, c + dc, r + dr));
      if (region < g.regionState.size() && g.regionState[region]) invertPieces(ctx, c + dc, r + dr, g.regionState[region]);
    }
  if (s.cursorRegion != -1 || s.fillRegion != -1) {
    const GdkRectangle fillArea{s.fillBox.x + s.fillBox.width - 5, s.fillBox.y + s.fillBox.height - 5, 8, 8};
    const GdkRectangle box{s.cursorBox.x, s.cursorBox.y, s.cursorBox.width + 1, s.cursorBox.height + 1};
    if (meets(box, rect) || meets(fillArea, rect)) drawCursorBox(ctx);
  }
  clipTo(ctx, gc, nullptr);
}

}  // namespace

void highlight_it(SSX* ctx, int c, int r, int whole) {
  const SSGridView& g = ssGridView(ctx);
  const size_t region = size_t(ScreenCordToRgnId(ctx, c, r));
  if (region >= g.regionState.size()) return;
  if (whole) {
    int x = 0, w = 0, y = 0, h = 0;
    CoordToXY(ctx, r, c, &x, &w, &y, &h);
    invert(ctx, x, y, w, h);
    return;
  }
  // The cell's interior and its own gaps, and the gaps its right and lower
  // neighbours own along its edges, as far as the repaint covered them.
  invertPieces(ctx, c, r, g.regionState[region]);
}

void SSUpdateStatusLine(SSX* ctx, const Coord* cell) {
  char text[SS_STRUCT_STR_SIZE] = "";
  const ViewObj* v = curView(ctx);
  // Bit 6 of the view's options keeps the zoom off the line.
  bool zoomShown = !(v && (v->dispFlags & (1u << 6)));
  // With page breaks shown the line starts with the cursor's page instead.
  if (v && cell && ctx->curWin && ctx->doc && (ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS)) {
    int rowPage = 0, colPage = 0;
    getPageNum(ctx, cell->row, cell->col, &rowPage, &colPage);
    ctx->curWin->pageNums[0] = rowPage;
    ctx->curWin->pageNums[1] = colPage;
    getDspPageNum(ctx, rowPage, colPage, text);
    zoomShown = false;
  }
  if (zoomShown && zoomOf(ctx) != 100) std::snprintf(text, sizeof text, "%3d%%  zoom", zoomOf(ctx));
  SSStatusMessage(ctx, text);
}

namespace {

// The window's status line shows the message buffer: the cursor's state, and every
// message a command leaves there (a print's file, a refused drag).
void showStatusLine(SSX* ctx) {
  const SSFrame* f = ssFrame(ctx);
  const char* text = ctx->structStrs[SSSTR_MESSAGE];
  const char* shown = text && *text ? text : " ";
  if (f && f->status && std::strcmp(gtk_label_get_text(GTK_LABEL(f->status)), shown) != 0)
    gtk_label_set_text(GTK_LABEL(f->status), shown);
}

}  // namespace

void ssInstallGridDisplay() {
  SSMarksDisplayHook = &kGridMarks;
  SSStatusShownHook = &showStatusLine;
  ssInstallObjectPainters();
}

void SSDrawWorkAreaButton(SSX* ctx, int x, int y, int w, int h, const char* label, bool pressed) {
  drawButton(ctx, x, y, w, h, label ? label : "", pressed);
}
void ssForgetGrid(SSX* ctx) { states().erase(ctx); }

void ssSetGraphicObjsRgn(SSX* ctx) {
  GridState& s = st(ctx);
  const SSWin* w = ctx->curWin;
  if (!w || !w->objList || w->nObjList <= 0) {
    ssResetWorkRgn(ctx);
    return;
  }
  const SSGridView& g = ssGridView(ctx);
  const GdkRectangle whole{0, 0, g.workWidth, g.workHeight};
  GdkRegion* work = gdk_region_rectangle(&whole);
  for (int i = 0; i < w->nObjList; ++i) {
    const WinObjEntry& o = w->objList[i];
    GdkRectangle r{o.x, o.y, o.width, o.height};
    if (!gdk_rectangle_intersect(&r, &whole, &r)) continue;
    GdkRegion* cut = gdk_region_rectangle(&r);
    gdk_region_subtract(work, cut);
    gdk_region_destroy(cut);
  }
  s.workRgn.reset(work, gdk_region_destroy);
}

void ssResetWorkRgn(SSX* ctx) { st(ctx).workRgn.reset(); }

bool ssWorkRgnOmits(const SSX* ctx, int x, int y) {
  const GridState& s = st(ctx);
  return s.workRgn && !gdk_region_point_in(s.workRgn.get(), x, y);
}
int ssGridLastRepairRows(const SSX* ctx) { return st(ctx).repairRows; }

void PaintAll(SSX* ctx) {
  GdkDrawable* d = ssGridDrawable(ctx);
  if (!d) return;
  GridState& s = st(ctx);
  SSGridView& g = ssGridView(ctx);
  if (s.layout) {
    ssVfyWindow(ctx, 0);
    ssSetGraphicObjsRgn(ctx);
    s.layout = false;
    if (ctx->curWin) s.view = ctx->curWin->view;
    if (ObjType(ctx, s.view) == SS_TYPE_VIEW) static_cast<ViewObj*>(ObjPtr(ctx, s.view))->dispChanged = 0;
  }
  s.cursorRegion = s.fillRegion = -1;
  s.pressedCol = s.pressedRow = -1;
  std::fill(g.regionState.begin(), g.regionState.end(), 0);
  std::fill(g.cellMap.begin(), g.cellMap.end(), 0);
  std::fill(g.rowTitleDrawn.begin(), g.rowTitleDrawn.end(), 0);
  fill(ctx, KvWhitePixel(), 0, 0, std::max(g.workWidth, 1), std::max(g.workHeight, 1));
  const int R = int(g.rows.size()), C = int(g.cols.size());
  NewColDesc(ctx, 0, C);
  NewRowDesc(ctx, 0, R, 1);
  // The area is clear: the cells draw only what they hold, the lines come after.
  s.cleared = true;
  for (int r = 0; r < R; ++r) DisplayLine(ctx, r, 0, C, 1);
  s.cleared = false;
  NewGridLines(ctx, 0, R, 0, C);
  if (s.bordersAfter) drawBorders(ctx, 0, 0, R, C);
  s.bordersAfter = false;
  for (uint32_t id : s.painted) ResetChanged(ctx, id, kWinKind);
  s.painted.clear();
  for (int r : g.rows) SetRowChanged(ctx, sheetOf(ctx), r, kWinKind, 0);
  g.layoutChanged = 0;
  // Objects lie over the cells, the selection and cursor over both.
  ssRedispObjectsInRect(ctx, nullptr, true);
  ctx->redrawAllObjs = 0;
  DspMarked(ctx);
  DrawOpen(ctx, 0);
  ssPaintEditStrip(ctx);
}

void ssRedrawFrozenLines(SSX* ctx) {
  SSGridView& g = ssGridView(ctx);
  const int C = int(g.cols.size());
  invertAll(ctx);
  NewGridLines(ctx, 0, int(g.rows.size()), 0, C);
  if (gridHasDecor(ctx)) drawBorders(ctx, 0, 0, int(g.rows.size()), C);
  invertAll(ctx);
}

void ssInvertRect(SSX* ctx, int x, int y, int width, int height) { invert(ctx, x, y, width, height); }

void ssClearGridLine(SSX* ctx, int x, int y, int width, int height) {
  if (!ssGridDrawable(ctx)) return;
  clipTo(ctx, gcOf(ctx), nullptr);
  fill(ctx, KvWhitePixel(), x, y, width, height);
  ssRedrawFrozenLines(ctx);
}

namespace {
// Charts whose data changed are drawn again after the cells.
void drawChangedCharts(SSX* ctx) {
  if (ctx->doc && ctx->doc->charts && zSizeArray(ctx, ctx->doc->charts) > 0) DrawGraphs(ctx);
}
}  // namespace

void SSUpdateDisplay(SSX* ctx) {
  if (!ssGridDrawable(ctx)) return;
  GridState& s = st(ctx);
  SSDrawPlatesButtons(ctx);
  // Another view (a sheet switch) or one marked changed is laid out anew.
  if (ctx->curWin && ctx->curWin->view != s.view) s.layout = true;
  if (const ViewObj* v = curView(ctx); v && v->dispChanged) s.layout = true;
  if (s.layout) {
    PaintAll(ctx);
    drawChangedCharts(ctx);
    return;
  }
  SSGridView& g = ssGridView(ctx);
  const int sheet = sheetOf(ctx), C = int(g.cols.size());
  bool frozenLines = false;
  int bandTop = -1, bandBottom = -1;  // the rows painted again, which objects may cover
  const Geometry geo = geometry(ctx);
  for (size_t r = 0; r < g.rows.size(); ++r) {
    if (!GetRowChanged(ctx, sheet, g.rows[r], kWinKind)) continue;
    DisplayLine(ctx, int(r), 0, C, 0);
    frozenLines = frozenLines || g.titleRows > 0 || g.titleCols > 0;
    if (bandTop < 0) bandTop = geo.y[r];
    bandBottom = geo.y[r] + geo.h[r];
  }
  // The frozen separators and page breaks lie over cells a repaint may have cleared.
  // They are drawn as a full paint draws them, under the borders, the selection and
  // the cursor.
  if (frozenLines) ssRedrawFrozenLines(ctx);
  if (ctx->redrawAllObjs) {
    ssRedispObjectsInRect(ctx, nullptr, false);
    ctx->redrawAllObjs = 0;
  } else if (bandTop >= 0) {
    const GdkRectangle band{0, bandTop, g.workWidth, bandBottom - bandTop};
    ssRedispObjectsInRect(ctx, &band, false);
  }
  for (uint32_t id : s.painted) ResetChanged(ctx, id, kWinKind);
  s.painted.clear();
  for (int r : g.rows) SetRowChanged(ctx, sheet, r, kWinKind, 0);
  DspMarked(ctx);
  DrawOpen(ctx, 0);
  drawChangedCharts(ctx);
}

void SSRepairExpose(SSX* ctx, int x, int y, int width, int height) {
  GdkDrawable* d = ssGridDrawable(ctx);
  if (!d) return;
  GridState& s = st(ctx);
  if (s.layout) {
    PaintAll(ctx);
    return;
  }
  SSGridView& g = ssGridView(ctx);
  s.repairing = true;
  s.repair = GdkRectangle{x, y, width, height};
  GdkGC* gc = gcOf(ctx);
  clipTo(ctx, gc, nullptr);
  const Geometry geo = geometry(ctx);
  const int R = int(g.rows.size()), C = int(g.cols.size());
  fill(ctx, KvWhitePixel(), x, y, width, height);
  // Only the titles the rectangle reaches are drawn again.
  if (y < g.gridTop) {
    int first = -1, last = -1;
    for (int c = 0; c < C; ++c)
      if (geo.x[size_t(c)] < x + width && x < geo.x[size_t(c)] + geo.w[size_t(c)]) {
        if (first < 0) first = c;
        last = c;
      }
    if (first >= 0) NewColDesc(ctx, first, last - first + 1);
  }
  if (x < g.gridLeft) {
    int first = -1, last = -1;
    for (int r = 0; r < R; ++r)
      if (geo.y[size_t(r)] < y + height && y < geo.y[size_t(r)] + geo.h[size_t(r)]) {
        if (first < 0) first = r;
        last = r;
      }
    if (first >= 0) NewRowDesc(ctx, first, last - first + 1, 1);
  }
  // Whole lines are painted under the clip, so that text running in from a position
  // outside the exposed area is drawn too.
  s.repairRows = 0;
  for (int r = 0; r < R; ++r)
    if (geo.y[size_t(r)] < y + height && y < geo.y[size_t(r)] + geo.h[size_t(r)]) {
      DisplayLine(ctx, r, 0, C, 1);
      ++s.repairRows;
    }
  for (uint32_t id : s.painted) ResetChanged(ctx, id, kWinKind);
  s.painted.clear();
  s.repairing = false;
  clipTo(ctx, gc, nullptr);
  const GdkRectangle exposed{x, y, width, height};
  ssRedispObjectsInRect(ctx, &exposed, false);
  if (y < g.titleTop || ssEditing(ctx)) ssPaintEditStrip(ctx);
}

namespace {
void breaksAfterSizeChange(SSX* ctx, int columns, int number) {
  if (!ctx->doc || !ctx->curWin || !(ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS)) return;
  const int from = std::max(0, number - 1);
  if (columns) SSGetPageBreaks(ctx, 1, 0, from, 0);
  else SSGetPageBreaks(ctx, 0, 1, 0, from);
}
}  // namespace

void cleanRowDisplay(SSX* ctx, int row) {
  breaksAfterSizeChange(ctx, 0, row);
  SSInvalidateLayout(ctx);
}

void cleanColDisplay(SSX* ctx, int col) {
  breaksAfterSizeChange(ctx, 1, col);
  VfyWindow(ctx);
  SSInvalidateLayout(ctx);
}
