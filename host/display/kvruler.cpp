// The rulers of the document windows: drawing areas that keep the scale and the
// markers their owner last gave, draw them on every exposure and turn a press, drag
// and release over a marker into one action for the owner's callback. A drag shows
// the marker where the pointer is and asks the owner for a guide line meanwhile.
#include "kvruler.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The key under which make() attaches the Ruler to its widget; of() finds it there, so a widget
// without it is not a ruler.
constexpr const char* kKey = "kv-ruler";
constexpr int kGrab = 4;  // pixels around a marker that take a press

// What a press took hold of. It stays set from press() to release(); the drawing reads it through
// dragged() to shift the held marker, and None means motion and release events are ignored.
enum class Grab { None, TabButton, Tab, First, Left, Right, TableIndent, TableEdge, FrameMove, FrameRight,
                  MarginLeft, MarginRight, Gutter, VTop, VBottom, VRow };

struct Pens;
// Pens is still incomplete where Ruler is defined, so the unique_ptr gets its own deleter, whose
// body stands after Pens, where delete knows the whole type.
struct PensFree {
  void operator()(Pens* p) const;
};

// The state of one ruler, owned by its widget. Marker positions are ruler pixels: adding origin
// gives the widget pixel. A drag never changes the stored markers; the owner hears of the result
// and sets the new values itself.
struct Ruler {
  std::unique_ptr<Pens, PensFree> pens;
  bool horizontal = true;
  bool showCursor = false;
  // Negative means no cursor mark is drawn, even while showCursor is set.
  int cursorX = -1;
  // One function with its data for each KvRulerPart, which is the index; a null function leaves
  // that part unreported.
  struct {
    KvRulerCallback fn = nullptr;
    void* data = nullptr;
  } callbacks[KV_RULER_PARTS];
  // Mils between two marks and between two ticks. With these defaults each second tick is a mark,
  // and 8 marks of 125 make a unit of 1000 mils.
  double major = 125, minor = 62.5;
  int marks = 8;
  // The look of each mark within a unit: 0 stands for the numbered mark, another value is the
  // tick's length less 2 pixels.
  int pattern[8] = {0, 2, 2, 2, 6, 2, 2, 2};
  int zoom = 100;
  int origin = 0, scroll = 0;
  // Horizontal markers.
  bool haveMargins = false;
  int left = 0, right = 0, columns = 1, columnWidth = 0, gap = 0;
  bool haveIndents = false;
  int first = 0, leftIndent = 0, rightIndent = 0;
  // Parallel vectors: tabKinds[i] belongs to tabs[i], so both must be replaced together.
  std::vector<int> tabs, tabKinds;
  // The indent and the edges count from tableOrigin, not from the ruler's zero.
  int tableOrigin = 0, tableIndent = 0;
  std::vector<int> edges;
  bool frame = false;
  int frameLeft = 0, frameRight = 0;
  int tabKind = 0;
  // Vertical markers.
  bool haveVMargins = false;
  // top and bottom count from pageTop, and the rows' bottoms below from rowsTop.
  int pageTop = 0, top = 0, bottom = 0;
  int rowsTop = 0;
  std::vector<int> rows;
  // The drag in progress.
  Grab grab = Grab::None;
  // pressAt and at are the pointer's places at the press and now. startValue is the marker's own
  // value at the press, which may differ from pressAt by up to kGrab pixels.
  int index = 0, pressAt = 0, at = 0, startValue = 0;
  // Set while a release would not put the marker on the ruler: the pointer is far off it, or a tab
  // from the button is still over the button.
  bool outside = false;
  int draws = 0;
};

Ruler* of(GtkWidget* w) { return w ? static_cast<Ruler*>(g_object_get_data(G_OBJECT(w), kKey)) : nullptr; }

// Before it is realized the widget has no window; its first exposure draws the current state
// anyway.
void redraw(GtkWidget* w) {
  if (GTK_WIDGET_REALIZED(w)) gtk_widget_queue_draw(w);
}

void paint(GtkWidget* w, const GdkRectangle& area);

// Draws the band of the horizontal ruler around the markers at the ruler pixels at
// once (a marker reaches 6 pixels either side of its place): a marker that moves
// needs no exposure of the whole ruler.
void redrawAround(GtkWidget* w, int origin, const std::vector<int>& places) {
  // This paints at once instead of queueing an exposure, so the caller must have stored the new
  // positions in the Ruler first.
  if (!GTK_WIDGET_DRAWABLE(w)) return;
  // The limits start crossed, so an empty list of places leaves from above to and nothing is
  // drawn.
  int from = 1 << 30, to = -(1 << 30);
  for (int x : places) {
    from = std::min(from, origin + x - 6);
    // One more than the reach, since the end is exclusive: with origin 10, places 100 and 120 give
    // the band from 104 up to 137, 33 pixels wide.
    to = std::max(to, origin + x + 7);
  }
  if (from >= to) return;
  const GdkRectangle band{from, 0, to - from, w->allocation.height};
  paint(w, band);
}

