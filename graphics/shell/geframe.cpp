// The frame on GTK+ 2 through the host's shells and widgets. Pixels become dots at
// 40 to 3 (75 pixels an inch); Shift is the constrain modifier, Control extends the
// selection.
#include "geframe.h"

#include "gedrop.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "cmaps.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gejava.h"
#include "gemenu.h"
#include "gefile.h"
#include "geview.h"
#include "geloop.h"
#include "gepalette.h"
#include "geribbon.h"
#include "gerulers.h"
#include "gesel.h"
#include "geshell.h"
#include "geshow.h"
#include "grpackages.h"
#include "geviewport.h"
#include "grgfx.h"
#include "gecmds.h"
#include "grkeys.h"
#include "grmacro.h"
#include "kvgewidgets.h"
#include "kvgrhost.h"
#include "kvruler.h"
#include "kvgrdevice.h"
#include "kvkeys.h"
#include "kvmenubar.h"
#include "kvmodules.h"
#include "gedevice.h"
#include "kvmsgq.h"
#include "kvprompts.h"
#include "kvvalue.h"
#include "pxstate.h"
#include "kvwindow.h"

namespace {

struct Frame {
  GtkWidget* shell = nullptr;
  GtkWidget* palette = nullptr;
  GtkWidget* work = nullptr;
  GtkWidget* hscroll = nullptr;
  GtkWidget* vscroll = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* ribbon = nullptr;
  GtkWidget* colours = nullptr;
  int colourCount = 0;  // the grid's buttons; the last one is the colour map's editor
  bool pixelTools = false;  // the palette holds the pixel editor's tools
  GtkWidget* hruler = nullptr;
  GtkWidget* vruler = nullptr;
  GtkWidget* pageBar = nullptr;
  GtkWidget* buttonBar = nullptr;
  GtkWidget* corner = nullptr;
  bool updating = false;
};

std::map<const GE*, Frame>& frames() {
  static std::map<const GE*, Frame> m;
  return m;
}

Frame* frameOf(const GE* ge) {
  auto it = frames().find(ge);
  return it == frames().end() ? nullptr : &it->second;
}

const char* const kToolLabels[] = {"Pointer", "Text", "Line", "Polygon", "Rectangle", "Ellipse", "Freehand",
                                   "Image", "Rounded", "Circle", "Curve", "Capture", "Zoom", "Text Box"};
constexpr int kToolCount = int(sizeof kToolLabels / sizeof *kToolLabels);
// The pixel editor's tools, in the order of their numbers from 20000 on.
const char* const kPixelToolLabels[] = {"Stroke", "Wash",      "Spray",   "Blend", "Erase",  "Color Erase",
                                        "Line",   "Rectangle", "Ellipse", "Flood", "Filter", "Select Region"};
constexpr int kPixelToolCount = int(sizeof kPixelToolLabels / sizeof *kPixelToolLabels);
constexpr int kFirstPixelTool = 20000;

void toolChosen(void* data, int button) {
  auto* ge = static_cast<GE*>(data);
  markPrim(ge, button, 0);
}

void pixelToolChosen(void* data, int button) {
  grSelectTool(static_cast<GE*>(data), kFirstPixelTool + button);
}

// Runs a macro of the module's packages on the window's graphic; false when no
// package names it.
bool runPackageMacro(GE* ge, const char* name, KelData args) {
  const KelPackageMacro* macro = KelFindPackageMacro(name);
  if (!macro) {
    KvFreeData(args);
    return false;
  }
  KelData result = KV_NULL;
  KelCallError error;
  if (!KelCallPackageMacro(*macro, args, &result, &error)) statMsg(ge, error.code, 1);
  KvFreeData(args);
  KvFreeData(result);
  GEnotifyOnNewMark(ge);
  return true;
}

// A colour of the grid goes to the pixel editor's pen, or to the ribbon's colour slot
// (with the right button, the line's) of the marked things (or of the things drawn
// next), and the window is drawn afresh: the press comes from the
// toolkit between two events, where the erase queue's partial repaint leaves the
// changed things unpainted. The grid's last button, the colour map's editor, opens
// no dialog in this window.
void colourChosen(void* data, int index, int mouseButton) {
  auto* ge = static_cast<GE*>(data);
  Frame* f = frameOf(ge);
  if (!f || index < 0 || index >= f->colourCount - 1) return;
  const int ribbonSlot = KvGetColorpalMode(f->ribbon);
  if ((ge->modeFlags & kGeModePixels) && ge->pxState) {
    // While pixel editing the grid holds the image's colours: the pen takes one.
    pxSetColor(ge, static_cast<PixedState*>(ge->pxState), ribbonSlot == 1 ? 1 : 0, index);
    loadColormapIntoRibbon(ge);
    return;
  }
  // The right button gives the line its colour (slot 2), the left the ribbon's slot.
  const int slot = mouseButton == 3 ? 2 : ribbonSlot;
  KelData args = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, index), 1, slot);
  runPackageMacro(ge, "GR_SET_COLOR_BY_CMAP_INDEX@", args);
  drawScreen(ge);
}

