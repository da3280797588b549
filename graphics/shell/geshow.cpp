// The slide show: a window of the screen's size, black around the slide, each slide
// drawn by the inset renderer into it, scaled to fit with its proportions kept.
#include "geshow.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gedoc.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "kvinset.h"
#include "xlt.h"

namespace {

// The show's end actions (the show options' last value).
constexpr int kEndWait = 0, kEndRestart = 1;
constexpr uint32_t kShowFullScreen = 0x01, kShowAllPages = 0x02;
constexpr uint32_t kPageHidden = 0x40;

struct Show {
  GE* ge = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  std::vector<int> slides;  // page indices in the order shown
  size_t at = 0;
  int endAction = kEndWait;
};

std::map<const GE*, Show>& shows() {
  static std::map<const GE*, Show> all;
  return all;
}

// The pages the options name, without the hidden ones.
std::vector<int> slidesOf(const GE* ge) {
  const uint32_t flags = ge->cvt.slideShowFlags;
  int first = 0, last = ge->pageCount - 1;
  if (!(flags & kShowAllPages)) {
    first = std::clamp(ge->cvt.slideShowValues[0], 0, std::max(ge->pageCount - 1, 0));
    last = std::clamp(ge->cvt.slideShowValues[1], first, std::max(ge->pageCount - 1, 0));
  }
  std::vector<int> out;
  for (int i = first; ge->pages && i <= last && i < ge->pageCount; i++)
    if (!(ge->pages[i].pageFlags & kPageHidden)) out.push_back(i);
  return out;
}

// The current slide drawn over the whole area: the page scaled to fit and centred,
// on its paper, the rest black.
gboolean exposed(GtkWidget* area, GdkEventExpose*, gpointer data) {
  auto it = shows().find(static_cast<GE*>(data));
  if (it == shows().end() || it->second.slides.empty()) return TRUE;
  Show& s = it->second;
  GE* ge = s.ge;
  const int32_t w = area->allocation.width, h = area->allocation.height;
  gdk_draw_rectangle(area->window, area->style->black_gc, TRUE, 0, 0, w, h);
  HostInsetData d{};
  d.scaleMode = 1;
  d.keepAspect = d.centre = d.clear = d.pageBackground = d.drawDirect = true;
  // Device units are 40/3 a pixel.
  d.dest[2] = d.clip[2] = w * 40 / 3;
  d.dest[3] = d.clip[3] = h * 40 / 3;
  UnitsSpec units{};
  InsetSource source{};
  grExtractUnits(ge, KV_NULL, KV_NULL, &units);
  const int32_t page = ge->curPage;
  ge->curPage = s.slides[s.at];
  grExtractSource(ge, KV_NULL, &units, &source);
  ge->curPage = page;
  const int view = ge->presView;
  const uint8_t mode = ge->drawMode;
  ge->presView = 1;
  ge->drawMode |= kGeDrawShow;
  GERenderInset(ge, area, &d, &source);
  ge->drawMode = mode;
  ge->presView = view;
  return TRUE;
}

void end(GE* ge) {
  auto it = shows().find(ge);
  if (it == shows().end()) return;
  GtkWidget* window = it->second.window;
  shows().erase(it);
  if (window) gtk_widget_destroy(window);
}

// One step forward or back; past the last slide the end action decides.
void step(Show& s, int by) {
  if (by < 0) {
    if (s.at > 0) s.at--;
  } else if (s.at + 1 < s.slides.size()) {
    s.at++;
  } else if (s.endAction == kEndRestart) {
    s.at = 0;
  } else if (s.endAction != kEndWait) {
    end(s.ge);
    return;
  }
  gtk_widget_queue_draw(s.area);
}

gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto it = shows().find(static_cast<GE*>(data));
  if (it == shows().end()) return TRUE;
  switch (event->keyval) {
    case GDK_Escape: end(it->second.ge); break;
    case GDK_BackSpace: case GDK_Left: case GDK_Up: case GDK_Page_Up: case GDK_KP_Page_Up: step(it->second, -1); break;
    // Modifier keys alone move nothing.
    case GDK_Shift_L: case GDK_Shift_R: case GDK_Control_L: case GDK_Control_R: case GDK_Alt_L: case GDK_Alt_R: break;
    default: step(it->second, 1); break;
  }
  return TRUE;
}

gboolean buttonPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto it = shows().find(static_cast<GE*>(data));
  if (it != shows().end() && event->type == GDK_BUTTON_PRESS) step(it->second, event->button == 3 ? -1 : 1);
  return TRUE;
}

// The window closed another way ends the show as Escape does.
void destroyed(GtkWidget* window, gpointer data) {
  auto it = shows().find(static_cast<GE*>(data));
  if (it != shows().end() && it->second.window == window) shows().erase(it);
}

}  // namespace

bool geSlideShowRuns(const GE* ge) { return shows().count(ge) != 0; }

const char* geRunSlideShow(GE* ge) {
  if (!ge || !ge->shell) return XLT("A slide show needs a window.");
  if (ge->docKind != 2) return XLT("Only a presentation has a slide show.");
  if (geSlideShowRuns(ge)) return nullptr;
  Show s;
  s.ge = ge;
  s.slides = slidesOf(ge);
  if (s.slides.empty()) return XLT("There are no slides to show.");
  s.endAction = ge->cvt.slideShowValues[2];
  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(s.window), "Slide Show");
  gtk_window_set_decorated(GTK_WINDOW(s.window), FALSE);
  gtk_window_move(GTK_WINDOW(s.window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(s.window), gdk_screen_width(), gdk_screen_height());
  if (ge->cvt.slideShowFlags & kShowFullScreen) gtk_window_fullscreen(GTK_WINDOW(s.window));
  s.area = gtk_drawing_area_new();
  GTK_WIDGET_SET_FLAGS(s.area, GTK_CAN_FOCUS);
  gtk_widget_add_events(s.area, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
  gtk_container_add(GTK_CONTAINER(s.window), s.area);
  g_signal_connect(s.area, "expose-event", G_CALLBACK(exposed), ge);
  g_signal_connect(s.area, "key-press-event", G_CALLBACK(keyPressed), ge);
  g_signal_connect(s.area, "button-press-event", G_CALLBACK(buttonPressed), ge);
  g_signal_connect(s.window, "destroy", G_CALLBACK(destroyed), ge);
  shows()[ge] = s;
  gtk_widget_show_all(s.window);
  gtk_widget_grab_focus(s.area);
  gtk_window_present(GTK_WINDOW(s.window));
  // The window goes to the server now, not with the next event the task waits for.
  gdk_flush();
  return nullptr;
}
