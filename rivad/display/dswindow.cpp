// The document window, zoom and scroll bars.
#include "dswindow.h"
#include "dsautospell.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "dscache.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "dsremote.h"
#include "dspointer.h"
#include "dsscroll.h"
#include "dsupdate.h"
#include "eqnf.h"
#include "kvfont.h"
#include "kvjava.h"
#include "kvutils.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "wpframe.h"
#include "wpinset.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpstatus.h"

namespace {

int profileZoom(int code) {
  // A setting of 0 becomes 100 percent; other values pass through as they are, and DsSetZoomFactor
  // later raises those below 10.
  const int z = UPnumVal(code);
  return z == 0 ? 100 : z;
}

// The page size the fitting zooms fit: the first page's, turned for landscape.
bool pageSize(WPX* wp, int* width, int* height) {
  // With no page to measure, the fitting functions answer the current zoom, so DsAdjustZoomFactor
  // then changes nothing.
  if (!wp->pages || wp->numPages < 1) return false;
  *width = wp->pages[0].pageWidth;
  *height = wp->pages[0].pageHeight;
  // Both sizes must be positive because the callers divide by them.
  return *width > 0 && *height > 0;
}

// Takes the window down with its record.
void closeWindow(WPX* wp) {
  DsDisplay* d = DsState(wp);
  // The repaint hook goes first, so an exposure can't reach a window that is being taken down.
  KvSetWaitRepaint(wp->task, nullptr, wp);
  if (d->tmWindow) TmDestroy(d->tmWindow);
  // The record was handed to TmCreate, so it is freed after TmDestroy has run.
  delete d->windowState;
  d->windowState = nullptr;
  d->tmWindow = d->tmWorkWindow = 0;
  d->xWindow = nullptr;
  d->workWidget = d->hScrollBar = d->vScrollBar = nullptr;
  // With ownDisplay false the exposure and scroll functions return early, so late calls don't
  // touch the cleared handles.
  d->ownDisplay = false;
}

}  // namespace

// Fills a TmWindowState, hands it to TmCreate and hooks up repainting. The record belongs to the
// display from the moment it is stored in windowState, and closeWindow deletes it.
int DsCreateWindow(WPX* wp, int x, int y, int widthMils, int heightMils) {
  DsDisplay* d = DsState(wp);
  // Sizes are in mils, thousandths of an inch: a width or height below 1 becomes 8.5 by 11 inches.
  if (widthMils < 1) widthMils = 8500;
  if (heightMils < 1) heightMils = 11000;
  auto* s = new TmWindowState{};
  s->flags = 1u << 0 | 1u << 3;
  s->viewFlags = d->rulersShown ? 1u << 6 : 0;
  s->stateFlags = uint8_t((d->batch || wp->remoteClient ? 1 : 0) | 2);
  s->x = x, s->y = y, s->widthMils = widthMils, s->heightMils = heightMils;
  s->minWidthMils = d->instanceKind == DS_KIND_DEDIR && !d->helpWindow ? 6200 : 5000;
  s->minHeightMils = 2500;
  s->maxWidthMils = s->maxHeightMils = 30000;
  s->eventMask = 56527;
  s->windowKind = d->helpWindow ? 50 : d->instanceKind;
  s->instanceKind = d->instanceKind;
  // The display's own title wins, then a non-empty childName, then an empty string, so the title
  // is not null.
  s->title = d->title ? d->title : wp->childName && *wp->childName ? wp->childName : "";
  s->data = wp;
  s->frame = wpCreateAppFrameWindow;
  d->windowState = s;
  // A client draws the task: it hears of it first, and the window stays hidden here.
  if (wp->remoteClient && !d->batch) WPJavaNotifyNewWPTask(wp, s->title, d->instanceKind, widthMils, heightMils);
  d->closeWindow = closeWindow;
  // The window counts as the display's own after this succeeds; on failure the code goes back to
  // the caller before the repaint hook is set.
  if (const int rc = TmCreate(&d->tmWindow, &d->tmWorkWindow, s)) return rc;
  d->ownDisplay = true;
  // The lambda captures nothing, so it converts to a plain function pointer, and wp comes back to
  // it as the untyped argument.
  KvSetWaitRepaint(wp->task, [](void* w, const KvXEvent* e) { DsWindowExposed(static_cast<WPX*>(w), e); }, wp);
  d->xWindow = getDrawableFromWPWorkWindow(wp);
  GdkWindow* root = gdk_get_default_root_window();
  // The graphics contexts need some drawable to be made for; the root window serves when the work
  // window has none.
  DsCreateGCs(wp, d->xWindow ? d->xWindow : root);
  return 0;
}

