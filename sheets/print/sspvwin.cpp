// The print preview's window: a shell with the preview area, two scroll bars and a
// status line, whose events go straight to the preview's handler; and the drawing
// of the page onto the area, which takes the print drawing's lines, fills and texts
// (device mils) to pixels at 100 pixels a 1000 mils.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kvwindow.h"
#include "prtdraw.h"
#include "sspreview.h"
#include "xlt.h"

namespace {

// One per SSX, made by ssCreatePreviewWin and erased by ssDestroyPreviewWin. TmCreate is given the
// address of state, which std::map keeps fixed while other entries come and go. The widgets are
// borrowed from the window; gc is a reference owned here.
struct PreviewWindow {
  TmWindowState state{};
  GtkWidget* status = nullptr;
  GtkWidget* hscroll = nullptr;
  GtkWidget* vscroll = nullptr;
  GdkGC* gc = nullptr;
  bool settingBars = false;
};
std::map<SSX*, PreviewWindow>& windows() {
  static std::map<SSX*, PreviewWindow> w;
  return w;
}
PreviewWindow* windowOf(SSX* ctx) {
  auto it = windows().find(ctx);
  return it == windows().end() ? nullptr : &it->second;
}

GdkDrawable* drawableOf(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  return pv && pv->previewWidget ? pv->previewWidget->window : nullptr;
}

void setRgb(GdkGC* gc, uint32_t cmyk) {
  // Cyan is the top byte and black the lowest: 0x000000FF gives black, and 0xFF000000 gives no red
  // with full green and blue. The factor 257 spreads 0-255 over GDK's 0-65535.
  const int c = int(cmyk >> 24 & 255), m = int(cmyk >> 16 & 255), y = int(cmyk >> 8 & 255), k = int(cmyk & 255);
  auto chan = [&](int v) { return guint16((255 - std::min(255, v + k)) * 257); };
  GdkColor col{0, chan(c), chan(m), chan(y)};
  gdk_gc_set_rgb_fg_color(gc, &col);
}

// Clips the GC to the preview's print clip (area mils), narrowed by a device clip.
void clipTo(SSX* ctx, GdkGC* gc, const int32_t* deviceClip) {
  PreviewState* pv = ctx->preview;
  // printClip and deviceClip are left, top, width and height. The extra pixel takes in the far
  // edge, which fills also cover.
  GdkRectangle r{pvMilToPix(pv->printClip[0]), pvMilToPix(pv->printClip[1]), pvMilToPix(pv->printClip[2]) + 1,
                 pvMilToPix(pv->printClip[3]) + 1};
  if (deviceClip) {
    // A device clip is relative to the page, so only its corner takes the page offset: left 500 on
    // a page at -300 becomes 200 mils, pixel 20.
    GdkRectangle d{pvMilToPix(deviceClip[0] + pv->pageLeft), pvMilToPix(deviceClip[1] + pv->pageTop),
                   pvMilToPix(deviceClip[2]) + 1, pvMilToPix(deviceClip[3]) + 1};
    GdkRectangle both{};
    if (!gdk_rectangle_intersect(&r, &d, &both)) both = GdkRectangle{0, 0, 0, 0};
    r = both;
  }
  gdk_gc_set_clip_rectangle(gc, &r);
}

// The page drawing onto the area: device mils, offset by the page's corner.
struct WindowSink : PrtWindowSink {
  SSX* ctx;
  GdkDrawable* d;
  GdkGC* gc;
  int32_t extraScale = 100;   // the headers and footers are drawn at 100%
  WindowSink(SSX* c, GdkDrawable* dr, GdkGC* g) : ctx(c), d(dr), gc(g) {}
  int px(int32_t v, bool x) const {
    const PreviewState* pv = ctx->preview;
    // The scale applies to the distance within the page and not to the page's corner: 2000 at 50%
    // on a page at 100 is 1100 mils, pixel 110.
    return pvMilToPix(int32_t(int64_t(v) * extraScale / 100) + (x ? pv->pageLeft : pv->pageTop));
  }
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style, uint32_t cmyk) override {
    clipTo(ctx, gc, nullptr);
    setRgb(gc, cmyk);
    const int w = std::max(1, pvMilToPix(width * extraScale / 100));
    gdk_gc_set_line_attributes(gc, w == 1 ? 0 : w, style ? GDK_LINE_ON_OFF_DASH : GDK_LINE_SOLID, GDK_CAP_BUTT,
                               GDK_JOIN_MITER);
    if (style) {
      // Style 4 is dotted, 1 pixel on and 3 off; the other styles but 0 share a dash of 6 on and 4
      // off.
      gint8 dash[2] = {gint8(style == 4 ? 1 : 6), gint8(style == 4 ? 3 : 4)};
      gdk_gc_set_dashes(gc, 0, dash, 2);
    }
    gdk_draw_line(d, gc, px(x0, true), px(y0, false), px(x1, true), px(y1, false));
  }
  void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int type, int pattern, uint32_t fore, bool foreGiven,
            uint32_t back, bool backGiven) override {
    clipTo(ctx, gc, nullptr);
    // The same mixes the print finish makes: a pattern fill mixes the colours by its
    // density, bitmaps and hatches a share of the foreground.
    const double share = type == 5 ? pattern / 1000.0 : type == 1 ? 0.25 : 0.5;
    // A colour not given is black (255, all in the lowest byte) in front and white (0) behind.
    const uint32_t f = foreGiven ? fore : 255, b = backGiven ? back : 0;
    uint32_t mixed = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      // Type 5 with pattern 250 and black on white mixes 255 * 0.25 = 63.75, rounded to 64 in the
      // black byte.
      const double v = (f >> sh & 255) * share + (b >> sh & 255) * (1 - share);
      mixed |= uint32_t(std::min(255.0, v + 0.5)) << sh;
    }
    setRgb(gc, mixed);
    const int l = px(std::min(x0, x1), true), t = px(std::min(y0, y1), false);
    // Corners may come in either order, and the far pixel counts: 0 to 1000 mils covers pixels 0
    // to 100, so the width is 101.
    gdk_draw_rectangle(d, gc, TRUE, l, t, px(std::max(x0, x1), true) - l + 1, px(std::max(y0, y1), false) - t + 1);
  }
  void text(const char* text, int32_t x, int32_t y, const char* face, int pointSize, int scaleX, int, int bold,
            int italic, uint32_t cmyk, const int32_t* clip) override {
    if (!text || !*text) return;
    clipTo(ctx, gc, clip);
    setRgb(gc, cmyk);
    // One layout for the whole page; its font changes only when the text's does.
    if (!layout) layout = gtk_widget_create_pango_layout(ctx->preview->previewWidget, nullptr);
    const double points = pointSize * scaleX / 100.0 * extraScale / 100.0;
    // The key must hold all that sets the font below; something added there and missed here would
    // keep the earlier text's font.
    const std::string key = std::string(face && *face ? face : "Sans") + "/" + std::to_string(points) +
                            (bold ? "b" : "") + (italic ? "i" : "");
    if (key != fontKey) {
      PangoFontDescription* fd = pango_font_description_from_string(face && *face ? face : "Sans");
      // Points become pixels of the area, whatever the screen's own resolution: 72 points are 1000
      // mils, so 100 pixels. The floor of one pixel keeps very small text from getting a size of
      // 0.
      pango_font_description_set_absolute_size(fd, std::max(1.0, points * 1000 / 72 * kPreviewPixPerKMil / 1000) * PANGO_SCALE);
      pango_font_description_set_weight(fd, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_font_description_set_style(fd, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
      pango_layout_set_font_description(layout, fd);
      pango_font_description_free(fd);
      fontKey = key;
    }
    pango_layout_set_text(layout, text, -1);
    const int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
    // y is the text's baseline, while GDK places a layout by its top, so the height above the
    // baseline is taken off.
    gdk_draw_layout(d, gc, px(x, true), px(y, false) - baseline, layout);
  }
  ~WindowSink() override {
    if (layout) g_object_unref(layout);
  }
  PangoLayout* layout = nullptr;
  std::string fontKey;
};
// Owned here and lent to the print drawing through ssPrtWindowSink, between ssPreviewBeginDraw and
// ssPreviewEndDraw.
WindowSink* gSink = nullptr;

gboolean onExpose(GtkWidget*, GdkEventExpose* e, gpointer data) {
  auto* ctx = static_cast<SSX*>(data);
  KvXEvent ev{KV_EV_EXPOSE, 0, e->area.x, e->area.y, e->area.width, e->area.height, e->count, 0, 0, 0};
  // 2 goes with a KvXEvent and 3, in onBar, with a PreviewScrollEvent; the number must match the
  // struct passed.
  HandlePrintPreviewEvent(ctx, &ev, 2);
  return TRUE;
}

gboolean onPointer(GtkWidget*, GdkEvent* e, gpointer data) {
  auto* ctx = static_cast<SSX*>(data);
  KvXEvent ev{};
  if (e->type == GDK_MOTION_NOTIFY) {
    ev.type = KV_EV_MOTION;
    ev.x = int32_t(e->motion.x);
    ev.y = int32_t(e->motion.y);
  } else if (e->type == GDK_BUTTON_PRESS || e->type == GDK_BUTTON_RELEASE) {
    ev.type = e->type == GDK_BUTTON_PRESS ? KV_EV_BUTTON_PRESS : KV_EV_BUTTON_RELEASE;
    ev.x = int32_t(e->button.x);
    ev.y = int32_t(e->button.y);
    ev.button = int32_t(e->button.button);
  } else {
    // Double and triple clicks come by the same signal with types of their own; GDK sends the
    // plain presses as well, so those still reach the handler.
    return FALSE;
  }
  HandlePrintPreviewEvent(ctx, &ev, 2);
  return TRUE;
}

// A scroll bar's step, page or jump as the reason the handler takes.
gboolean onBar(GtkRange* range, GtkScrollType type, gdouble value, gpointer data) {
  auto* ctx = static_cast<SSX*>(data);
  PreviewWindow* w = windowOf(ctx);
  if (!w || w->settingBars || !ctx->preview) return TRUE;
  // Whatever isn't a step or a page, such as dragging, stays a jump; only a jump stores the bar's
  // value, and it does so before the handler runs.
  int reason = 5;
  switch (type) {
    case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: case GTK_SCROLL_STEP_RIGHT: reason = 1; break;
    case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_LEFT: reason = 2; break;
    case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: case GTK_SCROLL_PAGE_RIGHT: reason = 3; break;
    case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_LEFT: reason = 4; break;
    default: break;
  }
  const bool horizontal = GTK_WIDGET(range) == w->hscroll;
  PreviewDesc& d = ctx->preview->previewDesc;
  if (reason == 5) (horizontal ? d.hValue : d.vValue) = int32_t(std::clamp(value, 0.0, 32767.0));
  const PreviewScrollEvent ev{horizontal ? 0 : reason, horizontal ? reason : 0};
  HandlePrintPreviewEvent(ctx, &ev, 3);
  // TRUE stops GTK from moving the slider itself; its place comes from previewDesc by way of
  // applyBars.
  return TRUE;
}

void applyBars(SSX* ctx) {
  PreviewWindow* w = windowOf(ctx);
  if (!w || !w->hscroll) return;
  const PreviewDesc& d = ctx->preview->previewDesc;
  w->settingBars = true;
  auto set = [](GtkWidget* bar, int32_t value, int32_t size) {
    GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(bar));
    // The adjustment stops at its upper bound less the page size, so adding size to the bound lets
    // the value reach 32767. With size 8191 the bound is 40958 and the step 1024; the + 1 keeps
    // the step above 0 for small sizes.
    gtk_adjustment_configure(a, value, 0, 32767 + size, size / 8 + 1, size, size);
  };
  set(w->hscroll, d.hValue, d.hSize);
  set(w->vscroll, d.vValue, d.vSize);
  w->settingBars = false;
}

}  // namespace

