// The AFM reader against the peer reader of python3-fonttools, over every file of the
// base font set as the URW files give it: codes from the files' own C values, and
// from our Latin-1 encoding file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fontlayer.h"
#include "kvtfm.h"
#include "suitedirs.h"

namespace {

struct PeerGlyph {
  int code, width, llx, lly, urx, ury;
};

struct PeerFont {
  int bbox[4] = {};
  int underlinePosition = 0, underlineThickness = 0, xHeight = 0, capHeight = 0;
  std::map<std::string, PeerGlyph> glyphs;
};

PeerFont peerRead(const std::string& path) {
  std::string cmd = "/usr/bin/python3 " KV_TEST_DATA "/afmdump.py '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
  PeerFont f;
  std::istringstream in(out);
  std::string key;
  while (in >> key) {
    if (key == "FontBBox") in >> f.bbox[0] >> f.bbox[1] >> f.bbox[2] >> f.bbox[3];
    else if (key == "UnderlinePosition") in >> f.underlinePosition;
    else if (key == "UnderlineThickness") in >> f.underlineThickness;
    else if (key == "XHeight") in >> f.xHeight;
    else if (key == "CapHeight") in >> f.capHeight;
    else if (key == "C") {
      std::string name;
      PeerGlyph g;
      in >> name >> g.code >> g.width >> g.llx >> g.lly >> g.urx >> g.ury;
      f.glyphs[name] = g;
    }
  }
  return f;
}

// Latin-1 codes of our encoding file, by glyph name.
std::map<std::string, int> latin1Codes() {
  std::ifstream in(KV_TEXTFONTS_SUITE "/fontmetrics/latin1.enc");
  std::map<std::string, int> codes;
  std::string line;
  while (std::getline(in, line)) {
    int code;
    char name[64];
    if (std::sscanf(line.c_str(), "C %d ; N %63s", &code, name) == 2) codes[name] = code;
  }
  return codes;
}

void expectBox(const XCharStruct* c, const PeerGlyph& g, const std::string& what) {
  EXPECT_EQ(c->width, g.width) << what;
  EXPECT_EQ(c->lbearing, g.llx) << what;
  EXPECT_EQ(c->rbearing, g.urx) << what;
  EXPECT_EQ(c->ascent, g.ury) << what;
  EXPECT_EQ(c->descent, -g.lly) << what;
}

class AfmPeer : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    initFontCache();
  }
  void TearDown() override {
    FreeFontCache();
    RuveCorvexDir = nullptr;
  }
};

TEST_P(AfmPeer, MetricsEqualThePeerReader) {
  const std::string name = GetParam();
  char* path = kvFontmetricsPathname(name.c_str());
  PeerFont peer = peerRead(path);
  std::free(path);
  ASSERT_FALSE(peer.glyphs.empty());

  for (const char* encoding : {static_cast<const char*>(nullptr), "latin1.enc"}) {
    SCOPED_TRACE(encoding ? encoding : "codes from C");
    TargetMetrics* tm = nullptr;
    int size = 0;
    ASSERT_EQ(getAfmMetrics(name.c_str(), &tm, &size, encoding), 1);
    EXPECT_EQ(size, 500);
    EXPECT_EQ(tm->font->ascent, peer.bbox[3]);
    EXPECT_EQ(tm->font->descent, -peer.bbox[1]);
    EXPECT_EQ(tm->font->xfont->ascent, peer.bbox[3]);
    EXPECT_EQ(tm->underlinePosition, peer.underlinePosition);
    EXPECT_EQ(tm->underlineThickness, peer.underlineThickness);
    EXPECT_EQ(tm->xHeight, peer.xHeight ? peer.xHeight : 450);
    EXPECT_EQ(tm->capHeight, peer.capHeight);
    XFontStruct* x = tm->font->xfont;

    std::map<int, int> uses;  // glyphs per code: a shared code keeps the file's last
    std::map<std::string, int> codes;
    if (encoding) {
      for (auto& [glyph, code] : latin1Codes())
        if (peer.glyphs.count(glyph)) codes[glyph] = code;
    } else {
      for (auto& [glyph, g] : peer.glyphs)
        if (g.code >= 0) codes[glyph] = g.code;
    }
    for (auto& [glyph, code] : codes) uses[code]++;
    int compared = 0;
    for (auto& [glyph, code] : codes) {
      if (uses[code] != 1) continue;
      expectBox(getCharStruct(static_cast<unsigned short>(code), x), peer.glyphs[glyph], glyph);
      compared++;
    }
    EXPECT_GT(compared, 0);
    void* p = tm;
    freeTargetMetrics(&p);
  }
}

INSTANTIATE_TEST_SUITE_P(BaseFontSet, AfmPeer, ::testing::ValuesIn(kvBaseFontSet),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace
