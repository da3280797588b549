// Screen fonts on a real X server: the names chosen for the suite's families are
// names the server lists, loaded fonts measure as the BDF of their core font files,
// and the built-in default names load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fontlayer.h"
#include "suitedirs.h"
#include "xdisplay.h"
#include "xfntwrap.h"

namespace {

// Returns what the command writes to its standard output. A command that is missing or fails is
// not reported: the result is then empty or short, and the exit status is dropped. Callers
// therefore check the size of what they parsed before they rely on it.
std::string run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[8192];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

// Sets up the font layer afresh for each test and empties its cache afterwards. REQUIRE_DISPLAY
// returns from SetUp when there is no display; the test body is then not run, but TearDown still
// is, so it must work without kvtInitFonts having been called.
class ScreenFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    // Keeps files in the home directory of whoever runs the tests out of the result. The change
    // lasts for the whole process.
    setenv("HOME", "/nonexistent-home", 1);
    int flag = 0;
    ASSERT_EQ(kvtInitFonts(&flag), 1);
  }
  void TearDown() override {
    FreeFontCache();
    RuveCorvexDir = nullptr;
  }
};

TEST_F(ScreenFonts, ChosenNamesAreServerFontsAndLoad) {
  std::set<std::string> listed;
  std::istringstream in(run("xlsfonts"));
  for (std::string line; std::getline(in, line);) listed.insert(line);
  // Without this, a missing xlsfonts would show up as a failure of every name below.
  ASSERT_GT(listed.size(), 100u);
  int n = 0;
  char** families = kvListFontFamilies(nullptr, 0, &n);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; i++) {
    for (int style = 0; style < 4; style++)
      for (int points : {6, 9, 12, 15, 24, 40}) {
        // Bit 0 of style is bold and bit 1 italic, so 0 to 3 run through plain, bold, italic and
        // bold italic.
        const int bold = style & 1, italic = style >> 1;
        int exact = 0, scalable = 0;
        const char* name = kvGetXLFD(families[i], bold, italic, points, &exact, &scalable);
        ASSERT_TRUE(name) << families[i];
        // The name must equal a listed line to the letter; a pattern with wildcards fails here
        // even if the server could resolve it.
        EXPECT_TRUE(listed.count(name)) << families[i] << " " << points << ": " << name;
        void* font = nullptr;
        ASSERT_EQ(getKvFontStruct(families[i], points, bold, italic, &scalable, &font), 1);
        EXPECT_NE(font, nullptr);
        // The dialog font stands in for a font that did not load, so a non-null pointer alone
        // proves nothing.
        EXPECT_NE(font, KvDlgMainFont) << families[i] << " " << points << " did not load";
      }
    std::free(families[i]);
  }
  std::free(families);
  ScreenMetrics *a = nullptr, *b = nullptr;
  // Two different names that cannot load must end in the same metrics record, the one that holds
  // the dialog font.
  kvGetScreenMetrics("-no-such-font-r-normal--12-120-75-75-p-64-iso8859-1", nullptr, &a);
  kvGetScreenMetrics("-no-other-font-r-normal--12-120-75-75-p-64-iso8859-1", nullptr, &b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->font, KvDlgMainFont);
}

TEST_F(ScreenFonts, CellMetricsTakeTheScreenFontsCharacterRange) {
  FontRecord* times = nullptr;
  // Null is the success result here; the record itself comes back through the pointer.
  ASSERT_EQ(kvGetFontRecord("Times", &times), nullptr);
  TargetMetrics* cell = nullptr;
  ASSERT_EQ(kvGetTargetMetrics("BBox", times, &cell), nullptr);
  int scalable = 0;
  void* screen = nullptr;
  ASSERT_EQ(getKvFontStruct("Times", 12, 0, 0, &scalable, &screen), 1);
  XFontStruct* sx = kvScreenXFont(screen);
  EXPECT_EQ(cell->font->xfont->min_char_or_byte2, sx->min_char_or_byte2);
  EXPECT_EQ(cell->font->xfont->max_char_or_byte2, sx->max_char_or_byte2);
  EXPECT_EQ(cell->font->xfont->max_byte1, sx->max_byte1);
}