// Hands the owner a copy of the values that lives only for the call; a callback that needs them
// later must copy them.
void call(GtkWidget* w, Ruler* r, KvRulerPart part, int action, std::initializer_list<int> values) {
  const auto& c = r->callbacks[part];
  if (!c.fn) return;
  std::vector<int> v(values);
  c.fn(w, action, v.data(), int(v.size()), c.data);
}

// Pixels per mil at the ruler's zoom: 75 pixels per inch at 100 %.
double scale(const Ruler* r) { return 3.0 * r->zoom / 4000.0; }

// The tick positions in ruler pixels over [from, to].
template <class Each>
void eachTick(const Ruler* r, int from, int to, Each each) {
  // Pixels between ticks: 62.5 mils at 100 % are 4.6875 pixels, so positions are fractional until
  // rounded.
  const double step = r->minor * scale(r);
  // Where tick 0 stands: at the page's left edge, moved by the scroll, or at the page's top on the
  // vertical ruler.
  const double zero = r->horizontal ? -r->scroll : r->pageTop;
  // Ticks half a pixel apart or less would run into each other; leaving here also keeps a zero
  // step out of the divisions below.
  if (step <= 0.5) return;
  // The first and last tick inside the range. With zero at 0, the range 10 to 30 and a step of
  // 4.6875, these are 3 and 6, drawn at 14, 19, 23 and 28.
  const long first = long(std::ceil((from - zero) / step)), last = long(std::floor((to - zero) / step));
  // Each place is computed from k, not added up, so rounding does not accumulate along the ruler.
  // The limits bound the loop whatever the range; k is negative before the zero.
  for (long k = std::max(first, -100000L); k <= last && k - first < 100000; ++k) each(k, int(std::lround(zero + k * step)));
}

// A new graphics context in the colour 0xRRGGBB. The widget must be realized, and the caller owns
// the result and releases it with g_object_unref.
GdkGC* gcOf(GtkWidget* w, int rgb) {
  GdkGC* gc = gdk_gc_new(w->window);
  GdkColor c{};
  // Times 257 spreads 8 bits over the 16 that GDK wants: 0xc0 becomes 0xc0c0 and 255 becomes
  // 65535.
  c.red = guint16(((rgb >> 16) & 255) * 257);
  c.green = guint16(((rgb >> 8) & 255) * 257);
  c.blue = guint16((rgb & 255) * 257);
  gdk_gc_set_rgb_fg_color(gc, &c);
  return gc;
}

void triangle(GdkDrawable* d, GdkGC* gc, int x, int y, int dir) {
  // dir 1 points down (the tip at y + 5), -1 up.
  GdkPoint p[3] = {{x - 4, y}, {x + 4, y}, {x, y + 5 * dir}};
  gdk_draw_polygon(d, gc, TRUE, p, 3);
}

// A stem at x with a foot 5 pixels below y: to the right for kind 0, to both sides for 1, to the
// left for 2, and both sides with a dot for 3.
void drawTab(GdkDrawable* d, GdkGC* gc, int x, int y, int kind) {
  gdk_draw_line(d, gc, x, y, x, y + 5);
  // The mask keeps any kind within 0 to 3.
  switch (kind & 3) {
    case 0: gdk_draw_line(d, gc, x, y + 5, x + 4, y + 5); break;
    case 1: gdk_draw_line(d, gc, x - 3, y + 5, x + 3, y + 5); break;
    case 2: gdk_draw_line(d, gc, x - 4, y + 5, x, y + 5); break;
    default:
      gdk_draw_line(d, gc, x - 3, y + 5, x + 3, y + 5);
      gdk_draw_rectangle(d, gc, TRUE, x + 2, y + 1, 2, 2);
  }
}

// The value a marker has while it is dragged.
int dragged(const Ruler* r, Grab g, int index, int value) {
  // Another marker, or no drag at all, leaves the value as it is. The held one moves by the
  // pointer's way since the press, so it does not jump to the pointer: a marker at 100 pressed at
  // 102 and dragged to 130 shows at 128.
  if (r->grab != g || r->index != index) return value;
  return value + (r->at - r->pressAt);
}

// The ruler's four colours and its numbers' font, made once for the widget's window.
struct Pens {
  GdkGC *desk, *paper, *ink, *grey;
  GdkFont* font;
  // Needs a realized widget, as the contexts are made for its window.
  explicit Pens(GtkWidget* w)
      : desk(gcOf(w, 0xc0c0c0)), paper(gcOf(w, 0xffffff)), ink(gcOf(w, 0x000000)), grey(gcOf(w, 0x606060)),
        font(gdk_font_load("-misc-fixed-medium-r-normal--8-*-*-*-*-*-iso8859-1")) {
    // The fallback may be missing too; font is then null and the ruler is drawn without numbers.
    if (!font) font = gdk_font_load("fixed");
  }
  ~Pens() {
    for (GdkGC* gc : {desk, paper, ink, grey}) g_object_unref(gc);
    if (font) gdk_font_unref(font);
  }
  // A copy would release the same contexts and font a second time.
  Pens(const Pens&) = delete;
  Pens& operator=(const Pens&) = delete;
};

