// The graphic's window: GTK+ 2 top level with a drawing area, the display's device
// installed for it, and an expose redrawing the screen.
#include "gewindow.h"

#include <gtk/gtk.h>

#include <vector>

#include "cmaps.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "kvgrdevice.h"
#include "kvfont.h"
#include "kvtdisplay.h"
#include "imgpath.h"
#include "imgtext.h"
#include "kvgc.h"
#include "kvtext.h"

namespace {

gboolean exposed(GtkWidget* area, GdkEventExpose*, gpointer data) {
  g_object_set_data(G_OBJECT(area), "kv-exposed", GINT_TO_POINTER(1));
  drawScreen(static_cast<GE*>(data));
  return TRUE;
}

// Pixels to device units: 40/3 units a pixel.
int units(int pixels) { return int(int64_t(pixels) * 40 / 3); }

}  // namespace

int geOpenWindow(GE* ge, int width, int height) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, width, height);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  // The document draws its own background; no clearing before an expose.
  gtk_widget_set_app_paintable(area, TRUE);
  gtk_widget_set_double_buffered(area, FALSE);
  g_signal_connect(area, "expose-event", G_CALLBACK(exposed), ge);
  ge->shell = window;
  ge->workWidget = area;
  const int32_t r[4] = {0, 0, units(width) - 1, units(height) - 1};
  for (int i = 0; i < 4; i++) ge->winRect[i] = ge->viewRect[i] = r[i];
  gsetClip(ge, r);
  geInstallDevice(KvGdkDevice());
  gtk_widget_show_all(window);
  // The window is ready once its first expose is drawn; a later one would repaint
  // over whatever the caller draws now.
  while (!g_object_get_data(G_OBJECT(area), "kv-exposed")) gtk_main_iteration();
  geFlushDisplay();
  return 1;
}

void geCloseWindow(GE* ge) {
  if (!ge->shell) return;
  KvGdkDeviceForget(ge->workWidget);
  gtk_widget_destroy(static_cast<GtkWidget*>(ge->shell));
  ge->shell = nullptr;
  ge->workWidget = nullptr;
  geFlushDisplay();
}

namespace {

// The view a text is drawn on: the screen's resolution, the window and a context
// clipped to the text's clip.
struct ScreenText {
  ImgView resolution;
  GdkDrawable* drawable;
  GdkGC* gc;
};

// A glyph's fill painted through the set bits of its one-bit image, in the fill's
// foreground colour.
void paintGlyph(void* view, GdkImage* image, int x, int y, int height, int width, FillPattern* fill) {
  auto* v = static_cast<ScreenText*>(view);
  if (!image || !fill) return;
  const NamedColor& c = fill->fill.foreColor;
  // See-through text (a build step's levels still to come) leaves what lies below.
  if (c.key & kColorTransparent) return;
  GdkColor colour{};
  colour.pixel = KvPixelFromCMYK(c.cyan, c.magenta, c.yellow, c.black, 255);
  gdk_gc_set_foreground(v->gc, &colour);
  std::vector<GdkPoint> dots;
  for (int r = 0; r < height && r < image->height; r++)
    for (int col = 0; col < width && col < image->width; col++)
      if (gdk_image_get_pixel(image, col, r)) dots.push_back({x + col, y + r});
  if (!dots.empty()) gdk_draw_points(v->drawable, v->gc, dots.data(), int(dots.size()));
}

}  // namespace

char* geDrawText(GE* ge, Kvtext* text, const int32_t* clip) {
  void* const target = ge->shell ? ge->workWidget : nullptr;
  if (!target) return nullptr;
  // The window's area, or an off-screen picture standing for it (an inset's image).
  GdkDrawable* d = nullptr;
  if (GTK_IS_WIDGET(target))
    d = static_cast<GtkWidget*>(target)->window;
  else if (GDK_IS_PIXMAP(target))
    d = GDK_DRAWABLE(target);
  if (!d) return nullptr;
  // The text layer's contexts are made with the first text drawn, once the font layer
  // has the display.
  if (Dpy) kvtInitGCs(d);
  ScreenText view{{ScreenRes, ScreenRes}, d, gdk_gc_new(d)};
  const int x0 = conv_i_p32(clip[0]), y0 = conv_i_p32(clip[1]);
  GdkRectangle r{x0, y0, conv_i_p32(clip[0] + clip[2]) - x0, conv_i_p32(clip[1] + clip[3]) - y0};
  gdk_gc_set_clip_rectangle(view.gc, &r);
  void* const context = text->viewContext;
  text->viewContext = &view;
  // A text drawn while another is (a paragraph's bullet) hands the sink back to it.
  const ImgTextSink outer = imgTextSink;
  imgTextSink = {&view, paintGlyph, nullptr};
  char* err = dispTx(ge->shell, d, text, clip);
  imgTextSink = outer;
  text->viewContext = context;
  g_object_unref(view.gc);
  return err;
}

void geFlushDisplay() {
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_flush();
}
