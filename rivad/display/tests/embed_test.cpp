// An embedded Dedir document rendered into a pixmap: at zoom 100 the pixmap holds
// the window's own pixels of the same area; the fit modes, aspect and centring;
// views of a table by number and of a marker that is not there; and the
// instance's own view kept.
#include "screenfixture.h"

#include "dsembed.h"
#include "wpinset.h"
#include "wputils.h"
#include "wpapp.h"

namespace {

// The Kv add calls return the array to use from then on, so each result is assigned back to a.
// Passing the current size as the index appends, which gives the order x, y, width, height.
KelData rect(int x, int y, int w, int h) {
  KelData a = KvMakeArray(0);
  for (int v : {x, y, w, h}) a = KvAddIntToArray(a, KvArraySize(a), v);
  return a;
}

// An inset object [kind, instance, view].
KelData object(KelData view) {
  // Slot 2 holds the view. The tests free only the object returned here and never the view put
  // into it, so a view must not be used in a second object.
  KelData o = KvMakeArray(0);
  o = KvAddIntToArray(o, 0, 1);
  o = KvAddIntToArray(o, 1, 0);
  return KvAddDataToArray(o, 2, view);
}

// A view of object kind and number (start object only).
KelData numbered(int kind, int number) {
  // Slot 3 is 0 beside a number in slot 4; the marker test below puts 2 there beside a name. Slots
  // are filled in rising order, the unused ones with 0.
  KelData v = KvMakeArray(0);
  v = KvAddDataToArray(v, 0, 0);
  v = KvAddDataToArray(v, 1, 0);
  v = KvAddIntToArray(v, 2, kind);
  v = KvAddIntToArray(v, 3, 0);
  return KvAddIntToArray(v, 4, number);
}

}  // namespace

class EmbedTest : public ScreenTest {
 protected:
  // The last two rows follow each other with no paragraph between them and so count as one table.
  // The flow therefore holds two tables, the first of one row and the second of two.
  std::string tables() {
    auto table = [](const std::string& a, const std::string& b) {
      return "<row_start>\n<text \"" + a + "\">\n<para \"Normal\" >\n<cell_end width:3000>\n<text \"" + b +
             "\">\n<para \"Normal\" >\n<cell_end width:3000 lastCellInRow>\n";
    };
    return para("before the tables") + table("one a", "one b") + para("between the tables") +
           table("two a", "two b") + table("two c", "two d") + para("after the tables");
  }
  // Gives the top of the line holding the text in mils, the unit of the views' rectangles, or -1
  // when no gob is found for it. The line must have been laid out first, so call it after show().
  int lineTop(const std::string& text) {
    const WpLoc at{textBead(text), 0};
    FmGob* g = DsFindGobOfLocation(wp, &at);
    return g ? DsPixToMilsY(wp, g->line->y) : -1;
  }
};

