// Slides and icons shown as insets, on the screen of a private X server: the build
// steps of a slide (what each step leaves, the band that flies in, the finished
// picture the step ends with) and an object shown as its application's icon,
// grabbed with xwd and read back through netpbm.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gebuildlist.h"
#include "gebuildtext.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "geshell.h"
#include "getextedit.h"
#include "kvfontsetup.h"
#include "gewindow.h"
#include "grgfx.h"
#include "kvbuiltins.h"
#include "kvgc.h"
#include "kvsched.h"
#include "kvinset.h"
#include "kvtasks.h"
#include "suitedirs.h"
#include "gefilledbox.h"

// Last: it brings Xlib's macros, which would clash with the names above.
#include "gewindowfixture.h"

namespace {

// Document units at 100 % to a pixel of the window.
int px(int units) { return int(int64_t(units) * 3 / 40); }

class InsetScreen : public GraphicWindowTest {
 protected:
  InsetScreen() : GraphicWindowTest(46) {}
  void SetUp() override {
    GraphicWindowTest::SetUp();
    if (!ready()) return;
    ge->zoomX = ge->zoomY = 1000;
    width = ge->winRect[2] - ge->winRect[0] + 1, height = ge->winRect[3] - ge->winRect[1] + 1;
    // The window's own area of the page, drawn where the window shows it.
    source = InsetSource{1, 1, ge->viewX - ge->pageOriginX, ge->viewY - ge->pageOriginY, width, height};
    inset.dest[2] = inset.clip[2] = width;
    inset.dest[3] = inset.clip[3] = height;
    inset.xScale = inset.yScale = 1000;
    inset.clear = true;
  }
  // The window's exposures and the redraws they ask for done with, so that none
  // comes to draw the page over what a test renders.
  void settle() { awaitFirstGrabsExposure(ge, ::testing::TempDir() + "geinsetscreen_settle_" + std::to_string(getpid()) + ".png"); }
  thing* rectangle(int x0, int y0, int x1, int y1, int colour) { return filledBox(ge, RECTANGLE, x0, y0, x1, y1, colour); }
  // A placeholder of the page holding a filled rectangle, built at its sequence
  // number and left by the show in a dim mode (0 as it is, 1 hidden, 2 in colour 12).
  thing* placeholder(int x0, int y0, int x1, int y1, int colour, int sequence, int dim) {
    thing* part = rectangle(x0, y0, x1, y1, colour);
    thing* t = makeThing(ge, TEMPLATE, &ge->defAttr);
    auto* td = static_cast<TemplateData*>(t->data);
    td->placeholderKind = 4;
    td->part = part;
    td->flags |= 0x04;  // takes part in the build
    td->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
    *td->build = BuildInfo{};
    td->build->flags = uint32_t(dim) << 1;
    td->build->words[kBuildSequenceWord] = sequence;
    td->build->words[kBuildDimColourWord] = kDim;
    td->area = part->extent;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  Picture grab(const std::string& name) {
    Picture p = grabGraphicWindow(ge, ::testing::TempDir() + "geinsetscreen_" + name + "_" + std::to_string(getpid()) + ".png");
    EXPECT_EQ(p.rgb.size(), size_t(400 * 300 * 3)) << "xwd and netpbm read the window";
    return p;
  }
  // A pixel of a pixmap the size of the window, as 0xRRGGBB.
  unsigned pixmapAt(void* pixmap, int x, int y) {
    GdkPixbuf* b = gdk_pixbuf_get_from_drawable(nullptr, GDK_DRAWABLE(pixmap),
                                                gtk_widget_get_colormap(static_cast<GtkWidget*>(ge->workWidget)), x,
                                                y, 0, 0, 1, 1);
    if (!b) return 0xFFFFFFFFu;
    const guchar* p = gdk_pixbuf_get_pixels(b);
    const unsigned rgb = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    g_object_unref(b);
    return rgb;
  }
  // The pixels of a rectangle of a pixmap, as 0xRRGGBB a row after another.
  std::vector<unsigned> pixelsOf(void* pixmap, int x, int y, int w, int h) {
    std::vector<unsigned> out;
    GdkPixbuf* b = gdk_pixbuf_get_from_drawable(nullptr, GDK_DRAWABLE(pixmap),
                                                gtk_widget_get_colormap(static_cast<GtkWidget*>(ge->workWidget)), x,
                                                y, 0, 0, w, h);
    if (!b) return out;
    const guchar* p = gdk_pixbuf_get_pixels(b);
    const int stride = gdk_pixbuf_get_rowstride(b), n = gdk_pixbuf_get_n_channels(b);
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) {
        const guchar* q = p + r * stride + c * n;
        out.push_back(unsigned(q[0]) << 16 | unsigned(q[1]) << 8 | q[2]);
      }
    g_object_unref(b);
    return out;
  }
  static constexpr int kDim = 12;
  int32_t width = 0, height = 0;
  InsetSource source{};
  HostInsetData inset{};
};

}  // namespace

