// The display stream a remote client gets of a graphics window: drawing calls of the
// window's device and the view notices, each as the host's notice list holds it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geinset.h"
#include "gejava.h"
#include "kvwindow.h"
#include "gemenu.h"
#include "geribbon.h"
#include "gethimble.h"
#include "geview.h"
#include "kvbuiltins.h"
#include "kvgrhost.h"
#include "grkeys.h"
#include "kvgrdevice.h"
#include "kvjava.h"
#include "toolsfixture.h"

extern int TmAmSE;

namespace {

class Stream : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    KvJavaClearNotices();
    windowOn(GeDevice{});
    geSetRemote(ge, true);
  }
  void TearDown() override {
    geSetRemote(ge, false);
    KvJavaClearNotices();
    ToolsTest::TearDown();
  }
  // The notices of a code sent so far.
  std::vector<KelData> sent(int code) {
    std::vector<KelData> out;
    for (const KvJavaNotice& n : KvJavaNotices())
      if (n.number == code) out.push_back(n.value);
    return out;
  }
  // The attributes element of a drawing notice: the mask and the value bytes.
  static uint32_t maskOf(KelData notice) {
    const unsigned char* m = KvBinaryBytesPtr(KvArrayElement(KvArrayElement(notice, 1), 0));
    return uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
  }
  static int valueBytes(KelData notice) { return KvBinarySize(KvArrayElement(KvArrayElement(notice, 1), 1)); }
  void drawBox(int x0, int y0, int x1, int y1) {
    const Point c[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    gRect(ge, c, 0, 0);
  }
};

TEST_F(Stream, TheFirstPolylineCarriesEveryAttributeTheNextOnlyWhatChanged) {
  drawBox(1000, 1000, 2000, 2000);
  drawBox(3000, 1000, 4000, 2000);
  const std::vector<KelData> lines = sent(803);
  ASSERT_EQ(lines.size(), 2u);
  // Items 0 to 30 but the two bitmaps, which a plain colour fill has not.
  EXPECT_EQ(maskOf(lines[0]), 0x7FFFFFFFu & ~(1u << 16) & ~(1u << 26));
  EXPECT_GT(valueBytes(lines[0]), 60);
  EXPECT_EQ(maskOf(lines[1]), 0u);
  EXPECT_EQ(valueBytes(lines[1]), 0);
  // The path's points in pixels, and its bounding box.
  const KelData points = KvArrayElement(KvArrayElement(KvArrayElement(lines[0], 0), 0), 0);
  EXPECT_EQ(KvIntFromArray(points, 0), 75);
  EXPECT_EQ(KvIntFromArray(points, 2), 150);
  const KelData box = KvArrayElement(lines[0], 2);
  EXPECT_EQ(KvIntFromArray(box, 0), 75);
  EXPECT_EQ(KvIntFromArray(box, 3), 150);
  // A resize from the client starts the attributes afresh.
  const size_t before = sent(803).size();
  KelData result = KV_NULL;
  KelData size = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 300), 1, 150);
  grJvResize(ge, size, &result);
  KvFreeData(size);
  drawBox(1000, 3000, 2000, 4000);
  ASSERT_GT(sent(803).size(), before);
  EXPECT_EQ(maskOf(sent(803)[before]), maskOf(lines[0]));
}