void PensFree::operator()(Pens* p) const { delete p; }

// The pens clipped to the exposed band, which is cleared to the desk colour.
Pens& pensOf(GtkWidget* w, Ruler* r, const GdkRectangle& area) {
  // Made at the first paint, since the window does not exist yet when the Ruler is created.
  if (!r->pens) r->pens.reset(new Pens(w));
  // The clip is set anew for every paint. It lets the drawing functions go through markers outside
  // the band without touching the pixels there.
  for (GdkGC* gc : {r->pens->desk, r->pens->paper, r->pens->ink, r->pens->grey}) gdk_gc_set_clip_rectangle(gc, &area);
  gdk_draw_rectangle(w->window, r->pens->desk, TRUE, area.x, area.y, area.width, area.height);
  return *r->pens;
}

// Draws from back to front: paper and gutters, ticks, indents, tabs, table, frame, then the tab
// button and the cursor mark. Later parts cover earlier ones, so the button stays visible over a
// marker that lies under it.
void drawHorizontal(GtkWidget* w, Ruler* r, const GdkRectangle& area) {
  GdkDrawable* d = w->window;
  const int width = w->allocation.width, height = w->allocation.height;
  Pens& pens = pensOf(w, r, area);
  GdkGC *desk = pens.desk, *paper = pens.paper, *ink = pens.ink, *grey = pens.grey;
  const int o = r->origin;
  if (r->haveMargins) {
    const int l = dragged(r, Grab::MarginLeft, 0, r->left), rt = dragged(r, Grab::MarginRight, 0, r->right);
    // Margins dragged past each other give a width of zero instead of a negative one.
    gdk_draw_rectangle(d, paper, TRUE, o + l, 3, std::max(0, rt - l), height - 6);
    // Only the width of the gutters follows a drag; their left ends stay where the stored gap puts
    // them.
    const int gap = dragged(r, Grab::Gutter, 0, r->gap);
    for (int c = 1; c < r->columns; ++c) {
      // The left end of gutter c: with columns of 200 and a gap of 20, the gutters start 200 and
      // 420 pixels after the left margin.
      const int x = o + l + c * r->columnWidth + (c - 1) * r->gap;
      gdk_draw_rectangle(d, desk, TRUE, x, 3, std::max(0, gap), height - 6);
    }
  }
  // Ticks: the pattern's numbered marks carry the unit's number.
  const int perMark = r->major > r->minor ? int(std::lround(r->major / r->minor)) : 1;
  std::vector<GdkSegment> ticks;
  // Only the ticks of the exposed band, and the numbers that reach into it.
  eachTick(r, std::max(-o, area.x - o - 24), std::min(width - o, area.x + area.width - o), [&](long k, int x) {
    const int px = o + x;
    // A tick between two marks keeps this length of 2 pixels.
    int len = 2;
    if (k % perMark == 0) {
      const long mark = k / perMark;
      // Marks before the zero are negative, and so is their remainder in C++; adding marks brings
      // it back into range. Mark -3 of 8 becomes 5.
      const int m = int(((mark % r->marks) + r->marks) % r->marks);
      // A pattern value of 6 draws 8 pixels. Zero marks the place for a number, which is written
      // below beside a tick of 10.
      len = r->pattern[m % 8] ? r->pattern[m % 8] + 2 : 0;
      if (!len) {
        char number[24];
        // The number counts whole units: with 8 marks in a unit, mark 16 is labelled 2.
        std::snprintf(number, sizeof number, "%ld", mark / r->marks);
        if (pens.font) gdk_draw_string(d, pens.font, grey, px + 2, height / 2 + 3, number);
        len = 10;
      }
    }
    // Centred across the ruler. Both ends of a segment are drawn, so the end is one less than the
    // length.
    ticks.push_back({px, height / 2 - len / 2, px, height / 2 - len / 2 + len - 1});
  });
  if (!ticks.empty()) gdk_draw_segments(d, ink, ticks.data(), int(ticks.size()));
  if (r->haveIndents) {
    triangle(d, ink, o + dragged(r, Grab::First, 0, r->first), 0, 1);
    // Dragging the left indent takes the first-line one along: a grey triangle shows where it
    // would land, the same first + delta that release() reports.
    const int delta = r->grab == Grab::Left ? r->at - r->pressAt : 0;
    if (delta) triangle(d, grey, o + r->first + delta, 0, 1);
    triangle(d, ink, o + dragged(r, Grab::Left, 0, r->leftIndent), height - 1, -1);
    triangle(d, ink, o + dragged(r, Grab::Right, 0, r->rightIndent), height - 1, -1);
  }
  // A tab dragged off the ruler is not drawn, as a release there reports action 2 instead of a
  // move.
  for (size_t i = 0; i < r->tabs.size(); ++i)
    if (!(r->grab == Grab::Tab && int(i) == r->index && r->outside))
      drawTab(d, ink, o + dragged(r, Grab::Tab, int(i), r->tabs[i]), height - 10, r->tabKinds[i]);
  if (r->grab == Grab::TabButton && !r->outside) drawTab(d, grey, o + r->at, height - 10, r->tabKind);
  if (!r->edges.empty()) {
    const int base = o + r->tableOrigin;
    gdk_draw_rectangle(d, grey, TRUE, base + dragged(r, Grab::TableIndent, 0, r->tableIndent) - 2, height - 7, 4, 5);
    // Once the dragged edge is reached, the shift stays for the edges after it, so the later
    // columns keep their widths: edges 100, 200 and 300 with the second dragged by 15 show at 100,
    // 215 and 315.
    int shift = 0;
    for (size_t i = 0; i < r->edges.size(); ++i) {
      if (r->grab == Grab::TableEdge && int(i) == r->index) shift = r->at - r->pressAt;
      gdk_draw_rectangle(d, grey, TRUE, base + r->edges[i] + shift - 2, 2, 4, height - 4);
    }
  }
  if (r->frame) {
    // Holding the left side moves the whole frame; holding the right side moves that side alone.
    int shift = r->grab == Grab::FrameMove ? r->at - r->pressAt : 0;
    const int fl = o + r->frameLeft + shift, fr = o + r->frameRight + shift + (r->grab == Grab::FrameRight ? r->at - r->pressAt : 0);
    gdk_draw_line(d, grey, fl, 1, fl, height - 2);
    gdk_draw_line(d, grey, fl, 1, fl + 3, 1);
    gdk_draw_line(d, grey, fr, 1, fr, height - 2);
    gdk_draw_line(d, grey, fr - 3, 1, fr, 1);
  }
  // The tab-kind button shows the kind a drag from it inserts.
  gdk_draw_rectangle(d, paper, TRUE, 0, 4, KV_RULER_TAB_BUTTON, KV_RULER_TAB_BUTTON);
  gdk_draw_rectangle(d, grey, FALSE, 0, 4, KV_RULER_TAB_BUTTON - 1, KV_RULER_TAB_BUTTON - 1);
  drawTab(d, ink, 7, 8, r->tabKind);
  if (r->showCursor && r->cursorX >= 0) {
    // Not one of the kept pens: made for this paint and released right after it.
    GdkGC* echo = gcOf(w, 0x0000ff);
    gdk_draw_line(d, echo, o + r->cursorX, 0, o + r->cursorX, 3);
    gdk_draw_line(d, echo, o + r->cursorX, height - 4, o + r->cursorX, height - 1);
    g_object_unref(echo);
  }
  gdk_draw_line(d, grey, 0, height - 1, width, height - 1);
}

