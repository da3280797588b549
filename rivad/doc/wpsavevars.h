// What a save records in a document's variables before the document is written:
// who created and last updated it with which program version, how its window
// looked, which revision filter converted it; and the preparation of fields whose
// values are recalculated at every save.
#pragma once

#include <ctime>

#include "wpdoc.h"

// The window of a document as the display knows it: pixel sizes, document units
// per pixel and their divisors, zoom percentages, the zoom-independent mode and the
// zoom value. An instance without a window passes none and records no size or zoom.
struct WpDocWindowDisplay {
  int32_t pixelWidth, pixelHeight;
  int32_t unitsPerHPixel, unitsPerVPixel;
  int32_t hDivisor, vDivisor;
  int32_t hZoomPercent, vZoomPercent;
  bool zoomIndependent;
  int32_t zoom;
};

// A field flag: the field's value is recalculated at every save.
constexpr uint8_t ED_FLD_UPDATE_ON_SAVE = 1u << 5;

// The application numbers and creator text of the Dedir program's own saves.
constexpr int WP_APP_NUMBER = 18;
constexpr const char* WP_CREATOR = "Corvex Dedir";

void WpSetCreationVars(WPX* wp, const char* creator, int appNumber);
void WpSetUpdateVars(WPX* wp);
void WpClearCreationUpdateVars(WPX* wp);
void WpSetFilterVars(WPX* wp, const char* filterName);
void WpSetDocWindowAttrVars(WPX* wp, const WpDocWindowDisplay* display = nullptr);
void WpSavePrep(WPX* wp);

// The clock the date variables read; time(nullptr) unless a caller (a test that
// compares saved output) sets another.
extern time_t (*WpSaveVarsClock)();
