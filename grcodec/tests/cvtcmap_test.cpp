// Colour maps of converted documents and colour texts: every X11 colour name
// against showrgb, the "#" and transparent forms, the fallback words over a small
// colour-name file, the two fixed image maps and the map transforms.
#include "cvtcmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cmaps.h"
#include "cvtfixture.h"

namespace {

// The call with a last argument of 1 comes before each change of homeDir and at the end of each
// test, so that what the parser keeps from one colour file does not reach the next.
class ColorParseTest : public CvtTest {
 protected:
  void SetUp() override {
    CvtTest::SetUp();
    KVParseColor(&ge, st, "", 1);
    st->homeDir = const_cast<char*>(KV_GRCODEC_SUITE);
  }
  void TearDown() override {
    KVParseColor(&ge, st, "", 1);
    CvtTest::TearDown();
  }
  // The parsed colour as "r g b", or "null".
  std::string parse(const char* text) {
    uint8_t* c = KVParseColor(&ge, st, text, 0);
    if (!c) return "null";
    std::string out = std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
    // The parser hands over allocated memory, so the components are copied into the text before it
    // is released.
    gfree(&ge, c);
    return out;
  }
  // Uses a colour-name file of the given lines instead of the suite's.
  void useFile(const std::string& lines) {
    KVParseColor(&ge, st, "", 1);
    dir = ::testing::TempDir();
    // The temporary stream closes at the end of this statement, so the lines are in the file
    // before any look-up opens it.
    std::ofstream(dir + "/kvrgb.txt") << lines;
    // homeDir borrows the characters of dir. That is why dir is a member: a local string would be
    // gone when the test calls parse.
    st->homeDir = const_cast<char*>(dir.c_str());
  }
  std::string dir;
};

TEST_F(ColorParseTest, EveryX11NameAsShowrgbPrintsIt) {
  FILE* p = popen("showrgb", "r");
  ASSERT_NE(p, nullptr);
  char line[300];
  int names = 0;
  while (std::fgets(line, sizeof line, p)) {
    int r, g, b, used = 0;
    // The %n is not counted in the result, hence 3. It stores the offset of the name behind the
    // white space, so names with blanks in them stay whole.
    ASSERT_EQ(std::sscanf(line, "%d %d %d %n", &r, &g, &b, &used), 3);
    std::string name = line + used;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    EXPECT_EQ(parse(name.c_str()), std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b))
        << name;
    names++;
  }
  pclose(p);
  // popen can succeed even when the shell finds no showrgb. The loop then runs zero times, and
  // only this count makes the test fail.
  EXPECT_GT(names, 700);
  // Letter case is ignored.
  EXPECT_EQ(parse("GHOST WHITE"), "248 248 255");
}

TEST_F(ColorParseTest, HashTransparentAndFallbackForms) {
  struct Case {
    const char* text;
    const char* rgb;
  };
  // Single digits are not scaled up, so "#fff" is 15 and not 255, while three or four digits per
  // component come down to 8 bits. Five digits or none give null. The word "none" counts at offset
  // 0 or 1, which is why "nonexistent-colour" is white and "xxnone" is not. A name the file lacks
  // ends as black.
  const Case cases[] = {
      {"#fff", "15 15 15"},
      {"#ff8000", "255 128 0"},
      {"#fff000000", "255 0 0"},
      {"#FFFF00000000", "255 0 0"},
      {"#12345", "null"},
      {"#", "null"},
      {"none", "255 255 255"},
      {"TRANS", "255 255 255"},
      {"transparent", "255 255 255"},
      {"xnone", "255 255 255"},
      {"nonexistent-colour", "255 255 255"},
      {"xxnone", "0 0 0"},  // looked up in the file, where nothing matches
      {"dark BLUE shade", "0 0 255"},
      {"bright red thing", "255 0 0"},
      {"Reddish", "0 0 0"},  // neither "red" nor "RED"
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.rgb) << c.text;
}

