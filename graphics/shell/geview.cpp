// The window side of the commands. The widgets belong to the window; a document
// without one keeps the state alone.
#include "geview.h"

#include "gedoc.h"
#include "geframe.h"
#include "gestroke.h"
#include "kvmsgq.h"

// Bits outside the masks survive: an aidFlags of 0x07 becomes 0x01.
void killMode(GE* ge) {
  ge->modeFlags &= uint8_t(~(0x08 | 0x10 | kGeModePath));
  ge->forcedHandle = 0;
  ge->aidFlags &= uint8_t(~0x06);
}


// The message goes to the task's own pid with a body of zeros.
void grQueueDummy(GE* ge) {
  static const uint8_t body[1052] = {};
  KvSendMes(ge->pid, 210, body, sizeof body);
}

// The bit flips first, since the frame call is given only the document and no shown-or-hidden
// argument.
void grToggleAppRulers(GE* ge) {
  ge->controlsOnScreen ^= kGeShowRulers;
  geFrameShowRulers(ge);
}
void KvTogglePalette(GE* ge) { ge->controlsOnScreen ^= kGeShowTools; }
void KvToggleColorpal(GE* ge) { ge->controlsOnScreen ^= kGeShowColours; }
void geInactivePageBar(GE* ge) { geFrameShowPageBar(ge, false); }
void geActivatePageBar(GE* ge) { geFrameShowPageBar(ge, true); }
void geInactiveButtonBar(GE* ge) { geFrameButtonBar(ge, 4, 0); }
void geActivateButtonBar(GE* ge) { geFrameButtonBar(ge, 4, 1); }
// The constant 0 tells callers that the layout did not change.
int KvRebuildToolBar(GE*) { return 0; }
void TmUpdateToolBar(GE*) {}
// The -1 sets a press apart from the 0 and 1 that switch the buttons' sensitivity.
void KvSetButtonBarButton(GE* ge, int button) { geFrameButtonBar(ge, button, -1); }
void update_page_info(GE* ge) { geFramePageInfo(ge); }
void geSetRulerInfo(GE* ge) { geFrameRulers(ge); }
void TmNewTitle(GE* ge, const char* title, const char* icon) { geFrameTitle(ge, title, icon); }