// The vertical counterpart of drawHorizontal(), without numbers, as the band beside the page is
// narrow along its text.
void drawVertical(GtkWidget* w, Ruler* r, const GdkRectangle& area) {
  GdkDrawable* d = w->window;
  const int width = w->allocation.width, height = w->allocation.height;
  Pens& pens = pensOf(w, r, area);
  GdkGC *paper = pens.paper, *ink = pens.ink, *grey = pens.grey;
  const int o = r->origin;
  if (r->haveVMargins) {
    // The stored margins count from the page's top, so pageTop is added after the drag's shift.
    const int t = o + r->pageTop + dragged(r, Grab::VTop, 0, r->top);
    const int b = o + r->pageTop + dragged(r, Grab::VBottom, 0, r->bottom);
    gdk_draw_rectangle(d, paper, TRUE, 3, t, width - 6, std::max(0, b - t));
  }
  // Ticks for each mark: 125 over 62.5 gives 2. It is 1 when the major distance is not the larger,
  // so the remainder below never divides by zero.
  const int perMark = r->major > r->minor ? int(std::lround(r->major / r->minor)) : 1;
  std::vector<GdkSegment> ticks;
  eachTick(r, -o, height - o, [&](long k, int y) {
    int len = 2;
    if (k % perMark == 0) {
      const int m = int((((k / perMark) % r->marks) + r->marks) % r->marks);
      // The place that carries a number on the horizontal ruler is a plain tick of 10 pixels here.
      len = r->pattern[m % 8] ? r->pattern[m % 8] + 2 : 10;
    }
    ticks.push_back({width / 2 - len / 2, o + y, width / 2 - len / 2 + len - 1, o + y});
  });
  if (!ticks.empty()) gdk_draw_segments(d, ink, ticks.data(), int(ticks.size()));
  // As with the table's edges, the rows below the dragged one move along and keep their heights.
  int shift = 0;
  for (size_t i = 0; i < r->rows.size(); ++i) {
    if (r->grab == Grab::VRow && int(i) == r->index) shift = r->at - r->pressAt;
    gdk_draw_rectangle(d, grey, TRUE, 2, o + r->rowsTop + r->rows[i] + shift - 2, width - 4, 4);
  }
  gdk_draw_line(d, grey, width - 1, 0, width - 1, height);
}

// The server need not clear what the drawing fills at once.
void realized(GtkWidget* w, gpointer) { gdk_window_set_back_pixmap(w->window, nullptr, FALSE); }