void DsWindowExposed(WPX* wp, const KvXEvent* e) {
  DsDisplay* d = wp->display;
  if (!d || !d->ownDisplay || e->type != KV_EV_EXPOSE) return;
  // The exposure ends the wait that barMoved began, so the scroll bar may report movements again.
  d->scrollPending = false;
  DsExpose(wp, e->x, e->y, e->width, e->height, nullptr);
}

void DsInit(WPX* wp, int x, int y, int widthMils, int heightMils) {
  DsDisplay* d = DsState(wp);
  // A window follows the line typed into.
  WpScrollToQuickFormatLineHook = DsScrollToQuickFormatLineNow;
  DsUpdatePointerHook = DsUpdatePointer;
  DsAutospellPageHook = DsAutospellPage;
  DsDrawMisspellingHook = DsDrawMisspellingMark;
  // The set-up below runs while there is no window yet. A later call on an existing window renews
  // the hooks, clears the screen and drops the cache, but keeps zoom and view.
  if ((d->tmWindow & 0xFFFF) == 0) {
    if (DsCreateWindow(wp, x, y, widthMils, heightMils)) return;
    const bool desk = !DsNoWeeds(wp);
    // The gap is in mils and grows with the zoom, while deskMarginX is in pixels and doesn't.
    wp->pageGap = desk ? 160 : 0;
    d->deskMarginX = desk ? 20 : 0;
    // The view starts at negative positions so that the desk shows left of and above the first
    // page. The bars add the same margins back, so both stand at 0.
    d->viewLeft = -d->deskMarginX;
    d->viewTop = -DsMilsToPixY(wp, wp->pageGap);
    // In batch mode the window isn't measured; its pixel size is worked out from the mils asked
    // for.
    if (d->batch) {
      d->winWidth = DsMilsToPixX(wp, widthMils);
      d->winHeight = DsMilsToPixY(wp, heightMils);
    } else {
      getSizeFromWPWorkWindow(wp, &d->winWidth, &d->winHeight);
    }
    if (wp->eqnMode) {
      const int z = profileZoom(7350);
      DsChangeZoomFactor(wp, z, z);
      const char* v = UPbyCode(7408);
      d->imageText = v && *v ? std::atoi(v) != 0 : 1;
    } else if (wp->macroEditor) {
      const int z = profileZoom(7351);
      // Passing 1 for keepView sets the scales without moving the corner or redrawing;
      // DsClearScreen follows below.
      DsSetZoomFactor(wp, z, z, 1);
      d->imageText = UPnumVal(7409) != 0;
    } else if (d->instanceKind == DS_KIND_DEDIR && !d->helpWindow) {
      const int z = profileZoom(7349);
      // The fit flags must be set before DsAdjustZoomFactor, which replaces the stored zoom when
      // one of them is on.
      d->fitFullPage = UPnumVal(19493) != 0;
      d->fitPageWidth = UPnumVal(19492) != 0;
      DsChangeZoomFactor(wp, z, z);
      DsAdjustZoomFactor(wp);
      d->imageText = UPnumVal(7407) != 0;
    }
    if ((d->instanceKind == DS_KIND_DEDIR || wp->macroEditor) && wp->remoteClient) d->imageText = 0;
  }
  DsClearScreen(wp);
  DsTossCache(wp);
}