TEST_F(Stream, LineWidthsAreWholePixelsAndAPositiveOneAtLeastOne) {
  const struct {
    int units, pixels;
  } cases[] = {{0, 0}, {1, 1}, {13, 1}, {40, 3}, {400, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    FillPattern attr{};
    attr.lineWidth = c.units;
    const KelData v = java_make_attr(ge, &attr, 1);
    const uint32_t mask = uint32_t(KvBinaryBytesPtr(KvArrayElement(v, 0))[3]) |
                          uint32_t(KvBinaryBytesPtr(KvArrayElement(v, 0))[2]) << 8;
    ASSERT_TRUE(mask & (1u << 6));
    // Items 0 to 5 take 2 + 5 bytes; the width follows as four big-endian bytes.
    const unsigned char* b = KvBinaryBytesPtr(KvArrayElement(v, 1));
    EXPECT_EQ(int(b[7]) << 24 | int(b[8]) << 16 | int(b[9]) << 8 | int(b[10]), c.pixels);
    KvFreeData(v);
  }
}

TEST_F(Stream, AnImageOfThreeHundredColoursSendsItsFirst256) {
  std::vector<NamedColor> entries(300);
  for (int i = 0; i < 300; i++) entries[size_t(i)] = {0, uint8_t(i % 256), 0, 0, 0, nullptr};
  const cmap map{300, entries.data()};
  const uint8_t mask[2] = {0xC0, 0x80}, pixels[4] = {0, 1, 255, 2};
  const int32_t rect[4] = {5, 6, 2, 2};
  java_put_image(ge, rect, mask, pixels, &map, nullptr, nullptr);
  const std::vector<KelData> images = sent(804);
  ASSERT_EQ(images.size(), 1u);
  const KelData image = KvArrayElement(images[0], 0);
  EXPECT_EQ(KvIntFromArray(image, 0), 5);
  EXPECT_EQ(KvBinarySize(KvArrayElement(image, 4)), 2);
  EXPECT_EQ(KvBinarySize(KvArrayElement(image, 5)), 4);
  const KelData table = KvArrayElement(image, 6);
  ASSERT_EQ(KvBinarySize(table), 1024);
  const unsigned char* t = KvBinaryBytesPtr(table);
  // Entry 1: cyan 1 takes one from the red; entry 255 is the map's 256th.
  EXPECT_EQ(t[4], 0xFF);
  EXPECT_EQ(t[5], 254);
  EXPECT_EQ(t[4 * 255 + 1], 0);
  EXPECT_EQ(t[4 * 255 + 2], 255);
}

TEST_F(Stream, TheSelectionNoticeCountsEachKindWhenAnythingIsMarked) {
  geJavaSelectionChange(ge);
  ASSERT_EQ(sent(816).size(), 1u);
  EXPECT_EQ(KvArraySize(sent(816)[0]), 1);
  thing* t = onPage(box(RECTANGLE, 100, 100, 900, 900));
  t->flags[0] |= F0_SELECTED;
  geJavaSelectionChange(ge);
  const KelData v = sent(816).back();
  ASSERT_EQ(KvArraySize(v), 26);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(v, 0), 0), 1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(v, 0), 1), RECTANGLE);
  EXPECT_EQ(KvIntFromArray(v, 4), 1);            // rectangles
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(v, 1)));  // no bounded text boxes
}

TEST_F(Stream, DrawingWaitsOutAPrintStreamButTheViewIsStillSent) {
  TmAmSE = 1;
  drawBox(1000, 1000, 2000, 2000);
  geJavaZoomInfo(ge);
  TmAmSE = 0;
  EXPECT_TRUE(sent(803).empty());
  ASSERT_EQ(sent(818).size(), 1u);
  EXPECT_EQ(KvIntFromArray(sent(818)[0], 0), 1000);
  // The cache is cleared, and flushed, only once something was drawn since.
  gJavaClearDisplayCache(ge);
  gJavaFlushIfDrawn(ge);
  EXPECT_TRUE(sent(810).empty());
  EXPECT_TRUE(sent(811).empty());
  drawBox(1000, 1000, 2000, 2000);
  gJavaClearDisplayCache(ge);
  gJavaClearDisplayCache(ge);
  EXPECT_EQ(sent(810).size(), 1u);
  gJavaFlushIfDrawn(ge);
  gJavaFlushIfDrawn(ge);
  EXPECT_EQ(sent(811).size(), 1u);
}

TEST_F(Stream, AWindowNoClientShowsSendsNothing) {
  geSetRemote(ge, false);
  drawBox(1000, 1000, 2000, 2000);
  geJavaSelectionChange(ge);
  gePackageViewPrefsForJava(ge);
  EXPECT_TRUE(KvJavaNotices().empty());
}

