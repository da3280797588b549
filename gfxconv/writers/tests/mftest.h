// A fresh document with one page for the metafile writers' tests, the drawing of
// every kind that the peers read, and little-endian readers of what was written.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "fontsuite.h"
#include "gedoc.h"

inline int le16(const std::string& b, size_t at) { return int16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
inline uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint16_t(le16(b, at))) | uint32_t(uint16_t(le16(b, at + 2))) << 16;
}

// The bytes of lower-case hexadecimal text; every line but the last must hold
// `digits` digits, else the result is empty.
inline std::string fromHexLines(const std::string& hex, size_t digits) {
  std::string joined;
  size_t start = 0;
  for (size_t nl = hex.find('\n'); nl != std::string::npos; start = nl + 1, nl = hex.find('\n', start)) {
    if (nl - start != digits) return {};
    joined += hex.substr(start, nl - start);
  }
  joined += hex.substr(start);
  if (joined.find_first_not_of("0123456789abcdef") != std::string::npos) return {};
  std::string bytes;
  for (size_t i = 0; i + 1 < joined.size(); i += 2) bytes += char(std::stoi(joined.substr(i, 2), nullptr, 16));
  return bytes;
}

class MetafileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mfwriteXXXXXX";
    dir = mkdtemp(tmpl);
    static const bool fonts = startTestFontLayer();
    ASSERT_TRUE(fonts);
    if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
    fresh();
  }
  void TearDown() override {
    release();
    if (!HasFailure()) std::system(("rm -rf " + dir).c_str());
  }
  // A new document of one page with the default colours, its pattern file and
  // colour names those of the suite.
  void fresh() {
    release();
    state = std::make_unique<CvtState>();
    st = state.get();
    ge = GE{};
    mlInit(&ge, st);
    ResetGEstate(&ge);
    cvtAppendPage(&ge, st, &ge.defAttr);
    ge.paintList = &ge.pages[0].group;
    st->homeDir = const_cast<char*>(KV_GFXCONV_SUITE);
    st->dataDir = KV_GFXCONV_SUITE "/eng";
    mlKvColormap(&ge);
  }
  void release() {
    if (!state) return;
    mlCleanupCvt(&ge, st);
    mlFreeDocument(&ge);
    state.reset();
    st = nullptr;
  }
  std::string p(const std::string& name) const { return dir + "/" + name; }
  void attr(int word, int value) { taSet(st->curAttrs, word, value); }
  int rgb(int r, int g, int b, int transparent = 0) { return NoDupLoadRGBCmapEntry(&ge, nullptr, 0, 0, r, g, b, transparent); }
  // A red-edged, yellow-filled drawing attribute set of the given line width.
  void styled(int width) {
    attr(TA_LINE_FG, rgb(255, 0, 0));
    attr(TA_THICKNESS, width);
    attr(TA_FILL_TYPE, 5);
    attr(TA_FILL_PAT, 1000);
    attr(TA_FILL_FG, rgb(255, 255, 0));
    attr(TA_FILL_BG, rgb(255, 255, 255));
  }
  thing* text(int x, int y, const char* font, int points, const char* chars, int angle = 0) {
    ThingAttr a = st->curAttrs;
    a.w[TA_FONT] = CvtGetIndexToKvFonts(&ge, st, font);
    a.w[TA_SIZE] = points * 10000;
    a.w[TA_ANGLE] = angle;
    return CvtAttrText(&ge, st, {x, y}, &a, int(std::strlen(chars)), chars, 0, 0);
  }
  // An image of the given depth: 1 bit (a checker) or 8 bits (a colour ramp of its
  // own map, entry 0 transparent when asked).
  thing* image(int x, int y, int depth, bool transparent = false, int width = 16, int height = 8) {
    st->imgWidth = width;
    st->imgHeight = height;
    st->imgDepth = depth;
    st->xRes = st->yRes = 16;
    int map = 0;
    if (depth == 8) {
      map = MakeNewCmap(&ge);
      for (int i = 0; i < 4; i++)
        NoDupLoadRGBCmapEntry(&ge, nullptr, map, 8, 60 * i, 255 - 60 * i, 100, i == 0 && transparent);
    }
    thing* t = CvtImage(&ge, st, x, y);
    if (!t) return nullptr;
    auto* im = static_cast<ImageData*>(t->data);
    im->cmapNumber = map;
    for (int r = 0; r < im->height; r++)
      for (int c = 0; c < im->rowBytes; c++)
        im->pixels[r * im->rowBytes + c] = uint8_t(depth == 1 ? ((r & 1) ? 0xAA : 0x55) : (c / 4) % 4);
    return t;
  }
  // One thing of every kind, with shadows, arrowheads, markers, texts and fills.
  void everyKind() {
    styled(20);
    attr(TA_L_ARROW, 1);
    attr(TA_R_ARROW, 3);
    CvtLine(&ge, st, 500, 500, 3000, 800);
    attr(TA_L_ARROW, 0);
    attr(TA_R_ARROW, 0);
    attr(TA_SHADOW_TYPE, 1);
    attr(TA_SHADOW_COLOR, rgb(128, 128, 128));
    attr(TA_SHADOW_X, 100);
    attr(TA_SHADOW_Y, 100);
    CvtRect(&ge, st, 500, 1200, 2000, 2200);
    attr(TA_SHADOW_TYPE, 3);
    CvtRoundRect(&ge, st, 2500, 1200, 4000, 2200, 200, 200);
    attr(TA_SHADOW_TYPE, 0);
    attr(TA_FILL_TYPE, 0);
    attr(TA_FILL_PAT, 7);
    CvtEllipse(&ge, st, {1200, 3000}, 1200, 800, 0, 3600);
    attr(TA_FILL_PAT, 2);
    CvtEllipse(&ge, st, {3000, 3000}, 1200, 1200, 0, 900);
    attr(TA_FILL_TYPE, 5);
    attr(TA_FILL_PAT, 400);
    attr(TA_MARKER, 2);
    const Point zig[5] = {{500, 4000}, {1500, 4800}, {2500, 4000}, {3500, 4800}, {500, 4000}};
    CvtPoly(&ge, st, zig, 5);
    attr(TA_MARKER, 0);
    text(500, 5500, "Helvetica", 12, "Plain text");
    text(500, 6000, "Times", 18, "Turned", 450000);
    text(3000, 5500, "Courier", 10, "Mono");
    image(500, 6500, 1);
    image(2500, 6500, 8);
  }
  GE ge{};
  std::unique_ptr<CvtState> state;
  CvtState* st = nullptr;
  std::string dir;
};