// Both ways of drawing end here: the exposures and the immediate bands of redrawAround(). The
// count includes both.
void paint(GtkWidget* w, const GdkRectangle& area) {
  Ruler* r = of(w);
  if (!r) return;
  ++r->draws;
  if (r->horizontal)
    drawHorizontal(w, r, area);
  else
    drawVertical(w, r, area);
}

gboolean expose(GtkWidget* w, GdkEventExpose* e, gpointer) {
  if (!of(w)) return FALSE;
  paint(w, e->area);
  return TRUE;
}

bool near(int a, int b) { return std::abs(a - b) <= kGrab; }

// What a press at ruler pixel p (the other coordinate q across the ruler) takes.
Grab hitHorizontal(const Ruler* r, int p, int q, int height, int* index, int* value) {
  *index = 0;
  // Tested first and in widget pixels, because the button stands at the widget's left end whatever
  // the origin.
  if (p + r->origin < KV_RULER_TAB_BUTTON && q >= 4 && q < 4 + KV_RULER_TAB_BUTTON) return Grab::TabButton;
  if (r->haveIndents) {
    // The first-line and left indents often share a place; the upper half of the ruler takes the
    // first and the lower half the other.
    if (q < height / 2 && near(p, r->first)) return *value = r->first, Grab::First;
    if (q >= height / 2 && near(p, r->leftIndent)) return *value = r->leftIndent, Grab::Left;
    if (q >= height / 2 && near(p, r->rightIndent)) return *value = r->rightIndent, Grab::Right;
  }
  // Tabs come after the indents, so an indent at the same place wins in the lower half.
  for (size_t i = 0; i < r->tabs.size(); ++i)
    if (near(p, r->tabs[i]) && q >= height / 2 - 4) return *index = int(i), *value = r->tabs[i], Grab::Tab;
  // The bottom 8 pixels take the table's indent where it meets an edge; above them the edge is
  // taken.
  if (!r->edges.empty()) {
    if (near(p, r->tableOrigin + r->tableIndent) && q >= height - 8) return *value = r->tableIndent, Grab::TableIndent;
    for (size_t i = 0; i < r->edges.size(); ++i)
      if (near(p, r->tableOrigin + r->edges[i])) return *index = int(i), *value = r->edges[i], Grab::TableEdge;
  }
  if (r->frame) {
    // The right side goes first: a frame so narrow that both sides are within reach can still be
    // widened.
    if (near(p, r->frameRight)) return *value = r->frameRight, Grab::FrameRight;
    if (near(p, r->frameLeft)) return *value = r->frameLeft, Grab::FrameMove;
  }
  // Margins come last, so a marker standing on a margin is taken instead of the margin.
  if (r->haveMargins) {
    // The gutter is held at the right end of the first gap, so dragging right widens it: left 50,
    // a column of 200 and a gap of 20 put the handle at 270.
    if (r->columns > 1 && near(p, r->left + r->columnWidth + r->gap)) return *value = r->gap, Grab::Gutter;
    if (near(p, r->left)) return *value = r->left, Grab::MarginLeft;
    if (near(p, r->right)) return *value = r->right, Grab::MarginRight;
  }
  return Grab::None;
}

Grab hitVertical(const Ruler* r, int p, int* index, int* value) {
  *index = 0;
  // Rows go before the margins, so a row's bottom lying on a margin is taken as the row.
  for (size_t i = 0; i < r->rows.size(); ++i)
    if (near(p, r->rowsTop + r->rows[i])) return *index = int(i), *value = r->rows[i], Grab::VRow;
  if (r->haveVMargins) {
    if (near(p, r->pageTop + r->top)) return *value = r->top, Grab::VTop;
    if (near(p, r->pageTop + r->bottom)) return *value = r->bottom, Grab::VBottom;
  }
  return Grab::None;
}

int along(const Ruler* r, const GdkEventButton* e) { return int(r->horizontal ? e->x : e->y) - r->origin; }

gboolean press(GtkWidget* w, GdkEventButton* e, gpointer) {
  Ruler* r = of(w);
  // GDK sends an extra event for a double click besides the ordinary presses; ignoring it keeps
  // one drag from starting twice.
  if (!r || e->button != 1 || e->type != GDK_BUTTON_PRESS) return FALSE;
  const int p = along(r, e);
  int index = 0, value = 0;
  const Grab g = r->horizontal ? hitHorizontal(r, p, int(e->y), w->allocation.height, &index, &value)
                               : hitVertical(r, p, &index, &value);
  r->grab = g;
  r->index = index;
  r->pressAt = r->at = p;
  r->startValue = value;
  // A press on the button counts as outside until the pointer leaves it, so a release without any
  // motion is a click and inserts nothing.
  r->outside = g == Grab::TabButton;
  if (g == Grab::None) return TRUE;
  // The first value tells the owner the stage of the drag: 4 at the press, 3 at each motion and 0
  // at the release, each followed by the pointer's place.
  call(w, r, r->horizontal ? KV_RULER_MOTION : KV_RULER_VMOTION, 0, {4, p});
  redraw(w);
  return TRUE;
}