int ssCreateSSPreviewFrameWindow(void* data, TmWindowState* state) {
  auto* ctx = static_cast<SSX*>(data);
  PreviewState* pv = ctx->preview;
  PreviewWindow& w = windows()[ctx];
  state->shell = KVtAppCreateShell(state->title, "Spreadsheet");
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(state->shell), box);
  GtkWidget* middle = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), middle, TRUE, TRUE, 0);
  state->work = gtk_drawing_area_new();
  gtk_widget_set_name(state->work, "preview");
  gtk_widget_set_size_request(state->work, pvMilToPix(pv->areaWidth), pvMilToPix(pv->areaHeight));
  // With buffering on, GTK would send drawing made during an expose to an off-screen copy; with it
  // off, that drawing goes straight to the window, as drawing outside an expose does.
  gtk_widget_set_double_buffered(state->work, FALSE);
  gtk_box_pack_start(GTK_BOX(middle), state->work, TRUE, TRUE, 0);
  w.vscroll = gtk_vscrollbar_new(nullptr);
  gtk_box_pack_start(GTK_BOX(middle), w.vscroll, FALSE, FALSE, 0);
  w.hscroll = gtk_hscrollbar_new(nullptr);
  gtk_box_pack_start(GTK_BOX(box), w.hscroll, FALSE, FALSE, 0);
  w.status = gtk_label_new(" ");
  gtk_misc_set_alignment(GTK_MISC(w.status), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), w.status, FALSE, FALSE, 0);
  gtk_widget_add_events(state->work, GDK_EXPOSURE_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                         GDK_POINTER_MOTION_MASK);
  g_signal_connect(state->work, "expose-event", G_CALLBACK(onExpose), ctx);
  for (const char* s : {"button-press-event", "button-release-event", "motion-notify-event"})
    g_signal_connect(state->work, s, G_CALLBACK(onPointer), ctx);
  // The window manager's close ends the preview as its Close does; the toolkit's own
  // would take the window down under the preview, which goes on drawing into it.
  g_signal_connect(state->shell, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                     SSPreviewExit(static_cast<SSX*>(data));
                     return TRUE;
                   }),
                   ctx);
  g_signal_connect(w.hscroll, "change-value", G_CALLBACK(onBar), ctx);
  g_signal_connect(w.vscroll, "change-value", G_CALLBACK(onBar), ctx);
  GdkGeometry hints{};
  hints.min_width = pvMilToPix(pv->areaWidth);
  hints.min_height = pvMilToPix(pv->areaHeight);
  // The hints measure the drawing area, not the shell, so the bars and the status line come on top
  // of the minimum.
  gtk_window_set_geometry_hints(GTK_WINDOW(state->shell), state->work, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_move(GTK_WINDOW(state->shell), state->x, state->y);
  // Showing the shell realizes its children; the XID and the GC below need the area's GDK window,
  // so they must come after it.
  gtk_widget_show_all(state->shell);
  pv->previewWidget = state->work;
  pv->previewXWin = uintptr_t(GDK_WINDOW_XID(state->work->window));
  w.gc = gdk_gc_new(state->work->window);
  state->widthPixels = pvMilToPix(pv->areaWidth);
  state->heightPixels = pvMilToPix(pv->areaHeight);
  return 0;
}

