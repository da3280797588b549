#include "ssframe.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "celltimers.h"
#include "cellput.h"
#include "kvmenubar.h"
#include "ssmacro.h"
#include "kvmsgq.h"
#include "kvtaskmem.h"
#include "kvwindow.h"
#include "ssdrop.h"
#include "ssgc.h"
#include "ssgrid.h"
#include "sstabs.h"
#include "sshint.h"
#include "ssloop.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "ssdragmode.h"
#include "ssedline.h"
#include "ssstroke.h"
#include "sswork.h"
#include "sshost.h"
#include "ssunits.h"
#include "sswindows.h"
#include "uisvc.h"
#include "winlayout.h"
#include "xlt.h"

namespace {

std::map<const SSX*, SSFrame>& frames() {
  static std::map<const SSX*, SSFrame> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) {
                                                   m.erase(c);
                                                   KvSetWaitRepaint(c->task, nullptr, const_cast<SSX*>(c));
                                                 }),
                                                 true);
  return m;
}

// Profile code of the window's place and size: "x y width height" in mils.
constexpr int PROFILE_WINDOW_GEOMETRY = 5368;

SSWinGeometry profileGeometry() {
  SSWinGeometry g;
  std::sscanf(GetProfileByCode(PROFILE_WINDOW_GEOMETRY), "%d %d %d %d", &g.x, &g.y, &g.width, &g.height);
  return g;
}

// The screen scale from the display: its size in pixels and in millimetres.
void initScreenScale(SSX* ctx) {
  SSScreenScale& s = ssScreenScale(ctx);
  GdkScreen* screen = gdk_screen_get_default();
  const int wmm = gdk_screen_get_width_mm(screen), hmm = gdk_screen_get_height_mm(screen);
  if (wmm > 0 && hmm > 0) {
    s.xPix = int16_t(gdk_screen_get_width(screen) / 4);
    s.xMils = int16_t(wmm * 1000 / 25.4 / 4);
    s.yPix = int16_t(gdk_screen_get_height(screen) / 4);
    s.yMils = int16_t(hmm * 1000 / 25.4 / 4);
  }
}

void onZoom(GtkWidget*, gpointer data) {
  auto* ctx = static_cast<SSX*>(data);
  // Toggles between 100% and 120%; the grid is measured and laid out anew.
  if (!ctx->doc) return;
  ctx->doc->zoom = ctx->doc->zoom == 100 ? 120 : 100;
  const SSGridView& g = ssGridView(ctx);
  ssSetWorkAreaSize(ctx, g.workWidth, g.workHeight);
  ssLoopState(ctx).displayDirty = true;
}

void dropReceived(GtkWidget* w, GdkDragContext* drag, gint x, gint y, GtkSelectionData* data, guint info,
                  guint time, gpointer ctx) {
  ss_drag_data_received(w, drag, x, y, data, info, time, static_cast<SSX*>(ctx));
}

const GtkTargetEntry kDropTargets[] = {{const_cast<gchar*>("STRING"), 0, SS_DROP_STRING},
                                       {const_cast<gchar*>("text/plain"), 0, SS_DROP_TEXT_PLAIN}};

// Every item of the menu bar can be chosen; a command refuses what it cannot do. A
// menu opening on this window makes its task the one the commands address, as a
// bound key's macro does.
int menuItemStatus(GtkWidget*, void* data, const char*, int, int*, int, char*) {
  SetCurSSTask(static_cast<SSX*>(data)->task);
  return KV_CMD_AVAILABLE;
}

