// Print jobs of graphics into the host's stand-in printer: the PostScript file it
// makes is rendered by Ghostscript at 75 dpi and read back as pictures (and as text
// for the headers), the sheet count and the pixels worked out from the set-up. The
// sheets are letter size, as the renderer is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "kvgrdevice.h"
#include "gelayers.h"
#include "geoutline.h"
#include "gepage.h"
#include "getemplate.h"
#include "geprint.h"
#include "geshell.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvfontsetup.h"
#include "kvprint.h"
#include "kvrasterfile.h"
#include "suitedirs.h"

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) { return CommandOutput(command); }

struct Sheet {
  int width = 0, height = 0;
  std::string rgb;
  bool dark(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint8_t(rgb[i]) < 0x80 && uint8_t(rgb[i + 1]) < 0x80 && uint8_t(rgb[i + 2]) < 0x80;
  }
};

// Mils on the sheet to a pixel at 75 dpi.
int px(int mils) { return mils * 75 / 1000; }

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geprintXXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directory(dir / "spool");
    spool = (dir / "spool").string();
    RuveTempDir = spool.data();
    // The host's device, which records into the print stream while one is open.
    geInstallDevice(KvGdkDevice());
  }
  void TearDown() override {
    geInstallDevice({});
    if (ge) grFreeGraphic(ge);
    RuveTempDir = nullptr;
    fs::remove_all(dir);
  }
  void make(int docKind) {
    ge = grMainInit(71, 0, 1);
    ge->docKind = docKind;
    initGE(ge, 1);
    layered(0);
    if (docKind == 2) {
      ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
      std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
      ge->tmpl->curView = 1;
    }
  }
  // The build's font suite, no user settings.
  static void useSuiteFonts() {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    ASSERT_EQ(KvHostFontSetup(), 1);
  }
  // A presentation with a real template, so that its slides have title and notes
  // placeholders; the text engine draws their texts.
  void presentationWithTemplate() {
    ASSERT_NO_FATAL_FAILURE(useSuiteFonts());
    geInstallEditorHooks();
    make(2);
    gfree(ge, ge->tmpl);
    ge->tmpl = nullptr;
    grCreateTemplate(ge);
    ASSERT_NE(ge->tmpl, nullptr);
  }
  // A page's one layer, printable.
  void layered(int page) {
    if (ge->pages[page].layerCount > 0) return;
    int index = -1;
    const int saved = ge->curPage;
    ge->curPage = page;
    ASSERT_EQ(setLayerName(ge, &ge->pages[page], &index, "Layer 1", 0), 0);
    setPrintableLayer(ge, index, 1);
    ge->curPage = saved;
  }
  static void setUp(GePrintInfo& p, int pageWidth, int pageHeight, int paperWidth, int paperHeight) {
    p.pageX = p.pageY = 0;
    p.pageWidth = pageWidth, p.pageHeight = pageHeight;
    p.paperWidth = paperWidth, p.paperHeight = paperHeight;
    p.bleed = 0;
    for (int32_t& m : p.margins) m = 500;
  }
  // A black rectangle on a page.
  thing* rect(int page, int x0, int y0, int x1, int y1) {
    ThingAttr a = ge->defAttr;
    a.w[TA_FILL_FG] = 1, a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000, a.w[TA_SHADOW_TYPE] = 0;
    thing* t = makeThing(ge, RECTANGLE, &a);
    initAttrFlags(ge, &t->attr);
    const Point frame[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
    std::memcpy(t->paths[0].pts, frame, sizeof frame);
    t->npaths = 1;
    calcExtents(ge, t);
    addToPage(ge, &ge->pages[page], t, -1);
    return t;
  }
  int print(int kind, int all = 1, int first = 0, int last = 0) {
    error[0] = message[0] = 0;
    return GEPrintDoc(ge, out().c_str(), 0, "the job", nullptr, 1, 0, all, first, last, 0, kind, error, message);
  }
  std::string out() const { return (dir / "out.ps").string(); }
  // Every sheet of the PostScript as Ghostscript renders it.
  std::vector<Sheet> sheets() {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".ppm") fs::remove(e.path());
    const std::string pattern = (dir / "sheet%03d.ppm").string();
    run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r75 -sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile='" + pattern + "' '" + out() + "' 2>&1");
    if (std::getenv("GEPRINT_KEEP")) fs::copy_file(out(), std::getenv("GEPRINT_KEEP"), fs::copy_options::overwrite_existing);
    std::vector<Sheet> list;
    for (int i = 1;; i++) {
      char name[32];
      std::snprintf(name, sizeof name, "sheet%03d.ppm", i);
      std::ifstream in(dir / name, std::ios::binary);
      if (!in) break;
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      // The header's words (P6, width, height, largest value), comments left out.
      std::vector<std::string> words;
      size_t at = 0;
      while (words.size() < 4 && at < bytes.size()) {
        if (bytes[at] == '#') {
          while (at < bytes.size() && bytes[at] != '\n') at++;
        } else if (std::isspace(uint8_t(bytes[at]))) {
          at++;
        } else {
          size_t end = at;
          while (end < bytes.size() && !std::isspace(uint8_t(bytes[end]))) end++;
          words.push_back(bytes.substr(at, end - at));
          at = end;
        }
      }
      Sheet s;
      if (words.size() == 4 && words[0] == "P6") {
        s.width = std::atoi(words[1].c_str()), s.height = std::atoi(words[2].c_str());
        s.rgb = bytes.substr(at + 1, size_t(s.width) * size_t(s.height) * 3);
        if (s.rgb.size() != size_t(s.width) * size_t(s.height) * 3) s.width = s.height = 0;
      }
      list.push_back(s);
    }
    return list;
  }
  std::string text(int sheet) {
    return run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dFirstPage=" + std::to_string(sheet) +
               " -dLastPage=" + std::to_string(sheet) + " -sOutputFile=- '" + out() + "' 2>/dev/null");
  }
  bool spoolEmpty() const { return fs::is_empty(dir / "spool"); }
  fs::path dir;
  std::string spool;
  GE* ge = nullptr;
  char error[256] = {}, message[256] = {};
};

}  // namespace

