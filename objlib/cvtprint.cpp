// Default print set-up records (US Letter or A4, with normal or wide margins), the
// record that applies to the current presentation view, and the conversion between
// document units and typographic points with one decimal.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvtutl2.h"
#include "gedoc.h"
#include "ofruntime.h"

namespace {

constexpr unsigned kLandscape = 1u << 4;

// The record a handle leads to, made zeroed with default contents when missing.
void ensurePrint(GE* ge, GePrintInfo**& handle, int metric, int wide, int profile) {
  if (!handle) {
    handle = static_cast<GePrintInfo**>(gloc(ge, sizeof(GePrintInfo*)));
    if (!handle) return;
    *handle = nullptr;
  }
  if (*handle) return;
  auto* p = static_cast<GePrintInfo*>(gloc(ge, sizeof(GePrintInfo)));
  if (!p) return;
  std::memset(p, 0, sizeof *p);  // a zeroed header and footer definition is an empty one
  grInitBasePrint(ge, p, metric, wide, profile);
  *handle = p;
}

GePrintInfo* held(GePrintInfo** handle) { return handle ? *handle : nullptr; }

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

void grInitBasePrint(GE* ge, GePrintInfo* p, int metric, int wideMargins, int fromProfile) {
  p->pageX = 59750;
  p->pageY = 58000;
  p->pageWidth = p->paperWidth = metric ? 8267 : 8500;
  p->pageHeight = p->paperHeight = metric ? 11692 : 11000;
  const int32_t normal = metric ? 394 : 500, wide = metric ? 788 : 1000;
  p->margins[0] = p->margins[2] = normal;
  p->margins[1] = p->margins[3] = wideMargins ? wide : normal;
  p->scale[0] = p->scale[1] = 100;
  p->bleed = 0;
  p->flags &= ~kLandscape;
  if (fromProfile) readPrintSetup(ge, p);
}

void grInitPresentationPrint(GE* ge, int metric, int wideMargins, int fromProfile) {
  ensurePrint(ge, ge->handoutPrint, metric, wideMargins, fromProfile);
  ensurePrint(ge, ge->notesPrint, metric, wideMargins, fromProfile);
  ensurePrint(ge, ge->outlinePrint, metric, wideMargins, fromProfile);
}

GePrintInfo* grGetPrint(GE* ge) {
  GePrintInfo* p = nullptr;
  if (ge->docKind == 2 && ge->tmpl) {
    switch (ge->tmpl->viewKind) {
      case 4: p = held(ge->outlinePrint); break;
      case 5:
      case 6: p = held(ge->notesPrint); break;
      case 7:
      case 8: p = held(ge->handoutPrint); break;
      default: break;
    }
  }
  return p ? p : &ge->printInfo;
}

double grDotsToPoints(GE*, int units) {
  const double x = double(units) * 10 * 72 / 1000;
  const double r = x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
  return r / 10;
}

int grPointsToDots(GE*, double points) {
  const double tenths = points >= 0 ? std::floor(points * 10) : std::ceil(points * 10);
  const double v = tenths * 1000 / 720;
  return toCoord(v < 0 ? v - 0.5 : v + 0.5);
}
