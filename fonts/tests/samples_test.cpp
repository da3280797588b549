// Local fonts through the rasterizer kit and font samples, under a private X
// server whose font path holds only the test's directory and the built-ins:
// samples compared pixel for pixel with text the test draws itself.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fontcat.h"
#include "fontpath.h"
#include "localfont.h"
#include "samples.h"
#include "xserver.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFixed = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("fmgsmp" + std::to_string(::getpid()));
    fs::create_directories(root_ / "fonts");
    const std::string pcf = (root_ / "fonts" / "6x13-ISO8859-1.pcf").string();
    ASSERT_EQ(std::system(("gzip -dc /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz > " + pcf).c_str()), 0);
    fs::copy_file(kDejaVu, root_ / "fonts" / "DejaVuSans.ttf");
    ASSERT_EQ(std::system(("cd " + (root_ / "fonts").string() + " && mkfontscale . && mkfontdir .").c_str()), 0);
    server_ = std::make_unique<kvtesting::PrivateXServer>(
        std::vector<std::string>{"-fp", (root_ / "fonts").string() + ",built-ins"});
    if (server_->display().empty()) GTEST_SKIP() << "no X server";
    setenv("DISPLAY", server_->display().c_str(), 1);
    display_ = fmg_display();
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    fpe_release_all();
    fs::remove_all(root_);
  }

  // The pixels of a depth-1 pixmap, one string per row ('#' set).
  std::vector<std::string> Pixels(unsigned long pixmap, int w, int h) {
    XImage* image = XGetImage(display_, pixmap, 0, 0, unsigned(w), unsigned(h), 1, XYPixmap);
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (XGetPixel(image, x, y)) rows[size_t(y)][size_t(x)] = '#';
    XDestroyImage(image);
    return rows;
  }
  // The same text drawn by the test: lines of (text, x, y) in a font.
  std::vector<std::string> Drawn(const char* xlfd, int w, int h,
                                 const std::vector<std::tuple<std::string, int, int>>& lines) {
    const Pixmap p = XCreatePixmap(display_, DefaultRootWindow(display_), unsigned(w), unsigned(h), 1);
    GC gc = XCreateGC(display_, p, 0, nullptr);
    XSetForeground(display_, gc, 0);
    XFillRectangle(display_, p, gc, 0, 0, unsigned(w), unsigned(h));
    XSetForeground(display_, gc, 1);
    XFontStruct* font = XLoadQueryFont(display_, xlfd);
    EXPECT_NE(font, nullptr) << xlfd;
    if (font) XSetFont(display_, gc, font->fid);
    for (const auto& [text, x, y] : lines) XDrawString(display_, p, gc, x, y, text.c_str(), int(text.size()));
    std::vector<std::string> pixels = Pixels(p, w, h);
    if (font) XFreeFont(display_, font);
    XFreeGC(display_, gc);
    XFreePixmap(display_, p);
    return pixels;
  }

  fs::path root_;
  std::unique_ptr<kvtesting::PrivateXServer> server_;
  Display* display_ = nullptr;
};

TEST_F(SampleTest, XServerFontsDrawAsXDrawStringDoes) {
  FmgSample* s = sample_create(80, 30);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(sample_font(s, kFixed, nullptr, 13));
  ASSERT_TRUE(sample_text(s, "Hi \\0041g"));
  unsigned flags = 0;
  unsigned long pixmap = 0;
  ASSERT_TRUE(sample_data(s, &flags, nullptr, nullptr, &pixmap));
  // No font server serves it: the X server drew it, and the flag stays.
  EXPECT_EQ(flags, kSampleXlfd);
  // The fixed font has no left bearing: the pen starts at 3, one height down.
  EXPECT_EQ(Pixels(pixmap, 80, 30), Drawn(kFixed, 80, 30, {{"Hi Ag", 3, 13}}));

  // A text wider than the sample wraps at the character that would pass its edge.
  FmgSample* narrow = sample_create(40, 40);
  ASSERT_TRUE(sample_font(narrow, kFixed, nullptr, 13));
  ASSERT_TRUE(sample_text(narrow, "abcdefghij\nk"));
  ASSERT_TRUE(sample_data(narrow, nullptr, nullptr, nullptr, &pixmap));
  EXPECT_EQ(Pixels(pixmap, 40, 40), Drawn(kFixed, 40, 40, {{"abcdef", 3, 13}, {"ghij", 3, 26}, {"k", 3, 39}}));

  // Names that are neither a path nor an XLFD, and fonts that do not exist.
  EXPECT_FALSE(sample_font(narrow, "fixed", nullptr, 13));
  EXPECT_FALSE(sample_text(narrow, "x"));
  ASSERT_TRUE(sample_font(narrow, "-nobody-nothing-medium-r-normal--0-0-0-0-p-0-iso8859-1", nullptr, 12));
  EXPECT_FALSE(sample_text(narrow, "x"));
  EXPECT_STREQ(sample_error_message(),
               "Unable to open font:\n-nobody-nothing-medium-r-normal--0-0-0-0-p-0-iso8859-1");
  sample_destroy(narrow);
  sample_destroy(s);
  EXPECT_EQ(sample_create(0, 10), nullptr);
}