TEST_F(Printing, APageTwiceThePrintableWidthPrintsTwoSheetsAndEmptySheetsAreSkipped) {
  make(0);
  // Paper of 8500 by 11000 with half-inch margins: 7500 by 10000 printable. A page of
  // 16000 by 11000 is two sheets across and one down.
  setUp(ge->printInfo, 16000, 11000, 8500, 11000);
  rect(0, 1000, 1000, 3000, 3000);
  rect(0, 7500 + 4000, 1000, 7500 + 6000, 3000);
  ASSERT_EQ(print(0), 0) << error << ": " << message;
  EXPECT_TRUE(spoolEmpty()) << "the spool file goes once printed";
  std::vector<Sheet> s = sheets();
  ASSERT_EQ(s.size(), 2u);
  ASSERT_NEAR(s[0].width, px(8500), 1);
  // The first sheet shows the page from its corner, the second the page shifted by W.
  EXPECT_TRUE(s[0].dark(px(2000), px(2000)));
  EXPECT_FALSE(s[0].dark(px(5000), px(2000)));
  EXPECT_TRUE(s[1].dark(px(5000), px(2000)));
  EXPECT_FALSE(s[1].dark(px(2000), px(2000)));
  // Without the left rectangle the first sheet has nothing printable and is left out.
  GroupData* g = geMembers(&ge->pages[0].group);
  removeFromGroup(ge, &ge->pages[0].group, 0);
  ASSERT_EQ(g->count, 1);
  ASSERT_EQ(print(0), 0) << error << ": " << message;
  s = sheets();
  ASSERT_GE(s.size(), 1u);
  EXPECT_TRUE(s[0].dark(px(5000), px(2000)));
  EXPECT_EQ(run("grep -c '^%%Page:' '" + out() + "'"), "1\n");
}

