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
#include "peerdump.h"
#include "suitedirs.h"

namespace {

struct PeerGlyph {
  int code, width, llx, lly, urx, ury;
};

struct PeerFont {
  // The zeros stand for keys the dump does not give; the x-height comparison in the test relies on
  // that.
  int bbox[4] = {};
  int underlinePosition = 0, underlineThickness = 0, xHeight = 0, capHeight = 0;
  std::map<std::string, PeerGlyph> glyphs;
};

// Reads the dump word by word. An unknown key is skipped, and so are its values, since each of
// them is then tried as a key in turn.
PeerFont peerRead(const std::string& path) {
  const std::string out = peerAfmDump(path);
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
    // Only lines that yield both the code and the name count; %63s leaves room for the closing
    // null in name.
    if (std::sscanf(line.c_str(), "C %d ; N %63s", &code, name) == 2) codes[name] = code;
  }
  return codes;
}

// Descent counts downwards from the baseline and the box's lower edge upwards, so lly = -14 is
// expected as descent 14.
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

  // The first round takes the codes from the file's C values, the second from latin1.enc. Each
  // starts with a null tm and frees its metrics at the end.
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
    // Without an XHeight in the file the peer value stays 0, and the reader is expected to fall
    // back to 450.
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
      // Of the glyphs sharing a code only one can hold the slot, so the boxes of the others would
      // not match.
      if (uses[code] != 1) continue;
      expectBox(getCharStruct(static_cast<unsigned short>(code), x), peer.glyphs[glyph], glyph);
      compared++;
    }
    // Without this check the test would pass even if no glyph was left to compare.
    EXPECT_GT(compared, 0);
    // freeTargetMetrics takes the address of a void pointer, so the typed pointer is copied first;
    // tm itself keeps its old value and must not be used afterwards.
    void* p = tm;
    freeTargetMetrics(&p);
  }
}

// The first three letters name each test, so tmr.afm runs as tmr: a gtest parameter name may not
// contain the dot and has to be unique in the set.
INSTANTIATE_TEST_SUITE_P(BaseFontSet, AfmPeer, ::testing::ValuesIn(kvBaseFontSet),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace

namespace {

// Small AFM texts read from memory: the reader's rules case by case.
struct AfmCase {
  const char* what;
  const char* text;
  const char* encoding;  // encoding file, or null for the file's own C values
};

class AfmRules : public ::testing::Test {
 protected:
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    initFontCache();
  }
  void TearDown() override {
    void* p = tm;
    freeTargetMetrics(&p);
    FreeFontCache();
    RuveCorvexDir = nullptr;
  }
  // Parses the text through a memory stream and keeps the result in tm. The old pointer is
  // overwritten, so a test that reads twice with success has to free the first metrics itself;
  // TearDown frees only the last.
  bool read(const std::string& text, const char* encoding = nullptr) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    int size = 0;
    int ok = readAfmMetrics(f, &tm, &size, encoding);
    std::fclose(f);
    return ok == 1;
  }
  const XCharStruct* box(int code) { return getCharStruct(static_cast<unsigned short>(code), tm->font->xfont); }
  TargetMetrics* tm = nullptr;
};

const char kHead[] = "EncodingScheme FontSpecific\nFontBBox -50 -250 1000 900\n";

// Neither line has a B entry. Bit 0 of metricsFlags records that, and the heights come from the
// FontBBox in kHead: 900 up and 250 down.
TEST_F(AfmRules, LinesWithoutBoxesTakeTheFontHeights) {
  ASSERT_TRUE(read(std::string(kHead) + "StartCharMetrics 2\nC 65 ; WX 600 ; N A ;\nC 66 ; W 500 0 ; N B ;\n"));
  EXPECT_EQ(tm->metricsFlags & 1, 1);
  EXPECT_EQ(box(65)->ascent, 900);
  EXPECT_EQ(box(65)->descent, 250);
  EXPECT_EQ(box(65)->lbearing, 0);
  EXPECT_EQ(box(66)->width, 500);
  EXPECT_EQ(tm->xHeight, 450);  // none given
}

// FontBoundingBox gives width, height and origin, so the top is 1200 - 250 = 950. An XHeight of 0
// counts as not given and leads to 450 as well.
TEST_F(AfmRules, FontBoundingBoxGivesHeightsFromItsOrigin) {
  ASSERT_TRUE(read("EncodingScheme FontSpecific\nFontBoundingBox 1000 1200 -50 -250\nXHeight 0\n"
                   "StartCharMetrics 1\nC 65 ; WX 600 ; N A ; B 0 0 600 700 ;\n"));
  EXPECT_EQ(tm->font->ascent, 950);
  EXPECT_EQ(tm->font->descent, 250);
  EXPECT_EQ(tm->xHeight, 450);
  EXPECT_EQ(tm->metricsFlags & 1, 0);
}

