// Creation tools: the arc mirror used when a drawn or converted ellipse's box is
// turned inside out.
#include "gecreate.h"

namespace {

int intoCircle(int a) {
  while (a < 0) a += 3600;
  return a;
}

}  // namespace

void ellFlip(GE*, int* startAngle, int* endAngle, int axis) {
  const int s = intoCircle(axis - *endAngle);
  int e = intoCircle(axis - *startAngle);
  if (e <= s) e += 3600;
  *startAngle = s;
  *endAngle = e;
}