TEST_F(EmbedTest, AtZoom100ThePixmapHoldsTheWindowsPixels) {
  readFlow(tables() + para("The quick brown fox jumps over the lazy dog, and the pixmap shows it as the window does."));
  show();
  redraw();
  // A cursor painted in the window would be counted as differing pixels, so it is taken off before
  // the picture is grabbed.
  DsUnPaintCursor(wp);
  const Picture window = grab();
  const int viewLeft = ds().viewLeft, viewTop = ds().viewTop, zoom = ds().zoomX;
  // A source area whose corners fall on whole pixels: 3 pixels are 40 mils.
  const int srcX = 90, srcY = DsMilsToPixY(wp, wp->pages[0].y) / 3 * 3 + 99, w = 450, h = 150;
  // Depth -1 takes the window's own depth, so that pixel values can be compared between the two.
  GdkPixmap* pixmap = gdk_pixmap_new(ds().xWindow, w, h, -1);
  // All four pixel values are multiples of 3, so the integer divisions leave no remainder: 90, 450
  // and 150 pixels become 1200, 6000 and 2000 mils. A remainder would shift or resize the area
  // against the window's pixels.
  KelData view = KvAddDataToArray(KvMakeArray(0), 0, rect(srcX * 40 / 3, srcY * 40 / 3, w * 40 / 3, h * 40 / 3));
  // The target has the size of the source, so nothing is scaled or cut. Its rectangle stands in
  // slot 1 and the name of the fit mode in slot 8, with zeros filling the slots between.
  KelData target = KvMakeArray(0);
  target = KvAddDataToArray(target, 0, 0);
  target = KvAddDataToArray(target, 1, rect(0, 0, w * 40 / 3, h * 40 / 3));
  for (int i = 2; i < 8; ++i) target = KvAddDataToArray(target, i, 0);
  target = KvAddStrToArray(target, 8, "clip to fit");
  KelData obj = object(view);
  DsRenderWpInstance(wp, pixmap, obj, target);
  GdkImage* image = gdk_drawable_get_image(pixmap, 0, 0, w, h);
  ASSERT_TRUE(image);
  int differ = 0, inked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unpacks red, green and blue from 8 bits each, red highest; the visual must have that
      // layout.
      const guint32 p = gdk_image_get_pixel(image, x, y);
      const Rgb mine{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
      // The source area is in document pixels, while the grabbed picture starts at the view's
      // corner, so the view's left and top are subtracted.
      const Rgb shown = window.at(srcX - viewLeft + x, srcY - viewTop + y);
      differ += !(mine == shown);
      inked += !(mine == kWhite);
    }
  EXPECT_EQ(differ, 0);
  // Two blank areas would also agree in every pixel, so some ink is required as well.
  EXPECT_GT(inked, 100);
  g_object_unref(image);
  g_object_unref(pixmap);
  KvFreeData(obj);
  KvFreeData(target);
  // The window's own view and zoom.
  EXPECT_EQ(ds().viewLeft, viewLeft);
  EXPECT_EQ(ds().viewTop, viewTop);
  EXPECT_EQ(ds().zoomX, zoom);
  EXPECT_EQ(ds().winWidth, kWidth);
}

// With aspect kept, the smaller of the two ratios serves both axes. A 2000 by 1000 source in a
// 4000 by 4000 target has ratios of 200 and 400 percent, so it is drawn at 200; its height becomes
// 2000, and half of the 2000 left over gives origin 1000.
TEST_F(EmbedTest, FitModesAspectAndCentring) {
  readFlow(para("fit"));
  show();
  struct Case {
    const char* name;
    // Mode 0 clips at zoom 100, 1 scales up or down to fit, and 2 only shrinks: in the fourth case
    // the width goes to 50 percent while the height, which has room to spare, stays at 100.
    int fit;
    bool aspect, center;
    int source[2], target[2];
    // Centring never gives a negative origin here: in the last case the source is 2000 mils wider
    // than its target, yet originX stays 0.
    int zoomX, zoomY, originX, originY;
  } cases[] = {
      {"scale if clips, smaller source", 2, true, false, {2000, 1000}, {4000, 4000}, 100, 100, 0, 0},
      {"scale to fit enlarges", 1, true, true, {2000, 1000}, {4000, 4000}, 200, 200, 0, 1000},
      {"wide source, tall target", 1, true, true, {4000, 1000}, {2000, 4000}, 50, 50, 0, 1750},
      {"scale if clips shrinks", 2, false, false, {4000, 1000}, {2000, 4000}, 50, 100, 0, 0},
      {"clip to fit", 0, true, true, {4000, 1000}, {2000, 4000}, 100, 100, 0, 1500},
  };
  for (const Case& c : cases) {
    DsRenderState& st = DsRenderStateOf(wp);
    st.fitMode = c.fit, st.keepAspect = c.aspect, st.center = c.center;
    const int32_t target[4] = {0, 0, c.target[0], c.target[1]}, source[4] = {0, 0, c.source[0], c.source[1]};
    std::copy(target, target + 4, st.target);
    std::copy(source, source + 4, st.source);
    DsAdjWpInstanceSource(wp, 100, 100);
    EXPECT_EQ(ds().zoomX, c.zoomX) << c.name;
    EXPECT_EQ(ds().zoomY, c.zoomY) << c.name;
    EXPECT_EQ(st.originX, c.originX) << c.name;
    EXPECT_EQ(st.originY, c.originY) << c.name;
    // The adjustment changes the document's zoom, so it is put back before the next case.
    DsChangeZoomFactor(wp, 100, 100);
  }
}