gboolean motion(GtkWidget* w, GdkEventMotion* e, gpointer) {
  Ruler* r = of(w);
  if (!r || r->grab == Grab::None) return FALSE;
  r->at = int(r->horizontal ? e->x : e->y) - r->origin;
  const int across = int(r->horizontal ? e->y : e->x);
  const int size = r->horizontal ? w->allocation.height : w->allocation.width;
  // The pointer may stray by one thickness on either side before it counts as off the ruler: with
  // a size of 20, from -20 to 40 is still on it.
  r->outside = across < -size || across > 2 * size || (r->grab == Grab::TabButton && r->at + r->origin < KV_RULER_TAB_BUTTON);
  call(w, r, r->horizontal ? KV_RULER_MOTION : KV_RULER_VMOTION, 0, {3, r->at});
  redraw(w);
  return TRUE;
}

gboolean release(GtkWidget* w, GdkEventButton* e, gpointer) {
  Ruler* r = of(w);
  if (!r || e->button != 1 || r->grab == Grab::None) return FALSE;
  const Grab g = r->grab;
  // Cleared before the owner is called: a setter called from the callback may paint at once, and
  // dragged() must then no longer shift the marker.
  r->grab = Grab::None;
  // v is where the marker itself ends up: its value at the press plus the pointer's way, without
  // the offset at which it was taken.
  const int at = along(r, e), delta = at - r->pressAt, v = r->startValue + delta, i = r->index;
  const bool outside = r->outside;
  call(w, r, r->horizontal ? KV_RULER_MOTION : KV_RULER_VMOTION, 0, {0, at});
  redraw(w);
  // A press let go at the same place along the ruler reports no change. The tab button is
  // excepted, since a plain click on it does something.
  if (delta == 0 && g != Grab::TabButton) return TRUE;
  switch (g) {
    case Grab::TabButton:
      // A click on the button turns it to the next kind; a drag onto the ruler inserts.
      if (outside || at + r->origin < KV_RULER_TAB_BUTTON) {
        // Kind 3 is followed by 0. A release elsewhere off the ruler neither turns the kind nor
        // inserts a tab.
        if (at + r->origin < KV_RULER_TAB_BUTTON) r->tabKind = (r->tabKind + 1) % 4;
        redraw(w);
        break;
      }
      // Both the exact place and the nearest tick are passed; which one counts is left to the
      // owner.
      call(w, r, KV_RULER_TABS, 0, {r->tabKind, at, gtk_apphruler_nearest_mark(w, at)});
      break;
    case Grab::Tab:
      // The tab is named by its kind and its place before the drag; the last value is the new
      // place at the nearest tick.
      call(w, r, KV_RULER_TABS, outside ? 2 : 1, {r->tabKinds[size_t(i)], r->startValue, gtk_apphruler_nearest_mark(w, v)});
      break;
    case Grab::First: call(w, r, KV_RULER_INDENTS, 0, {v}); break;
    // Both indents are reported, as both move: left 40 and first 60 dragged by 10 give 50 and 70.
    case Grab::Left: call(w, r, KV_RULER_INDENTS, 1, {v, r->first + delta}); break;
    case Grab::Right: call(w, r, KV_RULER_INDENTS, 2, {v}); break;
    case Grab::TableIndent: call(w, r, KV_RULER_TABLE, 0, {v}); break;
    case Grab::TableEdge: {
      // The owner gets the column's new width, not the edge's place: edges 100 and 200 with the
      // second dragged by 15 give 215 - 100 = 115. The first column is measured from the indent.
      const int before = i == 0 ? r->tableIndent : r->edges[size_t(i) - 1];
      call(w, r, KV_RULER_TABLE, 1, {i, v - before});
      break;
    }
    case Grab::FrameMove: call(w, r, KV_RULER_FRAME, 0, {r->frameLeft + delta, r->frameRight + delta}); break;
    case Grab::FrameRight: call(w, r, KV_RULER_FRAME, 1, {r->frameLeft, v}); break;
    case Grab::MarginLeft: call(w, r, KV_RULER_SECTION, 0, {v}); break;
    case Grab::MarginRight: call(w, r, KV_RULER_SECTION, 1, {v}); break;
    case Grab::Gutter: call(w, r, KV_RULER_SECTION, 2, {v}); break;
    // The vertical margins report the change alone, with 0 for the top and 1 for the bottom as the
    // first value.
    case Grab::VTop: call(w, r, KV_RULER_VMARGINS, 0, {0, delta}); break;
    case Grab::VBottom: call(w, r, KV_RULER_VMARGINS, 0, {1, delta}); break;
    case Grab::VRow: {
      // A row is reported by its new height, the distance from the bottom of the row above, or
      // from rowsTop for the first.
      const int before = i == 0 ? 0 : r->rows[size_t(i) - 1];
      call(w, r, KV_RULER_VTABLE, 2, {i, v - before});
      break;
    }
    case Grab::None: break;
  }
  return TRUE;
}

