// The document's user units: what macros and dialogs show lengths in.
#include <cmath>

#include "gecmds.h"
#include "gedoc.h"

namespace {

// A document without unit settings counts in inches of 1000 units, to three places.
int32_t unitSize(const GE* ge) { return ge && ge->cvt.unitSize > 0 ? ge->cvt.unitSize : 1000; }
double places(const GE* ge, double v) {
  const int digits = ge && ge->cvt.unitDigits >= 0 && ge->cvt.unitDigits <= 9 ? ge->cvt.unitDigits : 3;
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

}  // namespace

int32_t grUnitsToDots(GE* ge, double units) {
  const double dots = std::round(places(ge, units) * unitSize(ge));
  if (!(dots > INT32_MIN && dots < INT32_MAX)) return dots > 0 ? INT32_MAX : INT32_MIN;
  return int32_t(dots);
}

double grDotsToUnits(GE* ge, int32_t dots) { return places(ge, double(dots) / unitSize(ge)); }
