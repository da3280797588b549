// The shell's services. The ribbon belongs to the window, so a document without
// one (a converter's, a test's) has nothing to refill.
#include "geshell.h"

#include <cstdio>
#include <cstdlib>

#include "cmaps.h"
#include "gedoc.h"
#include "ofruntime.h"

void loadColormapIntoRibbon(GE* ge) {
  if (!ge->shell) return;
}

int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k) {
  return loadCmapEntry(ge, map, name, transparent, value, c, m, y, k);
}

namespace {

// A profile value in inches as thousandths; false when unset, empty or negative.
bool inchesSetting(int key, int32_t* out) {
  char name[16];
  std::snprintf(name, sizeof name, "%d", key);
  const char* v = UPbyName(name);
  if (!v || !*v) return false;
  const int value = int(std::strtod(v, nullptr) * 1000);
  if (value < 0) return false;
  *out = value;
  return true;
}

}  // namespace

void readPrintSetup(GE*, GePrintInfo* print) {
  int32_t v;
  if (inchesSetting(5300, &v)) print->paperWidth = v;
  if (inchesSetting(5301, &v)) print->paperHeight = v;
  if (inchesSetting(5304, &v) && v < print->paperWidth) print->margins[0] = v;
  if (inchesSetting(5305, &v) && v < print->paperWidth) print->margins[2] = v;
  if (inchesSetting(5302, &v) && v < print->paperHeight) print->margins[1] = v;
  if (inchesSetting(5303, &v) && v < print->paperHeight) print->margins[3] = v;
  if (inchesSetting(5306, &v))
    for (int i = 0; i < 4; i++) print->hdrFtr.pages[i].headerHeight = v;
  if (inchesSetting(5307, &v))
    for (int i = 0; i < 4; i++) print->hdrFtr.pages[i].footerHeight = v;
}