GtkWidget* make(bool horizontal) {
  GtkWidget* w = gtk_drawing_area_new();
  auto* r = new Ruler;
  r->horizontal = horizontal;
  // The widget owns the Ruler: its pens and vectors are released with the widget, so no pointer to
  // it may be kept longer.
  g_object_set_data_full(G_OBJECT(w), kKey, r, [](gpointer p) { delete static_cast<Ruler*>(p); });
  gtk_widget_set_name(w, horizontal ? "hruler" : "vruler");
  // Every drawing starts by filling the exposed band, so no backing picture is needed.
  gtk_widget_set_double_buffered(w, FALSE);
  if (horizontal)
    gtk_widget_set_size_request(w, -1, KV_RULER_THICKNESS);
  else
    gtk_widget_set_size_request(w, KV_RULER_THICKNESS, -1);
  // Motion is asked for only while button 1 is down, the one button that starts a drag.
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  // realized() uses the widget's window, which the default realize handler has to create first.
  g_signal_connect_after(w, "realize", G_CALLBACK(realized), nullptr);
  g_signal_connect(w, "expose-event", G_CALLBACK(expose), nullptr);
  g_signal_connect(w, "button-press-event", G_CALLBACK(press), nullptr);
  g_signal_connect(w, "motion-notify-event", G_CALLBACK(motion), nullptr);
  g_signal_connect(w, "button-release-event", G_CALLBACK(release), nullptr);
  return w;
}

}  // namespace

GtkWidget* gtk_apphruler_new() { return make(true); }
GtkWidget* gtk_appvruler_new() { return make(false); }
bool KvIsRuler(GtkWidget* w) { return of(w) != nullptr; }

void gtk_apphruler_show_cursor_pos(GtkWidget* w, int show) {
  if (Ruler* r = of(w)) {
    r->showCursor = show != 0;
    redraw(w);
  }
}

void gtk_apphruler_set_cursor_pos(GtkWidget* w, int x) {
  Ruler* r = of(w);
  if (!r || r->cursorX == x) return;
  r->cursorX = x;
  // While the mark is hidden the place is only stored; showing it later draws it there.
  if (r->showCursor) redraw(w);
}

int gtk_apphruler_cursor_pos(GtkWidget* w) {
  const Ruler* r = of(w);
  return r ? r->cursorX : -1;
}

// Replaces the part's earlier callback. The data goes back to the function as it is, so it must
// stay valid as long as the callback is set.
void gtk_appruler_set_callback(GtkWidget* w, KvRulerPart part, KvRulerCallback fn, void* data) {
  Ruler* r = of(w);
  if (!r || part < 0 || part >= KV_RULER_PARTS) return;
  r->callbacks[part].fn = fn;
  r->callbacks[part].data = data;
}

// The pattern must hold 8 values. An unchanged scale returns without a redraw, so the owner may
// call this freely on each update.
void gtk_appruler_set_scale(GtkWidget* w, double majorMils, double minorMils, int marks, const int pattern[8], int zoom) {
  Ruler* r = of(w);
  if (!r) return;
  const int z = zoom > 0 ? zoom : 100;
  if (r->major == majorMils && r->minor == minorMils && r->marks == marks && r->zoom == z &&
      std::equal(pattern, pattern + 8, r->pattern))
    return;
  r->major = majorMils;
  // Both fallbacks keep the divisors of the drawing positive: the tick distance and the number of
  // marks in a unit.
  r->minor = minorMils > 0 ? minorMils : 62.5;
  r->marks = marks > 0 ? marks : 8;
  std::copy(pattern, pattern + 8, r->pattern);
  r->zoom = zoom > 0 ? zoom : 100;
  redraw(w);
}

void gtk_appruler_set_origin(GtkWidget* w, int pixels) {
  if (Ruler* r = of(w); r && r->origin != pixels) {
    r->origin = pixels;
    redraw(w);
  }
}

void gtk_apphruler_set_scroll(GtkWidget* w, int scroll) {
  if (Ruler* r = of(w); r && r->scroll != scroll) {
    r->scroll = scroll;
    redraw(w);
  }
}

void gtk_apphruler_set_margins(GtkWidget* w, int left, int right, int columns, int columnWidth, int gap) {
  Ruler* r = of(w);
  // haveMargins is part of the test, so a first call with the default values still shows the
  // margins. The columns are compared as they are stored, at least 1.
  if (r && r->haveMargins && r->left == left && r->right == right && r->columns == std::max(1, columns) &&
      r->columnWidth == columnWidth && r->gap == gap)
    return;
  if (r) {
    r->haveMargins = true;
    r->left = left;
    r->right = right;
    r->columns = std::max(1, columns);
    r->columnWidth = columnWidth;
    r->gap = gap;
    redraw(w);
  }
}

void gtk_apphruler_clear_indents(GtkWidget* w) {
  if (Ruler* r = of(w); r && r->haveIndents) {
    r->haveIndents = false;
    redraw(w);
  }
}

