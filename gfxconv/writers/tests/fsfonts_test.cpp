// The font-server client connected to the tests' own server on a real socket: the
// catalogue's font as a font record, its metrics in thousandths of an em, letters
// built from the server's bitmaps, and the index of a code in a font's cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fsvtestserver.h"
#include "suitedirs.h"
#include "xdisplay.h"

// Last: Xlib's macros would rename the test framework's names.
#include "fsfonts.h"
#include "kvtdisplay.h"
#include "kvfont.h"
#include "xfntwrap.h"

namespace {

// One character of a BDF file: its advance, box and bitmap rows.
struct BdfChar {
  int width = 0, w = 0, h = 0, x = 0, y = 0;
  std::vector<unsigned char> bits;
};

BdfChar bdfChar(const std::string& path, int code) {
  std::ifstream in(path);
  BdfChar c;
  bool mine = false, bitmap = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    if (key == "ENCODING") mine = std::stoi(line.substr(9)) == code;
    if (!mine) continue;
    if (key == "DWIDTH") l >> c.width;
    else if (key == "BBX") l >> c.w >> c.h >> c.x >> c.y;
    else if (key == "BITMAP") bitmap = true;
    else if (key == "ENDCHAR") break;
    else if (bitmap)
      for (size_t i = 0; i + 1 < key.size(); i += 2) c.bits.push_back((unsigned char)std::stoi(key.substr(i, 2), nullptr, 16));
  }
  return c;
}

class FsvConnected : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    char tmpl[] = "/tmp/fsvfontsXXXXXX";
    dir = mkdtemp(tmpl);
    bdf = dir + "/charter.bdf";
    ASSERT_EQ(std::system(("zcat /usr/share/fonts/X11/75dpi/charR24.pcf.gz > " + dir + "/c.pcf && pcf2bdf -o " +
                           bdf + " " + dir + "/c.pcf && mkdir -p " + dir + "/fs " + dir + "/cat")
                              .c_str()),
              0);
    std::ofstream(dir + "/fs/config") << "catalogue = " << dir << "/cat\n";
    std::ofstream(dir + "/cat/fonts.dir") << "1\ncharR24.bdf -bitstream-charter-medium-r-normal--0-0-0-0-p-0-iso8859-1\n";
    server = std::make_unique<TestFontServer>("serve", bdf);
    ASSERT_GT(server->port, 0);
    kvFsvSetServer(dir, server->name());
    kvfsvInstallClient();
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    int flag = 0;
    ASSERT_EQ(kvtInitFonts(&flag), 1);
    ASSERT_EQ(haveFSVServer(), 1);
  }
  void TearDown() override {
    FreeFontCache();
    kvfsvCleanup();
    kvfsvInstall(nullptr);
    RuveCorvexDir = nullptr;
    kvFsvSetServer("", "");
    server.reset();
    if (!dir.empty() && !HasFailure()) std::system(("rm -rf " + dir).c_str());
  }
  std::string dir, bdf;
  std::unique_ptr<TestFontServer> server;
};

