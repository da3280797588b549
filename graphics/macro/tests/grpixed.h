// An image for the pixel editor's tests to edit.
#pragma once

#include "cvtimage.h"
#include "cvtstate.h"

// A new 8 × 8 image of eight-bit cells at the origin of the document.
inline thing* eightByEightImage(GE* ge) {
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = 8;
  st.imgHeight = 8;
  thing* t = CvtImageThing(ge, &st, 8, 0, 0);
  mlCleanupCvt(ge, &st);
  return t;
}
