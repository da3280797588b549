// Rich text on a real X server, checked against font files no one here wrote: a
// paragraph drawn with the screen font must set exactly the pixels of each glyph's
// bitmap in the BDF that pcf2bdf makes of the core font file the server loaded, at
// the place the layout gives; a turned run is drawn through letterforms, the screen
// glyph turned by a quarter. An edited text redrawn in place equals a fresh drawing;
// highlight and cursor drawn twice leave the screen as it was.
// gtest before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontsuite.h"
#include "imgpath.h"
#include "imgfixture.h"  // readWhole
#include "imgse.h"
#include "imgtext.h"
#include "kvtdisplay.h"
#include "sereader.h"
#include "xdisplay.h"

namespace {

constexpr int kW = 420, kH = 320;

struct Glyph {
  int w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<std::vector<bool>> bits;  // rows top to bottom
};

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The font file the server opens for an X font name, from the folders' fonts.dir.
std::string fontFile(const std::string& xlfd) {
  for (const char* dir : {"/usr/share/fonts/X11/75dpi", "/usr/share/fonts/X11/100dpi", "/usr/share/fonts/X11/misc"}) {
    std::ifstream in(std::string(dir) + "/fonts.dir");
    std::string line;
    std::getline(in, line);  // the count
    while (std::getline(in, line)) {
      const size_t sp = line.find(' ');
      if (sp != std::string::npos && lower(line.substr(sp + 1)) == lower(xlfd)) return std::string(dir) + "/" + line.substr(0, sp);
    }
  }
  return "";
}

std::map<int, Glyph> readBdf(const std::string& file) {
  std::map<int, Glyph> glyphs;
  FILE* p = popen(("pcf2bdf '" + file + "'").c_str(), "r");
  if (!p) return glyphs;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  pclose(p);
  std::istringstream in(text);
  std::string line;
  int code = -1;
  Glyph g;
  bool bitmap = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "ENCODING") ls >> code;
    else if (key == "BBX") ls >> g.w >> g.h >> g.xoff >> g.yoff;
    else if (key == "BITMAP") bitmap = true;
    else if (key == "ENDCHAR") {
      if (code >= 0) glyphs[code] = g;
      g = Glyph{};
      bitmap = false;
      code = -1;
    } else if (bitmap) {
      const unsigned long v = std::stoul(key, nullptr, 16);
      const int bitsInRow = int(key.size()) * 4;
      std::vector<bool> row(size_t(g.w));
      for (int c = 0; c < g.w; c++) row[size_t(c)] = (v >> (bitsInRow - 1 - c)) & 1;
      g.bits.push_back(row);
    }
  }
  return glyphs;
}

using Image = std::vector<uint8_t>;  // kW x kH, 1 where the pixel is not white

int differing(const Image& a, const Image& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
  return n;
}

int setCount(const Image& a) { return int(std::count(a.begin(), a.end(), 1)); }

const char kParagraph[] =
    "Screen glyphs are drawn where the printer layout puts their ink, line after line of Times, "
    "so that what is seen matches what is printed.";

class TextOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    ASSERT_TRUE(startTestFontLayer());
    KvTopWinNeverMapped = reinterpret_cast<void*>(uintptr_t(DefaultRootWindow(Dpy)));
    WidgetBlackpixel = BlackPixel(Dpy, DefaultScreen(Dpy));
    WidgetWhitepixel = WhitePixel(Dpy, DefaultScreen(Dpy));
    pixmap_ = gdk_pixmap_new(nullptr, kW, kH, gdk_visual_get_system()->depth);
    ASSERT_NE(pixmap_, nullptr);
    kvtInitGCs(pixmap_);
    white_ = getGC(pixmap_, GDK_COPY, WidgetWhitepixel, WidgetWhitepixel);
    clear();
  }
  void TearDown() override {
    dkvtext(&t_);
    if (white_) gdk_gc_unref(white_);
    if (pixmap_) gdk_pixmap_unref(pixmap_);
    FreeFontCache();
  }
  // An SE stream on a new temporary file: its path, or empty when it cannot be had.
  static std::string openStream() {
    char path[] = "/tmp/kvtdispseXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    if (SEinit(path) != 0) {
      unlink(path);
      return {};
    }
    return path;
  }
  // Ends the stream and reads it from past its prelude.
  static SeReader closeStream(const std::string& path) {
    EXPECT_EQ(SEterm(), 0);
    SeReader r(readWhole(path));
    unlink(path.c_str());
    r.raw(kSePreludeSize);
    return r;
  }
  void clear() { gdk_draw_rectangle(pixmap_, white_, TRUE, 0, 0, kW, kH); }
  // 1 where the pixel differs from the background.
  Image grab(unsigned long background = WidgetWhitepixel) {
    GdkImage* img = gdk_image_get(pixmap_, 0, 0, kW, kH);
    Image out(size_t(kW * kH));
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) out[size_t(y * kW + x)] = gdk_image_get_pixel(img, x, y) != background;
    gdk_image_destroy(img);
    return out;
  }
  static void put(Kvtext* t, const std::string& s, int at = -1) {
    std::vector<uint16_t> w(s.begin(), s.end());
    ASSERT_EQ(insChars(t, w.data(), at < 0 ? t->length : at, int(w.size())), 1);
  }
  static void inRectangle(Kvtext* t) {
    Point pts[5] = {{200, 300}, {5200, 300}, {5200, 4000}, {200, 4000}, {200, 300}};
    path p{5, 0, pts, nullptr};
    TxOutline o{1, &p};
    kvtSetBounder(t, &o, 0, 0, 0, 0, nullptr, nullptr);
  }
  void draw(Kvtext* t) {
    char* err = dispTx(nullptr, pixmap_, t, nullptr);
    ASSERT_EQ(err, nullptr) << err;
  }
  // A fresh drawing of a copy of the text's characters and runs on a clean pixmap.
  Image freshDrawing(Kvtext* t) {
    Kvtext* copy = kvtCopy(t);
    EXPECT_NE(copy, nullptr);
    if (!copy) return {};
    inRectangle(copy);
    copy->stateFlags &= ~(kMeasured | kDisplayable);
    clear();
    draw(copy);
    Image img = grab();
    dkvtext(copy);
    txfree(copy);
    return img;
  }

  GdkPixmap* pixmap_ = nullptr;
  GdkGC* white_ = nullptr;
  Kvtext t_{};
};

}  // namespace