// Takes the new size in pixels and stores it first, because the scroll limits and the fitting zoom
// below are worked out from winWidth and winHeight.
void WpWindowReFramed(WPX* wp, int width, int height) {
  DsDisplay* d = DsState(wp);
  d->winWidth = width;
  d->winHeight = height;
  if (d->windowState) {
    // The record's sizes use a fixed 75 pixels to the inch, whatever the zoom: 750 pixels become
    // 10000 mils.
    d->windowState->widthMils = width * 1000 / 75;
    d->windowState->heightMils = height * 1000 / 75;
  }
  DsAdjustVScroll(wp);
  DsAdjustHScroll(wp);
  if (d->helpWindow) {
    // The help pages lay themselves out for the window's new size.
    const KelData args[2] = {KvMakeIntData(DsPixToMilsX(wp, width)), KvMakeIntData(DsPixToMilsY(wp, height))};
    KelData result = KV_NULL;
    WpCallMacroByName(wp, "HELP_WINDOW_RESIZE$", args, 2, &result);
    if (result) KvFreeData(result);
    // The arguments were made here and are freed here, after the macro has returned.
    for (KelData a : args) KvFreeData(a);
  }
  // This comes last since a changed zoom moves the view and sets the bars again by itself.
  DsAdjustZoomFactor(wp);
}

// Sets new scales and drops what was built for the old ones. With keepView 0 the document point in
// the window's corner is held and the window redrawn; otherwise the view's pixel position stays
// and the caller sees to the picture.
void DsSetZoomFactor(WPX* wp, int zx, int zy, int keepView) {
  DsDisplay* d = DsState(wp);
  if (wp->remoteClient) DsResetJavaImageCache();
  zx = std::max(zx, 10);
  zy = std::max(zy, 10);
  // An unchanged zoom stops here, after the client's image cache has been reset.
  if (zx == d->zoomX && zy == d->zoomY) return;
  int left = 0, top = 0;
  const bool keep = d->ownDisplay && !keepView;
  // The corner is turned into mils with the old scales, so this must precede DsSetScales. At
  // 96/1000 a viewLeft of 96 gives 1000 mils; after doubling to 192/1000 it comes back as 192. The
  // 64-bit and double arithmetic keeps large positions from overflowing.
  if (keep) {
    left = int((int64_t(d->xScaleNum) + int64_t(d->viewLeft) * d->xScaleDen - 1) / d->xScaleNum);
    top = int((double(d->yScaleDen) * d->viewTop + d->yScaleNum - 1) / d->yScaleNum);
  }
  DsSetScales(wp, zx, zy);
  EqnTossAllGobs(wp);
  DsTossCache(wp);
  DsUpdateFontsInTable(wp);
  {
    KelData zoom = KvMakeIntData(d->zoom);
    WpPokeDialogs(wp, 10128, zoom);
    KvFreeData(zoom);
  }
  if (keep) {
    // The same document point stays at the corner; nothing of the old picture
    // can be copied, so the window is drawn again whole.
    d->viewLeft = int(int64_t(left) * d->xScaleNum / d->xScaleDen);
    d->viewTop = DsMilsToPixY(wp, top);
    // The bars take their values from viewLeft and viewTop, so they follow once both are set.
    DsModifyHScroll(wp);
    DsModifyVScroll(wp);
    DsRedrawScreen(wp);
  }
  if (wp->remoteClient) KvJavaUnQueuedNotifier(wp, 610, KvMakeIntData(d->zoom));
}

void DsChangeZoomFactor(WPX* wp, int zx, int zy) {
  DsSetZoomFactor(wp, zx, zy, 0);
  // Zooming out is offered only above 100 %.
  if (DsState(wp)->ownDisplay) CSetZoomButtonState(DsState(wp)->zoom > 100);
}

int DsGetPageWidthZoomFactor(WPX* wp) {
  DsDisplay* d = DsState(wp);
  int w, h;
  if (!pageSize(wp, &w, &h)) return d->zoom;
  // The window less 25 pixels is turned into mils at the current scale. With 841 pixels, 96/1000
  // and zoom 100 that is 8500 mils, so a page 8500 wide gives 100; a page twice as wide gives 50.
  const int available = int((int64_t(d->winWidth - 25) * d->xScaleDen + d->xScaleNum - 1) / d->xScaleNum);
  return int(double(available) / w * d->zoom);
}