TEST_F(FsvConnected, CatalogueFontMetricsAndLetters) {
  FontRecord** entry = nullptr;
  ASSERT_EQ(isFSVxlfdName("-bitstream-charter-medium-r-normal--25-240-75-75-p-139-iso8859-1", &entry), 1);
  ASSERT_TRUE(entry && *entry);
  FontRecord* r = *entry;
  EXPECT_STREQ(r->name, "Charter Medium");
  EXPECT_STREQ(r->family, "Charter");
  EXPECT_TRUE(r->flags & kFlagFontServer);
  ASSERT_EQ(r->metricsFileCount, 1);
  EXPECT_STREQ(r->metricsFiles[0], "-bitstream-charter-medium-r-normal--0-2000-100-100-p-0-iso8859-1");

  TargetMetrics* tm = nullptr;
  char* err = kvGetTargetMetrics(r->metricsFiles[0], r, &tm);
  ASSERT_FALSE(err) << err;
  XFontStruct* xf = tm->font->xfont;
  FsvFontExtension* ext = kvfsvFontExtension(xf);
  ASSERT_TRUE(ext);
  EXPECT_EQ(ext->handle, tm->font);
  EXPECT_EQ(ext->resolution, TargetRes);
  // Each character's box is the BDF's in thousandths of an em (times 3.6, cut).
  for (int code : {'H', 'g', 'f'}) {
    const BdfChar b = bdfChar(bdf, code);
    XCharStruct c{};
    kvfsvInitCharStruct(xf, (unsigned short)code, nullptr, &c);
    EXPECT_EQ(c.width, int(b.width * 3.6f)) << char(code);
    EXPECT_EQ(c.lbearing, int(b.x * 3.6f)) << char(code);
    EXPECT_EQ(c.rbearing, int((b.x + b.w) * 3.6f)) << char(code);
    EXPECT_EQ(c.ascent, int((b.h + b.y) * 3.6f)) << char(code);
    EXPECT_EQ(c.descent, int(-b.y * 3.6f)) << char(code);
  }
  // A code the font lacks gets the default box.
  XCharStruct none{};
  kvfsvInitCharStruct(xf, 1, nullptr, &none);
  EXPECT_EQ(none.lbearing, 0);
  EXPECT_EQ(none.width, std::max<int>(xf->min_bounds.width, 4));
  EXPECT_EQ(none.rbearing, none.width);
  EXPECT_EQ(none.ascent, xf->ascent);
  EXPECT_EQ(none.descent, 0);

  // A target letter holds the server's bitmap (8-bit units and pad, most
  // significant bit first: the BDF's rows) and the unscaled box.
  const BdfChar h = bdfChar(bdf, 'H');
  int box[4] = {};
  FsvLetter* letter = kvfsvIntGetLetter('H', xf, box, ext->fid, false, true);
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->bits, h.bits);
  EXPECT_EQ(box[0], h.x);
  EXPECT_EQ(box[1], -(h.h + h.y));
  EXPECT_EQ(box[2], h.w);
  EXPECT_EQ(box[3], h.h);
  ext->letters['H'] = letter;
  // A pixmap letter of a missing character: the default box's size.
  FsvLetter* missing = kvfsvIntGetLetter(1, xf, box, ext->fid, true, true);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->pixmap, 0u);
  EXPECT_EQ(box[2], std::max<int>(xf->min_bounds.width, 4));
  ext->letters[1] = missing;
  // A pixmap letter is painted from the bitmap in the display's own format.
  kvtInitGCs(gdk_get_default_root_window());
  FsvLetter* painted = kvfsvIntGetLetter('H', xf, box, ext->fid, true, true);
  ASSERT_TRUE(painted && painted->pixmap);
  XImage* image = XGetImage(Dpy, painted->pixmap, 0, 0, unsigned(h.w), unsigned(h.h), 1, XYPixmap);
  ASSERT_TRUE(image);
  const size_t rowBytes = size_t(h.w + 7) / 8;
  int wrong = 0;
  for (int y = 0; y < h.h; y++)
    for (int x = 0; x < h.w; x++)
      wrong += int(XGetPixel(image, x, y) & 1) != ((h.bits[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1);
  XDestroyImage(image);
  EXPECT_EQ(wrong, 0);
  ext->letters[2] = painted;
  kvfsvFreeAllPLetters(ext);
  EXPECT_TRUE(ext->letters.empty());

  // At the screen resolution the scalable name is opened at the point size, the
  // metrics stay in pixels and the extension has one cache slot per cell.
  auto* screen = static_cast<KvFont*>(kvfsvOpenFont(r->scalableName, ScreenRes, 12, r));
  ASSERT_TRUE(screen);
  FsvFontExtension* sext = kvfsvFontExtension(screen->xfont);
  ASSERT_TRUE(sext);
  EXPECT_EQ(sext->pointSize, 12);
  const XFontStruct* sx = screen->xfont;
  EXPECT_EQ(sext->cellCount, int(sx->max_char_or_byte2 - sx->min_char_or_byte2 + 1) * int(sx->max_byte1 - sx->min_byte1 + 1));
  EXPECT_EQ(sext->cells.size(), size_t(sext->cellCount));
  XCharStruct sh{};
  kvfsvInitCharStruct(screen->xfont, 'H', nullptr, &sh);
  EXPECT_EQ(sh.width, h.width);
  kvfsvFreeFontStruct(screen);
  // The server gave both the same font: the target font's stays open.
  XCharStruct again{};
  kvfsvInitCharStruct(xf, 'H', nullptr, &again);
  EXPECT_EQ(again.width, int(h.width * 3.6f));

  EXPECT_FALSE(isFSVOutlineSupported());
  EXPECT_NE(kvfsvIntGetFid(r->scalableName, 12, 75, nullptr), 0u);
  EXPECT_EQ(kvfsvIntGetFid("-nobody-none-medium-r-normal--0-0-0-0-p-0-iso8859-1", 12, 75, nullptr), 0u);
}

TEST(FsvLetterIndex, OneAndTwoRowFonts) {
  XFontStruct one{}, two{};
  XCharStruct cells[1];
  one.min_char_or_byte2 = 32, one.max_char_or_byte2 = 126;
  two.min_char_or_byte2 = 0x20, two.max_char_or_byte2 = 0x7f, two.min_byte1 = 0x21, two.max_byte1 = 0x30;
  two.per_char = cells;
  struct Case {
    const XFontStruct* font;
    int code, index;
  };
  for (const Case& c : {Case{&one, 'A', 'A' - 32}, Case{&one, 31, 0}, Case{&one, 127, 0}, Case{&one, 0x141, 0x41 - 32},
                        Case{&two, 0x2120, 0}, Case{&two, 0x2221, 1 + 0x60 * 1}, Case{&two, 0x2021, 0},
                        Case{&two, 0x3080, 0}})
    EXPECT_EQ(kvfsvGetQLetterIndex(c.code, c.font), c.index) << std::hex << c.code;
  two.per_char = nullptr;
  EXPECT_EQ(kvfsvGetQLetterIndex(0x2221, &two), 0);
}

}  // namespace