// Builds the frame of the window: shell, menu bar, tab bar, work area, scroll bars,
// corner with the zoom button and status line, placed and sized in pixels.
void createAppFrameWindow(SSX* ctx, SSFrame& f, const SSFrameGeometry& g, const std::string& title) {
  f.shell = KVtAppCreateShell(title.c_str(), "Spreadsheet");
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f.shell), box);
  // The menus of the host's key file "sheets"; each item runs its command in a macro
  // task of this task, which answers for the document's state.
  KvSetShellCmdStatus(f.shell, ctx->task, ctx, menuItemStatus, "sheets");
  f.menuBar = CreateOrChangeMenuBar(f.shell);
  f.tabBar = KvCreatePlates(ctx);
  gtk_widget_set_size_request(f.tabBar, -1, SS_TAB_BAR_PIXELS);
  gtk_box_pack_start(GTK_BOX(box), f.tabBar, FALSE, FALSE, 0);
  GtkWidget* middle = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), middle, TRUE, TRUE, 0);
  f.work = gtk_drawing_area_new();
  gtk_widget_set_name(f.work, "work");
  gtk_widget_set_size_request(f.work, 1, 1);
  GTK_WIDGET_SET_FLAGS(f.work, GTK_CAN_FOCUS);
  gtk_box_pack_start(GTK_BOX(middle), f.work, TRUE, TRUE, 0);
  f.vscroll = gtk_vscrollbar_new(nullptr);
  gtk_widget_set_name(f.vscroll, "vscroll");
  gtk_widget_set_size_request(f.vscroll, SS_SCROLL_BAR_PIXELS, -1);
  gtk_box_pack_start(GTK_BOX(middle), f.vscroll, FALSE, FALSE, 0);
  GtkWidget* bottom = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);
  f.hscroll = gtk_hscrollbar_new(nullptr);
  gtk_widget_set_name(f.hscroll, "hscroll");
  gtk_widget_set_size_request(f.hscroll, -1, SS_SCROLL_BAR_PIXELS);
  gtk_box_pack_start(GTK_BOX(bottom), f.hscroll, TRUE, TRUE, 0);
  f.corner = gtk_fixed_new();
  gtk_widget_set_size_request(f.corner, SS_SCROLL_BAR_PIXELS, SS_SCROLL_BAR_PIXELS);
  gtk_box_pack_start(GTK_BOX(bottom), f.corner, FALSE, FALSE, 0);
  f.zoom = gtk_button_new();
  gtk_widget_set_name(f.zoom, "zoomup");
  gtk_button_set_relief(GTK_BUTTON(f.zoom), GTK_RELIEF_NONE);
  gtk_widget_set_can_focus(f.zoom, FALSE);  // the keyboard stays with the grid
  gtk_widget_set_size_request(f.zoom, SS_SCROLL_BAR_PIXELS - 2, SS_SCROLL_BAR_PIXELS - 2);
  gtk_widget_set_tooltip_text(f.zoom, XLT("Toggle Zoom (100%/120%)"));
  gtk_fixed_put(GTK_FIXED(f.corner), f.zoom, 1, 1);
  g_signal_connect(f.zoom, "clicked", G_CALLBACK(onZoom), ctx);
  f.status = gtk_label_new(" ");
  gtk_misc_set_alignment(GTK_MISC(f.status), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), f.status, FALSE, FALSE, 0);

  gtk_drag_dest_set(f.work, GTK_DEST_DEFAULT_ALL, kDropTargets, 2, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  g_signal_connect(f.work, "drag_data_received", G_CALLBACK(dropReceived), ctx);
  KvSetWorkAreaEvents(f.work, f.shell, ctx->task, f.window);

  GdkGeometry hints{};
  hints.min_width = g.minWidth;
  hints.min_height = g.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(f.shell), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(GTK_WINDOW(f.shell), g.shellWidth, g.shellHeight);
  gtk_window_move(GTK_WINDOW(f.shell), g.x, g.y);
  if (ctx->notShownLocally) {
    // A remote client shows this window: it is built, realized and laid out at its
    // size, but never mapped on the host's screen.
    gtk_widget_show_all(box);
    gtk_widget_realize(f.work);
    GtkRequisition want{};
    gtk_widget_size_request(f.shell, &want);
    GtkAllocation area{g.x, g.y, std::max(g.shellWidth, want.width), std::max(g.shellHeight, want.height)};
    gtk_widget_size_allocate(f.shell, &area);
  } else {
    gtk_widget_show_all(f.shell);
    gtk_widget_grab_focus(f.work);
  }
  SSCreateHintWindow(ctx);
  ssConnectScrollBars(ctx);
}

// The least layout until the grid's own exists: the cell under a point from the
// window's visible rows and columns; false when the point is on none.
bool cellUnderPoint(SSX* ctx, int x, int y, Coord* cell) { return ssCellOfRgn(ctx, XYtoRgn(ctx, x, y), cell); }

}  // namespace

SSFrame* ssFrame(const SSX* ctx) {
  auto it = frames().find(ctx);
  return it == frames().end() ? nullptr : &it->second;
}

int mkwindow(SSX* ctx, int state, const char* path, int notShownLocally) {
  (void)state;
  (void)path;
  if (!KvDisplayOpen()) return 0;
  initScreenScale(ctx);
  SSFrame& f = frames()[ctx];
  f.window = 1;
  ctx->hostWindows[0] = f.window;
  // The character cell of the display's default font: 8 by 15 pixels.
  const int charW = SSxpixtomil(ctx, 8), charH = SSypixtomil(ctx, 15);
  SSWinGeometry mils = ssFirstWindowGeometry(profileGeometry(), nullptr, charW, charH);
  const int n = ssRowHeaderChars(8);
  const SSWinGeometry least = ssMinimumWindowSize(n, charW, charH);
  mils.width = std::max(mils.width, least.width);
  mils.height = std::max(mils.height, least.height);
  const SSScreenScale& s = ssScreenScale(ctx);
  SSFrameGeometry g = ssFrameGeometry(mils, least, s.xPix, s.xMils, s.yPix, s.yMils);
  // The whole shell lies on the screen: moved back from the edges, cut when larger.
  GdkScreen* screen = gdk_screen_get_default();
  const SSWinGeometry fitted = ssFitWindowToScreen({g.x, g.y, g.shellWidth, g.shellHeight},
                                                   gdk_screen_get_width(screen), gdk_screen_get_height(screen));
  g.x = fitted.x;
  g.y = fitted.y;
  g.shellWidth = fitted.width;
  g.shellHeight = fitted.height;
  std::string title, icon;
  ssGetWinTitle(ctx, 0, &title, &icon);
  ctx->notShownLocally = notShownLocally;
  if (ctx->curWin) {
    ctx->curWin->xMils = mils.x;
    ctx->curWin->yMils = mils.y;
    ctx->curWin->widthMils = mils.width;
    ctx->curWin->heightMils = mils.height;
  }
  createAppFrameWindow(ctx, f, g, title);
  KvSetWaitRepaint(ctx->task, ssRepaintWhileWaiting, ctx);
  gtk_window_set_icon_name(GTK_WINDOW(f.shell), icon.c_str());
  KvSyncDisplay();
  ssInstallGridDisplay();
  ssSetWorkAreaSize(ctx, f.work->allocation.width, f.work->allocation.height);
  InitEditLine(ctx);
  return 1;
}