TEST_F(Printing, HeadersKeepTheSheetNumbersOfSkippedSheets) {
  ASSERT_NO_FATAL_FAILURE(useSuiteFonts());
  make(0);
  setUp(ge->printInfo, 16000, 11000, 8500, 11000);
  rect(0, 7500 + 4000, 1000, 7500 + 6000, 3000);
  HdrFtrPage& h = ge->printInfo.hdrFtr.pages[0];
  h.headerHeight = 300;
  h.headerCount = 1;
  h.headers = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry)));
  std::memset(static_cast<void*>(h.headers), 0, sizeof(HdrFtrEntry));
  const std::string path = (dir / "plan.gr").string();
  ge->fileRec.path = static_cast<char*>(gloc(ge, path.size() + 1));
  std::strcpy(ge->fileRec.path, path.c_str());
  const char* field = "Sheet #p of #P in #f";
  HdrFtrSlot& slot = h.headers[0].slots[0];
  slot.text = static_cast<char*>(gloc(ge, std::strlen(field) + 1));
  std::strcpy(slot.text, field);
  slot.attr[0] = GetFontIndex(ge, "Times"), slot.attr[1] = 120000, slot.attr[2] = 1;
  ASSERT_EQ(print(0), 0) << error << ": " << message;
  const std::string words = text(1);
  EXPECT_NE(words.find("Sheet 2 of 2 in plan.gr"), std::string::npos) << words;
}

TEST_F(Printing, HandoutsOfThreeAndSix) {
  make(2);
  ASSERT_TRUE(ge->handoutPrint && *ge->handoutPrint);
  setUp(ge->printInfo, 10000, 7500, 11000, 8500);
  // The handout page of 8000 by 10000 with half-inch margins: an area 7001 by 9001.
  setUp(**ge->handoutPrint, 8000, 10000, 8500, 11000);
  const HandoutSlots six = geHandoutSlots(6, 7001, 9001);
  EXPECT_EQ(six.rowGap, 600);
  EXPECT_EQ(six.height, 2800);
  EXPECT_EQ(six.columnGap, 700);
  EXPECT_EQ(six.width, 3150);
  while (ge->pageCount < 7) ASSERT_GE(gAppendPage(ge), 0);
  for (int i = 0; i < 7; i++) layered(i);
  // Each slide black all over its printable area.
  for (int i = 0; i < 7; i++) rect(i, 500, 500, 9500, 7000);
  ASSERT_EQ(print(3), 0) << error << ": " << message;
  EXPECT_EQ(sheets().size(), 3u) << "seven slides in threes";
  ASSERT_EQ(print(4), 0) << error << ": " << message;
  const std::vector<Sheet> s = sheets();
  ASSERT_EQ(s.size(), 2u);
  // Slot 4 (second row, right column): the slide of 9000 by 6500 scaled into 3150 by
  // 2800 and centred there.
  const double scale = std::max(9000.0 / 3150, 6500.0 / 2800);
  const int pw = int(9000 / scale), ph = int(6500 / scale);
  const int slotX = 500 + 3150 + 700, slotY = 500 + 2800 + 300;
  const int left = slotX + (3150 - pw) / 2, top = slotY + (2800 - ph) / 2;
  EXPECT_TRUE(s[0].dark(px(left + pw / 2), px(top + ph / 2))) << "the slide's middle";
  EXPECT_TRUE(s[0].dark(px(left + 60), px(top + 60))) << "inside its corner";
  EXPECT_FALSE(s[0].dark(px(left + pw / 2), px(top - 150))) << "the gap above it";
  EXPECT_FALSE(s[0].dark(px(slotX - 350), px(top + ph / 2))) << "the gap between the columns";
  // The second sheet holds one slide, in the first slot only.
  EXPECT_TRUE(s[1].dark(px(500 + 3150 / 2), px(500 + 1400)));
  EXPECT_FALSE(s[1].dark(px(slotX + 1575), px(500 + 1400)));
}