uintptr_t ssGetWorkWindowDrawable(SSX* ctx) {
  const PreviewState* pv = ctx->preview;
  // While printing with an active preview, the preview's own window is the answer, even if that is
  // 0 because it isn't realized; otherwise it is the current one of four host windows.
  if ((ctx->printFlags & SS_PRINTING) && pv && pv->previewActive && pv->previewWidget)
    return pv->previewWidget->window ? uintptr_t(GDK_WINDOW_XID(pv->previewWidget->window)) : 0;
  const int index = ctx->curWin ? int(ctx->curWin - ctx->wins) : -1;
  if (index < 0 || index > 3) return 0;
  const GtkWidget* work = WidgetOfWindow(ctx->hostWindows[index]);
  return work && work->window ? uintptr_t(GDK_WINDOW_XID(work->window)) : 0;
}

int ssCreatePreviewWin(SSX* ctx, int32_t width, int32_t height) {
  PreviewState* pv = ctx->preview;
  PreviewDesc& d = pv->previewDesc;
  d.width = d.width2 = int16_t(width);
  d.height = d.height2 = int16_t(height);
  d.title = XLT("Print Preview");
  d.docName = ctx->doc ? ctx->doc->filePath : "";
  d.ctx = ctx;
  d.frame = ssCreateSSPreviewFrameWindow;
  PreviewWindow& w = windows()[ctx];
  TmWindowState& s = w.state;
  s = TmWindowState{};
  s.flags = d.flags;
  s.widthMils = s.minWidthMils = s.maxWidthMils = width;
  s.heightMils = s.minHeightMils = s.maxHeightMils = height;
  // These are pointers into previewDesc's strings, so title and docName must not change while the
  // state is in use.
  s.title = d.title.c_str();
  s.iconName = d.docName.c_str();
  s.taskWord = d.taskWord;
  s.data = ctx;
  s.frame = d.frame;
  int32_t win = 0, work = 0;
  const int rc = TmCreate(&win, &work, &s);
  if (rc) {
    // A failed create leaves no entry, so windowOf gives null and the drawing calls do nothing.
    windows().erase(ctx);
    return rc;
  }
  pv->previewWin = int16_t(win);
  KvSyncDisplay();
  return 0;
}