TEST_F(InsetScreen, BuildStepsLeaveTheirItemsAndEndWithTheFinishedPicture) {
  ge->pages[0].layoutId[0] = 2;  // three places for the build
  placeholder(300, 300, 1300, 1000, 5, 0, 2);    // dimmed once shown
  placeholder(1700, 300, 2700, 1000, 9, 1, 1);   // hidden once shown
  placeholder(300, 1500, 1300, 2200, 3, 2, 0);   // stays as it is
  settle();
  const unsigned paper = grab("page").at(px(3500), px(2500));
  const struct Step {
    int level;
    unsigned a, b, c;  // what the step ends with at each item's middle
  } steps[] = {
      {1, rgbOf(5), paper, paper},
      {2, rgbOf(kDim), rgbOf(9), paper},
      {3, rgbOf(kDim), paper, rgbOf(3)},
      {4, rgbOf(5), rgbOf(9), rgbOf(3)},  // past the last step: every item as it is
  };
  void* const widget = ge->workWidget;
  for (bool directly : {false, true})
    for (const Step& s : steps) {
      SCOPED_TRACE("step " + std::to_string(s.level) + (directly ? ", drawn directly" : ", flown in"));
      inset.drawDirect = directly;
      inset.buildLevel = s.level;
      inset.given |= kGivenBuildLevel;
      GERenderBuildInset(ge, ge->workWidget, &inset, &source);
      const Picture p = grab("step" + std::to_string(s.level));
      EXPECT_EQ(p.at(px(800), px(650)), s.a);
      EXPECT_EQ(p.at(px(2200), px(650)), s.b);
      EXPECT_EQ(p.at(px(800), px(1850)), s.c);
      EXPECT_EQ(ge->zoomX, 1000) << "the view as it was";
      EXPECT_EQ(ge->workWidget, widget);
    }
  // The image of step 2: the picture before it without the second item, the finished
  // one with it, and the band that flies in over the second item's place.
  inset.drawDirect = false;
  inset.buildLevel = 2;
  KvInsetImage image{};
  ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &image), 0);
  ASSERT_NE(image.finalMap, nullptr);
  ASSERT_NE(image.flyinMap, nullptr);
  EXPECT_EQ(pixmapAt(image.pixmap, px(2200), px(650)), paper);
  EXPECT_EQ(pixmapAt(image.pixmap, px(800), px(650)), rgbOf(kDim)) << "the first item as the show left it";
  EXPECT_EQ(pixmapAt(image.finalMap, px(2200), px(650)), rgbOf(9));
  EXPECT_NEAR(px(image.flyin[0]), px(1700), 1);
  EXPECT_NEAR(px(image.flyin[1]), px(300), 1);
  EXPECT_NEAR(px(image.flyin[2]), px(1000), 2);
  // The item before it, as the show leaves it, over its own rectangle; no list, so
  // no picture of a whole list.
  EXPECT_EQ(image.txbxMap, nullptr);
  ASSERT_NE(image.dimMap, nullptr);
  EXPECT_NEAR(px(image.dim[0]), px(300), 1);
  EXPECT_NEAR(px(image.dim[1]), px(300), 1);
  EXPECT_NEAR(px(image.dim[2]), px(1000), 2);
  EXPECT_EQ(pixmapAt(image.dimMap, px(500), px(350)), rgbOf(kDim));
  // Played from the image alone, it ends with the finished picture too.
  GrFillRect(ge, 1, 0, 0, width, height, 3, 1, ge->cmaps, 0, 0, 0, 0, nullptr);
  GERenderBuildInset(ge, ge->workWidget, &inset, &source, &image);
  const Picture played = grab("played");
  EXPECT_EQ(played.at(px(2200), px(650)), rgbOf(9));
  EXPECT_EQ(played.at(px(800), px(650)), rgbOf(kDim));
  // Step 3 after the hidden item: its rectangle shows the page without it.
  inset.buildLevel = 3;
  ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &image), 0);
  ASSERT_NE(image.dimMap, nullptr);
  EXPECT_NEAR(px(image.dim[0]), px(1700), 1);
  EXPECT_EQ(pixmapAt(image.dimMap, px(500), px(350)), paper);
  // Past the last step nothing flies, in the same image too.
  inset.buildLevel = 4;
  ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &image), 0);
  EXPECT_EQ(image.flyinMap, nullptr);
  EXPECT_EQ(image.finalMap, nullptr);
  EXPECT_EQ(image.dimMap, nullptr);
  EXPECT_EQ(pixmapAt(image.pixmap, px(2200), px(650)), rgbOf(9));
  KvDestroyInsetImage(&image);
}