TEST_F(TextOnScreen, GlyphsAreTheCoreFontFilesBitmapsCentredWhereTheLayoutPutsTheirInk) {
  for (int points : {12, 14}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    dkvtext(&t_);
    clear();
    TextAttr a{};
    a.size = points * 10000;
    ASSERT_EQ(setDefaultTextAttrs(&t_, &a, TA_SIZE_BIT), 1);
    put(&t_, kParagraph);
    inRectangle(&t_);
    draw(&t_);
    const TxAttr& run = t_.runs[0];
    ASSERT_TRUE(run.runFlags & kRunScreenFont);
    ASSERT_NE(run.screenFontName, nullptr);
    const std::string file = fontFile(run.screenFontName);
    ASSERT_FALSE(file.empty()) << run.screenFontName;
    const auto glyphs = readBdf(file);
    ASSERT_GT(glyphs.size(), 90u) << file;

    Image expected(size_t(kW * kH), 0);
    Point pen = t_.pos;
    int lines = 1;
    for (int i = 0; i < t_.length; i++) {
      const PerChar& r = t_.perChars[i];
      pen = {pen.x + r.penShift.x + r.spacing.x, pen.y + r.penShift.y + r.spacing.y};
      lines += r.penShift.y != 0;
      ASSERT_FALSE(r.lineFlags & kOverflow);
      const Glyph& g = glyphs.at(t_.chars[i]);
      // Each glyph centred on its printer ink.
      const int inkLeft = int(std::lround(ScreenRes * (pen.x + r.boxX + r.boxWidth / 2.0) / 1000.0 - g.w / 2.0));
      const int baseline = milsToPix(pen.y + r.offset.y, ScreenRes);
      for (int row = 0; row < int(g.bits.size()); row++)
        for (int c = 0; c < g.w; c++)
          if (g.bits[size_t(row)][size_t(c)]) {
            const int x = inkLeft + c, y = baseline - (g.yoff + g.h) + row;
            ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
            expected[size_t(y * kW + x)] = 1;
          }
      pen = {pen.x + r.advanceVector.x, pen.y + r.advanceVector.y};
    }
    EXPECT_GE(lines, 2);
    const Image got = grab();
    EXPECT_GT(setCount(expected), 1000);
    EXPECT_EQ(differing(got, expected), 0);
  }
}

// A size with no screen face of its own is shown with a smaller one, every letter
// narrower than in print: the room left over falls evenly on both sides of each
// letter, so the gaps between a wide and a narrow letter are alike both ways.
TEST_F(TextOnScreen, LettersOfASmallerScreenFaceAreSpacedEvenly) {
  TextAttr a{};
  a.fontName = const_cast<char*>("Helvetica");
  a.size = 16 * 10000;
  ASSERT_EQ(setDefaultTextAttrs(&t_, &a, TA_NAME | TA_SIZE_BIT), 1);
  put(&t_, "WiWiWiWiWiWi");
  setPos(&t_, {500, 1000});
  draw(&t_);
  ASSERT_TRUE(t_.runs[0].runFlags & kRunScreenFont);
  // The letters as the columns of ink between blank columns.
  const Image got = grab();
  std::vector<std::pair<int, int>> letters;
  for (int x = 0; x < kW; x++) {
    bool ink = false;
    for (int y = 0; y < kH && !ink; y++) ink = got[size_t(y * kW + x)];
    if (!ink) continue;
    if (!letters.empty() && letters.back().second == x - 1) letters.back().second = x;
    else letters.emplace_back(x, x);
  }
  ASSERT_EQ(letters.size(), 12u);
  int narrowest = kW, widest = 0;
  for (size_t i = 1; i < letters.size(); i++) {
    const int gap = letters[i].first - letters[i - 1].second - 1;
    narrowest = std::min(narrowest, gap), widest = std::max(widest, gap);
  }
  EXPECT_LE(widest - narrowest, 1) << "gaps from " << narrowest << " to " << widest << " pixels";
}