TEST_F(Printing, AnImageReadFromAPngPrintsWithItsPixels) {
  // A picture of four by three pixels, each its own colour, made a PNG by netpbm and
  // read back by the host's raster reader.
  static const int kColours[3][4][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}},
                                        {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}},
                                        {{128, 64, 32}, {32, 128, 64}, {64, 32, 128}, {200, 200, 200}}};
  const std::string ppm = (dir / "in.ppm").string(), png = (dir / "in.png").string();
  {
    std::ofstream f(ppm);
    f << "P3 4 3 255\n";
    for (const auto& row : kColours)
      for (const auto& c : row) f << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
  }
  ASSERT_EQ(std::system(("pnmtopng '" + ppm + "' > '" + png + "' 2>/dev/null").c_str()), 0);
  KvRaster raster;
  ASSERT_EQ(KvReadRasterFile(png.c_str(), &raster), 0);
  make(0);
  setUp(ge->printInfo, 8500, 11000, 8500, 11000);
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = raster.width, st.imgHeight = raster.height;
  thing* t = CvtImageThing(ge, &st, 24, 0, 0);
  mlCleanupCvt(ge, &st);
  ASSERT_NE(t, nullptr);
  auto* im = static_cast<ImageData*>(t->data);
  for (int y = 0; y < raster.height; y++)
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), raster.rgb.data() + size_t(y) * size_t(raster.width) * 3,
                size_t(raster.width) * 3);
  // Each pixel 300 mils square on the page, from (1000, 2000).
  const int kLeft = 1000, kTop = 2000, kCell = 300;
  const Point corners[5] = {{kLeft, kTop}, {kLeft + 4 * kCell, kTop}, {kLeft + 4 * kCell, kTop + 3 * kCell},
                            {kLeft, kTop + 3 * kCell}, {kLeft, kTop}};
  std::memcpy(im->corners.pts, corners, sizeof corners);
  calcExtents(ge, t);
  ASSERT_EQ(print(0), 0) << error << ": " << message;
  const std::vector<Sheet> s = sheets();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_GT(s[0].width, 0);
  // The page is drawn from the sheet's corner, as its paths are.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      const int sx = px(kLeft + x * kCell + kCell / 2), sy = px(kTop + y * kCell + kCell / 2);
      const size_t i = (size_t(sy) * size_t(s[0].width) + size_t(sx)) * 3;
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(uint8_t(s[0].rgb[i + k]), kColours[y][x][k], 2) << "pixel " << x << "," << y << " channel " << k;
    }
  // Outside the picture the sheet stays white.
  EXPECT_FALSE(s[0].dark(px(kLeft - 100), px(kTop + 100)));
  EXPECT_FALSE(s[0].dark(px(kLeft + 100), px(kTop + 3 * kCell + 100)));
}

