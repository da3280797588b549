// fromwp6's figure boxes with WPG 2 drawings through towmf: each box a metafile
// whose shapes the walker and wmf2svg read.
#include <gtest/gtest.h>

#include "wmfwalk.h"
#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;

TEST(TowmfWp6, FigureBoxesWithWpg2Drawings) {
  // a polyline of three points, a rectangle and an ellipse, in red
  std::string polyline = le16(0x8000) + le16(3);
  for (auto [x, y] : {std::pair{100, 100}, {1300, 700}, {2200, 100}}) polyline += wpgPoint(x, y);
  std::string rectangle = le16(0x8000) + wpgPoint(400, 300) + wpgPoint(900, 1000) + le16(0) + le16(0);
  std::string ellipse = le16(0x8000) + wpgPoint(1700, 650) + le16(280) + le16(200) + wpgPoint(280, 0) +
                        wpgPoint(280, 0) + le16(0);
  std::string wpg = wpgFile(wpgStart(2400, 1200) + wpgRecord(0x25, bytes({255, 0, 0, 0})) + wpgRecord(0x15, polyline) +
                            wpgRecord(0x18, rectangle) + wpgRecord(0x19, ellipse));
  Doc d;
  int img = d.add(0x6F, imagePacket(wpg), 1);
  BoxStyle st;
  st.builtIn = 0, st.content = 0, st.textId = false;
  int style = d.add(0x31, st.build());
  d.body = text("Picture") + box(1, {style, img}) + text("between") + box(1, {style, img}) + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  writeFile(w.d.file("in.vif"), r.vif);
  KitRun t = runKit("towmf", {"in.vif", "pics.doc"}, w.d.path);
  ASSERT_EQ(t.status, 0) << t.out << t.err;
  for (const char* name : {"pics001.wmf", "pics002.wmf"}) {
    std::string side = readFile(w.d.file(name));
    WmfFile f = walkWmf(side);
    ASSERT_EQ(f.error, "") << name;
    // the polyline of three points, the rectangle (rounded by 0) and the ellipse
    ASSERT_EQ(f.count(0x0325), 1u) << name;
    EXPECT_EQ(f.all(0x0325)[0]->p[0], 3) << name;
    EXPECT_EQ(f.count(0x061C), 1u) << name;
    EXPECT_EQ(f.count(0x0418), 1u) << name;
    if (onSystemPath("wmf2svg")) {
      writeFile(w.d.file("bare.wmf"), side.substr(58));
      EXPECT_EQ(runProgram("/usr/bin/wmf2svg", {"-o", "bare.svg", "bare.wmf"}, w.d.path).status, 0) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(w.d.file("pics003.wmf")));
}

}  // namespace