TEST_F(ScreenFonts, TheBuiltInTimesNamesLoad) {
  FontMask mask = 0;
  FontRecord* hard = hardDefaultFontRecord(&mask);
  ASSERT_EQ(hard->screenNameCount, 6);
  for (int i = 0; i < hard->screenNameCount; i++) {
    GdkFont* f = KVLoadQueryFont(Dpy, hard->screenNames[i]);
    EXPECT_NE(f, nullptr) << hard->screenNames[i];
    // KVFreeFont accepts null, so a name that fails to load is reported and the loop goes on to
    // the next.
    KVFreeFont(Dpy, f);
  }
  // freeFontRecord takes the address of a void pointer, hence the copy in p.
  void* p = hard;
  freeFontRecord(&p);
}

struct BdfChar {
  int width, lbearing, rbearing, ascent, descent;
};

// Per-character metrics of a core font file, as pcf2bdf writes them.
std::map<int, BdfChar> bdfMetrics(const std::string& file, std::string* fontName) {
  std::istringstream in(run("pcf2bdf '" + file + "'"));
  std::map<int, BdfChar> chars;
  int code = -1;
  BdfChar c{};
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    // The whole first word is compared, so FONTBOUNDINGBOX does not match.
    if (key == "FONT") l >> *fontName;
    else if (key == "ENCODING") l >> code;
    else if (key == "DWIDTH") l >> c.width;
    else if (key == "BBX") {
      int w, h, x, y;
      l >> w >> h >> x >> y;
      // BBX gives the box's size and the offset of its lower left corner from the origin, while X
      // measures from the origin to each edge, with descent positive downwards. BBX 8 11 1 -3
      // becomes lbearing 1, rbearing 9, ascent 8 and descent 3.
      c.lbearing = x, c.rbearing = x + w, c.ascent = y + h, c.descent = -y;
    } else if (key == "ENDCHAR" && code >= 0) {
      // ENDCHAR closes a glyph, so its code, width and box have been read by now. Glyphs outside
      // the encoding carry code -1 and are left out.
      chars[code] = c;
    }
  }
  return chars;
}

TEST_F(ScreenFonts, LoadedFontsMeasureAsTheirBdf) {
  for (const char* file : {"75dpi/timR12-ISO8859-1.pcf.gz", "75dpi/helvBO14-ISO8859-1.pcf.gz",
                           "75dpi/courR10-ISO8859-1.pcf.gz", "100dpi/timI18-ISO8859-1.pcf.gz"}) {
    std::string name;
    auto bdf = bdfMetrics(std::string("/usr/share/fonts/X11/") + file, &name);
    // An empty map would let the comparison loop below pass without checking a single character.
    ASSERT_GT(bdf.size(), 150u) << file;
    GdkFont* font = KVLoadQueryFont(Dpy, name.c_str());
    ASSERT_NE(font, nullptr) << name;
    XFontStruct* x = kvScreenXFont(font);
    ASSERT_NE(x->per_char, nullptr);
    for (auto& [code, c] : bdf) {
      const XCharStruct* s = getCharStruct(static_cast<unsigned short>(code), x);
      EXPECT_EQ(s->width, c.width) << file << " " << code;
      EXPECT_EQ(s->lbearing, c.lbearing) << file << " " << code;
      EXPECT_EQ(s->rbearing, c.rbearing) << file << " " << code;
      EXPECT_EQ(s->ascent, c.ascent) << file << " " << code;
      EXPECT_EQ(s->descent, c.descent) << file << " " << code;
    }
    KVFreeFont(Dpy, font);
  }
}

}  // namespace