TEST_F(Stream, ViewPreferencesGoToTheirBits) {
  const struct {
    uint8_t prefs, display, options;
    int zoomToFit, flags;
  } cases[] = {{1u << 5, 0, 0, 0, 1},     {1u << 0, 0, 0, 0, 1 << 4}, {1u << 2, 0, 0, 0, 1 << 7},
               {0, kGeDispG, 0, 0, 1 << 6}, {0, 0, 0x01, 0, 1 << 9},   {0, 0, 0x02, 1, 1 << 8 | 1 << 11}};
  for (const auto& c : cases) {
    ge->viewPrefs = c.prefs, ge->displayFlags = c.display, ge->optionFlags = c.options;
    ge->zoomToFit = uint8_t(c.zoomToFit);
    gePackageViewPrefsForJava(ge);
    EXPECT_EQ(KvIntFromArray(sent(813).back(), 0), c.flags);
    EXPECT_EQ(KvIntFromArray(sent(813).back(), 1), ge->zoomX);
  }
}

TEST_F(Stream, ColoursAreSentAsOpaqueRedGreenBlue) {
  const struct {
    NamedColor c;
    uint32_t rgb;
  } cases[] = {{{0, 0, 0, 0, 0, nullptr}, 0xFFFFFFFFu},
               {{0, 0, 255, 255, 0, nullptr}, 0xFFFF0000u},
               {{0, 10, 20, 30, 250, nullptr}, 0xFFFBF1E7u},  // below zero wraps round
               {{kColorTransparent, 0, 0, 0, 0, nullptr}, 0xFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(pack_java_rgb(c.c), c.rgb);
  EXPECT_EQ(swap_java_rgb(0x01332211u), 0xFF112233u);
  EXPECT_EQ(swap_java_rgb(0x00FFFFFFu), 0u);
}

TEST_F(Stream, TheRightMouseMenuGoesToTheClient) {
  geRightMouseInfo(ge, nullptr);
  ASSERT_EQ(sent(26).size(), 1u);
  const KelData first = KvArrayElement(sent(26)[0], 0);
  EXPECT_STREQ(KvStrFromArray(first, 0), "Undo");
  EXPECT_STREQ(KvStrFromArray(first, 1), "GR_UNDO@");
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(first, 2)));
  EXPECT_EQ(KvIntFromArray(first, 3), geBuildRightMouseMenu(ge).enabled[0]);
  EXPECT_EQ(KvArraySize(sent(26)[0]), int(geBuildRightMouseMenu(ge).labels.size()));
}

// A presentation offers its page's scheme colours, once each and by their scheme
// names, in five columns and closed by "Custom..."; the client gets the same list.
TEST_F(Stream, APresentationOffersItsSchemeColours) {
  EXPECT_TRUE(geColorListSquare(ge)) << "a drawing offers its colour map";
  ge->docKind = 2;
  ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
  std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
  ColorScheme& s = ge->tmpl->masters[0].scheme;
  for (int i = 0; i < 25; i++) s.colors[i] = 3 + i % 6;
  const std::vector<GeColorItem> items = geColorList(ge);
  EXPECT_FALSE(geColorListSquare(ge));
  ASSERT_GE(items.size(), 2u);
  EXPECT_LE(items.size(), 8u) << "repeated colours are offered once";
  EXPECT_EQ(items.back().name, "Custom...");
  EXPECT_EQ(items[0].colour, gePackColor(ge->cmaps[0].entries[3]));
  EXPECT_FALSE(items[0].name.empty());
  gJavaSetColors(ge);
  ASSERT_EQ(sent(806).size(), 1u);
  const KelData names = KvArrayElement(KvArrayElement(sent(806)[0], 2), 0);
  EXPECT_EQ(KvArraySize(names), int(items.size()));
  ge->docKind = 0;
  EXPECT_TRUE(geColorListSquare(ge));
}

std::vector<std::string> toolBoxes;
KelData toolBox(KelData args) {
  toolBoxes.emplace_back(KvStrFromArray(args, 0));
  return KV_NULL;
}
constexpr KelBuiltin kToolBox[] = {{"GR_TOOL_BOX_DLG@", toolBox}};