TEST_F(ColorParseTest, SmallFileCases) {
  // Leading blanks, tabs and lines without a name must not stop the search: "pine green" stands
  // behind two nameless lines and is still found.
  useFile("  173 216 230 light blue\n\t0 0 255\tblue\n1 2 3\n4 5 6   \n7 8 9 pine green\n");
  EXPECT_EQ(parse("Light Blue"), "173 216 230");
  EXPECT_EQ(parse("dark BLUE shade"), "0 0 255");
  EXPECT_EQ(parse("Black"), "0 0 0") << "no fallback word in mixed case, and the file lacks black";
  EXPECT_EQ(parse("PINE GREEN"), "7 8 9");
  useFile("1 2 3 one\nsome words\n7 8 9 nine\n");
  EXPECT_EQ(parse("one"), "1 2 3");
  EXPECT_EQ(parse("nine"), "null") << "a line that does not begin with numbers ends the search";
  useFile("300 -5 20 loud\n");
  // Components are limited to the byte range: 300 becomes 255 and -5 becomes 0.
  EXPECT_EQ(parse("loud"), "255 0 20");
  KVParseColor(&ge, st, "", 1);
  st->homeDir = const_cast<char*>("/nonexistent-dir");
  // With no file to open the result is null even for a fallback word, unlike the black of a name
  // that is merely not found.
  EXPECT_EQ(parse("blue"), "null");
  EXPECT_EQ(parse("#00ff00"), "0 255 0") << "the # forms need no file";
}

TEST_F(ColorParseTest, ReadPositionIsRestored) {
  readFrom("abc");
  // One character is read first, so that a look-up which reset the stream to its start would show
  // up as a changed position.
  st->getcFn(&ge, st);
  const uint8_t* pos = st->inPos;
  EXPECT_EQ(parse("snow"), "255 250 250");
  EXPECT_EQ(st->inPos, pos);
  EXPECT_EQ(st->inSize, 3);
}

TEST(ColorWords, HexitAndWordSteps) {
  EXPECT_EQ(Hexit('7'), 7);
  EXPECT_EQ(Hexit('b'), 11);
  EXPECT_EQ(Hexit('F'), 15);
  // Hexit does not reject other letters: 'G' is 71, so the result is 23.
  EXPECT_EQ(Hexit('G'), 'G' - 48);
  EXPECT_STREQ(SkipWhite(" \t x"), "x");
  EXPECT_STREQ(SkipTillWhite("ab\ncd"), "\ncd");
  EXPECT_STREQ(KVNextWord("ab \t cd ef"), "cd ef");
  // Without a second word the result is null, not an empty string.
  EXPECT_EQ(KVNextWord("abc"), nullptr);
}

class CmapTest : public CvtTest {
 protected:
  const NamedColor& entry(int map, int i) { return ge.cmaps[map].entries[i]; }
  std::string cmyk(int map, int i) {
    const NamedColor& e = entry(map, i);
    return std::to_string(e.cyan) + " " + std::to_string(e.magenta) + " " + std::to_string(e.yellow) + " " +
           std::to_string(e.black);
  }
  void TearDown() override {
    // The maps hang on ge, so they are released before the base class takes its state down.
    mlFreeCMap(&ge);
    CvtTest::TearDown();
  }
};

TEST_F(CmapTest, DefaultImageMap) {
  mlKvColormap(&ge);
  ASSERT_EQ(ge.cmapCount, 1);
  EXPECT_EQ(ge.cmaps[0].count, kDefaultPaletteSize);
  const int map = MakeNewCmap(&ge);
  EXPECT_EQ(map, 1);
  mlLoadKvImDefCmap(&ge, nullptr, map);
  ASSERT_EQ(ge.cmaps[map].count, 256);
  EXPECT_TRUE(entry(map, 0).key & kColorTransparent);
  EXPECT_STREQ(entry(map, 0).name, "Transparent");
  const struct {
    int index;
    const char* cmyk;
  } rows[] = {{1, "0 0 0 255"},       {2, "0 0 0 0"},       {3, "128 128 128 127"}, {4, "190 190 66 65"},
              {8, "255 255 0 0"},      {9, "190 66 190 65"}, {213, "0 0 255 0"},     {218, "0 0 0 0"},
              {219, "0 0 0 0"}};
  // Red is 255 - cyan - black, and likewise for the others. Row 3 is black: each ink starts at 255
  // and half of that, 127, moves into K, leaving 128. Row 4 has 255 - 190 - 65 = 0 for red and
  // green and 255 - 66 - 65 = 124 for blue.
  for (const auto& r : rows) EXPECT_EQ(cmyk(map, r.index), r.cmyk) << r.index;
  EXPECT_STREQ(entry(map, 3).name, "color003");
  EXPECT_STREQ(entry(map, 255).name, "color255");
}