int DsGetPageHeightZoomFactor(WPX* wp) {
  DsDisplay* d = DsState(wp);
  int w, h;
  if (!pageSize(wp, &w, &h)) return d->zoom;
  const int available = int((double(d->winHeight - 25) * d->yScaleDen + d->yScaleNum - 1) / d->yScaleNum);
  return int(double(available) / h * d->zoom);
}

// The smaller of the two zooms is the one at which both width and height fit.
int DsGetFullPageZoomFactor(WPX* wp) { return std::min(DsGetPageWidthZoomFactor(wp), DsGetPageHeightZoomFactor(wp)); }

void DsAdjustZoomFactor(WPX* wp) {
  DsDisplay* d = DsState(wp);
  int z = d->zoom;
  if (d->fitFullPage)
    z = DsGetFullPageZoomFactor(wp);
  else if (d->fitPageWidth)
    z = DsGetPageWidthZoomFactor(wp);
  // Full page wins over page width when both flags are set. An equal zoom is left alone, which
  // spares the cache and a redraw.
  if (z != d->zoom) DsChangeZoomFactor(wp, z, z);
}

void DsAdjustVScroll(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (!d->ownDisplay) return;
  const int D = DsMilsToPixY(wp, wp->docHeight), G = DsMilsToPixY(wp, wp->pageGap);
  // The view may run one page gap past the document's end. With D 1000, G 20 and a window 600
  // high, a viewTop of 500 is pulled back to 420. A document shorter than the window gives a limit
  // that keeps the top at 0 or less.
  const int limit = std::max(d->winHeight, D + G);
  DsScrollVertical(wp, d->winHeight + d->viewTop > limit ? limit - d->winHeight : d->viewTop, 1);
}

void DsAdjustHScroll(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (!d->ownDisplay) return;
  // The desk margin is added to this limit below, so the view can show the desk to the right of
  // the page.
  const int limit = std::max(d->winWidth, DsMilsToPixX(wp, wp->docWidth));
  const int left =
      d->winWidth + d->viewLeft > limit + d->deskMarginX ? limit + d->deskMarginX - d->winWidth : d->viewLeft;
  DsScrollHorizontal(wp, left, 1);
}

void DsModifyVScroll(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (wp->docHeight < 1 || !d->ownDisplay || wp->printing || !d->vScrollBar) return;
  const int D = DsMilsToPixY(wp, wp->docHeight), G = DsMilsToPixY(wp, wp->pageGap);
  // The bar counts from 0 while the view starts at -G, hence the sum. Keeping the value lets
  // barMoved recognise a report of this same position and ignore it.
  d->lastVValue = G + d->viewTop;
  DsModifyVScrollGtk(d->vScrollBar, 0, D + 2 * G, d->lastVValue, d->winHeight, 15, d->winHeight);
}

void DsModifyHScroll(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (wp->docWidth < 1 || !d->ownDisplay || wp->printing || !d->hScrollBar) return;
  const int upper = std::max(d->winWidth, DsMilsToPixX(wp, wp->docWidth) + 2 * d->deskMarginX);
  d->lastHValue = d->deskMarginX + d->viewLeft;
  DsModifyHScrollGtk(d->hScrollBar, 0, upper, d->lastHValue, d->winWidth, 25, d->winWidth);
}

void DsModifyVScrollGtk(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                        double pageStep) {
  // Works on the bar's existing adjustment, so the handlers connected to it stay in place. Both
  // bars use this.
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(bar));
  // The bar shows these already (every keystroke asks again): the toolkit would work
  // out and draw the slider anew for nothing.
  if (a->lower == lower && a->upper == upper && a->value == value && a->page_size == pageSize &&
      a->step_increment == step && a->page_increment == pageStep)
    return;
  // GTK 2 keeps no remembered old values on the range: setting the adjustment and
  // telling its users is what the slider and the trough follow.
  a->lower = lower;
  a->upper = upper;
  a->value = value;
  a->page_size = pageSize;
  a->step_increment = step;
  a->page_increment = pageStep;
  // Sent once after all fields are set. This emits "changed" and not "value_changed", so the
  // scroll handlers aren't called by it.
  gtk_adjustment_changed(a);
}

