// The rulers of a Dedir window: the horizontal and vertical ruler widgets kept in
// step with the cursor's paragraph, section, table row and frame, and the user's
// drags on them turned into margins, indents, tabs, frame and table edges through
// the ruler's macro functions. A remote client gets the ruler's contents as notice
// 618 and sends its drags as request 2501.
#pragma once

#include <cstdint>
#include <vector>

#include "kvvalue.h"
#include "wpdoc.h"

typedef struct _GtkWidget GtkWidget;

// The profile entry that switches the ruler to metric ticks (2.5 mm) when it holds a
// number other than 0.
inline constexpr const char* WP_METRIC_RULER_KEY = "wpMetricRuler";

// A cell of the row shown: its width and inner margins (mils), from its CELL_END.
struct WpRulerCell {
  int32_t width, leftMargin, rightMargin;
};

// A guide line drawn across the work area during a drag.
struct WpRulerGuide {
  bool drawn = false;
  int32_t position = 0, length = 0;
};

// The ruler state of a window's instance. Pixel values are ruler pixels (the work
// area's x, or y on the vertical ruler).
struct WpRuler {
  // The widgets: the frame puts them here when it creates them (KvCreateWPHRuler,
  // after WpRulerInitialize) and sets them to null when it destroys them; the first
  // refresh that finds one installs the drag callbacks, with the instance as data.
  GtkWidget* hRuler = nullptr;
  GtkWidget* vRuler = nullptr;
  int32_t styleStates[3] = {-1, -1, -1};
  uint8_t flags = 0;  // bit 0: callbacks installed
  // What was shown last.
  bool shown = false;
  WpRange selection{};
  uint32_t changeCount = 0;
  int32_t scroll = 0, vScroll = 0, zoom = 0;
  int32_t textLeft = 0, textRight = 0;
  int32_t firstIndent = 0, leftIndent = 0, rightIndent = 0, nestShift = 0;  // mils
  int32_t pixFirst = -99, pixLeft = -99, pixRight = -99;
  bool inFrame = false;
  int32_t frameLeft = 0, frameRight = 0;
  int32_t rowFirst = 0, rowLast = 0;  // the row shown, 0 for none
  int32_t rowIndent = 0;              // pixels from the row's rect
  int32_t rowOrigin = 0;              // the row's rect left, pixels
  int32_t rowsTop = 0;                // the first row's top laid out here, mils
  std::vector<WpRulerCell> cells;
  std::vector<int32_t> rowHeights;  // mils
  int32_t paraBead = 0;
  uint32_t paraBeadNum = 0;
  const char* face = nullptr;
  int32_t size = 0;
  bool pending = false, pendingForce = false, pendingPortion = false;
  bool metric = false;
  WpRulerGuide vGuide, hGuide;
  // Counts for the tests and the bench: refreshes that drew the scale, portions
  // sent, and macro calls made.
  int32_t scaleDraws = 0, portions = 0, macroCalls = 0;
};

// The instance's ruler state (made zero on first use); WpRulerInitialize resets it.
WpRuler& WpRulerOf(WPX* wp);
void WpRulerInitialize(WPX* wp);
[[noreturn]] void WpRulerHeight();

// Refresh after the cursor or the document changed, and its steps.
void DsUpdateRuler(WPX* wp, int force);
void RWChanged(WPX* wp, int force);
void FixRulerPortion(WPX* wp, int paraBead);
void DrawRule(WPX* wp);
// Shows the cursor's x (work-area pixels) on the horizontal ruler.
void WpDrawEchoCursor(WPX* wp, int x);
// Installs the drag callbacks on the widgets (once).
void WpRulerSetCallbacks(WPX* wp);

// The margin data of the cursor's section and page.
struct WpRulerMargins {
  int32_t left, right, top, bottom;  // mils
  int32_t columns, gap;
  int32_t pageWidth, pageHeight;
  int32_t binding;
  bool leftHandPage;
  int32_t pageY;  // the page's top in document mils
};
void getRulerMarginData(WPX* wp, WpRulerMargins* out);
// Fills the ruler's table layout from the row shown; false outside a row.
bool GetRulerTableInfo(WPX* wp);
// The last row number + 1 of the row's table.
int WpNumRowsInTable(WPX* wp, int rowBead);
// The section's column width in ruler pixels.
int wpColumnWidth(WPX* wp);
// Sets the height of row n (from 0) of the table shown to at least the mils.
void WpRulerSetRowHeight(WPX* wp, int row, int32_t height);

// The remote client: the notice of a part of the ruler's contents (its drags come
// through WpJavaRulerEvent, wpnotice.h).
void WpJavaRulerNotifier(WPX* wp, int part, KelData array);