TEST_F(CmapTest, MonochromeImageMap) {
  mlKvColormap(&ge);
  const int map = MakeNewCmap(&ge);
  createCmap(&ge, map);
  ASSERT_EQ(ge.cmaps[map].count, 256);
  EXPECT_EQ(cmyk(map, 1), "0 0 0 255");
  EXPECT_EQ(cmyk(map, 2), "0 0 0 0");
  int grey = 3;
  // The four greys fill entries 3 to 6, so the colour cube starts at 7.
  for (int k : {127, 63, 33, 12}) EXPECT_EQ(cmyk(map, grey++), "0 0 0 " + std::to_string(k));
  // The first cube point: red and green 0, blue 50 percent (127): c, m 255, y 128,
  // half of the common 128 taken into K.
  EXPECT_EQ(cmyk(map, 7), "191 191 64 64");
  // The last cube point: red and green 100 percent, blue 95 (242).
  EXPECT_EQ(cmyk(map, 216), "0 0 13 0");
  EXPECT_EQ(cmyk(map, 217), "0 0 0 0");
  EXPECT_STREQ(entry(map, 2).name, "White");
  EXPECT_STREQ(entry(map, 100).name, "color100");
}

TEST_F(CmapTest, NoDuplicateEntries) {
  mlKvColormap(&ge);
  const int count = ge.cmaps[0].count;
  EXPECT_EQ(NoDupLoadCmapEntry(&ge, nullptr, 0, 0, 0, 0, 255, 0, nullptr), 1);
  EXPECT_EQ(ge.cmaps[0].count, count);
  // The same black with the flag set is not a duplicate, so it is appended at the old count.
  // Without a name it is called after its index.
  EXPECT_EQ(NoDupLoadCmapEntry(&ge, nullptr, 0, 0, 0, 0, 255, 1, nullptr), count);
  EXPECT_EQ(std::string(entry(0, count).name), "Color " + std::to_string(count));
  EXPECT_EQ(NoDupLoadRGBCmapEntry(&ge, nullptr, 0, 0, 255, 0, 0, 0), 7) << "Red of the palette";
  // With a shift of 8 the component 65535 becomes 255, and the same palette entry is found.
  EXPECT_EQ(NoDupLoadRGBCmapEntry(&ge, nullptr, 0, 8, 65535, 0, 0, 0), 7) << "16-bit components";
  EXPECT_EQ(NoDupLoadRGBCmapEntryWithName(&ge, nullptr, 0, 0, 1, 2, 3, 0, "mine"), count + 1);
  EXPECT_STREQ(entry(0, count + 1).name, "mine");
  int r, g, b;
  ExtractRGBCmapEntry(&ge, nullptr, 0, count + 1, &r, &g, &b);
  EXPECT_EQ(r * 65536 + g * 256 + b, 1 * 65536 + 2 * 256 + 3);
  EXPECT_EQ(LoadRGBCmapEntry(&ge, nullptr, 0, 0, 1, 2, 3, 0, "mine"), count + 2) << "always appended";
  // A name already used in the map gets a plus sign.
  EXPECT_STREQ(entry(0, count + 2).name, "mine+");
}

