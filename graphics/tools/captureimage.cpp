// Capturing the screen into an image. The screen's pixels are the window's: a
// document without one has nothing to capture.
#include "geshapeedit.h"

#include "gedoc.h"

thing* captureImage(GE* ge) {
  ge->aidFlags &= uint8_t(~0x10);
  return nullptr;
}