namespace {
std::map<const SSX*, bool>& sizeChanges() {
  static std::map<const SSX*, bool> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
}  // namespace

int SSRedefWindow(SSX* ctx, const KvXEvent* configure) {
  SSWin* win = ctx->curWin;
  const SSFrame* f = ssFrame(ctx);
  int width = 0, height = 0;
  if (configure) {
    width = configure->width;
    height = configure->height;
  } else if (f && f->work) {
    width = f->work->allocation.width;
    height = f->work->allocation.height;
  }
  if (!win || width <= 0 || height <= 0) return 1;
  const int widthMils = SSxpixtomil(ctx, width), heightMils = SSypixtomil(ctx, height);
  sizeChanges()[ctx] = widthMils != win->widthMils || heightMils != win->heightMils;
  win->widthMils = widthMils;
  win->heightMils = heightMils;
  ssSetWorkAreaSize(ctx, width, height);
  GorchWindow(ctx);
  VfyWindow(ctx);
  ssThumbsOutOfDate(ctx);
  ssLoopState(ctx).displayDirty = true;
  return 1;
}

bool ssWindowSizeChanged(const SSX* ctx) {
  auto it = sizeChanges().find(ctx);
  return it != sizeChanges().end() && it->second;
}

void UpdateWinTitle(SSX* ctx, int w, int flag) {
  SSFrame* f = ssFrame(ctx);
  if (!f || !f->shell) return;
  if (w > 0 && flag == 0) --w;
  std::string title, icon;
  ssGetWinTitle(ctx, w, &title, &icon);
  // A task that keeps the host's title leaves the shell's title as it is.
  if (!(ctx->docFlags & 2u)) gtk_window_set_title(GTK_WINDOW(f->shell), title.c_str());
}

void SSRemoveWindow(SSX* ctx) {
  SSFrame* f = ssFrame(ctx);
  if (!f) return;
  SSFreeGCs(ctx);
  if (ctx->curWin)
    for (SSEditLine& e : ctx->curWin->editLines) SSFreeEditLine(ctx, &e, 1);
  ssForgetGrid(ctx);
  ssForgetScroll(ctx);
  ssForgetWorkEvents(ctx);
  ssForgetEditState(ctx);
  ssForgetStroke(ctx);
  ssForgetDragState(ctx);
  SSFreePlatesWidgetStuff(ctx);
  ssForgetHint(ctx);
  KvSetWaitRepaint(ctx->task, nullptr, ctx);
  if (f->shell) gtk_widget_destroy(f->shell);
  frames().erase(ctx);
  KvSyncDisplay();
}

void ss_drag_data_received(GtkWidget*, GdkDragContext*, int x, int y, GtkSelectionData* data, unsigned info,
                           unsigned, SSX* ctx) {
  if (!data || data->format != 8 || data->length < 0 || !data->data) return;
  const std::string line = ssDropFirstLine(data->data, size_t(data->length));
  if (info == SS_DROP_STRING)
    ssDropString(ctx, line.c_str(), x, y);
  else if (info == SS_DROP_TEXT_PLAIN)
    ssDropFile(ctx, line.c_str(), x, y);
}

void ssDropString(SSX* ctx, const char* text, int x, int y) {
  if (!ctx->curWin) return;
  Coord cell = ctx->curWin->openCell;
  if (cellUnderPoint(ctx, x, y, &cell)) ctx->curWin->openCell = cell;
  LoadCell(ctx, text);
  ssLoopState(ctx).displayDirty = true;
}

void ssDropFile(SSX* ctx, const char* reference, int, int) {
  SSFrame* f = ssFrame(ctx);
  unsigned char message[SS_DROP_FILE_MESSAGE];
  int32_t drawable = 0;
  if (f && f->work && f->work->window) drawable = int32_t(GDK_WINDOW_XID(f->work->window));
  ssMakeDropFileMessage(message, f ? f->window : 0, drawable, reference);
  KvSendMes(ctx->task, SS_DROP_FILE_KIND, message, sizeof message);
}