void scrolled(GtkAdjustment* adjustment, gpointer data) {
  auto* ge = static_cast<GE*>(data);
  Frame* f = frameOf(ge);
  if (!f || f->updating) return;
  const bool horizontal = f->hscroll && gtk_range_get_adjustment(GTK_RANGE(f->hscroll)) == adjustment;
  const int32_t body[4] = {horizontal ? 5 : 0, horizontal ? 0 : 5, horizontal ? int32_t(adjustment->value) : 0,
                           horizontal ? 0 : int32_t(adjustment->value)};
  KvSendMes(ge->pid, kGeMesScroll, body, sizeof body);
}

void setBar(GtkWidget* bar, int32_t upper, int32_t value, int32_t page) {
  if (!bar) return;
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(bar));
  a->lower = 0;
  a->upper = std::max(1, upper);
  a->page_size = std::max(1, page);
  a->step_increment = 750;
  a->page_increment = std::max(1, page);
  a->value = std::clamp<double>(value, 0, std::max<double>(0, a->upper - a->page_size));
  gtk_adjustment_changed(a);
  gtk_adjustment_value_changed(a);
}

// [action, x, y, modifier array, 1] for the mouse built-in, with the buttons and keys
// of a host event.
void mouseAction(GE* ge, int action, const KvXEvent& e, int pressedButton) {
  const int state = e.state;
  const bool b1 = (state & GDK_BUTTON1_MASK) || pressedButton == 1;
  const bool b2 = (state & GDK_BUTTON2_MASK) || pressedButton == 2;
  const bool b3 = (state & GDK_BUTTON3_MASK) || pressedButton == 3;
  KelData keys = KvMakeArray(9);
  const int flags[9] = {-1, b1 ? -1 : 0, b2 ? -1 : 0, b3 ? -1 : 0, 0, 0, (state & GDK_CONTROL_MASK) ? -1 : 0,
                        (state & GDK_SHIFT_MASK) ? -1 : 0, 0};
  for (int i = 0; i < 9; i++)
    if (i != 4 && i != 5) KvAddIntToArray(keys, i, flags[i]);
  KelData args = KvMakeArray(5);
  KvAddIntToArray(args, 0, action);
  KvAddIntToArray(args, 1, e.x);
  KvAddIntToArray(args, 2, e.y);
  KvAddArrayToArray(args, 3, keys);
  KvAddIntToArray(args, 4, 1);
  KelData call = KvMakeArray(3);
  KvAddIntToArray(call, 0, 7241);
  KvWriteArray(call, 1, KvMakeGFXData(ge));
  KvAddArrayToArray(call, 2, args);
  KelbGraphicFuncs(call);
  KvFreeData(call);
}