// The pop-up tool box starts for a window of the task's own, never for a remote
// client's; a document without a window is named to the host by its title.
TEST_F(Stream, TheToolBoxStartsOnlyForALocalWindow) {
  KelRegisterBuiltins(kToolBox);
  toolBoxes.clear();
  grStartPopupPalette(ge);
  EXPECT_TRUE(toolBoxes.empty());
  geSetRemote(ge, false);
  grStartPopupPalette(ge);
  ASSERT_EQ(toolBoxes.size(), 1u);
  EXPECT_EQ(toolBoxes[0], std::to_string(WindowIdFromShellWidget(ge->shell)) + " GR_TOOL_BOX_DLG@");
  ge->shell = nullptr;
  grStartPopupPalette(ge);
  EXPECT_EQ(toolBoxes.size(), 1u);
  ge->startFlags |= kGeStartNoWindow;
  ge_create_window(ge, 0);
  const std::vector<std::string> named = KvNoMapWindows(ge->pid);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named.back(), geWindowTitle(ge));
}

// Where a notice of a code comes first among all sent, or -1.
int firstOf(int code) {
  const auto& all = KvJavaNotices();
  for (size_t i = 0; i < all.size(); i++)
    if (all[i].number == code) return int(i);
  return -1;
}

// The device rectangle of a thing's extents, in client pixels.
std::vector<int> pixelsOf(GE* ge, const thing* t) {
  int32_t r[4] = {t->extent.left, t->extent.top, t->extent.right, t->extent.bottom};
  vectToVp(ge, r);
  return {conv_i_p32(r[0]), conv_i_p32(r[1]), conv_i_p32(r[2]), conv_i_p32(r[3])};
}

std::vector<int> ints(KelData a) {
  std::vector<int> out;
  for (int i = 0; i < KvArraySize(a); i++) out.push_back(KvIntFromArray(a, i));
  return out;
}

TEST_F(Stream, ARepaintClearsTheClientsDotsInItsAreaBeforeDrawingIt) {
  thing* t = onPage(box(RECTANGLE, 1000, 1000, 2000, 2000, 1));
  std::memcpy(ge->viewRect, ge->winRect, sizeof ge->winRect);
  drawScreen(ge);
  ASSERT_GE(firstOf(812), 0);
  ASSERT_GE(firstOf(803), 0);
  EXPECT_LT(firstOf(812), firstOf(803));
  const std::vector<int> whole = ints(sent(812)[0]);
  const int32_t* w = ge->winRect;
  EXPECT_EQ(whole, (std::vector<int>{conv_i_p32(w[0]), conv_i_p32(w[1]), conv_i_p32(w[2]), conv_i_p32(w[3])}));
  // A thing's own repaint clears only about it (its area widened by the handles).
  KvJavaClearNotices();
  hidePart(ge, t);
  doPicture(ge, 1);
  ASSERT_EQ(sent(812).size(), 1u);
  const std::vector<int> area = ints(sent(812)[0]), own = pixelsOf(ge, t);
  EXPECT_GT(area[0], whole[0]);
  for (int i : {0, 1}) EXPECT_LE(area[i], own[i]);
  for (int i : {2, 3}) EXPECT_GE(area[i], own[i]);
  // A local window clears nothing.
  geSetRemote(ge, false);
  KvJavaClearNotices();
  drawScreen(ge);
  EXPECT_TRUE(sent(812).empty());
  geSetRemote(ge, true);
}

