// Lengths between internal dots and the document's user units, choosing a tool,
// showing and hiding the tool palette, colour palette and rulers (which a view mode
// may suppress), and switching a presentation between its eight views.
#include "gesel.h"

#include <cmath>
#include <cstring>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gepage.h"
#include "gedraw.h"
#include "geedit.h"
#include "gemarks.h"
#include "geshell.h"
#include "geview.h"
#include "getextedit.h"

int grExp10(int n) {
  int v = 1;
  for (int i = 0; i < n; i++) v *= 10;
  return v;
}

namespace {

// A document without unit settings counts in inches of 1000 units; at most nine
// decimals keep the scale within an integer.
long double unitOf(const GE* ge) { return ge->cvt.unitSize > 0 ? ge->cvt.unitSize : 1000; }
long double scaleOf(const GE* ge) { return grExp10(ge->cvt.unitDigits < 9 ? ge->cvt.unitDigits : 9); }

}  // namespace

double grDotsToUnits(GE* ge, int32_t dots) {
  const long double scale = scaleOf(ge);
  return double(std::floor(scale * dots / unitOf(ge) + 0.5L) / scale);
}

// A length from a macro may be any number: one beyond the integer range saturates.
int32_t grUnitsToDots(GE* ge, double value) {
  const long double scale = scaleOf(ge);
  const long double dots = std::trunc(std::floor(value * scale + 0.5L) * unitOf(ge) / scale);
  if (!(dots > INT32_MIN)) return INT32_MIN;
  if (!(dots < INT32_MAX)) return INT32_MAX;
  return int32_t(dots);
}

void grSelectTool(GE* ge, int tool) {
  if (ge->modeFlags & kGeModePixels) {
    PXselectTool(ge, tool);
    return;
  }
  killMode(ge);
  terminateTextEdit(ge);
  unMarkAll(ge);
  doPoly(ge, 4);
  // A number that names no tool is the pointer.
  markPrim(ge, tool >= 0 && tool < 14 + ge->udoCount ? tool : 0, 0);
}

namespace {

// Suppresses or releases one control: a control the user shows is toggled off when
// suppressed and back on when released. True when it was toggled.
bool suppress(GE* ge, uint8_t shownBit, uint8_t suppressBit, bool on, void (*toggle)(GE*)) {
  const bool shown = ge->controlsShown & shownBit, was = ge->controlsSuppressed & suppressBit;
  bool toggled = false;
  if (shown && on != was) {
    toggle(ge);
    toggled = true;
  }
  ge->controlsSuppressed = on ? uint8_t(ge->controlsSuppressed | suppressBit)
                              : uint8_t(ge->controlsSuppressed & ~suppressBit);
  return toggled;
}

void toggleColourWindow(GE* ge) { KvToggleColorpal(ge); }

}  // namespace

int grSuppressPalettes(GE* ge, int tools, int colours, int rulers, int hidePageBar) {
  if (hidePageBar) geInactivePageBar(ge);
  else geActivatePageBar(ge);
  const bool rulersToggled = suppress(ge, kGeShowRulers, kGeSuppressRulers, rulers != 0, grToggleAppRulers);
  const bool coloursToggled = suppress(ge, kGeShowColours, kGeSuppressColours, colours != 0, toggleColourWindow);
  bool toolsToggled = false, toolsChanged = false;
  if (bool(ge->controlsSuppressed & kGeSuppressTools) != (tools != 0)) {
    toolsChanged = true;
    if (ge->controlsShown & kGeShowTools) {
      KvTogglePalette(ge);
      toolsToggled = true;
    }
    gePokeDialogs(ge, 10226, nullptr);
  }
  ge->controlsSuppressed = tools ? uint8_t(ge->controlsSuppressed | kGeSuppressTools)
                                 : uint8_t(ge->controlsSuppressed & ~kGeSuppressTools);
  const int rebuilt = KvRebuildToolBar(ge);
  geJavaSendPaleteToggleInfo(ge, rulersToggled, coloursToggled, toolsToggled, !hidePageBar);
  int changed = rebuilt || rulersToggled || coloursToggled || toolsToggled;
  // A tool palette that is not shown takes the other controls' part of the answer.
  if (toolsChanged && !(ge->controlsShown & kGeShowTools)) changed = rebuilt || toolsToggled;
  return changed;
}

void grTogglePalette(GE* ge) {
  if (!(ge->controlsSuppressed & kGeSuppressTools)) KvTogglePalette(ge);
}

void grToggleColorpal(GE* ge) {
  if (!(ge->controlsSuppressed & kGeSuppressColours)) KvToggleColorpal(ge);
}

void grToggleRulers(GE* ge) {
  if (!(ge->controlsSuppressed & kGeSuppressRulers)) grToggleAppRulers(ge);
}