TEST_F(TextOnScreen, ATurnedRunIsTheScreenGlyphTurnedByAQuarter) {
  // Characters whose printer box at 12 points spans their screen glyph exactly, so
  // that the letterform is the glyph itself, only turned (a letterform is the glyph
  // resampled onto the printer box, which for other characters drops pixels).
  for (char ch : {'5', 'h', 'k', 'e'}) {
    SCOPED_TRACE(std::string(1, ch));
    dkvtext(&t_);
    clear();
    put(&t_, std::string(1, ch));
    TextAttr q{};
    q.angle = 900000;
    kvtSetFieldTransform(&t_, &q, TA_ANGLE_BIT);
    setPos(&t_, {2000, 2000});
    draw(&t_);
    const TxAttr& run = t_.runs[0];
    ASSERT_FALSE(run.runFlags & kRunScreenFont);  // letterforms
    const auto glyphs = readBdf(fontFile(run.screenFontName));
    const Glyph& g = glyphs.at(ch);
    // The glyph's right goes up the screen and its top to the left.
    const int tw = int(g.bits.size()), th = g.w;
    auto turned = [&](int x, int y) {
      return x >= 0 && x < tw && y >= 0 && y < th && g.bits[size_t(x)][size_t(g.w - 1 - y)];
    };
    const PerChar& r = t_.perChars[0];
    ASSERT_EQ(milsToPix(r.boxWidth, ScreenRes), tw);
    ASSERT_EQ(milsToPix(r.boxHeight, ScreenRes), th);
    const Point o{t_.pos.x + r.penShift.x + r.spacing.x + r.offset.x, t_.pos.y + r.penShift.y + r.spacing.y + r.offset.y};
    const int bx = milsToPix(o.x + r.boxX, ScreenRes), by = milsToPix(o.y + r.boxY, ScreenRes);
    const Image got = grab();
    int inside = 0;
    for (int y = 0; y < th; y++)
      for (int x = 0; x < tw; x++) inside += got[size_t((by + y) * kW + bx + x)];
    EXPECT_EQ(inside, setCount(got));  // nothing is drawn outside the character's box
    EXPECT_GT(inside, 10);
    // The letterform samples the glyph on the box's grid, which may sit a pixel off.
    bool matched = false;
    for (int dy = -1; dy <= 1 && !matched; dy++)
      for (int dx = -1; dx <= 1 && !matched; dx++) {
        bool same = true;
        for (int y = 0; y < th && same; y++)
          for (int x = 0; x < tw && same; x++) same = (got[size_t((by + y) * kW + bx + x)] != 0) == turned(x + dx, y + dy);
        matched = same;
      }
    EXPECT_TRUE(matched);
  }
}

TEST_F(TextOnScreen, AnEditedTextRedrawnInPlaceEqualsAFreshDrawing) {
  put(&t_, kParagraph);
  inRectangle(&t_);
  // Underlined words in the middle and at the end: their rulings are erased too.
  TextAttr under{};
  under.underline = 1;
  ASSERT_EQ(setTextAttrs(&t_, &under, TA_UNDERLINE_BIT, 40, 20), 1);
  ASSERT_EQ(setTextAttrs(&t_, &under, TA_UNDERLINE_BIT, t_.length - 12, 12), 1);
  draw(&t_);
  ASSERT_EQ(t_.edit.trackEdits, 1);
  struct Edit {
    const char* what;
    int at;
    std::string insert;
    int remove;
    int size;  // an attribute change over remove characters
  } const edits[] = {
      {"insert a word", 20, "quickly ", 0, 0},
      {"type at the end", -1, "!", 0, 0},
      {"delete a word", 7, "", 7, 0},
      {"delete the last character", -2, "", 1, 0},
      {"make a word larger", 30, "", 6, 180000},
      {"insert at the start", 0, "So ", 0, 0},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    if (e.size) {
      TextAttr a{};
      a.size = e.size;
      ASSERT_EQ(setTextAttrs(&t_, &a, TA_SIZE_BIT, e.at, e.remove), 1);
    } else if (!e.insert.empty()) {
      put(&t_, e.insert, e.at < 0 ? t_.length : e.at);
    } else {
      ASSERT_EQ(delChars(&t_, e.at == -2 ? t_.length - 1 : e.at, e.remove), 1);
    }
    ASSERT_NE(t_.oldText, nullptr);
    draw(&t_);
    EXPECT_EQ(t_.oldText, nullptr);
    const Image edited = grab();
    // The fresh drawing stays on the pixmap: the next edit starts from it.
    const Image fresh = freshDrawing(&t_);
    ASSERT_GT(setCount(fresh), 1000);
    EXPECT_EQ(differing(edited, fresh), 0);
  }
}

TEST_F(TextOnScreen, HighlightAndCursorDrawnTwiceLeaveTheScreenAsItWas) {
  put(&t_, kParagraph);
  inRectangle(&t_);
  draw(&t_);
  const Image before = grab();
  kvtHiliteText(nullptr, pixmap_, &t_, 10, 60);  // crosses a line break
  const Image lit = grab();
  EXPECT_GT(differing(lit, before), 500);
  kvtHiliteText(nullptr, pixmap_, &t_, 10, 60);
  EXPECT_EQ(differing(grab(), before), 0);
  kvtHiliteText(nullptr, pixmap_, &t_, 10, 0);
  EXPECT_EQ(differing(grab(), before), 0);

  kvtStartEdit(&t_, nullptr, nullptr, nullptr);
  for (int kind : {1, 2}) {
    SCOPED_TRACE("cursor kind " + std::to_string(kind));
    kvtDrawTextCursor(nullptr, pixmap_, &t_, nullptr, 12, kind, 1);
    EXPECT_TRUE(t_.edit.editFlags & 1);
    const Image at12 = grab();
    EXPECT_GT(differing(at12, before), 3);
    kvtDrawTextCursor(nullptr, pixmap_, &t_, nullptr, 30, kind, 1);  // moves it: the old one is lifted
    EXPECT_EQ(t_.edit.cursorIndex, 30);
    kvtLiftTextCursor(nullptr, pixmap_, &t_);
    EXPECT_FALSE(t_.edit.editFlags & 1);
    EXPECT_EQ(differing(grab(), before), 0);
  }
}