// The character with code -1 gets slot 0, and the same code is found by name afterwards in the
// encoding FontSpecific.
TEST_F(AfmRules, UnencodedGlyphsLandOnCodeZero) {
  ASSERT_TRUE(read(std::string(kHead) + "StartCharMetrics 2\nC 65 ; WX 600 ; N A ;\nC -1 ; WX 500 ; N foo ;\n"));
  EXPECT_EQ(box(0)->width, 500);
  int* code = nullptr;
  ASSERT_EQ(kvGetCharacterCode("FontSpecific", "foo", &code), nullptr);
  EXPECT_EQ(*code, 0);
}

TEST_F(AfmRules, RowsAndTheNoBreakSpace) {
  std::string lines = "StartCharMetrics 4\nC 32 ; WX 250 ; N space ;\nC 65 ; WX 600 ; N A ;\nC 255 ; WX 1 ; N y ;\n";
  ASSERT_TRUE(read(kHead + lines));
  XFontStruct* x = tm->font->xfont;
  EXPECT_EQ(x->min_char_or_byte2, 32u);
  EXPECT_EQ(x->max_char_or_byte2, 255u);
  EXPECT_EQ(x->max_byte1, 0u);
  EXPECT_EQ(box(160)->width, 250);  // a copy of the space
  void* p = tm;
  freeTargetMetrics(&p);
  // Code 322 is 1 * 256 + 66 and needs a second row, so max_byte1 goes from 0 to 1, while 65 stays
  // in the first row.
  ASSERT_TRUE(read(kHead + lines + "C 322 ; WX 700 ; N Lslash ;\n"));
  x = tm->font->xfont;
  EXPECT_EQ(x->max_byte1, 1u);
  EXPECT_EQ(box(322)->width, 700);
  EXPECT_EQ(box(65)->width, 600);
}

TEST_F(AfmRules, MoreLinesThanAnnouncedAreIgnored) {
  ASSERT_TRUE(read(std::string(kHead) + "StartCharMetrics 1\nC 65 ; WX 600 ; N A ;\nC 66 ; WX 700 ; N B ;\n"));
  EXPECT_EQ(box(65)->width, 600);
  // Had B been read, this would be 66.
  EXPECT_EQ(tm->font->xfont->max_char_or_byte2, 65u);
}

TEST_F(AfmRules, GlyphsOutsideTheEncodingAreLeftOut) {
  // With an encoding file the C values do not count: A moves from 1 to 65, and notlatin, which the
  // encoding does not have, gets no slot at all.
  ASSERT_TRUE(read(std::string(kHead) + "StartCharMetrics 2\nC 1 ; WX 600 ; N A ;\nC 2 ; WX 700 ; N notlatin ;\n",
                   "latin1.enc"));
  EXPECT_EQ(box('A')->width, 600);  // placed at its Latin-1 code
  EXPECT_EQ(tm->font->xfont->min_char_or_byte2, unsigned('A'));
  EXPECT_EQ(tm->font->xfont->max_char_or_byte2, unsigned('A'));
  EXPECT_STREQ(tm->encodingName, "ISOLatin1Encoding");
}

// A failed read has to leave tm null. In the case where no character is kept, the one announced
// line has no N entry, so the table would be empty.
TEST_F(AfmRules, FailedReads) {
  const AfmCase cases[] = {
      {"FontBBox of two numbers", "EncodingScheme X\nFontBBox 1 2\nStartCharMetrics 1\nC 65 ; N A ;\n", nullptr},
      {"no scheme", "FontBBox 0 0 1 1\nStartCharMetrics 1\nC 65 ; WX 1 ; N A ;\n", nullptr},
      {"W of one number", "EncodingScheme X\nStartCharMetrics 1\nC 65 ; W 600 ; N A ;\n", nullptr},
      {"B of three numbers", "EncodingScheme X\nStartCharMetrics 1\nC 65 ; N A ; B 1 2 3 ;\n", nullptr},
      {"no StartCharMetrics", "EncodingScheme X\nFontBBox 0 0 1 1\n", nullptr},
      {"no character kept", "EncodingScheme X\nStartCharMetrics 1\nC 65 ; WX 1 ;\nEndCharMetrics\n", nullptr},
      {"count not a number", "EncodingScheme X\nStartCharMetrics many\nC 65 ; N A ;\n", nullptr},
      {"unreadable encoding file", "EncodingScheme X\nStartCharMetrics 1\nC 65 ; N A ;\n", "missing.enc"},
  };
  for (const AfmCase& c : cases) {
    EXPECT_FALSE(read(c.text, c.encoding)) << c.what;
    EXPECT_EQ(tm, nullptr) << c.what;
  }
}

}  // namespace