TEST_F(InsetScreen, BuildLevelZeroMakesTheBuildListAgain) {
  ge->pages[0].layoutId[0] = 2;
  placeholder(300, 300, 1300, 1000, 5, 0, 0);
  placeholder(1700, 300, 2700, 1000, 9, 1, 0);
  Page* page = &ge->pages[0];
  for (bool given : {false, true}) {
    grClearBuildList(ge, page);
    inset.given = given ? uint64_t(kGivenBuildLevel) : 0;
    inset.buildLevel = 0;
    GERenderInset(ge, ge->workWidget, &inset, &source);
    EXPECT_EQ(page->buildCount, given ? 2 : 0) << given;
  }
  // A plain render draws every item, builds or not.
  const Picture p = grab("plain");
  EXPECT_EQ(p.at(px(800), px(650)), rgbOf(5));
  EXPECT_EQ(p.at(px(2200), px(650)), rgbOf(9));
}

TEST_F(InsetScreen, AnObjectShownAsAnIconDrawsItsApplicationsIconDocument) {
  // A suite of our own holding the graphics application's icon document: a frame
  // and a mark inside it.
  char dir[] = "/tmp/geinsetscreen_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/geobj.kg";
  {
    std::ofstream out(file);
    out << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n"
           ".RECT AT (0,0)\n PNTS (0,0)(1000,0)(1000,780)(0,780)(0,0)\n"
           ".RECT AT (210,150)\n PNTS (0,0)(640,0)(640,300)(0,300)(0,0)\n"
           "END PICTURE\n\n*END GRAPHICS\n";
  }
  char* const keptSuite = RuveCorvexDir;
  RuveCorvexDir = dir;
  // The shown graphic has a box of its own, which the icon must not show.
  const int shownId = GrCreateGFX(ge->pid, 0);
  GE* shown = KvGetGFXfromUID(shownId);
  ASSERT_NE(shown, nullptr);
  reInitGe(shown);
  shown->viewX = ge->viewX, shown->viewY = ge->viewY;
  tAddToPaintList(shown, filledBox(shown, RECTANGLE, 300, 300, 2300, 2000, 9), -1, 0);
  const KelData handle = KvMakeGFXData(shown);
  KelData object = KvMakeArray(2);
  object = KvAddIntToArray(object, 0, 2), object = KvAddDataToArray(object, 1, KvCopyData(handle));
  HostInsetData d{};
  d.clear = true;
  d.showAsIcon = true;
  d.given = kGivenClear | kGivenShowAsIcon;
  d.keepAspect = true;
  d.given |= kGivenKeepAspect;
  const KelData value = KvMakeInsetData(&d);
  void* widget = ge->workWidget;
  settle();
  GrFillRect(ge, 1, 0, 0, width, height, 3, 1, ge->cmaps, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(grRenderAssociatedGraphic(uintptr_t(widget), uintptr_t(object), uintptr_t(value), 0), 0);
  const Picture icon = grab("icon");
  // The icon document drawn straight into the same widget, its first page whole
  // scaled to fit.
  const int id = GrCreateGFX(ge->pid, 0);
  GE* doc = KvGetGFXfromUID(id);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(grReadGEorPXFile(doc, file.c_str(), 1, 1, 0, nullptr, 0, 0, 0), 0);
  const GePrintInfo& p = doc->printInfo;
  const InsetSource whole{1, 1, p.pageX - doc->pageOriginX, p.pageY - doc->pageOriginY, p.pageWidth, p.pageHeight};
  HostInsetData direct = d;
  direct.scaleMode = 1;
  direct.dest[2] = direct.clip[2] = width;
  direct.dest[3] = direct.clip[3] = height;
  GrFillRect(ge, 1, 0, 0, width, height, 3, 1, ge->cmaps, 0, 0, 0, 0, nullptr);
  GERenderInset(doc, widget, &direct, &whole);
  const Picture drawn = grab("icondirect");
  GrDestroyGFXbyUID(id);
  EXPECT_TRUE(icon.rgb == drawn.rgb) << "the icon is its document, pixel for pixel";
  // It shows the icon's frame and not the graphic's own red box.
  size_t red = 0, dark = 0;
  for (int y = 0; y < icon.height; y++)
    for (int x = 0; x < icon.width; x++) {
      red += icon.at(x, y) == rgbOf(9);
      dark += (icon.at(x, y) & 0xFF) < 0x40 && ((icon.at(x, y) >> 8) & 0xFF) < 0x40;
    }
  EXPECT_EQ(red, 0u);
  EXPECT_GT(dark, 100u) << "the icon's frame and mark are drawn";
  // Without the icon flag the graphic itself shows.
  d.showAsIcon = false;
  const KelData plain = KvMakeInsetData(&d);
  EXPECT_EQ(grRenderAssociatedGraphic(uintptr_t(widget), uintptr_t(object), uintptr_t(plain), 0), 0);
  const Picture own = grab("noicon");
  size_t ownRed = 0;
  for (int y = 0; y < own.height; y++)
    for (int x = 0; x < own.width; x++) ownRed += own.at(x, y) == rgbOf(9);
  EXPECT_GT(ownRed, 100u) << "the graphic's own box";
  for (KelData v : {value, plain, object, handle}) KvFreeData(v);
  GrDestroyGFXbyUID(shownId);
  RuveCorvexDir = keptSuite;
  unlink(file.c_str());
  rmdir(dir);
}

TEST_F(InsetScreen, TheInsetsSoundPlaysAsItIsShown) {
  static std::vector<std::string> heard;
  static const KelBuiltin play[] = {{"ge_play_audio$", [](KelData args) -> KelData {
                                       heard.push_back(KvStrPtrFromDataPtr(KvArrayElement(args, 0)));
                                       return KV_NULL;
                                     }}};
  KelRegisterBuiltins(play);
  KvTask host;
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  inset.audioOn = true;
  inset.volume = 70;
  std::snprintf(inset.audioFile, sizeof inset.audioFile, "%s", "/sounds/a b.wav");
  // Shown at once, drawn directly, and as a build step: each plays it once.
  for (bool directly : {false, true}) {
    inset.drawDirect = directly;
    GERenderInset(ge, ge->workWidget, &inset, &source);
  }
  inset.buildLevel = 1;
  GERenderBuildInset(ge, ge->workWidget, &inset, &source);
  EXPECT_EQ(heard, std::vector<std::string>(3, "\"/sounds/a b.wav\" 70 "));
  // A name that could close the quotes is not played; without the sound on, nothing is.
  heard.clear();
  std::snprintf(inset.audioFile, sizeof inset.audioFile, "%s", "a\" -x \".wav");
  GERenderInset(ge, ge->workWidget, &inset, &source);
  inset.audioOn = false;
  std::snprintf(inset.audioFile, sizeof inset.audioFile, "%s", "/sounds/a.wav");
  GERenderInset(ge, ge->workWidget, &inset, &source);
  EXPECT_TRUE(heard.empty());
}

TEST_F(InsetScreen, AListBuildsLevelByLevel) {
  ThingAttr a;
  ASSERT_TRUE(suiteTexts(&a));
  initAttrFlags(ge, &a);
  CvtState st{};
  st.textScale = st.vertFieldScale = 1;
  thing* box = CvtCreateTextObject(ge, &st, {300, 600}, &a, 8, "ab\ncd\nef", 1, 0);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->kind, TEXTBOX);
  ge->pages[0].layoutId[0] = 2;
  thing* list = makeThing(ge, TEMPLATE, &ge->defAttr);
  auto* td = static_cast<TemplateData*>(list->data);
  td->placeholderKind = 2;  // a bulleted list
  td->part = box;
  td->flags |= 0x04;
  td->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
  *td->build = BuildInfo{};
  td->build->flags = 2u << 1;  // levels shown before are dimmed
  td->build->words[kBuildLevelWord] = 1;
  td->build->words[kBuildDimColourWord] = kDim;
  td->area = box->extent;
  calcExtents(ge, list);
  tAddToPaintList(ge, list, -1, 0);
  settle();
  // The ink of each colour over the list, and how far down its lowest row lies.
  struct Ink {
    int text = 0, dim = 0, lowest = -1;
  };
  auto inkOf = [&](const Picture& p) {
    Ink ink;
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++) {
        const unsigned c = p.at(x, y);
        if (c == rgbOf(5)) ink.text++, ink.lowest = std::max(ink.lowest, y);
        if (c == rgbOf(kDim)) ink.dim++, ink.lowest = std::max(ink.lowest, y);
      }
    return ink;
  };
  Ink steps[4];
  int32_t band[4][2] = {};  // the fly-in band's top and bottom, device units
  // A pixmap's ink of the list's colour in rows y0 .. y1 (pixels).
  auto textRows = [&](void* map, int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, int(height * 3 / 40)); y++)
      for (int x = 0; x < px(width); x++) n += pixmapAt(map, x, y) == rgbOf(5);
    return n;
  };
  KvInsetImage kept{};  // one image for every step, as a show keeps it
  void* whole = nullptr;
  for (int level = 1; level <= 3; level++) {
    inset.buildLevel = level;
    inset.given |= kGivenBuildLevel;
    GERenderBuildInset(ge, ge->workWidget, &inset, &source);
    steps[level] = inkOf(grab("list" + std::to_string(level)));
    KvInsetImage image{};
    ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &image), 0);
    ASSERT_NE(image.flyinMap, nullptr) << level;
    band[level][0] = image.flyin[1], band[level][1] = image.flyin[1] + image.flyin[3];
    // The band is cut from the picture of the whole list, made for its first step.
    ASSERT_NE(image.txbxMap, nullptr) << level;
    EXPECT_EQ(image.txbxStep, 1) << level;
    EXPECT_EQ(image.dimMap, nullptr) << level << ": the step before is the same list";
    int bw = 0, bh = 0;
    gdk_drawable_get_size(GDK_DRAWABLE(image.flyinMap), &bw, &bh);
    EXPECT_EQ(pixelsOf(image.flyinMap, 0, 0, bw, bh),
              pixelsOf(image.txbxMap, px(image.flyin[0] - image.x), px(image.flyin[1] - image.y), bw, bh)) << level;
    ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &kept), 0);
    if (level == 1) whole = kept.txbxMap;
    EXPECT_EQ(kept.txbxMap, whole) << level << ": the whole list is drawn once";
    KvDestroyInsetImage(&image);
  }
  // The whole list holds the last level's rows while the first step's picture does not.
  const int lastRows = px(band[3][0]) + 2, boxBottom = px(band[3][1]);
  EXPECT_GT(textRows(whole, lastRows, boxBottom), 0);
  inset.buildLevel = 1;
  ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &kept), 0);
  EXPECT_EQ(textRows(kept.finalMap, lastRows, boxBottom), 0);
  KvDestroyInsetImage(&kept);
  // Each band holds its level alone: it starts where the one before ended.
  for (int level = 2; level <= 3; level++) {
    EXPECT_GT(band[level][0], band[level - 1][0]) << level;
    EXPECT_NEAR(band[level][0], band[level - 1][1], 2 * 40 / 3) << level;
  }
  EXPECT_GT(steps[1].text, 0) << "the first level shows";
  EXPECT_EQ(steps[1].dim, 0);
  for (int level = 2; level <= 3; level++) {
    EXPECT_GT(steps[level].text, 0) << level;
    EXPECT_GT(steps[level].dim, steps[level - 1].dim) << level << ": what was shown is dimmed";
    EXPECT_GT(steps[level].lowest, steps[level - 1].lowest) << level << ": each step shows a level further down";
  }
  // Built from the last level up, each step flies in the band of its own level.
  td->build->flags |= kBuildReverse;
  for (int step = 1; step <= 3; step++) {
    SCOPED_TRACE("reverse step " + std::to_string(step));
    inset.buildLevel = step;
    KvInsetImage image{};
    ASSERT_EQ(geInsetCreateBuildImage(ge, ge->workWidget, &inset, &source, &image), 0);
    ASSERT_NE(image.flyinMap, nullptr);
    const int level = 4 - step;
    EXPECT_NEAR(image.flyin[1], band[level][0], 2 * 40 / 3);
    EXPECT_NEAR(image.flyin[1] + image.flyin[3], band[level][1], 2 * 40 / 3);
    KvDestroyInsetImage(&image);
  }
}
