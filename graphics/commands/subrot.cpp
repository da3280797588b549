// Rotate mode: the pointer tools' band turns about the centre the next press sets.
#include "geedit.h"

#include "gedoc.h"
#include "geextrude.h"
#include "gestroke.h"

void subRot(GE* ge) {
  ge->modeFlags |= 0x08;
  ge->aidFlags &= uint8_t(~kAidSnap);
  textMsg(ge, "?tMouse down at rotation center.");
  ge->pointStrokeJob = kStkOneLine;
  ge->pointStrokeFollows = 1;
  resetStrokeHandler(ge);
  // Every press, motion and release goes to the rotation drag while the mode is on.
  ge->editFunc = shearMarked;
}