namespace {

void restoreSavedAttr(GE* ge) {
  if (!ge->savedAttr) return;
  ge->curAttr = *ge->savedAttr;
  gfree(ge, ge->savedAttr);
  ge->savedAttr = nullptr;
}

void zoomToFitOnce(GE* ge) {
  if (ge->session.zoomFlags & 0x20) return;
  ge->session.zoomFlags |= 0x20;
  grZoomToFit(ge, 0, 0);
}

void redrawSet(GE* ge, int tools, int colours, int rulers, int hidePageBar) {
  countHidden(ge);
  rezImages(ge);
  geModifyWin(ge);
  if (!grSuppressPalettes(ge, tools, colours, rulers, hidePageBar)) {
    newScrollBars(ge, 1, 1);
    drawScreen(ge);
    setPalette(ge, 2);
  }
}

// The views that show pages other than the slides: notes pages (7), the masters and
// the handouts.
bool otherPagesView(int mode) { return mode == 2 || mode == 4 || mode == 6 || mode == 7 || mode == 8; }

void keepSlideZoom(GE* ge) {
  ge->slideZoomX = ge->zoomX, ge->slideZoomY = ge->zoomY;
  ge->slideViewX = ge->viewX, ge->slideViewY = ge->viewY;
  ge->slideZoomFit = ge->session.zoomFlags & 0x20;
  ge->slideZoomKept = true;
  // The other view fits its page to the window afresh.
  ge->session.zoomFlags &= ~0x20u;
}

void restoreSlideZoom(GE* ge) {
  ge->zoomX = ge->slideZoomX, ge->zoomY = ge->slideZoomY;
  ge->viewX = ge->slideViewX, ge->viewY = ge->slideViewY;
  ge->session.zoomFlags = (ge->session.zoomFlags & ~0x20u) | ge->slideZoomFit;
  geSetHScrollPos(ge, ge->viewX);
  geSetVScrollPos(ge, ge->viewY);
}

void masterSet(GE* ge) {
  grSuppressPalettes(ge, 0, 0, 0, 1);
  grLoadPaintlist(ge);
  zoomToFitOnce(ge);
  geModifyWin(ge);
  newScrollBars(ge, 0, 0);
  rePicture(ge, 1, ge->viewRect);
}

}  // namespace

void grSwitchPresentationMode(GE* ge, int mode) {
  if (mode < 1 || mode > 8) {
    KvSetButtonBarButton(ge, -1);
    restoreSavedAttr(ge);
    return;
  }
  Template* tm = ge->tmpl;
  if (!tm) return;
  if (ge->prevView != 0) ge->prevView = ge->presView;
  const int leaving = ge->presView;
  // The slides (view 1, or no view chosen yet, as a presentation opens) keep their own
  // zoom through a view of other pages, whose fit to the window would otherwise stay
  // with the slides.
  if ((leaving == 0 || leaving == 1) && otherPagesView(mode)) keepSlideZoom(ge);
  ge->switchingView = 1;
  const int deferred = ge->drawingSuppressed;
  ge->drawingSuppressed = 1;
  grSelectTool(ge, 0);
  ge->drawingSuppressed = deferred;
  ge->presView = mode;
  tm->curView = mode;
  const GePrintInfo* p = grGetPrint(ge);
  ge->pageOriginX = p->pageX + p->margins[0];
  ge->pageOriginY = p->pageY + p->margins[1];
  switch (mode) {
    case 1:
    case 7:
      KvSetButtonBarButton(ge, mode == 1 ? 0 : 3);
      restoreSavedAttr(ge);
      if (tm->pageCount <= 0) grSavePageInfo(ge);
      grLoadPaintlist(ge);
      grUpdatePagelist(ge);
      clearMarkCounter(ge);
      TmUpdateToolBar(ge);
      if (mode == 1 && ge->slideZoomKept && otherPagesView(leaving)) restoreSlideZoom(ge);
      else zoomToFitOnce(ge);
      if (mode == 1) ge->slideZoomKept = false;
      redrawSet(ge, 0, 0, 0, 0);
      break;
    case 3:
    case 5:
      KvSetButtonBarButton(ge, mode == 3 ? 1 : 2);
      restoreSavedAttr(ge);
      ge->session.zoomFlags &= ~0x20u;
      ge->zoomX = ge->zoomY = mode == 3 ? 1000 : 500;
      ge->viewX = std::max(0, ge->pageOriginX);
      ge->viewY = std::max(0, ge->pageOriginY);
      geSetHScrollPos(ge, ge->viewX);
      geSetVScrollPos(ge, ge->viewY);
      grLoadPaintlist(ge);
      grUpdatePagelist(ge);  // the sorter shows its slides; the outline view has none
      clearMarkCounter(ge);
      TmUpdateToolBar(ge);
      redrawSet(ge, 1, 0, 1, 1);
      if (mode == 3) gePokeDialogs(ge, 10224, nullptr);
      break;
    case 4:
      KvSetButtonBarButton(ge, -1);
      if (!ge->savedAttr) {
        ge->savedAttr = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
        if (ge->savedAttr) {
          *ge->savedAttr = ge->curAttr;
          ge->curAttr = tm->masters[1].group.attr;
        }
      }
      masterSet(ge);
      break;
    default:
      KvSetButtonBarButton(ge, -1);
      restoreSavedAttr(ge);
      masterSet(ge);
      break;
  }
  update_page_info(ge);
  gePackagePageInfoForJava(ge);
  geJavaZoomInfo(ge);
  ge->switchingView = 0;
}