// Margins dragged on the rulers: the left or right margin to a work-area x, the top
// or bottom margin by a distance in pixels.
void sectionDragged(GtkWidget* ruler, int action, const int* values, int count, void* data) {
  if (count >= 1) geRulerSectionMarginsCB(ruler, action, values[0], static_cast<GE*>(data));
}

void indentDragged(GtkWidget* ruler, int action, const int* values, int count, void* data) {
  if (count >= 1) geRulerIndentsCB(ruler, action, values[0], static_cast<GE*>(data));
}

void vmarginsDragged(GtkWidget* ruler, int, const int* values, int count, void* data) {
  if (count >= 2) geVRulerMarginsCB(ruler, values[0], values[1], static_cast<GE*>(data));
}

// The page bar's buttons and the view buttons send their commands as texts the task
// runs; Control is the second modifier.
void pageBarClicked(void* data, int button, unsigned modifiers) {
  auto* ge = static_cast<GE*>(data);
  geRunButtonCommand(ge, gePageBarCommand(ge, WindowIdFromShellWidget(ge->shell), button,
                                          (modifiers & GDK_CONTROL_MASK) != 0));
}

void viewButtonClicked(void* data, int button, unsigned modifiers) {
  grPresButton(static_cast<GE*>(data), (modifiers & GDK_CONTROL_MASK) ? 1 : 0, button);
}

// Document x and y in the work area's pixels (75 an inch at zoom 1000).
int pixelX(const GE* ge, int64_t x) { return int(std::clamp<int64_t>((x - ge->viewX) * ge->zoomX / 1000 * 3 / 40, -1000000, 1000000)); }
int pixelY(const GE* ge, int64_t y) { return int(std::clamp<int64_t>((y - ge->viewY) * ge->zoomY / 1000 * 3 / 40, -1000000, 1000000)); }
int pixelsY(const GE* ge, int64_t dy) { return int(std::clamp<int64_t>(dy * ge->zoomY / 1000 * 3 / 40, -1000000, 1000000)); }

// An exposure or re-framing taken while a host dialog waits: handled as the task's
// loop handles the host event.
void repaintWhileWaiting(void* data, const KvXEvent* e) {
  GeEventRec ev{};
  ev.type = KV_MES_XEVENT;
  ev.size = sizeof *e;
  std::memcpy(ev.body, e, sizeof *e);
  geWindowEvent(static_cast<GE*>(data), &ev);
}

}  // namespace