void DsModifyHScrollGtk(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                        double pageStep) {
  DsModifyVScrollGtk(bar, lower, upper, value, pageSize, step, pageStep);
}

namespace {

// Passes a user's movement on to the task. Movements are dropped while an earlier scroll is
// unfinished; DsWindowExposed or DsNoExpose ends that wait.
void barMoved(GtkAdjustment* adjustment, WPX* wp, bool vertical) {
  DsDisplay* d = DsState(wp);
  if (d->scrollPending) return;
  const int v = int(adjustment->value);
  int32_t& last = vertical ? d->lastVValue : d->lastHValue;
  if (v == last) return;
  last = v;
  // Set before the handler runs, so a signal raised during the scroll is ignored here.
  d->scrollPending = true;
  // The new position travels in the third element.
  int32_t record[4] = {2, 0, v, 0};
  if (vertical)
    VScrollBarHasBeenMoved(wp->task, record);
  else
    HScrollBarHasBeenMoved(wp->task, record);
}

void onVValue(GtkAdjustment* a, gpointer wp) { DsVScrollGtkCallback(a, static_cast<WPX*>(wp)); }
void onHValue(GtkAdjustment* a, gpointer wp) { DsHScrollGtkCallback(a, static_cast<WPX*>(wp)); }

}  // namespace

void DsVScrollGtkCallback(GtkAdjustment* adjustment, WPX* wp) { barMoved(adjustment, wp, true); }
void DsHScrollGtkCallback(GtkAdjustment* adjustment, WPX* wp) { barMoved(adjustment, wp, false); }

void DsVScrollGtkSetCallback(GtkWidget* bar, WPX* wp) {
  // The signal belongs to the adjustment, not to the bar widget. wp is kept as a bare pointer and
  // must outlive the connection.
  g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(bar)), "value_changed", G_CALLBACK(onVValue), wp);
}

void DsHScrollGtkSetCallback(GtkWidget* bar, WPX* wp) {
  g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(bar)), "value_changed", G_CALLBACK(onHValue), wp);
}

void DsNoExposeCallback(GtkWidget*, GdkEvent*, WPX* wp) { DsNoExpose(wp); }
// A scroll's copy that uncovers nothing brings no exposure, so this event has to clear the flag;
// otherwise barMoved would go on ignoring the bars.
void DsNoExpose(WPX* wp) { DsState(wp)->scrollPending = false; }

void DsFixBackgroundColor(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (d->batch) return;
  const WpColorDef* c = WpGetColorFromName(wp, WpColorName(wp, "HtmlBackground@"));
  // Without the named colour the window gets the display's default pixel and the client gets
  // white.
  if (!c) {
    if (d->xWindow) kvSetWindowBackground(Dpy, d->xWindow, d->BGpixel);
    if (wp->remoteClient) KvJavaNotifier(wp, 642, KvMakeIntData(0xFFFFFF));
    return;
  }
  DsSetBackgroundColor(wp, c->c, c->m, c->y, c->k);
}

void DsSetBackgroundColor(WPX* wp, int c, int m, int y, int k) {
  DsDisplay* d = DsState(wp);
  if (d->batch) return;
  if (wp->remoteClient) {
    int r = 0, g = 0, b = 0;
    WpCMYKtoRGB(c, m, y, k, &r, &g, &b);
    // The client takes one number with red in the high byte: 255, 128, 0 becomes 0xFF8000. The
    // local window, if there is one, is set separately below.
    KvJavaNotifier(wp, 642, KvMakeIntData(r << 16 | g << 8 | b));
  }
  if (d->xWindow) kvSetWindowBackground(Dpy, d->xWindow, WpPixelFromCMYK(wp, c, m, y, k));
}