TEST_F(Stream, AGrabOfARemoteWindowIsTheImageTheClientHolds) {
  // Black, white and red, four bytes a pixel: A, R, G, B.
  const uint8_t argb[12] = {255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0};
  ge->macroImage = static_cast<uint8_t*>(gloc(ge, sizeof argb));
  std::memcpy(ge->macroImage, argb, sizeof argb);
  ge->macroImageWidth = 3, ge->macroImageHeight = 1;
  // In colour through the window's device: a byte a pixel and the colours in the map.
  GeImageRecord image{};
  cmap map{0, nullptr};
  geDevice().getImage(ge, nullptr, ge->pid, nullptr, 1, &image, &map);
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.depth, 8);
  EXPECT_EQ(std::vector<int>(image.data, image.data + 3), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(map.count, 3);
  EXPECT_EQ(pack_java_rgb(map.entries[0]), 0xFF000000u);
  EXPECT_EQ(pack_java_rgb(map.entries[1]), 0xFFFFFFFFu);
  EXPECT_EQ(pack_java_rgb(map.entries[2]), 0xFFFF0000u);
  gfree(ge, image.data);
  freeCmap(ge, &map);
  // In black and white the dark pixels are the set bits: black and red.
  image = {};
  ASSERT_EQ(gJavaGetImage(ge, 0, &image, nullptr), 1);
  EXPECT_EQ(image.depth, 1);
  EXPECT_EQ(image.rowBytes, 1);
  EXPECT_EQ(image.data[0], 0xA0);
  gfree(ge, image.data);
  // A client without an image gives none, and a local window is not asked.
  gfree(ge, ge->macroImage);
  ge->macroImage = nullptr;
  image = {};
  EXPECT_EQ(gJavaGetImage(ge, 1, &image, &map), 1);
  EXPECT_EQ(image.data, nullptr);
  geSetRemote(ge, false);
  EXPECT_EQ(gJavaGetImage(ge, 1, &image, &map), 0);
  geSetRemote(ge, true);
}

TEST_F(Stream, AGrabOfMoreThan256ColoursTakesTheNearestOfTheFirst) {
  std::vector<uint8_t> argb;
  for (int i = 0; i < 256; i++) argb.insert(argb.end(), {255, uint8_t(i), 0, 0});
  // Past 256 colours: the nearest are reds 254 and 3.
  argb.insert(argb.end(), {255, 254, 0, 1, 255, 3, 0, 2});
  ge->macroImage = static_cast<uint8_t*>(gloc(ge, argb.size()));
  std::memcpy(ge->macroImage, argb.data(), argb.size());
  ge->macroImageWidth = 258, ge->macroImageHeight = 1;
  GeImageRecord image{};
  cmap map{0, nullptr};
  ASSERT_EQ(gJavaGetImage(ge, 1, &image, &map), 1);
  EXPECT_EQ(map.count, 256);
  EXPECT_EQ(image.data[256], 254);
  EXPECT_EQ(image.data[257], 3);
  gfree(ge, image.data);
  freeCmap(ge, &map);
}

TEST_F(Stream, AnEmbeddedObjectsImageGoesWithItsRectangleAndTheSystemAttributes) {
  KelData picture = KvAddIntToArray(KvMakeArray(0), 0, 7);
  const int32_t rect[4] = {1000, 2000, 1999, 2999};
  geJavaSendInsetImage(ge, picture, rect);
  const std::vector<KelData> images = sent(804);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(images[0], 0), 0), 7);
  EXPECT_NE(maskOf(images[0]), 0u) << "the first attributes go whole";
  EXPECT_EQ(ints(KvArrayElement(images[0], 2)), (std::vector<int>{75, 150, 75, 75}));
  // Nothing while a print stream is recorded; the image is still taken over.
  TmAmSE = 1;
  geJavaSendInsetImage(ge, KvMakeArray(0), rect);
  TmAmSE = 0;
  EXPECT_EQ(sent(804).size(), 1u);
}

// An owner that paints its object red into the widget it is given, and what it got.
int paintedWidth = 0, paintedHeight = 0;
KelData paintRed(KelData args) {
  auto* w = static_cast<GtkWidget*>(geWidgetFromHandle(KvArrayElement(args, 0)));
  if (!w || !w->window) return KvMakeIntData(9);
  paintedWidth = w->allocation.width, paintedHeight = w->allocation.height;
  GdkGC* gc = gdk_gc_new(w->window);
  GdkColor red{};
  red.red = 0xFFFF;
  gdk_gc_set_rgb_fg_color(gc, &red);
  gdk_draw_rectangle(w->window, gc, TRUE, 0, 0, paintedWidth, paintedHeight / 2);
  g_object_unref(gc);
  return KvMakeIntData(0);
}