TEST_F(CmapTest, MapsFromPalettes) {
  mlKvColormap(&ge);
  const int red[3] = {255, 0, 10}, green[3] = {0, 255, 20}, blue[3] = {0, 0, 30};
  const int map = CmapperfromRGB(&ge, nullptr, red, green, blue, 3, 1, 1);
  ASSERT_EQ(map, 1);
  ASSERT_EQ(ge.cmaps[1].count, 3);
  EXPECT_STREQ(entry(1, 2).name, "Color2");
  EXPECT_TRUE(entry(1, 0).key & kColorTransparent);
  EXPECT_FALSE(entry(1, 1).key & kColorTransparent);
  const int flags[3] = {0, 1, 0};
  // The second palette goes into the existing map 1 behind its three entries, so flag 1 marks
  // entry 3 + 1 = 4.
  EXPECT_EQ(NewCmapperfromRGB(&ge, nullptr, red, green, blue, 3, 0, flags), 1);
  EXPECT_EQ(ge.cmaps[1].count, 6);
  EXPECT_TRUE(entry(1, 4).key & kColorTransparent);
  // The result is the index of the last entry added: 252 entries behind the first 6 end at 257.
  EXPECT_EQ(MakeVanillaCmap(&ge, nullptr), 6 + 252 - 1);
  EXPECT_EQ(cmyk(1, 6 + 251), "0 0 3 0") << "white with blue 252";
  CopyColorMap(&ge, nullptr, 1);
  ASSERT_EQ(ge.cmapCount, 3);
  EXPECT_EQ(ge.cmaps[2].count, ge.cmaps[1].count);
  // The copy must have its own name strings, since each map releases its names.
  EXPECT_NE(entry(2, 0).name, entry(1, 0).name);
  EXPECT_STREQ(entry(2, 0).name, entry(1, 0).name);
  // The maps are 0 to 2, so index 3 names none and nothing is added.
  CopyColorMap(&ge, nullptr, 3);
  EXPECT_EQ(ge.cmapCount, 3);
}

TEST_F(CmapTest, GreyMapAndTransforms) {
  mlKvColormap(&ge);
  EXPECT_EQ(MakeGrayMap(&ge, nullptr), 255);
  ASSERT_EQ(ge.cmapCount, 2);
  EXPECT_EQ(cmyk(1, 0), "0 0 0 255");
  EXPECT_EQ(cmyk(1, 255), "0 0 0 0");
  EXPECT_STREQ(entry(1, 17).name, "Color17");
  // Each call makes a fresh map, because the transforms below change the entries in place.
  auto addColours = [&] {
    const int map = MakeNewCmap(&ge);
    LoadRGBCmapEntry(&ge, nullptr, map, 0, 255, 0, 0, 0, "red");
    LoadRGBCmapEntry(&ge, nullptr, map, 0, 255, 255, 255, 0, "white");
    LoadRGBCmapEntry(&ge, nullptr, map, 0, 100, 50, 20, 0, "brown");
    return map;
  };
  int map = addColours();
  const std::string map0Red = cmyk(0, 7);
  CvtColorsToGrays(&ge, nullptr);
  EXPECT_EQ(cmyk(map, 0), "0 0 0 179") << "pure red: 255 - 76";
  // The usual luma weights give 29.9 + 29.35 + 2.28 = 61.53 for 100, 50, 20; cut to 61, that
  // leaves 255 - 61 = 194 of black.
  EXPECT_EQ(cmyk(map, 2), "0 0 0 194");
  EXPECT_EQ(cmyk(1, 17), "0 0 0 238") << "greys stay";
  EXPECT_EQ(cmyk(0, 7), map0Red) << "map 0 is left";
  map = addColours();
  CvtAdjustIntensity(&ge, nullptr, map, 50);
  // An intensity of 50 multiplies by 1.5 with a limit of 255. Brown becomes 150, 75, 30: black is
  // 255 - 150 = 105, magenta 150 - 75 and yellow 150 - 30.
  EXPECT_EQ(cmyk(map, 1), "0 0 0 0") << "white stays white";
  EXPECT_EQ(cmyk(map, 2), "0 75 120 105") << "150, 75, 30";
  // This works on the values the previous step left, so 100 is taken from 150, 75, 30 and not from
  // the first brown.
  AdjustCmap(&ge, nullptr, -100);
  EXPECT_EQ(cmyk(map, 2), "0 50 50 205") << "50, 0, 0: limited at 0";
}

}  // namespace