int geCreateAppFrameWindow(GE* ge, const char* title, int widthPixels, int heightPixels, bool shownLocally) {
  if (!KvDisplayOpen()) return 23612;
  // Texts are measured and drawn through the font layer, which the display sets up
  // once before the first text.
  grFontsReady();
  grSetSlideShowRunner(geRunSlideShow);
  Frame& f = frames()[ge];
  f.shell = KVtAppCreateShell(title, "Graphics");
  // The menu bar of the window's key file over the frame.
  GtkWidget* outer = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f.shell), outer);
  KvSetShellCmdStatus(f.shell, ge->pid, ge, nullptr, "graphics");
  CreateOrChangeMenuBar(f.shell);
  GtkWidget* across = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(outer), across, TRUE, TRUE, 0);
  GtkWidget* left = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(across), left, FALSE, FALSE, 0);
  // A pixel-image task's palette offers the pixel editor's tools.
  f.pixelTools = ge->docKind == 1;
  f.palette = f.pixelTools ? ZXmCreatePalette(kPixelToolLabels, kPixelToolCount, pixelToolChosen, ge)
                           : ZXmCreatePalette(kToolLabels, kToolCount, toolChosen, ge);
  gtk_box_pack_start(GTK_BOX(left), f.palette, FALSE, FALSE, 0);
  f.colours = ZXmCreateColorGrid();
  kvSetColorGridChoice(f.colours, colourChosen, ge);
  gtk_box_pack_start(GTK_BOX(left), f.colours, FALSE, FALSE, 4);
  GtkWidget* column = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(across), column, TRUE, TRUE, 0);
  GtkWidget* upper = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), upper, TRUE, TRUE, 0);
  // The drawing column: the horizontal ruler over the vertical ruler and the work
  // area; beside it the button bar over the vertical scroll bar.
  GtkWidget* drawing = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(upper), drawing, TRUE, TRUE, 0);
  f.hruler = gtk_apphruler_new();
  gtk_widget_set_name(f.hruler, "ge_xruler");
  gtk_box_pack_start(GTK_BOX(drawing), f.hruler, FALSE, FALSE, 0);
  GtkWidget* row = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(drawing), row, TRUE, TRUE, 0);
  f.vruler = gtk_appvruler_new();
  gtk_widget_set_name(f.vruler, "ge_yruler");
  gtk_box_pack_start(GTK_BOX(row), f.vruler, FALSE, FALSE, 0);
  gtk_appruler_set_callback(f.hruler, KV_RULER_SECTION, sectionDragged, ge);
  gtk_appruler_set_callback(f.hruler, KV_RULER_INDENTS, indentDragged, ge);
  gtk_appruler_set_callback(f.vruler, KV_RULER_VMARGINS, vmarginsDragged, ge);
  f.work = gtk_drawing_area_new();
  gtk_widget_set_name(f.work, "work");
  gtk_widget_set_size_request(f.work, widthPixels, heightPixels);
  GTK_WIDGET_SET_FLAGS(f.work, GTK_CAN_FOCUS);
  gtk_widget_set_app_paintable(f.work, TRUE);
  gtk_widget_set_double_buffered(f.work, FALSE);
  gtk_box_pack_start(GTK_BOX(row), f.work, TRUE, TRUE, 0);
  GtkWidget* side = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(upper), side, FALSE, FALSE, 0);
  f.buttonBar = ZXmCreateButtonBar(viewButtonClicked, ge);
  gtk_box_pack_start(GTK_BOX(side), f.buttonBar, FALSE, FALSE, 0);
  f.vscroll = gtk_vscrollbar_new(nullptr);
  gtk_widget_set_name(f.vscroll, "vscroll");
  gtk_box_pack_start(GTK_BOX(side), f.vscroll, TRUE, TRUE, 0);
  // The lower row: the page bar, the horizontal scroll bar and the corner.
  GtkWidget* lower = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), lower, FALSE, FALSE, 0);
  f.pageBar = ZXmCreatePageBar(pageBarClicked, ge);
  gtk_box_pack_start(GTK_BOX(lower), f.pageBar, FALSE, FALSE, 0);
  f.hscroll = gtk_hscrollbar_new(nullptr);
  gtk_widget_set_name(f.hscroll, "hscroll");
  gtk_box_pack_start(GTK_BOX(lower), f.hscroll, TRUE, TRUE, 0);
  f.corner = gtk_drawing_area_new();
  gtk_widget_set_name(f.corner, "corner");
  gtk_widget_set_size_request(f.corner, 16, -1);
  gtk_box_pack_start(GTK_BOX(lower), f.corner, FALSE, FALSE, 0);
  GtkWidget* bottom = gtk_hbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(column), bottom, FALSE, FALSE, 0);
  f.ribbon = ZXmCreateRibbon();
  gtk_box_pack_start(GTK_BOX(bottom), f.ribbon, FALSE, FALSE, 0);
  f.status = ZXmCreateStatusArea();
  gtk_box_pack_start(GTK_BOX(bottom), f.status, TRUE, TRUE, 0);
  for (GtkWidget* bar : {f.hscroll, f.vscroll})
    g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(bar)), "value-changed", G_CALLBACK(scrolled), ge);
  // The work area's events, motions with a button down among them, reach the task
  // once each, as host events.
  KvSetWorkAreaEvents(f.work, f.shell, ge->pid, 1);
  KvSetWaitRepaint(ge->pid, repaintWhileWaiting, ge);
  KvTakeWorkAreaDragMotions(f.work);
  geSetupDrop(ge, f.work);
  ge->shell = f.shell;
  ge->workWidget = f.work;
  // The window's status line shows what the host is told for it.
  KvSetInfoLine(WindowIdFromShellWidget(f.shell),
                [](void* status, const char* text) { KvStatusAreaSet(static_cast<GtkWidget*>(status), text); }, f.status);
  // The rulers show by their flag, the view buttons in presentations only: decided
  // before the shell is first sized.
  gtk_widget_show_all(f.buttonBar);
  for (GtkWidget* w : {f.hruler, f.vruler, f.buttonBar}) gtk_widget_set_no_show_all(w, TRUE);
  if (ge->docKind != 2) gtk_widget_hide(f.buttonBar);
  if (ge->controlsOnScreen & kGeShowRulers) gtk_widget_show(f.hruler), gtk_widget_show(f.vruler);
  if (shownLocally) {
    gtk_widget_show_all(f.shell);
    gtk_widget_grab_focus(f.work);
  } else {
    // A remote client shows this window: it is built, realized and laid out at its
    // size, but never mapped on the host's screen.
    gtk_widget_show_all(outer);
    gtk_widget_realize(f.shell);
    gtk_widget_realize(f.work);
    GtkRequisition want{};
    gtk_widget_size_request(f.shell, &want);
    GtkAllocation area{0, 0, want.width, want.height};
    gtk_widget_size_allocate(f.shell, &area);
  }
  KvSyncDisplay();
  geInstallDevice(KvGdkDevice());
  ge->winRect[0] = ge->winRect[1] = 0;
  grUpdateWindowSize(ge, f.work->allocation.width, f.work->allocation.height);
  for (int i = 0; i < 4; i++) ge->viewRect[i] = ge->winRect[i];
  gsetClip(ge, ge->winRect);
  geFrameRulers(ge);
  geFramePageInfo(ge);
  return 0;
}

