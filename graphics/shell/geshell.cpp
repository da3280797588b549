// The shell's services. The ribbon belongs to the window, so a document without
// one (a test's) has nothing to refill.
#include "geshell.h"

#include "cmaps.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gehooks.h"
#include "grmacro.h"

void loadColormapIntoRibbon(GE* ge) {
  if (!ge->shell) return;
}

int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k) {
  return loadCmapEntry(ge, map, name, transparent, value, c, m, y, k);
}

void geInstallEditorHooks() {
  geInstallHooks({loadColormapIntoRibbon, geAddColorToCmap, gePokeDialogs, grSwitchPresentationMode,
                  grDestroyInsetData});
}