TEST_F(TextOnScreen, CursorShapesFollowTheTypeSize) {
  struct Case {
    int size;
    int tri[3][2];
    int diamond[4][2];
  } const cases[] = {
      {12, {{-3, 5}, {0, -2}, {3, 5}}, {{-3, 2}, {0, -2}, {3, 2}, {0, 5}}},
      {24, {{-4, 5}, {0, -4}, {4, 5}}, {{-4, 1}, {0, -4}, {4, 1}, {0, 5}}},
      {72, {{-6, 7}, {0, -6}, {6, 7}}, {{-6, 1}, {0, -6}, {6, 1}, {0, 7}}},
  };
  for (const Case& c : cases) {
    int16_t p[4][2];
    getTriPoints(p, c.size);
    for (int i = 0; i < 3; i++) EXPECT_EQ(p[i][0], c.tri[i][0]) << c.size;
    for (int i = 0; i < 3; i++) EXPECT_EQ(p[i][1], c.tri[i][1]) << c.size;
    getDiamondPoints(p, c.size);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p[i][0], c.diamond[i][0]) << c.size;
    for (int i = 0; i < 4; i++) EXPECT_EQ(p[i][1], c.diamond[i][1]) << c.size;
    switchCursor(p, 0);
    for (int i : {0, 2}) EXPECT_EQ(p[i][1], c.tri[i][1]) << c.size;
  }
  // The bar: 0.8 em above the baseline, 0.2 em below.
  put(&t_, "x");
  int16_t p[4][2];
  int32_t clip[4];
  EXPECT_EQ(getCursorPoints(&t_, 0, 1, &t_.runs[0], p, clip), 2);
  const int em = mToPix(1000, 12.0, ScreenRes);
  EXPECT_EQ(p[0][1], -(8 * em / 10));
  EXPECT_EQ(p[1][1], em - 8 * em / 10);
  EXPECT_EQ(clip[3], 0);
}

TEST_F(TextOnScreen, StreamOutputGetsThePassesInOrder) {
  put(&t_, "Stream");
  const int32_t clip[4] = {1, 2, 3, 4};
  struct Case {
    uint32_t flags;
    std::vector<int> passes;
  } const cases[] = {{0, {0}}, {kDrawDropShadow | kDrawCounterShadow, {2, 1, 0}},
                     {kDrawDropShadow | kNoTextPass, {2}}, {kNoTextPass, {}}};
  const std::string path = openStream();
  ASSERT_FALSE(path.empty());
  TmAmSE = 1;
  for (const Case& c : cases) {
    t_.stateFlags = (t_.stateFlags & ~uint32_t(kDrawDropShadow | kDrawCounterShadow | kNoTextPass)) | c.flags;
    char* err = dispTx(nullptr, pixmap_, &t_, clip);
    EXPECT_EQ(err, nullptr);
    EXPECT_TRUE(t_.stateFlags & kMeasured);
  }
  TmAmSE = 0;
  EXPECT_EQ(grab(), Image(size_t(kW * kH), 0));  // nothing on the screen
  // One text record a pass, in the order of the cases, each with the caller's clip,
  // the text's flags and its one run of six characters side by side.
  SeReader r = closeStream(path);
  for (const Case& c : cases)
    for (int pass : c.passes) {
      ASSERT_EQ(r.word(), kSeText);
      const SeTextRecord t = readTextRecord(r);
      EXPECT_EQ(t.pass, pass);
      EXPECT_EQ(t.clip, std::vector<int32_t>({1, 2, 3, 4}));
      EXPECT_EQ(t.field[6], (c.flags & kDrawDropShadow) ? 1 : 0);
      EXPECT_EQ(t.field[7], (c.flags & kNoTextPass) ? 1 : 0);
      EXPECT_EQ(t.field[8], (c.flags & kDrawCounterShadow) ? 1 : 0);
      ASSERT_EQ(t.runs.size(), 1u);
      ASSERT_EQ(t.runs[0].pieces.size(), 1u);
      EXPECT_EQ(t.runs[0].pieces[0].chars, std::vector<int>({'S', 't', 'r', 'e', 'a', 'm'}));
      EXPECT_GT(t.runs[0].pieces[0].width, 0);
      EXPECT_TRUE(t.runs[0].pieces[0].ruling.empty());
    }
  r.streamEnd();
}