void geFrameRulers(GE* ge) {
  Frame* f = frameOf(ge);
  const GePrintInfo* p = grGetPrint(ge);
  if (!f || !p) return;
  int ticks[10];
  geRulerTicks(ge, ticks);
  const double minor = std::max(1, int(ge->cvt.gridSpacing));
  const int marks = std::max(1, int((ge->aidFlags & 0x40 ? 394 : 1000) / minor));
  const int pattern[8] = {ticks[0], ticks[1], ticks[2], ticks[3], ticks[4], ticks[5], ticks[6], ticks[7]};
  // The horizontal ruler starts over the vertical one when that is shown.
  gtk_appruler_set_origin(f->hruler, GTK_WIDGET_VISIBLE(f->vruler) ? KV_RULER_THICKNESS : 0);
  gtk_appruler_set_scale(f->hruler, minor, minor, marks, pattern, std::max(1, ge->zoomX / 10));
  gtk_apphruler_set_scroll(f->hruler, -pixelX(ge, p->pageX));
  gtk_apphruler_set_margins(f->hruler, pixelX(ge, int64_t(p->pageX) + p->margins[0]),
                            pixelX(ge, int64_t(p->pageX) + p->pageWidth - p->margins[2]), 1, 0, 0);
  gtk_appruler_set_scale(f->vruler, minor, minor, marks, pattern, std::max(1, ge->zoomY / 10));
  gtk_appvruler_set_margins(f->vruler, pixelY(ge, p->pageY), pixelsY(ge, p->margins[1]),
                            pixelsY(ge, int64_t(p->pageHeight) - p->margins[3]));
}

void geFrameIndents(GE* ge, bool shown, int64_t first, int64_t left, int64_t right) {
  Frame* f = frameOf(ge);
  if (!f) return;
  if (shown) gtk_apphruler_set_indents(f->hruler, pixelX(ge, first), pixelX(ge, left), pixelX(ge, right));
  else gtk_apphruler_clear_indents(f->hruler);
}