void ssDestroyPreviewWin(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  PreviewWindow* w = windowOf(ctx);
  if (!w) return;
  if (w->gc) g_object_unref(w->gc);
  if (pv->previewWin) TmDestroy(pv->previewWin);
  pv->previewWin = 0;
  pv->previewWidget = nullptr;
  pv->previewXWin = 0;
  windows().erase(ctx);
}

void ssPreviewPaintArea(SSX* ctx, int32_t x, int32_t y, int32_t w, int32_t h, bool grey) {
  GdkDrawable* d = drawableOf(ctx);
  PreviewWindow* pw = windowOf(ctx);
  if (!d || !pw) return;
  clipTo(ctx, pw->gc, nullptr);
  GdkColor c = grey ? GdkColor{0, 0x9999, 0x9999, 0x9999} : GdkColor{0, 0xffff, 0xffff, 0xffff};
  gdk_gc_set_rgb_fg_color(pw->gc, &c);
  const int l = pvMilToPix(x), t = pvMilToPix(y);
  // Both edges are converted and then subtracted, so blocks that share an edge in mils meet on the
  // same pixel without gap or overlap.
  gdk_draw_rectangle(d, pw->gc, TRUE, l, t, pvMilToPix(x + w) - l, pvMilToPix(y + h) - t);
}