// Pieces break where the layout moves a character away from its neighbour (a line
// feed, left out of the string, starts the next line's piece); an underlined run
// carries a ruling under each piece, running the piece's width.
TEST_F(TextOnScreen, StreamPiecesFollowTheLinesWithTheirRulings) {
  put(&t_, "one two\nthree");
  TextAttr a{};
  a.underline = 1;
  ASSERT_EQ(setTextAttrs(&t_, &a, TA_UNDERLINE_BIT, 0, 3), 1);
  inRectangle(&t_);
  const std::string path = openStream();
  ASSERT_FALSE(path.empty());
  TmAmSE = 1;
  EXPECT_EQ(dispTx(nullptr, pixmap_, &t_, nullptr), nullptr);
  TmAmSE = 0;
  SeReader r = closeStream(path);
  ASSERT_EQ(r.word(), kSeText);
  const SeTextRecord t = readTextRecord(r);
  r.streamEnd();
  ASSERT_EQ(t.runs.size(), 2u);
  const SeTextRun &under = t.runs[0], &plain = t.runs[1];
  ASSERT_EQ(under.pieces.size(), 1u);
  EXPECT_EQ(under.pieces[0].chars, std::vector<int>({'o', 'n', 'e'}));
  ASSERT_EQ(under.pieces[0].ruling.size(), 4u);
  EXPECT_EQ(under.pieces[0].ruling[0], under.pieces[0].x);
  EXPECT_NEAR(under.pieces[0].ruling[2] - under.pieces[0].ruling[0], under.pieces[0].width, 2);
  EXPECT_EQ(under.attrInts[3], 1);
  std::vector<int> all;
  int lines = 0, lastY = INT32_MIN;
  for (const SeTextPiece& p : plain.pieces) {
    EXPECT_TRUE(p.ruling.empty());
    all.insert(all.end(), p.chars.begin(), p.chars.end());
    if (p.y != lastY) lines++;
    lastY = p.y;
  }
  EXPECT_EQ(all, std::vector<int>({' ', 't', 'w', 'o', 't', 'h', 'r', 'e', 'e'}));  // no line feed
  EXPECT_EQ(lines, 2);
  EXPECT_GT(plain.pieces.back().y, under.pieces[0].y);
}

TEST_F(TextOnScreen, FilledRunsArePaintedThroughStencilsInTheirShadowPasses) {
  put(&t_, "Shade");
  kvtSetZoom(&t_, 2000, 1000);
  setPos(&t_, {1000, 2000});
  FillPattern fill{};
  fill.shadowKind = 4;  // embossed: both shadows
  fill.shadowColor = {0, 0, 0, 0, 255, nullptr};
  fill.shadowOffsetX = 100;
  fill.shadowOffsetY = 100;
  fill.fill.foreColor = {0, 0, 255, 255, 0, nullptr};
  TextAttr a{};
  a.fill = &fill;
  ASSERT_EQ(setTextAttrs(&t_, &a, TA_FILL, 0, t_.length), 1);
  t_.stateFlags |= kDrawDropShadow | kDrawCounterShadow;
  ImgView view{75, 75};
  t_.viewContext = &view;
  imgTextLogClear();
  draw(&t_);
  // Five glyphs in each of the three passes, all through the fill.
  ASSERT_EQ(fillTextLogCount, 15);
  for (int i = 0; i < 5; i++) {
    const FillTextCall &shadow = fillTextLog[i], &counter = fillTextLog[5 + i], &own = fillTextLog[10 + i];
    EXPECT_GT(own.setBits, 0);
    EXPECT_EQ(own.view, &view);
    EXPECT_EQ(shadow.x - own.x, milsToPix(200, ScreenRes)) << i;  // 100 mils at zoom 2000
    EXPECT_NEAR(shadow.y - own.y, 7.5, 0.5) << i;
    EXPECT_EQ(own.x - counter.x, milsToPix(200, ScreenRes)) << i;
    EXPECT_NEAR(own.y - counter.y, 7.5, 0.5) << i;
    EXPECT_EQ(own.setBits, shadow.setBits);
  }
  // The run's colours are its own again after the shadow passes.
  EXPECT_EQ(t_.runs[0].fill->fill.foreColor.magenta, 255);
  EXPECT_EQ(kvtGetShadowDisplayInfo(&t_, &t_.runs[0], 1), 0);
  t_.runs[0].fill->shadowKind = 2;
  EXPECT_EQ(kvtGetShadowDisplayInfo(&t_, &t_.runs[0], 1), 1);  // no counter-shadow
  EXPECT_EQ(kvtGetShadowDisplayInfo(&t_, &t_.runs[0], 2), 0);
  EXPECT_EQ(kvtGetShadowDisplayInfo(&t_, &t_.runs[0], 0), 1);
  t_.viewContext = nullptr;
}

TEST_F(TextOnScreen, ScreenColoursOfARun) {
  TxAttr run{};
  unsigned long fg, bg, mask;
  // Black text takes the display's black whatever its value.
  run.textColor = 255;
  const unsigned long saved = WidgetBlackpixel;
  WidgetBlackpixel = 0x123456;
  kvtSetFgBg(nullptr, &run, &fg, &bg, &mask);
  EXPECT_EQ(fg, 0x123456u);
  EXPECT_EQ(mask, ~0ul);
  WidgetBlackpixel = saved;
  // Other colours are indexes of the display's colour table.
  KvColors[7] = cmyk_to_rgb(0, 255, 255, 0);
  KvColors[9] = cmyk_to_rgb(0, 0, 0, 0);
  run.textColor = 0x00ffff00;  // red
  run.backColor = 0;
  kvtSetFgBg(nullptr, &run, &fg, &bg, &mask);
  EXPECT_EQ(fg, 7u);
  EXPECT_EQ(bg, 9u);
  EXPECT_EQ(cmyk_to_rgb(0, 255, 255, 0), 0x0000ffu);
  EXPECT_EQ(cmyk_to_rgb(0, 0, 0, 0), 0xfefefeu);
  run.runFlags |= kRunDirectPixel;
  run.directPixel = 42;
  kvtSetFgBg(nullptr, &run, &fg, &bg, &mask);
  EXPECT_EQ(fg, 42u);
  KvColors[7] = KvColors[9] = 0;
}

