/*
 * Shows a small popup with a text beside the mouse when it is over a named object or a web-link
 * cell, and sets the pointer shapes of a sheet window. A mouse position passed to
 * ssSetMouseUpdateTimer sets a due time; SSDoUpdateHintWindowFromXEvent looks up what is under its
 * point and has the popup sized, placed and painted. The state is one record per context, made on
 * first use and reused while the popup is hidden. Pointer shapes are numbers from 1 to 16, bound
 * to cursors when first asked for.
 */
#include "sshint.h"

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "hyperlink.h"
#include "objgeom.h"
#include "objlist.h"
#include "ssobj.h"
#include "shared.h"
#include "kvfontsetup.h"
#include "kvwindow.h"
#include "celltimers.h"
#include "ssdragmode.h"
#include "ssframe.h"
#include "ssloop.h"
#include "ssregions.h"

namespace {

// The expose handler keeps a pointer to this record, so it must not move while the popup lives;
// std::map leaves its elements in place when others are inserted or erased.
struct Hint {
  GtkWidget* popup = nullptr;  // the hint's window; its drawing area paints the text
  GtkWidget* area = nullptr;
  bool shown = false;
  std::string text;
  int width = 0, height = 0;
};

std::map<const SSX*, Hint>& hints() {
  static std::map<const SSX*, Hint> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

// The hint font, loaded once: the default sans-serif face at 12 points.
GdkFont* hintFont() {
  static GdkFont* font = KvScreenFont(kvDefaultSansSerifFont, 12, 0);
  return font;
}

// Paints the frame and the text; the toolkit calls it again whenever the hint is
// uncovered, so the hint never shows blank.
gboolean paintHint(GtkWidget* area, GdkEventExpose*, gpointer data) {
  const Hint* h = static_cast<const Hint*>(data);
  GdkFont* font = hintFont();
  if (!area->window || !font) return TRUE;
  GdkGC* gc = area->style->black_gc;
  gdk_draw_rectangle(area->window, area->style->white_gc, TRUE, 0, 0, h->width, h->height);
  // GDK draws an unfilled rectangle one pixel larger each way than the size given, so the 1 is
  // taken off to keep the right and bottom edges inside the area.
  gdk_draw_rectangle(area->window, gc, FALSE, 0, 0, h->width - 1, h->height - 1);
  // The y given is the baseline: with an ascent of 11 it is 16, which leaves 5 pixels above the
  // text.
  gdk_draw_text(area->window, font, gc, 5, font->ascent + 5, h->text.c_str(), int(h->text.size()));
  return TRUE;
}

// The module's own pointers, bound on first use; the left pointer outlives SSFreeCursors.
GdkCursor* ownCursors[5];  // top, bottom, right, left side, cross
GdkCursor* leftPointer;

// The shape is the index into the names. Shapes 1 to 4, 7 and 15 are kept in slots, 14 is the
// chart cursor and has no name here, and the others are bound by name at each call.
GdkCursor* shapeCursor(int shape) {
  static const char* const kNames[] = {nullptr,       "top side", "bottom side", "right side", "left side",
                                       "cross hair",  "fleur",    "cross",       "top left",   "bottom left",
                                       "top right",   "left right ", "bottom right", "up down", nullptr,
                                       "left ptr",    "hand2"};
  if (shape == 14) return KvChartCursor();
  GdkCursor** slot = shape >= 1 && shape <= 4 ? &ownCursors[shape - 1]
                     : shape == 7             ? &ownCursors[4]
                     : shape == 15            ? &leftPointer
                                              : nullptr;
  if (!slot) return ZXmBindCursor(kNames[shape]);
  // A bind that gave null leaves the slot empty, so the next call tries again.
  if (!*slot) *slot = ZXmBindCursor(kNames[shape]);
  return *slot;
}

GtkWidget* workOr(const SSX* ctx, GtkWidget* widget) {
  if (widget) return widget;
  const SSFrame* f = ssFrame(ctx);
  return f ? f->work : nullptr;
}

}  // namespace

void SSChangePointer(SSX* ctx, int shape, GtkWidget* widget) {
  if (shape < 1 || shape > 16) return;
  if (GdkCursor* c = shapeCursor(shape)) KVDefineAppCursor(workOr(ctx, widget), c);
}

// Returns 1 even when the context has no frame or window and nothing was reset.
int SSResetPointer(SSX* ctx, GtkWidget* widget) {
  const SSFrame* f = ssFrame(ctx);
  if (f && f->window > 0) KVDefineAppCursor(workOr(ctx, widget), nullptr);
  return 1;
}

// Acts only in drag mode 4 with frame kind 2; in other states the pointer stays as it is.
void SSSetPointer(SSX* ctx) {
  const SSDragState& d = ssDragState(ctx);
  if (d.mode == 4 && d.frameKind == 2) SSChangePointer(ctx, 14, nullptr);
}

void SSFreeCursors() {
  // The cursors themselves are the host's, bound once per process; only the slots go.
  for (GdkCursor*& c : ownCursors) c = nullptr;
}

// Does nothing when the popup exists, so it can be called before each use. The popup itself stays
// hidden until SSMapHintWindow.
void SSCreateHintWindow(SSX* ctx) {
  Hint& h = hints()[ctx];
  if (h.popup) return;
  h.popup = gtk_window_new(GTK_WINDOW_POPUP);
  h.area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(h.popup), h.area);
  g_signal_connect(h.area, "expose_event", G_CALLBACK(paintHint), &h);
  gtk_widget_show(h.area);
  h.shown = false;
}

void SSDestroyHintWindow(SSX*) {}

