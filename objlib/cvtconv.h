// What the document readers keep while a document is turned into things: the object
// counter, the current font, attributes, field angle and text scales, the current
// text object; making numbered things, placing them in the paint list and finding
// font names in the document's font table.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

struct CvtState {
  int32_t objectCounter;
  int32_t fontIndex;
  ThingAttr attr;
  int32_t fieldAngle;
  double textScale;       // 1 unscaled
  double vertFieldScale;  // 1 unscaled
  thing* curText;
};

thing* CvtPartGenesis2(GE* ge, CvtState* state, int kind, const ThingAttr* attr);
// A negative index appends; an index above the member count does nothing.
void cvtAddToPaintList(GE* ge, thing* t, int index);
// Null means "Times"; the index also becomes the state's current font.
int CvtGetIndexToKvFonts(GE* ge, CvtState* state, const char* name);