TEST_F(TextOnScreen, PreparationErrorsAndRelease) {
  char* none = kvtDisplayableText(nullptr);
  EXPECT_NE(none, nullptr);
  freeErrString(none);
  put(&t_, "Ready");
  ASSERT_EQ(constructForDisplay(&t_), nullptr);
  EXPECT_TRUE(t_.stateFlags & kDisplayable);
  char* name = t_.runs[0].screenFontName;
  ASSERT_EQ(constructForDisplay(&t_), nullptr);  // already displayable: kept
  EXPECT_EQ(t_.runs[0].screenFontName, name);
  // A record without screen names.
  FontRecord* fr = t_.runs[0].fontRecord;
  const uint32_t flags = fr->flags;
  fr->flags &= ~kFlagHasScreenNames;
  t_.stateFlags &= ~kDisplayable;
  char* err = kvtDisplayableText(&t_);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(std::string(err).rfind("No screenfont names for", 0), 0u) << err;
  EXPECT_NE(std::string(err).find(t_.runs[0].fontFullName), std::string::npos);
  EXPECT_FALSE(t_.stateFlags & kDisplayable);
  freeErrString(err);
  fr->flags = flags;
  dkvtext(&t_);
  const Kvtext zero{};
  EXPECT_EQ(std::memcmp(&t_, &zero, sizeof zero), 0);
  put(&t_, "Again");
  EXPECT_EQ(constructForDisplay(&t_), nullptr);
}

TEST_F(TextOnScreen, UnderlinesLieWhereTheMetricsPutThem) {
  for (int kind : {1, 2}) {
    SCOPED_TRACE("underline " + std::to_string(kind));
    dkvtext(&t_);
    clear();
    put(&t_, "Under line");
    setPos(&t_, {1000, 2000});
    TextAttr a{};
    a.underline = kind;
    ASSERT_EQ(setTextAttrs(&t_, &a, TA_UNDERLINE_BIT, 0, t_.length), 1);
    draw(&t_);
    const Image img = grab();
    const PerChar& f = t_.perChars[0];
    const int baseline = milsToPix(t_.pos.y + f.penShift.y + f.offset.y, ScreenRes);
    Point end;
    getRelativeOffset(&t_, 0, t_.length, &end);
    const int x0 = milsToPix(t_.pos.x + f.penShift.x + f.offset.x, ScreenRes);
    const int x1 = milsToPix(t_.pos.x + end.x, ScreenRes);
    // The font's own underline position and thickness, in thousandths of an em.
    const TxAttr& run = t_.runs[0];
    ASSERT_GT(run.underlinePos, 0);
    const int u = mToPix(run.underlinePos, 12.0, ScreenRes), th = mToPix(run.underlineThickness, 12.0, ScreenRes);
    auto rowSet = [&](int y) {
      int n = 0;
      for (int x = x0; x < x1; x++) n += img[size_t(y * kW + x)];
      return n;
    };
    EXPECT_GT(x1 - x0, 40);
    EXPECT_EQ(rowSet(baseline + u), x1 - x0);
    if (kind == 2) {
      EXPECT_EQ(rowSet(baseline + u + 3 * th), x1 - x0);  // three thicknesses further
    } else {
      EXPECT_LT(rowSet(baseline + u + 3 * th), (x1 - x0) / 2);
    }
  }
}

TEST_F(TextOnScreen, RulingEndsSkipHungOutSpacesAndStrikeThroughHeight) {
  put(&t_, "a  ");
  char* err = kvtMeasuredText(&t_);
  ASSERT_EQ(err, nullptr) << err;
  PerChar* pc = t_.perChars;
  pc[1].lineFlags |= kSpaceSkipped;
  pc[2].lineFlags |= kSpaceSkipped;
  Point s, e;
  kvtAdjustRulingEndpoints(&t_, 0, 3, {100, 50}, {900, 50}, &s, &e);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(e.x, 900 - pc[1].advanceVector.x - pc[2].advanceVector.x);
  // A line that starts with hung-out spaces starts its ruling after them.
  pc[0].lineFlags |= kLineStart | kSpaceSkipped;
  kvtAdjustRulingEndpoints(&t_, 0, 1, {100, 50}, {900, 50}, &s, &e);
  EXPECT_EQ(s.x, 100 + pc[0].advanceVector.x);
  kvtAdjustRulingEndpoints(&t_, 0, 0, {100, 50}, {900, 50}, &s, &e);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(e.x, 900);

  TxAttr run{};
  run.size = 120000;
  TargetMetrics tm{};
  run.targetMetrics = &tm;
  EXPECT_EQ(strikeThruOffset(&run), -1);  // no x-height: one mil above the baseline
  tm.xHeight = 450;
  EXPECT_EQ(strikeThruOffset(&run), -qRound(emToMils(450, 120000) * 0.5));
  // Bounds reach down to the underline and right to the advance.
  PerChar tiny{};
  tiny.boxX = 10, tiny.boxY = -20, tiny.boxWidth = 5, tiny.boxHeight = 5, tiny.advance = 100;
  run.underline = 1;
  run.zoomedXform.flags = kSxrtIdentity;
  int x = 0, y = 0, w = 5, h = 5;
  EXPECT_EQ(adjustRectForRuling(&run, &tiny, &x, &y, &w, &h), 1);
  EXPECT_EQ(x, -10);
  EXPECT_EQ(w, 100);
  EXPECT_GE(y + h, emToMils(200, 120000) - 20 + 1);
  run.underline = 0;
  EXPECT_EQ(adjustRectForRuling(&run, &tiny, &x, &y, &w, &h), 0);
}