void geFrameShowRulers(GE* ge) {
  Frame* f = frameOf(ge);
  if (!f) return;
  // The pixel editor hides them and keeps the flag, so its end shows them again.
  const bool on = (ge->controlsOnScreen & kGeShowRulers) && !(ge->modeFlags & kGeModePixels);
  for (GtkWidget* r : {f->hruler, f->vruler}) on ? gtk_widget_show(r) : gtk_widget_hide(r);
  geFrameRulers(ge);
}

void grShowAppRulers(GE* ge) { geFrameShowRulers(ge); }

void geFrameTitle(GE* ge, const char* title, const char* icon) {
  Frame* f = frameOf(ge);
  if (!f || !f->shell) return;
  gtk_window_set_title(GTK_WINDOW(f->shell), title ? title : "");
  if (f->shell->window) gdk_window_set_icon_name(f->shell->window, icon ? icon : "");
}

void geFramePageInfo(GE* ge) {
  if (Frame* f = frameOf(ge)) KvPageBarSetText(f->pageBar, gePageInfoText(ge).c_str());
}

void geFrameShowPageBar(GE* ge, bool on) {
  if (Frame* f = frameOf(ge)) on ? gtk_widget_show(f->pageBar) : gtk_widget_hide(f->pageBar);
}

void geFrameButtonBar(GE* ge, int button, int sensitive) {
  Frame* f = frameOf(ge);
  if (!f) return;
  if (ge->docKind == 2) gtk_widget_show(f->buttonBar);
  if (button >= -1 && button < 4) KvButtonBarSetButton(f->buttonBar, button);
  if (sensitive >= 0) KvButtonBarSetSensitive(f->buttonBar, sensitive);
}

GtkWidget* geFrameWidget(GE* ge, const char* name) {
  Frame* f = frameOf(ge);
  if (!f || !name) return nullptr;
  const std::pair<const char*, GtkWidget*> named[] = {{"ge_xruler", f->hruler}, {"ge_yruler", f->vruler},
                                                     {"pagebar", f->pageBar},   {"butonbar", f->buttonBar},
                                                     {"work", f->work},         {"palette", f->palette}};
  for (const auto& [n, w] : named)
    if (std::strcmp(n, name) == 0) return w;
  return nullptr;
}

void geDestroyAppFrameWindow(GE* ge) {
  Frame* f = frameOf(ge);
  if (!f) return;
  KvGdkDeviceForget(f->work);
  KvSetWaitRepaint(ge->pid, nullptr, ge);
  if (f->shell) {
    KvSetInfoLine(WindowIdFromShellWidget(f->shell), nullptr, nullptr);
    gtk_widget_destroy(f->shell);
  }
  frames().erase(ge);
  ge->shell = nullptr;
  ge->workWidget = nullptr;
  KvSyncDisplay();
}

void geFramePushScroll(GE* ge) {
  Frame* f = frameOf(ge);
  if (!f) return;
  f->updating = true;
  setBar(f->vscroll, ge->scrollArea[3] - ge->scrollArea[1] + 1, ge->scrollPosY, ge->visibleH);
  setBar(f->hscroll, ge->scrollArea[2] - ge->scrollArea[0] + 1, ge->scrollPosX, ge->visibleW);
  f->updating = false;
}

void geFramePaletteTool(GE* ge, int tool) {
  Frame* f = frameOf(ge);
  if (!f) return;
  if (f->pixelTools)
    KvPaletteSetButton(f->palette, std::clamp(tool - kFirstPixelTool, 0, kPixelToolCount - 1));
  else
    KvPaletteSetButton(f->palette, std::min(tool, kToolCount - 1));
}

void geFrameColors(GE* ge, const std::vector<GeColorItem>& items, int rows, int columns) {
  Frame* f = frameOf(ge);
  if (!f) return;
  std::vector<const char*> names;
  std::vector<unsigned> colours;
  for (const GeColorItem& i : items) names.push_back(i.name.c_str()), colours.push_back(i.colour);
  kvSetPaletteColormap(f->colours, rows, columns, int(items.size()), names.data(), colours.data());
  f->colourCount = int(items.size());
}

