// The rasteriser beside ImageMagick on the same page: 500 rectangles and ellipses,
// filled (solid, percentage, linear, radial and rectangular gradients) and stroked
// 10 mils wide, on an 8 x 10 inch page at 300 dpi. ImageMagick ("convert -draw",
// +antialias) draws the same shapes with their foreground colours as solid fills,
// its drawing language having no such gradients. Prints the best of three runs of
// each and the ratio (ours / ImageMagick).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgraster.h"

namespace {

struct Shape {
  int kind;  // 0 rectangle, 1 ellipse
  int x, y, w, h;
  int fill;  // 0 solid, 1 percentage, 2 linear, 3 radial, 4 rectangular
  int colour;
};

const char* const kColours[4] = {"red", "blue", "lime", "yellow"};

}  // namespace

const char kUsage[] =
    "usage: imgraster_bench\n"
    "  The rasteriser beside ImageMagick on the same page: 500 rectangles and ellipses,\n"
    "  filled (solid, percentage, linear, radial and rectangular gradients) and stroked\n"
    "  10 mils wide, on an 8 x 10 inch page at 300 dpi.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  std::srand(63);
  Shape shapes[500];
  for (Shape& s : shapes) {
    s.kind = std::rand() % 2;
    s.w = 300 + std::rand() % 1200;
    s.h = 300 + std::rand() % 1200;
    s.x = std::rand() % (8000 - s.w);
    s.y = std::rand() % (10000 - s.h);
    s.fill = std::rand() % 5;
    s.colour = std::rand() % 4;
  }
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  mlKvColormap(&ge);
  st.dataDir = KV_SUITE_DATA;
  const int cmyk[4][4] = {{0, 255, 255, 0}, {255, 255, 0, 0}, {255, 0, 255, 0}, {0, 0, 255, 0}};
  int index[4], black = mlLoadCmapEntry(&ge, 0, "benchblack", 0, 0, 0, 0, 255, 0);
  for (int i = 0; i < 4; i++)
    index[i] = mlLoadCmapEntry(&ge, 0, kColours[i], 0, cmyk[i][0], cmyk[i][1], cmyk[i][2], cmyk[i][3], 0);
  const int kinds[5] = {5, 5, 2, 3, 4};
  std::string draw = "stroke black stroke-width 3 ";
  for (const Shape& s : shapes) {
    cvtInitAttrs(&ge, &st.curAttrs);
    int32_t* w = st.curAttrs.w;
    w[TA_FILL_TYPE] = kinds[s.fill];
    w[TA_FILL_PAT] = s.fill == 1 ? 500 : 1000;
    w[TA_FILL_FG] = index[s.colour];
    w[TA_FILL_BG] = index[(s.colour + 1) % 4];
    w[TA_LINE_TYPE] = 5;
    w[TA_LINE_PAT] = 1000;
    w[TA_LINE_FG] = w[TA_LINE_BG] = black;
    w[TA_THICKNESS] = 10;
    w[TA_STYLE] = 0;
    w[TA_SHADOW_TYPE] = 0;
    auto px = [](int mils) { return mils * 300 / 1000; };
    char one[160];
    if (s.kind == 0) {
      CvtRect(&ge, &st, s.x, s.y, s.x + s.w, s.y + s.h);
      std::snprintf(one, sizeof one, "fill %s rectangle %d,%d %d,%d ", kColours[s.colour], px(s.x), px(s.y),
                    px(s.x + s.w), px(s.y + s.h));
    } else {
      CvtEllipse(&ge, &st, Point{s.x + s.w / 2, s.y + s.h / 2}, s.w, s.h, 0, 3600);
      std::snprintf(one, sizeof one, "fill %s ellipse %d,%d %d,%d 0,360 ", kColours[s.colour], px(s.x + s.w / 2),
                    px(s.y + s.h / 2), px(s.w / 2), px(s.h / 2));
    }
    draw += one;
  }
  int width = 0, height = 0;
  const double ours = bestOf(3, [&]() {
    st.xRes = st.yRes = 300;
    st.imgDepth = 24;
    int status = 0;
    if (thing* out = do_digitize_drawing(&ge, &st, ge.paintList, &status, nullptr)) {
      width = st.imgWidth;
      height = st.imgHeight;
      disposeThing(&ge, out, 1);
    }
  });
  const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                              " xc:white +antialias -draw '" + draw + "' -depth 8 ppm:- > /dev/null";
  const double peer = bestOf(3, [&]() {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "convert failed\n");
  });
  std::printf("500 shapes at 300 dpi (%dx%d)  ours %8.3f s   convert -draw %8.3f s   ratio %.2f (target <= 1)\n",
              width, height, ours, peer, ours / peer);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
