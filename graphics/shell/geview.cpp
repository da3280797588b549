// The window side of the commands. The widgets belong to the window; a document
// without one keeps the state alone.
#include "geview.h"

#include "gedoc.h"
#include "gestroke.h"
#include "kvmsgq.h"

void killMode(GE* ge) {
  ge->modeFlags &= uint8_t(~(0x08 | 0x10 | kGeModePath));
  ge->forcedHandle = 0;
  ge->aidFlags &= uint8_t(~0x06);
}


void grQueueDummy(GE* ge) {
  static const uint8_t body[1052] = {};
  KvSendMes(ge->pid, 210, body, sizeof body);
}

void grToggleAppRulers(GE* ge) { ge->controlsOnScreen ^= kGeShowRulers; }
void KvTogglePalette(GE* ge) { ge->controlsOnScreen ^= kGeShowTools; }
void KvToggleColorpal(GE* ge) { ge->controlsOnScreen ^= kGeShowColours; }
void geInactivePageBar(GE*) {}
void geActivatePageBar(GE*) {}
int KvRebuildToolBar(GE*) { return 0; }
void TmUpdateToolBar(GE*) {}
void KvSetButtonBarButton(GE*, int) {}
void update_page_info(GE*) {}
void geSetRulerInfo(GE*) {}
void TmNewTitle(GE*, const char*, const char*) {}
