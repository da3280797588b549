// The status line of a document window: the computed status of the cursor that the
// ruler refresh shows, the messages the program and macros put there, the zoom
// toggle button, the option grids' rows and columns and the equation tool bar's
// palettes.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"

#include "wpdoc.h"

typedef struct _GtkWidget GtkWidget;

// The status of the cursor: 25 words, as macros get it (built-in 2384) and as the
// status line's text is made from.
enum : int {
  WP_ST_PAGENUM, WP_ST_PAGECOUNT, WP_ST_COLCOUNT, WP_ST_VERTICALPOSITION, WP_ST_PAGEHEIGHT,
  WP_ST_INFOOTNOTE, WP_ST_INHDRFTR, WP_ST_INFRAME, WP_ST_INTABLE, WP_ST_INHEADING,
  WP_ST_INFIELD, WP_ST_FIELDMETHOD, WP_ST_OVERTYPEMODE, WP_ST_MACROEDITING, WP_ST_EQUATIONEDITING,
  WP_ST_HELPMODE, WP_ST_FORMMODE, WP_ST_PARANUM, WP_ST_PARACOUNT, WP_ST_READONLY,
  WP_ST_VIEWONLY, WP_ST_ZOOMFACTOR, WP_ST_MODIFIED, WP_ST_HTMLEDITING, WP_ST_WINDOWLESS,
  WP_STATUS_WORDS
};
struct WpStatus {
  intptr_t w[WP_STATUS_WORDS];
  // Word 11 as text: the field at the cursor, or null (task heap).
  char* fieldText() const { return reinterpret_cast<char*>(w[WP_ST_FIELDMETHOD]); }
};

// Fills the record; its field text is the caller's to free (WpFreeStatus).
void WpGetStatus(WPX* wp, WpStatus* status);
void WpFreeStatus(WPX* wp, WpStatus* status);
// 0 when the records are equal: the same words, or only the field-text pointers
// differ and both texts are there and equal.
int wpCompareStatus(WPX* wp, const WpStatus* a, const WpStatus* b);

// The status refresh, part of the ruler refresh: shows the status of the cursor
// through the macro function "WP_STATUS_LINE@" when it changed and no message stands
// in its place.
void WpRefreshStatusLine(WPX* wp);
// A note of the program on the status line (what a command did), standing until the
// cursor's status changes and the refresh shows that again; never over a message.
void WpShowStatusNote(WPX* wp, const char* text);

// A text on the status line (or, with a remote client, its notice 633 once for
// each new text). The frame's status area shows it through the hook the frame sets.
void WpSetStatusLine(WPX* wp, const char* text);
extern void (*WpStatusAreaHook)(WPX* wp, const char* text);
// The remote client's unqueued notice (taking the value over), set with the frame.
extern void (*WpStatusNoticeHook)(WPX* wp, int number, KelData value);
// The longest text the status refresh shows.
constexpr int WP_STATUS_LINE_MAX = 199;
// Messages of macros: a user message stays until it is cleared; a temporary one is
// shown only while no message stands.
void WpDisplayUserStatusMsg(WPX* wp, const char* text);
void WpClearUserStatusMsg(WPX* wp);
void WpDisplayTempUserStatusMsg(WPX* wp, const char* text);
// Messages of the program, never over a user message: one stands until it is
// cleared (an empty text clears it too).
void WpDisplayTempStatusMsg(WPX* wp, const char* text);
void WpClearTempStatusMsg(WPX* wp);

// The zoom button: toggles between the current zoom and the remembered one.
void WpRespondToZoomButton(WPX* wp);
// The zoom button of the current window shown pressed or not.
void CSetZoomButtonState(int state);
// The button's activation: the window's task hears of it as message 105.
void DCZoomCallback(GtkWidget* widget, void* clientData);

// Rows and columns for an option list of count items (profile key
// kvOptionItemLimit, 30 when unset).
void WpRowColSize(void* unused, int count, int* rows, int* columns);

// The equation editor's tool bar: its height, and its palettes.
int EqnToolBarHt(WPX* wp);
struct WpEqnIcon {
  const char* icon;   // null ends a palette; "" with an empty label is a separator
  const char* label;  // the palette's button name on the end entry
  int macro;          // the built-in number, the macro id once set up; 0 none
};
void init_icon_labels();
void init_eqn_spaces();
void init_eqn_fences();
void init_eqn_fractions();
void init_eqn_subsup();
void init_eqn_summation();
void init_eqn_integral();
void init_eqn_overbar();
void init_eqn_labelarrow();
void init_eqn_cupcap();
void init_eqn_matrix();
// The palette of a button name ("d_spacer", "eq_logr", ...), or null.
const WpEqnIcon* WpEqnPalette(const char* button);

// The native function of "WP_STATUS_LINE@" in the package "wprulere": the status
// record given (or, with none, the calling task's) as the status line's text.
int WpKelStatusLine(uintptr_t args, const void* fn);
// The element names of the status record's macro form "WP_STATUS@", in word order.
extern const char* const WpStatusFieldNames[WP_STATUS_WORDS];
// The record as that macro array, and the text the status line makes of it.
KelData WpStatusToData(const WpStatus* status);
std::string WpStatusText(KelData status);

// Callbacks of the frame's older tool bars and equation palettes, which have no
// work left: each does nothing.
void WpStyleMenuCallback(GtkWidget* widget, void* data);
void WpRespondToStyle(GtkWidget* widget, void* data);
void WpRulerButtonPushed(GtkWidget* widget, void* data);
void WpRespondToButton(GtkWidget* widget, void* data);
void DCTabButtonPushed(GtkWidget* widget, void* data);
void RWGlyphCallback(GtkWidget* widget, void* data);
void FixChoices(GtkWidget* widget, void* data);
void WpFontCallback(GtkWidget* widget, void* data);
void WpSizeCallback(GtkWidget* widget, void* data);
void FixFace(GtkWidget* widget, void* data);
void FixSize(GtkWidget* widget, void* data);
void CreateEqnToolBarButtons(GtkWidget* widget, void* data);
void EqnSpaceSymbolCallback(GtkWidget* widget, void* data);
void EqnFenceCallback(GtkWidget* widget, void* data);
void EqnFractionCallback(GtkWidget* widget, void* data);
void EqnSubSupCallback(GtkWidget* widget, void* data);
void EqnSummationCallback(GtkWidget* widget, void* data);
void EqnIntegralCallback(GtkWidget* widget, void* data);
void EqnOverbarCallback(GtkWidget* widget, void* data);
void EqnLabelArrowCallback(GtkWidget* widget, void* data);
void EqnCupCapCallback(GtkWidget* widget, void* data);
void EqnMatrixCallback(GtkWidget* widget, void* data);
void EqnLgreekSymbolCallback(GtkWidget* widget, void* data);
void EqnUgreekSymbolCallback(GtkWidget* widget, void* data);
void EqnRelSymbolCallback(GtkWidget* widget, void* data);
void EqnSetSymbolCallback(GtkWidget* widget, void* data);
void EqnArrowSymbolCallback(GtkWidget* widget, void* data);
void EqnGeneralSymbolCallback(GtkWidget* widget, void* data);
void EqnSpecialSymbolCallback(GtkWidget* widget, void* data);
int UpdateRowColChoice(GtkWidget* widget, void* data);
int EqnPaintToolBarButtons(GtkWidget* widget, void* data);
const char* WpGetRowColButtonName(GtkWidget* widget, void* data);