TEST_F(Printing, OneBitAndMappedImagesInTheStreamPrint) {
  // Eight by two pixels of 100 mils from (1000, 1000) over a black square on the
  // picture's right half: 1-bit rows 11110000 and 00001111, 8-bit entries of a map
  // of red, cyan and white (entry 3 is outside the map).
  const uint8_t bits[4] = {0xF0, 0, 0x0F, 0};
  const uint8_t entries[16] = {0, 0, 1, 1, 2, 2, 3, 3, 1, 1, 0, 0, 2, 2, 3, 3};
  NamedColor colours[3] = {{0, 0, 255, 255, 0, nullptr}, {0, 255, 0, 0, 0, nullptr}, {0, 0, 0, 0, 0, nullptr}};
  const cmap map{3, colours};
  struct Case {
    const char* what;
    int depth, rowBytes, mode;
    const uint8_t* pixels;
    // The colour expected in each cell: 0 black, 1 white, 2 red, 3 cyan.
    int want[2][8];
  } cases[] = {
      {"1 bit on white", 1, 2, 3, bits, {{0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0, 0, 0}}},
      {"1 bit, background clear", 1, 2, 7, bits, {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}}},
      {"8 bits through the map", 8, 8, 3, entries, {{2, 2, 3, 3, 1, 1, 0, 0}, {3, 3, 2, 2, 1, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    const std::string stream = (dir / "image.se").string();
    ASSERT_EQ(SEinit(stream.c_str()), 0);
    se_newpage(0, 8500, 11000, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0);
    TmAmSE = 1;
    KvPrintFill(nullptr, 1400, 1000, 1800, 1200, 5, 1000, 0x000000FFu, true, 0, false, nullptr);
    TmAmSE = 0;
    Point corners[5] = {{1000, 1000}, {1800, 1000}, {1800, 1200}, {1000, 1200}, {1000, 1000}};
    path placement{5, 0, corners, nullptr};
    FillPattern attrs{};
    attrs.lineJoin = c.mode;
    const SeImage image{2, 8, c.depth, c.rowBytes, 0, c.pixels, nullptr, nullptr, 0};
    kv_se_pimage(nullptr, &corners[0].x, &image, &attrs, &placement, 1.0, 1.0, c.depth == 8 ? &map : nullptr, nullptr);
    ASSERT_EQ(SEterm(), 0);
    char why[256] = {};
    ASSERT_EQ(kvStreamToPostScript(stream.c_str(), out().c_str(), "images", why), 0) << why;
    const std::vector<Sheet> s = sheets();
    ASSERT_EQ(s.size(), 1u) << c.what;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 8; x++) {
        const size_t i = (size_t(px(1050 + 100 * y)) * size_t(s[0].width) + size_t(px(1050 + 100 * x))) * 3;
        const int r = uint8_t(s[0].rgb[i]), g = uint8_t(s[0].rgb[i + 1]), b = uint8_t(s[0].rgb[i + 2]);
        // The renderer's own CMYK conversion: the hue, not the exact values.
        const bool seen[4] = {r < 80 && g < 80 && b < 80, r > 200 && g > 200 && b > 200,
                              r > 180 && g < 100 && b < 100, r < 100 && g > 120 && b > 180};
        EXPECT_TRUE(seen[c.want[y][x]]) << c.what << ": cell " << x << "," << y << " is " << r << " " << g << " " << b;
      }
  }
}

TEST_F(Printing, ASpoolFileThatCannotBeMadeLeavesTheViewAsItWas) {
  make(0);
  rect(0, 1000, 1000, 3000, 3000);
  const std::string missing = (dir / "no" / "such").string();
  RuveTempDir = const_cast<char*>(missing.c_str());
  ge->zoomX = ge->zoomY = 1500;
  ge->viewX = 123, ge->viewY = 456;
  const int code = print(0);
  EXPECT_NE(code, 0);
  EXPECT_STREQ(error, "the job");
  EXPECT_NE(message[0], 0);
  EXPECT_EQ(ge->zoomX, 1500);
  EXPECT_EQ(ge->viewX, 123);
  EXPECT_EQ(ge->viewY, 456);
  EXPECT_FALSE(fs::exists(out()));
  RuveTempDir = spool.data();
  // Printing again works and leaves the view as it was too.
  ASSERT_EQ(print(0), 0) << error << ": " << message;
  EXPECT_EQ(ge->zoomX, 1500);
  EXPECT_EQ(ge->viewY, 456);
}

TEST_F(Printing, TheOutlinePrintsFromTheSlideSorterAndTheSorterComesBack) {
  ASSERT_NO_FATAL_FAILURE(presentationWithTemplate());
  ASSERT_TRUE(ge->outlinePrint && *ge->outlinePrint);
  setUp(ge->printInfo, 10000, 7500, 11000, 8500);
  setUp(**ge->outlinePrint, 8500, 11000, 8500, 11000);
  while (ge->pageCount < 30) ASSERT_GE(gAppendPage(ge), 0);
  // Thirty titles: more lines than one sheet holds.
  gCreateSegInfo(ge, ge->pages, ge->pageCount);
  for (int p = ge->pageCount - 1; p >= 0; p--) {
    gCreateSegInfo(ge, ge->pages, ge->pageCount);
    int title = -1;
    for (int s = 0; s < ge->tmpl->segmentCount && title < 0; s++)
      if (ge->tmpl->segments[s].page == p && ge->tmpl->segments[s].kind == 0) title = s;
    ASSERT_GE(title, 0);
    for (char c : "Slide" + std::to_string(p + 1)) grOutlineInsertChars(ge, c, ge->tmpl->segments[title].end);
  }
  ge->presView = ge->loadedView = 3;
  grUpdatePagelist(ge);
  ASSERT_NE(ge->viewList, nullptr);
  ASSERT_EQ(print(5), 0) << error << ": " << message;
  const std::vector<Sheet> s = sheets();
  ASSERT_GE(s.size(), 2u) << "thirty lines of 44 points go over a sheet";
  EXPECT_NE(text(1).find("Slide1"), std::string::npos) << text(1);
  EXPECT_NE(text(int(s.size())).find("Slide30"), std::string::npos) << text(int(s.size()));
  // The text starts 2000 mils right of the printable area's edge: nothing left of it.
  for (int y = px(500); y < px(10500); y++)
    for (int x = 0; x < px(500 + 1900); x++) ASSERT_FALSE(s[0].dark(x, y)) << x << "," << y;
  // Back in the slide sorter with its miniatures.
  EXPECT_EQ(ge->presView, 3);
  ASSERT_NE(ge->viewList, nullptr);
  EXPECT_EQ(geMembers(&ge->viewList->group)->count, 30);
  EXPECT_EQ(ge->paintList, &ge->viewList->group);
  EXPECT_EQ(ge->tmpl->outlineText, nullptr);
}

TEST_F(Printing, NotesPagesHoldTheSlideAndItsNotes) {
  ASSERT_NO_FATAL_FAILURE(presentationWithTemplate());
  ASSERT_TRUE(ge->notesPrint && *ge->notesPrint);
  setUp(ge->printInfo, 10000, 7500, 11000, 8500);
  setUp(**ge->notesPrint, 8500, 11000, 8500, 11000);
  ASSERT_GE(gAppendPage(ge), 0);
  const int slide = ge->pageCount - 1;
  layered(slide);
  Page& page = ge->pages[slide];
  ASSERT_NE(page.notes, nullptr);
  // The slide black over its middle; its notes page holds its picture in the upper
  // half and the notes text below.
  rect(slide, 3000, 2500, 7000, 5000);
  thing* const savedList = ge->paintList;
  ge->paintList = page.notes;
  thing* image = makeThing(ge, INSET, &ge->curAttr);
  auto* in = static_cast<InsetData*>(image->data);
  in->area = {1000, 1000, 7500, 5875};  // 6500 by 4875: the slide's 9000 by 6750 scaled down
  in->flags = 3 << 6;                   // a page of this document
  in->index = slide;
  calcExtents(ge, image);
  tAddToPaintList(ge, image, -1, 0);
  ThingAttr a = ge->defAttr;
  a.w[TA_FONT] = GetFontIndex(ge, "Times");
  a.w[TA_SIZE] = 240000;
  a.w[TA_FILL_FG] = 1, a.w[TA_FILL_PAT] = 1, a.w[TA_SHADOW_TYPE] = 0;
  initAttrFlags(ge, &a);
  CvtState st{};
  st.textScale = st.vertFieldScale = 1;
  // The set-ups print from the document's corner: the text placed there too.
  const char notes[] = "Speak about the middle";
  thing* box = CvtCreateTextObject(ge, &st, {1000 - ge->pageOriginX, 7000 - ge->pageOriginY}, &a, int(sizeof notes - 1), notes, 1, 0);
  ASSERT_NE(box, nullptr);
  tAddToPaintList(ge, box, -1, 0);
  ge->paintList = savedList;
  ASSERT_EQ(print(1, 0, slide + 1, slide + 1), 0) << error << ": " << message;
  const std::vector<Sheet> s = sheets();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NE(text(1).find("Speak about the middle"), std::string::npos) << text(1);
  // The slide's rectangle in the picture's middle, nothing of it outside the picture.
  EXPECT_TRUE(s[0].dark(px(1000 + 3250), px(1000 + 2437)));
  EXPECT_FALSE(s[0].dark(px(4250), px(6500)));
}