TEST_F(TextOnScreen, OneShotDrawingEqualsADisplayedText) {
  const std::string s = "One shot";
  put(&t_, s);
  setPos(&t_, {1500, 1800});
  draw(&t_);
  const Image displayed = grab();
  clear();
  std::vector<uint16_t> w(s.begin(), s.end());
  TextAttr a{};
  getHardcodedDefaults(&a, nullptr);
  kvDrawText(pixmap_, w.data(), int(w.size()), 1500, 1800, &a, TA_SIZE_BIT);  // the widget is the pixmap
  freeTextAttr(&a);
  EXPECT_GT(setCount(displayed), 50);
  EXPECT_EQ(differing(grab(), displayed), 0);
}

TEST_F(TextOnScreen, CursorBesideHiddenCharactersAndInAnEmptyShape) {
  // A box too narrow for a word: the characters that never fit are hidden, and no
  // cursor is drawn just after one of them.
  put(&t_, "Unbreakableword");
  Point pts[5] = {{200, 300}, {600, 300}, {600, 700}, {200, 700}, {200, 300}};
  path p{5, 0, pts, nullptr};
  TxOutline o{1, &p};
  kvtSetBounder(&t_, &o, 0, 0, 0, 0, nullptr, nullptr);
  draw(&t_);
  int hidden = -1;
  for (int i = 0; i < t_.length && hidden < 0; i++)
    if (t_.perChars[i].lineFlags & kOverflow) hidden = i;
  ASSERT_GT(hidden, 0);
  const Image before = grab();
  kvtStartEdit(&t_, nullptr, nullptr, nullptr);
  kvtDrawTextCursor(nullptr, pixmap_, &t_, nullptr, hidden + 1, 1, 1);
  EXPECT_FALSE(t_.edit.editFlags & 1);
  EXPECT_EQ(t_.edit.cursorIndex, hidden + 1);
  EXPECT_EQ(differing(grab(), before), 0);
  dkvtext(&t_);

  // An empty text in a shape: the cursor sits at the start of its first line.
  clear();
  kvtSetBounder(&t_, &o, 0, 0, 0, 0, nullptr, nullptr);
  kvtStartEdit(&t_, nullptr, nullptr, nullptr);
  const uint16_t x = 'x';
  ASSERT_EQ(insChars(&t_, &x, 0, 1), 1);
  ASSERT_EQ(delChars(&t_, 0, 1), 1);
  kvtDrawTextCursor(nullptr, pixmap_, &t_, nullptr, 0, 2, 1);  // the bar
  ASSERT_TRUE(t_.edit.editFlags & 1);
  const KvtCursorShape& bar = t_.edit.cursor;
  ASSERT_EQ(bar.used, 2);
  EXPECT_EQ(bar.points[0][0], milsToPix(t_.pos.x, ScreenRes));
  EXPECT_GE(t_.pos.x, 200);
  EXPECT_GT(t_.pos.y, 300);  // the first baseline, inside the shape
  EXPECT_LT(t_.pos.y, 700);
  EXPECT_GT(setCount(grab()), 5);
  kvtLiftTextCursor(nullptr, pixmap_, &t_);
  EXPECT_EQ(setCount(grab()), 0);
}

TEST_F(TextOnScreen, AnEditOverABackgroundCopiesTheBackgroundBack) {
  // A grey page behind the text, saved as the edit's background.
  const unsigned long grey = 0x808080;
  GdkGC* g = getGC(pixmap_, GDK_COPY, grey, grey);
  GdkPixmap* saved = gdk_pixmap_new(nullptr, kW, kH, gdk_visual_get_system()->depth);
  gdk_draw_rectangle(saved, g, TRUE, 0, 0, kW, kH);
  gdk_draw_rectangle(pixmap_, g, TRUE, 0, 0, kW, kH);
  put(&t_, kParagraph);
  inRectangle(&t_);
  const int32_t whole[4] = {0, 0, kW, kH};
  kvtStartEdit(&t_, saved, whole, nullptr);
  t_.edit.liftPixel = uint32_t(grey);
  draw(&t_);  // the first display of the edit draws everything
  kvtLiftTextCursor(nullptr, pixmap_, &t_);
  // From now on a fill would paint white: grey can only come from the saved copy.
  t_.edit.liftPixel = uint32_t(WidgetWhitepixel);
  ASSERT_EQ(delChars(&t_, 20, 9), 1);
  draw(&t_);
  kvtLiftTextCursor(nullptr, pixmap_, &t_);
  const Image edited = grab(grey);
  Kvtext* copy = kvtCopy(&t_);
  ASSERT_NE(copy, nullptr);
  inRectangle(copy);
  copy->stateFlags &= ~(kMeasured | kDisplayable);
  gdk_draw_rectangle(pixmap_, g, TRUE, 0, 0, kW, kH);
  draw(copy);
  const Image fresh = grab(grey);
  dkvtext(copy);
  txfree(copy);
  EXPECT_GT(setCount(fresh), 1000);
  EXPECT_EQ(differing(edited, fresh), 0);
  t_.edit.liftPixmap = nullptr;  // ours
  gdk_pixmap_unref(saved);
  gdk_gc_unref(g);
}

