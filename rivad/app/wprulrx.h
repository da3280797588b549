// The ruler's drags: the conversions from ruler pixels to mils and the snapping to
// ticks, the callbacks that turn a drag into the ruler's macro functions, the guide
// lines drawn across the work area meanwhile, the remote client's ruler drags, and
// the native package functions behind the ruler's macro numbers.
#pragma once

#include <cstdint>

#include "kvmodules.h"
#include "kvvalue.h"
#include "wpdoc.h"

typedef struct _GtkWidget GtkWidget;

// The metric tick: 2.5 mm in mils.
inline constexpr double WP_RULER_METRIC_TICK = 98.425;
inline constexpr double WP_RULER_METRIC_TICK_EXACT = 98.4251968503937;
// A guide line is at most this many pixels long.
inline constexpr int WP_RULER_GUIDE_MAX = 1000;

// Ruler pixels to mils: rounded up horizontally, through floating point and
// truncated vertically.
int32_t WpRulerMilsX(WPX* wp, int pixels);
int32_t WpRulerMilsY(WPX* wp, int pixels);
// The nearest tick (62.5 mils, or 2.5 mm with the metric ruler): 0 stays 0, a value
// half-way goes away from zero, the result truncated toward zero to whole mils.
int32_t FindMilposTick(WPX* wp, int32_t mils);
// The same rounding to whole ticks, halves away from zero; metric with the exact tick.
int32_t RoundoffMils(int32_t mils, bool metric);
// The ruler pixel of the tick mark nearest to x (ties to the later); pixels outside
// the marks stay as they are.
int Find16thPix(WPX* wp, int x);

// The callbacks on the widgets: each receives the widget (null for the remote
// client), the action code, its values and the instance (nothing when null).
void WpRulerTabCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerIndentsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerSectionMarginsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerFrameMarginsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerTableMarginsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerHMotionCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WPVRulerMarginsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpVRulerTableMarginsCB(GtkWidget* w, int action, const int* values, int count, void* wpx);
void WpRulerVMotionCB(GtkWidget* w, int action, const int* values, int count, void* wpx);

// The remote client's ruler drags ([kind, [subkind, values...]], only kind 1), each
// passed to the callback above with a null widget; installed as the handler of
// WpJavaRulerEvent.
void WpRulerRemoteDrag(WPX* wp, KelData event);

// The guide lines of a drag (exclusive-or: drawing one again removes it).
void WpRulerHMotionCB_drawVerticalGuideLine(WPX* wp, int x);
void WpRulerHMotionCB_removeVerticalGuideLine(WPX* wp);
void WpRulerVMotionCB_drawHorizontalGuideLine(WPX* wp, int y);
void WpRulerVMotionCB_removeHorizontalGuideLine(WPX* wp);

// The selection with its start before its end.
WpRange WpRulerSelection(WPX* wp);

// The ruler's macro functions by their number in the module's macro symbols: the
// name bound to the number, null for a number the ruler does not use.
const char* WpRulerMacroName(int number);
// Calls the ruler's macro function of the number with the arguments (freed here) in
// the instance's task; the call's status.
int doKelMacro(WPX* wp, int number, KelData args);
// The roles: number, bound name, the editing built-in its native runs (0: the name is
// a built-in's own, with no native) and whether that built-in takes the two positions the other way round.
struct WpRulerRole {
  int number;
  const char* name;
  int code;
  bool swapped;
};
const WpRulerRole* WpRulerRoles(int* count);
// The instance the running ruler drag calls for, else the running task's.
WPX* WpRulerCallingInstance();
// The native package functions behind the numbers, for the "wprulere" package.
const KelPackageMacro* WpRulerNatives(int* count);
const char* const* WpRulerNativeNames(int* count);