TEST_F(EmbedTest, ViewsOfATableByNumberAndOfAMissingMarker) {
  readFlow(tables());
  show();
  int x, y, w, h;
  KelData second = object(numbered(6, 2));
  ASSERT_TRUE(DsCalcWpInstanceSourceFromObj(wp, second, &x, &y, &w, &h));
  // The area must lie between the two paragraphs around the second table; the 1 allows for
  // rounding between pixels and mils.
  EXPECT_GE(y, lineTop("between the tables") + 1);
  EXPECT_LE(y + h, lineTop("after the tables") + 1);
  EXPECT_GE(y, lineTop("two a") - 20);
  // The bound comes to the distance from one row to the next, so a view that ended with the
  // table's first row would fail.
  EXPECT_GT(h, 2 * (lineTop("two c") - lineTop("two a")) / 2);
  KvFreeData(second);

  KelData view = KvMakeArray(0);
  view = KvAddDataToArray(view, 0, 0);
  view = KvAddDataToArray(view, 1, 0);
  view = KvAddIntToArray(view, 2, 6);
  view = KvAddIntToArray(view, 3, 2);
  view = KvAddStrToArray(view, 4, "no such marker");
  KelData missing = object(view);
  EXPECT_FALSE(DsCalcWpInstanceSourceFromObj(wp, missing, &x, &y, &w, &h));
  EXPECT_EQ(w, 0);
  KvFreeData(missing);
}

// The enclosing documents: an object's list taken as it is, or with this document's
// parent appended; a main document's list is its own name; asking and adding leave
// the list as it was.
class InsetParentsTest : public LayoutTest {};

TEST_F(InsetParentsTest, ListsOfEnclosingDocuments) {
  // Reads the list afresh at each call and frees what it was given; no list at all reads as an
  // empty vector.
  auto names = [&] {
    KelData list = DsGetInstanceParents(wp);
    std::vector<std::string> out;
    for (int i = 0; KvIsArray(list) && i < KvArraySize(list); ++i) out.push_back(KvStrPtrFromArray(list, i));
    WpFreeSessionVar(wp, list);
    return out;
  };
  KelData parents = KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, "outer.kw"), 1, "middle.kw");
  KelData object = KvMakeArray(0);
  for (int i = 0; i < 4; ++i) object = KvAddIntToArray(object, i, 0);
  // An object carries its list of parents in slot 4, after four numbers that this test leaves at
  // 0.
  object = KvAddDataToArray(object, 4, parents);
  DsSetInstanceParents(wp, object);
  EXPECT_EQ(names(), (std::vector<std::string>{"outer.kw", "middle.kw"}));
  EXPECT_TRUE(DsCheckInstanceParents(wp, "middle.kw"));
  EXPECT_FALSE(DsCheckInstanceParents(wp, "inner.kw"));
  KelData added = DsAddInstanceParents(wp, "inner.kw");
  EXPECT_EQ(KvArraySize(added), 3);
  EXPECT_STREQ(KvStrPtrFromArray(added, 2), "inner.kw");
  KvFreeData(added);
  EXPECT_EQ(names().size(), 2u) << "adding does not store";
  // The same object is loaded again, so it must stay unfreed until here. The result has three
  // names, not five: loading replaces the stored list before appending the parent.
  DsLoadInstanceParents(wp, object);
  EXPECT_EQ(names(), (std::vector<std::string>{"outer.kw", "middle.kw", WpGetParentDocNameForChild(wp)}));
  DsResetInstanceParents(wp, "main.kw");
  EXPECT_EQ(names(), (std::vector<std::string>{"main.kw"}));
  // An object without a list starts one.
  KelData bare = KvAddIntToArray(KvMakeArray(0), 0, 0);
  DsSetInstanceParents(wp, bare);
  EXPECT_TRUE(names().empty());
  KvFreeData(bare);
  KvFreeData(object);
}