TEST_F(TextOnScreen, AHighlightOfTurnedTextIsUndoneByDrawingItAgain) {
  put(&t_, "Turned words are lit in their own frame");
  TextAttr q{};
  q.angle = 300000;
  kvtSetFieldTransform(&t_, &q, TA_ANGLE_BIT);
  setPos(&t_, {1500, 3500});
  draw(&t_);
  const Image before = grab();
  kvtHiliteText(nullptr, pixmap_, &t_, 3, 20);
  EXPECT_GT(differing(grab(), before), 300);
  kvtHiliteText(nullptr, pixmap_, &t_, 3, 20);
  EXPECT_EQ(differing(grab(), before), 0);
}

namespace {

struct BulletCall {
  int pass;
  int32_t rect[4];
  uint8_t fillMagenta;
};
std::vector<BulletCall> bulletCalls;

int recordBullet(Indent*, int32_t, FillPattern* fill, const int32_t rect[4], int pass, int) {
  bulletCalls.push_back({pass, {rect[0], rect[1], rect[2], rect[3]}, fill ? fill->fill.foreColor.magenta : uint8_t(0)});
  return 1;
}

}  // namespace

TEST_F(TextOnScreen, AnEmptyTextWithABulletDrawsOnlyTheBullet) {
  const uint16_t x = 'x';
  ASSERT_EQ(insChars(&t_, &x, 0, 1), 1);
  ASSERT_EQ(delChars(&t_, 0, 1), 1);
  setPos(&t_, {2000, 2000});
  TxAttr& run = t_.runs[0];
  run.indent = kvtNewDefaultIndent(t_.heap);
  run.indent->bullet = kvtNewDefaultBullet(t_.heap);
  Bullet& b = *run.indent->bullet;
  b.showBullet = 1;
  b.width = 300;
  b.height = 200;
  b.draw = recordBullet;
  run.fill = kvtNewFillPattern(t_.heap);
  run.fill->shadowKind = 1;
  run.fill->shadowOffsetX = 80;
  run.fill->shadowOffsetY = 40;
  run.fill->shadowColor.black = 255;
  run.fill->fill.foreColor.magenta = 200;
  t_.stateFlags |= kDrawDropShadow;
  bulletCalls.clear();
  draw(&t_);
  ASSERT_EQ(bulletCalls.size(), 2u);
  EXPECT_EQ(bulletCalls[0].pass, 2);
  EXPECT_EQ(bulletCalls[0].fillMagenta, 0);  // drawn in the shadow colour
  EXPECT_EQ(bulletCalls[1].pass, 0);
  EXPECT_EQ(bulletCalls[1].fillMagenta, 200);
  EXPECT_EQ(bulletCalls[0].rect[0] - bulletCalls[1].rect[0], 80);
  EXPECT_EQ(bulletCalls[0].rect[1] - bulletCalls[1].rect[1], 40);
  EXPECT_GT(bulletCalls[1].rect[2], 0);
  EXPECT_EQ(bulletCalls[0].rect[2], bulletCalls[1].rect[2]);
  EXPECT_EQ(run.fill->fill.foreColor.magenta, 200);  // its own colours again
  EXPECT_EQ(t_.edit.trackEdits, 1);
  EXPECT_EQ(setCount(grab()), 0);  // no characters
}

namespace {

// A bullet drawn into the stream as a comment: shows where in the stream it lands.
int commentBullet(Indent*, int32_t, FillPattern*, const int32_t rect[4], int pass, int) {
  bulletCalls.push_back({pass, {rect[0], rect[1], rect[2], rect[3]}, 0});
  seComment("bullet");
  return 1;
}

}  // namespace

// Into the stream, the bullet of the paragraph's first character is drawn once,
// after the text record and not among its characters.
TEST_F(TextOnScreen, StreamBulletIsDrawnAfterItsTextRecord) {
  put(&t_, "Dot");
  setPos(&t_, {2000, 2000});
  TxAttr& run = t_.runs[0];
  run.indent = kvtNewDefaultIndent(t_.heap);
  run.indent->bullet = kvtNewDefaultBullet(t_.heap);
  Bullet& b = *run.indent->bullet;
  b.showBullet = 1;
  b.width = 300;
  b.height = 200;
  b.draw = commentBullet;
  const std::string path = openStream();
  ASSERT_FALSE(path.empty());
  bulletCalls.clear();
  TmAmSE = 1;
  EXPECT_EQ(dispTx(nullptr, pixmap_, &t_, nullptr), nullptr);
  TmAmSE = 0;
  SeReader r = closeStream(path);
  ASSERT_EQ(r.word(), kSeText);
  const SeTextRecord t = readTextRecord(r);
  ASSERT_EQ(t.runs.size(), 1u);
  ASSERT_EQ(t.runs[0].pieces.size(), 1u);
  EXPECT_EQ(t.runs[0].pieces[0].chars, std::vector<int>({'D', 'o', 't'}));
  ASSERT_EQ(r.word(), kSeComment);
  EXPECT_EQ(r.counted(), "bullet");
  r.end();
  r.streamEnd();
  ASSERT_EQ(bulletCalls.size(), 1u);
  EXPECT_EQ(bulletCalls[0].pass, 0);
  EXPECT_GT(bulletCalls[0].rect[2], 0);
  EXPECT_GT(bulletCalls[0].rect[3], 0);
}