void geFrameRibbon(GE* ge, int index, const std::string& name) {
  Frame* f = frameOf(ge);
  const cmap* map = listMap(ge);
  if (!f || !map) return;
  KvLoadNewRibbon(f->ribbon, map->count, index, name.c_str(), 0);
  for (int i = 0; i < map->count; i++) {
    const NamedColor& c = map->entries[i];
    KvChangeRibbonColor(f->ribbon, c.cyan, c.magenta, c.yellow, c.black, 255, (c.key & kColorTransparent) != 0, i);
  }
}

int geFrameRibbonSlot(GE* ge) {
  Frame* f = frameOf(ge);
  return f ? KvGetColorpalMode(f->ribbon) : 0;
}


namespace {

// The editing keys of the window's key map: each runs the macro function its binding
// names, with the binding's argument (none: -1 and no array).
using KeyFn = char* (*)(GE*, KelData, KelData*);
struct KeyBinding {
  unsigned keyval;
  KeyFn fn;
  int arg;  // -1: no argument
};
constexpr KeyBinding kKeyMap[] = {
    {GDK_Return, grReturnKey, -1},   {GDK_KP_Enter, grReturnKey, -1}, {GDK_BackSpace, grDeleteTextKey, 4},
    {GDK_Delete, grDeleteTextKey, 2}, {GDK_Tab, grTabKey, 1},          {GDK_ISO_Left_Tab, grTabKey, 0},
    {GDK_Escape, grEscapeKey, -1},   {GDK_Down, grArrowKey, 0},       {GDK_Left, grArrowKey, 1},
    {GDK_Up, grArrowKey, 2},         {GDK_Right, grArrowKey, 3},      {GDK_Home, grGoToTextKey, 0},
    {GDK_End, grGoToTextKey, 2},     {GDK_Page_Down, grScreenKey, 0}, {GDK_Page_Up, grScreenKey, 2},
};

// Control+C, Control+X and Control+V: copy, cut and paste (-1: none of them).
int clipboardKey(unsigned state, unsigned keyval) {
  if (!(state & GDK_CONTROL_MASK)) return -1;
  switch (keyval) {
    case GDK_c: case GDK_C: return 0;
    case GDK_x: case GDK_X: return 1;
    case GDK_v: case GDK_V: return 2;
    default: return -1;
  }
}

bool editingKey(GE* ge, unsigned keyval, unsigned state) {
  for (const KeyBinding& k : kKeyMap) {
    if (k.keyval != keyval) continue;
    KeyFn fn = k.fn;
    // With no text being edited, Delete and BackSpace delete the marked things (the
    // marked slides in the sorter).
    const bool outline = ge->docKind == 2 && ge->presView == 5;
    if (fn == grDeleteTextKey && !ge->activeText && !outline) fn = grDelete;
    int arg = k.arg;
    if (keyval == GDK_Tab && (state & GDK_SHIFT_MASK)) arg = 0;
    KelData args = KV_NULL;
    if (arg >= 0) args = KvAddIntToArray(KvMakeArray(1), 0, arg);
    KelData result = KV_NULL;
    if (char* err = fn(ge, args, &result)) gfree(ge, err);
    KvFreeData(result);
    KvFreeData(args);
    GEnotifyOnNewMark(ge);
    return true;
  }
  return false;
}

// A key the suite's key file binds runs its command (a macro of the module's
// packages) on the window's graphic.
bool boundKey(GE* ge, const KvXEvent& e) {
  int isText = 0, ring = 0;
  std::string text, command;
  if (!ProcessKeyEvent(KvKeyFileTable("graphics"), &e, &isText, &text, &command, &ring) || command.empty())
    return false;
  return runPackageMacro(ge, command.c_str(), KvMakeArray(0));
}

}  // namespace