void SSPreviewDrawLine(SSX* ctx, int count, const int16_t* points) {
  GdkDrawable* d = drawableOf(ctx);
  PreviewWindow* pw = windowOf(ctx);
  if (!d || !pw || count < 2) return;
  // A GC of its own, so that the inverting function and the dashes don't stay on the shared one.
  // Inverting means that drawing the same points again takes the line away; points are x, y pairs
  // in pixels.
  GdkGC* gc = gdk_gc_new(d);
  gdk_gc_set_function(gc, GDK_INVERT);
  gint8 dash[2] = {1, 1};
  gdk_gc_set_dashes(gc, 0, dash, 2);
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
  std::vector<GdkPoint> pts;
  for (int i = 0; i < count; ++i) pts.push_back({points[2 * i], points[2 * i + 1]});
  gdk_draw_lines(d, gc, pts.data(), count);
  g_object_unref(gc);
}

void ssPreviewCopyArea(SSX* ctx, int dx, int dy) {
  GdkDrawable* d = drawableOf(ctx);
  PreviewWindow* pw = windowOf(ctx);
  if (!d || !pw) return;
  PreviewState* pv = ctx->preview;
  const int w = pvMilToPix(pv->areaWidth), h = pvMilToPix(pv->areaHeight);
  // The shared GC still has the clip of the last drawing, which would cut the copy.
  gdk_gc_set_clip_rectangle(pw->gc, nullptr);
  gdk_gc_set_function(pw->gc, GDK_COPY);
  // With dx -30 in an area 600 wide, pixels 30 to 599 move to 0 to 569, leaving 570 to 599 for the
  // caller to draw.
  gdk_draw_drawable(d, pw->gc, d, std::max(0, -dx), std::max(0, -dy), std::max(0, dx), std::max(0, dy),
                    w - std::abs(dx), h - std::abs(dy));
}

void ssPreviewShowStatus(SSX* ctx, const char* text) {
  PreviewWindow* w = windowOf(ctx);
  if (w && w->status) gtk_label_set_text(GTK_LABEL(w->status), text);
  applyBars(ctx);
}

void ssPreviewBeginDraw(SSX* ctx) {
  GdkDrawable* d = drawableOf(ctx);
  PreviewWindow* pw = windowOf(ctx);
  if (!d || !pw) return;
  delete gSink;
  gSink = new WindowSink(ctx, d, pw->gc);
  ssPrtWindowSink = gSink;
}

void ssPreviewHeaderScale(SSX* ctx, int32_t scale) {
  (void)ctx;
  // A percentage, in force until it is changed or until the next ssPreviewBeginDraw makes a sink
  // at 100.
  if (gSink) gSink->extraScale = scale;
}

void ssPreviewEndDraw(SSX*) {
  // Cleared before the delete, so the print drawing isn't left pointing at a sink that is gone.
  ssPrtWindowSink = nullptr;
  delete gSink;
  gSink = nullptr;
}
