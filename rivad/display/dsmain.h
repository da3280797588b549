// The display state of a Dedir instance: its window and work area, the view over
// the stacked pages, the scales from mils to pixels and the zoom, the drawing
// contexts, the clip, the colours, and the cache of pages in pixels. An instance
// without this state (none set up) draws nothing.
#pragma once

#include <string>

#include <cstdint>

#include "dsembed.h"
#include "fmtypes.h"

typedef struct _GdkGC GdkGC;
typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkDrawable GdkWindow;
typedef struct _GtkWidget GtkWidget;
struct TmWindowState;

// Instance kinds.
enum : int32_t { DS_KIND_DEDIR = 1, DS_KIND_MACRO = 4, DS_KIND_EQUATION = 12, DS_KIND_HTML = 14 };

struct DsDisplay {
  int32_t instanceKind = DS_KIND_DEDIR;
  bool helpWindow = false;
  int32_t htmlMode = 0;
  bool batch = false;       // the task shows no window
  const char* title = nullptr;  // the window's title when the task gives one
  bool ownDisplay = false;  // the instance owns a screen window
  int32_t winWidth = 0, winHeight = 0;
  int32_t viewLeft = 0, viewTop = 0;  // document pixel at the window's top-left corner
  int32_t deskMarginX = 0;            // pixels of desk left of the pages (the gap is wp->pageGap)
  int32_t xScaleNum = 300, xScaleDen = 4000, yScaleNum = 300, yScaleDen = 4000;
  int32_t zoom = 100, zoomX = 100, zoomY = 100;
  bool fitPageWidth = false, fitFullPage = false;
  FmPage* dispPages = nullptr;  // the page cache, in insertion order
  int32_t dispPageCount = 0;
  int32_t imageText = 0;
  // View options.
  bool pilcrows = false, breaks = false, fieldCodes = false, rulersShown = false, picturesShown = true;
  // Which non-printing boundary lines are shown.
  bool showAllBoundaries = false, pageBoundaries = false, frameBoundaries = false, hdrFtrBoundaries = false,
       cellBoundaries = false;
  // The window.
  int32_t tmWindow = 0, tmWorkWindow = 0;
  GdkWindow* xWindow = nullptr;
  GtkWidget* workWidget = nullptr;
  TmWindowState* windowState = nullptr;
  void (*closeWindow)(WPX* wp) = nullptr;  // takes the window down (set with it)
  GtkWidget* hScrollBar = nullptr;
  GtkWidget* vScrollBar = nullptr;
  int32_t lastHValue = 0, lastVValue = 0;
  bool scrollPending = false;
  GdkGC *drawGC = nullptr, *spareGC1 = nullptr, *spareGC2 = nullptr, *xorDashGC = nullptr, *dottedGC = nullptr,
        *clearGC = nullptr, *invertGC = nullptr;
  unsigned long FGpixel = 0, BGpixel = 0;
  bool clipSet = false;
  FmRectangle clipRect{};
  // Pointer and cursor state read by the expose and erase code.
  int32_t sensitivity = 3;
  bool buttonDown = false;
  bool cursorPainted = false;
  FmRectangle cursorRect{};
  bool objSelected = false;
  FmRectangle objSelRect{};  // document pixels
  bool objHandlesShown = false;
  // The cursor: what was last drawn of the selection, the bar's image and mask
  // (rebuilt when its height changes), where the bar stands, and whether the
  // selection must be drawn again (its highlights were taken off).
  WpRange drawnSelection{};
  bool cursorUpdatePending = false;
  int32_t cursorShapeHeight = 0;
  GdkDrawable* cursorImage = nullptr;
  GdkDrawable* cursorMask = nullptr;
  int32_t cursorSpot[6] = {};
  bool helpModeCursor = false;
  bool echoCursorOn = false;
  bool newFrameMode = false;
  // The pointer: the shape last set (a host cursor), whether one is owed, and what
  // a press at the pointer would start (the drag status, with the frame or cell
  // urect under it and the column a column drag resizes).
  void* pointerShape = nullptr;
  bool pointerPending = false;
  int32_t dragStatus = 0;
  FmURect* pressFrameUrect = nullptr;
  FmURect* pressTableUrect = nullptr;
  int32_t dragColumn = 0;
  // While a frame is dragged: the anchors shown at the line it started on and the
  // line it would go to, by their first locations and window places.
  struct TransientAnchor {
    bool shown = false;
    WpLoc line{};
    int32_t x = 0, y = 0;
  } startAnchor, newAnchor;
  // The column a selection of whole columns started from.
  int32_t selColumn = 0;
  // Rendering into another document: the render origin in mils.
  int32_t originX = 0, originY = 0;
  // Printing: the print device, the screen's page cache kept aside while the pages
  // are converted at the device's scale (each instance its own), and the texts a
  // failed print leaves for the caller's report and the two job texts.
  int32_t printDevice = 0;
  bool mergeFormatting = false;  // a merge record is being laid out for printing
  // Autospell: switched on here or by the user's preference; the check counter;
  // the context and colour of the marks.
  bool autospell = false;
  int32_t spellCounter = 0;
  GdkGC* markGC = nullptr;
  unsigned long markPixel = 0;
  void* markPattern = nullptr;  // the mark's bitmap, made at the first mark
  int32_t markPatternHeight = 0;
  // The remote client: its sequence number, the cursor state last sent (valid once
  // sent), and whether the entry-field shading went with a gob record.
  int32_t clientSequence = 0;
  bool cursorSent = false;
  WpLoc sentStart{}, sentEnd{};
  int32_t sentFlags = 0, sentPage = -1;
  bool entryShadingSent = false;
  // The shading drawn under entry fields' text: style (18: none), fill name and
  // the two colour names.
  struct EntryShading {
    int32_t style = 18;
    std::string fillName;
    std::string foreground = "Black", background = "White";
  } entryShading;
  // Rendering into another module's drawable: the target and the source.
  DsRenderState render;
  bool cacheSaved = false;
  FmPage* savedPages = nullptr;
  int32_t savedPageCount = 0;
  char printMessage[1026] = {};
  char printMessageArg[1026] = {};
  char jobTitle[256] = {};
  char jobText[256] = {};
};