bool geWindowEvent(GE* ge, GeEventRec* ev) {
  KvXEvent e{};
  std::memcpy(&e, ev->body, std::min(ev->size, sizeof e));
  switch (e.type) {
    case KV_EV_DELETE:
      // Unsaved changes are not dropped in silence: the user chooses, and a failed
      // save keeps the window with its error shown. The question names the document
      // as the title does: a named fill's editor works on a file the user never named.
      if (grDocumentModified(ge) && KvDisplayIsOpen()) {
        switch (KvAskToSaveChanges(grDocumentName(ge))) {
          case KV_CLOSE_SAVE:
            if (const int code = noExitSave(ge, 1)) {
              // Told as File > Save tells it, naming the document as its title does.
              if (char* error = grErrorString(ge, code, grDocumentName(ge))) {
                KvShowMessage(error);
                gfree(ge, error);
              }
              return false;
            }
            break;
          case KV_CLOSE_DISCARD: break;
          case KV_CLOSE_CANCEL: return false;
        }
      }
      ge->exitFlags |= kGeExitQuit;
      return false;
    case KV_EV_EXPOSE: {
      const int32_t r[4] = {e.x * 40 / 3, e.y * 40 / 3, (e.width * 40 + 2) / 3, (e.height * 40 + 2) / 3};
      doSysRegen(ge, r);
      return false;
    }
    case KV_EV_CONFIGURE:
      if (Frame* f = frameOf(ge)) doSysConfig(ge, f->work->allocation.width, f->work->allocation.height);
      return false;
    case KV_EV_BUTTON_PRESS:
      if (e.button < 1 || e.button > 3) return false;
      // The right button is no drawing press: its release opens the right-mouse
      // menu the module builds for the selection and mode.
      if (e.button == 3 && !geIsRemote(ge)) return false;
      mouseAction(ge, 2, e, e.button);
      return true;
    case KV_EV_DOUBLE_PRESS:
      // The toolkit reports the second press of a double click once more: it makes
      // the press a double click for the release that follows.
      if (e.button < 1 || e.button > 3 || (e.button == 3 && !geIsRemote(ge))) return false;
      mouseAction(ge, 3, e, e.button);
      return true;
    case KV_EV_MOTION:
      if (!(e.state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK))) {
        const int32_t at[2] = {e.x * 40 / 3, e.y * 40 / 3};
        GeEventRec pointer = *ev;
        pointer.type = kGeMesPointer;
        std::memcpy(pointer.body, at, sizeof at);
        pointer.size = sizeof at;
        geDispatch(ge, &pointer);
        return false;
      }
      mouseAction(ge, 1, e, 0);
      return true;
    case KV_EV_BUTTON_RELEASE:
      if (e.button < 1 || e.button > 3) return false;
      if (e.button == 3 && !geIsRemote(ge)) {
        if (Frame* f = frameOf(ge)) geRightMouseInfo(ge, f->work);
        return false;
      }
      mouseAction(ge, 0, e, e.button);
      return true;
    case KV_EV_KEY_PRESS:
      if (boundKey(ge, e)) {
      } else if ((e.state & GDK_CONTROL_MASK) && (e.keyval == GDK_s || e.keyval == GDK_S)) {
        // File > Save's command: a save that fails is told in the window, which stays.
        runPackageMacro(ge, "GE_SAVE", KvMakeArray(0));
      } else if (const int sub = clipboardKey(e.state, e.keyval); sub >= 0) {
        KelData args = KvAddIntToArray(KvMakeArray(1), 0, sub), result = KV_NULL;
        if (char* err = grCutCopyPaste(ge, args, &result)) gfree(ge, err);
        KvFreeData(result);
        KvFreeData(args);
        GEnotifyOnNewMark(ge);
      } else if (!(e.state & GDK_CONTROL_MASK) && !editingKey(ge, e.keyval, e.state)) {
        // What the key types in the suite's set, one character at a time.
        for (const char c : KvTypedText(uint32_t(e.keyval))) doKeyboardEv(ge, static_cast<unsigned char>(c));
      }
      return false;
    default:
      return false;
  }
}