void gtk_apphruler_set_indents(GtkWidget* w, int first, int left, int right) {
  Ruler* r = of(w);
  if (r && r->haveIndents && r->first == first && r->leftIndent == left && r->rightIndent == right) return;
  if (r) {
    // The first indents have no old place to clear, so the whole ruler is queued; that exposure
    // comes later and finds the values stored below.
    if (!r->haveIndents) {
      redraw(w);
    } else {
      // Only the markers that move, the first-line and left ones (which mostly stand
      // near each other) in one band, the right one in its own.
      std::vector<int> near;
      // Old and new place both go into the band: painting it clears the marker from the one and
      // draws it at the other.
      if (r->first != first) near.insert(near.end(), {r->first, first});
      if (r->leftIndent != left) near.insert(near.end(), {r->leftIndent, left});
      const int oldRight = r->rightIndent;
      // Stored before the bands are painted, because redrawAround() draws from these fields
      // immediately.
      r->first = first;
      r->leftIndent = left;
      r->rightIndent = right;
      if (!near.empty()) redrawAround(w, r->origin, near);
      if (oldRight != right) redrawAround(w, r->origin, {oldRight, right});
    }
    r->haveIndents = true;
    r->first = first;
    r->leftIndent = left;
    r->rightIndent = right;
  }
}

void gtk_apphruler_set_tabs(GtkWidget* w, int count, const int* positions, const int* kinds) {
  Ruler* r = of(w);
  // A negative count is taken as no tabs; otherwise both arrays must hold count values.
  const size_t n = size_t(std::max(0, count));
  if (r && r->tabs.size() == n && std::equal(positions, positions + n, r->tabs.begin()) &&
      std::equal(kinds, kinds + n, r->tabKinds.begin()))
    return;
  if (r) {
    // The old places are kept so that their bands can be cleared once the new tabs are stored.
    // Each tab gets a small band of its own, as tabs may stand far apart.
    const std::vector<int> before = r->tabs;
    r->tabs.assign(positions, positions + n);
    r->tabKinds.assign(kinds, kinds + n);
    for (int x : before) redrawAround(w, r->origin, {x});
    for (int x : r->tabs) redrawAround(w, r->origin, {x});
  }
}

// The edges count from origin. With no edges the table's indent marker disappears too, since both
// are drawn and taken only while there are edges.
void gtk_apphruler_set_table(GtkWidget* w, int origin, int indent, int count, const int* edges) {
  Ruler* r = of(w);
  const size_t n = size_t(std::max(0, count));
  if (r && r->tableOrigin == origin && r->tableIndent == indent && r->edges.size() == n &&
      std::equal(edges, edges + n, r->edges.begin()))
    return;
  if (r) {
    r->tableOrigin = origin;
    r->tableIndent = indent;
    r->edges.assign(edges, edges + std::max(0, count));
    redraw(w);
  }
}

void gtk_apphruler_set_frame(GtkWidget* w, int shown, int left, int right) {
  Ruler* r = of(w);
  if (r && r->frame == (shown != 0) && r->frameLeft == left && r->frameRight == right) return;
  if (r) {
    r->frame = shown != 0;
    r->frameLeft = left;
    r->frameRight = right;
    redraw(w);
  }
}

int gtk_apphruler_tab_kind(GtkWidget* w) {
  const Ruler* r = of(w);
  return r ? r->tabKind : 0;
}

int gtk_apphruler_nearest_mark(GtkWidget* w, int x) {
  const Ruler* r = of(w);
  if (!r) return x;
  const double step = r->minor * scale(r);
  // Without a usable step there is nothing to snap to, and the place comes back unchanged.
  if (step <= 0) return x;
  // Ticks stand from the page's left edge on; the later of two equally near wins.
  const double k = std::floor((x + r->scroll) / step + 0.5);
  // Left of the page's edge there is no snapping.
  if (k < 0) return x;
  // Counted from the page's edge and then moved back by the scroll: with ticks 4.6875 pixels apart
  // and a scroll of 10, x 17 is nearest to tick 6 at 28, which gives 18.
  return int(std::lround(k * step)) - r->scroll;
}

void gtk_appvruler_set_margins(GtkWidget* w, int pageTop, int top, int bottom) {
  Ruler* r = of(w);
  if (r && r->haveVMargins && r->pageTop == pageTop && r->top == top && r->bottom == bottom) return;
  if (r) {
    r->haveVMargins = true;
    r->pageTop = pageTop;
    r->top = top;
    r->bottom = bottom;
    redraw(w);
  }
}

// The bottoms count from top and are expected in order, as release() takes the difference of
// neighbours for a row's height.
void gtk_appvruler_set_rows(GtkWidget* w, int top, int count, const int* bottoms) {
  Ruler* r = of(w);
  const size_t n = size_t(std::max(0, count));
  if (r && r->rowsTop == top && r->rows.size() == n && std::equal(bottoms, bottoms + n, r->rows.begin())) return;
  if (r) {
    r->rowsTop = top;
    r->rows.assign(bottoms, bottoms + std::max(0, count));
    redraw(w);
  }
}

int KvRulerDrawCount(GtkWidget* w) {
  const Ruler* r = of(w);
  return r ? r->draws : 0;
}