// The display state, made on first use.
DsDisplay* DsState(WPX* wp);
// The display state when there is one.
inline DsDisplay* DsStateOf(const WPX* wp) { return wp->display; }
// Frees the state and its page cache.
void DsFreeDisplay(WPX* wp);

// Set-up of an instance that renders into another document (x and y unused).
void DsInitWpInstance(WPX* wp, int x, int y, int widthMils, int heightMils);
// True when no desk is shown around the pages.
bool DsNoWeeds(WPX* wp);
int AllowJavaWp();
// Sets the scales of a zoom and what the layout measures with them.
void DsSetScales(WPX* wp, int zx, int zy);
// Makes the seven drawing contexts against the drawable.
void DsCreateGCs(WPX* wp, GdkDrawable* on);

// Clip rectangles, in window pixels.
void DsSetClip(WPX* wp, int x, int y, int w, int h);
void DsUnsetClip(WPX* wp);
bool DsSetInverseClip(WPX* wp, int x, int y, int w, int h);
void DsUnsetInverseClip(WPX* wp);

// Colours.
unsigned long WpPixelFromColorName(WPX* wp, const char* name);
unsigned long WpPixelFromCMYK(WPX* wp, int c, int m, int y, int k);
uint32_t WpPackedCMYKFromColorName(WPX* wp, const char* name);
void WpCMYKtoRGB(int c, int m, int y, int k, int* r, int* g, int* b);
int32_t WpGetRGBFromName(WPX* wp, const char* name);
int32_t WpGetRGBOrWhiteFromName(WPX* wp, const char* name);
int32_t WpGetRGBOrBlackFromName(WPX* wp, const char* name);

// Whether text of the attribute index is drawn as image text.
bool DsUseImgText(WPX* wp, int dex);

// Pixels of a length in mils, and mils of pixels (rounded up), by the instance's
// scales; vertical ones through floating point, truncated.
int DsMilsToPixX(const WPX* wp, int mils);
int DsMilsToPixY(const WPX* wp, int mils);
int DsPixToMilsX(const WPX* wp, int pixels);
int DsPixToMilsY(const WPX* wp, int pixels);