TEST_F(SampleTest, LocalFontsOfAnEmbeddedServiceDrawFromTheirFiles) {
  FmgService embedded;
  embedded.flags = kServiceLocal;
  embedded.type = 4;
  FmgElement* fpe = fpe_create((root_ / "fonts").c_str(), &embedded, true);
  ASSERT_NE(fpe, nullptr);
  FmgFontFile* file = nullptr;
  for (FmgCatalogue* c = cat_first(); c && !file; c = c->next)
    for (FmgFamily* f = c->families; f && !file; f = f->next)
      for (FmgFontFile* ff = f->files; ff; ff = ff->next)
        if (ff->file == "DejaVuSans.ttf") file = ff;
  ASSERT_NE(file, nullptr);
  FmgSample* s = sample_create(60, 40);
  ASSERT_TRUE(sample_font(s, file->xlfd.c_str(), file, 24));
  unsigned flags = 0;
  ASSERT_TRUE(sample_data(s, &flags, nullptr, nullptr, nullptr));
  EXPECT_EQ(flags, kSampleLocal);
  ASSERT_TRUE(sample_text(s, "A"));
  unsigned long pixmap = 0;
  sample_data(s, nullptr, nullptr, nullptr, &pixmap);
  const std::vector<std::string> drawn = Pixels(pixmap, 60, 40);

  // The sample holds the local font: the kit is free but a second font cannot open.
  EXPECT_EQ(lf_open(kDejaVu, 10), nullptr);
  EXPECT_STREQ(lf_error_message(), "Internal Error: Font engine is in use.");
  // Taking the kit closes the sample's font; the glyph then comes from a font of
  // our own, and the sample shows its bitmap where the pen put it.
  ASSERT_TRUE(sample_request_lf(true));
  LocalFont* font = lf_open(kDejaVu, 24);
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(lf_xlfd_name(font), "--dejavu sans-medium-r-normal--0-0-0-0-p-0-iso10646-microsoftugl");
  FmgGlyph* g = lf_get_character_data(font, 'A');
  ASSERT_NE(g, nullptr);
  ASSERT_FALSE(g->bits.empty());
  EXPECT_GT(g->width, 10);
  const int w = g->rbearing - g->lbearing, h = g->ascent + g->descent;
  std::vector<std::string> want(40, std::string(60, '.'));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (g->bits[size_t(y * g->bytes_per_row + x / 8)] & (0x80 >> (x % 8)))
        want[size_t(24 - g->ascent + y)][size_t(3 + x)] = '#';
  EXPECT_EQ(drawn, want);
  // While the kit is taken, a local sample draws nothing.
  EXPECT_FALSE(sample_text(s, "A"));
  lf_close(font);
  sample_request_lf(false);
  EXPECT_TRUE(sample_text(s, "A"));
  sample_destroy(s);
}

TEST_F(SampleTest, ListLinesAndIcon) {
  XFontStruct* font = XLoadQueryFont(display_, kFixed);
  ASSERT_NE(font, nullptr);
  const int widths[] = {5, 3};
  FmgFormat* format = format_init(font, 3, widths);
  ASSERT_NE(format, nullptr);
  char line[100];
  format_entry(format, line, sizeof line, {"ab", "c", "d"});
  EXPECT_STREQ(line, "ab   c  d ");
  format_entry(format, line, sizeof line, {"a long first", "c", "d"});
  EXPECT_STREQ(line, "a long firstc d ");
  format_destroy(format);
  EXPECT_EQ(format_init(font, 1, widths), nullptr);
  XFreeFont(display_, font);
  const unsigned long icon = fmg_icon();
  EXPECT_NE(icon, 0u);
  EXPECT_EQ(fmg_icon(), icon);
  unsigned width = 0, height = 0, border = 0, depth = 0;
  int x = 0, y = 0;
  Window root;
  ASSERT_TRUE(XGetGeometry(display_, icon, &root, &x, &y, &width, &height, &border, &depth));
  EXPECT_EQ(width, 48u);
  EXPECT_EQ(height, 48u);
  EXPECT_EQ(depth, 1u);
}

}  // namespace