// Takes x and y relative to the work area and adds its screen origin: origin 200 and x 30 place
// the popup at 230. Without a realized work area the origin counts as 0.
void SSMapHintWindow(SSX* ctx, int x, int y, int width, int height) {
  // Unmapping clears the text, so a caller must set the new text after this function, not before.
  if (ssHintShown(ctx)) SSUnMapHintWindow(ctx);
  SSCreateHintWindow(ctx);
  Hint& h = hints()[ctx];
  const SSFrame* f = ssFrame(ctx);
  int ox = 0, oy = 0;
  if (f && f->work && f->work->window) gdk_window_get_origin(f->work->window, &ox, &oy);
  h.width = width;
  h.height = height;
  gtk_widget_set_size_request(h.area, width, height);
  gtk_window_resize(GTK_WINDOW(h.popup), width, height);
  gtk_window_move(GTK_WINDOW(h.popup), ox + x, oy + y);
  gtk_widget_show(h.popup);
  h.shown = true;
}

void SSUnMapHintWindow(SSX* ctx) {
  auto it = hints().find(ctx);
  if (it == hints().end() || !it->second.shown) return;
  gtk_widget_hide(it->second.popup);
  it->second.shown = false;
  it->second.text.clear();
}

// Sizes the popup to the text plus 5 pixels on each side: a text 80 wide with ascent 11 and
// descent 3 gives 90 by 24. A null text or a missing font leaves things unchanged.
void SSUpdateHintWindow(SSX* ctx, int x, int y, const char* text) {
  GdkFont* font = hintFont();
  if (!font || !text) return;
  const int len = int(std::string(text).size());
  const int w = gdk_text_width(font, text, len), height = font->ascent + font->descent;
  SSMapHintWindow(ctx, x + 5, y + 5, w + 10, height + 10);
  Hint& h = hints()[ctx];
  h.text = text;
  if (h.area->window) {
    // Painted at once instead of waiting for the expose event, and flushed so that the requests go
    // out now.
    paintHint(h.area, nullptr, &h);
    gdk_flush();
  }
}

namespace {
// The web-link address of the cell under the point, or null.
const char* linkUnder(SSX* ctx, int x, int y) {
  Coord cell{0, 0, 0};
  if (!ctx->curWin || !ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) return nullptr;
  const char* address = nullptr;
  return checkCellForWebLinkAddr(ctx, cell.col, cell.row, ctx->curWin->curSheet, &address) ? address : nullptr;
}
// The hint of the topmost shown object under the point: its name, and ":" with its
// hyperlink address when it has one (cut to 1099 characters); empty when none.
std::string objectHintUnder(SSX* ctx, int x, int y) {
  const SSWin* w = ctx->curWin;
  if (!w || !w->objList) return {};
  // Searched from the end of the list, where the topmost entry is.
  for (int i = w->nObjList - 1; i >= 0; --i) {
    const WinObjEntry& e = w->objList[i];
    // The right and bottom edges are outside: x 10 with width 20 covers 10 to 29.
    if (x < e.x || x >= e.x + e.width || y < e.y || y >= e.y + e.height) continue;
    const SSObj* o = e.name ? GetNamedObj(ctx, e.name) : nullptr;
    // An entry without a name or a found object is passed over, so one beneath it can still
    // answer.
    if (!o) continue;
    std::string text = o->name;
    if (o->hyperlink)
      if (const char* address = StrText(ctx, uint32_t(uint16_t(o->hyperlink)))) text += std::string(":") + address;
    if (text.size() > 1099) text.resize(1099);
    return text;
  }
  return {};
}

}  // namespace

// An object takes precedence over the link of the cell below it. Returns 0 when neither is there,
// and then a hint already shown stays.
int SSDoUpdateHintWindowFromXEvent(SSX* ctx, int x, int y) {
  if (const std::string object = objectHintUnder(ctx, x, y); !object.empty()) {
    SSUpdateHintWindow(ctx, x, y, object.c_str());
    return 1;
  }
  const char* address = linkUnder(ctx, x, y);
  if (!address) return 0;
  SSUpdateHintWindow(ctx, x, y, address);
  return 1;
}

void ssSetMouseUpdateTimer(SSX* ctx, int x, int y) {
  SSLoopState& s = ssLoopState(ctx);
  s.hintX = x;
  s.hintY = y;
  if (linkUnder(ctx, x, y) || !objectHintUnder(ctx, x, y).empty()) {
    // Each call over a target moves the due time to half a second from now, so a moving mouse
    // keeps putting the hint off.
    s.hintDue = ssGetCurrentTime() + 0.5;
    ssSetTimers(ctx);
  } else if (s.hintDue != -1) {
    // Reached only with a due time pending, which spares setting the timers on every move over
    // plain cells.
    ssResetMouseUpdateTimer(ctx);
  }
}

// The value -1 means that no hint is due.
void ssResetMouseUpdateTimer(SSX* ctx) {
  ssLoopState(ctx).hintDue = -1;
  ssSetTimers(ctx);
}

bool ssHintShown(const SSX* ctx) {
  auto it = hints().find(ctx);
  return it != hints().end() && it->second.shown;
}

// The pointer is good only until the text is changed or cleared or the record is erased.
const char* ssHintText(const SSX* ctx) {
  auto it = hints().find(ctx);
  return it == hints().end() ? "" : it->second.text.c_str();
}

// The popup is destroyed before the record is erased, because its paint handler reads the record.
void ssForgetHint(const SSX* ctx) {
  auto it = hints().find(ctx);
  if (it == hints().end()) return;
  if (it->second.popup) gtk_widget_destroy(it->second.popup);
  hints().erase(it);
}