// A remote client gets an embedded object's picture as its owner paints it off the
// screen: its pixels (the top half red, the rest white) and the object's rectangle.
TEST_F(Stream, AnObjectOfAnotherApplicationIsPaintedOffTheScreenForTheClient) {
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) GTEST_SKIP() << "no display";
  static const KelBuiltin painter[] = {{"paint_inset_object$", paintRed}};
  KelRegisterBuiltins(painter);
  ge->links = static_cast<Link*>(gloc(ge, sizeof(Link)));
  std::memset(static_cast<void*>(ge->links), 0, sizeof(Link));
  const KelData data = KvMakeStrData(6, "sheet1");
  ge->links[0].insetData = reinterpret_cast<void*>(data);
  ge->links[0].flags = 0x02;
  ge->linkCount = 1;
  thing* t = makeThing(ge, INSET, &ge->defAttr);
  auto* in = static_cast<InsetData*>(t->data);
  in->flags = 1 << 6;
  in->index = 0;
  // 40 by 20 pixels at 40/3 device units a pixel.
  ASSERT_EQ(GERenderOtherInset(ge, 1000, 2000, 1533, 2266, in), 0);
  EXPECT_EQ(paintedWidth, 40);
  EXPECT_EQ(paintedHeight, 20);
  const std::vector<KelData> images = sent(804);
  ASSERT_EQ(images.size(), 1u);
  const KelData image = KvArrayElement(images[0], 0);
  EXPECT_EQ(KvIntFromArray(image, 2), 40);
  EXPECT_EQ(KvIntFromArray(image, 3), 20);
  ASSERT_EQ(KvBinarySize(KvArrayElement(image, 5)), 40 * 20);
  const unsigned char* pixels = KvBinaryBytesPtr(KvArrayElement(image, 5));
  const unsigned char* table = KvBinaryBytesPtr(KvArrayElement(image, 6));
  auto rgb = [&](int x, int y) {
    const unsigned char* e = table + 4 * pixels[y * 40 + x];
    return unsigned(e[1]) << 16 | unsigned(e[2]) << 8 | e[3];
  };
  EXPECT_EQ(rgb(5, 5), 0xFF0000u);
  EXPECT_EQ(rgb(5, 15), 0xFFFFFFu);
  EXPECT_EQ(ints(KvArrayElement(images[0], 2)), (std::vector<int>{75, 150, 40, 20}));
  disposeThing(ge, t, 1);
  KvFreeData(data);
}

TEST_F(Stream, TextEditingStartsOnAnAreaClearedOfTheTextAndItsPlaceholder) {
  // The text is the content of a placeholder of its own size, which owns it.
  thing* text = box(RECTANGLE, 1000, 1000, 2000, 2000, 1);
  made.back() = nullptr;
  onPage(box(RECTANGLE, 4000, 1000, 5000, 2000, 1));
  thing* holder = onPage(box(TEMPLATE, 1000, 1000, 2000, 2000));
  std::memcpy(ge->viewRect, ge->winRect, sizeof ge->winRect);
  TemplateData* data = gePlaceholder(holder);
  ASSERT_NE(data, nullptr);
  data->part = text;
  text->flags[1] |= F1_TEMPLATED;
  drawScreen(ge);
  KvJavaClearNotices();
  gJavaClearForText(ge, text);
  ASSERT_EQ(sent(812).size(), 1u);
  // Nothing is drawn where the text was: the repaint holds no polyline starting there.
  const int left = pixelsOf(ge, text)[0];
  for (KelData line : sent(803)) {
    const KelData first = KvArrayElement(KvArrayElement(line, 0), 0);
    if (first != KV_NULL) {
      EXPECT_NE(KvIntFromArray(KvArrayElement(first, 0), 0), left);
    }
  }
  EXPECT_EQ(data->part, text);
  EXPECT_FALSE(ge->shellFlags & kGeShellScrolling);
  // The next repaint shows the text again.
  KvJavaClearNotices();
  drawScreen(ge);
  bool shown = false;
  for (KelData line : sent(803)) {
    const KelData first = KvArrayElement(KvArrayElement(line, 0), 0);
    shown = shown || (first != KV_NULL && KvIntFromArray(KvArrayElement(first, 0), 0) == left);
  }
  EXPECT_TRUE(shown);
}

}  // namespace
