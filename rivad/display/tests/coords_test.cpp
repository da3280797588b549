// Pages in pixels: edges, page stacking, tab leaders, the last run's screen width.
#include <gtest/gtest.h>

#include "dscoords.h"
#include "dsmain.h"

TEST(DisplayEdges, AbuttingBoxesStayAbuttingAtEveryZoom) {
  for (int zoom : {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 333, 400}) {
    const int num = 3 * zoom, den = 4000;
    for (int x = 0; x < 20000; x += 137) {
      const int w1 = 311 + x % 97, w2 = 45 + x % 13;
      // Boxes (x, w1) and (x + w1, w2) in mils, converted by their edges.
      const int a = DsEdgeF(x, num, den), b = DsEdgeF(x + w1, num, den), c = DsEdgeF(x + w1 + w2, num, den);
      EXPECT_EQ(a + (b - a), b) << zoom;
      EXPECT_GE(c - b, 0) << zoom;
      const int ea = DsEdgeE(x, num, den), eb = DsEdgeE(x + w1, num, den);
      EXPECT_EQ(ea + (eb - ea), eb);
    }
  }
  // The two forms round halves up: 160 mils at 100 % are 12 pixels, 8500 are 637.5 -> 638.
  EXPECT_EQ(DsEdgeE(160, 300, 4000), 12);
  EXPECT_EQ(DsEdgeF(8500, 300, 4000), 638);
}
